#include "exchange/CsvImport.h"

#include "ConferenceDB.h"
#include "EditorContext.h"
#include "exchange/QImportDialog.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>

namespace {
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Position after leading white space and an optional sign; `negative` tells the sign.
size_t SkipToDigits(const std::string& s, bool& negative)
{
    size_t i = 0;
    while (i < s.size() && IsSpace(s[i]))
        ++i;
    negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    return i;
}
} // namespace

bool CsvRecord::Has(size_t property) const
{
    if (property >= m_Choices.size() || m_Choices[property] < 0)
        return false;
    return static_cast<size_t>(m_Choices[property]) < m_Fields.size();
}

std::string CsvRecord::Text(size_t property, const std::string& def) const
{
    return Has(property) ? m_Fields[static_cast<size_t>(m_Choices[property])] : def;
}

int CsvRecord::Int(size_t property, int def) const
{
    return Has(property) ? LeadingInt(Text(property)) : def;
}

double CsvRecord::Number(size_t property, double def) const
{
    return Has(property) ? LeadingNumber(Text(property)) : def;
}

int CsvRecord::LeadingInt(const std::string& s)
{
    bool negative = false;
    size_t i = SkipToDigits(s, negative);
    // Saturate instead of overflowing: a long run of digits must not wrap into some other number.
    const long long limit = negative ? -static_cast<long long>(std::numeric_limits<int>::min())
                                     : static_cast<long long>(std::numeric_limits<int>::max());
    long long value = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i) {
        value = value * 10 + (s[i] - '0');
        if (value > limit) {
            value = limit;
            break;
        }
    }
    return static_cast<int>(negative ? -value : value);
}

double CsvRecord::LeadingNumber(const std::string& s)
{
    bool negative = false;
    size_t i = SkipToDigits(s, negative);
    // Only digits or a decimal point followed by a digit start a number ("inf", "nan" and hex are no numbers here).
    const bool starts = i < s.size() && (IsDigit(s[i]) || (s[i] == '.' && i + 1 < s.size() && IsDigit(s[i + 1])));
    if (!starts)
        return 0.0;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), value, std::chars_format::general);
    (void)end;
    if (ec != std::errc() || !std::isfinite(value))
        return 0.0;
    return negative ? -value : value;
}

static size_t EntryCount(const ConferenceDB* db)
{
    if (!db)
        return 0;
    return db->m_Days.GetEntryCount() + db->m_Tracks.GetEntryCount() + db->m_Talks.GetEntryCount() +
           db->m_Publications.GetEntryCount() + db->m_People.GetEntryCount() + db->m_Affiliations.GetEntryCount() +
           db->m_Sessions.GetEntryCount() + db->m_Rooms.GetEntryCount() + db->m_Buildings.GetEntryCount();
}

// The undo step's name, "import of 200 affiliations", from the save question's "importing affiliations from CSV
// file".
static QString ImportStepName(const QString& what, size_t records)
{
    QString kind = what;
    kind.remove(QStringLiteral("importing "));
    kind.remove(QStringLiteral(" from CSV file"));
    if (records == 1)
        kind = kind == QLatin1String("people") ? QStringLiteral("person") : kind.chopped(kind.endsWith('s') ? 1 : 0);
    return QStringLiteral("import of %1 %2").arg(records).arg(kind);
}

bool RunCsvImport(EditorContext& ctx, const CsvImportRequest& request)
{
    if (!ctx.SaveCheck(request.what))
        return false;
    std::vector<std::string> properties = request.properties;
    if (request.ask && !request.ask(properties))
        return false;

    QImportDialog dialog(properties, ctx.GetWindow());
    if (dialog.exec() != 1)
        return false;
    const std::string fileName = dialog.GetFilename();
    if (fileName.empty())
        return false;
    const std::vector<int> choices = dialog.GetChoices();

    // The bytes the dialog read and previewed; the file is neither read nor parsed a second time.
    std::unique_ptr<CSFParser> parser = dialog.TakeParser();
    if (!parser)
        parser = std::make_unique<CSFParser>(fileName, 0, false);
    parser->SetSkip(static_cast<unsigned long>(std::max(dialog.GetOffset(), 0)));
    parser->SetTrim(dialog.RemoveWhitespaces());
    parser->SetRecordSizeToMax();
    const size_t before = EntryCount(ctx.GetDB());
    if (request.addRecord)
        for (unsigned long i = 0; i < parser->GetRecordCount(); ++i)
            request.addRecord(CsvRecord(parser->GetRecord(i), choices));

    ctx.conferenceDataChanged();
    // Each import adds to its own table only; rows it skipped as duplicates are not counted.
    ctx.NameStep(ImportStepName(request.what, EntryCount(ctx.GetDB()) - before));
    ctx.UpdateUI();
    return true;
}
