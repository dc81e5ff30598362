/*
 * Builds a shell script of mail commands from a conference database and writes it to disk. For
 * each person with an e-mail address, a plain message is composed, then quoted with the other
 * values into one command, and the commands are joined in table order. The size check composes the
 * same messages again, so it can run before anything is written. No state is kept between calls,
 * and the database is only read.
 */
#include "MailScript.h"

#include "AtomicFile.h"
#include "ConferenceDB.h"
#include "SciPerson.h"

#include <cerrno>
#include <sys/stat.h>

const char* const kDefaultMailSmtpHost = "smtp.example.org";
const char* const kDefaultAppWebPage = "https://agendarium.example.org";

std::string EscapeForDoubleQuotes(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        // No argument can hold a NUL byte: dash drops it and bash refuses a script that has one on its first line.
        if (c == '\0')
            continue;
        // Inside double quotes these four keep a special meaning; a backslash makes each literal.
        if (c == '\\' || c == '"' || c == '$' || c == '`')
            out += '\\';
        // A special character follows its backslash, so the two bytes $5 become the three bytes
        // \$5.
        out += c;
    }
    return out;
}

std::string PermissionMessage(const SciPerson& person, const ConferenceDB& db, std::string_view appWebPage)
{
    std::string m;
    m += "Dear " + person.GetDisplayName() + "!\n\n";
    m += "For the " + db.m_Name + " conference we providing ";
    m += "the conference schedule together with a database of all accepted publications and their authors in the ";
    m += "Agendarium app (see ";
    m += appWebPage;
    m += "). ";
    m += "In addition to the names and affiliation we can include additional information about each author. ";
    m += "Therefore, we ask for your help in gathering this data. In the list below you can fill out all the ";
    m += "data you would like us to include in the app or remove entries you don't want us to include. ";
    m += "Please note: If we don't hear back from you at all, we assume that you want no additional ";
    m += "information other than your name and affiliation in the app. So even if the entries below ";
    m += "are complete and correct, please still reply to this mail so we know that we have your permission.\n\n";
    // An empty field leaves its label with nothing after it, as a blank for the person to fill in.
    m += "   Your Email:" + person.m_Email + "\n";
    m += "   Your Webpage:" + person.m_WebpageURL + "\n";
    m += "   URL of picture of yourself:" + person.m_PictureURL + "\n";
    m += "   Twitter ID:" + person.m_TwitterID + "\n\n";
    m += "Thank you very much for your help\n";
    m += "  The organizers of " + db.m_Name;
    return m;
}

std::string MailCommandLine(const MailParameters& params, std::string_view from, std::string_view subject,
                            std::string_view to, std::string_view message)
{
    // Adds both outer quotes and the escapes, so callers pass raw values; one escaped beforehand
    // would be escaped twice. The command and option names stay unquoted, which lets the default
    // supplParam split into two words.
    auto quoted = [](std::string_view v) { return '"' + EscapeForDoubleQuotes(v) + '"'; };
    // The whole message is escaped, not only the database values in it: the fixed text needs no escaping, so this
    // is the same, and it cannot miss a value.
    return params.command + ' ' + params.supplParam + ' ' + params.fromParam + ' ' + quoted(from) + ' ' +
           params.subjectParam + ' ' + quoted(subject) + ' ' + params.toParam + ' ' + quoted(to) + ' ' +
           params.bodyParam + ' ' + quoted(message) + '\n';
}

// The non-empty address test here also decides who is counted in CountMailRecipients and checked
// in PermissionMailsTooLong; change all three together.
std::string MailScriptText(const ConferenceDB& db, const MailParameters& params)
{
    std::string script;
    for (size_t i = 0; i < db.m_People.GetEntryCount(); ++i) {
        const SciPerson* p = db.m_People.GetEntryByPos(i);
        if (!p->m_Email.empty())
            script += MailCommandLine(params, db.m_ContactEmail, db.m_Name, p->m_Email,
                                      PermissionMessage(*p, db, params.appWebPage));
    }
    return script;
}

// Sizes are bytes before escaping, because the shell removes the backslashes before it passes the
// argument on. Each value is measured alone: 131071 bytes fit, 131072 do not.
bool MailFitsCommandLine(std::string_view from, std::string_view subject, std::string_view to, std::string_view message)
{
    return from.size() <= kMaxMailArgument && subject.size() <= kMaxMailArgument && to.size() <= kMaxMailArgument &&
           message.size() <= kMaxMailArgument;
}

std::string TooLongMailName(const SciPerson& person)
{
    constexpr size_t kShown = 60;
    std::string name = person.GetDisplayName();
    if (name.size() > kShown) {
        // If a two-byte character occupies bytes 59 and 60, name[60] is a continuation byte, so
        // the cut moves back to 59 and drops the whole character.
        size_t cut = kShown;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut; // not inside a UTF-8 sequence
        name = name.substr(0, cut) + "...";
    }
    return "Person #" + std::to_string(person.GetIndex()) + " (" + name + ")";
}

// An oversized contact address or conference name is part of every command, so it puts all
// recipients on the list.
std::vector<std::string> PermissionMailsTooLong(const ConferenceDB& db, const MailParameters& params)
{
    std::vector<std::string> names;
    for (const SciPerson* p : db.m_People.Entries())
        if (!p->m_Email.empty() && !MailFitsCommandLine(db.m_ContactEmail, db.m_Name, p->m_Email,
                                                        PermissionMessage(*p, db, params.appWebPage)))
            names.push_back(TooLongMailName(*p));
    return names;
}

size_t CountMailRecipients(const ConferenceDB& db)
{
    size_t n = 0;
    for (size_t i = 0; i < db.m_People.GetEntryCount(); ++i)
        if (!db.m_People.GetEntryByPos(i)->m_Email.empty())
            ++n;
    return n;
}

bool WriteMailScript(const std::string& path, std::string_view text, bool executable, int* error)
{
    if (!WriteFileAtomically(path, text, error))
        return false;
    if (!executable)
        return true;
    // The mode is read after the write, when the file is sure to exist, and its present bits are
    // kept.
    struct stat st {};
    // Shifting the read bits right by two gives the matching execute bits: 0640 yields 0110 and
    // ends as 0750.
    if (::stat(path.c_str(), &st) != 0 ||
        ::chmod(path.c_str(), (st.st_mode & 07777) | ((st.st_mode & 0444) >> 2)) != 0) {
        if (error)
            *error = errno;
        return false;
    }
    return true;
}
