// agendarium dedupe: the spelling variants of an import listed with the entry each group keeps, and merged on
// request.
#include "ConferenceDB.h"
#include "TestFiles.h"
#include "tools/ToolRun.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The fixture root is a string literal from the build, pasted to the literal after it, so
// PLENARA_FIXTURES must stay a quoted macro.
QString Dedupe(const char* name)
{
    return QStringLiteral(PLENARA_FIXTURES "/dedupe/") + QLatin1String(name);
}

// Compared as one string, so the order of groups, the double space in "University  of Oxford" and
// the singular or plural of "reference" all count. Every group here merges exactly one spelling,
// which gives the 7 affiliations and 1 person that the merge test expects to lose.
const QString kListing =
    "affiliations: 7 groups\n"
    "  keep \"MILA\" (1 reference); merge \"Mila\" (1 reference)\n"
    "  keep \"Université de Montréal\" (1 reference); merge \"Universite de Montreal\" (1 reference)\n"
    "  keep \"DeepMind\" (3 references); merge \"Deepmind\" (1 reference)\n"
    "  keep \"University of Oxford\" (1 reference); merge \"University  of Oxford\" (1 reference)\n"
    "  keep \"ETH Zürich\" (1 reference); merge \"ETH Zurich\" (1 reference)\n"
    "  keep \"Carnegie Mellon University\" (1 reference); merge \"Carnegie-Mellon University\" (1 reference)\n"
    "  keep \"INRIA\" (1 reference); merge \"Inria\" (1 reference)\n"
    "people: 1 group\n"
    "  keep \"Yoshua Bengio\" (2 references); merge \"Yoshua Bengio\" (1 reference)\n";

} // namespace

// Each test builds its database in a temporary directory of its own, runs the tool through
// RunAgendarium and then checks exit code, output and the files left behind. A failed QCOMPARE or
// QVERIFY leaves the test function at once, so later steps can rely on earlier ones.
class TestDedupe : public QObject
{
    Q_OBJECT

private slots:
    void listsThenMerges()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath("conf.db");
        // The import has no -o and changes conf.db itself, so the file has to exist as a loadable
        // database first.
        WriteFile(db, EmptyDatabase());
        ToolRun r =
            RunAgendarium({"import-special", db, "--authors", Dedupe("authors.csv"), "--papers", Dedupe("papers.csv")});
        QCOMPARE(r.code, 0);
        // The bytes after the import are the reference for both later runs: neither the plain
        // listing nor a merge sent elsewhere with -o may change them.
        const std::string imported = ReadFile(db);

        r = RunAgendarium({"dedupe", db});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, kListing);
        QCOMPARE(ReadFile(db), imported); // a listing writes nothing

        const QString out = dir.filePath("merged.db");
        // With -o the merged database goes to a second file. The listing is printed just as
        // without --apply, and the summary line follows it.
        r = RunAgendarium({"dedupe", db, "--apply", "-o", out});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, kListing + "merged: 7 affiliations, 1 people\n");
        QCOMPARE(ReadFile(db), imported);
        ConferenceDB merged(out.toStdString());
        QVERIFY(merged.m_bOK);
        ConferenceDB before(db.toStdString());
        // Seven groups with one merged spelling each take away seven entries; the kept spelling
        // stays in the count.
        QCOMPARE(merged.m_Affiliations.GetEntryCount(), before.m_Affiliations.GetEntryCount() - 7);
        QCOMPARE(merged.m_People.GetEntryCount(), before.m_People.GetEntryCount() - 1);

        // In place; a second run finds nothing more.
        r = RunAgendarium({"dedupe", out, "--apply"});
        QCOMPARE(r.code, 0);
        // With nothing to merge the headings and the summary are still printed, with zero counts,
        // and the run succeeds.
        QCOMPARE(r.out, QString("affiliations: 0 groups\npeople: 0 groups\nmerged: 0 affiliations, 0 people\n"));
    }

    // The most referenced spelling has no e-mail address and the other one has: the merged entry keeps it. Two
    // people of one office address are listed as a question and stay two.
    void keepsDataAndAsksAboutSharedAddresses()
    {
        ConferenceDB db;
        SciPerson kept("Maria", "", "Garcia", "", "", "", "");
        SciPerson spelt("María", "", "García", "maria@uni.example", "", "maria.jpg", "");
        SciPerson bob("Bob", "", "Ray", "office@uni.example", "", "", "");
        SciPerson cy("Cy", "", "Cole", "office@uni.example", "", "", "");
        // The spelling to be merged goes in before the one to be kept, so keeping simply the first
        // entry of a group would fail the test. The entries are added before the paper is built,
        // because its author list needs their indexes.
        for (SciPerson* p : {&spelt, &kept, &bob, &cy})
            db.m_People.AddEntry(*p);
        // The only references in the database: one for Maria and one for Bob. María and Cy have
        // none, which decides who is kept and gives the counts in the listing.
        Paper paper("P", "", "", "", "", {kept.GetIndex(), bob.GetIndex()});
        db.m_Publications.AddEntry(paper);
        std::string bytes;
        db.Serialize(bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath("conf.db");
        WriteFile(path, bytes);

        const QString listing =
            "affiliations: 0 groups\n"
            "people: 1 group\n"
            "  keep \"Maria Garcia\" (1 reference); merge \"María García <maria@uni.example>\" (0 references)\n"
            "people who share an e-mail address but not a name, never merged here: 1 group\n"
            "  \"Bob Ray <office@uni.example>\" (1 reference), \"Cy Cole <office@uni.example>\" (0 references)\n";
        // Without -o the merge is written back to the input path, which is loaded again below.
        ToolRun r = RunAgendarium({"dedupe", path, "--apply"});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, listing + "merged: 0 affiliations, 1 people\n");
        ConferenceDB merged(path.toStdString());
        QVERIFY(merged.m_bOK);
        // Four people less the one merged spelling. Merging Bob and Cy over their shared address
        // would give two.
        QCOMPARE(merged.m_People.GetEntryCount(), size_t(3));
        // The kept entry is looked up by its old index, since the paper refers to it by that
        // number. Its own name wins, while the e-mail address and picture it lacked come from the
        // merged spelling.
        const SciPerson* maria = merged.m_People.GetEntryByIndex(kept.GetIndex());
        QVERIFY(maria);
        QCOMPARE(maria->m_LastName, std::string("Garcia"));
        QCOMPARE(maria->m_Email, std::string("maria@uni.example"));
        QCOMPARE(maria->m_PictureURL, std::string("maria.jpg"));
        QVERIFY(merged.m_People.GetEntryByIndex(bob.GetIndex()) && merged.m_People.GetEntryByIndex(cy.GetIndex()));
    }

    void failures_data()
    {
        // DB, BAD and NODIR stand for paths in a temporary directory that does not exist yet when
        // the rows are made; failures() puts the real paths in.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("err");
        QTest::newRow("database does not load") << QStringList{"dedupe", "BAD"} << 1 << "The database failed to load!";
        QTest::newRow("output cannot be written")
            << QStringList{"dedupe", "DB", "--apply", "-o", "NODIR"} << 2 << "The database failed to save!";
        // An option alone does not count as the database argument, so this ends as wrong usage
        // with 64, not as a failed load with 1.
        QTest::newRow("no database") << QStringList{"dedupe", "--apply"} << 64 << "usage: agendarium";
    }
    void failures()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, err);
        QTemporaryDir dir;
        const QString db = dir.filePath("conf.db");
        WriteFile(db, EmptyDatabase());
        // The file exists but breaks off inside a quoted string, so the load fails on its content
        // and not on a missing file.
        WriteFile(dir.filePath("bad.db"), "<\"1\" \"unfinished");
        // The anchors limit the replacement to whole arguments, so a path already put in is not
        // changed by a later pattern.
        args.replaceInStrings(QRegularExpression("^DB$"), db);
        args.replaceInStrings(QRegularExpression("^BAD$"), dir.filePath("bad.db"));
        args.replaceInStrings(QRegularExpression("^NODIR$"), dir.filePath("no/such/dir/out.db"));
        const ToolRun r = RunAgendarium(args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.startsWith(err), qPrintable(r.err));
        // Holds for every row, including the one where --apply did its work but could not save the
        // result.
        QCOMPARE(ReadFile(db), EmptyDatabase());
    }
};

QTEST_GUILESS_MAIN(TestDedupe)
#include "tst_dedupe.moc"
