// A database whose in-place save was killed: the tool names the copy it left and puts it back.
#include "KilledSave.h"
#include "TestFiles.h"
#include "tools/ToolRun.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Checks how the tool deals with a database whose in-place save broke off. One test kills a real
// save and then runs check, recover and check again on the same directory; the others give recover
// the cases it must refuse and wrong numbers of arguments. Listings of the directory show whether
// a copy was left, removed or added, so this filter takes in hidden files: the copy's name begins
// with a dot.
const auto kAll = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

std::string Fixture(const char* name)
{
    return ReadAll(std::string(PLENARA_FIXTURES "/db/") + name);
}

} // namespace

class TestRecover : public QObject
{
    Q_OBJECT

private slots:
    // The whole way: a save onto a hard-linked database killed halfway, the failed check naming the copy, the
    // recovery putting the old content back into both names, and no copy left. A name too long for the copy's
    // marks gets a shorter copy beside it all the same.
    void killedSaveIsRecovered_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("short name") << "conf.db";
        QTest::newRow("name of 250 bytes") << QString(247, 'c') + ".db";
    }
    void killedSaveIsRecovered()
    {
        QFETCH(QString, name);
        QTemporaryDir tmp;
        QTemporaryDir tmpdir; // where copies used to be stranded
        qputenv("TMPDIR", tmpdir.path().toLocal8Bit());
        const QString dir = tmp.path();
        const QString file = dir + "/" + name;
        const std::string path = file.toStdString();
        const std::string old = Fixture("small-valid.db");
        WriteAll(path, old);
        QVERIFY(::link(path.c_str(), (dir + "/second.db").toLocal8Bit().constData()) == 0);
        const std::string next = Fixture("cleanup-cascade.db");
        QVERIFY(KillSaveWhileWriting(path, next.substr(0, next.size() / 2)));
        const QStringList entries = QDir(dir).entryList(kAll);
        qunsetenv("TMPDIR");
        QCOMPARE(QDir(tmpdir.path()).entryList(kAll), QStringList());
        QCOMPARE(entries.size(), 3);
        const QString backup = dir + "/" + entries[0];
        QVERIFY2(entries[0].startsWith("." + name.left(200)) && entries[0].contains(".~bak"), qPrintable(entries[0]));

        ToolRun r = RunAgendarium({"check", file});
        QCOMPARE(r.code, 1);
        const QStringList lines = r.err.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QString("The database failed to load!"));
        QCOMPARE(lines[2],
                 QString("A save of this file did not finish; the content from before it is kept in %1.").arg(backup));
        QCOMPARE(lines[3], QString("\"agendarium recover %1\" puts it back.").arg(file));

        r = RunAgendarium({"recover", file});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.out, QString("%1 was put back from %2.\n").arg(file, backup));
        QCOMPARE(r.code, 0);
        QCOMPARE(ReadAll(path), old);
        QCOMPARE(ReadFile(dir + "/second.db"), old); // still one file with two names
        QCOMPARE(QDir(dir).entryList(kAll), (QStringList{name, "second.db"}));
        QCOMPARE(RunAgendarium({"check", file}).code, 0);
    }

    // What recover refuses, or cannot do, leaves every file as it was.
    void recoverRefuses_data()
    {
        QTest::addColumn<QByteArray>("file"); // "DIR" makes the database path a directory
        QTest::addColumn<QByteArray>("backup");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("err"); // %1 stands for the database path
        const QByteArray valid = QByteArray::fromStdString(Fixture("small-valid.db"));
        // The first half of a valid file does not load. It serves both as the damaged database and
        // as a useless copy.
        const QByteArray broken = valid.left(valid.size() / 2);
        QTest::newRow("the file loads") << valid << broken << 3 << "%1 loads; there is nothing to recover.\n";
        // An empty backup means that no copy is put in the directory. The next row expects the
        // same words, because a copy that does not load counts as none.
        QTest::newRow("no copy") << broken << QByteArray() << 3 << "No copy of %1 from an unfinished save was found.\n";
        QTest::newRow("a copy that does not load")
            << broken << broken << 3 << "No copy of %1 from an unfinished save was found.\n";
        // The copy is good here, so recover gets as far as writing and fails there, with 2 instead
        // of the 3 of the refusals.
        QTest::newRow("the file cannot be written")
            << QByteArray("DIR") << valid << 2 << "The database failed to save!\n%1 is a directory\n";
    }
    void recoverRefuses()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, backup);
        QFETCH(int, code);
        QFETCH(QString, err);
        QTemporaryDir tmp;
        const QString path = tmp.filePath("conf.db");
        if (file == "DIR")
            QVERIFY(QDir(tmp.path()).mkdir("conf.db"));
        else
            WriteFile(path, file.toStdString());
        // The name has the form found in killedSaveIsRecovered: a dot, the database's file name,
        // ".~bak" and a tail.
        if (!backup.isEmpty())
            WriteFile(tmp.filePath(".conf.db.~bakAbc123"), backup.toStdString());
        // Taken once everything is set up, so the comparison after the run notices a deleted copy
        // as well as a new file.
        const QStringList before = QDir(tmp.path()).entryList(kAll);

        const ToolRun r = RunAgendarium({"recover", path});
        QCOMPARE(r.code, code);
        QCOMPARE(r.err, err.arg(path));
        QCOMPARE(r.out, QString());
        QCOMPARE(QDir(tmp.path()).entryList(kAll), before);
        // A directory has no content to compare; for that row the listing is the whole check.
        if (file != "DIR")
            QCOMPARE(ReadFile(path), file.toStdString());
    }

    void usage()
    {
        // recover takes exactly one path, so none and two are both wrong usage. The names need no
        // files behind them.
        QCOMPARE(RunAgendarium({"recover"}).code, 64);
        QCOMPARE(RunAgendarium({"recover", "a.db", "b.db"}).code, 64);
        // The line break in the expected text shows that the synopsis ends after DB.
        QVERIFY(RunAgendarium({"--help"}).out.contains("  agendarium recover DB\n"));
    }
};

QTEST_MAIN(TestRecover)
#include "tst_recover.moc"
