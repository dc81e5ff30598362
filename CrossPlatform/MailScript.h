#pragma once

// The permission-mail script: one command line per person with an e-mail address, each calling a command-line
// mail sender with a prepared message that lists what the database holds about that person. The organizers review
// the script and run it themselves; nothing here sends mail. Shared by the editor and the agendarium tool.

#include <string>
#include <string_view>
#include <vector>

class ConferenceDB;
class SciPerson;

// Placeholders of our own; the editor lets its settings replace them.
extern const char* const kDefaultMailSmtpHost;
extern const char* const kDefaultAppWebPage;

// The mail sender's command and option names, written into the script exactly as given (they come from the user,
// who may want several words or shell syntax in them).
struct MailParameters
{
    std::string command = "./sendEmail";
    std::string fromParam = "-f";
    std::string toParam = "-t";
    std::string subjectParam = "-u";
    std::string bodyParam = "-m";
    std::string supplParam = std::string("-s ") + kDefaultMailSmtpHost; // placed right after the command
    std::string appWebPage = kDefaultAppWebPage;                        // named in the message
};

// `value` made literal inside a double-quoted POSIX shell argument: backslash, double quote, dollar sign and
// backquote get a backslash before them; a NUL byte, which no argument can hold, is left out; everything else
// (line feeds, non-ASCII text) stays as it is.
std::string EscapeForDoubleQuotes(std::string_view value);

// One command line of a mail script: the sender with its options, every value quoted for the shell. Ends in a
// line feed.
std::string MailCommandLine(const MailParameters& params, std::string_view from, std::string_view subject,
                            std::string_view to, std::string_view message);

// The message to one person, unescaped: greeting, request, the person's contact data, signature.
std::string PermissionMessage(const SciPerson& person, const ConferenceDB& db, std::string_view appWebPage);

// The whole script, UTF-8, one command per person with a non-empty e-mail address, in table order. Every value
// from the database (and the web page address) is escaped; a command spans several lines, since the message's
// line feeds stay real line feeds inside its quoted argument.
std::string MailScriptText(const ConferenceDB& db, const MailParameters& params);

// The number of people who get a command in MailScriptText.
size_t CountMailRecipients(const ConferenceDB& db);

// The longest single argument Linux passes to a program (MAX_ARG_STRLEN less its NUL). A command with a longer
// value fails when the script runs ("Argument list too long") and that mail is not sent, so such a script is
// refused before it is written.
constexpr size_t kMaxMailArgument = 131071;
bool MailFitsCommandLine(std::string_view from, std::string_view subject, std::string_view to,
                         std::string_view message);
// "Person #2 (Ada Lovelace)", the name cut short: how a refusal names the one whose mail does not fit.
std::string TooLongMailName(const SciPerson& person);
// The people whose permission mail does not fit, in table order.
std::vector<std::string> PermissionMailsTooLong(const ConferenceDB& db, const MailParameters& params);

// Writes the script atomically (an old file stays untouched on failure; an existing file keeps its permissions).
// `executable` adds the execute bit for everyone who may read the file. False on failure, with an errno value in
// `error` when given.
bool WriteMailScript(const std::string& path, std::string_view text, bool executable, int* error = nullptr);
