#pragma once

// Reader of the comma-separated files that every import goes through.
//
// The dialect: comma separator, backslash escapes (\\ \, \n; any other escaped byte is dropped), no quoting (a
// double quote is an ordinary byte), LF, CR LF or a lone CR end a line. Blank lines give no record, and the
// leading white space of every line is dropped. Fields are bytes (UTF-8 passes through untouched).
//
// A second dialect, for files a spreadsheet saved (RFC 4180): a field that starts with a double quote runs to the
// next lone double quote, holding commas, line breaks and doubled quotes (read as one); backslashes are ordinary
// bytes. A record then ends at the first line end outside quotes. The importer chooses it; the first dialect
// stays the default.
//
// The input is held once, as it came, with the position of each record's line; a record is split into its
// fields only when it is asked for. So memory stays a small multiple of the file's size whatever its shape
// (a file of millions of one-letter lines as well as one long line).

#include <array>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

// Reads one line ending in LF, CR LF, a lone CR or the end of the input into `line` (without its terminator),
// after skipping the white space that precedes it (so blank lines are passed over). At the end of the input the
// stream is left with eofbit set.
std::istream& safeGetline(std::istream& is, std::string& line);

class CSFParser
{
public:
    using Record = std::vector<std::string>;

    enum class Dialect { BackslashEscapes, QuotedFields };

    // The largest input held (the record positions are 32-bit); a larger one gives no records and an error.
    static constexpr size_t kMaxInputSize = 0xFFFFFFFEu;

    // Parses the whole stream. `skip` leading records (header rows) are left out by the selection operations;
    // `trim` strips spaces, tabs, CR and LF from both ends of every field.
    CSFParser(std::istream& stream, unsigned long skip, bool trim);
    // The same for a file; a file that cannot be opened or read, or is no regular file, gives no records.
    CSFParser(const std::string& fileName, unsigned long skip, bool trim);

    // Selection := the records at positions skip and later with exactly `n` fields.
    void SetRecordSize(unsigned long n);
    // Selects the records (after the skipped ones) that have the smallest field count among them, and returns
    // that count; 0 when there are no such records.
    unsigned long SetRecordSizeToMax();
    // Selection := every record at position skip and later.
    void SetVariableRecordSize();

    // The i-th selected record; i must be below GetRecordCount(). The reference stays valid until kRecordCache
    // further calls of GetRecord (records are split on demand into a small cache).
    const Record& GetRecord(unsigned long i) const;
    unsigned long GetRecordCount() const;
    static constexpr size_t kRecordCache = 16;

    // Reads the input again in the dialect; the previous selection is discarded.
    void SetDialect(Dialect dialect);
    Dialect GetDialect() const { return m_Dialect; }
    // Whether the text looks like a spreadsheet's CSV: some field starts with a double quote and, before its
    // closing quote, holds a comma or a doubled quote (the first 16 MiB are looked at).
    static bool LooksLikeQuotedCsv(std::string_view text);

    // A new skip count or trim flag, for the next selection (the import dialog changes them while previewing).
    void SetSkip(unsigned long skip) { m_Skip = skip; }
    void SetTrim(bool trim);
    // Every record read (every non-empty line), skipped ones included.
    unsigned long GetTotalRecordCount() const { return static_cast<unsigned long>(m_Starts.size()); }
    // The line (1-based, as a text editor counts LF, CR LF and lone CR) on which the i-th selected record starts.
    // Quick when asked in ascending order.
    unsigned long GetRecordLine(unsigned long i) const;
    // The input as read.
    std::string_view GetText() const { return m_Text; }
    // Why the input gave no records (it could not be read, or is too large); empty otherwise.
    const std::string& GetError() const { return m_Error; }

    // Discards all records and parses the stream.
    void ParseStream(std::istream& stream);
    // Splits one line (which holds no line terminator) into a record and appends it.
    void ParseLine(const std::string& line);
    // One field after the trim flag is applied.
    std::string cleanup(const std::string& field) const;

    static std::string TrimStr(const std::string& s, const std::string& set);
    static std::string TrimStrLeft(const std::string& s, const std::string& set);
    static std::string TrimStrRight(const std::string& s, const std::string& set);

    // Whether bytes look like text rather than a binary file: no NUL byte, and hardly any other control bytes
    // (tab, line ends, vertical tab and form feed are text) in the first 64 KiB.
    static bool LooksLikeText(std::string_view bytes);

private:
    void Index(size_t from);
    size_t LineEnd(size_t start) const;
    size_t QuotedRecordEnd(size_t start, unsigned long* fields = nullptr) const;
    void SplitQuoted(size_t start, Record& out) const;
    unsigned long FieldCount(size_t start) const;
    void Split(size_t start, Record& out) const;
    size_t SelectedPosition(unsigned long i) const;

    std::string m_Text;             // the input
    std::vector<uint32_t> m_Starts; // where each record's line starts in m_Text
    // The selection: the records from m_SelectFrom on when m_bSelectRange, else the positions listed.
    bool m_bSelectRange = false;
    size_t m_SelectFrom = 0;
    std::vector<uint32_t> m_Selection;
    unsigned long m_Skip = 0;
    bool m_bTrim = false;
    Dialect m_Dialect = Dialect::BackslashEscapes;
    std::string m_Error;

    mutable size_t m_LineAt = 0;        // GetRecordLine's last offset
    mutable unsigned long m_LineNo = 1; // and the line there

    mutable std::array<Record, kRecordCache> m_Cache;
    mutable std::array<size_t, kRecordCache> m_CachePos;
    mutable size_t m_CacheNext = 0;
};
