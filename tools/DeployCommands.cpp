// The commands on a server directory: deploy (the window's Deploy without questions) and verify.
#include "ConferenceDB.h"
#include "Server/ServerDeployment.h"
#include "ToolCommand.h"

#include <QFileInfo>
#include <QString>

#include <cstdio>

namespace {

// Packs a database into a server directory, or checks what such a directory holds, and turns the
// outcome into messages and an exit code. Both commands convert their paths to QString with
// FromArg, leave the real work to Deploy or VerifyServer, and then translate the returned result.
// Results go to standard output, while failures and skipped images go to standard error. This
// constant gives unreadable metadata an exit code of its own in both commands, so that scripts can
// tell it from other failures.
constexpr int kExitMetaUnreadable = 3;

// Reads the argument's bytes as UTF-8. Messages go back through toUtf8, so a name in valid UTF-8
// is printed as it was typed.
QString FromArg(const std::string& s)
{
    return QString::fromUtf8(s);
}

int DeployCmd(const std::vector<std::string>& args)
{
    tool::Options opt;
    if (!tool::ParseOptions(args, {"--logo", "--archive"}, {}, opt) || opt.positional.size() != 2)
        return tool::kExitUsage;
    const QString dbFile = FromArg(opt.positional[0]);
    const QString serverDir = FromArg(opt.positional[1]);
    // Loads by the argument as given, not by the converted QString. A database that does not load
    // ends the command before the server directory is used.
    auto db = tool::Load(opt.positional[0]);
    if (!db)
        return tool::kExitLoad;

    QString logoFile;
    // A logo that was asked for by name must be a regular file, or the command stops; an absent
    // logo.png beside the database merely leaves logoFile empty. isFile follows links, so a link
    // to a regular file passes this test.
    if (const std::string* logo = opt.Get("--logo")) {
        logoFile = FromArg(*logo);
        if (!QFileInfo(logoFile).isFile()) {
            std::fprintf(stderr, "Unable to deploy the database!\ncannot read the logo %s\n", logo->c_str());
            return tool::kExitSave;
        }
    } else {
        // A link or FIFO of that name is not skipped: the deployment refuses it.
        const QFileInfo beside(QStringLiteral("%1/logo.png").arg(QFileInfo(dbFile).canonicalPath()));
        // exists() follows links and is false for one whose target is gone, so isSymLink() is
        // needed to catch that case too. canonicalPath() resolves links, so the folder searched is
        // the one the database file really lies in.
        if (beside.exists() || beside.isSymLink())
            logoFile = beside.filePath();
    }
    const std::string* archive = opt.Get("--archive");
    // An empty name would look the same as no --archive at all in the call below, where a null
    // QString stands for the option not being given.
    if (archive && archive->empty())
        return tool::kExitUsage;

    DeployResult r = Deploy(*db, dbFile, logoFile, serverDir, {}, archive ? FromArg(*archive) : QString());
    if (r.Succeeded()) {
        // Skipped images do not make the deployment fail: they are named on standard error and the
        // exit code stays 0.
        for (const QString& s : r.skipped)
            std::fprintf(stderr, "skipped floorplan image %s\n", s.toUtf8().constData());
        std::printf("%s\n", r.Message().toUtf8().constData());
        return 0;
    }
    std::fprintf(stderr, "%s\n%s\n", r.Message().toUtf8().constData(), r.Detail().toUtf8().constData());
    if (r.status == DeployStatus::ArchiveTaken)
        std::fprintf(stderr, "Choose another archive name with --archive NAME.\n");
    // Only unreadable metadata gets code 3. Every other failed status, a taken archive name
    // included, shares kExitSave.
    return r.status == DeployStatus::MetaUnreadable ? kExitMetaUnreadable : tool::kExitSave;
}

int VerifyCmd(const std::vector<std::string>& given)
{
    const std::vector<std::string> args = tool::Operands(given);
    if (args.size() != 1)
        return tool::kExitUsage;
    const QString serverDir = FromArg(args[0]);
    VerifyReport report = VerifyServer(serverDir);
    // Gives up only when there is nothing to show. If the metadata did not load properly but the
    // report still has entries, their lines are printed below and AllOK decides the exit code.
    if (report.load != MetaLoadResult::Loaded && report.entries.empty()) {
        std::fprintf(stderr, "Unable to read server metadata!\n%s\n", report.why.toUtf8().constData());
        return kExitMetaUnreadable;
    }
    for (const VerifyEntry& e : report.entries)
        std::printf("%s\n", e.line.toUtf8().constData());
    // Uses 1 for a check that ran and found something wrong, apart from the 3 above for metadata
    // that could not be read.
    return report.AllOK() ? 0 : 1;
}

} // namespace

// The exit codes promised in this text are fixed by the return statements of DeployCmd and
// VerifyCmd; keep both in step, since scripts may rely on them.
AGENDARIUM_COMMAND("deploy", "deploy DB SERVERDIR [--logo PNG] [--archive NAME]",
                   "    Packs DB, its logo and its floorplan images into SERVERDIR/<base name of DB>.zip and records\n"
                   "    the conference in SERVERDIR/Meta.db (version 0 when new, else one more). The logo is PNG, or\n"
                   "    logo.png beside DB when there is one. --archive NAME packs into NAME.zip instead, which\n"
                   "    Meta.db then records. Only regular files are packed; a missing floorplan image is skipped and\n"
                   "    named on standard error. One deployment at a time per SERVERDIR (SERVERDIR/.Meta.db.lock);\n"
                   "    the archive and Meta.db change together or not at all: what a deployment killed between them\n"
                   "    left is put right by the next deploy or verify, under that lock. DB is read once, waiting\n"
                   "    for a save of it to end, and those bytes are checked and packed. Exits 1 when DB does not\n"
                   "    load, 2 when a file cannot be packed, read or written, or the archive name belongs to another\n"
                   "    conference, 3 when Meta.db exists but cannot be read or its count disagrees with its records\n"
                   "    (nothing is written then).\n",
                   50, DeployCmd)
AGENDARIUM_COMMAND("verify", "verify SERVERDIR",
                   "    Checks every conference in SERVERDIR/Meta.db: its archive exists and has the recorded MD5\n"
                   "    digest. One line per conference (\"OK <archive> version <n>\" or what is wrong), after a\n"
                   "    \"DAMAGED\" line when Meta.db's count disagrees with its records. First repairs, under the\n"
                   "    deployment lock, what a deployment killed between its two renames left. Exits 0 when all\n"
                   "    match, 1 when any does not, 3 when Meta.db cannot be read.\n",
                   60, VerifyCmd)
