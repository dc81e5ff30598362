#include "exchange/ProgrammePdfDB.h"

#include "AtomicFile.h"
#include "ConferenceDB.h"
#include "DatabaseSnapshot.h"
#include "EditorContext.h"
#include "Prompts.h"
#include "Utf8.h"
#include "ProgrammePdf.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocale>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

namespace {

const QString kTitle = QStringLiteral("PDF");

struct LayoutChoice
{
    const char* label;
    PdfLayout layout;
};
// schedulePdfExport copies the labels in this order, so a position in its list is also a position
// here: "Booklet" is index 2 and yields PdfLayout::Booklet.
const LayoutChoice kLayouts[] = {
    {"Day grids and booklet", PdfLayout::Both}, {"Day grids", PdfLayout::Grid}, {"Booklet", PdfLayout::Booklet}};

// A large booklet takes seconds: it is rendered off the GUI thread, from a copy of the database, while a progress
// dialog counts the pages and offers to cancel; the file is written only when the rendering is complete.
bool RenderWithProgress(QWidget* window, const ConferenceDB& db, PdfOptions options, const QString& path,
                        PdfResult& result, std::string& error)
{
    std::shared_ptr<ConferenceDB> copy = LoadSnapshot(TakeSnapshot(db));
    if (!copy) {
        error = "the database could not be copied for printing";
        return false;
    }
    std::atomic<int> page{0};
    std::atomic<bool> cancel{false};
    options.progress = [&](int p) {
        page = p;
        return !cancel;
    };
    std::string pdf;
    bool ok = false;
    QThread* worker = QThread::create([&] { ok = RenderProgrammePdf(*copy, options, pdf, result, error); });
    QProgressDialog progress(QStringLiteral("Printing the programme..."), QStringLiteral("Cancel"), 0, 0, window);
    progress.setWindowTitle(kTitle);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(1000);
    progress.setValue(0); // starts the wait after which it shows
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &progress, [&] {
        if (page > 0 && !cancel)
            progress.setLabelText(QStringLiteral("Printing the programme... page %1").arg(page.load()));
    });
    // After "Cancel" the dialog stays until the rendering has stopped, so that nothing starts a second one.
    progress.setAutoClose(false);
    QObject::connect(&progress, &QProgressDialog::canceled, [&] {
        cancel = true;
        progress.setLabelText(QStringLiteral("Cancelling..."));
        progress.show();
    });
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    tick.start(100);
    worker->start();
    loop.exec();
    worker->wait();
    delete worker;
    tick.stop();
    progress.reset();
    if (cancel) {
        // Also when the last page had begun: a cancelled PDF is never written.
        error = kPdfCancelled;
        return false;
    }
    if (!ok)
        return false;
    return WriteFileAtomically(ToUtf8(path), pdf, error);
}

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

    PdfOptions options;
    options.layout = kLayouts[labels.indexOf(*label)].layout;
    options.paper = PaperForLocale(QLocale());
    PdfResult result;
    std::string error;
    if (!RenderWithProgress(ctx.GetWindow(), *db, options, path, result, error)) {
        if (error == kPdfCancelled)
            return;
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
