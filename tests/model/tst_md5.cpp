// MD5: the reference test values, chunked feeding, file digests from an offset, and the hexadecimal text.
#include "MD5.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fstream>

namespace {

std::string Hex(const std::vector<unsigned char>& d)
{
    return MD5::ToHexString(d);
}

// Hashes the whole string with a single Update, which makes it the yardstick for the chunked and
// file tests. The length is passed as an unsigned int, so the data must stay below 4 GiB.
std::vector<unsigned char> Digest(const std::string& data)
{
    MD5 md5;
    md5.Update(reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned int>(data.size()));
    return md5.Final();
}

// Opening the stream truncates, so data rows that reuse one file name each start from fresh
// content. A failing QVERIFY marks the running test as failed but returns only from this helper,
// not from the test that called it.
void WriteFile(const std::string& path, const std::string& data)
{
    std::ofstream out(path, std::ios::binary);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    QVERIFY(out.good());
}

// Bytes that differ from block to block, so a block processed twice or skipped changes the digest.
std::string Pattern(size_t n)
{
    std::string s(n, '\0');
    // The seed is fixed, so every run gets the same bytes, and a shorter pattern is a prefix of a
    // longer one. It must not be zero: shifts and xors of zero stay zero.
    uint32_t x = 2463534242u;
    for (size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Keeps only the low byte of the state. The first round turns the seed into 0x2B1F4D63, so
        // the first byte is 0x63.
        s[i] = static_cast<char>(x);
    }
    return s;
}

} // namespace

class TestMD5 : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a test with its rows by name, so a slot and its _data slot must be renamed
    // together.
    void referenceValues_data();
    void referenceValues();
    void chunkedFeeding();
    void finalIsStable();
    void fileDigest_data();
    void fileDigest();
    void fileOffsets();
    void unreadableFiles();
    void verify();
    void hexText_data();
    void hexText();

private:
    // Shared by all the tests and deleted with its contents when the test object goes. No test may
    // create missing.bin here, because two of them rely on its absence.
    QTemporaryDir m_Dir;
};

void TestMD5::referenceValues_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("digest");
    QTest::newRow("empty") << QByteArray("") << "D41D8CD98F00B204E9800998ECF8427E";
    QTest::newRow("a") << QByteArray("a") << "0CC175B9C0F1B6A831C399E269772661";
    QTest::newRow("abc") << QByteArray("abc") << "900150983CD24FB0D6963F7D28E17F72";
    QTest::newRow("message digest") << QByteArray("message digest") << "F96B697D7CB7938D525A2F31AAF161D0";
    QTest::newRow("alphabet") << QByteArray("abcdefghijklmnopqrstuvwxyz") << "C3FCD3D76192E4007DFB496CCA67E13B";
    QTest::newRow("alphanumeric") << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")
                                  << "D174AB98D277D9F5A5611C2C9F419D9F";
    // These 80 characters fill one 64-byte block and leave 16 bytes for the next.
    QTest::newRow("digits x8") << QByteArray(
                                      "1234567890123456789012345678901234567890123456789012345678901234567890123456"
                                      "7890")
                               << "57EDF4A22BE3C955AC49DA2E2107B67A";
}

void TestMD5::referenceValues()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, digest);
    QCOMPARE(QString::fromStdString(Hex(Digest(input.toStdString()))), digest);

    // The same through a file.
    std::string path = m_Dir.filePath("ref.bin").toStdString();
    WriteFile(path, input.toStdString());
    QCOMPARE(QString::fromStdString(Hex(MD5::ComputeMD5(path, 0))), digest);
}

// Feeding in pieces of every awkward size (across block and padding boundaries) equals feeding at once.
void TestMD5::chunkedFeeding()
{
    const std::string data = Pattern(1000);
    // Padding needs at least 9 bytes, one marker and an 8-byte length. So 55 bytes still fit one
    // block (55 + 9 = 64) while 56 need a second, and 119 and 120 straddle the same edge one block
    // later.
    for (size_t total : {55ul, 56ul, 63ul, 64ul, 65ul, 119ul, 120ul, 128ul, 1000ul}) {
        const std::string part = data.substr(0, total);
        const auto whole = Digest(part);
        for (size_t step : {1ul, 3ul, 63ul, 64ul, 65ul, 200ul}) {
            MD5 md5;
            // An empty update with a null pointer must leave the digest unchanged.
            md5.Update(nullptr, 0);
            for (size_t p = 0; p < total; p += step) {
                // The last piece may be shorter: a total of 128 in steps of 63 is fed as 63, 63
                // and 2.
                size_t n = std::min(step, total - p);
                md5.Update(reinterpret_cast<const unsigned char*>(part.data() + p), static_cast<unsigned int>(n));
            }
            QVERIFY2(md5.Final() == whole, qPrintable(QStringLiteral("total %1 step %2").arg(total).arg(step)));
        }
    }
}

void TestMD5::finalIsStable()
{
    MD5 md5;
    md5.Update(reinterpret_cast<const unsigned char*>("abc"), 3);
    const auto first = md5.Final();
    // Input after Final must not alter the result, so hashing another message takes a new MD5
    // object.
    md5.Update(reinterpret_cast<const unsigned char*>("x"), 1);
    QCOMPARE(md5.Final(), first);
    QCOMPARE(Hex(first), std::string("900150983CD24FB0D6963F7D28E17F72"));
}

void TestMD5::fileDigest_data()
{
    QTest::addColumn<qint64>("size");
    QTest::newRow("empty file") << qint64(0);
    QTest::newRow("exactly one read block") << qint64(MD5::kReadBlock);
    // Two full blocks and a tail of 12345 bytes, so leftovers of the previous block hashed along
    // with the tail would show.
    QTest::newRow("over 2 MiB, partial last block") << qint64(2 * MD5::kReadBlock + 12345);
}

// A file read in 2 MiB blocks gives the digest of the same bytes fed in one call.
void TestMD5::fileDigest()
{
    QFETCH(qint64, size);
    const std::string data = Pattern(static_cast<size_t>(size));
    std::string path = m_Dir.filePath("big.bin").toStdString();
    WriteFile(path, data);
    QCOMPARE(Hex(MD5::ComputeMD5(path, 0)), Hex(Digest(data)));
}

void TestMD5::fileOffsets()
{
    // With 777 bytes beyond one block, offsets 1 and 64 still leave more than a block to read,
    // while offset 1000 leaves 223 bytes less than one.
    const std::string data = Pattern(MD5::kReadBlock + 777);
    std::string path = m_Dir.filePath("offsets.bin").toStdString();
    WriteFile(path, data);
    const std::string empty = "D41D8CD98F00B204E9800998ECF8427E";
    for (unsigned long offset : {1ul, 64ul, 1000ul, static_cast<unsigned long>(data.size() - 1)})
        QCOMPARE(Hex(MD5::ComputeMD5(path, offset)), Hex(Digest(data.substr(offset))));
    // Starting at or past the end counts as empty input, not as a failure, which would give an
    // empty vector. The largest unsigned long is included because it would become -1 in a signed
    // offset of the same width.
    for (unsigned long offset :
         {static_cast<unsigned long>(data.size()), static_cast<unsigned long>(data.size() + 1), ~0ul})
        QCOMPARE(Hex(MD5::ComputeMD5(path, offset)), empty);
}

void TestMD5::unreadableFiles()
{
    QVERIFY(MD5::ComputeMD5(m_Dir.filePath("missing.bin").toStdString(), 0).empty());
    // A directory opens but cannot be read: no digest, not the digest of nothing.
    QVERIFY(MD5::ComputeMD5(m_Dir.path().toStdString(), 0).empty());
}

void TestMD5::verify()
{
    std::string path = m_Dir.filePath("verify.bin").toStdString();
    WriteFile(path, "abc");
    auto good = MD5::ToHash("900150983cd24fb0d6963f7d28e17f72");
    QVERIFY(MD5::VerifyMD5(path, good, 0));
    // From offset 1 only "bc" is hashed, so the digest of "abc" must fail and that of "bc" must
    // pass.
    QVERIFY(!MD5::VerifyMD5(path, good, 1));
    QVERIFY(MD5::VerifyMD5(path, Digest("bc"), 1));
    auto wrong = good;
    // Flips one bit of the last byte, 0x72 to 0x73, so a comparison that stops early is caught.
    wrong[15] ^= 1;
    QVERIFY(!MD5::VerifyMD5(path, wrong, 0));
    auto shortDigest = good;
    // Fifteen matching bytes are not enough; the length has to agree too.
    shortDigest.pop_back();
    QVERIFY(!MD5::VerifyMD5(path, shortDigest, 0));
    // ToHash returns an empty vector for text of the wrong length, so such a digest must never
    // verify.
    QVERIFY(!MD5::VerifyMD5(path, {}, 0));
    // The empty-input digest must not verify a file that cannot be read.
    QVERIFY(!MD5::VerifyMD5(m_Dir.filePath("missing.bin").toStdString(), Digest(""), 0));
}

void TestMD5::hexText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("canonical"); // ToHexString(ToHash(text)); empty when ToHash gives no digest
    QTest::newRow("lower case") << "d41d8cd98f00b204e9800998ecf8427e"
                                << "D41D8CD98F00B204E9800998ECF8427E";
    QTest::newRow("upper case") << "D41D8CD98F00B204E9800998ECF8427E"
                                << "D41D8CD98F00B204E9800998ECF8427E";
    QTest::newRow("mixed case") << "d41D8cd98F00b204E9800998eCF8427e"
                                << "D41D8CD98F00B204E9800998ECF8427E";
    // A non-hex character zeroes only its own digit: "zz" reads as 00 and "g7" as 07.
    QTest::newRow("non-hex counts as 0") << "zz1d8cd98f00b204e9800998ecf842g7"
                                         << "001D8CD98F00B204E9800998ECF84207";
    QTest::newRow("31 characters") << "d41d8cd98f00b204e9800998ecf8427"
                                   << "";
    // One character too many is refused as well, not cut down to 32.
    QTest::newRow("33 characters") << "d41d8cd98f00b204e9800998ecf8427e0"
                                   << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestMD5::hexText()
{
    QFETCH(QString, text);
    QFETCH(QString, canonical);
    auto hash = MD5::ToHash(text.toStdString());
    QCOMPARE(hash.size(), canonical.isEmpty() ? size_t(0) : size_t(16));
    // For the rejected texts this also checks that an empty hash turns into an empty string.
    QCOMPARE(QString::fromStdString(MD5::ToHexString(hash)), canonical);
}

// Runs without an application object, so tests added here cannot rely on an event loop.
QTEST_APPLESS_MAIN(TestMD5)
#include "tst_md5.moc"
