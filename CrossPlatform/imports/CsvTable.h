#pragma once

// Standard CSV as submission systems export it (RFC 4180): comma separator, fields optionally in double quotes,
// where a quoted field may hold commas, line breaks and doubled quotes (""). Lines end in CR LF, LF or CR. The
// existing imports keep their own dialect (CSFParser); this reader is for files that come straight from elsewhere.

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Rows keep their fields up to the last non-empty one, and none beyond the header's last named column (no reader
// could ask for them), so empty columns cost no memory; a row with nothing but empty fields is left out as a blank
// line is. The header may name at most this many columns.
inline constexpr size_t kMaxCsvColumns = 65536;

struct CsvTable
{
    using Row = std::vector<std::string>;
    std::vector<Row> rows;     // every line, blank ones left out; the header is rows[0]
    std::vector<size_t> lines; // the line number (from 1) on which each row starts
};

// Parses `text` into `table`. Returns false, with `error` saying where, when a quoted field is not closed before
// the end of the input or the header names a column beyond kMaxCsvColumns; the table is then left empty. A quote inside
// an unquoted field is kept as a character, and characters after a closing quote are appended to the field, as common
// readers do.
bool ParseCsv(std::string_view text, CsvTable& table, std::string& error);

// The same, one row at a time, so that a large file is never held as a table: `each` gets every row (which it may
// take) and the line it starts on, and stops the reading by returning false (then the result is false and `error`
// stays empty). A quoted field left open is found only at the end, after the rows before it were handed over.
bool ForEachCsvRow(std::string_view text, const std::function<bool(CsvTable::Row& row, size_t line)>& each,
                   std::string& error);

// Finds columns of a header by name: case and surrounding spaces do not matter.
class CsvHeader
{
public:
    explicit CsvHeader(const CsvTable::Row& header);
    // The position of the first column with one of the names, or -1.
    int Find(std::initializer_list<std::string_view> names) const;

private:
    std::vector<std::string> m_Names; // folded
};

// The field at `column` of `row`, or empty when the column is -1 or the row is shorter.
const std::string& Field(const CsvTable::Row& row, int column);
