/*
 * Generates papers with made-up words whose topics can be recognised from the text, then an empty
 * frame of sessions to put them in. One random stream first yields the vocabularies, then for each
 * talk a topic, text and authors, and last the chairs. The topic and area of each talk are
 * returned beside the database, in the order the talks were added. Talks and sessions are not
 * linked to each other.
 */
#include "SyntheticPapers.h"

#include <algorithm>
#include <random>
#include <string>

namespace {

std::string Word(std::mt19937& random)
{
    static const char* syllables[] = {"ka",  "lo",  "mi", "ter", "ran", "vo", "ses", "dul", "pra", "in",  "ex",  "gor",
                                      "bel", "tis", "nu", "qua", "fen", "zo", "lim", "cor", "ad",  "ur",  "phi", "sta",
                                      "mo",  "den", "ri", "plo", "ven", "tu", "gra", "hes", "ob",  "cen", "lu",  "mar"};
    const int n = 2 + static_cast<int>(random() % 3);
    std::string w;
    for (int i = 0; i < n; ++i)
        w += syllables[random() % (sizeof syllables / sizeof *syllables)];
    return w;
}

// Repeated words are kept, so a vocabulary can hold a word twice and two vocabularies can overlap.
std::vector<std::string> Vocabulary(std::mt19937& random, size_t n)
{
    std::vector<std::string> v;
    while (v.size() < n)
        v.push_back(Word(random));
    return v;
}

} // namespace

SyntheticPapers GenerateSyntheticPapers(ConferenceDB& db, const PaperShape& shape, unsigned int seed)
{
    std::mt19937 random(seed);
    SyntheticPapers out;
    const unsigned areas = std::max(4u, shape.sessions / 12);
    // At least as many topics as areas, so that t % areas below leaves no area without a topic.
    // 120 sessions give 10 areas and 60 topics, six per area.
    const unsigned topics = std::max(areas, shape.sessions / 2);
    const std::vector<std::string> common = Vocabulary(random, 400);
    std::vector<std::vector<std::string>> areaWords, topicWords;
    for (unsigned a = 0; a < areas; ++a)
        areaWords.push_back(Vocabulary(random, 40));
    for (unsigned t = 0; t < topics; ++t)
        topicWords.push_back(Vocabulary(random, 15));
    static const char* stop[] = {"the", "of", "for", "and", "with", "in", "a", "on", "we", "this", "to", "is"};
    // The list must not be empty, because its size is the divisor.
    const auto pick = [&](const std::vector<std::string>& v) -> const std::string& { return v[random() % v.size()]; };

    Building building("Centre", {0, 0}, {Floorplan("G", "g.png", 0.1f)});
    db.m_Buildings.AddEntry(building);
    std::vector<index_t> rooms;
    for (unsigned r = 0; r < shape.parallel; ++r) {
        Room room("Room " + std::to_string(r + 1), 0, *db.m_Buildings.GetEntryByPos(0), 0, 0);
        rooms.push_back(db.m_Rooms.AddEntry(room));
    }

    std::vector<std::vector<index_t>> areaAuthors(areas);
    std::vector<index_t> allAuthors;
    unsigned people = 0;
    // Adds the person to the table but to neither author pool. The paper loop does that itself, so
    // a person created as a chair does not turn up as an author.
    const auto newPerson = [&] {
        SciPerson p("First" + std::to_string(people), "", "Last" + std::to_string(people),
                    "p" + std::to_string(people) + "@example.org", "", "", "");
        ++people;
        return db.m_People.AddEntry(p);
    };

    // Topic sizes fall off with their rank, as real ones do.
    std::vector<double> weights;
    // Topic 0 has weight 1 and topic 25 has 1 / (1 + 2), so it is drawn a third as often.
    for (unsigned t = 0; t < topics; ++t)
        weights.push_back(1.0 / (1.0 + 0.08 * t));
    std::discrete_distribution<unsigned> topicOf(weights.begin(), weights.end());
    // Yields 0 to 4 with these percentages; one is added below, so a paper has one to five
    // authors, about three on average.
    std::discrete_distribution<int> authorCount({10, 25, 30, 20, 15});
    std::uniform_real_distribution<double> unit(0, 1);

    for (unsigned i = 0; i < shape.talks; ++i) {
        const unsigned t = topicOf(random);
        const unsigned a = t % areas;
        out.topic.push_back(t);
        out.area.push_back(a);
        const auto text = [&](int words, double topicShare, double areaShare, double stopShare) {
            std::string s;
            for (int w = 0; w < words; ++w) {
                // One draw picks the source by where it falls among the stacked shares. In a
                // title, 0.5 lies between 0.45 and 0.65 and gives an area word; in an abstract it
                // lies between 0.35 and 0.55 and gives a stop word.
                const double u = unit(random);
                const std::string& word = u < topicShare                           ? pick(topicWords[t])
                                          : u < topicShare + areaShare             ? pick(areaWords[a])
                                          : u < topicShare + areaShare + stopShare ? std::string(stop[random() % 12])
                                                                                   : pick(common);
                s += (s.empty() ? "" : " ") + word;
            }
            s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
            return s;
        };
        const std::string title = text(7, 0.45, 0.2, 0.15);
        const std::string abstract = text(120, 0.22, 0.13, 0.2) + ".";

        std::vector<index_t> authors;
        const int k = authorCount(random) + 1;
        while (static_cast<int>(authors.size()) < k) {
            index_t who;
            // About 15 percent of the draws reuse an author, four in five of those from the
            // paper's area. The very first author is new because the pools are still empty. A
            // repeat within the paper is dropped and drawn again; new people keep the loop from
            // running forever.
            if (unit(random) < 0.15 && !allAuthors.empty()) {
                const auto& pool = unit(random) < 0.8 && !areaAuthors[a].empty() ? areaAuthors[a] : allAuthors;
                who = pool[random() % pool.size()];
            } else {
                who = newPerson();
                allAuthors.push_back(who);
                areaAuthors[a].push_back(who);
            }
            if (std::find(authors.begin(), authors.end(), who) == authors.end())
                authors.push_back(who);
        }
        Paper paper(title, abstract, "", "", "", authors);
        db.m_Publications.AddEntry(paper);
        PaperTalk talk(title, {authors.front()}, 0, 0, paper);
        db.m_Talks.AddEntry(talk);
    }

    // Both divisions round up, so parallel and days must not be zero. 50 sessions, 8 at a time,
    // need 7 blocks; over 3 days that makes 3 blocks a day.
    const unsigned blocks = (shape.sessions + shape.parallel - 1) / shape.parallel;
    const unsigned perDay = (blocks + shape.days - 1) / shape.days;
    const int length = static_cast<int>(shape.slotsPerSession * shape.minutes);
    unsigned made = 0;
    // Stops once the sessions are used up, so there can be fewer days than asked for: 4 blocks
    // over 3 days go 2 a day and fill only two.
    for (unsigned d = 0; d < shape.days && made < shape.sessions; ++d) {
        Track track("Day " + std::to_string(d + 1));
        for (unsigned b = 0; b < perDay && made < shape.sessions; ++b) {
            // Blocks start at 9:00 with 20 minutes between them: sessions of 80 minutes start at
            // minute 540, 640, 740.
            const int start = 9 * 60 + static_cast<int>(b) * (length + 20);
            for (unsigned r = 0; r < shape.parallel && made < shape.sessions; ++r, ++made) {
                PaperSession s("", start, start + length);
                s.m_Rooms = {rooms[r]};
                // Choosing among the authors needs at least one talk, or the pool is empty and the
                // modulo has no divisor.
                s.m_Chair = unit(random) < 0.5 ? allAuthors[random() % allAuthors.size()] : newPerson();
                track.m_Sessions.push_back(db.m_Sessions.AddEntry(s));
            }
        }
        db.m_Tracks.AddEntry(track);
        WorkDay day(1 + d % 28, 6 + d / 28, 2027, {track.GetIndex()});
        db.m_Days.AddEntry(day);
    }
    return out;
}
