// The text record format: exact bytes written, the reading rules, and atomic file saving.
#include "AtomicFile.h"
#include "Serializable.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <limits>
#include <sstream>

namespace {

// Nested inside Example. The two fields have different values, so a reader that mixed up their
// order would be noticed in workedExample.
struct Inner final : Serializable {
    std::string a = "a", b = "b";
    void SerializeValues(std::string& s) const override
    {
        AddSerialization(s, a);
        AddSerialization(s, b);
    }
    // The && fixes the order a, then b, and stops at the first value that cannot be read, so b
    // keeps its old content when a fails.
    bool DeserializeValues(std::istream& is) override { return DeserializeValue(is, a) && DeserializeValue(is, b); }
};

// The worked example: 7, a string with quotes and a backslash, 0.5, true, the vector (3, 12) and a nested
// record of "a" and "b".
struct Example final : Serializable {
    unsigned int u = 7;
    std::string text = "A \"B\" C\\D";
    float f = 0.5f;
    bool flag = true;
    std::vector<unsigned int> refs{3, 12};
    Inner inner;
    void SerializeValues(std::string& s) const override
    {
        AddSerialization(s, u);
        AddSerialization(s, text);
        AddSerialization(s, f);
        AddSerialization(s, flag);
        AddSerialization(s, refs);
        // Serialize puts the nested record in its own brackets, giving <"a" "b">. Calling
        // SerializeValues here would add the two values without brackets, and the bytes would no
        // longer match kExample.
        inner.Serialize(s);
    }
    bool DeserializeValues(std::istream& is) override
    {
        // The format stores no field names, so this order must match SerializeValues exactly. The
        // nested record is read through DeserializeValues, because its brackets lie outside quotes
        // and the reader skips them anyway. A failure ends the chain and leaves the later fields
        // as they were.
        return DeserializeValue(is, u) && DeserializeValue(is, text) && DeserializeValue(is, f) &&
               DeserializeValue(is, flag) && DeserializeVector(is, refs) && inner.DeserializeValues(is);
    }
};

// Two layers of escaping meet here, that of C++ and that of the format. The text A "B" C\D is
// stored as "A \"B\" C\\D", with a backslash before each inner quote and before the backslash. The
// "2" ahead of "3" and "12" is the element count of the vector.
const char* kExample = "<\"7\" \"A \\\"B\\\" C\\\\D\" \"0.5\" \"1\" \"2\" \"3\" \"12\" <\"a\" \"b\">>";

// A record holding one string, of any size.
struct Blob final : Serializable {
    // Left without a default because the size and content matter to the tests: arbitrary bytes in
    // stringRoundTrip, and lengths below and above the disk size in FullDiskChild.
    std::string data;
    void SerializeValues(std::string& s) const override { AddSerialization(s, data); }
    bool DeserializeValues(std::istream& is) override { return DeserializeValue(is, data); }
};

// A record whose first item is a nested record, like an empty table.
struct Gen final : Serializable {
    void SerializeValues(std::string& s) const override { AddSerialization(s, 0u); }
    // Reads nothing and reports success, since separatorRule just writes Gen and EmptyTable.
    bool DeserializeValues(std::istream&) override { return true; }
};
struct EmptyTable final : Serializable {
    Gen g;
    void SerializeValues(std::string& s) const override
    {
        // The record comes first so that one bracket directly follows another. The value after it
        // then shows what separates a closing bracket from the next item.
        g.Serialize(s);
        AddSerialization(s, 0ul);
    }
    bool DeserializeValues(std::istream&) override { return true; }
};

// A file that cannot be opened gives the same empty array as an empty file. The callers compare
// with text that is not empty, so a missing file still fails their checks.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Qt Test runs the private slots as test functions. A slot whose name ends in _data fills a table
// first, and the slot of the same name without that ending then runs once for each row, taking its
// columns with QFETCH by name and type. A renamed column therefore has to change in both slots.
// The tests go from the bytes of single values, through reading good and damaged text, to saving
// whole files.
class TestRecordFormat : public QObject
{
    Q_OBJECT

private slots:
    void workedExample()
    {
        Example e;
        std::ostringstream os;
        e.Serialize(os);
        // Compares whole byte strings, so a changed separator, bracket or number format fails here
        // even if the reader would still accept it.
        QCOMPARE(QByteArray::fromStdString(os.str()), QByteArray(kExample));

        Example r;
        // All fields are moved away from the expected values first. Example starts out holding the
        // worked example, so without this a reader that did nothing would pass.
        r.u = 0;
        r.text.clear();
        r.f = 0;
        r.flag = false;
        r.refs.clear();
        r.inner.a = r.inner.b = "";
        MemoryInStream is(kExample);
        // DeserializeValues starts directly on the outer "<". No call has to consume the bracket,
        // because reading a value skips ahead to the next opening quote.
        QVERIFY(r.DeserializeValues(is));
        QCOMPARE(r.u, 7u);
        QCOMPARE(r.text, e.text);
        QCOMPARE(r.f, 0.5f);
        QVERIFY(r.flag);
        QCOMPARE(r.refs, (std::vector<unsigned int>{3, 12}));
        QCOMPARE(r.inner.a, std::string("a"));
        QCOMPARE(r.inner.b, std::string("b"));
    }

    void separatorRule()
    {
        // Starts like a record that was just opened. The first value follows "<" without a space,
        // and the next one follows a closing quote with one space. An empty string still writes
        // its pair of quotes, because a value left out would shift all values after it on reading.
        std::string s = "<";
        Serializable::AddSerialization(s, 1);
        QCOMPARE(s, std::string("<\"1\""));
        Serializable::AddSerialization(s, std::string());
        QCOMPARE(s, std::string("<\"1\" \"\""));
        std::ostringstream os;
        // The expected text shows both bracket cases: no space between the two opening brackets,
        // and one space after the inner closing bracket, before "0".
        EmptyTable().Serialize(os);
        QCOMPARE(os.str(), std::string(R"(<<"0"> "0">)"));
    }

    // Everything outside quotes is skipped: white space, brackets, line breaks, other bytes.
    void readingIgnoresLayout_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("canonical") << QByteArray(kExample);
        // Here the closing quote of one value touches the opening quote of the next, so "7""A is
        // two values. The escaped quotes within the text must not be taken for such a boundary.
        QTest::newRow("no separators") << QByteArray("\"7\"\"A \\\"B\\\" C\\\\D\"\"0.5\"\"1\"\"2\"\"3\"\"12\"\"a\"\"b\"");
        QTest::newRow("line breaks and tabs") << QByteArray("<\n\t\"7\"\r\n \"A \\\"B\\\" C\\\\D\"\n\"0.5\" \"1\"\n"
                                                            "  \"2\" \"3\" \"12\"\n  <\n\"a\" \"b\"\n>\n>\n");
        // Brackets are not counted or matched: three open at the start, other characters stand
        // between the values, and the text ends without closing the last record. The order of the
        // quoted values is all that matters.
        QTest::newRow("extra brackets and junk") << QByteArray("<<<\"7\">x\"A \\\"B\\\" C\\\\D\"]]\"0.5\";\"1\"{\"2\"\"3\"\"12\"}"
                                                               R"(<<"a">><"b")");
    }
    void readingIgnoresLayout()
    {
        QFETCH(QByteArray, text);
        Example r;
        r.refs.clear();
        // The view gets its length from the array, so the end of the input does not depend on a
        // terminating zero.
        MemoryInStream is(std::string_view(text.constData(), size_t(text.size())));
        QVERIFY(r.DeserializeValues(is));
        // Builds the record by hand in the three steps of a full write: opening bracket, values,
        // closing bracket. Whatever the layout of the input, writing it again must give the
        // canonical bytes.
        std::string again = "<";
        r.SerializeValues(again);
        Serializable::EndSerialization(again);
        QCOMPARE(QByteArray::fromStdString(again), QByteArray(kExample));
    }

    void writtenValues_data()
    {
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QByteArray>("expected");
        // The type of v selects the AddSerialization overload, so the suffixes on the literals
        // below matter: 0.5f tests float and 0.5 tests double. The leading "<" keeps a separator
        // from being written, and substr(1) then drops it. The values are written while the table
        // is being filled, and writtenValues just compares.
        auto w = [](auto v) {
            std::string s = "<";
            Serializable::AddSerialization(s, v);
            return QByteArray::fromStdString(s.substr(1));
        };
        QTest::newRow("int negative") << w(-42) << QByteArray(R"("-42")");
        // The smallest int has no positive counterpart in its type, so a writer that negated the
        // value before printing digits would overflow here.
        QTest::newRow("int min") << w(std::numeric_limits<int>::min()) << QByteArray(R"("-2147483648")");
        QTest::newRow("unsigned max") << w(4294967295u) << QByteArray(R"("4294967295")");
        QTest::newRow("unsigned long max") << w(18446744073709551615ul) << QByteArray(R"("18446744073709551615")");
        QTest::newRow("bool true") << w(true) << QByteArray(R"("1")");
        QTest::newRow("bool false") << w(false) << QByteArray(R"("0")");
        QTest::newRow("float 0.5") << w(0.5f) << QByteArray(R"("0.5")");
        QTest::newRow("float 12") << w(12.0f) << QByteArray(R"("12")");
        // 32/286 is 0.111888111..., and six significant digits leave 0.111888. Leading zeros after
        // the point do not count as significant.
        QTest::newRow("float pin size") << w(32.0f / 286.0f) << QByteArray(R"("0.111888")");
        QTest::newRow("double 49.2577123") << w(49.2577123) << QByteArray(R"("49.2577")");
        QTest::newRow("double 7.123456789") << w(7.123456789) << QByteArray(R"("7.12346")");
        // Six significant digits cannot hold the seven digits before the point, so the number is
        // rounded to 1.23457 and written with an exponent, as the %g format of printf does.
        QTest::newRow("double 1234567") << w(1234567.0) << QByteArray(R"("1.23457e+06")");
        // The exponent form also starts below 0.0001. The exponent has at least two digits, hence
        // -05.
        QTest::newRow("double 0.00001") << w(0.00001) << QByteArray(R"("1e-05")");
        QTest::newRow("double -0.25") << w(-0.25) << QByteArray(R"("-0.25")");
        QTest::newRow("double 100000") << w(100000.0) << QByteArray(R"("100000")");
        // Rounding comes before the choice of form. Six digits turn 999999.5 into 1000000, which
        // needs the exponent form, and the trailing zeros are dropped. The row above, 100000, has
        // exactly six digits and stays plain.
        QTest::newRow("double 999999.5") << w(999999.5) << QByteArray(R"("1e+06")");
        QTest::newRow("empty string") << w(std::string()) << QByteArray(R"("")");
        QTest::newRow("one quote") << w(std::string("\"")) << QByteArray("\"\\\"\"");
        QTest::newRow("one backslash") << w(std::string("\\")) << QByteArray("\"\\\\\"");
        // Quotes and backslashes are escaped, but a line break and bytes above 127 are written as
        // they are, so a value may span several lines of the file.
        QTest::newRow("utf-8 and line break") << w(std::string("Zürich\n東京")) << QByteArray("\"Zürich\n東京\"");
        QTest::newRow("vector") << w(std::vector<unsigned int>{3, 12}) << QByteArray(R"("2" "3" "12")");
        // The count is written even when no elements follow, since the reader needs it to know
        // where the vector ends.
        QTest::newRow("empty vector") << w(std::vector<unsigned int>{}) << QByteArray(R"("0")");
    }
    void writtenValues()
    {
        QFETCH(QByteArray, written);
        QFETCH(QByteArray, expected);
        QCOMPARE(written, expected);
    }

    // Every string survives writing and reading unchanged, whatever bytes it holds.
    void stringRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("quotes and backslashes") << QByteArray("\\\"\\\\\"\" \\ \"");
        QTest::newRow("brackets") << QByteArray("<\"> <<");
        QTest::newRow("utf-8") << QByteArray("Ærøskøbing — 東京 🎉");
        // The length is given because the text holds a zero byte: "a\nb\r\nc\td\0e" is ten bytes,
        // and without the 10 the array would end after d.
        QTest::newRow("control bytes") << QByteArray("a\nb\r\nc\td\0e", 10);
        // These bytes are not valid UTF-8. They survive because neither the record nor the test
        // converts them to a QString.
        QTest::newRow("high bytes") << QByteArray("\x80\xff\xfe\x7f");
    }
    void stringRoundTrip()
    {
        QFETCH(QByteArray, value);
        Blob b;
        b.data = value.toStdString();
        std::ostringstream os;
        b.Serialize(os);
        Blob r;
        // The text gets a name of its own so that it lives as long as the stream that reads it.
        std::string text = os.str();
        MemoryInStream is(text);
        QVERIFY(r.DeserializeValues(is));
        QCOMPARE(QByteArray::fromStdString(r.data), value);
    }

    // The text between the quotes, read as each kind: leading white space skipped, trailing bytes ignored.
    void parsedValues_data()
    {
        // The kind names the C++ type to read into. The value column holds the number as
        // FormatValue writes it, so " +3" is expected back as 3. It is ignored in rows where ok is
        // false.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("value");
        QTest::newRow("int 42") << QByteArray("42") << "int" << true << "42";
        QTest::newRow("int leading space") << QByteArray(" 42") << "int" << true << "42";
        QTest::newRow("int trailing space") << QByteArray("42 ") << "int" << true << "42";
        QTest::newRow("int trailing letters") << QByteArray("12abc") << "int" << true << "12";
        QTest::newRow("int newline first") << QByteArray("\n\t-7") << "int" << true << "-7";
        QTest::newRow("int plus") << QByteArray("+5") << "int" << true << "5";
        QTest::newRow("int min") << QByteArray("-2147483648") << "int" << true << "-2147483648";
        // One above the largest int, 2147483647. A number out of range is a failure, not clamped
        // or wrapped.
        QTest::newRow("int overflow") << QByteArray("2147483648") << "int" << false << "";
        QTest::newRow("int underflow") << QByteArray("-2147483649") << "int" << false << "";
        QTest::newRow("int letters") << QByteArray("abc") << "int" << false << "";
        QTest::newRow("int empty") << QByteArray("") << "int" << false << "";
        QTest::newRow("int sign only") << QByteArray("-") << "int" << false << "";
        QTest::newRow("int space after sign") << QByteArray("- 5") << "int" << false << "";
        QTest::newRow("int double sign") << QByteArray("+-5") << "int" << false << "";
        QTest::newRow("uint max") << QByteArray("4294967295") << "uint" << true << "4294967295";
        QTest::newRow("uint overflow") << QByteArray("4294967296") << "uint" << false << "";
        // The C function strtoul would accept a minus and wrap -1 to the largest value. This
        // reader refuses the sign for unsigned types.
        QTest::newRow("uint minus") << QByteArray("-1") << "uint" << false << "";
        // Only decimal digits are read: the 0 is taken, x ends the number, and the rest is ignored
        // like other trailing bytes.
        QTest::newRow("uint hex is zero") << QByteArray("0x10") << "uint" << true << "0";
        QTest::newRow("ulong max") << QByteArray("18446744073709551615") << "ulong" << true
                                   << "18446744073709551615";
        QTest::newRow("ulong overflow") << QByteArray("18446744073709551616") << "ulong" << false << "";
        QTest::newRow("bool 0") << QByteArray("0") << "bool" << true << "0";
        QTest::newRow("bool 1") << QByteArray("1") << "bool" << true << "1";
        QTest::newRow("bool 2") << QByteArray("2") << "bool" << false << "";
        QTest::newRow("bool -1") << QByteArray("-1") << "bool" << false << "";
        QTest::newRow("bool word") << QByteArray("true") << "bool" << false << "";
        QTest::newRow("bool padded") << QByteArray(" 1 ") << "bool" << true << "1";
        QTest::newRow("double plain") << QByteArray("49.2577") << "double" << true << "49.2577";
        QTest::newRow("double exponent") << QByteArray("1.23457e+06") << "double" << true << "1.23457e+06";
        QTest::newRow("double leading point") << QByteArray(".5") << "double" << true << "0.5";
        QTest::newRow("double trailing junk") << QByteArray("2.5kg") << "double" << true << "2.5";
        QTest::newRow("double second point") << QByteArray("1.5.3") << "double" << true << "1.5";
        QTest::newRow("double plus") << QByteArray(" +3") << "double" << true << "3";
        // An exponent that has begun must have digits. This differs from "2.5kg", where the number
        // is complete before the junk begins.
        QTest::newRow("double cut exponent") << QByteArray("1e") << "double" << false << "";
        QTest::newRow("double point only") << QByteArray(".") << "double" << false << "";
        QTest::newRow("double inf") << QByteArray("inf") << "double" << false << "";
        QTest::newRow("double nan") << QByteArray("nan") << "double" << false << "";
        QTest::newRow("double overflow") << QByteArray("1e400") << "double" << false << "";
        // Too small for a double, it becomes 0 and counts as read, whereas 1e400 in the row above
        // is refused.
        QTest::newRow("double underflow") << QByteArray("1e-400") << "double" << true << "0";
        // The limit is that of the target type: 1e39 fits a double but exceeds the largest float,
        // about 3.4e38.
        QTest::newRow("float overflow") << QByteArray("1e39") << "float" << false << "";
        QTest::newRow("float pin size") << QByteArray("0.111888") << "float" << true << "0.111888";
    }
    void parsedValues()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, kind);
        QFETCH(bool, ok);
        QFETCH(QString, value);
        // The value is followed by a second one, which must stay readable whatever happened to the first.
        std::string rec = "\"" + text.toStdString() + "\" \"next\"";
        // The text is put between quotes without escaping, so rows of this table must not contain
        // quotes or backslashes.
        MemoryInStream is(rec);
        bool result = false;
        std::string got;
        // The type of initial selects the overload under test. The start value 99 is no row's
        // expected result, so a numeric read that reported success without storing anything would
        // be noticed.
        auto check = [&](auto initial) {
            auto v = initial;
            result = Serializable::DeserializeValue(is, v);
            if constexpr (std::is_same_v<decltype(v), bool>)
                got = v ? "1" : "0";
            else
                got = Serializable::FormatValue(v);
            // A failed read that still changed v leaves this marker in got, and the check after
            // the call turns it into a test failure.
            if (!result && v != initial)
                got = "target changed by a failed read";
        };
        if (kind == "int")
            check(int(99));
        else if (kind == "uint")
            check(99u);
        else if (kind == "ulong")
            check(99ul);
        else if (kind == "double")
            check(99.0);
        else if (kind == "float")
            check(99.0f);
        else if (kind == "bool")
            check(true);
        QCOMPARE(result, ok);
        if (ok)
            QCOMPARE(QString::fromStdString(got), value);
        else
            QVERIFY2(got != "target changed by a failed read", "a failed read must leave the target unchanged");
        // Reads on from where the first value left the stream. For "abc" as int the conversion
        // fails, but the whole quoted text has been consumed, so "next" is the next value. A
        // record can thus contain a bad number without its later values shifting.
        std::string next;
        QVERIFY2(Serializable::DeserializeValue(is, next), "a failed conversion must not disturb the stream");
        QCOMPARE(next, std::string("next"));
    }

    // A value cut off by the end of the input fails, and so does everything after it.
    void truncatedInput_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty input") << QByteArray();
        QTest::newRow("no quote") << QByteArray("<<   >>");
        QTest::newRow("open value") << QByteArray("<\"abc");
        // The input stops in the middle of an escape, so there is no character for the backslash
        // to protect.
        QTest::newRow("ends after backslash") << QByteArray("<\"abc\\");
        // The last quote belongs to the escape and does not close the value, so this one is still
        // open at the end.
        QTest::newRow("ends after escaped quote") << QByteArray("<\"abc\\\"");
    }
    void truncatedInput()
    {
        QFETCH(QByteArray, text);
        std::string data = text.toStdString();
        MemoryInStream is(data);
        std::string v = "unchanged";
        QVERIFY(!Serializable::DeserializeValue(is, v));
        QCOMPARE(v, std::string("unchanged"));
        // This separates running out of input from a failed conversion: after a bad number the
        // stream stays usable, here it does not.
        QVERIFY(!is.good());
        int i = 5;
        QVERIFY(!Serializable::DeserializeValue(is, i));
        QCOMPARE(i, 5);
    }

    void vectors()
    {
        // A count that cannot be read leaves the vector untouched.
        std::vector<unsigned int> v{1, 2};
        {
            MemoryInStream is(R"("x")");
            QVERIFY(!Serializable::DeserializeVector(is, v));
            QCOMPARE(v, (std::vector<unsigned int>{1, 2}));
        }
        // An element that fails keeps those read before it.
        {
            MemoryInStream is(R"("3" "7" "8" "oops")");
            // The count promises three elements. 7 and 8 are stored before "oops" fails, and the
            // old content 1, 2 is gone, so a caller must not expect its vector back after this
            // kind of failure.
            QVERIFY(!Serializable::DeserializeVector(is, v));
            QCOMPARE(v, (std::vector<unsigned int>{7, 8}));
        }
        // A huge count with few elements fails at the end of the input, without reserving for the count.
        {
            // The count is the largest 64-bit unsigned value. Passing it to std::vector::reserve
            // would throw std::length_error, so the vector has to grow with the elements actually
            // read.
            MemoryInStream is(R"("18446744073709551615" "1" "2")");
            QVERIFY(!Serializable::DeserializeVector(is, v));
            QCOMPARE(v, (std::vector<unsigned int>{1, 2}));
        }
        // Records by value: a failing record stops the read.
        {
            struct Item final : Serializable {
                int x = 0;
                // Declaring the constructor below removes the implicit default one, which items(3)
                // needs.
                Item() = default;
                // A constructor cannot return a result, so success is kept in the inherited m_bOK.
                explicit Item(std::istream& is) { m_bOK = DeserializeValues(is); }
                void SerializeValues(std::string& s) const override { AddSerialization(s, x); }
                bool DeserializeValues(std::istream& is) override { return DeserializeValue(is, x); }
            };
            // Starts with three records, so a size of 2 after reading proves that the old ones
            // were replaced. Appending would give 5.
            std::vector<Item> items(3);
            MemoryInStream ok(R"("2" <"4"> <"5">)");
            QVERIFY(Serializable::DeserializeClassVector(ok, items));
            QCOMPARE(items.size(), size_t(2));
            QCOMPARE(items[1].x, 5);
            MemoryInStream bad(R"("2" <"4"> <"five">)");
            QVERIFY(!Serializable::DeserializeClassVector(bad, items));
        }
    }

    void saveToFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("example.db");
        Example e;
        QVERIFY(e.SerializeFile(path.toStdString()));
        QCOMPARE(ReadAll(path), QByteArray(kExample)); // no line break after the final ">"
        // The listing includes hidden files, so a temporary file left beside the target would show
        // up whatever its name.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"example.db"});

        // Saving again replaces the content and keeps the file's permission bits.
        const auto perms = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(path, perms));
        e.u = 8;
        QVERIFY(e.SerializeFile(path.toStdString()));
        QVERIFY(ReadAll(path).startsWith("<\"8\""));
        // Qt reports the rights of the current user in separate User bits besides the Owner bits.
        // They were not part of perms, so they are masked out before comparing.
        QCOMPARE(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::Permissions(perms));

        Example r;
        QVERIFY(r.DeserializeFile(path.toStdString()));
        QCOMPARE(r.u, 8u);
        QVERIFY(!r.DeserializeFile(dir.filePath("missing.db").toStdString()));
        // On Linux a directory can be opened for reading, and just the read itself fails, so a
        // successful open is not enough to accept a path.
        QVERIFY(!r.DeserializeFile(dir.path().toStdString()));
        // Not regular files: neither endless devices nor a FIFO without a writer may hang the reader.
        QVERIFY(!r.DeserializeFile("/dev/zero"));
        const QString fifo = dir.filePath("fifo");
        // Zero means that mkfifo ran and succeeded. QProcess::execute returns a negative number if
        // the program could not be started.
        QVERIFY(QProcess::execute("mkfifo", {fifo}) == 0);
        QVERIFY(!r.DeserializeFile(fifo.toStdString()));
    }

    void saveFailures_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::newRow("directory does not exist") << "no/such/dir/example.db";
        // plain.txt exists as a file, so it cannot serve as a directory on the path to the target.
        QTest::newRow("under a regular file") << "plain.txt/example.db";
        QTest::newRow("target is a directory") << "adir";
        QTest::newRow("trailing slash") << "example.db/";
    }
    void saveFailures()
    {
        QFETCH(QString, relative);
        QTemporaryDir dir;
        QFile plain(dir.filePath("plain.txt"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write("keep");
        plain.close();
        QVERIFY(QDir(dir.path()).mkdir("adir"));
        const auto filter = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;
        // Taken before the save and compared afterwards. Together with the hidden-file filter this
        // covers leftover temporary files, a newly created "no" directory and a stray example.db.
        const QStringList before = QDir(dir.path()).entryList(filter);
        Example e;
        QVERIFY(!e.SerializeFile(dir.filePath(relative).toStdString()));
        QCOMPARE(QDir(dir.path()).entryList(filter), before);
        QCOMPARE(ReadAll(dir.filePath("plain.txt")), QByteArray("keep"));
        // The listing above does not look inside adir, so a file written into the target directory
        // needs its own check.
        QVERIFY(QDir(dir.filePath("adir")).isEmpty());
    }

    // A save that runs out of space part-way fails and leaves the old file as it was. Runs in a private mount
    // namespace on a tiny tmpfs; skipped where mounting is not allowed.
    void saveOnFullDisk()
    {
        const QString unshare = QStandardPaths::findExecutable("unshare");
        if (unshare.isEmpty())
            QSKIP("unshare is not available");
        QTemporaryDir dir;
        QProcess p;
        // After the script, sh takes "sh" as $0, the directory as $1 and this program as $2. The
        // mount covers the directory just within the new namespace and disappears with it. exec
        // replaces the shell, so the exit code seen here is that of FullDiskChild, while 77 stands
        // for a failed mount.
        p.start(unshare, {"-m", "--propagation", "private", "sh", "-c",
                          "mount -t tmpfs -o size=64k plenara \"$1\" || exit 77; exec \"$2\" --full-disk-child \"$1\"",
                          "sh", dir.path(), QCoreApplication::applicationFilePath()});
        QVERIFY(p.waitForFinished(60000));
        const QByteArray out = p.readAllStandardOutput() + p.readAllStandardError();
        // unshare itself exits with 1 and names itself in its message when the namespace is
        // refused. Both signs are required, so that another failure with code 1 is not skipped.
        // The codes 10 to 13 of the child do not collide with either case.
        if (p.exitCode() == 77 || (p.exitCode() == 1 && out.contains("unshare")))
            QSKIP("mounting a tmpfs is not permitted here");
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
                 qPrintable(QString("child exit %1: %2").arg(p.exitCode()).arg(QString::fromLocal8Bit(out))));
    }
};

// Child side of saveOnFullDisk, inside the private tmpfs at `dir`. Exit codes name the check that failed.
static int FullDiskChild(const std::string& dir)
{
    const std::string path = dir + "/conference.db";
    Blob small;
    small.data = std::string(1000, 'o');
    if (!small.SerializeFile(path))
        return 10;
    Blob big;
    // 204800 bytes against the 65536 of the tmpfs, so the write must run out of space. The first
    // record, with 1000 bytes, fits easily.
    big.data = std::string(200 * 1024, 'n');
    if (big.SerializeFile(path))
        return 11; // a failed write reported as success
    std::string content;
    // The expected text can be put together by hand because a run of the letter o needs no
    // escaping.
    if (!ReadWholeFile(path, content) || content != "<\"" + small.data + "\">")
        return 12; // the old file was damaged
    QDir d(QString::fromStdString(dir));
    if (d.entryList(QDir::Files | QDir::Hidden) != QStringList{"conference.db"})
        return 13; // a temporary file was left behind
    return 0;
}

int main(int argc, char** argv)
{
    // This program is also its own child process, which is why main is written out instead of
    // using a QTEST macro. The check comes before qExec, which would reject the option as unknown.
    if (argc == 3 && std::strcmp(argv[1], "--full-disk-child") == 0)
        return FullDiskChild(argv[2]);
    QCoreApplication app(argc, argv);
    TestRecordFormat t;
    // qExec returns the number of failed tests, so zero means success for the caller.
    return QTest::qExec(&t, argc, argv);
}

#include "tst_recordformat.moc"
