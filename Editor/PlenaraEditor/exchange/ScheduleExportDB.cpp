/*
 * Exports the conference programme either to one schedule file or to a website folder, after a
 * chain of prompts where any cancel ends the export with nothing written. The path picked in the
 * save dialog decides the branch: an existing folder goes straight to the website export, a
 * recognised schedule extension fixes the format, and any other name leads to a question about the
 * format. Both branches then ask for a time zone, fill an ExportOptions and hand the database to
 * an Exporter. Answers are kept per database file and stored only after a successful write, so a
 * cancelled or failed export leaves the earlier ones in place.
 */
#include "exchange/ScheduleExportDB.h"

#include "ConferenceDB.h"
#include "EditorContext.h"
#include "EditorSettings.h"
#include "Prompts.h"
#include "Utf8.h"
#include "exports/DayChange.h"
#include "exports/ExportZone.h"
#include "exports/Exporter.h"
#include "exports/Programme.h"

#include <QFileInfo>
#include <QTimeZone>

namespace {

const QString kTitle = QStringLiteral("Export");

// The formats "Export..." offers: the registry's schedule formats, in its order.
std::vector<const Exporter*> ScheduleExporters()
{
    // The registry's order is kept because scheduleExportDB finds the chosen format by its
    // position in this list. The pointers are borrowed from the registry and are not to be
    // deleted.
    std::vector<const Exporter*> offered;
    for (const Exporter* e : Exporters())
        if (e->Kind() == ExportKind::Schedule)
            offered.push_back(e);
    return offered;
}

// "Schedule XML (*.xml)": the save dialog's filter of one format.
QString FilterLabel(const Exporter& e)
{
    // The first extension stands for the format, here and wherever a file name is built. It
    // carries its own dot, so the pattern needs only the star in front, and each schedule format
    // must have at least one extension.
    return FromUtf8(e.Label()) + QStringLiteral(" (*%1)").arg(FromUtf8(e.Extensions().front()));
}

// The website is a folder: chosen by name (any name without one of the extensions above) or as an existing folder.
const char* const kWebsiteLabel = "Website ... (*)";

// The choices of the last export of one database file, offered again by the next (nothing for a database that
// was never saved).
class RememberedChoices
{
public:
    // The canonical path resolves links, so a database opened through a link shares its choices
    // with the real file. It is also empty when the file does not exist, which turns remembering
    // off just as an empty name does.
    explicit RememberedChoices(const QString& dbFile)
        : m_File(dbFile.isEmpty() ? QString() : QFileInfo(dbFile).canonicalFilePath())
    {
    }

    // Returns nothing when no value was ever stored, which differs from a stored empty string. An
    // empty time zone is a valid answer: it comes back as empty here, and only a missing one makes
    // AskTimeZone fall back to the system's zone.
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
    QString Proposal(const Exporter& format) const
    {
        if (m_File.isEmpty())
            return QString();
        const QFileInfo info(m_File);
        // Only the last suffix is replaced: for "/conf/spring.2.db" and the extension ".xml" the
        // proposal is "/conf/spring.2.xml".
        return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + FromUtf8(format.Extensions().front());
    }

private:
    QString m_File;
};

// Events before the day change would be shown under the day before: the organizer hears which, and may stop.
bool ConfirmDayChange(EditorContext& ctx, const Programme& prog, int dayChange)
{
    const std::vector<EarlyEvent> early = EventsBeforeDayChange(prog, dayChange);
    if (early.empty())
        return true;
    MessageBoxRequest box;
    box.parent = ctx.GetWindow();
    box.icon = QMessageBox::Warning;
    box.title = kTitle;
    box.text = FromUtf8(DayChangeHeadline(early, dayChange)) + QLatin1Char('.');
    QStringList lines;
    for (const EarlyEvent& e : early)
        lines << FromUtf8(EarlyEventLine(e));
    box.informativeText = lines.join(QLatin1Char('\n'));
    box.customButtons = {{QStringLiteral("Export anyway"), QMessageBox::AcceptRole}};
    box.buttons = QMessageBox::Cancel;
    box.defaultButton = QMessageBox::Cancel;
    // Index 0 is "Export anyway", the only custom button. Every other outcome counts as a refusal,
    // and Cancel is the default, so pressing Enter does not export.
    return Prompts::Get().Message(box).IsCustom(0);
}

// The conference's time zone, the last one chosen for this database offered first; nothing when cancelled.
std::optional<QString> AskTimeZone(EditorContext& ctx, const RememberedChoices& remembered)
{
    // An empty result that is present means "no zone", while an absent one means cancelled;
    // callers must test the optional and not the text.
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
    // The zone is tried out before the contacts question and before anything is written. The
    // ZoneScope lives only for this if statement, so the exporter gets the zone by name through
    // the options.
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
    // "No" goes on with the export without contact data; only an answer that is neither Yes nor No
    // stops it.
    if (!answer.Is(QMessageBox::Yes) && !answer.Is(QMessageBox::No))
        return;
    ExportOptions options;
    options.timeZone = ToUtf8(zone->trimmed());
    options.settings["contacts"] = answer.Is(QMessageBox::Yes) ? "yes" : "no";
    options.settings["database"] = ToUtf8(ctx.GetFileName());
    ExportResult result;
    std::string error;
    // The caller has already checked the database for null. Any status but Written ends here with
    // the exporter's error text, without telling a refusal from a failed write.
    if (FindExporter("html")->Write(*ctx.GetDB(), ToUtf8(path), options, result, error) != ExportStatus::Written) {
        Prompts::Get().Critical(ctx.GetWindow(), QStringLiteral("The website could not be written!"), kTitle,
                                FromUtf8(error));
        return;
    }
    // The zone shares its key with the schedule formats, so either kind of export offers it to the
    // other. The format is not stored, so the next save dialog still proposes the last schedule
    // format.
    remembered.Set(QStringLiteral("timeZone"), zone->trimmed());
    QString text = QStringLiteral("Exported %1 events as a website of %2 pages to %3.")
                       .arg(result.events)
                       .arg(result.pages)
                       .arg(path);
    if (!result.warning.empty())
        text += QStringLiteral("\n") + FromUtf8(result.warning);
    Prompts::Get().Information(ctx.GetWindow(), text, kTitle);
}

} // namespace

void scheduleExportDB(EditorContext& ctx)
{
    const ConferenceDB* db = ctx.GetDB();
    if (!db)
        return;
    const RememberedChoices remembered(ctx.GetFileName());
    const std::vector<const Exporter*> formats = ScheduleExporters();
    const std::optional<QString> lastFormatName = remembered.Get(QStringLiteral("format"));
    const Exporter* lastFormat = nullptr;
    QStringList labels;
    int lastLabel = 0;
    for (const Exporter* f : formats) {
        // A stored name that matches no offered format leaves lastFormat null, and the dialog then
        // opens without a proposal. The label's index is taken before the append below, so it is
        // the position this format is about to get.
        if (lastFormatName && ToUtf8(*lastFormatName) == f->Name()) {
            lastFormat = f;
            lastLabel = int(labels.size());
        }
        labels << FilterLabel(*f);
    }
    const bool hasLastFormat = lastFormat != nullptr;
    // The website must come last, so that the labels before it have the same indexes as `formats`.
    // With three formats they are 0 to 2 and the website is 3, which has no entry in `formats`.
    labels << QLatin1String(kWebsiteLabel);
    QString path = Prompts::Get().GetSaveFileName(ctx.GetWindow(), QStringLiteral("Export the programme"),
                                                  hasLastFormat ? remembered.Proposal(*lastFormat) : QString(),
                                                  labels.join(QStringLiteral(";;")));
    if (path.isEmpty())
        return;
    // Tested before the extension, so an existing folder is a website target even when its name
    // ends like a schedule file.
    if (QFileInfo(path).isDir()) {
        websiteExport(ctx, remembered, path);
        return;
    }
    const Exporter* format = ExporterForPath(ToUtf8(path));
    // An extension that belongs to an exporter of another kind is treated like an unknown one.
    if (!format || format->Kind() != ExportKind::Schedule) {
        // The save dialog hands back only the name: a name without a known extension gets the chosen one.
        const std::optional<QString> label = Prompts::Get().GetItem(
            ctx.GetWindow(), kTitle, QStringLiteral("Format of %1:").arg(path), labels, hasLastFormat ? lastLabel : 0);
        if (!label || !labels.contains(*label))
            return;
        // Must be handled before the lookup below, since the website's index lies past the end of
        // `formats`.
        if (*label == QLatin1String(kWebsiteLabel)) {
            websiteExport(ctx, remembered, path);
            return;
        }
        format = formats[labels.indexOf(*label)];
        // The extension is added to the whole name and replaces nothing: "plan" becomes "plan.xml"
        // for a format with ".xml".
        path += FromUtf8(format->Extensions().front());
    }
    const std::optional<QString> zone = AskTimeZone(ctx, remembered);
    if (!zone)
        return;

    ExportOptions options;
    options.timeZone = ToUtf8(zone->trimmed());
    // Stays empty for formats without a day change, which later also keeps the remembered value
    // from being overwritten.
    std::optional<QString> dayChange;
    const bool xml = format->UsesDayChange();
    // The programme is built only to word the day change question and to find early events. Other
    // formats skip that work, and Write is given the database itself.
    const Programme prog = xml ? BuildProgramme(*db) : Programme();
    if (xml) {
        // Only the schedule XML tells its readers when a day begins; the earliest start is the latest day change
        // that hides nothing.
        const std::string earliest = EarliestStartText(prog);
        QString label = QStringLiteral("Day change (HH:MM): viewer apps show events before it under the day before");
        if (!earliest.empty())
            label += QStringLiteral(" (the earliest event starts at %1)").arg(FromUtf8(earliest));
        dayChange =
            Prompts::Get().GetText(ctx.GetWindow(), kTitle, label + QLatin1Char(':'),
                                   remembered.Get(QStringLiteral("dayChange")).value_or(QStringLiteral("00:00")));
        if (!dayChange)
            return;
        *dayChange = dayChange->trimmed();
        // Parsing also fills options.dayChange, which the check for early events and the exporter
        // both use, so this has to come before them.
        if (!ParseDayChange(ToUtf8(*dayChange), options.dayChange)) {
            Prompts::Get().Critical(
                ctx.GetWindow(),
                QStringLiteral("Nothing was exported: not a time of day: %1 (use HH:MM, 00:00 to 23:59)")
                    .arg(*dayChange),
                kTitle);
            return;
        }
    }
    if (xml && !ConfirmDayChange(ctx, prog, options.dayChange))
        return;
    ExportResult result;
    std::string error;
    // The two failures carry their reason differently: a refusal explains itself in `error`, while
    // a failed write leaves a system error code in result.cause, which is turned into text for the
    // details.
    switch (format->Write(*db, ToUtf8(path), options, result, error)) {
    case ExportStatus::Written:
        break;
    case ExportStatus::Refused:
        Prompts::Get().Critical(ctx.GetWindow(), QStringLiteral("Nothing was exported: %1").arg(FromUtf8(error)),
                                kTitle);
        return;
    case ExportStatus::NotWritten:
        Prompts::Get().Critical(ctx.GetWindow(), QStringLiteral("The export could not be written!"), kTitle,
                                qt_error_string(result.cause));
        return;
    }
    remembered.Set(QStringLiteral("format"), FromUtf8(format->Name()));
    remembered.Set(QStringLiteral("timeZone"), zone->trimmed());
    // Stored from the parsed value and not from the typed text, so the next prompt offers it in
    // the form DayChangeText gives.
    if (dayChange)
        remembered.Set(QStringLiteral("dayChange"), FromUtf8(DayChangeText(options.dayChange)));
    QString text = QStringLiteral("Exported %1 events to %2.").arg(result.events).arg(path);
    const std::string warning = UnscheduledWarning(result);
    if (!warning.empty())
        text += QStringLiteral("\n") + FromUtf8(warning);
    Prompts::Get().Information(ctx.GetWindow(), text, kTitle);
}
