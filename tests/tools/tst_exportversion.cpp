// The schedule XML's and JSON's version: a digest of the content unless the organizer names the release
// (--version), e.g. the deployed version that the change log names.
#include "ConferenceDB.h"
#include "TestFiles.h"
#include "tools/ToolRun.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TestExportVersion : public QObject
{
    Q_OBJECT

private slots:
    void version()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath("demo.db"), out = dir.filePath("s.xml");
        QCOMPARE(RunAgendarium({"demo", db}).code, 0);
        QCOMPARE(RunAgendarium({"export", db, out}).code, 0);
        const QString digest = QString::fromStdString(ReadFile(out));
        QVERIFY2(QRegularExpression("\n  <version>[0-9A-F]{12}</version>\n").match(digest).hasMatch(),
                 qPrintable(digest.left(300)));
        QCOMPARE(RunAgendarium({"export", db, out, "--version", "3 <final>"}).code, 0);
        QVERIFY(QString::fromStdString(ReadFile(out)).contains("\n  <version>3 &lt;final&gt;</version>\n"));
        // The JSON carries the same version, escaped for JSON.
        const QString json = dir.filePath("s.json");
        QCOMPARE(RunAgendarium({"export", db, json, "--version", "3 \"final\""}).code, 0);
        QVERIFY(QString::fromStdString(ReadFile(json)).contains("\n    \"version\": \"3 \\\"final\\\"\",\n"));
    }
};

QTEST_GUILESS_MAIN(TestExportVersion)
#include "tst_exportversion.moc"
