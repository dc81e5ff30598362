// The printed programme read back with poppler's tools: what the booklet and the grid pages hold, where the index
// points, how the pages are cut, and that odd data still gives a sound file.
#include "ExportConference.h"
#include "ProgrammePdf.h"
#include "exports/Programme.h"
#include "print/PdfText.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <numeric>
#include <set>

namespace {

// fromStdString decodes UTF-8, so the byte escapes in the first names below become single letters
// that can be compared with the text read back.
QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// Names of letters only, so that no name line of the index ends in a digit.
std::string Letters(unsigned n)
{
    // Base 26 with the lowest digit first: 0 gives "Aaa", 1 "Baa", 26 "Aba", 676 "Aab". The
    // results are distinct below 26 * 26 * 26 = 17576 and repeat from there.
    std::string s;
    s += static_cast<char>('A' + n % 26);
    s += static_cast<char>('a' + (n / 26) % 26);
    s += static_cast<char>('a' + (n / 676) % 26);
    return s;
}

// `days` days from 24 October 2011, each with `sessions` paper sessions of `talks` talks in rotating rooms, every
// talk with two speakers and a paper with three authors; first names in several scripts.
void BuildPrintConference(ConferenceDB& db, unsigned days, unsigned sessions, unsigned talks, unsigned people = 40)
{
    // The last e of the sixth name is written \x65 because a plain e after \xA9 would be read as
    // one more hex digit of that escape.
    static const char* const first[] = {"Ada",           "Zo\xC3\xAB",  "\xCE\x96\xCF\x89\xCE\xAE",
                                        "\xC5\x81ukasz", "\xC3\x86gir", "Ren\xC3\xA9\x65"};
    db.m_Name = "Print Symposium";
    db.m_ShortName = "PS";
    db.m_WebpageURL = "https://example.org/ps";
    for (unsigned i = 0; i < people; ++i) {
        // First names repeat with every sixth person, so the surname from Letters is what tells
        // people apart when a page is searched for a name.
        SciPerson p(first[i % 6], "", "Pers" + Letters(i), "", "", "", "");
        db.m_People.AddEntry(p);
    }
    Building hall("Hall", {0, 0});
    db.m_Buildings.AddEntry(hall);
    for (unsigned r = 0; r < 4; ++r) {
        Room room("Room " + Letters(r), 0, hall, 0, 0);
        db.m_Rooms.AddEntry(room);
    }
    // Counts talks across all days and sessions and is not reset, so talk and paper titles stay
    // distinct over the whole conference.
    unsigned n = 0;
    for (unsigned d = 0; d < days; ++d) {
        std::vector<index_t> daySessions;
        for (unsigned s = 0; s < sessions; ++s) {
            // Integer division puts four sessions side by side, then moves on two hours: s = 0 to
            // 3 start at 480 (8:00), s = 4 to 7 at 600 (10:00). As sessions last 110 minutes and
            // take room s % 4 + 1, no room is used twice at once.
            const int start = 8 * 60 + static_cast<int>(s / 4) * 120;
            std::vector<index_t> sessionTalks;
            for (unsigned t = 0; t < talks; ++t, ++n) {
                // References count from 1, hence the + 1 after the modulo. With 40 people, n = 35
                // gives authors 36, 3 and 9 and, below, speakers 36 and 39. The first author is
                // thus also the first speaker; the offsets 7 and 13 keep the three authors
                // different as long as there are more than 13 people.
                Paper paper("Paper " + Letters(n), "", "", "", "",
                            {(n % people) + 1, ((n + 7) % people) + 1, ((n + 13) % people) + 1});
                db.m_Publications.AddEntry(paper);
                // Talks follow each other in steps of 25 minutes. Four of them end 100 minutes
                // after the start, inside the session's 110; a fifth would run past its end.
                PaperTalk talk("Talk " + Letters(n) + " on fine flow fields",
                               {(n % people) + 1, ((n + 3) % people) + 1}, start + static_cast<int>(t) * 25,
                               start + static_cast<int>(t) * 25 + 25, paper);
                db.m_Talks.AddEntry(talk);
                sessionTalks.push_back(talk.GetIndex());
            }
            // The factor 100 keeps session names distinct between days for up to 100 sessions a
            // day: day 2, session 7 gives Letters(207), "Zha".
            PaperSession session("Session " + Letters(d * 100 + s), start, start + 110,
                                 *db.m_People.GetEntryByPos((d + s) % people), false, {s % 4 + 1}, sessionTalks);
            db.m_Sessions.AddEntry(session);
            daySessions.push_back(session.GetIndex());
        }
        Track track("Track " + Letters(d), daySessions);
        db.m_Tracks.AddEntry(track);
        // October ends on the 31st, so up to eight days give valid dates.
        WorkDay day(24 + d, 10, 2011, {track.GetIndex()});
        db.m_Days.AddEntry(day);
    }
}

// Writes the PDF into the caller's directory and returns its path, or an empty string after
// logging the error, which callers check before reading. The file name is fixed, so one result has
// to be read before the next is rendered into the same directory.
QString Render(const ConferenceDB& db, const QTemporaryDir& dir, PdfLayout layout, PdfResult& result,
               PdfPaper paper = PdfPaper::A4)
{
    const QString path = dir.filePath(QStringLiteral("programme.pdf"));
    std::string error;
    PdfOptions options;
    options.layout = layout;
    options.paper = paper;
    if (!WriteProgrammePdf(db, path.toStdString(), options, result, error)) {
        qWarning("%s", error.c_str());
        return QString();
    }
    return path;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, with initTestCase first, and
// calls a slot ending in _data to fill the table for the test of the same name. The tests share no
// state: each one that renders builds its own database.
class TestProgrammePdf : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void bookletHoldsEveryTalkAndSpeaker();
    void indexPointsAtPagesHoldingTheName();
    void gridPagesPerDay_data();
    void gridPagesPerDay();
    void bothPrintsTitleGridsDaysIndexes();
    void bookletKeepsWhatBelongsTogether();
    void hostileDataGivesSoundPdf();
    void progressCountsPagesAndCancels();
    void paperFollowsTheLocale_data();
    void paperFollowsTheLocale();
};

void TestProgrammePdf::initTestCase()
{
    // A failure here keeps Qt Test from running the other tests, so a missing tool is reported
    // once and not as a row of empty pages. pdfinfo comes in the same package.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QFAIL("pdftotext (poppler-utils) is needed: scripts/install-deps.sh installs it");
}

void TestProgrammePdf::bookletHoldsEveryTalkAndSpeaker()
{
    ConferenceDB db;
    BuildExportConference(db);
    QTemporaryDir dir;
    PdfResult result;
    const QString path = Render(db, dir, PdfLayout::Booklet, result);
    QVERIFY(!path.isEmpty());
    const QStringList pages = PdfPageTexts(path);
    QCOMPARE(pages.size(), result.pages);
    // This layout has no grid pages, so the booklet's own count has to equal the total.
    QCOMPARE(result.bookletPages, result.pages);
    // Page texts break lines where the layout wrapped them. Squeezing both sides of a comparison
    // takes the blanks out ("Not scheduled" is sought as "Notscheduled" below), so a wrapped title
    // still matches.
    const QString all = Squeezed(pages.join(QLatin1Char('\n')));

    QVERIFY(pages[0].contains(QStringLiteral("Tagung & <Symposium> 2011")));
    QVERIFY(pages[0].contains(QStringLiteral("Orr '11")));
    for (const Talk* t : db.m_Talks.Entries())
        QVERIFY2(all.contains(Squeezed(Q(CleanText(t->m_Title)))), t->m_Title.c_str());
    for (const SciPerson* p : db.m_People.Entries())
        QVERIFY2(all.contains(Squeezed(Q(p->GetDisplayName()))), p->GetDisplayName().c_str());
    QVERIFY(all.contains(Squeezed(QStringLiteral("Poster & Co"))));
    // The stray byte of the title is printed as the replacement character, the markup as it is.
    QVERIFY(all.contains(Squeezed(Q(kSpecialTitleExported))));

    // Days in calendar order, the session on no day (and the talk in no session) at the end.
    const int first = all.indexOf(Squeezed(QStringLiteral("Monday, 24 October 2011")));
    const int second = all.indexOf(Squeezed(QStringLiteral("Monday, 31 October 2011")));
    const int unscheduled = all.indexOf(QStringLiteral("Notscheduled"));
    // indexOf gives -1 for text that is not found, so this chain fails for a missing heading as
    // well as for a wrong order.
    QVERIFY(first > 0 && second > first && unscheduled > second);
    // indexOf finds the first occurrence, so this also shows that neither name was printed
    // earlier, among the days.
    QVERIFY(all.indexOf(QStringLiteral("Forgotten")) > unscheduled);
    QVERIFY(all.indexOf(QStringLiteral("Nowhere")) > unscheduled);
    // Counts sessions only: the talk that belongs to no session is printed in the same part but
    // does not add to it.
    QCOMPARE(result.unscheduledSessions, size_t(1));

    // A session: its kind, times, rooms and chair; a talk: times, title, speakers and the paper's authors in order.
    const QString session = Squeezed(
        QStringLiteral("9:00\u201311:00 Papers Paper Talks \u00B7 Hall A, Main, Ground; Hall B; C, Main, Ground "
                       "\u00B7 Chair: Ada Quill"));
    // Rooms are separated by semicolons because a room's own text already holds commas, as in
    // "Hall A, Main, Ground".
    QVERIFY2(all.contains(session), qPrintable(all));
    QVERIFY(all.contains(Squeezed(QStringLiteral("9:30\u201310:00"))));
    QVERIFY(all.contains(Squeezed(QStringLiteral("Speakers: Ada Quill, Jo O'Neil & <Co>"))));
    QVERIFY(all.contains(Squeezed(QStringLiteral("Authors: Ada Quill, Jo O'Neil & <Co>"))));
    QVERIFY(all.contains(Squeezed(QStringLiteral("Panelists: Zo\u00EB \u00DCnal"))));
    QVERIFY(all.contains(Squeezed(QStringLiteral("Authors: Zo\u00EB \u00DCnal"))));
}

// Builds a map from index lines to printed names, then reads the index column by column. A line
// without a page number sets the current name, and each numbered line after it has to point at a
// page where that name is printed.
void TestProgrammePdf::indexPointsAtPagesHoldingTheName()
{
    ConferenceDB db;
    // Three days of eight sessions with four talks make 96 talks among 40 people, enough for an
    // index with many entries per name.
    BuildPrintConference(db, 3, 8, 4);
    QTemporaryDir dir;
    PdfResult result;
    // With the grid pages between the title and the days, which the index's page numbers count.
    const QString path = Render(db, dir, PdfLayout::Both, result);
    QVERIFY(!path.isEmpty());
    const QStringList pages = PdfPageTexts(path);
    QCOMPARE(pages.size(), result.pages);
    QVERIFY(result.pages > 6);
    // The index runs in two columns of the A4 page: each read on its own, the left one first (above the foot).
    const QStringList left = PdfPageTexts(path, true, QRect(0, 0, 298, 800));
    // The two crops of 298 and 297 points add up to the 595 of an A4 page. Their height of 800 out
    // of 842 leaves out the foot of the page.
    const QStringList right = PdfPageTexts(path, true, QRect(298, 0, 297, 800));
    QCOMPARE(left.size(), pages.size());
    QCOMPARE(right.size(), pages.size());
    QStringList columns;
    for (int page = 0; page < pages.size(); ++page)
        columns << left[page] + QLatin1Char('\n') + right[page];
    const int firstIndexPage = static_cast<int>(
        std::find_if(left.begin(), left.end(), [](const QString& p) { return p.contains(QLatin1String("Index of people")); }) -
        left.begin());
    // When no page holds the heading, find_if returns the end and the distance equals the page
    // count; stopping here keeps the next lines from reading past the list.
    QVERIFY(firstIndexPage < pages.size());
    // A number at a line's end in the right half shows that the index really runs in two columns
    // there and that the crop did not miss the second one.
    QVERIFY2(right[firstIndexPage].contains(QRegularExpression(QStringLiteral("\\s\\d+\\n"))),
             qPrintable(right[firstIndexPage]));

    std::map<QString, QString> shown; // the index's name line -> what the programme prints
    // The index lists people by their sortable name while the pages print the display name, so the
    // two have to be paired. For rooms both are the same text.
    for (const SciPerson* p : db.m_People.Entries())
        shown[Q(p->GetSortableDisplayName(&db))] = Q(p->GetDisplayName());
    for (const Room* r : db.m_Rooms.Entries())
        shown[Q(r->GetDisplayName(&db))] = Q(r->GetDisplayName(&db));

    // An entry is text, at least two blanks, then the page number at the end of the line. A name
    // line must not look like this, which is why the test names hold no digits.
    static const QRegularExpression entry(QStringLiteral("^(.*\\S)\\s{2,}(\\d+)$"));
    // A column of the index begins with a heading or a name, never with entries torn from their name.
    for (int page = firstIndexPage; page < pages.size(); ++page)
        for (const QString& column : {left[page], right[page]}) {
            const QString first = column.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
            // An empty column is accepted, as the index may end before it fills the right half of
            // its last page.
            QVERIFY2(first.isEmpty() || !entry.match(first).hasMatch(),
                     qPrintable(QStringLiteral("page %1: %2").arg(page + 1).arg(first)));
        }
    std::set<QString> listed;
    // Stays set across columns and pages, so entries are credited to the last name read, wherever
    // that stood.
    QString current;
    int entries = 0;
    bool inIndex = false;
    for (int page = 0; page < columns.size(); ++page)
        for (const QString& raw : columns[page].split(QLatin1Char('\n'))) {
            const QString line = raw.trimmed();
            if (line == QLatin1String("Index of people") || line == QLatin1String("Index of rooms")) {
                inIndex = true;
                continue;
            }
            // Skips what comes before the index, and a line that is just the page's own number,
            // which would otherwise be taken for a name.
            if (!inIndex || line.isEmpty() || line == QString::number(page + 1))
                continue;
            const QRegularExpressionMatch m = entry.match(line);
            if (!m.hasMatch()) {
                // A line that is no entry has to be a known name. This catches a wrapped or
                // damaged line at once, before its entries are credited to the wrong person.
                QVERIFY2(shown.count(line), qPrintable(QStringLiteral("not a name of the index: ") + line));
                current = line;
                listed.insert(line);
                continue;
            }
            QVERIFY2(!current.isEmpty(), qPrintable(line));
            const int target = m.captured(2).toInt();
            // page counts from 0 and target from 1, so target <= page means a page before the one
            // this entry stands on. With one title page the lower bound refuses 1 to 3. Both
            // bounds are checked before target - 1 is used to index the list.
            QVERIFY2(target > result.titlePages + 2 && target <= page, qPrintable(line));
            QVERIFY2(Squeezed(pages[target - 1]).contains(Squeezed(shown[current])),
                     qPrintable(QStringLiteral("%1: %2 is not on page %3").arg(line, shown[current]).arg(target)));
            ++entries;
        }
    QVERIFY(inIndex);
    // Every person and room of the programme is in the index: each speaks, chairs or wrote something.
    QCOMPARE(listed.size(), shown.size());
    // Guards against an index whose names are all there but whose entries were mostly not
    // recognised, in which case the loop would have checked little.
    QVERIFY(entries > 200);
}

void TestProgrammePdf::gridPagesPerDay_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("rooms");
    // The enum travels as an int and is cast back in the test, so it needs no metatype of its own.
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QSize>("size");
    // Landscape page sizes in points, width first.
    const QSize a4(842, 595), letter(792, 612);
    QTest::newRow("working day, one page") << 9 * 60 << 17 * 60 << 3 << int(PdfPaper::A4) << 1 << a4;
    QTest::newRow("eight to seven, one page") << 8 * 60 << 19 * 60 << 2 << int(PdfPaper::A4) << 1 << a4;
    QTest::newRow("working day on Letter") << 9 * 60 << 17 * 60 << 3 << int(PdfPaper::Letter) << 1 << letter;
    QTest::newRow("a whole day runs onto a second page") << 0 << 1440 << 3 << int(PdfPaper::A4) << 2 << a4;
    QTest::newRow("thirty rooms over three pages") << 9 * 60 << 17 * 60 << 30 << int(PdfPaper::A4) << 3 << a4;
    // Hours and rooms are split independently: two pages for the whole day times three for thirty
    // rooms gives six.
    QTest::newRow("both") << 0 << 1440 << 30 << int(PdfPaper::A4) << 6 << a4;
}

void TestProgrammePdf::gridPagesPerDay()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, rooms);
    QFETCH(int, paper);
    QFETCH(int, expected);
    QFETCH(QSize, size);

    // Day one as the row says, one room per session; day two a single short session.
    ConferenceDB db;
    db.m_Name = "Grid Days";
    Building hall("Hall", {0, 0});
    db.m_Buildings.AddEntry(hall);
    std::vector<index_t> sessions;
    for (int r = 0; r < rooms; ++r) {
        Room room("Room " + Letters(static_cast<unsigned>(r)), 0, hall, 0, 0);
        db.m_Rooms.AddEntry(room);
        // Only the first session spans the whole range and so sets the hours of the day; the
        // others take one hour, 9:30 to 10:30 for a day that starts at 9:00.
        Session s("Block " + Letters(static_cast<unsigned>(r)), r == 0 ? start : start + 30, r == 0 ? end : start + 90,
                  "Session");
        s.m_Rooms = {room.GetIndex()};
        db.m_Sessions.AddEntry(s);
        sessions.push_back(s.GetIndex());
    }
    Session other("Other day", 600, 660, "Session");
    // The first room, which day one uses too. Day two has to stay at one page however many rooms
    // and hours day one needs.
    other.m_Rooms = {1};
    db.m_Sessions.AddEntry(other);
    Track one("One", sessions), two("Two", {other.GetIndex()});
    db.m_Tracks.AddEntry(one);
    db.m_Tracks.AddEntry(two);
    WorkDay later(26, 10, 2011, {two.GetIndex()}), first(25, 10, 2011, {one.GetIndex()});
    // The later day is added first, so the page order checked below has to come from the dates and
    // not from the order of entry.
    db.m_Days.AddEntry(later);
    db.m_Days.AddEntry(first);

    QTemporaryDir dir;
    PdfResult result;
    const QString path = Render(db, dir, PdfLayout::Grid, result, static_cast<PdfPaper>(paper));
    QVERIFY(!path.isEmpty());
    QCOMPARE(result.gridPagesPerDay, (std::vector<int>{expected, 1}));
    const QStringList pages = PdfPageTexts(path);
    QCOMPARE(pages.size(), expected + 1);
    for (int p = 0; p < expected; ++p) {
        QVERIFY2(pages[p].contains(QStringLiteral("Grid Days \u2014 Tuesday, 25 October 2011")), qPrintable(pages[p]));
        QVERIFY(pages[p].contains(QString::number(p + 1)));
    }
    // Day one takes the positions 0 to expected - 1, so expected is the position of day two's
    // single page.
    QVERIFY(pages[expected].contains(QStringLiteral("Wednesday, 26 October 2011")));
    QVERIFY(pages[expected].contains(QStringLiteral("Other day")));
    // The room headers repeat on the continuation pages of the same columns; the last room is on the last page.
    if (expected == 2)
        QVERIFY(Squeezed(pages[1]).contains(QStringLiteral("RoomAaa,Hall")));
    // For thirty rooms the last is Letters(29), "Dba", sought as "RoomDba" on the last page of day
    // one.
    QVERIFY(
        Squeezed(pages[expected - 1]).contains(QStringLiteral("Room") + Q(Letters(static_cast<unsigned>(rooms - 1)))));
    for (const QSize& s : PdfPageSizes(path, pages.size()))
        QCOMPARE(s, size);
    // A few rooms share the page's width: the last one's header begins right of the middle.
    if (rooms <= 3) {
        // -bbox prints each word with its coordinates, -f 1 -l 1 limit it to the first page, and
        // the final dash sends the result to standard output.
        const PdfTool words = RunPdfTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"),
                                                                      QStringLiteral("1"), QStringLiteral("-l"),
                                                                      QStringLiteral("1"), path, QStringLiteral("-")});
        // The comma belongs to the header "Room Caa, Hall". It keeps the pattern from matching the
        // session title "Block Caa", which ends in the same letters without one.
        const QRegularExpression last(QStringLiteral("<word xMin=\"([\\d.]+)\"[^>]*>%1,</word>")
                                          .arg(Q(Letters(static_cast<unsigned>(rooms - 1)))));
        const QRegularExpressionMatch m = last.match(words.out);
        QVERIFY2(m.hasMatch(), qPrintable(words.out.left(2000)));
        // Columns packed to the left at a fixed width would fail here: on A4 the last header has
        // to begin beyond 421 points.
        QVERIFY2(m.captured(1).toDouble() > size.width() / 2.0, qPrintable(m.captured(1)));
    }
}

void TestProgrammePdf::bothPrintsTitleGridsDaysIndexes()
{
    ConferenceDB db;
    BuildPrintConference(db, 2, 4, 3);
    QTemporaryDir dir;
    PdfResult result;
    const QString path = Render(db, dir, PdfLayout::Both, result);
    QVERIFY(!path.isEmpty());
    QCOMPARE(result.gridPagesPerDay, (std::vector<int>{1, 1}));
    QCOMPARE(result.titlePages, 1);
    // The total is the booklet's pages plus one grid page for each of the two days.
    QCOMPARE(result.pages, result.bookletPages + 2);
    const QStringList pages = PdfPageTexts(path);
    QCOMPARE(pages.size(), result.pages);
    QVERIFY(pages[0].contains(QStringLiteral("Programme")));
    // Grid pages begin with the conference's name before the date and booklet day pages with the
    // date alone, so startsWith tells the two kinds apart for the same day.
    QVERIFY(pages[1].startsWith(QStringLiteral("Print Symposium \u2014 Monday, 24 October 2011")));
    QVERIFY(pages[2].startsWith(QStringLiteral("Print Symposium \u2014 Tuesday, 25 October 2011")));
    QVERIFY(pages[3].startsWith(QStringLiteral("Monday, 24 October 2011")));
    QVERIFY(pages.last().contains(QStringLiteral("Index of")));
    const QList<QSize> sizes = PdfPageSizes(path, result.pages);
    QCOMPARE(sizes.size(), result.pages);
    QCOMPARE(sizes[0], QSize(595, 842));
    // Grid pages lie in landscape between portrait pages, so the page size changes within the one
    // file.
    QCOMPARE(sizes[1], QSize(842, 595));
    QCOMPARE(sizes[2], QSize(842, 595));
    QCOMPARE(sizes[3], QSize(595, 842));
    QCOMPARE(sizes.last(), QSize(595, 842));
}

void TestProgrammePdf::bookletKeepsWhatBelongsTogether()
{
    // Talk titles of one to four lines, so that the page breaks fall on every kind of line.
    ConferenceDB db;
    BuildPrintConference(db, 3, 8, 4);
    // n % 4 gives 0 to 3 added phrases: the first talk keeps its short title, the fourth gets
    // three phrases, the fifth starts over.
    int n = 0;
    for (Talk* t : db.m_Talks.Entries())
        for (int i = 0, lines = n++ % 4; i < lines; ++i)
            t->m_Title += " with a subtitle that runs on and on across the width of the printed page";
    QTemporaryDir dir;
    PdfResult result;
    const QString path = Render(db, dir, PdfLayout::Booklet, result);
    QVERIFY(!path.isEmpty());
    const QStringList pages = PdfPageTexts(path);
    QCOMPARE(pages.size(), result.pages);
    QVERIFY(result.pages > 8);

    // Headings, a session's line of kind and rooms, a talk's times and title: none ends a page.
    static const QRegularExpression heading(
        QStringLiteral("^(\\d+:\\d\\d\u2013\\d+:\\d\\d|Index of|Not scheduled|.*, \\d+ October 2011$|Paper Talks \u00B7|Talk )"));
    // Speakers and authors belong under their talk's title, so a page that begins with them was
    // broken inside a talk.
    static const QRegularExpression people(QStringLiteral("^(Speakers?|Authors):"));
    for (int page = 0; page < pages.size(); ++page) {
        // Blank lines and the page's own number are left out; otherwise the number could count as
        // a first or last line and hide a heading beside it.
        QStringList lines;
        for (const QString& raw : pages[page].split(QLatin1Char('\n')))
            if (!raw.trimmed().isEmpty() && raw.trimmed() != QString::number(page + 1))
                lines << raw.trimmed();
        QVERIFY(!lines.isEmpty());
        // The last page is exempt, since nothing follows that a heading there could be torn from.
        if (page + 1 < pages.size())
            QVERIFY2(!heading.match(lines.last()).hasMatch(),
                     qPrintable(QStringLiteral("page %1 ends in: %2").arg(page + 1).arg(lines.last())));
        QVERIFY2(!people.match(lines.first()).hasMatch(),
                 qPrintable(QStringLiteral("page %1 begins with: %2").arg(page + 1).arg(lines.first())));
    }
    // Each talk's title with its speakers on one page.
    for (const Talk* t : db.m_Talks.Entries()) {
        // Title and "Speakers:" are joined into one string and sought in single pages, which fails
        // if the title itself is split or if its speakers move to the next page. Each talk here
        // has two speakers, hence the plural.
        const QString whole = Squeezed(Q(t->m_Title)) + QStringLiteral("Speakers:");
        QVERIFY2(std::any_of(pages.begin(), pages.end(), [&](const QString& p) { return Squeezed(p).contains(whole); }),
                 t->m_Title.c_str());
    }
}

// The window shows the page being printed and may stop the rendering: every page is announced once, in order,
// and a stop leaves no PDF.
void TestProgrammePdf::progressCountsPagesAndCancels()
{
    ConferenceDB db;
    BuildPrintConference(db, 2, 6, 4);
    std::vector<int> announced;
    PdfOptions options;
    // The callback gets page numbers from 1 and returns true to go on, false to stop.
    options.progress = [&](int page) {
        announced.push_back(page);
        return true;
    };
    std::string pdf, error;
    PdfResult result;
    QVERIFY2(RenderProgrammePdf(db, options, pdf, result, error), error.c_str());
    QVERIFY(result.pages > 3);
    std::vector<int> all(static_cast<size_t>(result.pages));
    std::iota(all.begin(), all.end(), 1);
    // Comparing whole vectors catches a page that is skipped, announced twice or out of order.
    QCOMPARE(announced, all);

    for (PdfLayout layout : {PdfLayout::Booklet, PdfLayout::Grid}) {
        announced.clear();
        options.layout = layout;
        options.progress = [&](int page) {
            announced.push_back(page);
            // Refuses at page 2, so exactly 1 and 2 may be announced. Two days give the grid
            // layout at least two pages, so the stop is reached there as well.
            return page < 2;
        };
        // pdf still holds the first, complete rendering. Emptying it and the error makes the
        // checks below speak of this run alone.
        pdf.clear();
        error.clear();
        QVERIFY(!RenderProgrammePdf(db, options, pdf, result, error));
        QCOMPARE(error, std::string(kPdfCancelled));
        QVERIFY(pdf.empty());
        QCOMPARE(announced, (std::vector<int>{1, 2}));
    }
}

void TestProgrammePdf::hostileDataGivesSoundPdf()
{
    ConferenceDB db;
    db.m_Name = std::string(300, 'N');
    std::string longTitle;
    for (int i = 0; longTitle.size() < 2000; ++i)
        longTitle += "word" + Letters(static_cast<unsigned>(i)) + " ";
    // Each word takes eight characters with its blank, so 250 distinct words fill the 2000. As no
    // two are alike, a line lost in wrapping would show.
    longTitle.resize(2000);
    const std::string longWord(2000, 'x');
    // This person has no name at all and gets index 1; the next, with a control character, a byte
    // that is not UTF-8 and line breaks, gets index 2.
    SciPerson nobody("", "", "", "", "", "", "");
    db.m_People.AddEntry(nobody);
    SciPerson odd("Bad\x01\xFF", "", "Name\r\n\tHere", "", "", "", "");
    db.m_People.AddEntry(odd);
    // Times far outside a day on both sides, an empty title and, among the speakers, 99, which
    // names nobody.
    PaperTalk empty("", -100000, 100000);
    empty.m_Speakers = {1, 2, 99};
    db.m_Talks.AddEntry(empty);
    PaperTalk longer(longTitle, 600, 620);
    longer.m_Speakers = {2};
    db.m_Talks.AddEntry(longer);
    PaperTalk word(longWord, 620, 640);
    word.m_Speakers = {2};
    db.m_Talks.AddEntry(word);
    // Ends an hour before it starts, lies in a room that does not exist and lists talk 55, which
    // does not exist either, after the three that do.
    PaperSession untitled("", 600, 540, *db.m_People.GetEntryByPos(1), false, {77}, {1, 2, 3, 55});
    untitled.m_Chair = 99;
    db.m_Sessions.AddEntry(untitled);
    PaperSession nowhere("On no day at all", 0, 0);
    // Talk 2 is also in the first session, so one talk hangs in two places.
    nowhere.m_Talks = {2};
    db.m_Sessions.AddEntry(nowhere);
    Session lost("On the thirteenth month", 0, 1440, "Session");
    db.m_Sessions.AddEntry(lost);
    // Names the first session twice and a session 42 that does not exist.
    Track track(longTitle, {1, 1, 42});
    db.m_Tracks.AddEntry(track);
    Track bad("bad", {3});
    db.m_Tracks.AddEntry(bad);
    // The first day refers to a missing track 9. The second has a month 13, so the track and
    // session under it have no valid date.
    WorkDay day(1, 2, 2012, {1, 9}), thirteenth(1, 13, 2012, {2});
    db.m_Days.AddEntry(day);
    db.m_Days.AddEntry(thirteenth);

    QTemporaryDir dir;
    PdfResult result;
    const QString path = Render(db, dir, PdfLayout::Both, result);
    QVERIFY(!path.isEmpty());
    const PdfTool info = RunPdfTool(QStringLiteral("pdfinfo"), {path});
    QVERIFY2(info.ok, qPrintable(info.err));
    QVERIFY(info.out.contains(QStringLiteral("Pages:           %1").arg(result.pages)));
    // Only the valid day gets a grid page; the one in month 13 gets none.
    QCOMPARE(result.gridPagesPerDay, std::vector<int>{1});
    const QStringList pages = PdfPageTexts(path);
    QCOMPARE(pages.size(), result.pages);
    const QString all = Squeezed(pages.mid(0, result.bookletPages).join(QString()));
    // Never cut: the whole of both long titles, wrapped (the word broken where it must be).
    QVERIFY(all.contains(Squeezed(Q(longTitle))));
    QVERIFY(all.contains(Q(longWord)));
    QVERIFY(all.contains(QStringLiteral("Untitledtalk")));
    QVERIFY(all.contains(QStringLiteral("Untitledsession")));
    // The control character is dropped, the stray byte becomes the replacement character, and the
    // line break and tab leave no trace in squeezed text.
    QVERIFY(all.contains(QStringLiteral("Bad\uFFFDNameHere")));
    QVERIFY(!all.contains(QChar(0x01)));
    const int unscheduled = all.indexOf(QStringLiteral("Notscheduled"));
    QVERIFY(unscheduled > 0);
    QVERIFY(all.indexOf(QStringLiteral("Onnodayatall")) > unscheduled);
    QVERIFY(all.indexOf(QStringLiteral("Onthethirteenthmonth")) > unscheduled);
    // One session is in no track; the other is reached only through the day with the invalid
    // month. Both count as unscheduled.
    QCOMPARE(result.unscheduledSessions, size_t(2));

    // Nothing at all still makes a PDF with a page.
    ConferenceDB none;
    for (PdfLayout layout : {PdfLayout::Grid, PdfLayout::Booklet, PdfLayout::Both}) {
        const QString p = Render(none, dir, layout, result);
        QVERIFY(!p.isEmpty());
        QVERIFY(result.pages >= 1);
        QVERIFY(RunPdfTool(QStringLiteral("pdfinfo"), {p}).ok);
        QVERIFY(!PdfPageTexts(p).join(QString()).contains(QStringLiteral("Untitled")));
    }
}

void TestProgrammePdf::paperFollowsTheLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("paper");
    QTest::newRow("United States") << QLocale(QLocale::English, QLocale::UnitedStates) << int(PdfPaper::Letter);
    QTest::newRow("Germany") << QLocale(QLocale::German, QLocale::Germany) << int(PdfPaper::A4);
    // Shares its language with the United States but not its paper, so the choice has to follow
    // the country.
    QTest::newRow("United Kingdom") << QLocale(QLocale::English, QLocale::UnitedKingdom) << int(PdfPaper::A4);
    QTest::newRow("C") << QLocale::c() << int(PdfPaper::A4);
}

void TestProgrammePdf::paperFollowsTheLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(int, paper);
    QCOMPARE(int(PaperForLocale(locale)), paper);
}

// QTEST_MAIN sets up the application object and runs the slots. The moc file is included because a
// class with Q_OBJECT defined in a .cpp file needs its generated code in the same unit.
QTEST_MAIN(TestProgrammePdf)
#include "tst_programmepdf.moc"
