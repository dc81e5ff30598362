// The printed day grids read back with pdftotext: every talk of every day is on that day's grid pages (in its block,
// or counted there as "+N more" and listed on the page it names), at the size of a real conference and at the
// large synthetic size.
#include "ConferenceDB.h"
#include "SyntheticConference.h"
#include "print/PdfText.h"
#include "PrintText.h"
#include "ProgrammePdf.h"
#include "DayGridPainter.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <set>

namespace {

// 76 one-hour paper sessions of six 10-minute talks, 456 talks, over four days in four rooms; titles long enough to
// be cut.
void BuildRealSize(ConferenceDB& db)
{
    db.m_Name = "Grid Talks";
    Building hall("Hall", {0, 0});
    db.m_Buildings.AddEntry(hall);
    for (int r = 0; r < 4; ++r) {
        Room room("Room " + std::to_string(r + 1), 0, hall, 0, 0);
        db.m_Rooms.AddEntry(room);
    }
    SciPerson chair("Ada", "", "Quill", "", "", "", "");
    db.m_People.AddEntry(chair);
    int n = 0;
    for (int d = 0; d < 4; ++d) {
        std::vector<index_t> sessions;
        for (int s = 0; s < 19; ++s) {
            const int start = 8 * 60 + (s / 4) * 90;
            std::vector<index_t> talks;
            for (int t = 0; t < 6; ++t, ++n) {
                Talk talk("T" + std::to_string(n) + " Learning sparse structure in high-dimensional models",
                          {chair.GetIndex()}, start + t * 10, start + t * 10 + 10);
                db.m_Talks.AddEntry(talk);
                talks.push_back(talk.GetIndex());
            }
            PaperSession ps("Session " + std::to_string(d) + "." + std::to_string(s), start, start + 60, chair, false,
                            {static_cast<index_t>(s % 4 + 1)}, talks);
            db.m_Sessions.AddEntry(ps);
            sessions.push_back(ps.GetIndex());
        }
        Track track("Track " + std::to_string(d), sessions);
        db.m_Tracks.AddEntry(track);
        WorkDay day(1 + d, 8, 2011, {track.GetIndex()});
        db.m_Days.AddEntry(day);
    }
}

// What a reader looks for: the talk's start and the beginning of its title (in a narrow column, a few letters).
// Letters, digits and colons only, and none of the scripts the test machine's fonts may lack glyphs for (they take
// their room in the line, so they count among the first letters).
constexpr int kPrefix = 3;

QString Reduced(const QString& s)
{
    QString out;
    for (QChar c : s.normalized(QString::NormalizationForm_KC))
        if ((c.isLetterOrNumber() || c == QLatin1Char(':')) && c.unicode() < 0x2E80)
            out += c;
    return out;
}

QString Key(const Talk& t, const ConferenceDB& db)
{
    std::string title = t.m_Title;
    if (auto* pt = dynamic_cast<const PaperTalk*>(&t); pt && title.empty())
        if (const SciWork* w = db.m_Publications.GetEntryByIndex(pt->m_Paper))
            title = w->m_Title;
    const QString clock = PrintClock(t.m_Start);
    return clock + Reduced(Squeezed(PrintText(title)).left(kPrefix));
}

} // namespace

class TestGridTalks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyTalkIsOnTheGridPages_data();
    void everyTalkIsOnTheGridPages();
};

void TestGridTalks::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QFAIL("pdftotext (poppler-utils) is needed: scripts/install-deps.sh installs it");
}

void TestGridTalks::everyTalkIsOnTheGridPages_data()
{
    QTest::addColumn<bool>("large");
    QTest::newRow("456 talks in blocks of six") << false;
    QTest::newRow("synthetic L, 12,000 talks") << true;
}

void TestGridTalks::everyTalkIsOnTheGridPages()
{
    QFETCH(bool, large);
    ConferenceDB db;
    if (large)
        GenerateSyntheticConference(db, SyntheticSizeL());
    else
        BuildRealSize(db);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.pdf"));
    PdfOptions options;
    options.layout = PdfLayout::Grid;
    PdfResult result;
    std::string error;
    QVERIFY2(WriteProgrammePdf(db, path.toStdString(), options, result, error), error.c_str());
    // As laid out: blocks side by side would otherwise have their words interleaved.
    const QStringList pages = PdfPageTexts(path, true);
    QCOMPARE(pages.size(), result.pages);

    // Day by day in calendar order: the keys of its talks, and the text of its pages.
    static const QRegularExpression more(QStringLiteral("\\+(\\d+)(?: more \u2014 see page| more, p\\.| p\\.) (\\d+)"));
    int page = 0, expected = 0, found = 0, counted = 0;
    size_t day = 0;
    for (const auto& [dayIndex, title] : DayGridDays(db)) {
        const WorkDay* d = db.m_Days.GetEntryByIndex(dayIndex);
        if (!PrintDate(d->m_Year, d->m_Month, d->m_Day).isValid())
            continue;
        std::map<QString, int> keys;
        std::set<index_t> seen;
        for (index_t ti : d->m_Tracks)
            if (const Track* track = db.m_Tracks.GetEntryByIndex(ti))
                for (index_t si : track->m_Sessions)
                    if (const Session* s = db.m_Sessions.GetEntryByIndex(si); s && seen.insert(si).second)
                        if (const std::vector<index_t>* list = s->GetTalkList())
                            for (index_t t : *list)
                                if (const Talk* talk = db.m_Talks.GetEntryByIndex(t)) {
                                    ++keys[Key(*talk, db)];
                                    ++expected;
                                }
        QVERIFY(day < result.gridPagesPerDay.size());
        const int first = page, last = page + result.gridPagesPerDay[day++];
        QString text;
        for (; page < last; ++page) {
            text += Reduced(pages[page]);
            // A count in a block names a page of the same day's list.
            QRegularExpressionMatchIterator m = more.globalMatch(pages[page]);
            while (m.hasNext()) {
                const QRegularExpressionMatch hit = m.next();
                const int target = hit.captured(2).toInt();
                QVERIFY2(target > first && target <= last, qPrintable(hit.captured(0)));
                QVERIFY(pages[target - 1].contains(QStringLiteral("talks continued from the grid")));
                counted += hit.captured(1).toInt();
            }
        }
        for (const auto& [key, n] : keys)
            found += std::min(n, static_cast<int>(text.count(key)));
    }
    QCOMPARE(page, result.pages);
    qInfo("%d of %d talks on %d grid pages, %d counted as more", found, expected, result.pages, counted);
    QVERIFY(expected > (large ? 10000 : 450));
    QCOMPARE(found, expected);
    // Blocks of six fit on their day's page without the list at this size.
    if (!large)
        QCOMPARE(result.gridPagesPerDay, (std::vector<int>{1, 1, 1, 1}));
}

QTEST_MAIN(TestGridTalks)
#include "tst_gridtalks.moc"
