// The permission-mail script, written without the editor.
#include "ConferenceDB.h"
#include "MailScript.h"
#include "ToolCommand.h"

#include <cstdio>
#include <cstring>

namespace {

int MailScript(const std::vector<std::string>& args)
{
    tool::Options opt;
    if (!tool::ParseOptions(args, {"--command", "--from", "--to", "--subject", "--body", "--extra"}, {}, opt) ||
        opt.positional.size() != 2)
        return tool::kExitUsage;
    MailParameters params;
    const std::pair<const char*, std::string*> fields[] = {
        {"--command", &params.command},      {"--from", &params.fromParam}, {"--to", &params.toParam},
        {"--subject", &params.subjectParam}, {"--body", &params.bodyParam}, {"--extra", &params.supplParam}};
    for (const auto& [name, field] : fields)
        if (const std::string* v = opt.Get(name))
            *field = *v;

    const std::string& out = opt.positional[1];
    if (!tool::OutputIsNotInput(out, {opt.positional[0]}))
        return tool::kExitUsage;
    auto db = tool::Load(opt.positional[0]);
    if (!db)
        return tool::kExitLoad;
    int error = 0;
    if (!WriteMailScript(out, MailScriptText(*db, params), true, &error)) {
        std::fprintf(stderr, "The mail script could not be written!\ncannot write %s: %s\n", out.c_str(),
                     std::strerror(error));
        return tool::kExitSave;
    }
    const size_t mails = CountMailRecipients(*db);
    std::printf("Wrote %zu mail commands (people without an e-mail address: %zu).\n", mails,
                db->m_People.GetEntryCount() - mails);
    return 0;
}

} // namespace

AGENDARIUM_COMMAND(
    "mail-script", "mail-script DB OUT [--command C] [--from F] [--to T] [--subject S] [--body B] [--extra X]",
    "    Writes OUT, an executable shell script with one mail-sender command per person with an e-mail\n"
    "    address, asking for permission to publish his or her contact data. C is the mail sender\n"
    "    (default \"./sendEmail\"); F, T, S and B name its options for sender, recipient, subject and\n"
    "    message (default -f, -t, -u, -m); X holds further options placed right after the command\n"
    "    (default \"-s smtp.example.org\"). These are written as given; the database's values are quoted\n"
    "    for the shell. Exits 1 when DB does not load, 2 when OUT cannot be written (OUT is then left\n"
    "    as it was).\n",
    70, MailScript)
