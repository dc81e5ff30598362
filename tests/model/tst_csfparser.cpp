// The CSV reader: line ends, blank lines, escapes, trimming and the record selection the importers rely on.
#include "CSFParser.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <sstream>

namespace {

// The directory macro is joined to the text beside it by the preprocessor, so it must expand to a
// string literal.
QString Fixture(const char* name)
{
    return QStringLiteral(PLENARA_FIXTURES "/csv/") + QLatin1String(name);
}

// Decodes the bytes as UTF-8, so the comparisons run on characters and a failed one prints
// readable text.
QStringList ToList(const CSFParser::Record& r)
{
    QStringList l;
    for (const std::string& f : r)
        l << QString::fromStdString(f);
    return l;
}

// Sees only what the last selection on the parser chose, so a caller selects first; without a
// selection the list is empty.
QList<QStringList> Selected(const CSFParser& p)
{
    QList<QStringList> out;
    for (unsigned long i = 0; i < p.GetRecordCount(); ++i)
        out << ToList(p.GetRecord(i));
    return out;
}

// Parses text held in memory and keeps records of every field count. The dialect is set before the
// selection because switching it reads the records anew, and a selection has to be made from
// those.
QList<QStringList> ParseAll(const std::string& text, bool trim,
                            CSFParser::Dialect dialect = CSFParser::Dialect::BackslashEscapes)
{
    std::istringstream in(text);
    CSFParser p(in, 0, trim);
    p.SetDialect(dialect);
    p.SetVariableRecordSize();
    return Selected(p);
}

} // namespace

// The class carries Q_OBJECT inside a source file, so its moc output has to be included at the end
// of this same file.
class TestCSFParser : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds the tests by their slots and pairs a test with its rows by name: the `_data`
    // slot runs first, then the test once per row. Renaming one of a pair without the other leaves
    // the test without its data.
    void lineEnds_data();
    void lineEnds();
    void parseLine_data();
    void parseLine();
    void escapesFixture();
    void recordSizeSelection_data();
    void recordSizeSelection();
    void skipBeyondRecords();
    void reselectionReplaces();
    void unopenableFile();
    void manyRecords();
    void looksLikeText_data();
    void looksLikeText();
    void safeGetlineTerminators();
    void trimStr_data();
    void trimStr();
    void longLine();
    void quotedFields_data();
    void quotedFields();
    void quotedRecordLines();
    void looksLikeQuotedCsv_data();
    void looksLikeQuotedCsv();
};

void TestCSFParser::lineEnds_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("LF") << Fixture("lf.csv");
    QTest::newRow("CR LF") << Fixture("crlf.csv");
    QTest::newRow("lone CR, no final terminator") << Fixture("cr.csv");
    QTest::newRow("blank and white-space lines") << Fixture("blank_lines.csv");
}

// Every line-end convention and any number of blank lines give the same records, header included.
void TestCSFParser::lineEnds()
{
    QFETCH(QString, file);
    // Skipping one record passes over the header; the three left have three fields each, which is
    // the size reported.
    CSFParser p(file.toStdString(), 1, false);
    QCOMPARE(p.SetRecordSizeToMax(), 3ul);
    const QList<QStringList> expected = {
        {"Ada Lovelace", "Analytical Society", "ada@example.org"},
        {"Charles Babbage", "Analytical Society", "cb@example.org"},
        {"Grace Hopper", "Navy", "grace@example.org"},
    };
    QCOMPARE(Selected(p), expected);

    // With nothing skipped the header counts as a record, giving 1 + 3 = 4, also for the file with
    // blank lines.
    CSFParser all(file.toStdString(), 0, false);
    all.SetVariableRecordSize();
    QCOMPARE(all.GetRecordCount(), 4ul);
    QCOMPARE(ToList(all.GetRecord(0)), QStringList({"Name", "Affiliation", "Email"}));
}

// Without trimming, blanks before a field still go and those after it stay; the trim flag decides
// only about the rest.
void TestCSFParser::parseLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<QStringList>("fields");

    QTest::newRow("plain") << QByteArray("a,b,c") << false << QStringList{"a", "b", "c"};
    QTest::newRow("leading blanks always go, trailing kept") << QByteArray("  x ,y") << false << QStringList{"x ", "y"};
    QTest::newRow("trimmed") << QByteArray("  x ,y") << true << QStringList{"x", "y"};
    QTest::newRow("trim tabs and blanks inside fields")
        << QByteArray("a\t, \tb ,c") << true << QStringList{"a", "b", "c"};
    QTest::newRow("blank field trims to empty") << QByteArray("a,   ,c") << true << QStringList{"a", "", "c"};
    QTest::newRow("escaped comma") << QByteArray("a\\,b,c") << false << QStringList{"a,b", "c"};
    QTest::newRow("escaped backslash") << QByteArray("a\\\\,b") << false << QStringList{"a\\", "b"};
    QTest::newRow("escaped n") << QByteArray("one\\ntwo") << false << QStringList{"one\ntwo"};
    // The escape becomes a real line break before trimming takes place, so the trim then removes
    // it like any other white space at the end.
    QTest::newRow("escaped n at the end is trimmed") << QByteArray("one\\n") << true << QStringList{"one"};
    // Both the backslash and the letter after it vanish: the bytes here are a backslash and a t,
    // not a tab.
    QTest::newRow("unknown escape dropped") << QByteArray("a\\tb") << false << QStringList{"ab"};
    QTest::newRow("backslash at end dropped") << QByteArray("a,b\\") << false << QStringList{"a", "b"};
    QTest::newRow("trailing comma") << QByteArray("a,b,") << false << QStringList{"a", "b", ""};
    // A comma separates and does not terminate, so two commas make three fields, all empty.
    QTest::newRow("only commas") << QByteArray(",,") << false << QStringList{"", "", ""};
    QTest::newRow("quotes are ordinary") << QByteArray("\"x,y\",z") << false << QStringList{"\"x", "y\"", "z"};
    QTest::newRow("UTF-8 untouched") << QByteArray("M\xc3\xbcller,\xe6\x9d\xb1\xe4\xba\xac") << true
                                     << QStringList{QString::fromUtf8("M\xc3\xbcller"),
                                                    QString::fromUtf8("\xe6\x9d\xb1\xe4\xba\xac")};
}

// The line goes in without a terminator, and comparing with a list of one record also proves that
// it was not split into several.
void TestCSFParser::parseLine()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, trim);
    QFETCH(QStringList, fields);
    QCOMPARE(ParseAll(line.toStdString(), trim), QList<QStringList>{fields});
}

void TestCSFParser::escapesFixture()
{
    CSFParser p(Fixture("escapes.csv").toStdString(), 1, false);
    p.SetVariableRecordSize();
    const QList<QStringList> expected = {
        {"A, B and C", "say hi\nbye"},
        {"C:\\temp", "quoted \"x", "y\" stays"},
        {"unknown  escape", "ends with backslash"},
    };
    QCOMPARE(Selected(p), expected);
}

// SetRecordSizeToMax takes the smallest field count found after the skipped records and selects
// just the records with exactly that count. In the file with 5 and 6 fields it returns 5 and picks
// two of the four records.
void TestCSFParser::recordSizeSelection_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("skip");
    QTest::addColumn<bool>("variable");
    QTest::addColumn<int>("size");           // SetRecordSizeToMax's result (unused for the variable selection)
    QTest::addColumn<QStringList>("firsts"); // first field of every selected record

    QTest::newRow("short header, skip 0: only the header")
        << Fixture("short_header.csv") << 0 << false << 4 << QStringList{"Day"};
    // Passing over the header of 4 fields raises the smallest count to 5, so the data lines are
    // selected in its place.
    QTest::newRow("short header, skip 1: all data lines")
        << Fixture("short_header.csv") << 1 << false << 5 << QStringList{"12", "13", "14"};
    QTest::newRow("5 and 6 fields: the smallest count wins")
        << Fixture("mixed_5_6.csv") << 0 << false << 5 << QStringList{"a", "1"};
    QTest::newRow("5 and 6 fields, variable")
        << Fixture("mixed_5_6.csv") << 0 << true << 0 << QStringList{"a", "a", "1", "1"};
    // The skip applies to the variable selection as well: 3 of the 4 records are passed over and
    // the last one remains.
    QTest::newRow("variable after skip") << Fixture("mixed_5_6.csv") << 3 << true << 0 << QStringList{"1"};
}

void TestCSFParser::recordSizeSelection()
{
    QFETCH(QString, file);
    QFETCH(int, skip);
    QFETCH(bool, variable);
    QFETCH(int, size);
    QFETCH(QStringList, firsts);
    CSFParser p(file.toStdString(), static_cast<unsigned long>(skip), false);
    if (variable)
        p.SetVariableRecordSize();
    else
        QCOMPARE(p.SetRecordSizeToMax(), static_cast<unsigned long>(size));
    QStringList got;
    for (unsigned long i = 0; i < p.GetRecordCount(); ++i)
        got << QString::fromStdString(p.GetRecord(i).at(0));
    QCOMPARE(got, firsts);
}

// The file has four records, so the skips are exactly the end, one past it and far past it. Both
// kinds of selection must then come out empty, with 0 as the size.
void TestCSFParser::skipBeyondRecords()
{
    for (unsigned long skip : {4ul, 5ul, 1000ul}) {
        CSFParser p(Fixture("mixed_5_6.csv").toStdString(), skip, false);
        QCOMPARE(p.SetRecordSizeToMax(), 0ul);
        QCOMPARE(p.GetRecordCount(), 0ul);
        p.SetVariableRecordSize();
        QCOMPARE(p.GetRecordCount(), 0ul);
    }
}

// Each selection replaces the previous one; a fresh parser has none.
void TestCSFParser::reselectionReplaces()
{
    CSFParser p(Fixture("mixed_5_6.csv").toStdString(), 0, false);
    QCOMPARE(p.GetRecordCount(), 0ul);
    p.SetVariableRecordSize();
    QCOMPARE(p.GetRecordCount(), 4ul);
    // A fixed size selects exact matches only, so the records with 5 fields drop out.
    p.SetRecordSize(6);
    QCOMPARE(Selected(p), (QList<QStringList>{{"a", "b", "c", "d", "e", "f"}, {"1", "2", "3", "4", "5", "6"}}));
    // A size that no record has empties the selection; the two records chosen before must not
    // linger.
    p.SetRecordSize(7);
    QCOMPARE(p.GetRecordCount(), 0ul);

    // Parsing again discards the earlier records and selection.
    std::istringstream in("x,y\n");
    p.ParseStream(in);
    QCOMPARE(p.GetRecordCount(), 0ul);
    p.SetVariableRecordSize();
    QCOMPARE(Selected(p), (QList<QStringList>{{"x", "y"}}));
}

// A path that gives no data leaves a parser that can still be used: selecting yields size 0 and no
// records, and the reason is read from GetError.
void TestCSFParser::unopenableFile()
{
    QTemporaryDir dir;
    const std::string fifo = dir.filePath("fifo.csv").toStdString();
    // Mode 0600 lets the owner read and write, so missing permission is not what makes the FIFO
    // unusable. The temporary directory removes it when the test ends.
    QVERIFY(::mkfifo(fifo.c_str(), 0600) == 0);
    // A FIFO without a writer must not block the import; each says why it gave nothing.
    const std::pair<std::string, std::string> cases[] = {
        {"/nonexistent/dir/file.csv", "cannot read the file /nonexistent/dir/file.csv: No such file or directory"},
        {PLENARA_FIXTURES "/csv", PLENARA_FIXTURES "/csv is a directory"},
        {fifo, fifo + " is not a regular file (a FIFO)"}};
    for (const auto& [path, why] : cases) {
        CSFParser p(path, 0, true);
        QCOMPARE(p.SetRecordSizeToMax(), 0ul);
        QCOMPARE(p.GetRecordCount(), 0ul);
        QCOMPARE(p.GetError(), why);
    }
}

// Many records, of which a scattered few are selected: every one found, each split correctly, and records held
// from earlier calls stay valid for a while.
void TestCSFParser::manyRecords()
{
    std::string text;
    // Records 7, 1007, up to 99007 have one field and end in CR LF, the others have three and end
    // in LF. That makes 100 short ones in 100000, and 1 the smallest count.
    for (int i = 0; i < 100000; ++i)
        text += i % 1000 == 7 ? "r" + std::to_string(i) + "\r\n" : "r" + std::to_string(i) + ",x,y\n";
    std::istringstream in(text);
    CSFParser p(in, 0, false);
    QCOMPARE(p.GetTotalRecordCount(), 100000ul);
    QCOMPARE(p.SetRecordSizeToMax(), 1ul);
    QCOMPARE(p.GetRecordCount(), 100ul);
    // Held as a reference on purpose: a copy would not show whether the record outlives the later
    // calls.
    const CSFParser::Record& first = p.GetRecord(0);
    // Stops one short of the cache size, so together with record 0 exactly kRecordCache different
    // records are requested before `first` is read again. Selected record i comes from line value
    // i * 1000 + 7, for example 3007 for i = 3.
    for (unsigned long i = 1; i < CSFParser::kRecordCache; ++i)
        QCOMPARE(p.GetRecord(i), CSFParser::Record{"r" + std::to_string(i * 1000 + 7)});
    QCOMPARE(first, CSFParser::Record{"r7"});
    QCOMPARE(p.GetRecord(99), CSFParser::Record{"r99007"});
    // Only the last record is left, and 99999 % 1000 is 999, so it is one with three fields. The
    // new skip takes effect with the selection that follows.
    p.SetSkip(99999);
    QCOMPARE(p.SetRecordSizeToMax(), 3ul);
    QCOMPARE(p.GetRecord(0), (CSFParser::Record{"r99999", "x", "y"}));
}

// Text or not: what the import refuses.
void TestCSFParser::looksLikeText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("text");
    QTest::newRow("CSV with tabs, CR LF and UTF-8") << QByteArray("a,\tb\r\nM\xc3\xbcnchen,\x0c\n") << true;
    // The literal is split because the letter e is a hexadecimal digit and would otherwise be read
    // as part of the escape before it.
    QTest::newRow("Latin-1 text") << QByteArray("M\xfcnchen,Stra\xdf" "e\n") << true;
    // One NUL is enough to refuse the data, even behind 100000 ordinary bytes. It is appended as a
    // counted byte because a plain literal would end at it.
    QTest::newRow("a NUL byte far in") << QByteArray(100000, 'a') + QByteArray(1, '\0') << false;
    // Here 4 of every 9 bytes are control bytes, which is refused, while the next row has 1 in 201
    // and passes.
    QTest::newRow("control bytes") << QByteArray("ab\x01\x02\x03\x04,c\n").repeated(100) << false;
    QTest::newRow("one stray control byte") << QByteArray(200, 'a') + "\x1b" << true;
}
void TestCSFParser::looksLikeText()
{
    // The view is built with an explicit length, so a NUL inside the data reaches the check and
    // does not cut it short.
    QFETCH(QByteArray, bytes);
    QFETCH(bool, text);
    QCOMPARE(CSFParser::LooksLikeText(std::string_view(bytes.constData(), size_t(bytes.size()))), text);
}

// The input mixes lone CR, CR LF and LF and has empty lines in between. Those are passed over, as
// are blanks before a line, but blanks after the text stay: "three " keeps its last one.
void TestCSFParser::safeGetlineTerminators()
{
    std::istringstream in("  one\r\r\ntwo\n\n \t three \rfour");
    std::string line;
    QStringList lines;
    // The comma operator reads first and then tests. "four" has no terminator, so reading it ends
    // the stream, yet it is still collected because the line is not empty. An empty line returned
    // before the end would be collected too and fail the comparison.
    while (safeGetline(in, line), !line.empty() || in.good())
        lines << QString::fromStdString(line);
    QCOMPARE(lines, (QStringList{"one", "two", "three ", "four"}));
    QVERIFY(in.eof());
    // Further calls at the end give nothing and do not block.
    safeGetline(in, line);
    QVERIFY(line.empty());
}

void TestCSFParser::trimStr_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("both");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    // Only the ends are trimmed; the blank between "ab" and "c" stays in all three results.
    QTest::newRow("both ends") << " \tab c\n "
                               << "ab c"
                               << "ab c\n "
                               << " \tab c";
    // A text made up entirely of characters from the set has no first character to keep, and all
    // three functions must return an empty string.
    QTest::newRow("only set characters") << " \r\n\t"
                                         << ""
                                         << ""
                                         << "";
    QTest::newRow("empty") << ""
                           << ""
                           << ""
                           << "";
    QTest::newRow("nothing to trim") << "x"
                                     << "x"
                                     << "x"
                                     << "x";
}

void TestCSFParser::trimStr()
{
    QFETCH(QString, in);
    QFETCH(QString, both);
    QFETCH(QString, left);
    QFETCH(QString, right);
    // The characters to remove are an argument, so the expected columns hold for this set only.
    const std::string set = " \r\n\t";
    const std::string s = in.toStdString();
    QCOMPARE(QString::fromStdString(CSFParser::TrimStr(s, set)), both);
    QCOMPARE(QString::fromStdString(CSFParser::TrimStrLeft(s, set)), left);
    QCOMPARE(QString::fromStdString(CSFParser::TrimStrRight(s, set)), right);
}

// A single line of a few hundred thousand fields and escapes is split completely.
void TestCSFParser::longLine()
{
    std::string line;
    // Each piece adds one field, "a,b", since its first comma is escaped. The comma ending the
    // last piece opens one more field, which is empty, so the count is n + 1 = 300001.
    const int n = 300000;
    for (int i = 0; i < n; ++i)
        line += "a\\,b,";
    std::istringstream in(line);
    CSFParser p(in, 0, true);
    QCOMPARE(p.SetRecordSizeToMax(), static_cast<unsigned long>(n + 1));
    QCOMPARE(p.GetRecord(0).front(), std::string("a,b"));
    QCOMPARE(p.GetRecord(0).back(), std::string());
}

// The spreadsheet dialect: quotes group, doubled quotes are one, line breaks inside quotes stay in the field.
void TestCSFParser::quotedFields_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<QList<QStringList>>("records");

    using R = QList<QStringList>;
    QTest::newRow("plain") << QByteArray("a,b,c\n") << false << R{{"a", "b", "c"}};
    QTest::newRow("quoted comma") << QByteArray("\"Smith, Jane\",x\n") << false << R{{"Smith, Jane", "x"}};
    // In the second field the outer two of the four quotes enclose it and the inner two stand for
    // one, leaving a single quote.
    QTest::newRow("doubled quotes") << QByteArray("\"The \"\"Best\"\" Lab\",\"\"\"\"\n") << false
                                    << R{{"The \"Best\" Lab", "\""}};
    QTest::newRow("empty quoted field") << QByteArray("\"\",b,\"\"") << false << R{{"", "b", ""}};
    // The CR LF inside the quotes is kept byte for byte, while the same two bytes outside them end
    // the record.
    QTest::newRow("line break inside quotes")
        << QByteArray("\"one\r\ntwo\",b\r\nc,d\r\n") << false << R{{"one\r\ntwo", "b"}, {"c", "d"}};
    QTest::newRow("backslash is an ordinary byte") << QByteArray("a\\,b\\n\n") << false << R{{"a\\", "b\\n"}};
    // A quote groups only where a field begins; after the 5 it is an ordinary character, and the
    // comma later on still separates.
    QTest::newRow("quote inside an unquoted field") << QByteArray("5\" disk,x\n") << false << R{{"5\" disk", "x"}};
    QTest::newRow("text after the closing quote") << QByteArray("\"a\"b,c\n") << false << R{{"ab", "c"}};
    // The open quote swallows commas and line ends alike, so two lines become one record with one
    // field, final line break included.
    QTest::newRow("quote left open runs to the end") << QByteArray("\"a,b\nc,d\n") << false << R{{"a,b\nc,d\n"}};
    // Blanks before the opening quote do not stop it from grouping, and trimming also reaches the
    // blanks that stood inside the quotes.
    QTest::newRow("trimmed outside and inside") << QByteArray("  a , \" b \" \n") << true << R{{"a", "b"}};
    QTest::newRow("blank lines") << QByteArray("a,b\n\n\r\n  \nc,d") << false << R{{"a", "b"}, {"c", "d"}};
}

void TestCSFParser::quotedFields()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, trim);
    QFETCH(QList<QStringList>, records);
    QCOMPARE(ParseAll(text.toStdString(), trim, CSFParser::Dialect::QuotedFields), records);
}

// Switching the dialect reads the records anew; the lines they start on count line breaks inside quotes.
void TestCSFParser::quotedRecordLines()
{
    std::istringstream in("Name,Address\n\"A, Inc.\",\"1 Road\nTown\"\nB,C\nD,E,F\n");
    CSFParser p(in, 1, false);
    QCOMPARE(p.SetRecordSizeToMax(), 1ul); // the backslash dialect sees "Town"" alone on its line
    p.SetDialect(CSFParser::Dialect::QuotedFields);
    // The total includes the skipped header, whereas the selection below leaves it out: the skip
    // of 1 survives the change of dialect.
    QCOMPARE(p.GetTotalRecordCount(), 4ul);
    QCOMPARE(p.SetRecordSizeToMax(), 2ul);
    QCOMPARE(Selected(p), (QList<QStringList>{{"A, Inc.", "1 Road\nTown"}, {"B", "C"}}));
    QCOMPARE(p.GetRecordLine(1), 4ul);
    QCOMPARE(p.GetRecordLine(0), 2ul);
    // Switching back restores the five records, one per line, so the change of dialect works in
    // both directions on the same input.
    p.SetDialect(CSFParser::Dialect::BackslashEscapes);
    QCOMPARE(p.GetTotalRecordCount(), 5ul);
}

// Quotes alone do not decide. The text counts as quoted when a quoted field holds a comma or a
// doubled quote; a field merely wrapped in quotes does not suffice.
void TestCSFParser::looksLikeQuotedCsv_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("looks");
    QTest::newRow("quoted comma") << QByteArray("id,name\n1,\"Lab, The\"\n") << true;
    QTest::newRow("doubled quote") << QByteArray("1,\"The \"\"Lab\"\"\"\n") << true;
    QTest::newRow("quoted field without comma") << QByteArray("1,\"Lab\"\n") << false;
    // The quote comes after the 5 and opens nothing, so the comma behind it does not count as a
    // quoted one.
    QTest::newRow("quote inside a field") << QByteArray("1,5\" disk, x\n") << false;
    QTest::newRow("backslash escapes") << QByteArray("a\\,b,c\n") << false;
}

void TestCSFParser::looksLikeQuotedCsv()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, looks);
    QCOMPARE(CSFParser::LooksLikeQuotedCsv(text.toStdString()), looks);
}

// Creates a main function without an application object, so a test added here cannot rely on an
// event loop.
QTEST_APPLESS_MAIN(TestCSFParser)
#include "tst_csfparser.moc"
