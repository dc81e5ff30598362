#pragma once

// The one way every tab imports entries from a CSV file:
//
//   1. the save question (SaveCheck with the request's `what`); stop when it returns false;
//   2. optionally the tab's own question (e.g. which kind of entry to import), which may change the properties;
//   3. the mapping dialog (QImportDialog) with the property list; stop unless it is accepted with a file;
//   4. the CSV parser with the dialog's dialect, skip count and trim flag, records selected with SetRecordSizeToMax, on
//      the bytes the dialog read and previewed (the file is read and indexed once per import), so the import
//      reads exactly the rows the dialog's preview showed;
//   5. the tab's callback once per selected record, in file order;
//   6. conferenceDataChanged() and UpdateUI(), then a note of the times that could not be read, if any
//      ("3 times could not be read: lines 4, 9, 12").
//
// A tab's import slot then only says what its properties are and how a record becomes an entry:
//
//     CsvImportRequest request;
//     request.what = QStringLiteral("importing affiliations from CSV file");
//     request.properties = {"Name", "Address"};
//     request.addRecord = [&](const CsvRecord& r) { ... r.Text(0) ... r.Text(1) ... };
//     RunCsvImport(m_Ctx, request);
//
// Fields are read only through CsvRecord: a property that is not mapped, or mapped to a column the record does
// not have, yields the default the tab passes, never a read past the record.

#include "CSFParser.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

class EditorContext;

// What the reading of the records found that the user is told after the import.
struct CsvImportNotes
{
    unsigned long unreadableTimes = 0;
    std::vector<unsigned long> lines; // each line once, ascending
};

// One selected record seen through the dialog's mapping; properties are numbered as in the request.
class CsvRecord
{
public:
    // `line`: where the record starts in the file; `notes`: where Minutes notes what it could not read (none: not
    // noted).
    CsvRecord(const CSFParser::Record& fields, const std::vector<int>& choices, unsigned long line = 0,
              CsvImportNotes* notes = nullptr)
        : m_Fields(fields), m_Choices(choices), m_Line(line), m_pNotes(notes)
    {
    }

    // Whether the property is mapped to a column that this record has.
    bool Has(size_t property) const;
    // The field's bytes (UTF-8 in, UTF-8 out), or `def`.
    std::string Text(size_t property, const std::string& def = std::string()) const;
    // The field's leading decimal integer (leading white space skipped, an optional sign, then digits; 0 when
    // there are none; clamped to the range of int), or `def` when the property has no field.
    int Int(size_t property, int def) const;
    // The field's leading decimal number such as -12.5 or 3e2 (0 when the field does not start with one, and for
    // numbers out of range), or `def` when the property has no field. Independent of the locale.
    double Number(size_t property, double def) const;
    // A time of day in minutes since midnight: "9:05" and "09:05" are 545, a plain number is minutes. Another text
    // with a colon ("9:5", "25:00") is 0; any other text reads as Int does. Both are noted as unreadable when no
    // number could be read (an empty field is not noted). `def` when the property has no field.
    int Minutes(size_t property, int def) const;
    unsigned long Line() const { return m_Line; }

    // The same readings on a bare text, for the callers that hold one.
    static int LeadingInt(const std::string& s);
    static double LeadingNumber(const std::string& s);
    // The reading of Minutes; false when the text is not empty and neither a time of day nor a leading number.
    static bool ReadMinutes(const std::string& s, int& minutes);

private:
    const CSFParser::Record& m_Fields;
    const std::vector<int>& m_Choices;
    unsigned long m_Line;
    CsvImportNotes* m_pNotes;
};

struct CsvImportRequest
{
    // Completes the save question "Do you want to save your changes before %1?".
    QString what;
    // The dialog's property list (UTF-8), in the order CsvRecord numbers them.
    std::vector<std::string> properties;
    // Optional question after the save question; false ends the import with nothing changed. It may adjust the
    // properties (an import whose fields depend on the answer).
    std::function<bool(std::vector<std::string>& properties)> ask;
    // Called once per selected record, in file order.
    std::function<void(const CsvRecord& record)> addRecord;
};

// "3 times could not be read: lines 4, 9, 12".
QString UnreadableTimesNote(const CsvImportNotes& notes);

// Runs the whole import (see above). Returns true when records were read (and the window refreshed), false when the
// user stopped at a question or dialog, in which case nothing has changed.
bool RunCsvImport(EditorContext& ctx, const CsvImportRequest& request);
