/*
 * Checks a conference database for scheduling faults and returns them as a sorted list of
 * messages, each with the table entries it concerns. A Finder does one run: MapProgramme first
 * turns the references between days, tracks, sessions and talks into lists of table positions, and
 * the checks after it read those lists. Double bookings are found by collecting Booking records,
 * sorting them by day, owner and start, and passing them to Sweep, which compares neighbours in
 * time. Each check writes its text through Msg into one shared buffer and stores it with Add.
 * Sorted then orders the findings by severity, date and time.
 */
#include "schedule/ScheduleProblems.h"

#include "ConferenceDB.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace {

constexpr int kMinutesPerDay = 1440;
// Stands for a position that was not found and for a missing date. As the largest uint32_t it
// sorts after every date rank, so within one severity the undated problems come last.
constexpr uint32_t kNone = UINT32_MAX;

// ---- texts

// A title in double quotes.
struct Q
{
    // Borrowed, not copied, so the string must live until the << that writes it has run.
    const std::string& text;
};
// A time of day, "09:30"; minutes outside the day are not shown this way.
struct At
{
    // Must be within 0 to 1440, since the digits are computed without a check; callers test the
    // range first.
    int minutes;
};
// "09:30–11:00"
struct Span
{
    int start, end;
};

// Messages are written for every problem after every edit, thousands of them in a large programme, so they are
// appended to one buffer that keeps its capacity, and each leaves it as a string of its own length.
class Msg
{
public:
    // Clearing keeps the capacity but wipes the text of the Msg before it. Two messages on the
    // same buffer can therefore not be built side by side: one must be taken before the next
    // begins.
    explicit Msg(std::string& buffer) : m_Text(buffer) { m_Text.clear(); }
    Msg& operator<<(std::string_view s)
    {
        m_Text.append(s);
        return *this;
    }
    Msg& operator<<(Q q)
    {
        m_Text += '"';
        m_Text += q.text;
        m_Text += '"';
        return *this;
    }
    Msg& operator<<(At t)
    {
        // For 570: 570 / 600 is 0, 570 / 60 % 10 is 9, 570 % 60 / 10 is 3 and 570 % 10 is 0,
        // giving "09:30". The last digit needs no % 60 because 60 is a multiple of 10. 1440 comes
        // out as "24:00".
        const char digits[] = {char('0' + t.minutes / 600), char('0' + t.minutes / 60 % 10), ':',
                               char('0' + t.minutes % 60 / 10), char('0' + t.minutes % 10)};
        m_Text.append(digits, sizeof digits);
        return *this;
    }
    Msg& operator<<(Span s) { return *this << At{s.start} << "\xE2\x80\x93" << At{s.end}; } // en dash
    // Copies rather than moves, because a move would take the shared buffer's memory with it.
    std::string Take() const { return m_Text; }

private:
    std::string& m_Text;
};

// Days since 1970-01-01 of a proleptic Gregorian date.
long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    // January and February count as the end of the year before, so a leap day is the last day of
    // its year and shifts no month after it.
    y -= m <= 2;
    // Calendar days repeat every 400 years, or 146097 days. Subtracting 399 makes the division
    // round down for negative years, which keeps `yoe` within 0 to 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    // Day of the year counted from March 1 as 0. For October 24: (153 * 7 + 2) / 5 = 214, plus 24
    // - 1, gives 237.
    const long long doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the number of days from March 1 of year 0 to 1970-01-01. For October 24 2011: 5 *
    // 146097 + 4254 - 719468 = 15271.
    return era * 146097 + doe - 719468;
}

bool IsLeap(long long y)
{
    return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
}

// "Mon October 24 2011", as the Days tab shows a date; a date that does not exist (nothing checks them) is
// written as numbers, year first.
std::string DateText(const WorkDay& d)
{
    static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    static const char* const weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const unsigned lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    char buf[64];
    // The month is tested before it indexes `lengths`; the short-circuit keeps month 0 or 13 from
    // reading outside the array. February gains its day through the bool that is added.
    if (d.m_Month < 1 || d.m_Month > 12 || d.m_Day < 1 ||
        d.m_Day > lengths[d.m_Month - 1] + (d.m_Month == 2 && IsLeap(d.m_Year))) {
        std::snprintf(buf, sizeof buf, "%d-%02u-%02u", d.m_Year, d.m_Month, d.m_Day);
        return buf;
    }
    const long long days = DaysFromCivil(d.m_Year, d.m_Month, d.m_Day);
    // 1970-01-01 was a Thursday, hence the + 4 with Sunday as 0: (15271 + 4) % 7 = 1, "Mon". The
    // second + 7 and % 7 bring the negative remainder of a date before 1970 back into the array.
    std::snprintf(buf, sizeof buf, "%s %s %u %d", weekdays[((days + 4) % 7 + 7) % 7], months[d.m_Month - 1], d.m_Day,
                  d.m_Year);
    return buf;
}

std::string PersonName(const SciPerson& p)
{
    std::string name = p.GetDisplayName();
    if (!name.empty() && name[0] == ' ')
        name.erase(0, 1); // a person with no first name
    // The fallback uses the database index, so a nameless person can still be told apart in a
    // message.
    return name.empty() ? "Person " + std::to_string(p.GetIndex()) : name;
}

// Spans that occupy no time of the day; the bookings leave them out.
bool BrokenSpan(int start, int end)
{
    // Zero length counts as broken here too, so a caller that skips broken spans also skips points
    // in time. An end of exactly 1440 is allowed; a start of 1440 never passes, as no end can
    // follow it.
    return start < 0 || start > kMinutesPerDay || end < 0 || end > kMinutesPerDay || end <= start;
}

// A zero-length entry within the day (a deadline, a group photo) is a point in time: worth a look, not broken.
bool ZeroLength(int start, int end)
{
    // 1440 to 1440 is not a point within the day, so BrokenTimes reports it as an error instead.
    return start == end && start >= 0 && start < kMinutesPerDay;
}

// One occupation of a room or a person on one day, for the sweeps.
struct Booking
{
    // A rank and not a day position: two day entries with the same calendar date share it, so
    // clashes between their tracks are found.
    uint32_t date;  // rank of the calendar date
    uint32_t owner; // room or person position
    int start, end;
    uint32_t item;   // session or talk position
    // In the author sweep of PersonBookings it is 1 for a booking that comes from authorship alone
    // and 0 for one that comes from a role.
    uint32_t holder; // the talk's session position; the poster flag (0 or 1) of a room booking
};

// Sweep relies on the first three keys: bookings of one date and owner lie together, ordered by
// start. Item and holder settle ties, so equal input gives the same pairs in each run.
struct BookingLess
{
    bool operator()(const Booking& a, const Booking& b) const
    {
        return std::tie(a.date, a.owner, a.start, a.item, a.holder) <
               std::tie(b.date, b.owner, b.start, b.item, b.holder);
    }
};

// Hands each booking (sorted by BookingLess) that overlaps an earlier one of the same owner and day to
// report(earlier, later), paired with the earlier booking that ends last (so every booking in a conflict is
// reported at least once, and a crowd of k overlapping bookings gives k - 1 reports, not k²). With `posterHall`
// two bookings whose holder flags are both 1 may overlap.
template <typename Report> void Sweep(const std::vector<Booking>& all, bool posterHall, Report report)
{
    // Each round handles one run of bookings with the same date and owner, from `from` up to but
    // not including `to`.
    for (size_t from = 0; from < all.size();) {
        size_t to = from;
        while (to < all.size() && all[to].date == all[from].date && all[to].owner == all[from].owner)
            ++to;
        const Booking* latest = nullptr;          // the earlier booking that ends last
        const Booking* latestNonPoster = nullptr; // the same among non-poster bookings
        for (size_t i = from; i < to; ++i) {
            const Booking& b = all[i];
            // A poster booking is compared with non-poster bookings only, while any other booking
            // is compared with both kinds. The partner is picked before `b` updates the two
            // pointers, so a booking never meets itself.
            const Booking* partner = posterHall && b.holder ? latestNonPoster : latest;
            // The comparison is strict, so 540 to 600 followed by 600 to 660 is no conflict.
            if (partner && partner->end > b.start)
                report(*partner, b);
            // The longest-running booking is kept, not the previous one. With A 540 to 720, B 570
            // to 600 and C 660 to 750, C is paired with A, though B, which lies between them,
            // ended long before.
            if (!latest || b.end > latest->end)
                latest = &b;
            if (!(posterHall && b.holder) && (!latestNonPoster || b.end > latestNonPoster->end))
                latestNonPoster = &b;
        }
        from = to;
    }
}

class Finder
{
public:
    explicit Finder(const ConferenceDB& db) : m_Db(db) {}

    // MapProgramme must come first, because the checks index its lists by position without testing
    // their size. It appends to the members, so a Finder is good for one run. The order of the
    // checks is also the last tie-break in Sorted.
    std::vector<ScheduleProblem> Run()
    {
        MapProgramme();
        BrokenTimes();
        Unscheduled();
        TalksInSessions();
        RoomBookings();
        PersonBookings();
        MissingData();
        return Sorted();
    }

private:
    struct Found
    {
        ScheduleProblem problem;
        uint32_t date; // kNone: on no day
        int time;
        // Zero until Sorted fills them in.
        uint64_t first, second; // table and position of the first two entries
    };

    // GetPosOfIndex answers an unknown index with size_t(-1); this maps it to kNone, which callers
    // test before using the position.
    static uint32_t Pos(size_t p) { return p == static_cast<size_t>(-1) ? kNone : static_cast<uint32_t>(p); }
    // Dereferences without a check, so `p` must be a position below the table's entry count;
    // TalkAt asks the same of its caller.
    const Session& SessionAt(uint32_t p) const { return *m_Db.m_Sessions.GetEntryByPos(p); }
    const Talk& TalkAt(uint32_t p) const { return *m_Db.m_Talks.GetEntryByPos(p); }
    static ProblemEntry SessionEntry(const Session& s) { return {ProblemTable::Sessions, s.GetIndex()}; }
    static ProblemEntry TalkEntry(const Talk& t) { return {ProblemTable::Talks, t.GetIndex()}; }

    // The first date of a session, kNone when it has none.
    uint32_t FirstDate(uint32_t session) const
    {
        return m_SessionDates[session].empty() ? kNone : m_SessionDates[session].front();
    }

    // Takes the text out of `message` at once, so the buffer is free for the next one. The order
    // of `entries` matters: the first two serve as sort keys. `time` is a start minute and counts
    // only among problems of equal severity and date.
    void Add(ProblemSeverity severity, ProblemKind kind, Msg& message, std::vector<ProblemEntry> entries,
             uint32_t date = kNone, int time = 0)
    {
        m_Found.push_back({{severity, kind, message.Take(), std::move(entries)}, date, time, 0, 0});
    }

    // Who refers to whom, by position: the days of each track, the tracks and dates of each session and the
    // sessions holding each talk. Each list names an entry once, in table order.
    void MapProgramme()
    {
        const auto& days = m_Db.m_Days.Entries();
        std::vector<std::tuple<int, unsigned, unsigned>> dates;
        for (const WorkDay* d : days)
            dates.emplace_back(d->m_Year, d->m_Month, d->m_Day);
        // The sorted, distinct dates define the ranks. Days dated the 25th, 24th and 24th of one
        // month get the ranks 1, 0 and 0, so comparing ranks compares dates.
        std::vector<std::tuple<int, unsigned, unsigned>> unique = dates;
        std::sort(unique.begin(), unique.end());
        unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
        m_DateText.resize(unique.size());
        for (uint32_t d = 0; d < days.size(); ++d) {
            m_DayDate.push_back(
                static_cast<uint32_t>(std::lower_bound(unique.begin(), unique.end(), dates[d]) - unique.begin()));
            // Days that share a date share one text, written for the first of them.
            if (m_DateText[m_DayDate[d]].empty())
                m_DateText[m_DayDate[d]] = DateText(*days[d]);
        }

        // A day may list a track index that no longer resolves; it is skipped here, and the loops
        // below treat sessions and talks alike.
        m_TrackDays.resize(m_Db.m_Tracks.GetEntryCount());
        for (uint32_t d = 0; d < days.size(); ++d)
            for (index_t t : days[d]->m_Tracks)
                if (uint32_t p = Pos(m_Db.m_Tracks.GetPosOfIndex(t)); p != kNone && !Has(m_TrackDays[p], d))
                    m_TrackDays[p].push_back(d);

        const auto& tracks = m_Db.m_Tracks.Entries();
        m_SessionTracks.resize(m_Db.m_Sessions.GetEntryCount());
        m_SessionDates.resize(m_Db.m_Sessions.GetEntryCount());
        // Reads m_TrackDays, so the loop above must have finished. Walking the tracks in table
        // order is what lets Has look at the last element alone.
        for (uint32_t t = 0; t < tracks.size(); ++t)
            for (index_t s : tracks[t]->m_Sessions)
                if (uint32_t p = Pos(m_Db.m_Sessions.GetPosOfIndex(s)); p != kNone && !Has(m_SessionTracks[p], t)) {
                    m_SessionTracks[p].push_back(t);
                    for (uint32_t d : m_TrackDays[t])
                        m_SessionDates[p].push_back(m_DayDate[d]);
                }
        // A session in two tracks of one day, or in tracks of two days with one date, has
        // collected that date more than once; left in, it would book the session against itself.
        // The sorting also makes the front element the earliest date, which FirstDate returns.
        for (auto& list : m_SessionDates) {
            std::sort(list.begin(), list.end());
            list.erase(std::unique(list.begin(), list.end()), list.end());
        }

        const auto& sessions = m_Db.m_Sessions.Entries();
        m_TalkHolders.resize(m_Db.m_Talks.GetEntryCount());
        m_Poster.resize(sessions.size());
        for (uint32_t s = 0; s < sessions.size(); ++s) {
            // Kept as 0 or 1 because RoomBookings copies it into the holder field of a booking.
            m_Poster[s] = dynamic_cast<const PosterSession*>(sessions[s]) != nullptr;
            if (const std::vector<index_t>* talks = sessions[s]->GetTalkList())
                for (index_t t : *talks)
                    if (uint32_t p = Pos(m_Db.m_Talks.GetPosOfIndex(t)); p != kNone && !Has(m_TalkHolders[p], s))
                        m_TalkHolders[p].push_back(s);
        }
    }

    // Lists are filled in table order, so a repeat can only be the last element.
    static bool Has(const std::vector<uint32_t>& list, uint32_t v) { return !list.empty() && list.back() == v; }

    void BrokenTimes()
    {
        auto check = [this](const char* what, const std::string& title, int start, int end, ProblemEntry entry,
                            uint32_t date) {
            // Must be tested before BrokenSpan, which is true for a zero-length span as well and
            // would turn the warning into an error.
            if (ZeroLength(start, end)) {
                Msg m(m_Buffer);
                m << what << " " << Q{title} << " has no length: it starts and ends at " << At{start};
                Add(ProblemSeverity::Warning, ProblemKind::ZeroLength, m, {entry}, date, start);
                return;
            }
            if (!BrokenSpan(start, end))
                return;
            Msg m(m_Buffer);
            m << what << " " << Q{title};
            // Names the first fault that applies. The times are printed as a clock only in the
            // last branch, where both are known to lie within the day; the other two print the raw
            // minute.
            if (start < 0 || start > kMinutesPerDay)
                m << " starts at minute " << std::to_string(start) << ", outside 0 to 1440";
            else if (end < 0 || end > kMinutesPerDay)
                m << " ends at minute " << std::to_string(end) << ", outside 0 to 1440";
            else
                m << " ends at " << At{end} << ", not after its start " << At{start};
            Add(ProblemSeverity::Error, ProblemKind::BrokenTime, m, {entry}, date, start);
        };
        for (uint32_t s = 0; s < m_Db.m_Sessions.GetEntryCount(); ++s) {
            const Session& x = SessionAt(s);
            check("Session", x.m_Title, x.m_Start, x.m_End, SessionEntry(x), FirstDate(s));
        }
        for (uint32_t t = 0; t < m_Db.m_Talks.GetEntryCount(); ++t) {
            const Talk& x = TalkAt(t);
            // A talk has no date of its own: it takes the first date of the first session holding
            // it, and none when no session does.
            uint32_t date = m_TalkHolders[t].empty() ? kNone : FirstDate(m_TalkHolders[t].front());
            check("Talk", x.m_Title, x.m_Start, x.m_End, TalkEntry(x), date);
        }
    }

    void Unscheduled()
    {
        // Passes no date, so these warnings sort behind the dated ones.
        const auto warn = [this](Msg& m, std::vector<ProblemEntry> entries) {
            Add(ProblemSeverity::Warning, ProblemKind::NotScheduled, m, std::move(entries));
        };
        const auto& tracks = m_Db.m_Tracks.Entries();
        const auto& days = m_Db.m_Days.Entries();
        for (uint32_t s = 0; s < m_Db.m_Sessions.GetEntryCount(); ++s) {
            const Session& x = SessionAt(s);
            const auto& in = m_SessionTracks[s];
            Msg m(m_Buffer);
            if (in.empty()) {
                warn(m << "Session " << Q{x.m_Title} << " is in no track", {SessionEntry(x)});
            } else if (in.size() > 1) {
                m << "Session " << Q{x.m_Title} << " is in " << std::to_string(in.size()) << " tracks: ";
                std::vector<ProblemEntry> entries{SessionEntry(x)};
                for (uint32_t t : in) {
                    // `entries` begins with the session itself, so its size is 1 at the first
                    // track and the comma starts with the second. The other lists in this class
                    // use the same test.
                    m << (entries.size() > 1 ? ", " : "") << Q{tracks[t]->m_Name};
                    entries.push_back({ProblemTable::Tracks, tracks[t]->GetIndex()});
                }
                warn(m, std::move(entries));
            }
        }
        for (uint32_t t = 0; t < tracks.size(); ++t) {
            const auto& on = m_TrackDays[t];
            const ProblemEntry entry{ProblemTable::Tracks, tracks[t]->GetIndex()};
            Msg m(m_Buffer);
            if (on.empty()) {
                warn(m << "Track " << Q{tracks[t]->m_Name} << " is on no day", {entry});
            } else if (on.size() > 1) {
                m << "Track " << Q{tracks[t]->m_Name} << " is on " << std::to_string(on.size()) << " days: ";
                std::vector<ProblemEntry> entries{entry};
                for (uint32_t d : on) {
                    m << (entries.size() > 1 ? ", " : "") << m_DateText[m_DayDate[d]];
                    entries.push_back({ProblemTable::Days, days[d]->GetIndex()});
                }
                warn(m, std::move(entries));
            }
        }

        // Days that share a date: their tracks meet in one calendar day, which is seldom what was meant (a day
        // added and never given its date).
        std::vector<std::vector<uint32_t>> byDate(m_DateText.size());
        for (uint32_t d = 0; d < days.size(); ++d)
            byDate[m_DayDate[d]].push_back(d);
        for (uint32_t date = 0; date < byDate.size(); ++date) {
            if (byDate[date].size() < 2)
                continue;
            std::vector<ProblemEntry> entries;
            for (uint32_t d : byDate[date])
                entries.push_back({ProblemTable::Days, days[d]->GetIndex()});
            Msg m(m_Buffer);
            m << std::to_string(entries.size()) << " days have the same date " << m_DateText[date];
            Add(ProblemSeverity::Warning, ProblemKind::NotScheduled, m, std::move(entries), date);
        }

        // Talks and publications that nothing presents.
        const size_t works = m_Db.m_Publications.GetEntryCount();
        // Flags by publication position: `presented` for papers named by a paper talk, `shown` for
        // works listed in a poster session.
        std::vector<char> presented(works, 0), shown(works, 0);
        for (uint32_t t = 0; t < m_Db.m_Talks.GetEntryCount(); ++t) {
            const Talk& x = TalkAt(t);
            Msg m(m_Buffer);
            if (m_TalkHolders[t].empty())
                warn(m << "Talk " << Q{x.m_Title} << " is in no session", {TalkEntry(x)});
            // The talk counts even when it is in no session; in that case the talk is reported and
            // its paper is not.
            if (const auto* pt = dynamic_cast<const PaperTalk*>(&x))
                if (uint32_t p = Pos(m_Db.m_Publications.GetPosOfIndex(pt->m_Paper)); p != kNone)
                    presented[p] = 1;
        }
        for (uint32_t s = 0; s < m_Db.m_Sessions.GetEntryCount(); ++s)
            if (m_Poster[s])
                for (index_t w : static_cast<const PosterSession&>(SessionAt(s)).m_Posters)
                    if (uint32_t p = Pos(m_Db.m_Publications.GetPosOfIndex(w)); p != kNone)
                        shown[p] = 1;
        // A paper needs a talk and a poster needs a poster session. A work that is neither is
        // passed over without a message.
        for (uint32_t w = 0; w < works; ++w) {
            const SciWork* x = m_Db.m_Publications.GetEntryByPos(w);
            const ProblemEntry entry{ProblemTable::Publications, x->GetIndex()};
            Msg m(m_Buffer);
            if (presented[w] && shown[w])
                continue;
            if (dynamic_cast<const Paper*>(x)) {
                if (!presented[w])
                    warn(m << "Paper " << Q{x->m_Title} << " is presented by no talk (\"Transfer all papers\" on the Talks tab makes its talk)", {entry});
            } else if (!shown[w] && dynamic_cast<const Poster*>(x))
                warn(m << "Poster " << Q{x->m_Title} << " is in no poster session", {entry});
        }
    }

    void TalksInSessions()
    {
        for (uint32_t t = 0; t < m_Db.m_Talks.GetEntryCount(); ++t) {
            const Talk& x = TalkAt(t);
            const auto& holders = m_TalkHolders[t];
            if (holders.size() > 1) {
                Msg m(m_Buffer);
                m << "Talk " << Q{x.m_Title} << " is held by " << std::to_string(holders.size()) << " sessions: ";
                std::vector<ProblemEntry> entries{TalkEntry(x)};
                for (uint32_t s : holders) {
                    m << (entries.size() > 1 ? ", " : "") << Q{SessionAt(s).m_Title};
                    entries.push_back(SessionEntry(SessionAt(s)));
                }
                // Carries no date, since the sessions may be held on different days.
                Add(ProblemSeverity::Warning, ProblemKind::TalkOutsideSession, m, std::move(entries));
            }
            // BrokenTimes has already reported such a talk, and Span can print only times within
            // the day.
            if (BrokenSpan(x.m_Start, x.m_End))
                continue;
            for (uint32_t s : holders) {
                const Session& in = SessionAt(s);
                // Sharing an edge is allowed: a talk from 540 to 600 fits a session from 540 to
                // 600. One ending at 605 is reported. A talk with several holders is checked
                // against each of them.
                if (BrokenSpan(in.m_Start, in.m_End) || (x.m_Start >= in.m_Start && x.m_End <= in.m_End))
                    continue;
                Msg m(m_Buffer);
                m << "Talk " << Q{x.m_Title} << " " << Span{x.m_Start, x.m_End} << " lies outside its session "
                  << Q{in.m_Title} << " " << Span{in.m_Start, in.m_End};
                Add(ProblemSeverity::Warning, ProblemKind::TalkOutsideSession, m, {TalkEntry(x), SessionEntry(in)},
                    FirstDate(s), x.m_Start);
            }
        }
    }

    // `who` is booked twice on `date`: in session (or talk) a and b.
    template <typename Item>
    void DoubleBooked(ProblemKind kind, std::string_view who, std::string_view what, uint32_t date, const Item& a,
                      const Item& b, ProblemEntry owner, ProblemSeverity severity = ProblemSeverity::Error)
    {
        // Starting the message clears m_Buffer, so `who` must not point into it. The callers pass
        // names that live until the call returns.
        Msg m(m_Buffer);
        m << who << what << m_DateText[date] << ": " << Q{a.m_Title} << " " << Span{a.m_Start, a.m_End} << " and "
          << Q{b.m_Title} << " " << Span{b.m_Start, b.m_End};
        // Item is Session or Talk; is_base_of_v is also true for Session itself. `a` starts no
        // later than `b`, so its start serves as the time of the problem, and the owner goes last
        // to leave the two events as the sort keys.
        const ProblemTable table = std::is_base_of_v<Session, Item> ? ProblemTable::Sessions : ProblemTable::Talks;
        Add(severity, kind, m, {{table, a.GetIndex()}, {table, b.GetIndex()}, owner}, date, a.m_Start);
    }

    void RoomBookings()
    {
        std::vector<Booking> bookings;
        std::vector<uint32_t> rooms;
        for (uint32_t s = 0; s < m_Db.m_Sessions.GetEntryCount(); ++s) {
            const Session& x = SessionAt(s);
            // A session on no date cannot clash with anything, and a broken span would upset the
            // comparison of ends in Sweep.
            if (BrokenSpan(x.m_Start, x.m_End) || m_SessionDates[s].empty())
                continue;
            rooms.clear();
            for (index_t r : x.m_Rooms)
                if (uint32_t p = Pos(m_Db.m_Rooms.GetPosOfIndex(r)); p != kNone)
                    rooms.push_back(p);
            // A room listed twice would otherwise book the session twice and report it as clashing
            // with itself.
            std::sort(rooms.begin(), rooms.end());
            rooms.erase(std::unique(rooms.begin(), rooms.end()), rooms.end());
            // One booking for each pair of date and room, so a session held on two dates in two
            // rooms gives four.
            for (uint32_t date : m_SessionDates[s])
                for (uint32_t r : rooms)
                    bookings.push_back({date, r, x.m_Start, x.m_End, s, m_Poster[s]});
        }
        std::sort(bookings.begin(), bookings.end(), BookingLess());
        // With `posterHall` set, poster sessions may share a room at the same hour, but a poster
        // session and any other session may not.
        Sweep(bookings, true, [this](const Booking& a, const Booking& b) {
            const Room& room = *m_Db.m_Rooms.GetEntryByPos(a.owner);
            // Two buildings may each have a room of the same name.
            const Building* building = m_Db.m_Buildings.GetEntryByIndex(room.m_Building);
            const std::string name = building ? room.m_Name + ", " + building->m_Name : room.m_Name;
            DoubleBooked(ProblemKind::RoomDoubleBooked, name, " is booked twice on ", a.date, SessionAt(a.item),
                         SessionAt(b.item), {ProblemTable::Rooms, room.GetIndex()});
        });
    }

    // Appends the position of person `i`, if it resolves.
    void AddPerson(std::vector<uint32_t>& out, index_t i) const
    {
        if (uint32_t p = Pos(m_Db.m_People.GetPosOfIndex(i)); p != kNone)
            out.push_back(p);
    }

    static void Unique(std::vector<uint32_t>& v)
    {
        // Besides dropping repeats this leaves the list ascending, which the binary search in
        // PersonBookings needs.
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    }

    // The people of a session: its chair, organizers, panelists and the speakers of its talks, each once.
    void SessionPeople(const Session& x, std::vector<uint32_t>& out) const
    {
        // Clears the caller's vector first, so one vector can be reused from session to session.
        out.clear();
        AddPerson(out, x.m_Chair);
        // Panelists are looked for inside this branch, so Panel is expected to be a kind of
        // OrganizedSession.
        if (const auto* o = dynamic_cast<const OrganizedSession*>(&x)) {
            for (index_t i : o->m_Organizers)
                AddPerson(out, i);
            if (const auto* p = dynamic_cast<const Panel*>(&x))
                for (index_t i : p->m_Panelists)
                    AddPerson(out, i);
        }
        if (const std::vector<index_t>* talks = x.GetTalkList())
            for (index_t t : *talks)
                if (const Talk* talk = m_Db.m_Talks.GetEntryByIndex(t))
                    for (index_t i : talk->m_Speakers)
                        AddPerson(out, i);
        // A chair who also speaks in the same session ends up here once and so does not clash with
        // themselves.
        Unique(out);
    }

    // The authors of the papers presented in a session, each once; false when there are none.
    bool SessionAuthors(const Session& x, std::vector<uint32_t>& out) const
    {
        // Follows talk, paper and authors in turn; a link that does not resolve, or a talk that is
        // no paper talk, adds nothing.
        out.clear();
        if (const std::vector<index_t>* talks = x.GetTalkList())
            for (index_t t : *talks)
                if (const auto* talk = dynamic_cast<const PaperTalk*>(m_Db.m_Talks.GetEntryByIndex(t)))
                    if (const auto* work = m_Db.m_Publications.GetEntryByIndex(talk->m_Paper))
                        for (index_t i : work->m_Authors)
                            AddPerson(out, i);
        Unique(out);
        return !out.empty();
    }

    // Works in three passes: people with a role in overlapping sessions (errors), clashes that
    // involve an author without a role (warnings), and single talks of one speaker that overlap
    // (errors). The vectors are reused between them, so the order of the steps matters.
    void PersonBookings()
    {
        std::vector<Booking> bookings;
        std::vector<uint32_t> people;
        for (uint32_t s = 0; s < m_Db.m_Sessions.GetEntryCount(); ++s) {
            const Session& x = SessionAt(s);
            if (BrokenSpan(x.m_Start, x.m_End) || m_SessionDates[s].empty())
                continue;
            SessionPeople(x, people);
            for (uint32_t date : m_SessionDates[s])
                for (uint32_t p : people)
                    bookings.push_back({date, p, x.m_Start, x.m_End, s, 0});
        }
        // Authors of the papers a session presents who have no role of their own in it: they need not be in the
        // room, so two places at once is a warning, not an error. Their bookings join the others (holder 1) so
        // that an author who chairs elsewhere at that hour is found too; pairs of two roles were reported above.
        const size_t roles = bookings.size();
        // `roles` marks where the role bookings end; the author bookings are appended behind it.
        std::vector<uint32_t> authors;
        for (uint32_t s = 0; s < m_Db.m_Sessions.GetEntryCount(); ++s) {
            const Session& x = SessionAt(s);
            if (BrokenSpan(x.m_Start, x.m_End) || m_SessionDates[s].empty() || !SessionAuthors(x, authors))
                continue;
            // The same session's role holders again: an author who also has a role in it is
            // already booked and must not be booked twice.
            SessionPeople(x, people);
            for (uint32_t date : m_SessionDates[s])
                for (uint32_t p : authors)
                    if (!std::binary_search(people.begin(), people.end(), p))
                        bookings.push_back({date, p, x.m_Start, x.m_End, s, 1});
        }
        std::vector<Booking> authorBookings;
        // The copy holds both sorts, since an author can clash with a role. Cutting `bookings`
        // back relies on the role bookings still standing first, so both steps must come before
        // the sort.
        if (bookings.size() > roles) {
            authorBookings = bookings;
            bookings.resize(roles);
        }
        std::sort(bookings.begin(), bookings.end(), BookingLess());
        Sweep(bookings, false, [this](const Booking& a, const Booking& b) {
            const SciPerson& who = *m_Db.m_People.GetEntryByPos(a.owner);
            DoubleBooked(ProblemKind::PersonDoubleBooked, PersonName(who), " is in two places on ", a.date,
                         SessionAt(a.item), SessionAt(b.item), {ProblemTable::People, who.GetIndex()});
        });
        std::sort(authorBookings.begin(), authorBookings.end(), BookingLess());
        Sweep(authorBookings, false, [this](const Booking& a, const Booking& b) {
            // Both are roles, and the sweep above has dealt with those. A speaker at 540 to 600
            // who is an author elsewhere at 570 to 630 has the flags 0 and 1 and is reported.
            if (!a.holder && !b.holder)
                return;
            const SciPerson& who = *m_Db.m_People.GetEntryByPos(a.owner);
            DoubleBooked(ProblemKind::PersonDoubleBooked, PersonName(who), " is an author in two places on ", a.date,
                         SessionAt(a.item), SessionAt(b.item), {ProblemTable::People, who.GetIndex()},
                         ProblemSeverity::Warning);
        });

        // Talks by the same speaker whose own spans overlap. Talks in two different sessions that overlap are
        // already reported above; what is left are talks of one session and talks outside their sessions.
        bookings.clear();
        for (uint32_t t = 0; t < m_Db.m_Talks.GetEntryCount(); ++t) {
            const Talk& x = TalkAt(t);
            // The dates come from the holding sessions, so a talk without one has no day to clash
            // on.
            if (BrokenSpan(x.m_Start, x.m_End) || m_TalkHolders[t].empty())
                continue;
            people.clear();
            for (index_t i : x.m_Speakers)
                AddPerson(people, i);
            Unique(people);
            for (uint32_t s : m_TalkHolders[t])
                for (uint32_t date : m_SessionDates[s])
                    for (uint32_t p : people)
                        bookings.push_back({date, p, x.m_Start, x.m_End, t, s});
        }
        // A talk held by two sessions on one day is booked once.
        std::sort(bookings.begin(), bookings.end(), BookingLess());
        // Copies of one talk have the same date, owner, start and item, so the sort has put them
        // side by side and unique can remove them. The copy that stays is that of the session
        // first in the table.
        bookings.erase(std::unique(bookings.begin(), bookings.end(),
                                   [](const Booking& a, const Booking& b) {
                                       return a.date == b.date && a.owner == b.owner && a.item == b.item;
                                   }),
                       bookings.end());
        Sweep(bookings, false, [this](const Booking& a, const Booking& b) {
            const Session& sa = SessionAt(a.holder);
            const Session& sb = SessionAt(b.holder);
            // Skips a pair only if both sessions have usable spans and overlap, the case the role
            // sweep covers. Two talks of one session, at 600 to 620 and 610 to 630, pass this test
            // and are reported, because that sweep books a session once for each person.
            if (a.holder != b.holder && !BrokenSpan(sa.m_Start, sa.m_End) && !BrokenSpan(sb.m_Start, sb.m_End) &&
                sa.m_Start < sb.m_End && sb.m_Start < sa.m_End)
                return;
            const SciPerson& who = *m_Db.m_People.GetEntryByPos(a.owner);
            DoubleBooked(ProblemKind::PersonDoubleBooked, PersonName(who), " speaks in two talks at once on ", a.date,
                         TalkAt(a.item), TalkAt(b.item), {ProblemTable::People, who.GetIndex()});
        });
    }

    void MissingData()
    {
        // Single bits, so one byte can hold several roles: a speaker who is also an organizer has
        // 1 | 4 = 5.
        enum : unsigned char { Speaker = 1, Chair = 2, Organizer = 4 };
        std::vector<unsigned char> roles(m_Db.m_People.GetEntryCount(), 0);
        // An index that resolves to nobody, as a session's chair may, is ignored.
        auto mark = [&](index_t i, unsigned char role) {
            if (uint32_t p = Pos(m_Db.m_People.GetPosOfIndex(i)); p != kNone)
                roles[p] |= role;
        };
        for (const Talk* t : m_Db.m_Talks.Entries())
            for (index_t i : t->m_Speakers)
                mark(i, Speaker);
        for (const Session* s : m_Db.m_Sessions.Entries()) {
            mark(s->m_Chair, Chair);
            if (const auto* o = dynamic_cast<const OrganizedSession*>(s))
                for (index_t i : o->m_Organizers)
                    mark(i, Organizer);
        }
        for (uint32_t p = 0; p < roles.size(); ++p) {
            const SciPerson& x = *m_Db.m_People.GetEntryByPos(p);
            // People with none of the three roles are passed over, whether or not they have an
            // address.
            if (!roles[p] || !x.m_Email.empty())
                continue;
            Msg m(m_Buffer);
            m << PersonName(x) << " (";
            const char* sep = "";
            // Tests the bits in this fixed order, so the value 5 reads "speaker, organizer".
            for (auto [role, word] : {std::pair{Speaker, "speaker"}, {Chair, "chair"}, {Organizer, "organizer"}})
                if (roles[p] & role) {
                    m << sep << word;
                    sep = ", ";
                }
            m << ") has no e-mail address, so no permission mail can reach them";
            Add(ProblemSeverity::Info, ProblemKind::MissingData, m, {{ProblemTable::People, x.GetIndex()}});
        }
        for (uint32_t s = 0; s < m_Db.m_Sessions.GetEntryCount(); ++s) {
            const Session& x = SessionAt(s);
            Msg m(m_Buffer);
            // Looks at the list alone: a session that names a room counts as having one, even if
            // the index does not resolve.
            if (x.m_Rooms.empty())
                Add(ProblemSeverity::Info, ProblemKind::MissingData, m << "Session " << Q{x.m_Title} << " has no room",
                    {SessionEntry(x)}, FirstDate(s), x.m_Start);
        }
        // Each room in such a building gets its own message; a room whose building does not
        // resolve gets none.
        for (const Room* r : m_Db.m_Rooms.Entries())
            if (const Building* b = m_Db.m_Buildings.GetEntryByIndex(r->m_Building); b && b->m_Floorplans.empty()) {
                Msg m(m_Buffer);
                m << "Room " << Q{r->m_Name} << " is in building " << Q{b->m_Name} << ", which has no floorplans";
                Add(ProblemSeverity::Info, ProblemKind::MissingData, m,
                    {{ProblemTable::Rooms, r->GetIndex()}, {ProblemTable::Buildings, b->GetIndex()}});
            }
    }

    // Sorting goes by table position and not by index, so that problems follow the order in which
    // the tables hold their entries.
    size_t PositionOf(const ProblemEntry& e) const
    {
        switch (e.table) {
        case ProblemTable::Days:
            return m_Db.m_Days.GetPosOfIndex(e.index);
        case ProblemTable::Tracks:
            return m_Db.m_Tracks.GetPosOfIndex(e.index);
        case ProblemTable::Talks:
            return m_Db.m_Talks.GetPosOfIndex(e.index);
        case ProblemTable::Publications:
            return m_Db.m_Publications.GetPosOfIndex(e.index);
        case ProblemTable::People:
            return m_Db.m_People.GetPosOfIndex(e.index);
        case ProblemTable::Affiliations:
            return m_Db.m_Affiliations.GetPosOfIndex(e.index);
        case ProblemTable::Sessions:
            return m_Db.m_Sessions.GetPosOfIndex(e.index);
        case ProblemTable::Rooms:
            return m_Db.m_Rooms.GetPosOfIndex(e.index);
        case ProblemTable::Buildings:
            return m_Db.m_Buildings.GetPosOfIndex(e.index);
        }
        return 0;
    }

    // Table order of an entry as one number: its table, then its position.
    uint64_t OrderOf(const std::vector<ProblemEntry>& entries, size_t i) const
    {
        // The table number sits above bit 40, so it outweighs any position below 2^40. A missing
        // second entry counts as 0, which puts a problem with one entry ahead of, or level with,
        // one that has two.
        return i < entries.size() ? (uint64_t(entries[i].table) << 40) | PositionOf(entries[i]) : 0;
    }

    // Severity, day, time, the first two entries in table order, then the order found (which is itself fixed).
    std::vector<ScheduleProblem> Sorted()
    {
        // Positions are sorted instead of the records, so no strings or vectors move during the
        // sort.
        std::vector<uint32_t> order(m_Found.size());
        for (uint32_t i = 0; i < m_Found.size(); ++i) {
            order[i] = i;
            // Worked out once for each record, so that the comparisons need no table look-up.
            m_Found[i].first = OrderOf(m_Found[i].problem.entries, 0);
            m_Found[i].second = OrderOf(m_Found[i].problem.entries, 1);
        }
        std::sort(order.begin(), order.end(), [this](uint32_t i, uint32_t j) {
            const Found& a = m_Found[i];
            const Found& b = m_Found[j];
            // Severity compares by its enum value. The position comes last and is unique, so no
            // two records are equal and std::sort, which is not stable, still gives one fixed
            // order.
            return std::tie(a.problem.severity, a.date, a.time, a.first, a.second, i) <
                   std::tie(b.problem.severity, b.date, b.time, b.first, b.second, j);
        });
        std::vector<ScheduleProblem> out;
        out.reserve(m_Found.size());
        // Moves the problems out and leaves m_Found with emptied records, one more reason to run a
        // Finder once.
        for (uint32_t i : order)
            out.push_back(std::move(m_Found[i].problem));
        return out;
    }

    // A reference: the database must outlive the Finder and stay unchanged during the run, because
    // positions gathered by MapProgramme are used up to the last step.
    const ConferenceDB& m_Db;
    std::vector<uint32_t> m_DayDate;                    // per day: the rank of its date
    std::vector<std::string> m_DateText;                // per date rank
    std::vector<std::vector<uint32_t>> m_TrackDays;     // per track: the days listing it
    std::vector<std::vector<uint32_t>> m_SessionTracks; // per session: the tracks listing it
    std::vector<std::vector<uint32_t>> m_SessionDates;  // per session: the date ranks it is held on
    std::vector<std::vector<uint32_t>> m_TalkHolders;   // per talk: the sessions holding it
    std::vector<uint32_t> m_Poster;                     // per session: 1 for a poster session
    std::vector<Found> m_Found;
    // Shared by all messages of the run, one at a time.
    std::string m_Buffer; // of Msg
};

} // namespace

// Builds a new Finder for each call, so nothing is carried over from one call to the next and the
// database is only read.
std::vector<ScheduleProblem> FindScheduleProblems(const ConferenceDB& db)
{
    return Finder(db).Run();
}

const char* SeverityName(ProblemSeverity severity)
{
    switch (severity) {
    case ProblemSeverity::Error:
        return "error";
    case ProblemSeverity::Warning:
        return "warning";
    case ProblemSeverity::Info:
        return "info";
    }
    // Reached only by a value outside the enum. With no default in the switch, compilers can warn
    // when a new enumerator has no case; KindName and TableName are built the same way.
    return "";
}

const char* KindName(ProblemKind kind)
{
    switch (kind) {
    case ProblemKind::RoomDoubleBooked:
        return "room-double-booked";
    case ProblemKind::PersonDoubleBooked:
        return "person-double-booked";
    case ProblemKind::TalkOutsideSession:
        return "talk-outside-session";
    case ProblemKind::BrokenTime:
        return "broken-time";
    case ProblemKind::ZeroLength:
        return "zero-length";
    case ProblemKind::NotScheduled:
        return "not-scheduled";
    case ProblemKind::MissingData:
        return "missing-data";
    }
    // A new kind needs its name above, or it comes out as an empty string.
    return "";
}

// Covers the same tables as PositionOf in Finder; a new table has to be added in both.
const char* TableName(ProblemTable table)
{
    switch (table) {
    case ProblemTable::Days:
        return "days";
    case ProblemTable::Tracks:
        return "tracks";
    case ProblemTable::Talks:
        return "talks";
    case ProblemTable::Publications:
        return "publications";
    case ProblemTable::People:
        return "people";
    case ProblemTable::Affiliations:
        return "affiliations";
    case ProblemTable::Sessions:
        return "sessions";
    case ProblemTable::Rooms:
        return "rooms";
    case ProblemTable::Buildings:
        return "buildings";
    }
    return "";
}
