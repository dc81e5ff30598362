#include "exchange/DeployDB.h"

#include "exchange/CompareDB.h"

#include "ConferenceDB.h"
#include "EditorContext.h"
#include "Prompts.h"
#include "Server/ServerDeployment.h"

#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>

namespace {

void ReportFailure(QWidget* parent, const QString& text, const QString& detail)
{
    Prompts::Get().Critical(parent, text, QString(), detail);
}

MessageBoxResult AskQuestion(QWidget* parent, const QString& title, const QString& text,
                             QMessageBox::StandardButtons buttons)
{
    MessageBoxRequest box;
    box.parent = parent;
    box.icon = QMessageBox::Question;
    box.title = title;
    box.text = text;
    box.buttons = buttons;
    box.defaultButton = QMessageBox::Yes;
    return Prompts::Get().Message(box);
}

// The logo to pack: logo.png beside the database, else one the user picks (and may keep there for next time).
// False when the user cancelled, and nothing is to be written.
bool ChooseLogo(QWidget* window, const QString& dbDir, QString& logoFile)
{
    const QString logoPath = QStringLiteral("%1/logo.png").arg(dbDir);
    // A link or FIFO of that name is not passed over: the deployment refuses it.
    if (QFileInfo logo(logoPath); logo.exists() || logo.isSymLink()) {
        logoFile = logoPath;
        return true;
    }
    MessageBoxResult add =
        AskQuestion(window, QStringLiteral("Conference Logo"), QStringLiteral("You you want to add a conference logo?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (add.Is(QMessageBox::No))
        return true;
    if (!add.Is(QMessageBox::Yes))
        return false;
    QString chosen = Prompts::Get().GetOpenFileName(window, QStringLiteral("Open conference logo"), QString(),
                                                    QStringLiteral("PNG Images (*.png)"));
    if (chosen.isEmpty())
        return false;
    logoFile = chosen;
    MessageBoxResult keep =
        AskQuestion(window, QStringLiteral("Save Logo"),
                    QStringLiteral("You you want to make a copy of this logo file so it will be automatically used in "
                                   "the future?"),
                    QMessageBox::Yes | QMessageBox::No);
    // A failed copy only means the question comes again next time.
    if (keep.Is(QMessageBox::Yes))
        QFile::copy(chosen, logoPath);
    return true;
}

} // namespace

void deployDB(EditorContext& ctx)
{
    if (!ctx.SaveCheck(QStringLiteral("deploying")))
        return;
    QWidget* window = ctx.GetWindow();
    const QString dbFile = ctx.GetFileName();
    // A database never saved has no file to pack and no directory to look for its logo and floorplans in.
    if (dbFile.isEmpty() || !QFileInfo(dbFile).isFile()) {
        ReportFailure(window, QStringLiteral("Unable to deploy the database!"),
                      QStringLiteral("The database has not been saved to a file yet."));
        return;
    }
    const QString dbDir = QFileInfo(dbFile).canonicalPath();

    const QString serverDir =
        Prompts::Get().GetExistingDirectory(window, QStringLiteral("Specify Server Deployment Directory"), QString());
    if (serverDir.isEmpty())
        return;
    // A damaged Meta.db stops the deployment before anything is asked or written.
    if (DeployResult failure; !PrecheckServer(serverDir, failure)) {
        ReportFailure(window, failure.Message(), failure.Detail());
        return;
    }
    if (!ConfirmDeployChanges(ctx, serverDir))
        return;

    QString logoFile;
    if (!ChooseLogo(window, dbDir, logoFile))
        return;

    QProgressDialog progress(QStringLiteral("Deploying the conference to the server..."), QStringLiteral("Cancel"), 0,
                             1000, window);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(1500);
    progress.setValue(0);
    int shown = 0;
    DeployResult result = Deploy(*ctx.GetDB(), dbFile, logoFile, serverDir, [&](qint64 done, qint64 total) {
        int value = total > 0 ? static_cast<int>(done * 1000 / total) : 1000;
        // Only whole steps reach the dialog: each setValue of a modal dialog runs the event loop.
        if (value != shown) {
            shown = value;
            progress.setValue(value);
        }
        return !progress.wasCanceled();
    });
    progress.reset();

    if (result.status == DeployStatus::Cancelled)
        return;
    if (result.Succeeded()) {
        MessageBoxRequest box;
        box.parent = window;
        box.icon = QMessageBox::Information;
        box.text = result.Message();
        box.informativeText = result.Summary();
        Prompts::Get().Message(box);
    } else
        ReportFailure(window, result.Message(), result.Detail());
}
