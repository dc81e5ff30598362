/*
 * Both entry points turn two databases into a list of text lines through DiffDatabases and
 * DiffLines, always with the older or other database first and the open one second. Listing
 * shortens that list for a message box, while SaveChangeList writes it whole to a file the user
 * picks. compareWithDB only informs; ConfirmDeployChanges returns the decision its caller acts on,
 * and asks nothing when there is nothing to compare or nothing changed. Neither one changes the
 * open database.
 */
#include "exchange/CompareDB.h"

#include "AtomicFile.h"
#include "ConferenceDB.h"
#include "DatabaseDiagnosis.h"
#include "EditorContext.h"
#include "OutputCheck.h"
#include "Prompts.h"
#include "Server/DeployedDatabase.h"
#include "Utf8.h"
#include "diff/DatabaseDiff.h"

#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

// A box lists this many changes; the file gets them all.
constexpr int kShownChanges = 40;

// Joins the lines for a box, cut at kShownChanges: 40 lines appear as they are, 45 become the
// first 40 and "... and 5 more".
QString Listing(const std::vector<std::string>& lines)
{
    QStringList shown;
    for (size_t i = 0; i < lines.size() && i < static_cast<size_t>(kShownChanges); ++i)
        shown << FromUtf8(lines[i]);
    // The subtraction below is unsigned, so it relies on this test: with fewer lines than the
    // limit it would wrap to a huge number.
    if (lines.size() > static_cast<size_t>(kShownChanges))
        shown << QStringLiteral("... and %1 more").arg(lines.size() - kShownChanges);
    return shown.join(QLatin1Char('\n'));
}

// Asks for a file and writes `header` and the lines to it; false when cancelled or the file could not be written.
// A file among `inputs` (the databases compared, the server's files) is refused: the list would replace it.
bool SaveChangeList(QWidget* window, const QString& caption, const std::string& header,
                    const std::vector<std::string>& lines, const QStringList& inputs)
{
    const QString path =
        Prompts::Get().GetSaveFileName(window, caption, QString(), QStringLiteral("Text Files (*.txt)"));
    if (path.isEmpty())
        return false;
    // This has to come before the write, which would already have replaced the input file.
    if (RefuseInputAsOutput(window, Prompts::Get(), QStringLiteral("The change list could not be written!"), path,
                            inputs))
        return false;
    // The header brings its own blank line at the end; after it comes every change, one to a line,
    // not just those the box had room for.
    std::string text = header;
    for (const std::string& l : lines)
        text += l + "\n";
    std::string why;
    if (!WriteFileAtomically(ToUtf8(path), text, why)) {
        Prompts::Get().Critical(window, QStringLiteral("The change list could not be written!"), QString(),
                                FromUtf8(why));
        return false;
    }
    return true;
}

} // namespace

void compareWithDB(EditorContext& ctx)
{
    QWidget* window = ctx.GetWindow();
    const QString path = Prompts::Get().GetOpenFileName(window, QStringLiteral("Compare with"), QString(),
                                                        QStringLiteral("Conference Databases (*.db *.txt)"));
    if (path.isEmpty())
        return;
    // DiffLines is given both databases along with the diff, so this one has to live until the
    // lines are made.
    auto other = std::make_unique<ConferenceDB>(ToUtf8(path));
    if (!other->m_bOK) {
        Prompts::Get().Critical(window, QStringLiteral("The database failed to load!"), QString(),
                                FromUtf8(DiagnoseDatabaseFile(ToUtf8(path))));
        return;
    }
    const ConferenceDB& open = *ctx.GetDB();
    // The order of the arguments sets the direction: the chosen file is the "from" side, as the
    // box text and the file header say. Swapped, additions would read as deletions.
    const DatabaseDiff diff = DiffDatabases(*other, open);
    const std::vector<std::string> lines = DiffLines(diff, *other, open);
    const QString name = QFileInfo(path).fileName();
    MessageBoxRequest box;
    box.parent = window;
    box.icon = QMessageBox::Information;
    box.title = QStringLiteral("Compare with");
    if (lines.empty()) {
        box.text = QStringLiteral("The open database and %1 are the same.").arg(name);
        Prompts::Get().Message(box);
        return;
    }
    box.text = QStringLiteral("Changes from %1 to the open database:").arg(name);
    box.informativeText = Listing(lines);
    // IsCustom counts in the order of this list, so 0 is the save button.
    box.customButtons = {{QStringLiteral("Save Change List..."), QMessageBox::ActionRole}};
    if (Prompts::Get().Message(box).IsCustom(0))
        SaveChangeList(window, QStringLiteral("Save Change List"),
                       "Changes from " + ToUtf8(name) + " to " + ToUtf8(QFileInfo(ctx.GetFileName()).fileName()) +
                           "\n\n",
                       lines, {path, ctx.GetFileName()});
}

bool ConfirmDeployChanges(EditorContext& ctx, const QString& serverDir)
{
    const ConferenceDB& db = *ctx.GetDB();
    const DeployedDatabase deployed = ReadDeployedDatabase(serverDir, db.m_Name);
    // A negative version means nothing was deployed here before. A version without a readable
    // database is a different case and still leads to a question below.
    if (deployed.version < 0)
        return true; // a first deployment: everything is new
    QWidget* window = ctx.GetWindow();
    MessageBoxRequest box;
    box.parent = window;
    box.icon = QMessageBox::Question;
    box.title = QStringLiteral("Deploy");
    std::vector<std::string> lines;
    if (!deployed.db) {
        box.text = QStringLiteral("The version %1 on this server cannot be compared with. Deploy anyway?")
                       .arg(deployed.version);
        box.informativeText = deployed.why;
    } else {
        lines = DiffLines(DiffDatabases(*deployed.db, db), *deployed.db, db);
        // Returning here leaves `lines` empty further down only when the deployed database could
        // not be compared.
        if (lines.empty())
            return true;
        box.text = QStringLiteral("Deploy these changes since version %1 on this server?").arg(deployed.version);
        box.informativeText = Listing(lines);
    }
    box.customButtons = {{QStringLiteral("Deploy"), QMessageBox::AcceptRole}};
    // Without a list there is nothing to log, so button 1 exists only when there are changes.
    if (!lines.empty())
        box.customButtons.append({QStringLiteral("Deploy and Save Change Log..."), QMessageBox::AcceptRole});
    box.buttons = QMessageBox::Cancel;
    box.defaultButton = QMessageBox::Cancel;
    // The same box comes back until the user deploys, declines, or a change log has been written.
    for (;;) {
        const MessageBoxResult answer = Prompts::Get().Message(box);
        if (answer.IsCustom(0))
            return true;
        // Any answer other than the two deploy buttons counts as a refusal.
        if (!answer.IsCustom(1))
            return false;
        // The log names the next version as its target: with version 3 on the server it reads
        // "from version 3 to version 4".
        const std::string header = "Changes of " + db.m_Name + " from version " + std::to_string(deployed.version) +
                                   " to version " + std::to_string(deployed.version + 1) + "\n\n";
        // The open file, the server's Meta.db and the deployed archive may not be chosen as the
        // log's target.
        const QStringList inputs{ctx.GetFileName(), serverDir + QStringLiteral("/Meta.db"), deployed.archivePath};
        if (SaveChangeList(window, QStringLiteral("Save Change Log"), header, lines, inputs))
            return true;
        // Cancelled the file dialog, or the file could not be written or was refused: the question again.
    }
}
