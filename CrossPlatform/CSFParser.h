#pragma once

// Reader of the comma-separated files that every import goes through.
//
// The dialect: comma separator, backslash escapes (\\ \, \n; any other escaped byte is dropped), no quoting (a
// double quote is an ordinary byte), LF, CR LF or a lone CR end a line. Blank lines give no record, and the
// leading white space of every line is dropped. Fields are bytes (UTF-8 passes through untouched).

#include <istream>
#include <string>
#include <vector>

// Reads one line ending in LF, CR LF, a lone CR or the end of the input into `line` (without its terminator),
// after skipping the white space that precedes it (so blank lines are passed over). At the end of the input the
// stream is left with eofbit set.
std::istream& safeGetline(std::istream& is, std::string& line);

class CSFParser
{
public:
    using Record = std::vector<std::string>;

    // Parses the whole stream. `skip` leading records (header rows) are left out by the selection operations;
    // `trim` strips spaces, tabs, CR and LF from both ends of every field.
    CSFParser(std::istream& stream, unsigned long skip, bool trim);
    // The same for a file; a file that cannot be opened gives no records.
    CSFParser(const std::string& fileName, unsigned long skip, bool trim);

    // Selection := the records at positions skip and later with exactly `n` fields.
    void SetRecordSize(unsigned long n);
    // Selects the records (after the skipped ones) that have the smallest field count among them, and returns
    // that count; 0 when there are no such records.
    unsigned long SetRecordSizeToMax();
    // Selection := every record at position skip and later.
    void SetVariableRecordSize();

    // The i-th selected record; i must be below GetRecordCount().
    const Record& GetRecord(unsigned long i) const;
    unsigned long GetRecordCount() const { return static_cast<unsigned long>(m_Selection.size()); }

    // Discards all records and parses the stream.
    void ParseStream(std::istream& stream);
    // Splits one line into a record and appends it.
    void ParseLine(const std::string& line);
    // One field after the trim flag is applied.
    std::string cleanup(const std::string& field) const;

    static std::string TrimStr(const std::string& s, const std::string& set);
    static std::string TrimStrLeft(const std::string& s, const std::string& set);
    static std::string TrimStrRight(const std::string& s, const std::string& set);

private:
    std::vector<Record> m_Records;
    std::vector<size_t> m_Selection;
    unsigned long m_Skip = 0;
    bool m_bTrim = false;
};
