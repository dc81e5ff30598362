// Feeds one or two databases (split at "\n====\n") to the programme mail scripts: the slot mails of each and the
// change mails between them. Every script must quote what the database holds: outside the double quotes only
// the sender's fixed words appear, and inside them every '"', '$', '`' and '\' is escaped.
#include "DatabaseSnapshot.h"
#include "diff/ProgrammeMail.h"

#include <cstdint>
#include <memory>
#include <string>

namespace {

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

// Scans the script as a POSIX shell reads words: unquoted text may hold only the parameters' plain characters,
// and each command ends outside quotes with a line feed.
void CheckQuoting(const ProgrammeMails& m)
{
    bool quoted = false;
    size_t lines = 0;
    for (size_t i = 0; i < m.script.size(); ++i) {
        const char c = m.script[i];
        if (quoted) {
            if (c == '\\') {
                Check(i + 1 < m.script.size());
                const char n = m.script[++i];
                Check(n == '\\' || n == '"' || n == '$' || n == '`');
            } else {
                Check(c != '$' && c != '`' && c != '\0');
                if (c == '"')
                    quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == '\n') {
            ++lines;
        } else {
            const bool plain =
                (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ' ' || c == '.' || c == '/' || c == '-';
            Check(plain);
        }
    }
    Check(!quoted);
    Check(lines == m.mails);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view kSeparator = "\n====\n";
    const size_t at = all.find(kSeparator);
    const auto first = LoadSnapshot(all.substr(0, at));
    const auto second = at == std::string_view::npos ? nullptr : LoadSnapshot(all.substr(at + kSeparator.size()));
    const MailParameters params;
    for (const ConferenceDB* db : {first.get(), second.get()})
        if (db)
            CheckQuoting(SlotMails(*db, params));
    if (first && second) {
        CheckQuoting(ChangeMails(*first, *second, params));
        Check(ChangeMails(*first, *first, params).mails == 0);
    }
    return 0;
}
