// Floorplan image names come from the database file; only bare names may be joined to the database directory.

#include "FileNames.h"

#include <QTest>

#include <string>

// Runs IsPlainFileName over a table of byte strings and compares its answer with the expected one.
// Accepted names may hold blanks, UTF-8 bytes, a leading dot or inner dots; empty names, "." and
// "..", names with a slash or backslash and names with control characters are refused.
class TestFileNames : public QObject
{
    Q_OBJECT

private slots:
    void plainNames_data();
    void plainNames();
};

void TestFileNames::plainNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("png") << QByteArray("floor0.png") << true;
    QTest::newRow("blank and umlaut") << QByteArray("Erdgeschoss \xc3\xa4.jpg") << true;
    QTest::newRow("dots inside") << QByteArray("a..b.png") << true;
    QTest::newRow("hidden file") << QByteArray(".plan.png") << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("dot") << QByteArray(".") << false;
    QTest::newRow("dot dot") << QByteArray("..") << false;
    QTest::newRow("parent") << QByteArray("../x.png") << false;
    QTest::newRow("absolute") << QByteArray("/etc/passwd") << false;
    QTest::newRow("subdirectory") << QByteArray("plans/x.png") << false;
    QTest::newRow("backslash") << QByteArray("..\\x.png") << false;
    // The length 10 is given because the array would otherwise end at the NUL: five bytes, the NUL
    // and four more.
    QTest::newRow("NUL") << QByteArray("x.png\0.txt", 10) << false;
    QTest::newRow("newline") << QByteArray("x\n.png") << false;
    QTest::newRow("escape") << QByteArray("x\x1b[2J.png") << false;
    QTest::newRow("DEL") << QByteArray("x\x7f.png") << false;
}

void TestFileNames::plainNames()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, plain);
    // Building the string from pointer and length carries an embedded NUL through to the function.
    QCOMPARE(IsPlainFileName(std::string(name.constData(), static_cast<size_t>(name.size()))), plain);
}

QTEST_MAIN(TestFileNames)
#include "tst_filenames.moc"
