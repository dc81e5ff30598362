#include "exchange/ProgrammePdfDB.h"

#include "ConferenceDB.h"
#include "EditorContext.h"
#include "Prompts.h"
#include "Utf8.h"
#include "exports/Exporter.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kTitle = QStringLiteral("PDF");

struct LayoutChoice
{
    const char* label;
    const char* layout; // the PDF exporter's setting "layout"
};
const LayoutChoice kLayouts[] = {{"Day grids and booklet", "both"}, {"Day grids", "grid"}, {"Booklet", "booklet"}};

} // namespace

void schedulePdfExport(EditorContext& ctx)
{
    const ConferenceDB* db = ctx.GetDB();
    if (!db)
        return;
    // Proposed beside the database, under its name.
    const QFileInfo source(ctx.GetFileName());
    const QString proposal =
        ctx.GetFileName().isEmpty() ? QString() : source.dir().filePath(source.completeBaseName() + ".pdf");
    QString path = Prompts::Get().GetSaveFileName(ctx.GetWindow(), QStringLiteral("Print the programme as PDF"),
                                                  proposal, QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    // The save dialog hands back only the name the user typed.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QLatin1String(".pdf");
    QStringList labels;
    for (const LayoutChoice& c : kLayouts)
        labels << QLatin1String(c.label);
    const std::optional<QString> label =
        Prompts::Get().GetItem(ctx.GetWindow(), kTitle, QStringLiteral("Print into %1:").arg(path), labels);
    if (!label || !labels.contains(*label))
        return;

    // The paper is the locale's.
    ExportOptions options;
    options.settings["layout"] = kLayouts[labels.indexOf(*label)].layout;
    ExportResult result;
    std::string error;
    if (FindExporter("pdf")->Write(*db, ToUtf8(path), options, result, error) != ExportStatus::Written) {
        Prompts::Get().Critical(ctx.GetWindow(), QStringLiteral("The PDF could not be written!"), kTitle,
                                FromUtf8(error));
        return;
    }
    QString text = QStringLiteral("Printed the programme on %1 pages to %2.").arg(result.pages).arg(path);
    if (result.unscheduledSessions == 1)
        text += QStringLiteral("\n1 session on no day is listed under \"Not scheduled\".");
    else if (result.unscheduledSessions > 1)
        text += QStringLiteral("\n%1 sessions on no day are listed under \"Not scheduled\".")
                    .arg(result.unscheduledSessions);
    Prompts::Get().Information(ctx.GetWindow(), text, kTitle);
}
