// agendarium import-special: fixed-layout author, paper and poster lists added to a database file.
#include "ConferenceDB.h"
#include "TestFiles.h"
#include "tools/ToolRun.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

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
        QTemporaryDir dir;
        const QString db = dir.filePath("conf.db");
        WriteFile(db, EmptyDatabase());
        const QStringList args{
            "import-special",      db,          "--authors",           Special("authors.csv"), "--papers",
            Special("papers.csv"), "--posters", Special("posters.csv")};
        ToolRun r = RunAgendarium(args);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QString("added: 3 affiliations, 3 people, 2 papers, 1 posters\n"));

        ConferenceDB loaded(db.toStdString());
        QVERIFY(loaded.m_bOK);
        QCOMPARE(loaded.m_Publications.GetEntryCount(), size_t(3));
        const SciWork* compilers = loaded.m_Publications.GetEntryByPos(1);
        QCOMPARE(compilers->m_Title, std::string("Compilers"));
        QCOMPARE(compilers->GetDisplayAuthors(&loaded), std::string("Grace M Hopper, and Ada Lovelace"));
        QCOMPARE(loaded.m_Publications.GetEntryByPos(2)->GetWorkType(), std::string("Poster"));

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
        const ToolRun r =
            RunAgendarium({"import-special", db, "--papers", Special("papers.csv"), "-o", dir.filePath("out.db")});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QString("added: 0 affiliations, 0 people, 2 papers, 0 posters\n"));
        QCOMPARE(ReadFile(db), EmptyDatabase());
        ConferenceDB out(dir.filePath("out.db").toStdString());
        QVERIFY(out.m_bOK);
        QCOMPARE(out.m_Publications.GetEntryCount(), size_t(2));
        QVERIFY(out.m_Publications.GetEntryByPos(0)->m_Authors.empty());
    }

    // Every failure leaves the database file as it was and names its cause.
    void failures_data()
    {
        QTest::addColumn<QStringList>("args"); // DB and OUT stand for the database and a writable output
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("err");
        QTest::newRow("database does not load")
            << QStringList{"BAD", "--papers", Special("papers.csv")} << 1 << "The database failed to load!";
        QTest::newRow("output cannot be written") << QStringList{"DB", "--papers", Special("papers.csv"), "-o", "NODIR"}
                                                  << 2 << "The database failed to save!";
        QTest::newRow("list file missing")
            << QStringList{"DB", "--authors", Special("authors.csv"), "--papers", "MISSING"} << 65 << "cannot read ";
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
        WriteFile(dir.filePath("bad.db"), "<\"1\" \"unfinished");
        args.replaceInStrings(QRegularExpression("^DB$"), db);
        args.replaceInStrings(QRegularExpression("^BAD$"), dir.filePath("bad.db"));
        args.replaceInStrings(QRegularExpression("^NODIR$"), dir.filePath("no/such/dir/out.db"));
        args.replaceInStrings(QRegularExpression("^MISSING$"), dir.filePath("missing.csv"));
        args.prepend("import-special");
        const ToolRun r = RunAgendarium(args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.startsWith(err), qPrintable(r.err));
        QCOMPARE(ReadFile(db), EmptyDatabase());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"bad.db", "conf.db"}));
    }
};

QTEST_GUILESS_MAIN(TestImportSpecial)
#include "tst_importspecial.moc"
