// The server metadata file: byte-exact round trips, digest case, rejection of damaged or hostile files, and
// saving that never leaves an unreadable file behind.
#include "MD5.h"
#include "MetaDB.h"

#include "TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Fixture(const char* name)
{
    return std::string(PLENARA_FIXTURES "/meta/") + name;
}

const char* kRecordA =
    R"(<"Agendarium Conference 2011" "AC2011" "3" "conf2011.zip" "900150983CD24FB0D6963F7D28E17F72">)";

} // namespace

class TestMetaDB : public QObject
{
    Q_OBJECT
private slots:
    void readsFields();
    void rewritesByteExact_data();
    void rewritesByteExact();
    void rejected_data();
    void rejected();
    void nonHexDigestReadsAsZero();
    void emptyStore();
    void unreadableSources();
    void saveRefusesUnreadableResult();
    void redeployKeepsOthers();
    void localRecords();

private:
    QTemporaryDir m_Dir;
    std::string Temp(const char* name) const { return m_Dir.filePath(QString::fromLatin1(name)).toStdString(); }
};

void TestMetaDB::readsFields()
{
    MetaDB<ServerConferenceFileMD> db(Fixture("two_conferences.db"));
    QVERIFY(db.m_bOK);
    QCOMPARE(db.GetLoadResult(), MetaLoadResult::Loaded);
    QCOMPARE(db.m_Records.size(), size_t(2));
    const ServerConferenceFileMD& a = db.m_Records[0];
    QCOMPARE(a.m_Name, std::string("Agendarium Conference 2011"));
    QCOMPARE(a.m_ShortName, std::string("AC2011"));
    QCOMPARE(a.m_Version, 3);
    QCOMPARE(a.m_FileName, std::string("conf2011.zip"));
    QCOMPARE(a.m_MD5, MD5::ToHash("900150983CD24FB0D6963F7D28E17F72"));
    QCOMPARE(db.m_Records[1].m_Name, std::string("Workshop on \"Quoting\" \\ M\xc3\xbcnchen"));
}

void TestMetaDB::rewritesByteExact_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("upper case, compact") << "two_conferences.db";
    QTest::newRow("lower case digests, line breaks") << "lower_case.db";
}

// Whatever case and spacing the file had, it is written back compactly with upper-case digests.
void TestMetaDB::rewritesByteExact()
{
    QFETCH(QString, input);
    MetaDB<ServerConferenceFileMD> db(Fixture(input.toLatin1().constData()));
    QVERIFY(db.m_bOK);
    const std::string out = Temp("rewritten.db");
    QVERIFY(db.SerializeFile(out));
    QCOMPARE(ReadAll(out), ReadAll(Fixture("two_conferences.db")));
}

void TestMetaDB::rejected_data()
{
    QTest::addColumn<QByteArray>("content"); // the file's bytes, or "@name" for a fixture
    QTest::newRow("format version 2") << QByteArray("@version2.db");
    QTest::newRow("empty digest text") << QByteArray("@empty_digest.db");
    QTest::newRow("31-character digest") << QByteArray(
        R"(<"1" "1" <"C" "S" "0" "c.zip" "900150983CD24FB0D6963F7D28E17F7">>)");
    QTest::newRow("33-character digest") << QByteArray(
        R"(<"1" "1" <"C" "S" "0" "c.zip" "900150983CD24FB0D6963F7D28E17F720">>)");
    QTest::newRow("version not a number") << QByteArray(R"(<"one" "0">)");
    QTest::newRow("version 0") << QByteArray(R"(<"0" "0">)");
    QTest::newRow("version missing") << QByteArray("<>");
    QTest::newRow("empty file") << QByteArray("");
    QTest::newRow("count missing") << QByteArray(R"(<"1">)");
    QTest::newRow("negative count") << QByteArray(R"(<"1" "-1">)");
    QTest::newRow("count larger than the records") << (QByteArray(R"(<"1" "3" )") + kRecordA + ">");
    QTest::newRow("huge count, no records") << QByteArray(R"(<"1" "18446744073709551615">)");
    QTest::newRow("count beyond 64 bits") << QByteArray(R"(<"1" "18446744073709551616">)");
    QTest::newRow("version field not an int")
        << QByteArray(R"(<"1" "1" <"C" "S" "x" "c.zip" "900150983CD24FB0D6963F7D28E17F72">>)");
    QTest::newRow("cut inside a value") << (QByteArray(R"(<"1" "2" )") + kRecordA + R"( <"Work)");
    QTest::newRow("cut after a backslash") << QByteArray(R"(<"1" "1" <"C\)");
}

void TestMetaDB::rejected()
{
    QFETCH(QByteArray, content);
    std::string path;
    if (content.startsWith('@')) {
        path = Fixture(content.mid(1).constData());
    } else {
        path = Temp("rejected.db");
        WriteAll(path, content.toStdString());
    }
    MetaDB<ServerConferenceFileMD> db(path);
    QVERIFY(!db.m_bOK);
    QCOMPARE(db.GetLoadResult(), MetaLoadResult::Damaged);
    // Nothing half-read is left to be written back by mistake.
    QVERIFY(db.m_Records.empty());
    QCOMPARE(db.m_Version, 1);
    // Nor is the file replaced by what did load: every conference in it would be gone.
    const std::string copy = Temp("rejected-copy.db");
    WriteAll(copy, ReadAll(path));
    std::string why;
    QVERIFY(!db.SerializeFile(copy, why));
    QCOMPARE(why, std::string("the metadata file did not load; it is not overwritten"));
    QVERIFY(!db.SerializeFile(copy));
    QCOMPARE(ReadAll(copy), ReadAll(path));
}

// Only the length of the digest text decides; other characters count as 0.
void TestMetaDB::nonHexDigestReadsAsZero()
{
    const std::string path = Temp("nonhex.db");
    WriteAll(path, R"(<"1" "1" <"C" "S" "0" "c.zip" "9001509-3CD24FB0D6963F7D28E17F7x">>)");
    MetaDB<ServerConferenceFileMD> db(path);
    QVERIFY(db.m_bOK);
    QCOMPARE(MD5::ToHexString(db.m_Records.at(0).m_MD5), std::string("900150903CD24FB0D6963F7D28E17F70"));
}

void TestMetaDB::emptyStore()
{
    MetaDB<ServerConferenceFileMD> db;
    QVERIFY(db.m_bOK);
    const std::string path = Temp("empty.db");
    QVERIFY(db.SerializeFile(path));
    QCOMPARE(ReadAll(path), std::string(R"(<"1" "0">)"));
    MetaDB<ServerConferenceFileMD> back(path);
    QVERIFY(back.m_bOK);
    QVERIFY(back.m_Records.empty());
}

// A server directory is outside input: whatever sits at the path, loading ends at once with a clear result.
void TestMetaDB::unreadableSources()
{
    MetaDB<ServerConferenceFileMD> missing(Temp("no-such-Meta.db"));
    QVERIFY(!missing.m_bOK);
    QCOMPARE(missing.GetLoadResult(), MetaLoadResult::Missing);
    QVERIFY(missing.SerializeFile(Temp("no-such-Meta.db"))); // a missing file is simply created

    MetaDB<ServerConferenceFileMD> dir(m_Dir.path().toStdString());
    QCOMPARE(dir.GetLoadResult(), MetaLoadResult::Unreadable);
    QVERIFY(!dir.SerializeFile(Temp("other-Meta.db")));

    // An endless device would otherwise be read forever.
    MetaDB<ServerConferenceFileMD> zero("/dev/zero");
    QCOMPARE(zero.GetLoadResult(), MetaLoadResult::Unreadable);

    // A pipe without a writer would otherwise block.
    const std::string fifo = Temp("fifo.db");
    QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
    MetaDB<ServerConferenceFileMD> pipe(fifo);
    QCOMPARE(pipe.GetLoadResult(), MetaLoadResult::Unreadable);

    // A file far larger than any metadata file is not read into memory (sparse: costs no disk space).
    const std::string big = Temp("big.db");
    WriteAll(big, R"(<"1" "0">)");
    QCOMPARE(::truncate(big.c_str(), static_cast<off_t>(kMaxMetaFileSize) + 1), 0);
    MetaDB<ServerConferenceFileMD> huge(big);
    QVERIFY(!huge.m_bOK);
    QCOMPARE(huge.GetLoadResult(), MetaLoadResult::Unreadable);
}

// A record without a 16-byte digest would be written as a short text, which makes the whole file unreadable for
// every conference in it: such a save is refused and the old file stays.
void TestMetaDB::saveRefusesUnreadableResult()
{
    const std::string path = Temp("refuse.db");
    WriteAll(path, ReadAll(Fixture("two_conferences.db")));
    MetaDB<ServerConferenceFileMD> db(path);
    QVERIFY(db.m_bOK);
    db.m_Records.emplace_back("New", "N", 0, "new.zip", std::vector<unsigned char>{});
    QVERIFY(!db.SerializeFile(path));
    QCOMPARE(ReadAll(path), ReadAll(Fixture("two_conferences.db")));

    db.m_Records.back().m_MD5 = std::vector<unsigned char>(15, 0xAB);
    QVERIFY(!db.SerializeFile(path));
    db.m_Records.back().m_MD5 = std::vector<unsigned char>(16, 0xAB);
    QVERIFY(!db.SerializeFile(Temp("no-such-dir/Meta.db")));
    QVERIFY(db.SerializeFile(path));
    MetaDB<ServerConferenceFileMD> back(path);
    QVERIFY(back.m_bOK);
    QCOMPARE(back.m_Records.size(), size_t(3));
}

// What deployment does: bump one record's version and digest, append another; the rest is kept as it was.
void TestMetaDB::redeployKeepsOthers()
{
    const std::string path = Temp("redeploy.db");
    WriteAll(path, ReadAll(Fixture("two_conferences.db")));
    {
        MetaDB<ServerConferenceFileMD> db(path);
        QVERIFY(db.m_bOK);
        db.m_Records[0].m_Version += 1;
        db.m_Records[0].m_MD5 = MD5::ToHash("0123456789abcdef0123456789ABCDEF");
        db.m_Records.emplace_back("Third", "T3", 0, "third.zip", MD5::ToHash("ffffffffffffffffffffffffffffffff"));
        QVERIFY(db.SerializeFile(path));
    }
    const std::string expected =
        R"(<"1" "3" <"Agendarium Conference 2011" "AC2011" "4" "conf2011.zip" "0123456789ABCDEF0123456789ABCDEF">)"
        " <\"Workshop on \\\"Quoting\\\" \\\\ M\xc3\xbcnchen\" \"WQ\" \"0\" \"wq.zip\" "
        "\"D41D8CD98F00B204E9800998ECF8427E\">"
        R"( <"Third" "T3" "0" "third.zip" "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF">>)";
    QCOMPARE(ReadAll(path), expected);
}

void TestMetaDB::localRecords()
{
    MetaDB<LocalConferenceFileMD> db;
    db.m_Records.emplace_back("Conf", "C", 4);
    QCOMPARE(db.m_Records[0].m_Text, std::string());
    QVERIFY(db.m_Records[0].m_bFlag);
    const std::string path = Temp("local.db");
    QVERIFY(db.SerializeFile(path));
    QCOMPARE(ReadAll(path), std::string(R"(<"1" "1" <"Conf" "C" "4" "" "1">>)"));

    WriteAll(path, R"(<"1" "1" <"Conf" "C" "4" "cache/conf.zip" "0">>)");
    MetaDB<LocalConferenceFileMD> back(path);
    QVERIFY(back.m_bOK);
    QCOMPARE(back.m_Records.at(0).m_Text, std::string("cache/conf.zip"));
    QVERIFY(!back.m_Records.at(0).m_bFlag);

    WriteAll(path, R"(<"1" "1" <"Conf" "C" "4" "" "2">>)");
    QVERIFY(!MetaDB<LocalConferenceFileMD>(path).m_bOK);
}

QTEST_APPLESS_MAIN(TestMetaDB)
#include "tst_metadb.moc"
