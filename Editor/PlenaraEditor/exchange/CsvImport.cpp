#include "exchange/CsvImport.h"

#include "ConferenceDB.h"
#include "EditorContext.h"
#include "Prompts.h"
#include "exchange/QImportDialog.h"

#include <QStringList>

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

int CsvRecord::Minutes(size_t property, int def) const
{
    if (!Has(property))
        return def;
    int minutes = 0;
    if (!ReadMinutes(Text(property), minutes) && m_pNotes) {
        ++m_pNotes->unreadableTimes;
        if (m_pNotes->lines.empty() || m_pNotes->lines.back() != m_Line)
            m_pNotes->lines.push_back(m_Line);
    }
    return minutes;
}

bool CsvRecord::ReadMinutes(const std::string& s, int& minutes)
{
    size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b]))
        ++b;
    while (e > b && IsSpace(s[e - 1]))
        --e;
    const std::string t = s.substr(b, e - b);
    const size_t colon = t.find(':');
    if (colon != std::string::npos) {
        // Hours and minutes: one or two digits, a colon, two digits.
        const bool shaped = (colon == 1 || colon == 2) && t.size() == colon + 3 &&
                            std::all_of(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(colon), IsDigit) &&
                            IsDigit(t[colon + 1]) && IsDigit(t[colon + 2]);
        const int h = shaped ? std::stoi(t.substr(0, colon)) : 0;
        const int m = shaped ? std::stoi(t.substr(colon + 1)) : 0;
        if (shaped && h < 24 && m < 60) {
            minutes = h * 60 + m;
            return true;
        }
        // "9:5", "25:00", "9:05:30": meant as a time, but not one that can be read.
        minutes = 0;
        return false;
    }
    minutes = LeadingInt(t);
    bool negative = false;
    const size_t digits = SkipToDigits(t, negative);
    return t.empty() || (digits < t.size() && IsDigit(t[digits]));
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

QString UnreadableTimesNote(const CsvImportNotes& notes)
{
    // A file full of bad times would make an endless box: the first lines tell where to look.
    constexpr size_t kListed = 20;
    QStringList lines;
    for (size_t k = 0; k < notes.lines.size() && k < kListed; ++k)
        lines << QString::number(notes.lines[k]);
    QString text = QStringLiteral("%1 %2 could not be read: %3 %4")
                       .arg(notes.unreadableTimes)
                       .arg(notes.unreadableTimes == 1 ? QStringLiteral("time") : QStringLiteral("times"))
                       .arg(notes.lines.size() == 1 ? QStringLiteral("line") : QStringLiteral("lines"))
                       .arg(lines.join(QStringLiteral(", ")));
    if (notes.lines.size() > kListed)
        text += QStringLiteral(" and %1 more").arg(notes.lines.size() - kListed);
    return text;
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
    parser->SetDialect(dialog.GetDialect());
    parser->SetSkip(static_cast<unsigned long>(std::max(dialog.GetOffset(), 0)));
    parser->SetTrim(dialog.RemoveWhitespaces());
    parser->SetRecordSizeToMax();
    CsvImportNotes notes;
    const size_t before = EntryCount(ctx.GetDB());
    if (request.addRecord)
        for (unsigned long i = 0; i < parser->GetRecordCount(); ++i)
            request.addRecord(CsvRecord(parser->GetRecord(i), choices, parser->GetRecordLine(i), &notes));

    ctx.conferenceDataChanged();
    // Each import adds to its own table only; rows it skipped as duplicates are not counted.
    ctx.NameStep(ImportStepName(request.what, EntryCount(ctx.GetDB()) - before));
    ctx.UpdateUI();
    if (notes.unreadableTimes != 0)
        Prompts::Get().Information(ctx.GetWindow(), UnreadableTimesNote(notes));
    return true;
}
