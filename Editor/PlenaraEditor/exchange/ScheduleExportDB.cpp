#include "exchange/ScheduleExportDB.h"

#include "ConferenceDB.h"
#include "EditorContext.h"
#include "Prompts.h"
#include "Utf8.h"
#include "exports/ScheduleExport.h"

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

} // namespace

void scheduleExportDB(EditorContext& ctx)
{
    const ConferenceDB* db = ctx.GetDB();
    if (!db)
        return;
    QStringList labels;
    for (const FormatChoice& f : kFormats)
        labels << QLatin1String(f.label);
    QString path = Prompts::Get().GetSaveFileName(ctx.GetWindow(), QStringLiteral("Export the programme"), QString(),
                                                  labels.join(QStringLiteral(";;")));
    if (path.isEmpty())
        return;
    ScheduleFormat format;
    if (!FormatFromPath(ToUtf8(path), format)) {
        // The save dialog hands back only the name: a name without a known extension gets the chosen one.
        const std::optional<QString> label =
            Prompts::Get().GetItem(ctx.GetWindow(), kTitle, QStringLiteral("Format of %1:").arg(path), labels);
        if (!label)
            return;
        const FormatChoice& f = kFormats[labels.indexOf(*label)];
        format = f.format;
        path += QLatin1String(f.extension);
    }
    const std::optional<QString> zone = Prompts::Get().GetText(
        ctx.GetWindow(), kTitle,
        QStringLiteral("Time zone of the conference (such as Europe/Berlin; empty for local times without a zone):"),
        QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    if (!zone)
        return;

    ScheduleExportOptions options;
    options.timeZone = ToUtf8(zone->trimmed());
    ScheduleExportResult result;
    std::string error;
    if (!ExportSchedule(*db, format, options, result, error)) {
        Prompts::Get().Critical(ctx.GetWindow(), QStringLiteral("Nothing was exported: %1").arg(FromUtf8(error)),
                                kTitle);
        return;
    }
    int cause = 0;
    if (!WriteScheduleExport(ToUtf8(path), result.text, &cause)) {
        MessageBoxRequest box;
        box.parent = ctx.GetWindow();
        box.icon = QMessageBox::Critical;
        box.title = kTitle;
        box.text = QStringLiteral("The export could not be written!");
        box.informativeText = qt_error_string(cause);
        Prompts::Get().Message(box);
        return;
    }
    QString text = QStringLiteral("Exported %1 events to %2.").arg(result.events).arg(path);
    const std::string warning = UnscheduledWarning(result);
    if (!warning.empty())
        text += QStringLiteral("\n") + FromUtf8(warning);
    Prompts::Get().Information(ctx.GetWindow(), text, kTitle);
}
