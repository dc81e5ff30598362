// Lookup by index through the table's lookup structure must give what a scan of the entries in order gives,
// across every way entries arrive, move and leave: adding, removing one, removing many, loading compact,
// sparse, unordered and duplicated indices.
#include "ConferenceDB.h"

#include <QtTest>

#include <random>

namespace {

// The reference answer is the lowest position holding the index, so the first of several
// duplicates wins: with {4, 2, 4, 2, 6}, index 4 gives 0 and index 2 gives 1.
size_t ScanPos(const AffiliationTable& t, index_t i)
{
    if (i == 0)
        return AffiliationTable::npos;
    for (size_t p = 0; p < t.GetEntryCount(); ++p)
        if (t.GetEntryByPos(p)->GetIndex() == i)
            return p;
    return AffiliationTable::npos;
}

// Covers 0 to upTo, including indices no entry has, and then every entry present, which reaches
// those above upTo.
void CompareWithScan(const AffiliationTable& t, index_t upTo)
{
    for (index_t i = 0; i <= upTo; ++i)
        QCOMPARE(t.GetPosOfIndex(i), ScanPos(t, i));
    for (const Affiliation* a : t.Entries())
        QCOMPARE(t.GetPosOfIndex(a->GetIndex()), ScanPos(t, a->GetIndex()));
}

// For the indices {7, 2} and counter 9 the text is <<"9"> "2" "Affiliation" <"7" "a" "">
// "Affiliation" <"2" "a" "">>.
std::string TableText(const std::vector<index_t>& indices, unsigned int counter)
{
    std::string s = "<<\"" + std::to_string(counter) + "\"> \"" + std::to_string(indices.size()) + "\"";
    for (index_t i : indices)
        s += " \"Affiliation\" <\"" + std::to_string(i) + "\" \"a\" \"\">";
    return s + ">";
}

} // namespace

class TestTableLookup : public QObject
{
    Q_OBJECT

private slots:
    void followsChanges_data()
    {
        QTest::addColumn<std::vector<index_t>>("loaded");
        QTest::addColumn<unsigned int>("counter");
        QTest::newRow("empty") << std::vector<index_t>{} << 0u;
        QTest::newRow("compact") << std::vector<index_t>{1, 2, 3, 5, 8, 9} << 9u;
        QTest::newRow("unordered") << std::vector<index_t>{7, 2, 9, 1} << 9u;
        QTest::newRow("duplicated") << std::vector<index_t>{4, 2, 4, 2, 6} << 6u;
        QTest::newRow("sparse") << std::vector<index_t>{3, 4000000000u, 70000, 5} << 4000000000u;
        QTest::newRow("sparse and duplicated") << std::vector<index_t>{900000, 3, 900000} << 900000u;
    }
    void followsChanges()
    {
        QFETCH(std::vector<index_t>, loaded);
        QFETCH(unsigned int, counter);
        AffiliationTable t;
        const std::string text = TableText(loaded, counter);
        MemoryInStream is(text);
        QVERIFY(t.DeserializeValues(is));
        const index_t upTo = 40;
        CompareWithScan(t, upTo);
        for (index_t i : loaded)
            QCOMPARE(t.GetPosOfIndex(i), ScanPos(t, i));

        // Seeded with the row's counter, so a failing sequence of changes repeats on the next run.
        std::mt19937 rng(counter);
        for (int step = 0; step < 200; ++step) {
            switch (rng() % 4) {
            case 0:
            case 1: {
                Affiliation a("x", "");
                t.AddEntry(a);
                break;
            }
            case 2:
                // Draws from 0 to 40, so index 0 and indices without an entry are tried too.
                t.RemoveEntry(static_cast<index_t>(rng() % (upTo + 1)));
                break;
            default: {
                std::vector<unsigned int> counts(t.GetEntryCount());
                // One count per entry; about one in five becomes 0, which selects entries for
                // removal.
                for (unsigned int& c : counts)
                    c = rng() % 5 != 0;
                t.RemoveWhereZero(counts);
            }
            }
            // Leaves the loop, before this step's comparison, once the generator's last index lies
            // from 40 to 3999999999; with larger values the steps go on.
            if (t.GetGenerator().GetLast() >= upTo && t.GetGenerator().GetLast() < 4000000000u)
                break;
            CompareWithScan(t, upTo);
            // An index above upTo whose entry was removed is met by neither loop of
            // CompareWithScan, so the loaded ones are checked here: once removed, 70000 must give
            // npos.
            for (index_t i : loaded)
                QCOMPARE(t.GetPosOfIndex(i), ScanPos(t, i));
        }
    }
};

QTEST_GUILESS_MAIN(TestTableLookup)
#include "tst_tablelookup.moc"
