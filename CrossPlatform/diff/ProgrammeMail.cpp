#include "diff/ProgrammeMail.h"

#include "ConferenceDB.h"
#include "diff/DatabaseDiff.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

// Where the programme puts a talk or a session: what it is (the day's date, the times, the session, the rooms),
// so that renaming a session or a room is no move; and the same in words for the mail.
struct Place
{
    int year = 0;
    unsigned int month = 0, day = 0; // 0: on no day
    int start = 0, end = 0;
    index_t session = 0;         // a talk's session; 0 for a session's own place
    std::vector<index_t> rooms;  // sorted: the order in which rooms are listed moves no one
    bool operator==(const Place&) const = default;
};

// Empty text when it is in no session (a talk) or on no track (a session), that is, not in the programme.
struct Slot
{
    Place place;
    std::string text;
    bool placed() const { return !text.empty(); }
};

std::string Rooms(const ConferenceDB& db, const Session& s)
{
    const std::string rooms = s.GetRoomsDisplayString(&db);
    return rooms.empty() ? "no room yet" : "room " + rooms;
}

Slot At(const ConferenceDB& db, const ProgrammePlaces& places, const Session& s, int start, int end)
{
    Slot slot;
    Place& p = slot.place;
    const index_t day = places.DayOf(s.GetIndex());
    if (const WorkDay* d = day ? db.m_Days.GetEntryByIndex(day) : nullptr) {
        p.year = d->m_Year;
        p.month = d->m_Month;
        p.day = d->m_Day;
    }
    p.start = start;
    p.end = end;
    p.rooms = s.m_Rooms;
    std::sort(p.rooms.begin(), p.rooms.end());
    slot.text = (day ? EntryDisplayName(db, TableId::Days, day) : std::string("no day yet")) + ", " +
                TimeText(start) + "–" + TimeText(end);
    return slot;
}

Slot TalkSlot(const ConferenceDB& db, const ProgrammePlaces& places, const Talk& t)
{
    const Session* s = db.m_Sessions.GetEntryByIndex(places.SessionOf(t.GetIndex()));
    if (!s)
        return {};
    Slot slot = At(db, places, *s, t.m_Start, t.m_End);
    slot.place.session = s->GetIndex();
    slot.text += ", session '" + s->m_Title + "', " + Rooms(db, *s);
    return slot;
}

Slot SessionSlot(const ConferenceDB& db, const ProgrammePlaces& places, const Session& s)
{
    if (!places.dayOfSession.count(s.GetIndex()))
        return {};
    Slot slot = At(db, places, s, s.m_Start, s.m_End);
    slot.text += ", " + Rooms(db, s);
    return slot;
}

// What one person is told, item by item, in the order the items were found.
using Items = std::map<index_t, std::vector<std::string>>;

std::string Message(const ConferenceDB& db, const SciPerson& p, const std::string& intro,
                    const std::vector<std::string>& items)
{
    std::string m = "Dear " + p.GetDisplayName() + "!\n\n" + intro + "\n\n";
    for (const std::string& i : items)
        m += "- " + i + "\n";
    m += "\n";
    if (!db.m_WebpageURL.empty())
        m += "The whole programme: " + db.m_WebpageURL + "\n";
    if (!db.m_ContactEmail.empty())
        m += "Please tell us at " + db.m_ContactEmail + " if anything is wrong.\n";
    m += "\nKind regards\n  The organizers of " + db.m_Name;
    return m;
}

// One command per person with items, in the new database's people order, then those only the old one has.
ProgrammeMails Write(const ConferenceDB& db, const ConferenceDB* oldDb, const Items& items, const std::string& subject,
                     const std::string& intro, const MailParameters& params)
{
    ProgrammeMails out;
    auto mail = [&](const SciPerson& p, const std::vector<std::string>& what) {
        if (p.m_Email.empty()) {
            ++out.withoutAddress;
            return;
        }
        const std::string fullSubject = db.m_Name + ": " + subject, message = Message(db, p, intro, what);
        if (!MailFitsCommandLine(db.m_ContactEmail, fullSubject, p.m_Email, message)) {
            out.tooLong.push_back(TooLongMailName(p));
            return;
        }
        out.script += MailCommandLine(params, db.m_ContactEmail, fullSubject, p.m_Email, message);
        ++out.mails;
    };
    for (const SciPerson* p : db.m_People.Entries())
        if (auto it = items.find(p->GetIndex()); it != items.end())
            mail(*p, it->second);
    if (oldDb)
        for (const SciPerson* p : oldDb->m_People.Entries())
            if (auto it = items.find(p->GetIndex()); it != items.end() && !db.m_People.GetEntryByIndex(p->GetIndex()))
                mail(*p, it->second);
    return out;
}

std::string TalkName(const Talk& t)
{
    return "Your talk '" + t.m_Title + "'";
}
std::string ChairName(const Session& s)
{
    return "The session '" + s.m_Title + "' that you chair";
}

} // namespace

ProgrammeMails SlotMails(const ConferenceDB& db, const MailParameters& params)
{
    const ProgrammePlaces places = GetProgrammePlaces(db);
    Items items;
    for (const Talk* t : db.m_Talks.Entries()) {
        const Slot slot = TalkSlot(db, places, *t);
        if (!slot.placed())
            continue;
        for (index_t p : std::set<index_t>(t->m_Speakers.begin(), t->m_Speakers.end()))
            items[p].push_back(TalkName(*t) + ": " + slot.text);
    }
    for (const Session* s : db.m_Sessions.Entries()) {
        const Slot slot = SessionSlot(db, places, *s);
        if (slot.placed() && s->m_Chair)
            items[s->m_Chair].push_back(ChairName(*s) + ": " + slot.text);
    }
    return Write(db, nullptr, items, "your slot in the programme",
                 "This is where the programme of " + db.m_Name + " puts you:", params);
}

namespace {

// Compares one talk's or session's place for each person it names, in both versions.
void Compare(Items& items, const std::string& name, const std::set<index_t>& before, const Slot& was,
             const std::set<index_t>& after, const Slot& now)
{
    std::set<index_t> all(before);
    all.insert(after.begin(), after.end());
    for (index_t p : all) {
        const bool old = was.placed() && before.count(p), fresh = now.placed() && after.count(p);
        // A renamed session or room is no news to a speaker: the place is the same, and every programme
        // shows the new name.
        if (old && fresh && was.place != now.place)
            items[p].push_back(name + " has moved.\n    Was: " + was.text + "\n    Now: " + now.text);
        else if (fresh && !old)
            items[p].push_back(name + " was added: " + now.text);
        else if (old && !fresh)
            items[p].push_back(name + " was cancelled (it was " + was.text + ")");
    }
}

} // namespace

ProgrammeMails ChangeMails(const ConferenceDB& oldDb, const ConferenceDB& newDb, const MailParameters& params)
{
    const ProgrammePlaces was = GetProgrammePlaces(oldDb), now = GetProgrammePlaces(newDb);
    Items items;
    const Slot none;
    auto speakers = [](const Talk* t) {
        return t ? std::set<index_t>(t->m_Speakers.begin(), t->m_Speakers.end()) : std::set<index_t>();
    };
    auto chair = [](const Session* s) { return s && s->m_Chair ? std::set<index_t>{s->m_Chair} : std::set<index_t>(); };
    for (const Talk* t : newDb.m_Talks.Entries()) {
        const Talk* o = oldDb.m_Talks.GetEntryByIndex(t->GetIndex());
        Compare(items, TalkName(*t), speakers(o), o ? TalkSlot(oldDb, was, *o) : none, speakers(t),
                TalkSlot(newDb, now, *t));
    }
    for (const Talk* o : oldDb.m_Talks.Entries())
        if (!newDb.m_Talks.GetEntryByIndex(o->GetIndex()))
            Compare(items, TalkName(*o), speakers(o), TalkSlot(oldDb, was, *o), {}, none);
    for (const Session* s : newDb.m_Sessions.Entries()) {
        const Session* o = oldDb.m_Sessions.GetEntryByIndex(s->GetIndex());
        Compare(items, ChairName(*s), chair(o), o ? SessionSlot(oldDb, was, *o) : none, chair(s),
                SessionSlot(newDb, now, *s));
    }
    for (const Session* o : oldDb.m_Sessions.Entries())
        if (!newDb.m_Sessions.GetEntryByIndex(o->GetIndex()))
            Compare(items, ChairName(*o), chair(o), SessionSlot(oldDb, was, *o), {}, none);
    return Write(newDb, &oldDb, items, "changes to your programme",
                 "The programme of " + newDb.m_Name + " has changed for you:", params);
}
