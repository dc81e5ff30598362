// agendarium import: accepted papers from the CSV exports of HotCRP, EasyChair and CMT added to a database file.
#include "ConferenceDB.h"
#include "TestFiles.h"
#include "tools/ToolRun.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs the import command of agendarium on sample exports of the three submission systems and
// checks the printed summary, the exit code and the database file. A successful import is loaded
// again through ConferenceDB, which shows that the data survived saving as well as parsing. The
// failure rows use placeholder words for paths, since the temporary directory is known only when a
// row runs; failures() swaps them for real paths before it calls the tool.
QString Export(const char* name)
{
    return QStringLiteral(PLENARA_FIXTURES "/submissions/") + QLatin1String(name);
}

} // namespace

class TestImportSubmissions : public QObject
{
    Q_OBJECT

private slots:
    // The summary on standard output; a second run of the same export adds nothing and leaves the file as it was.
    void hotCrpTwice()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath("conf.db");
        WriteFile(db, EmptyDatabase());
        // Used for both runs, so that the second sees exactly the same input as the first.
        const QStringList args{
            "import", db, "--hotcrp", Export("hotcrp-authors.csv"), "--abstracts", Export("hotcrp-abstracts.csv")};
        ToolRun r = RunAgendarium(args);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.code, 0);
        // A row that cannot be imported does not stop the rest: it is counted and then named with
        // its file and line.
        QCOMPARE(r.out, QString("added: 4 affiliations, 4 people, 3 papers, 0 posters\n"
                                "reused: 0 affiliations, 0 people, 0 publications (0 updated)\n"
                                "skipped: 1 rows\n"
                                "  hotcrp-authors.csv line 7: no paper number\n"));
        ConferenceDB loaded(db.toStdString());
        QVERIFY(loaded.m_bOK);
        // The abstract comes from the second CSV file and contains a line break, which must come
        // through the CSV reader, the saved file and the loader unchanged.
        QCOMPARE(loaded.m_Publications.GetEntryByPos(0)->m_Abstract, std::string("A first line,\nand a second line."));

        const std::string once = ReadFile(db);
        r = RunAgendarium(args);
        QCOMPARE(r.code, 0);
        // Only the first two lines are compared, as the report goes on after them. The 4 people
        // and 3 publications of the first run are now found again instead of being added, and none
        // of them needs an update.
        QVERIFY2(r.out.startsWith("added: 0 affiliations, 0 people, 0 papers, 0 posters\n"
                                  "reused: 0 affiliations, 4 people, 3 publications (0 updated)\n"),
                 qPrintable(r.out));
        // Equal bytes show that reusing entries did not reorder or rewrite anything.
        QCOMPARE(ReadFile(db), once);
    }

    void easyChairToOutput()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath("conf.db");
        WriteFile(db, EmptyDatabase());
        // The option --easychair takes two values, first the author file and then the submission
        // file. Here -o comes before it, so the order of the options is covered as well.
        const ToolRun r = RunAgendarium({"import", db, "-o", dir.filePath("out.db"), "--easychair",
                                         Export("easychair-author.csv"), Export("easychair-submission.csv")});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.startsWith("added: 3 affiliations, 4 people, 2 papers, 1 posters\n"), qPrintable(r.out));
        // The note about the encoding is the last line of the report, so the end of the output is
        // compared and the lines between are left open.
        QVERIFY(r.out.endsWith("note: easychair-author.csv is not valid UTF-8 and was read as Windows-1252\n"));
        QCOMPARE(ReadFile(db), EmptyDatabase());
        ConferenceDB out(dir.filePath("out.db").toStdString());
        QVERIFY(out.m_bOK);
        // The accented letters show that the author file was decoded as the note says and then
        // stored as UTF-8.
        QCOMPARE(out.m_People.GetEntryByPos(2)->GetDisplayName(), std::string("Jos\u00e9 N\u00fa\u00f1ez"));
    }

    // Every failure names its cause and leaves the database file as it was.
    void failures_data()
    {
        QTest::addColumn<QStringList>("args"); // DB, BAD (a database that does not load), NODIR, BADCSV, MISSING
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("err");
        const QString cmt = Export("cmt-export.csv");
        // The header of bad.csv has Paper ID, Paper Title and Authors but no Status, and the
        // message must name both the column and the file.
        QTest::newRow("required column missing") << QStringList{"DB", "--cmt", "BADCSV"} << 65
                                                 << "Nothing was imported: the column \"Status\" is missing in bad.csv";
        // The first file is readable, so this shows that one half of a pair is not imported
        // without the other.
        QTest::newRow("second file missing")
            << QStringList{"DB", "--easychair", Export("easychair-author.csv"), "MISSING"} << 65
            << "Nothing was imported: cannot read ";
        QTest::newRow("database does not load")
            << QStringList{"BAD", "--cmt", cmt} << 1 << "The database failed to load!";
        // The import itself works and the failure comes on saving, hence 2 and not 65.
        QTest::newRow("output cannot be written")
            << QStringList{"DB", "--cmt", cmt, "-o", "NODIR"} << 2 << "The database failed to save!";
        // The same existing file serves both options, so it is the combination that is refused and
        // not a file that cannot be found.
        QTest::newRow("two systems") << QStringList{"DB", "--cmt", cmt, "--hotcrp", cmt} << 64 << "usage: agendarium";
        QTest::newRow("abstracts without HotCRP")
            << QStringList{"DB", "--cmt", cmt, "--abstracts", cmt} << 64 << "usage: agendarium";
        // One value where two are needed: the call is refused as wrong usage before a missing
        // second file can be reported.
        QTest::newRow("EasyChair with one file") << QStringList{"DB", "--easychair", cmt} << 64 << "usage: agendarium";
        QTest::newRow("no system") << QStringList{"DB"} << 64 << "usage: agendarium";
    }
    void failures()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, err);
        QTemporaryDir dir;
        const QString db = dir.filePath("conf.db");
        WriteFile(db, EmptyDatabase());
        WriteFile(dir.filePath("bad.db"), "<\"1\" \"unfinished");
        WriteFile(dir.filePath("bad.csv"), "Paper ID,Paper Title,Authors\n1,T,A B (C)\n");
        // Pairs each placeholder with its path. The directory in the NODIR path does not exist,
        // and missing.csv is never written.
        const std::pair<const char*, QString> names[] = {{"DB", db},
                                                         {"BAD", dir.filePath("bad.db")},
                                                         {"NODIR", dir.filePath("no/such/dir/out.db")},
                                                         {"BADCSV", dir.filePath("bad.csv")},
                                                         {"MISSING", dir.filePath("missing.csv")}};
        // The pattern must match the whole argument. Without ^ and $, BAD would also match inside
        // BADCSV and leave the path of bad.db with "CSV" at its end.
        for (const auto& [name, path] : names)
            args.replaceInStrings(QRegularExpression(QStringLiteral("^%1$").arg(name)), path);
        // Added after the replacement, so the rows hold only what follows the command name.
        args.prepend("import");
        const ToolRun r = RunAgendarium(args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.startsWith(err), qPrintable(r.err));
        QCOMPARE(ReadFile(db), EmptyDatabase());
        // The three files written above are all that may exist, so neither an output file nor a
        // leftover of a failed save goes unnoticed. The names are in the sorted order that
        // entryList returns.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"bad.csv", "bad.db", "conf.db"}));
    }
};

QTEST_GUILESS_MAIN(TestImportSubmissions)
#include "tst_importsubmissions.moc"
