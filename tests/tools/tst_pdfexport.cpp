// `agendarium export DB OUT.pdf`: options, exit codes, and that it runs without a display while the tool's other
// commands never need Qt Gui at all.
#include "print/PdfText.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Result of one run of the tool. The code stays -1 when the run gives no exit code of its own, so
// it can never equal a code that a test expects.
struct Run
{
    int code = -1;
    QString out, err;
};

// `platform`: the QT_QPA_PLATFORM the tool sees; empty for none. No display is ever offered.
Run Agendarium(const QStringList& args, const QString& platform = QString())
{
    // The child starts from the environment of the test itself, minus the three variables that
    // could lead it to a display. The requested platform goes in after the removal, or it would be
    // taken out again.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    if (!platform.isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(AGENDARIUM_EXE), args);
    Run r;
    // waitForFinished is false after 120 seconds and also when the tool could not be started.
    // exitCode() means something only after a normal exit, so a crash returns here as well, with
    // both texts left empty.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// A file that cannot be opened gives an empty array, so a check for the PDF signature fails on a
// missing file too.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The tests share one temporary folder and the demo database in it, which they only read. Each
// test and each data row therefore writes to a file name of its own; a reused name could make the
// checks that no file exists fail.
class TestPdfExport : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the other tests. If a check fails here, Qt Test runs none of them, so they can
    // rely on m_Db.
    void initTestCase()
    {
        QVERIFY(m_Dir.isValid());
        m_Db = m_Dir.filePath(QStringLiteral("demo.db"));
        QCOMPARE(Agendarium({QStringLiteral("demo"), m_Db}).code, 0);
    }

    // "code" is the exact exit code, while "message" need only occur somewhere in the error
    // output.
    void exitCodes_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("out");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("booklet and grid") << QStringList() << "a.pdf" << 0 << "";
        QTest::newRow("upper-case extension") << QStringList() << "b.PDF" << 0 << "";
        QTest::newRow("format named") << QStringList{"--format", "pdf", "--layout", "grid"} << "c.out" << 0 << "";
        QTest::newRow("letter booklet") << QStringList{"--layout", "booklet", "--paper", "letter"} << "d.pdf" << 0
                                        << "";
        QTest::newRow("unknown layout") << QStringList{"--layout", "poster"} << "e.pdf" << 64
                                        << "unknown layout: poster (use grid, booklet or both)";
        QTest::newRow("unknown paper") << QStringList{"--paper", "a5"} << "f.pdf" << 64
                                       << "unknown paper: a5 (use a4 or letter)";
        // Ignored options are no failure: the exit code stays 0, and both warnings must follow
        // each other directly in this order, since they are looked for as one text.
        QTest::newRow("time zone and day change are ignored for the PDF")
            << QStringList{"--tz", "Europe/Berlin", "--day-change", "04:00"} << "g.pdf" << 0
            << "warning: --tz does not apply to PDF (it prints the database's own times); ignored.\n"
               "warning: --day-change does not apply to PDF (it prints the database's own times); ignored.\n";
        QTest::newRow("layout is no option of XML")
            << QStringList{"--layout", "grid"} << "h.xml" << 64 << "usage: agendarium";
        QTest::newRow("a directory in the way") << QStringList() << "." << 2 << "The export could not be written!";
    }

    void exitCodes()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, out);
        QFETCH(int, code);
        QFETCH(QString, message);
        // "." is written as <dir>/. : a directory.
        const QString path = m_Dir.filePath(out);
        // The booklet is expected unless the options name the grid. Without options both layouts
        // are printed, so this is true; with "--layout grid" it is false and the hint about
        // unscheduled sessions must be absent.
        const bool booklet = !options.contains(QStringLiteral("grid"));
        // The path "." has no ending that tells the format, so that row names it.
        const Run r = Agendarium(QStringList{QStringLiteral("export"), m_Db, path} + options +
                                 (out == QLatin1String(".") ? QStringList{"--format", "pdf"} : QStringList()));
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // A failed export must leave no file behind. The row "." is exempt because its path is the
        // test folder, which exists anyway.
        if (code != 0) {
            if (out != QLatin1String("."))
                QVERIFY(!QFile::exists(path));
            return;
        }
        QVERIFY(ReadAll(path).startsWith("%PDF-"));
        // The page count is read back from the file, so the number the tool reports is compared
        // with what it wrote.
        const QStringList pages = PdfPageTexts(path);
        QCOMPARE(r.out, QStringLiteral("Exported %1 pages.\n").arg(pages.size()));
        // The demo has a session on no day; the booklet lists it.
        QCOMPARE(r.err.contains(QStringLiteral("listed under \"Not scheduled\"")), booklet);
        QVERIFY(pages.join(QString()).contains(QStringLiteral("Orrery Symposium 2011")));
    }

    void databaseThatDoesNotLoad()
    {
        const QString broken = m_Dir.filePath(QStringLiteral("broken.db"));
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<\"1\" \"x\"");
        // Closing flushes the text to disk before the tool opens the file.
        f.close();
        const QString out = m_Dir.filePath(QStringLiteral("broken.pdf"));
        const Run r = Agendarium({QStringLiteral("export"), broken, out});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(QStringLiteral("The database failed to load!")));
        QVERIFY(!QFile::exists(out));
    }

    // Without QT_QPA_PLATFORM the tool picks the offscreen platform itself; the other commands never start Qt Gui,
    // so a platform that cannot start (no display for xcb) does not touch them.
    void runsWithoutADisplay()
    {
        const QString out = m_Dir.filePath(QStringLiteral("headless.pdf"));
        Run r = Agendarium({QStringLiteral("export"), m_Db, out});
        QCOMPARE(r.code, 0);
        // Having pdfinfo read the result shows that the file is whole, beyond its first bytes.
        QVERIFY(RunPdfTool(QStringLiteral("pdfinfo"), {out}).ok);

        r = Agendarium({QStringLiteral("check"), m_Db}, QStringLiteral("xcb"));
        QCOMPARE(r.code, 0);
        r = Agendarium({QStringLiteral("export"), m_Db, m_Dir.filePath(QStringLiteral("headless.json"))},
                       QStringLiteral("xcb"));
        QCOMPARE(r.code, 0);
    }

    void replacesAnOldFile()
    {
        const QString out = m_Dir.filePath(QStringLiteral("old.pdf"));
        QFile f(out);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old content");
        f.close();
        const Run r =
            Agendarium({QStringLiteral("export"), m_Db, out, QStringLiteral("--layout"), QStringLiteral("grid")});
        QCOMPARE(r.code, 0);
        // The signature must stand at the very start, so the new content has replaced "old
        // content" and was not appended to it.
        QVERIFY(ReadAll(out).startsWith("%PDF-"));
    }

private:
    QTemporaryDir m_Dir;
    QString m_Db;
};

// The test itself needs only a QCoreApplication, so it too runs without a display.
QTEST_GUILESS_MAIN(TestPdfExport)
#include "tst_pdfexport.moc"
