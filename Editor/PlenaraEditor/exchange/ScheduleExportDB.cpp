#include "exchange/ScheduleExportDB.h"

#include "ConferenceDB.h"
#include "EditorContext.h"
#include "EditorSettings.h"
#include "Prompts.h"
#include "Utf8.h"
#include "exports/ExportZone.h"
#include "exports/ScheduleExport.h"
#include "exports/Website.h"

#include <QFileInfo>
#include <QTimeZone>

namespace {

const QString kTitle = QStringLiteral("Export");

struct FormatChoice
{
    const char* label;
    const char* extension;
    ScheduleFormat format;
};
const FormatChoice kFormats[] = {{"Schedule XML (*.xml)", ".xml", ScheduleFormat::Xml},
                                 {"Schedule JSON (*.json)", ".json", ScheduleFormat::Json},
                                 {"iCalendar (*.ics)", ".ics", ScheduleFormat::ICalendar}};
// The website is a folder: chosen by name (any name without one of the extensions above) or as an existing folder.
const char* const kWebsiteLabel = "Website ... (*)";

// The choices of the last export of one database file, offered again by the next (nothing for a database that
// was never saved).
class RememberedChoices
{
public:
    explicit RememberedChoices(const QString& dbFile)
        : m_File(dbFile.isEmpty() ? QString() : QFileInfo(dbFile).canonicalFilePath())
    {
    }

    std::optional<QString> Get(const QString& name) const
    {
        if (m_File.isEmpty())
            return std::nullopt;
        const QSettings settings = EditorSettings::Store();
        const QString key = EditorSettings::Keys::ScheduleExport(m_File, name);
        if (!settings.contains(key))
            return std::nullopt;
        return settings.value(key).toString();
    }
    void Set(const QString& name, const QString& value) const
    {
        if (!m_File.isEmpty())
            EditorSettings::Store().setValue(EditorSettings::Keys::ScheduleExport(m_File, name), value);
    }
    // The database's own name with the extension of `format`, beside it: the file the save dialog proposes.
    QString Proposal(ScheduleFormat format) const
    {
        if (m_File.isEmpty())
            return QString();
        const QFileInfo info(m_File);
        for (const FormatChoice& f : kFormats)
            if (f.format == format)
                return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1String(f.extension);
        return QString();
    }

private:
    QString m_File;
};

// The conference's time zone, the last one chosen for this database offered first; nothing when cancelled.
std::optional<QString> AskTimeZone(EditorContext& ctx, const RememberedChoices& remembered)
{
    return Prompts::Get().GetText(
        ctx.GetWindow(), kTitle,
        QStringLiteral("Time zone of the conference (such as Europe/Berlin; empty for local times without a zone):"),
        remembered.Get(QStringLiteral("timeZone")).value_or(QString::fromUtf8(QTimeZone::systemTimeZoneId())));
}

// Writes the website into the folder `path`, after the time zone of its calendar files and whether people's contact
// data may be published.
void websiteExport(EditorContext& ctx, const RememberedChoices& remembered, const QString& path)
{
    const std::optional<QString> zone = AskTimeZone(ctx, remembered);
    if (!zone)
        return;
    std::string zoneError;
    if (ZoneScope check; !check.Install(ToUtf8(zone->trimmed()), zoneError)) {
        Prompts::Get().Critical(ctx.GetWindow(), QStringLiteral("Nothing was exported: %1").arg(FromUtf8(zoneError)),
                                kTitle);
        return;
    }
    MessageBoxRequest contacts;
    contacts.parent = ctx.GetWindow();
    contacts.icon = QMessageBox::Question;
    contacts.title = kTitle;
    contacts.text = QStringLiteral("Publish the people's e-mail addresses, web pages and pictures on the website?");
    contacts.informativeText = QStringLiteral("Publish them only when the people have agreed to it.");
    contacts.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    contacts.defaultButton = QMessageBox::No;
    const MessageBoxResult answer = Prompts::Get().Message(contacts);
    if (!answer.Is(QMessageBox::Yes) && !answer.Is(QMessageBox::No))
        return;
    WebsiteOptions options;
    options.timeZone = ToUtf8(zone->trimmed());
    options.withContacts = answer.Is(QMessageBox::Yes);
    options.databaseFile = ToUtf8(ctx.GetFileName());
    WebsiteResult result;
    std::string error;
    if (!ExportWebsite(*ctx.GetDB(), ToUtf8(path), options, result, error)) {
        Prompts::Get().Critical(ctx.GetWindow(), QStringLiteral("The website could not be written!"), kTitle,
                                FromUtf8(error));
        return;
    }
    remembered.Set(QStringLiteral("timeZone"), zone->trimmed());
    QString text = QStringLiteral("Exported %1 events as a website of %2 pages to %3.")
                       .arg(result.events)
                       .arg(result.pages)
                       .arg(path);
    const std::string warning = WebsiteWarning(result);
    if (!warning.empty())
        text += QStringLiteral("\n") + FromUtf8(warning);
    Prompts::Get().Information(ctx.GetWindow(), text, kTitle);
}

} // namespace

void scheduleExportDB(EditorContext& ctx)
{
    const ConferenceDB* db = ctx.GetDB();
    if (!db)
        return;
    const RememberedChoices remembered(ctx.GetFileName());
    ScheduleFormat lastFormat = ScheduleFormat::Xml;
    const std::optional<QString> lastFormatName = remembered.Get(QStringLiteral("format"));
    const bool hasLastFormat = lastFormatName && ParseFormatName(ToUtf8(*lastFormatName), lastFormat);
    QStringList labels;
    int lastLabel = 0;
    for (const FormatChoice& f : kFormats) {
        if (f.format == lastFormat)
            lastLabel = int(labels.size());
        labels << QLatin1String(f.label);
    }
    labels << QLatin1String(kWebsiteLabel);
    QString path = Prompts::Get().GetSaveFileName(ctx.GetWindow(), QStringLiteral("Export the programme"),
                                                  hasLastFormat ? remembered.Proposal(lastFormat) : QString(),
                                                  labels.join(QStringLiteral(";;")));
    if (path.isEmpty())
        return;
    ScheduleFormat format;
    if (QFileInfo(path).isDir()) {
        websiteExport(ctx, remembered, path);
        return;
    }
    if (!FormatFromPath(ToUtf8(path), format)) {
        // The save dialog hands back only the name: a name without a known extension gets the chosen one.
        const std::optional<QString> label = Prompts::Get().GetItem(
            ctx.GetWindow(), kTitle, QStringLiteral("Format of %1:").arg(path), labels, hasLastFormat ? lastLabel : 0);
        if (!label)
            return;
        if (*label == QLatin1String(kWebsiteLabel)) {
            websiteExport(ctx, remembered, path);
            return;
        }
        const FormatChoice& f = kFormats[labels.indexOf(*label)];
        format = f.format;
        path += QLatin1String(f.extension);
    }
    const std::optional<QString> zone = AskTimeZone(ctx, remembered);
    if (!zone)
        return;

    ScheduleExportOptions options;
    options.timeZone = ToUtf8(zone->trimmed());
    std::optional<QString> dayChange;
    if (format == ScheduleFormat::Xml) {
        // Only the schedule XML tells its readers when a day begins.
        dayChange = Prompts::Get().GetText(
            ctx.GetWindow(), kTitle,
            QStringLiteral("Day change (HH:MM): viewer apps show events before it under the day before:"),
            remembered.Get(QStringLiteral("dayChange")).value_or(QStringLiteral("00:00")));
        if (!dayChange)
            return;
        *dayChange = dayChange->trimmed();
        if (!ParseDayChange(ToUtf8(*dayChange), options.dayChange)) {
            Prompts::Get().Critical(
                ctx.GetWindow(),
                QStringLiteral("Nothing was exported: not a time of day: %1 (use HH:MM, 00:00 to 23:59)")
                    .arg(*dayChange),
                kTitle);
            return;
        }
    }
    ScheduleExportResult result;
    std::string error;
    if (!ExportSchedule(*db, format, options, result, error)) {
        Prompts::Get().Critical(ctx.GetWindow(), QStringLiteral("Nothing was exported: %1").arg(FromUtf8(error)),
                                kTitle);
        return;
    }
    int cause = 0;
    if (!WriteScheduleExport(ToUtf8(path), result.text, &cause)) {
        Prompts::Get().Critical(ctx.GetWindow(), QStringLiteral("The export could not be written!"), kTitle,
                                qt_error_string(cause));
        return;
    }
    remembered.Set(QStringLiteral("format"), QLatin1String(FormatName(format)));
    remembered.Set(QStringLiteral("timeZone"), zone->trimmed());
    if (dayChange)
        remembered.Set(QStringLiteral("dayChange"), FromUtf8(DayChangeText(options.dayChange)));
    QString text = QStringLiteral("Exported %1 events to %2.").arg(result.events).arg(path);
    const std::string warning = UnscheduledWarning(result);
    if (!warning.empty())
        text += QStringLiteral("\n") + FromUtf8(warning);
    Prompts::Get().Information(ctx.GetWindow(), text, kTitle);
}
