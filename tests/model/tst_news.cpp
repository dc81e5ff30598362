// The news store: its record, the visible and unread counts, merging received items, and saving.
#include "NewsDB.h"

#include "RunAs.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <sys/stat.h>

namespace {

NewsItem Item(int index, bool read, bool visible, const std::string& title = "t")
{
    return NewsItem(index, title, "text", 0, 0, 0, 0, read, visible);
}

// Flags of a store as text: one letter per item, upper case when visible, R/U for read/unread, plus the index.
QString Flags(const NewsDB& db)
{
    QStringList l;
    for (const NewsItem& i : db.m_Items)
        l << QStringLiteral("%1%2")
                 .arg(i.m_bVisible ? (i.m_bRead ? 'R' : 'U') : (i.m_bRead ? 'r' : 'u'))
                 .arg(i.m_Index);
    return l.join(' ');
}

// Escaped quotes inside the text; the four kept values at their extremes.
const char* kStore =
    "<\"7\" \"2\" <\"3\" \"Keynote moved\" \"Now in \\\"Hall B\\\" at 10:00\" \"1\" \"2\" \"3\" "
    "\"-4\" \"0\" \"1\"> <\"5\" \"Dinner\" \"\" \"0\" \"0\" \"4294967295\" \"2147483647\" \"1\" \"0\">>";

} // namespace

class TestNews : public QObject
{
    Q_OBJECT
private slots:
    void recordRoundTrip();
    void counts_data();
    void counts();
    void removeByIndex();
    void import();
    void loadFailures_data();
    void loadFailures();
    void save();
    void unreadableFileNotOverwritten();

private:
    QTemporaryDir m_Dir;
    std::string Path(const char* name) const { return m_Dir.filePath(QString::fromLatin1(name)).toStdString(); }
};

// Every field, the four kept values included, reads and writes back byte for byte.
void TestNews::recordRoundTrip()
{
    MemoryInStream is(kStore);
    NewsDB db(is);
    QVERIFY(db.m_bOK);
    QCOMPARE(db.m_Header, 7u);
    QCOMPARE(db.m_Items.size(), size_t(2));
    const NewsItem& k = db.m_Items[0];
    QCOMPARE(k.m_Index, 3u);
    QCOMPARE(k.m_Title, std::string("Keynote moved"));
    QCOMPARE(k.m_Text, std::string("Now in \"Hall B\" at 10:00"));
    QCOMPARE(k.m_Param1, 1u);
    QCOMPARE(k.m_Param3, 3u);
    QCOMPARE(k.m_Param4, -4);
    QVERIFY(!k.m_bRead);
    QVERIFY(k.m_bVisible);
    QCOMPARE(db.m_Items[1].m_Param3, 4294967295u);

    std::string out = "<";
    db.SerializeValues(out);
    Serializable::EndSerialization(out);
    QCOMPARE(out, std::string(kStore));
}

void TestNews::counts_data()
{
    QTest::addColumn<QString>("flags"); // per item: U unread visible, R read visible, u/r hidden
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("unread");
    QTest::addColumn<QList<int>>("visiblePositions");
    QTest::newRow("empty") << "" << 0 << 0 << QList<int>{};
    QTest::newRow("first hidden") << "uRU" << 2 << 1 << QList<int>{1, 2};
    QTest::newRow("hidden unread are not counted") << "uuR" << 1 << 0 << QList<int>{2};
    QTest::newRow("all hidden") << "ru" << 0 << 0 << QList<int>{};
    QTest::newRow("mixed") << "UrUuR" << 3 << 2 << QList<int>{0, 2, 4};
}

void TestNews::counts()
{
    QFETCH(QString, flags);
    QFETCH(int, count);
    QFETCH(int, unread);
    QFETCH(QList<int>, visiblePositions);
    NewsDB db;
    int index = 1;
    for (QChar c : flags)
        db.m_Items.push_back(Item(index++, c.toUpper() == 'R', c.isUpper()));
    QCOMPARE(db.Count(), size_t(count));
    QCOMPARE(db.UnreadCount(), size_t(unread));
    for (int n = 0; n < visiblePositions.size(); ++n)
        QCOMPARE(db.GetVisibleIndex(size_t(n)), std::ptrdiff_t(visiblePositions[n]));
    QCOMPARE(db.GetVisibleIndex(size_t(visiblePositions.size())), std::ptrdiff_t(-1));
    QCOMPARE(db.GetVisibleIndex(size_t(-1)), std::ptrdiff_t(-1));
}

void TestNews::removeByIndex()
{
    NewsDB db;
    for (int i : {4, 9, 4, 2})
        db.m_Items.push_back(Item(i, false, true));
    db.RemoveNewsItemWithIndex(4);
    QCOMPARE(Flags(db), QStringLiteral("U9 U4 U2"));
    db.RemoveNewsItemWithIndex(7);
    QCOMPARE(Flags(db), QStringLiteral("U9 U4 U2"));
}

// Only items with a new index come in, unread; an item already present is not replaced even if it changed.
void TestNews::import()
{
    NewsDB mine;
    mine.m_Items.push_back(Item(1, true, true, "old title"));
    mine.m_Items.push_back(Item(2, true, false));

    NewsDB received;
    received.m_Header = 42;
    received.m_Items.push_back(Item(1, false, true, "new title"));
    received.m_Items.push_back(Item(3, true, false));
    received.m_Items.push_back(Item(4, true, true));
    received.m_Items.push_back(Item(4, true, true, "same index twice"));

    QVERIFY(mine.Import(received));
    QCOMPARE(Flags(mine), QStringLiteral("R1 r2 u3 U4"));
    QCOMPARE(mine.m_Items[0].m_Title, std::string("old title"));
    QCOMPARE(mine.m_Items[3].m_Title, std::string("t"));
    QCOMPARE(mine.m_Header, 0u);
    // The received store is left as it was.
    QVERIFY(received.m_Items[2].m_bRead);

    QVERIFY(!mine.Import(received));
    QVERIFY(!mine.Import(mine));
    QCOMPARE(mine.m_Items.size(), size_t(4));
}

void TestNews::loadFailures_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::newRow("missing file") << QByteArray();
    QTest::newRow("read flag 2") << QByteArray(R"(<"0" "1" <"1" "a" "b" "0" "0" "0" "0" "2" "1">>)");
    QTest::newRow("second item cut") << QByteArray(R"(<"0" "2" <"1" "a" "b" "0" "0" "0" "0" "0" "1"> <"2" "a)");
    QTest::newRow("negative kept value") << QByteArray(R"(<"0" "1" <"1" "a" "b" "-1" "0" "0" "0" "0" "1">>)");
}

// A store that fails to load keeps nothing half-read.
void TestNews::loadFailures()
{
    QFETCH(QByteArray, content);
    const std::string path = Path("load.db");
    std::remove(path.c_str());
    if (!content.isEmpty())
        WriteAll(path, content.toStdString());
    NewsDB db(path);
    QVERIFY(!db.m_bOK);
    QVERIFY(db.m_Items.empty());
    QCOMPARE(db.m_Path, path);

    const std::string text = content.toStdString();
    MemoryInStream is(text);
    NewsDB fromStream(is);
    QVERIFY(!fromStream.m_bOK);
    QVERIFY(fromStream.m_Items.empty());

    // The next save cannot drop the items that the file may still hold: a damaged file is kept aside first.
    db.m_Items.push_back(Item(9, false, true));
    QVERIFY(db.Save());
    QVERIFY(ReadAll(path).find("<\"9\"") != std::string::npos);
    if (content.isEmpty()) {
        QCOMPARE(db.LoadProblem(), std::string());
    } else {
        QCOMPARE(ReadAll(path + ".damaged"), text);
        QCOMPARE(db.LoadProblem(), path + " did not read and was kept as " + path + ".damaged");
    }
    std::remove((path + ".damaged").c_str());
}

// A store whose file cannot be opened refuses to save over it.
void TestNews::unreadableFileNotOverwritten()
{
    if (!CanRunAsNobody())
        QSKIP("needs root to act as an ordinary user");
    const std::string path = Path("private.db");
    WriteAll(path, kStore);
    QVERIFY(::chmod(m_Dir.path().toLocal8Bit().constData(), 0777) == 0);
    QVERIFY(::chown(path.c_str(), kNobody, kNogroup) == 0 && ::chmod(path.c_str(), 0200) == 0);
    const int rc = RunAsNobody([&] {
        NewsDB db(path);
        if (db.m_bOK || db.LoadProblem() != "cannot read the file " + path + ": Permission denied")
            return 1;
        db.m_Items.push_back(Item(9, false, true));
        return db.Save() ? 2 : 0;
    });
    QCOMPARE(rc, 0);
    QCOMPARE(ReadAll(path), std::string(kStore));
}

void TestNews::save()
{
    NewsDB memory;
    memory.m_Items.push_back(Item(1, false, true));
    QVERIFY(!memory.Save()); // no path

    const std::string path = Path("news.db");
    WriteAll(path, kStore);
    NewsDB db(path);
    QVERIFY(db.m_bOK);
    db.m_Items[0].m_bRead = true;
    db.RemoveNewsItemWithIndex(5);
    QVERIFY(db.Save());
    QCOMPARE(ReadAll(path), std::string("<\"7\" \"1\" <\"3\" \"Keynote moved\" \"Now in \\\"Hall B\\\" at 10:00\" "
                                        "\"1\" \"2\" \"3\" \"-4\" \"1\" \"1\">>"));

    db.m_Path = Path("no-such-dir/news.db");
    QVERIFY(!db.Save());
}

QTEST_APPLESS_MAIN(TestNews)
#include "tst_news.moc"
