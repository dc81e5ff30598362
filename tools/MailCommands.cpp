// The permission-mail script, written without the editor.
#include "ConferenceDB.h"
#include "MailScript.h"
#include "ToolCommand.h"
#include "diff/ProgrammeMail.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kExitTooLong = 3;

// Chooses one of three kinds of mail, and each fills the same `ProgrammeMails`, so the length
// check, the writing and the final count are shared. OUT is touched only after the texts are
// complete and short enough.
int MailScript(const std::vector<std::string>& args)
{
    tool::Options opt;
    if (!tool::ParseOptions(args, {"--command", "--from", "--to", "--subject", "--body", "--extra", "--changes-since"},
                            {"--slots"}, opt) ||
        opt.positional.size() != 2)
        return tool::kExitUsage;
    const std::string* since = opt.Get("--changes-since");
    // The two options select different mails, so they cannot be combined.
    if (since && opt.Has("--slots"))
        return tool::kExitUsage;
    MailParameters params;
    // Pairs each option with the member of `params` it replaces. An option that is not given
    // leaves its member untouched, which keeps the default from `MailParameters`.
    const std::pair<const char*, std::string*> fields[] = {
        {"--command", &params.command},      {"--from", &params.fromParam}, {"--to", &params.toParam},
        {"--subject", &params.subjectParam}, {"--body", &params.bodyParam}, {"--extra", &params.supplParam}};
    for (const auto& [name, field] : fields)
        if (const std::string* v = opt.Get(name))
            *field = *v;

    const std::string& out = opt.positional[1];
    // The older database is an input too, so OUT is checked against both when `--changes-since` is
    // given.
    if (!tool::OutputIsNotInput(out, since ? std::vector<std::string>{opt.positional[0], *since}
                                           : std::vector<std::string>{opt.positional[0]}))
        return tool::kExitUsage;
    auto db = tool::Load(opt.positional[0]);
    if (!db)
        return tool::kExitLoad;
    std::unique_ptr<ConferenceDB> old;
    // Loads the older database only when it was asked for. From here on a non-null `old` means the
    // change mails, which the branches below and the last message rely on.
    if (since && !(old = tool::Load(*since)))
        return tool::kExitLoad;
    ProgrammeMails mails;
    if (old)
        mails = ChangeMails(*old, *db, params);
    else if (opt.Has("--slots"))
        mails = SlotMails(*db, params);
    else
        mails = {MailScriptText(*db, params), CountMailRecipients(*db),
                 db->m_People.GetEntryCount() - CountMailRecipients(*db), PermissionMailsTooLong(*db, params)};
    // One value that is too long stops the whole script, so nobody is left out unnoticed; the
    // names go to standard error, one per line.
    if (!mails.tooLong.empty()) {
        std::fprintf(stderr,
                     "The mail script was not written: a value of these mails is longer than the %zu bytes a "
                     "command-line argument may hold, so the mail would not be sent.\n",
                     kMaxMailArgument);
        for (const std::string& name : mails.tooLong)
            std::fprintf(stderr, "%s\n", name.c_str());
        return kExitTooLong;
    }
    int error = 0;
    if (!WriteMailScript(out, mails.script, true, &error)) {
        std::fprintf(stderr, "The mail script could not be written!\ncannot write %s: %s\n", out.c_str(),
                     std::strerror(error));
        return tool::kExitSave;
    }
    // With `old` or `--slots` the count covers only the people these mails concern, so the wording
    // says so.
    std::printf("Wrote %zu mail commands (people %swithout an e-mail address: %zu).\n", mails.mails,
                old || opt.Has("--slots") ? "concerned " : "", mails.withoutAddress);
    return 0;
}

} // namespace

AGENDARIUM_COMMAND(
    "mail-script",
    "mail-script DB OUT [--changes-since OLD | --slots] [--command C] [--from F] [--to T] [--subject S] [--body B] "
    "[--extra X]",
    "    Writes OUT, an executable shell script with one mail-sender command per person with an e-mail\n"
    "    address, asking for permission to publish his or her contact data. C is the mail sender\n"
    "    (default \"./sendEmail\"); F, T, S and B name its options for sender, recipient, subject and\n"
    "    message (default -f, -t, -u, -m); X holds further options placed right after the command\n"
    "    (default \"-s smtp.example.org\"). These are written as given; the database's values are quoted\n"
    "    for the shell. --changes-since OLD mails instead every speaker and chair whose talks or\n"
    "    sessions were added, cancelled or moved (day, time, room, session) since the database OLD,\n"
    "    saying what changed; --slots mails every speaker and chair of the programme where it puts\n"
    "    them. Exits 1 when DB (or OLD) does not load, 2 when OUT cannot be written (OUT is then left\n"
    "    as it was), 3 when a value of a mail is longer than a command-line argument may hold (the\n"
    "    people concerned are named; nothing is written).\n",
    70, MailScript)
