// The commands on a server directory: deploy (the window's Deploy without questions) and verify.
#include "ConferenceDB.h"
#include "ToolCommand.h"
#include "exchange/ServerDeployment.h"

#include <QFileInfo>
#include <QString>

#include <cstdio>

namespace {

constexpr int kExitMetaUnreadable = 3;

QString FromArg(const std::string& s)
{
    return QString::fromUtf8(s);
}

int DeployCmd(const std::vector<std::string>& args)
{
    tool::Options opt;
    if (!tool::ParseOptions(args, {"--logo"}, {}, opt) || opt.positional.size() != 2)
        return tool::kExitUsage;
    const QString dbFile = FromArg(opt.positional[0]);
    const QString serverDir = FromArg(opt.positional[1]);
    auto db = tool::Load(opt.positional[0]);
    if (!db)
        return tool::kExitLoad;

    QString logoFile;
    if (const std::string* logo = opt.Get("--logo")) {
        logoFile = FromArg(*logo);
        if (!QFileInfo(logoFile).isFile()) {
            std::fprintf(stderr, "Unable to deploy the database!\ncannot read the logo %s\n", logo->c_str());
            return tool::kExitSave;
        }
    } else {
        const QString beside = QStringLiteral("%1/logo.png").arg(QFileInfo(dbFile).canonicalPath());
        if (QFileInfo::exists(beside))
            logoFile = beside;
    }

    DeployResult r = Deploy(*db, dbFile, logoFile, serverDir);
    if (r.Succeeded()) {
        std::printf("%s\n", r.Message().toUtf8().constData());
        return 0;
    }
    std::fprintf(stderr, "%s\n%s\n", r.Message().toUtf8().constData(), r.Detail().toUtf8().constData());
    return r.status == DeployStatus::MetaUnreadable ? kExitMetaUnreadable : tool::kExitSave;
}

int VerifyCmd(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return tool::kExitUsage;
    const QString serverDir = FromArg(args[0]);
    VerifyReport report = VerifyServer(serverDir);
    if (report.load != MetaLoadResult::Loaded) {
        std::fprintf(stderr, "Unable to read server metadata!\n%s %s\n", MetaPathFor(serverDir).toUtf8().constData(),
                     report.load == MetaLoadResult::Missing ? "does not exist" : "cannot be read");
        return kExitMetaUnreadable;
    }
    for (const VerifyEntry& e : report.entries)
        std::printf("%s\n", e.line.toUtf8().constData());
    return report.AllOK() ? 0 : 1;
}

} // namespace

AGENDARIUM_COMMAND("deploy", "deploy DB SERVERDIR [--logo PNG]",
                   "    Packs DB, its logo and its floorplan images into SERVERDIR/<base name of DB>.zip and records\n"
                   "    the conference in SERVERDIR/Meta.db (version 0 when new, else one more). The logo is PNG, or\n"
                   "    logo.png beside DB when there is one. Exits 1 when DB does not load, 2 when a file cannot be\n"
                   "    read or written, 3 when Meta.db exists but cannot be read (nothing is written then).\n",
                   50, DeployCmd)
AGENDARIUM_COMMAND("verify", "verify SERVERDIR",
                   "    Checks every conference in SERVERDIR/Meta.db: its archive exists and has the recorded MD5\n"
                   "    digest. One line per conference (\"OK <archive> version <n>\" or what is wrong). Exits 0 when\n"
                   "    all match, 1 when any does not, 3 when Meta.db cannot be read.\n",
                   60, VerifyCmd)
