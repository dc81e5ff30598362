// The conference database: the file layout, loading with validation, cleanup and the one-pass counts.
#include "model/LoadFailureCases.h"
#include "model/RandomConference.h"
#include "model/RichConference.h"

#include "TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <sstream>

namespace {

const QString kFixtures = QStringLiteral(PLENARA_FIXTURES "/model/");


std::string Text(const ConferenceDB& db)
{
    std::ostringstream os;
    db.Serialize(os);
    return os.str();
}

// Loads `text` through a file, as the editor does.
bool LoadsFromFile(const std::string& text, std::string* savedBack = nullptr)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("c.db");
    WriteFile(path, text);
    ConferenceDB db(path.toStdString());
    if (savedBack && db.m_bOK)
        *savedBack = Text(db);
    return db.m_bOK;
}

// Loads without validating the result: the tables stay as read even when validation fails.
void ReadUnvalidated(ConferenceDB& db, const std::string& text)
{
    MemoryInStream is(text);
    db.DeserializeValues(is);
}

// The per-entry definition of the counts, one per position.
template <typename Table> std::vector<unsigned int> EntryCounts(const Table& t, const ConferenceDB& db)
{
    std::vector<unsigned int> v;
    for (const auto* e : t.Entries())
        v.push_back(e->GetReferenceCount(&db));
    return v;
}

void CompareAllCounts(const ConferenceDB& db)
{
    QCOMPARE(db.GetDayReferenceCounts(), EntryCounts(db.m_Days, db));
    QCOMPARE(db.GetTrackReferenceCounts(), EntryCounts(db.m_Tracks, db));
    QCOMPARE(db.GetTalkReferenceCounts(), EntryCounts(db.m_Talks, db));
    QCOMPARE(db.GetPublicationReferenceCounts(), EntryCounts(db.m_Publications, db));
    QCOMPARE(db.GetPersonReferenceCounts(), EntryCounts(db.m_People, db));
    QCOMPARE(db.GetAffiliationReferenceCounts(), EntryCounts(db.m_Affiliations, db));
    QCOMPARE(db.GetSessionReferenceCounts(), EntryCounts(db.m_Sessions, db));
    QCOMPARE(db.GetRoomReferenceCounts(), EntryCounts(db.m_Rooms, db));
    QCOMPARE(db.GetBuildingReferenceCounts(), EntryCounts(db.m_Buildings, db));
}

// One cleanup pass by its per-entry definition: each table asks every entry for its count.
unsigned int SlowCleanupPass(ConferenceDB& db)
{
    return db.m_Days.RemoveUnusedEntries(&db) + db.m_Tracks.RemoveUnusedEntries(&db) +
           db.m_Talks.RemoveUnusedEntries(&db) + db.m_Publications.RemoveUnusedEntries(&db) +
           db.m_People.RemoveUnusedEntries(&db) + db.m_Affiliations.RemoveUnusedEntries(&db) +
           db.m_Sessions.RemoveUnusedEntries(&db) + db.m_Rooms.RemoveUnusedEntries(&db) +
           db.m_Buildings.RemoveUnusedEntries(&db);
}

std::vector<unsigned int> CleanupUntilDone(ConferenceDB& db)
{
    std::vector<unsigned int> passes;
    do
        passes.push_back(db.RemoveUnusedEntries());
    while (passes.back() != 0);
    return passes;
}

} // namespace

class TestConferenceDB : public QObject
{
    Q_OBJECT

private slots:
    void freshDatabase()
    {
        ConferenceDB db;
        const std::string fresh = "<\"1\" \"Unnamed Conference\" \"UK\" \"\" \"\" \"\" \"\" \"1\" <<\"0\"> \"0\"> "
                                  "<<\"0\"> \"0\"> <<\"0\"> \"0\"> <<\"0\"> \"0\"> <<\"0\"> \"0\"> <<\"0\"> \"0\"> "
                                  "<<\"0\"> \"0\"> <<\"0\"> \"0\"> <<\"0\"> \"0\">>";
        QTemporaryDir dir;
        const QString path = dir.filePath("fresh.db");
        QVERIFY(db.SerializeFile(path.toStdString()));
        QCOMPARE(ReadFile(path), fresh); // nothing before or after the record

        ConferenceDB loaded(path.toStdString());
        QVERIFY(loaded.m_bOK);
        QCOMPARE(loaded.m_Path, path.toStdString());
        QCOMPARE(loaded.m_Name, std::string("Unnamed Conference"));
        QCOMPARE(loaded.m_ShortName, std::string("UK"));
        QVERIFY(loaded.m_bSessionMails);
        QCOMPARE(loaded.m_People.GetEntryCount(), size_t(0));
        QCOMPARE(loaded.m_Buildings.GetEntryCount(), size_t(0));
        QVERIFY(loaded.GetSupportFileList().empty());
    }

    // Every class tag, escapes, line breaks, UTF-8, float formatting and counters with gaps, byte for byte.
    void goldenRoundTrip()
    {
        const std::string golden = ReadFile(kFixtures + "rich.db");
        QVERIFY(!golden.empty());
        ConferenceDB built;
        BuildRichConference(built);
        QVERIFY(built.Validate());
        QTemporaryDir dir;
        const QString path = dir.filePath("rich.db");
        QVERIFY(built.SerializeFile(path.toStdString()));
        QCOMPARE(ReadFile(path), golden);

        ConferenceDB db((kFixtures + "rich.db").toStdString());
        QVERIFY(db.m_bOK);
        QCOMPARE(Text(db), golden);
        QCOMPARE(db.m_Version, 3);
        QCOMPARE(db.m_Name, std::string("Konferenz über \"Beispiele\" \\ 2011"));
        QCOMPARE(db.m_Affiliations.GetEntryByIndex(2)->m_Address, std::string("Musterstraße 1\nBeispielstadt"));
        QCOMPARE(db.m_Buildings.GetEntryByIndex(1)->m_Latitude, 49.2577); // six significant digits survive
        QCOMPARE(db.m_Talks.GetEntryByIndex(4)->m_Start, -5);
        QVERIFY(dynamic_cast<const Keynote*>(db.m_Sessions.GetEntryByIndex(4))->m_bCapstone);
        QCOMPARE(db.m_Sessions.GetEntryByIndex(4)->GetSessionType(), std::string("Capstone"));
        QCOMPARE(db.m_Tracks.GetGenerator().GetLast(), 3u); // counter kept above the last entry
        const std::vector<std::string> kinds = {
            "PaperSession", "PosterSession", "Keynote/Capstone", "Keynote/Capstone", "OrganizedSession",
            "Tutorial",     "Panel",         "Session"};
        for (size_t p = 0; p < kinds.size(); ++p)
            QCOMPARE(db.m_Sessions.GetEntryByPos(p)->GetClassNameViaObject(), kinds[p]);
    }

    // A database of several megabytes goes to its file in pieces; the bytes are those of the record built whole,
    // and they read back to the same record.
    void largeSaveWrittenInPieces()
    {
        ConferenceDB db;
        BuildRichConference(db);
        for (int i = 0; i < 12000; ++i) {
            Affiliation a(std::string(300 + i % 7, char('a' + i % 26)), "\"quoted\" \\ " + std::to_string(i));
            const index_t aff = db.m_Affiliations.AddEntry(a);
            SciPerson p("First" + std::to_string(i), "", "Last", "", "", "", "");
            p.m_Affiliations = {aff, aff};
            db.m_People.AddEntry(p);
        }
        std::string whole = "<";
        db.SerializeValues(whole);
        Serializable::EndSerialization(whole);
        QVERIFY(whole.size() > (3u << 20));
        QTemporaryDir dir;
        const std::string path = dir.filePath("large.db").toStdString();
        QVERIFY(db.SerializeFile(path));
        QVERIFY(ReadAll(path) == whole);
        std::string nested;
        db.Serialize(nested); // the same record nested in an empty string: one leading separator
        QVERIFY(nested == " " + whole);
        ConferenceDB back(path);
        QVERIFY(back.m_bOK);
        QVERIFY(Text(back) == whole);
    }

    // Any valid file saves back in the canonical form, whatever lies outside its quoted values.
    void canonicalForm_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray golden = QByteArray::fromStdString(ReadFile(kFixtures + "rich.db"));
        QTest::newRow("line breaks, tabs, other brackets, words")
            << QByteArray::fromStdString(ReadFile(kFixtures + "rich_loose.db")) << golden;
        QTest::newRow("closing brackets missing") << golden.left(golden.size() - 3) << golden;
        QTest::newRow("no space at all") << QByteArray(golden).replace("\" \"", "\"\"") << golden;
        QByteArray v7 = golden;
        v7[2] = '7';
        QTest::newRow("version 7 kept") << v7 << v7;
    }
    void canonicalForm()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        std::string saved;
        QVERIFY(LoadsFromFile(text.toStdString(), &saved));
        QCOMPARE(saved, expected.toStdString());
    }

    // Each row changes one spot of the golden file; every change must make the load fail.
    void loadFailures_data()
    {
        QTest::addColumn<QByteArrayList>("from");
        QTest::addColumn<QByteArrayList>("to");
        for (const LoadFailureCase& f : LoadFailureCases())
            QTest::newRow(f.name) << f.from << f.to;
    }
    void loadFailures()
    {
        QFETCH(QByteArrayList, from);
        QFETCH(QByteArrayList, to);
        std::string text = ReadFile(kFixtures + "rich.db");
        for (qsizetype k = 0; k < from.size(); ++k) {
            const std::string f = from[k].toStdString();
            const size_t at = text.find(f);
            QVERIFY2(at != std::string::npos && text.find(f, at + 1) == std::string::npos, from[k].constData());
            text.replace(at, f.size(), to[k].toStdString());
        }
        QVERIFY(!LoadsFromFile(text));
    }

    void unorderedUniqueIndicesLoad()
    {
        const std::string text = WithAffiliationAppended(ReadFile(kFixtures + "rich.db"), EarlierAffiliation());
        std::string saved;
        QVERIFY(LoadsFromFile(text, &saved));
        QCOMPARE(saved, text);
    }

    void missingFile()
    {
        QTemporaryDir dir;
        ConferenceDB db(dir.filePath("none.db").toStdString());
        QVERIFY(!db.m_bOK);
    }

    void cleanupCascades()
    {
        {
            // Talks are visited before people: the talk goes, then its only speaker, in one pass.
            ConferenceDB db;
            SciPerson p("P", "", "", "", "", "", "");
            db.m_People.AddEntry(p);
            Talk t("T", {p.GetIndex()}, 0, 0);
            db.m_Talks.AddEntry(t);
            QCOMPARE(CleanupUntilDone(db), (std::vector<unsigned int>{2, 0}));
        }
        {
            // Sessions are visited after talks: the talk survives the pass that removes its session.
            ConferenceDB db;
            PaperTalk t("T", 0, 0);
            db.m_Talks.AddEntry(t);
            PaperSession s("S", 0, 0);
            s.m_Talks = {t.GetIndex()};
            db.m_Sessions.AddEntry(s);
            QCOMPARE(CleanupUntilDone(db), (std::vector<unsigned int>{1, 1, 0}));
            QCOMPARE(db.m_Talks.GetEntryCount(), size_t(0));
        }
        {
            ConferenceDB db;
            WorkDay d(1, 1, 2011);
            db.m_Days.AddEntry(d);
            Building b("B", {0, 0});
            db.m_Buildings.AddEntry(b);
            QCOMPARE(CleanupUntilDone(db), (std::vector<unsigned int>{1, 0}));
            QCOMPARE(db.m_Days.GetEntryCount(), size_t(1)); // days are never cleaned up
        }
        {
            // Emptying the days' track lists frees everything: tracks, sessions, rooms and buildings in the
            // first pass (each counted after the tables before it), the rest in the second.
            ConferenceDB db;
            BuildRichConference(db);
            // No kind of session holds a plain talk, so it is never referenced.
            QCOMPARE(CleanupUntilDone(db), (std::vector<unsigned int>{1, 0}));
            QVERIFY(!db.m_Talks.GetEntryByIndex(4));
            for (WorkDay* d : db.m_Days.Entries())
                d->m_Tracks.clear();
            QCOMPARE(CleanupUntilDone(db), (std::vector<unsigned int>{2 + 8 + 2 + 2, 3 + 2 + 3 + 2, 0}));
            QCOMPARE(db.m_Days.GetEntryCount(), size_t(2));
            QCOMPARE(db.m_People.GetEntryCount() + db.m_Affiliations.GetEntryCount() +
                         db.m_Publications.GetEntryCount() + db.m_Talks.GetEntryCount(),
                     size_t(0));
            QCOMPARE(db.m_People.GetGenerator().GetLast(), 3u);
        }
    }

    // A paper talk may present a publication of either kind; a poster it presents is referenced, so cleanup
    // keeps it and the database stays loadable.
    void cleanupKeepsPosterOfPaperTalk()
    {
        ConferenceDB db;
        BuildRichConference(db);
        PaperTalk pitch("Poster pitch", 700, 710);
        pitch.m_Paper = 2; // the poster
        db.m_Talks.AddEntry(pitch);
        dynamic_cast<PaperSession*>(db.m_Sessions.GetEntryByIndex(1))->m_Talks.push_back(pitch.GetIndex());
        dynamic_cast<PosterSession*>(db.m_Sessions.GetEntryByIndex(2))->m_Posters.clear();
        QVERIFY(db.Validate());
        QCOMPARE(db.m_Publications.GetEntryByIndex(2)->GetReferenceCount(&db), 1u);
        CompareAllCounts(db);
        CleanupUntilDone(db);
        QVERIFY(db.m_Publications.GetEntryByIndex(2));
        QVERIFY(db.Validate());
    }

    // The whole-table counts and cleanup against their per-entry definitions, on randomly linked databases
    // that also hold dangling, zero and repeated references.
    void onePassCountsMatchEntries_data()
    {
        QTest::addColumn<unsigned int>("seed");
        QTest::addColumn<int>("scale");
        for (unsigned int seed = 1; seed <= 12; ++seed)
            QTest::addRow("seed %u", seed) << seed << int(1 + seed % 3);
    }
    void onePassCountsMatchEntries()
    {
        QFETCH(unsigned int, seed);
        QFETCH(int, scale);
        ConferenceDB db;
        BuildRandomConference(db, seed, scale);
        CompareAllCounts(db);

        ConferenceDB slow;
        ReadUnvalidated(slow, Text(db));
        QCOMPARE(Text(slow), Text(db));
        for (;;) {
            const unsigned int removed = db.RemoveUnusedEntries();
            QCOMPARE(removed, SlowCleanupPass(slow));
            QCOMPARE(Text(db), Text(slow));
            CompareAllCounts(db);
            if (removed == 0)
                break;
        }
    }

    // Entries with index 0 or a shared index are refused at load, but the counts of what was read stay exact.
    void countsWithUnusableIndices()
    {
        const std::string text = UnusableIndicesText();
        ConferenceDB db;
        MemoryInStream is(text);
        QVERIFY(!db.DeserializeValues(is));
        QCOMPARE(db.m_People.GetEntryCount(), size_t(3));
        QCOMPARE(db.GetPersonReferenceCounts(), (std::vector<unsigned int>{4, 5, 5}));
        CompareAllCounts(db);
    }

    void supportFileList()
    {
        ConferenceDB db;
        BuildRichConference(db);
        Building third("Third", {0, 0}, {Floorplan("x", "floor1.png", 1), Floorplan("y", "top.jpg", 1)});
        db.m_Buildings.AddEntry(third);
        QCOMPARE(db.GetSupportFileList(), (std::vector<std::string>{"floor0.png", "floor1.png", "top.jpg"}));
    }
};

QTEST_GUILESS_MAIN(TestConferenceDB)
#include "tst_conferencedb.moc"
