// agendarium import-special: fixed-layout author, paper and poster lists added to a database file.
#include "ConferenceDB.h"
#include "TestFiles.h"
#include "tools/ToolRun.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs the import-special command of agendarium on a small database in a temporary directory and
// checks what it prints, its exit code and what is on disk afterwards. The tests begin with the
// bytes of EmptyDatabase(), call RunAgendarium, and then either load the result through
// ConferenceDB or compare the file byte for byte. The table-driven tests come in pairs: the slot
// ending in _data fills rows, and Qt Test calls its partner once per row. The tests share nothing
// but the fixture files, so they can run in any order.
QString Special(const char* name)
{
    return QStringLiteral(PLENARA_FIXTURES "/special/") + QLatin1String(name);
}

} // namespace

class TestImportSpecial : public QObject
{
    Q_OBJECT

private slots:
    void importsInPlaceAndOnlyOnce()
    {
        // The directory is deleted with its contents when dir goes out of scope, so no file of one
        // test or row is seen by the next.
        QTemporaryDir dir;
        const QString db = dir.filePath("conf.db");
        WriteFile(db, EmptyDatabase());
        // Kept in a variable because the second run below has to be the very same call.
        const QStringList args{
            "import-special",      db,          "--authors",           Special("authors.csv"), "--papers",
            Special("papers.csv"), "--posters", Special("posters.csv")};
        ToolRun r = RunAgendarium(args);
        // QCOMPARE leaves the test at the first mismatch, so standard error comes first: a failing
        // run then shows its message and not just a wrong exit code.
        QCOMPARE(r.err, QString());
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QString("added: 3 affiliations, 3 people, 2 papers, 1 posters\n"));

        ConferenceDB loaded(db.toStdString());
        QVERIFY(loaded.m_bOK);
        // Papers and posters share one table: 2 papers + 1 poster = 3 entries. The count is
        // compared before entries are read by position, since with fewer there would be nothing at
        // positions 1 and 2.
        QCOMPARE(loaded.m_Publications.GetEntryCount(), size_t(3));
        const SciWork* compilers = loaded.m_Publications.GetEntryByPos(1);
        QCOMPARE(compilers->m_Title, std::string("Compilers"));
        // The names are looked up through the loaded database, so this covers the link from the
        // paper to its people as well as the paper's own data.
        QCOMPARE(compilers->GetDisplayAuthors(&loaded), std::string("Grace M Hopper, and Ada Lovelace"));
        QCOMPARE(loaded.m_Publications.GetEntryByPos(2)->GetWorkType(), std::string("Poster"));

        // The bytes after the first import are the reference for the second: finding everything
        // already present must not change even the order or the formatting of the file.
        const std::string once = ReadFile(db);
        r = RunAgendarium(args);
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QString("added: 0 affiliations, 0 people, 0 papers, 0 posters\n"));
        QCOMPARE(ReadFile(db), once);
    }

    // With -o the input stays as it was; a file that is not given imports nothing.
    void outputFileAndMissingLists()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath("conf.db");
        WriteFile(db, EmptyDatabase());
        // Only a paper list is given, so the author IDs in it have nothing to refer to.
        const ToolRun r =
            RunAgendarium({"import-special", db, "--papers", Special("papers.csv"), "-o", dir.filePath("out.db")});
        QCOMPARE(r.code, 0);
        // Without the author file no ID of the two papers is defined (the last value of each line is no author).
        QCOMPARE(r.out,
                 QString("added: 0 affiliations, 0 people, 2 papers, 0 posters\n"
                         "skipped: 0 author lines with more fields than the shortest; 4 author IDs not defined\n"));
        QCOMPARE(ReadFile(db), EmptyDatabase());
        // The result is read from the -o file, which has to be a complete database that loads by
        // itself.
        ConferenceDB out(dir.filePath("out.db").toStdString());
        QVERIFY(out.m_bOK);
        QCOMPARE(out.m_Publications.GetEntryCount(), size_t(2));
        // An author ID that is not defined is left out of the paper; no empty or made-up author
        // takes its place.
        QVERIFY(out.m_Publications.GetEntryByPos(0)->m_Authors.empty());
    }

    // What the window passes over in silence the command line reports: lines and IDs left out, IDs defined twice;
    // an ID beyond the range of int stops the import with its line, and nothing is written.
    void reports_data()
    {
        // The values streamed into a row below must follow the order and the types of these
        // columns: authors, papers, code, out, err.
        QTest::addColumn<QString>("authors");
        QTest::addColumn<QString>("papers");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // The paper line ends in 0, which is not taken as an author. What remains is 1 and 2, both
        // defined, so there is no "skipped" line in the output.
        QTest::newRow("all used") << "1,Ada,,Lovelace,\n2,Charles,,Babbage,\n"
                                  << "Engines,,1,2,0\n"
                                  << 0 << "added: 0 affiliations, 2 people, 1 papers, 0 posters\n"
                                  << "";
        // The first author line has 5 fields, the last one empty, and the second has 6, so the
        // second is skipped. ID 2 is then undefined, and with the 7 that never was defined this
        // makes 2 IDs.
        QTest::newRow("longer author line, undefined ID")
            << "1,Ada,,Lovelace,\n2,Charles,,Babbage,Difference College,Navy Lab\n"
            << "Engines,,1,2,7,0\n"
            << 0
            << "added: 0 affiliations, 1 people, 1 papers, 0 posters\n"
               "skipped: 1 author lines with more fields than the shortest; 2 author IDs not defined\n"
            << "";
        QTest::newRow("duplicate ID") << "1,Ada,,Lovelace,\n\n1,Charles,,Babbage,\n"
                                      << "Engines,,1,0\n"
                                      << 0
                                      << "added: 0 affiliations, 2 people, 1 papers, 0 posters\n"
                                         "duplicate: authors lines 1 and 3 both define author ID 1; line 3 is used\n"
                                      << "";
        // 3000000000 is above 2147483647, the largest 32-bit int. The paper does not use this ID,
        // yet the import still stops, and the valid first line is not imported either. The lines
        // end in CR LF here, which must not disturb the line number.
        QTest::newRow("author ID beyond int") << "1,Ada,,Lovelace,\r\n3000000000,Charles,,Babbage,\r\n"
                                              << "Engines,,1,0\n"
                                              << 65 << ""
                                              << "authors line 2: author ID 3000000000 is beyond the range of int\n"
                                                 "Nothing was imported.\n";
        // One below the smallest 32-bit int, -2147483648, so the lower end of the range is checked
        // too, this time in the paper list and after a valid line.
        QTest::newRow("paper's author ID beyond int")
            << "1,Ada,,Lovelace,\n"
            << "Engines,,1,0\nCompilers,,-2147483649,1,0\n"
            << 65 << ""
            << "papers line 2: author ID -2147483649 is beyond the range of int\nNothing was imported.\n";
        // The upper limit itself, 2147483647, is still accepted, both as a definition and as a
        // reference from the paper.
        QTest::newRow("largest int is an ID") << "2147483647,Ada,,Lovelace,\n"
                                              << "Engines,,2147483647,0\n"
                                              << 0 << "added: 0 affiliations, 1 people, 1 papers, 0 posters\n"
                                              << "";
    }
    void reports()
    {
        // QFETCH declares a local variable and fills it from the column of the same name, so name
        // and type have to match the addColumn call.
        QFETCH(QString, authors);
        QFETCH(QString, papers);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QTemporaryDir dir;
        const QString db = dir.filePath("conf.db");
        WriteFile(db, EmptyDatabase());
        WriteFile(dir.filePath("a.csv"), authors.toStdString());
        WriteFile(dir.filePath("p.csv"), papers.toStdString());
        const ToolRun r = RunAgendarium(
            {"import-special", db, "--authors", dir.filePath("a.csv"), "--papers", dir.filePath("p.csv")});
        QCOMPARE(r.err, err);
        QCOMPARE(r.out, out);
        QCOMPARE(r.code, code);
        // A success must also have changed the file; otherwise a run that prints the right counts
        // without saving would pass.
        if (code != 0)
            QCOMPARE(ReadFile(db), EmptyDatabase());
        else
            QVERIFY(ReadFile(db) != EmptyDatabase());
    }

    // Every failure leaves the database file as it was and names its cause.
    void failures_data()
    {
        QTest::addColumn<QStringList>("args"); // DB and OUT stand for the database and a writable output
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("err");
        QTest::newRow("database does not load")
            << QStringList{"BAD", "--papers", Special("papers.csv")} << 1 << "The database failed to load!";
        // The load and the import succeed here, and the run fails only when it saves, which is why
        // the code is 2 and not 1 or 65.
        QTest::newRow("output cannot be written") << QStringList{"DB", "--papers", Special("papers.csv"), "-o", "NODIR"}
                                                  << 2 << "The database failed to save!";
        // The author list can be read and only the second list is missing. The file must stay
        // unchanged all the same, so nothing may be saved before both are read.
        QTest::newRow("list file missing")
            << QStringList{"DB", "--authors", Special("authors.csv"), "--papers", "MISSING"} << 65 << "cannot read ";
        // The path exists but is a directory, so a mere test for existence would not catch it.
        QTest::newRow("list file is a directory")
            << QStringList{"DB", "--posters", PLENARA_FIXTURES} << 65 << "cannot read ";
        QTest::newRow("no database") << QStringList{"--papers", Special("papers.csv")} << 64 << "usage: agendarium";
        QTest::newRow("unknown option") << QStringList{"DB", "--talks", Special("papers.csv")} << 64
                                        << "usage: agendarium";
    }
    void failures()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, err);
        QTemporaryDir dir;
        const QString db = dir.filePath("conf.db");
        WriteFile(db, EmptyDatabase());
        // The quoted string is never closed, which makes this a file that the loader rejects.
        WriteFile(dir.filePath("bad.db"), "<\"1\" \"unfinished");
        // The anchors limit the replacement to arguments that are exactly the placeholder. Without
        // them the letters "DB" inside a real path, including one put in by an earlier
        // replacement, would be replaced too.
        args.replaceInStrings(QRegularExpression("^DB$"), db);
        args.replaceInStrings(QRegularExpression("^BAD$"), dir.filePath("bad.db"));
        args.replaceInStrings(QRegularExpression("^NODIR$"), dir.filePath("no/such/dir/out.db"));
        args.replaceInStrings(QRegularExpression("^MISSING$"), dir.filePath("missing.csv"));
        args.prepend("import-special");
        const ToolRun r = RunAgendarium(args);
        QCOMPARE(r.code, code);
        // Only the start is compared, because the rest can hold a path in the temporary directory,
        // which differs from run to run.
        QVERIFY2(r.err.startsWith(err), qPrintable(r.err));
        QCOMPARE(ReadFile(db), EmptyDatabase());
        // No output file may be left behind by a failed run. entryList sorts by name, so the
        // expected list has to be in that order.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"bad.db", "conf.db"}));
    }
};

// Makes a main() with a QCoreApplication, so the test needs no display. The .moc file is included
// below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestImportSpecial)
#include "tst_importspecial.moc"
