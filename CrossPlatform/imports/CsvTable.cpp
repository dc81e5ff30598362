/*
 * Reads CSV text with a state machine over single characters and hands each finished row to a
 * callback. ParseCsv is a thin layer on ForEachCsvRow that collects those rows into a table. The
 * first row with any content counts as the header, and its width limits what is stored of later
 * rows. CsvHeader then turns column names into positions, and Field reads a position from a row
 * that may have been cut short.
 */
#include "imports/CsvTable.h"

#include "imports/TextTools.h"

bool ParseCsv(std::string_view text, CsvTable& table, std::string& error)
{
    table.rows.clear();
    table.lines.clear();
    const bool ok = ForEachCsvRow(
        text,
        [&](CsvTable::Row& row, size_t line) {
            // Rows and line numbers are appended together, so the same position in both vectors
            // belongs to the same row.
            table.rows.push_back(std::move(row));
            table.lines.push_back(line);
            return true;
        },
        error);
    if (!ok) {
        // Rows may have been collected before the error was found, so they are discarded here.
        table.rows.clear();
        table.lines.clear();
    }
    return ok;
}

bool ForEachCsvRow(std::string_view text, const std::function<bool(CsvTable::Row& row, size_t line)>& each,
                   std::string& error)
{
    bool stopped = false;
    enum class State { FieldStart, Unquoted, Quoted, AfterQuote } state = State::FieldStart;
    CsvTable::Row row;
    std::string field;
    bool rowStarted = false; // a line with nothing on it is no row
    size_t line = 1, rowLine = 1, quoteLine = 0;
    // Empty fields are stored only when a non-empty one follows them within `width` (the header's, once it is
    // read), so that a line of commas costs nothing.
    size_t column = 0, width = kMaxCsvColumns;
    bool header = true;

    auto endField = [&] {
        if (!field.empty() && column < width) {
            // Fills in the empty fields skipped so far: for a,,,d the row holds one field when d
            // arrives at column 3, grows to three and ends with four. In later rows, text beyond
            // the header's width is dropped without an error.
            row.resize(column);
            row.push_back(std::move(field));
        } else if (!field.empty() && header) {
            error = "line " + std::to_string(rowLine) + " has more than " + std::to_string(kMaxCsvColumns) + " columns";
            stopped = true;
        }
        ++column;
        field.clear();
        state = State::FieldStart;
    };
    auto endRow = [&] {
        if (rowStarted) {
            endField();
            if (!row.empty() && !stopped) {
                // Taken before the callback runs, since it may move the row away and leave its
                // size unknown.
                const size_t columns = row.size();
                stopped = !each(row, rowLine);
                if (header)
                    width = columns;
                // Rows with only empty fields don't get this far, so a line of commas above the
                // header is not mistaken for it.
                header = false;
            }
        }
        row.clear();
        field.clear();
        column = 0;
        rowStarted = false;
        state = State::FieldStart;
    };

    const size_t n = text.size();
    for (size_t i = 0; i < n && !stopped; ++i) {
        const char c = text[i];
        const bool lineEnd = c == '\n' || c == '\r';
        // CR LF is one line end.
        if (c == '\r' && i + 1 < n && text[i + 1] == '\n')
            ++i;
        if (!rowStarted && !lineEnd)
            rowLine = line;
        switch (state) {
        case State::FieldStart:
        case State::Unquoted:
        case State::AfterQuote:
            if (lineEnd) {
                endRow();
            } else if (c == ',') {
                rowStarted = true;
                endField();
            } else if (c == '"' && state == State::FieldStart) {
                rowStarted = true;
                quoteLine = line;
                state = State::Quoted;
            } else {
                // A quote inside an unquoted field, and text after a closing quote, are kept as they stand.
                rowStarted = true;
                field.push_back(c);
                state = State::Unquoted;
            }
            break;
        case State::Quoted:
            if (c == '"') {
                if (i + 1 < n && text[i + 1] == '"') {
                    field.push_back('"');
                    // Skips the second quote of the pair, which would otherwise close the field.
                    ++i;
                } else {
                    state = State::AfterQuote;
                }
            } else {
                // Line breaks inside a field are kept, as LF whatever the file uses.
                field.push_back(lineEnd ? '\n' : c);
            }
            break;
        }
        if (lineEnd)
            ++line;
    }
    if (stopped)
        return false;
    if (state == State::Quoted) {
        error = "the quoted field that starts on line " + std::to_string(quoteLine) + " is not closed";
        return false;
    }
    // Hands over a last row that has no line end after it; when the text ended with one, no row is
    // started and this does nothing. The callback or the column limit can still stop here, so the
    // result is checked again.
    endRow();
    return !stopped;
}

CsvHeader::CsvHeader(const CsvTable::Row& header)
{
    for (const std::string& name : header)
        m_Names.push_back(FoldKey(name));
}

int CsvHeader::Find(std::initializer_list<std::string_view> names) const
{
    // The order of the names is the order of preference: an earlier name wins even if a later one
    // matches a column further left. Among equal header names the leftmost is taken.
    for (std::string_view name : names) {
        const std::string key = FoldKey(name);
        for (size_t c = 0; c < m_Names.size(); ++c)
            if (m_Names[c] == key)
                return static_cast<int>(c);
    }
    return -1;
}

const std::string& Field(const CsvTable::Row& row, int column)
{
    // Static, so that the reference returned for a missing field stays valid after the call.
    static const std::string empty;
    return column >= 0 && static_cast<size_t>(column) < row.size() ? row[static_cast<size_t>(column)] : empty;
}
