/*
 * Runs the import command from the first question to the closing summary. The system is chosen
 * first, then AskAndRead collects the paths, loads the files and parses them into one batch, and
 * only a batch that was read successfully is applied to the database. Cancelling and failing share
 * the same false result; the error text alone tells them apart.
 */
#include "exchange/SubmissionImportDB.h"

#include "ConferenceDB.h"
#include "EditorContext.h"
#include "Prompts.h"
#include "imports/SubmissionImport.h"

namespace {

const QString kTitle = QStringLiteral("Import from Submission System");
const QString kFilter = QStringLiteral("csv (*.csv *.txt)");

// The chosen path as the model takes it; empty when the question was cancelled.
std::string AskFile(EditorContext& ctx, const QString& caption)
{
    return Prompts::Get().GetOpenFileName(ctx.GetWindow(), caption, QString(), kFilter).toUtf8().toStdString();
}

// Asks for the files of `system` and reads them into `batch`. False when the user cancelled (error empty) or a
// file cannot be used (error says why).
bool AskAndRead(EditorContext& ctx, const QString& system, SubmissionBatch& batch, std::string& error)
{
    // Order matters: the readers below take the files by position, for instance authors at 0 and
    // abstracts at 1 for HotCRP.
    std::vector<std::string> paths;
    if (system == QLatin1String("HotCRP")) {
        paths.push_back(AskFile(ctx, QStringLiteral("Choose the HotCRP authors csv")));
        if (paths[0].empty())
            return false;
        // Optional: cancelling leaves the abstracts out.
        paths.push_back(AskFile(ctx, QStringLiteral("Choose the HotCRP submissions csv with the abstracts")));
    } else if (system == QLatin1String("EasyChair")) {
        for (const char* name : {"author.csv", "submission.csv"}) {
            paths.push_back(AskFile(ctx, QStringLiteral("Choose the EasyChair %1").arg(QLatin1String(name))));
            if (paths.back().empty())
                return false;
        }
    } else {
        paths.push_back(AskFile(ctx, QStringLiteral("Choose the CMT submissions csv")));
        if (paths[0].empty())
            return false;
    }
    // Runs parallel to the paths. A skipped abstracts file keeps its slot, so the paths "a.csv"
    // and "" load files[0] and leave files[1] unread; the HotCRP reader then gets a null pointer
    // instead of that slot.
    std::vector<SubmissionFile> files(paths.size());
    for (size_t k = 0; k < paths.size(); ++k)
        if (!paths[k].empty() && !LoadSubmissionFile(paths[k], files[k], error))
            return false;
    if (system == QLatin1String("HotCRP"))
        return ReadHotCrp(files[0], paths[1].empty() ? nullptr : &files[1], batch, error);
    if (system == QLatin1String("EasyChair"))
        return ReadEasyChair(files[0], files[1], batch, error);
    // Any system other than the two named above ends here, matching the last branch of the
    // questions.
    return ReadCmt(files[0], batch, error);
}

} // namespace

void submissionImportDB(EditorContext& ctx)
{
    if (!ctx.SaveCheck(QStringLiteral("importing from a submission system")))
        return;
    const std::optional<QString> system =
        Prompts::Get().GetItem(ctx.GetWindow(), kTitle, QStringLiteral("Submission system:"),
                               {QStringLiteral("HotCRP"), QStringLiteral("EasyChair"), QStringLiteral("CMT")});
    if (!system)
        return;
    SubmissionBatch batch;
    std::string error;
    if (!AskAndRead(ctx, *system, batch, error)) {
        // An empty error means the user cancelled, which ends the command without a message.
        if (!error.empty())
            Prompts::Get().Critical(
                ctx.GetWindow(), QStringLiteral("Nothing was imported: %1").arg(QString::fromStdString(error)), kTitle);
        return;
    }
    const SubmissionSummary summary = ApplySubmissions(*ctx.GetDB(), batch);
    // Only additions and updates count as a change. One updated publication with nothing added
    // gives 1 and marks the database modified; if all five counts are 0, the state stays as it was
    // and just the summary appears.
    if (summary.addedAffiliations + summary.addedPeople + summary.addedPapers + summary.addedPosters +
            summary.updatedPublications >
        0) {
        ctx.SetModifyState(true);
        ctx.UpdateUI();
    }
    Prompts::Get().Information(ctx.GetWindow(), QString::fromStdString(FormatSummary(summary)).trimmed(), kTitle);
}
