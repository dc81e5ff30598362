// Accepted papers from submission-system exports: the standard CSV reader, encodings, the three readers with their
// required columns and accept rules, and applying a batch to a database with the reuse rules.
#include "ConferenceDB.h"
#include "TestFiles.h"
#include "imports/CsvTable.h"
#include "imports/SubmissionImport.h"
#include "imports/TextTools.h"

#include <QtTest>

namespace {

// Takes conference submission exports from raw bytes to database entries and checks each stage.
// Small tables drive the CSV parser, the text decoder, the decision rules and the author-cell
// parser on their own. The later tests go the whole way: a reader for one system fills a
// SubmissionBatch, and ApplySubmissions merges that batch into a ConferenceDB. Results are
// compared as strings made from the database, and several tests import the same export twice to
// show that a repeat changes nothing.
SubmissionFile Fixture(const char* name)
{
    return {name, ReadAll(std::string(PLENARA_FIXTURES "/submissions/") + name)};
}

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// "Kind|Title|Abstract|First Last <email> (Aff; Aff), ..." per publication, in table order.
QStringList Publications(const ConferenceDB& db)
{
    QStringList out;
    for (const SciWork* w : db.m_Publications.Entries()) {
        QStringList authors;
        // Authors are joined in stored order, so a comparison of these strings also fails when the
        // right people stand in the wrong order.
        for (index_t a : w->m_Authors) {
            const SciPerson* p = db.m_People.GetEntryByIndex(a);
            QStringList affs;
            for (index_t f : p->m_Affiliations)
                affs << Q(db.m_Affiliations.GetEntryByIndex(f)->m_Name);
            authors << QStringLiteral("%1 <%2> (%3)").arg(Q(p->GetDisplayName()), Q(p->m_Email), affs.join("; "));
        }
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(Q(w->GetWorkType()), Q(w->m_Title), Q(w->m_Abstract), authors.join(", "));
    }
    return out;
}

// Two of these strings are compared to show that an import left the database alone. Publications
// would not do for that, since a person or affiliation that no publication refers to does not
// appear in it.
std::string Saved(const ConferenceDB& db)
{
    std::string s;
    db.Serialize(s);
    return s;
}

// Fills the batch from the fixture files of one system and returns what its reader returned.
// HotCRP and EasyChair take two files, CMT one; a name other than the first two is read as CMT.
bool Read(const QString& system, SubmissionBatch& batch, std::string& error)
{
    if (system == "HotCRP") {
        const SubmissionFile abstracts = Fixture("hotcrp-abstracts.csv");
        return ReadHotCrp(Fixture("hotcrp-authors.csv"), &abstracts, batch, error);
    }
    if (system == "EasyChair")
        return ReadEasyChair(Fixture("easychair-author.csv"), Fixture("easychair-submission.csv"), batch, error);
    return ReadCmt(Fixture("cmt-export.csv"), batch, error);
}

// The comma, the quotes and the line break can stand in a CSV field only if it is quoted, so
// finding these two texts unchanged in a publication shows that quoting held from the file to the
// database.
const QString kEngines = QStringLiteral("Engines, Tables and \"Notes\"");
const QString kTwoLines = QStringLiteral("A first line,\nand a second line.");

} // namespace

// Qt Test runs the private slots as tests and calls the slot with the suffix _data first to fill
// the table. QFETCH finds a column by its name and type, so a column renamed or retyped in one of
// the two must be changed in the other as well.
class TestSubmissionImport : public QObject
{
    Q_OBJECT
private slots:
    void parseCsv_data();
    void parseCsv();
    void decoding_data();
    void decoding();
    void decisions_data();
    void decisions();
    void cmtAuthors_data();
    void cmtAuthors();
    void fixtureExports_data();
    void fixtureExports();
    void refusals_data();
    void refusals();
    void utf16Exports_data();
    void utf16Exports();
    void hotCrpOlderNameColumns();
    void reuseRules();
    void sharedTitles_data();
    void sharedTitles();
};

void TestSubmissionImport::parseCsv_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<QStringList>>("rows");
    // The line of the input, counted from 1, on which each row starts. It differs from the row's
    // position once blank lines are skipped or a quoted field spans lines.
    QTest::addColumn<QList<int>>("lines");
    QTest::newRow("plain") << QByteArray("a,b\n1,2\n") << QList<QStringList>{{"a", "b"}, {"1", "2"}}
                           << QList<int>{1, 2};
    // The third field is a quoted empty string. It is dropped like any empty field at the end of a
    // row, which leaves two.
    QTest::newRow("quoted comma and doubled quotes") << QByteArray("\"x, y\",\"say \"\"hi\"\"\",\"\"\n")
                                                     << QList<QStringList>{{"x, y", "say \"hi\""}} << QList<int>{1};
    QTest::newRow("line breaks in a field become LF")
        << QByteArray("t,\"one\r\ntwo\rthree\nfour\"\r\nnext,row")
        << QList<QStringList>{{"t", "one\ntwo\nthree\nfour"}, {"next", "row"}} << QList<int>{1, 5};
    QTest::newRow("blank lines skipped, CR line ends")
        << QByteArray("a,b\r\r\n\nb,\r,c") << QList<QStringList>{{"a", "b"}, {"b"}, {"", "c"}} << QList<int>{1, 4, 5};
    QTest::newRow("empty fields kept before a value")
        << QByteArray("a,b,c\n,,x\n") << QList<QStringList>{{"a", "b", "c"}, {"", "", "x"}} << QList<int>{1, 2};
    QTest::newRow("a line of commas is no row") << QByteArray(",,,\na,b\n,,,,,\n\"\",\"\"\n1,2\n")
                                                << QList<QStringList>{{"a", "b"}, {"1", "2"}} << QList<int>{2, 5};
    QTest::newRow("fields beyond the header's last name are not kept")
        << QByteArray("a,b,,\n1,2,3,4\n,,5\n6,,7") << QList<QStringList>{{"a", "b"}, {"1", "2"}, {"6"}}
        << QList<int>{1, 2, 4};
    // A quote opens a quoted field only as the field's first character; further in, it is plain
    // text, as in a size in inches.
    QTest::newRow("quote inside an unquoted field kept")
        << QByteArray("5\" disk,a\"b\"\n") << QList<QStringList>{{"5\" disk", "a\"b\""}} << QList<int>{1};
    QTest::newRow("text after a closing quote kept")
        << QByteArray("\"ab\"cd,e") << QList<QStringList>{{"abcd", "e"}} << QList<int>{1};
    QTest::newRow("spaces are data") << QByteArray(" a , b ") << QList<QStringList>{{" a ", " b "}} << QList<int>{1};
    // Empty input parses successfully into no rows. Refusing a file without a header is left to
    // the readers, as the refusals below show.
    QTest::newRow("empty input") << QByteArray() << QList<QStringList>{} << QList<int>{};
}

void TestSubmissionImport::parseCsv()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QList<int>, lines);
    CsvTable table;
    std::string error;
    QVERIFY(ParseCsv(text.toStdString(), table, error));
    QList<QStringList> got;
    for (const CsvTable::Row& r : table.rows) {
        QStringList l;
        for (const std::string& f : r)
            l << Q(f);
        got << l;
    }
    QCOMPARE(got, rows);
    // The line numbers run parallel to the rows, one for each, which lets a message name the place
    // in the file that a row came from.
    QCOMPARE(QList<int>(table.lines.begin(), table.lines.end()), lines);
}

void TestSubmissionImport::decoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("converted");
    QTest::newRow("UTF-8 kept") << QByteArray("J\xC3\xBCrgen \xE2\x82\xAC \xF0\x9F\x98\x80")
                                << QString::fromUtf8("Jürgen € 😀") << false;
    QTest::newRow("byte-order mark dropped")
        << QByteArray("\xEF\xBB\xBFNo\xC3\xABl") << QString::fromUtf8("Noël") << false;
    // The literal is split after \xF1 because a hex escape takes in all hex digits that follow,
    // and the e of "ez" is one. Byte 0x81 has no character in Windows-1252 and comes out as the
    // control character U+0081.
    QTest::newRow("Windows-1252") << QByteArray("Jos\xE9 N\xFA\xF1"
                                                "ez, King\x92s \x80 \x81")
                                  << QString::fromUtf8("José Núñez, King’s € \u0081") << true;
    // C0 AF would spell the slash, 0x2F, in two bytes where one is enough, which UTF-8 forbids.
    // The whole text is then read as Windows-1252, one character for each byte.
    QTest::newRow("overlong form is not UTF-8") << QByteArray("\xC0\xAF") << QString::fromUtf8("À¯") << true;
    // The three bytes would decode to U+D800, half of a surrogate pair, which is not a character
    // of its own and is not allowed in UTF-8.
    QTest::newRow("surrogate is not UTF-8") << QByteArray("\xED\xA0\x80") << QString::fromUtf8("í\u00A0€") << true;
    QTest::newRow("cut-off sequence is not UTF-8") << QByteArray("ab\xE2\x82") << QString::fromUtf8("abâ‚") << true;
    // The length has to be given, because the text contains zero bytes and QByteArray would
    // otherwise stop at the first. The last two units, D83D and DE00, are the surrogate pair for
    // U+1F600.
    QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFEJ\0\xFC\0,\0=\xD8\0\xDE", 12) << QString::fromUtf8("Jü,😀")
                               << false;
    QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF\0J\0\xFC\0,\xD8=\xDE\0", 12) << QString::fromUtf8("Jü,😀")
                               << false;
    // Nine bytes: the mark, a lone high surrogate, the letter a, a lone low surrogate and half a
    // unit. Each of the three broken pieces becomes one U+FFFD, and the text around them survives.
    QTest::newRow("UTF-16, unpaired surrogate and odd last byte") << QByteArray("\xFF\xFE\0\xD8"
                                                                                "a\0"
                                                                                "\0\xDC"
                                                                                "b",
                                                                                9)
                                                                  << QString::fromUtf8("\uFFFDa\uFFFD\uFFFD") << false;
}

void TestSubmissionImport::decoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(bool, converted);
    // Starts as the opposite of the expected value, so the test fails if the decoder does not set
    // the flag.
    bool wasConverted = !converted;
    const std::string out = DecodeImportedText(bytes.toStdString(), wasConverted);
    QCOMPARE(wasConverted, converted);
    QVERIFY(IsValidUtf8(out));
    QCOMPARE(Q(out), text);
}

void TestSubmissionImport::decisions_data()
{
    QTest::addColumn<QString>("decision");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("poster");
    QTest::newRow("accept") << "accept" << true << false;
    QTest::newRow("Accept") << "Accept" << true << false;
    QTest::newRow("Accepted") << "Accepted" << true << false;
    QTest::newRow("accept as poster") << "accept as poster" << true << true;
    QTest::newRow("Accept (Poster)") << "Accept (Poster)" << true << true;
    QTest::newRow("reject") << "reject" << false << false;
    // The two questions are answered independently: a rejected poster is still a poster, so the
    // poster answer must not be taken as a sign of acceptance.
    QTest::newRow("Rejected poster") << "Rejected (poster)" << false << true;
    // The text contains "accepted", so looking for that word anywhere in the decision would let
    // this one through.
    QTest::newRow("not accepted") << "Not accepted" << false << false;
    QTest::newRow("empty") << "" << false << false;
}

void TestSubmissionImport::decisions()
{
    QFETCH(QString, decision);
    QFETCH(bool, accepted);
    QFETCH(bool, poster);
    QCOMPARE(IsAcceptDecision(decision.toStdString()), accepted);
    QCOMPARE(IsPosterDecision(decision.toStdString()), poster);
}

void TestSubmissionImport::cmtAuthors_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QStringList>("authors"); // "first|last|aff;aff"
    QTest::newRow("contact mark and order")
        << "Ada Lovelace (Analytical Institute)*; Charles Babbage (Difference College)"
        << QStringList{"Ada|Lovelace|Analytical Institute", "Charles|Babbage|Difference College"};
    // Inside the parentheses both the bar and the semicolon separate affiliations; outside them
    // the semicolon separates authors. Splitting the cell at semicolons first would tear this one
    // author in two.
    QTest::newRow("two affiliations in one pair")
        << "Paul Poster (Analytical Institute | University of Science and Technology; Poster Lab)"
        << QStringList{"Paul|Poster|Analytical Institute;University of Science and Technology;Poster Lab"};
    // The affiliation ends at the parenthesis that balances the first one, not at the first
    // closing one, and a comma does not split it.
    QTest::newRow("nested parentheses") << "Li Wei (Institute of Computing (ICT), Beijing)*"
                                        << QStringList{"Li|Wei|Institute of Computing (ICT), Beijing"};
    // The last word is the last name and the words before it are the first name, so a single word
    // such as Plato is a last name alone. The blank entry between the semicolons gives no author.
    QTest::newRow("several given names, no affiliation")
        << "Mary Ann  Evans;  ; Plato" << QStringList{"Mary Ann|Evans|", "|Plato|"};
    QTest::newRow("empty cell") << "" << QStringList{};
}

void TestSubmissionImport::cmtAuthors()
{
    QFETCH(QString, cell);
    QFETCH(QStringList, authors);
    QStringList got;
    for (const SubmittedAuthor& a : ParseCmtAuthors(cell.toStdString())) {
        QStringList affs;
        for (const std::string& f : a.affiliations)
            affs << Q(f);
        got << Q(a.first) + "|" + Q(a.last) + "|" + affs.join(';');
    }
    QCOMPARE(got, authors);
}

// Each system's fixture export: what is added, in which author order, what is skipped and why; then the same
// export again adds nothing and leaves the database as it was.
void TestSubmissionImport::fixtureExports_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<QStringList>("publications");
    QTest::addColumn<QStringList>("skipped");
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QList<int>>("added"); // affiliations, people, papers, posters

    const QString ada = "Ada Lovelace <ada@example.org> (Analytical Institute)";
    // Ada is on two papers but counts once: the five author places are four people at four
    // affiliations. The comma in "Difference College, Cambridge" does not split it.
    QTest::newRow("HotCRP")
        << "HotCRP"
        << QStringList{"Paper|" + kEngines + "|" + kTwoLines + "|" + ada +
                           ", Charles Babbage <cb@example.org> (Difference College, Cambridge)",
                       "Paper|Compilers|Machines translate.|Grace Hopper <grace@example.org> (Navy Lab), " + ada,
                       QString::fromUtf8("Paper|Übersetzer für Zahlen||Jürgen Müller <jm@example.org> (Universität "
                                         "Beispiel)")}
        << QStringList{"hotcrp-authors.csv line 7: no paper number"} << QStringList{} << QList<int>{4, 4, 3, 0};
    // Skipped lines of the submission file come before those of the author file. The rejected and
    // the deleted submission are reported once each, and an author line whose submission number is
    // unknown is reported as well.
    QTest::newRow("EasyChair")
        << "EasyChair"
        << QStringList{"Paper|" + kEngines + "|" + kTwoLines + "|" + ada +
                           ", Charles Babbage <cb@example.org> (Difference College, Cambridge)",
                       QString::fromUtf8("Paper|Ruedas y números|Wheels turn.|José Núñez <jn@example.org> (King’s "
                                         "College), ") +
                           ada,
                       "Poster|A Poster||Paul Poster <pp@example.org> (Analytical Institute)"}
        << QStringList{"easychair-submission.csv line 5: submission 3 is not accepted (decision \"reject\")",
                       "easychair-submission.csv line 6: submission 4 is deleted",
                       "easychair-author.csv line 9: submission 9 is not in easychair-submission.csv"}
        << QStringList{"easychair-author.csv is not valid UTF-8 and was read as Windows-1252"}
        << QList<int>{3, 4, 2, 1};
    // Five affiliations come from four people, because Charles and Paul have two each. CMT gives
    // no separate abstract file here, yet the abstract of the first paper is expected from the
    // single export.
    QTest::newRow("CMT") << "CMT"
                         << QStringList{"Paper|" + kEngines + "|" + kTwoLines + "|" + ada +
                                            ", Charles Babbage <cb@example.org> (Difference College; University of "
                                            "Science and Technology)",
                                        "Poster|A Poster||Paul Poster <pp@example.org> (Analytical Institute; Poster "
                                        "Lab), Grace Hopper <grace@example.org> (Navy Lab)"}
                         << QStringList{"cmt-export.csv line 4: paper 102 is not accepted (status \"Reject\")"}
                         << QStringList{} << QList<int>{5, 4, 1, 1};
}

void TestSubmissionImport::fixtureExports()
{
    QFETCH(QString, system);
    QFETCH(QStringList, publications);
    QFETCH(QStringList, skipped);
    QFETCH(QStringList, notes);
    QFETCH(QList<int>, added);

    ConferenceDB db;
    SubmissionBatch batch;
    std::string error;
    QVERIFY2(Read(system, batch, error), error.c_str());
    const SubmissionSummary first = ApplySubmissions(db, batch);
    QCOMPARE(Publications(db), publications);
    QCOMPARE(QList<int>({int(first.addedAffiliations), int(first.addedPeople), int(first.addedPapers),
                         int(first.addedPosters)}),
             added);
    QStringList s, n;
    for (const std::string& line : first.skipped)
        s << Q(line);
    for (const std::string& line : first.notes)
        n << Q(line);
    QCOMPARE(s, skipped);
    QCOMPARE(n, notes);
    QVERIFY(db.Validate());

    // The state after the first import is the reference for the second, which is read into a fresh
    // batch and applied to the same database.
    const std::string before = Saved(db);
    SubmissionBatch again;
    QVERIFY(Read(system, again, error));
    const SubmissionSummary second = ApplySubmissions(db, again);
    QCOMPARE(second.addedAffiliations + second.addedPeople + second.addedPapers + second.addedPosters, 0u);
    // People are counted once however many works they are on: the second HotCRP import reuses 4,
    // although Ada fills two of the five author places.
    QCOMPARE(second.reusedPeople, unsigned(added[1]));
    QCOMPARE(second.reusedPublications, unsigned(added[2] + added[3]));
    // A publication found again with the same content counts as reused but not as updated.
    QCOMPARE(second.updatedPublications, 0u);
    QCOMPARE(Saved(db), before);
}

// A file that cannot be used is refused with a message naming the file and the missing column; the batch stays
// as it was.
void TestSubmissionImport::refusals_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second"); // HotCRP: the abstracts (empty: none)
    QTest::addColumn<QString>("error");
    // Sound counterparts for the EasyChair rows: with one file in order, the refusal can come only
    // from the other.
    const QByteArray ecSubmissions = "#,title,decision\n1,T,accept\n";
    const QByteArray ecAuthors = "submission #,first name,last name\n1,A,B\n";
    QTest::newRow("HotCRP without paper") << "HotCRP" << QByteArray("title,given_name,family_name\nT,A,B\n")
                                          << QByteArray() << "the column \"paper\" is missing in a.csv";
    // The names may come under either of two headings, so the message gives both; an e-mail column
    // does not replace them.
    QTest::newRow("HotCRP without names") << "HotCRP" << QByteArray("paper,title,email\n1,T,e@x\n") << QByteArray()
                                          << "the column \"given_name\" (or \"first\") is missing in a.csv";
    QTest::newRow("HotCRP without family name")
        << "HotCRP" << QByteArray("paper,title,given_name\n1,T,A\n") << QByteArray()
        << "the column \"family_name\" (or \"last\") is missing in a.csv";
    QTest::newRow("HotCRP abstracts without Abstract")
        << "HotCRP" << QByteArray("paper,title,first,last\n1,T,A,B\n") << QByteArray("ID,Title\n1,T\n")
        << "the column \"Abstract\" is missing in b.csv";
    QTest::newRow("EasyChair without decision")
        << "EasyChair" << ecAuthors << QByteArray("#,title\n1,T\n") << "the column \"decision\" is missing in b.csv";
    QTest::newRow("EasyChair without submission #")
        << "EasyChair" << QByteArray("submission,first name,last name\n1,A,B\n") << ecSubmissions
        << "the column \"submission #\" is missing in a.csv";
    QTest::newRow("CMT without Status") << "CMT" << QByteArray("Paper ID,Paper Title,Authors\n1,T,A B\n")
                                        << QByteArray() << "the column \"Status\" is missing in a.csv";
    // The open quote takes in the rest of the input, so the end of the file says nothing useful.
    // The message gives the line where the field starts.
    QTest::newRow("quoted field left open")
        << "CMT" << QByteArray("Paper ID,Paper Title,Authors,Status\n1,\"T,A,x\n") << QByteArray()
        << "a.csv: the quoted field that starts on line 2 is not closed";
    // The 65536 commas make as many empty fields, so "paper" is column 65537, the first one beyond
    // the limit.
    QTest::newRow("header beyond the column limit")
        << "HotCRP" << QByteArray(65536, ',') + "paper,title,first,last\n1,T,A,B\n"
        << QByteArray() << "a.csv: line 1 has more than 65536 columns";
    // More commas than the column limit, but no value: the line is no row, so the file is refused
    // as empty and not for its width.
    QTest::newRow("nothing but commas") << "CMT" << QByteArray(100000, ',') << QByteArray()
                                        << "a.csv is empty: it has no header line";
    QTest::newRow("empty file") << "EasyChair" << QByteArray("\n\n") << ecSubmissions
                                << "a.csv is empty: it has no header line";
}

void TestSubmissionImport::refusals()
{
    QFETCH(QString, system);
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QString, error);
    const SubmissionFile a{"a.csv", first.toStdString()}, b{"b.csv", second.toStdString()};
    SubmissionBatch batch;
    // An entry from before the call shows that a refused file neither clears the batch nor adds to
    // it.
    batch.skipped.push_back("earlier");
    std::string why;
    bool ok;
    if (system == "HotCRP")
        ok = ReadHotCrp(a, second.isEmpty() ? nullptr : &b, batch, why);
    else if (system == "EasyChair")
        ok = ReadEasyChair(a, b, batch, why);
    else
        ok = ReadCmt(a, batch, why);
    QVERIFY(!ok);
    QCOMPARE(Q(why), error);
    QVERIFY(batch.works.empty());
    QCOMPARE(batch.skipped, std::vector<std::string>{"earlier"});
}

// Spreadsheets save "Unicode" CSV as UTF-16 with a byte-order mark: every system's export in either byte order
// gives what its UTF-8 form gives.
void TestSubmissionImport::utf16Exports_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<bool>("bigEndian");
    for (const char* system : {"HotCRP", "EasyChair", "CMT"}) {
        QTest::addRow("%s LE", system) << system << false;
        QTest::addRow("%s BE", system) << system << true;
    }
}

void TestSubmissionImport::utf16Exports()
{
    QFETCH(QString, system);
    QFETCH(bool, bigEndian);
    // Decodes the fixture before encoding it again, since one of them is in Windows-1252 and its
    // bytes cannot simply be widened.
    auto utf16 = [&](const char* name) {
        bool converted;
        const QString text = Q(DecodeImportedText(Fixture(name).bytes, converted));
        QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
        for (const QChar c : text) {
            // A QChar is one UTF-16 unit, so surrogate pairs pass through as two units. For ü,
            // U+00FC, the high byte is 00 and the low byte FC: big endian writes 00 FC, little
            // endian FC 00.
            const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
            bytes.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
        }
        return SubmissionFile{name, bytes.toStdString()};
    };
    SubmissionBatch batch;
    std::string error;
    bool ok;
    if (system == "HotCRP") {
        const SubmissionFile abstracts = utf16("hotcrp-abstracts.csv");
        ok = ReadHotCrp(utf16("hotcrp-authors.csv"), &abstracts, batch, error);
    } else if (system == "EasyChair") {
        ok = ReadEasyChair(utf16("easychair-author.csv"), utf16("easychair-submission.csv"), batch, error);
    } else {
        ok = ReadCmt(utf16("cmt-export.csv"), batch, error);
    }
    QVERIFY2(ok, error.c_str());
    // UTF-16 with its mark is recognised, not guessed, so there is no note about the encoding,
    // even for the EasyChair file that gets one in its 8-bit form.
    QVERIFY(batch.notes.empty());
    ConferenceDB fromUtf16, fromUtf8;
    ApplySubmissions(fromUtf16, batch);
    SubmissionBatch plain;
    QVERIFY(Read(system, plain, error));
    ApplySubmissions(fromUtf8, plain);
    // Without this, two imports that both added nothing would compare as equal.
    QVERIFY(!Publications(fromUtf8).isEmpty());
    QCOMPARE(Publications(fromUtf16), Publications(fromUtf8));
}

// Older HotCRP exports name the name columns first and last; the columns may stand in any order.
void TestSubmissionImport::hotCrpOlderNameColumns()
{
    const SubmissionFile f{"old.csv", "email,last,first,title,paper\nx@y,Hopper,Grace,Compilers,7\n"};
    SubmissionBatch batch;
    std::string error;
    QVERIFY2(ReadHotCrp(f, nullptr, batch, error), error.c_str());
    QCOMPARE(batch.works.size(), size_t(1));
    QCOMPARE(batch.works[0].title, std::string("Compilers"));
    QCOMPARE(batch.works[0].authors.at(0).first, std::string("Grace"));
    QCOMPARE(batch.works[0].authors.at(0).last, std::string("Hopper"));
    QCOMPARE(batch.works[0].authors.at(0).email, std::string("x@y"));
}

// People by e-mail when both have one, else by name; affiliations by name whatever their address; publications
// by title with case and spaces ignored, their author order following the export.
void TestSubmissionImport::reuseRules()
{
    ConferenceDB db;
    Affiliation navy("Navy Lab", "Arlington");
    db.m_Affiliations.AddEntry(navy);
    SciPerson ada("Augusta Ada", "", "King", "ada@example.org", "", "", "");
    SciPerson grace("Grace", "", "Hopper", "", "", "", "");
    SciPerson charles("Charles", "", "Babbage", "charles@elsewhere.org", "", "", "");
    db.m_People.AddEntry(ada);
    db.m_People.AddEntry(grace);
    db.m_People.AddEntry(charles);
    // Title and author order differ from the export on purpose: other case, a doubled space, and
    // Grace before Ada. The people are added first because the author list is made of their
    // indices.
    Paper engines("engines,  tables AND \"notes\"", "Old abstract", "", "", "", {grace.GetIndex(), ada.GetIndex()});
    db.m_Publications.AddEntry(engines);

    // Each author meets a different rule. Ada's address matches apart from case, although her
    // stored name is Augusta Ada King; Grace has no stored address, so her name decides; Charles
    // has the same name but another address and becomes a new person.
    const SubmissionFile cmt{"c.csv",
                             "Paper ID,Paper Title,Authors,Author Emails,Status\n"
                             "1,\"Engines, Tables and \"\"Notes\"\"\",Ada Lovelace (X); Grace Hopper (Navy Lab); "
                             "Charles Babbage (Navy  Lab),ADA@example.org; grace@example.org; cb@example.org,Accept\n"};
    SubmissionBatch batch;
    std::string error;
    QVERIFY2(ReadCmt(cmt, batch, error), error.c_str());
    const SubmissionSummary sum = ApplySubmissions(db, batch);

    QCOMPARE(sum.addedPapers + sum.addedPosters, 0u);
    QCOMPARE(sum.reusedPublications, 1u);
    // The publication counts as updated because its author list changes.
    QCOMPARE(sum.updatedPublications, 1u);
    QCOMPARE(sum.reusedPeople, 2u); // Ada by e-mail, Grace by name
    QCOMPARE(sum.addedPeople, 1u);  // Charles's e-mails differ
    // Ada's affiliation X is not created, because she is reused and keeps what she had. Only the
    // new Charles needs one, and "Navy  Lab" with two spaces finds the existing entry.
    QCOMPARE(sum.addedAffiliations, 0u);
    QCOMPARE(sum.reusedAffiliations, 1u); // Navy Lab, although it has an address
    QCOMPARE(db.m_People.GetEntryCount(), size_t(4));
    const SciWork* w = db.m_Publications.GetEntryByPos(0);
    // Title and abstract stay as stored; the export's spelling does not replace the title, and
    // having no abstract column does not empty the abstract.
    QCOMPARE(w->m_Title, std::string("engines,  tables AND \"notes\""));
    QCOMPARE(w->m_Abstract, std::string("Old abstract"));
    const index_t newCharles = db.m_People.GetEntryByPos(3)->GetIndex();
    QCOMPARE(w->m_Authors, (std::vector<index_t>{ada.GetIndex(), grace.GetIndex(), newCharles}));
    QCOMPARE(db.m_People.GetEntryByPos(1)->m_Affiliations, std::vector<index_t>{}); // a reused person is kept as is
    QCOMPARE(db.m_Affiliations.GetEntryCount(), size_t(1));
    QCOMPARE(db.m_People.GetEntryByPos(3)->m_Affiliations, std::vector<index_t>{navy.GetIndex()});
}

// A title alone does not make two submissions one publication: only shared authors or the same submission ID do,
// and the summary names every work added beside another of its title.
void TestSubmissionImport::sharedTitles_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("publications");
    QTest::addColumn<QStringList>("keptApart");
    QTest::addColumn<bool>("stable"); // the same export again adds nothing
    const QByteArray hotcrp = "paper,title,given_name,family_name,email\n";
    const QByteArray cmt = "Paper ID,Paper Title,Authors,Author Emails,Status\n";
    // Two lines with paper number 1 make one submission with two authors. Submission 2 has the
    // same title apart from case but shares nobody, so it is added, and the message quotes its own
    // title first and the existing one second.
    QTest::newRow("other authors: both kept")
        << "HotCRP"
        << hotcrp + "1,Learning to Rank,Ann,Alder,ann@x.org\n1,Learning to Rank,Bob,Birch,bob@x.org\n"
                    "2,Learning to rank,Cy,Cedar,cy@x.org\n"
        << QStringList{"Paper|Learning to Rank||Ann Alder <ann@x.org> (), Bob Birch <bob@x.org> ()",
                       "Paper|Learning to rank||Cy Cedar <cy@x.org> ()"}
        << QStringList{"submission 2 \"Learning to rank\" shares its title with \"Learning to Rank\" but no "
                       "author: both are kept"}
        << true;
    // Ann is on both, so they are one publication. It keeps the title of the first and takes over
    // the author list of the second, in that order.
    QTest::newRow("a shared author: one publication, the later author list")
        << "HotCRP"
        << hotcrp + "1,Learning to Rank,Ann,Alder,ann@x.org\n2,learning  to rank,Cy,Cedar,cy@x.org\n"
                    "2,learning  to rank,Ann,Alder,ann@x.org\n"
        << QStringList{"Paper|Learning to Rank||Cy Cedar <cy@x.org> (), Ann Alder <ann@x.org> ()"} << QStringList{}
        << true;
    // No author names means nothing is known, not that there are no authors: the work joins the
    // one with its title, leaves Ann in place and is not reported as kept apart.
    QTest::newRow("a submission without author names keeps the authors known")
        << "HotCRP" << hotcrp + "1,Learning to Rank,Ann,Alder,ann@x.org\n2,Learning to rank,,,\n"
        << QStringList{"Paper|Learning to Rank||Ann Alder <ann@x.org> ()"} << QStringList{} << true;
    QTest::newRow("the same submission ID: one publication")
        << "CMT" << cmt + "7,Learning to Rank,Ann Alder,ann@x.org,Accept\n7,Learning to Rank,Cy Cedar,cy@x.org,Accept\n"
        << QStringList{"Paper|Learning to Rank||Cy Cedar <cy@x.org> ()"} << QStringList{}
        << false; // the ID is known only within one import: Ann's row then stands beside Cy's paper
    // Submission 3 shares Bob with the second work but nobody with the first. The search must
    // therefore go through all works of that title; stopping at the first would add a third T.
    QTest::newRow("three of one title, two agreeing")
        << "CMT"
        << cmt + "1,T,Ann Alder,a@x,Accept\n2,T,Bob Birch,b@x,Accept\n3,T,Bob Birch; Cy Cedar,b@x; c@x,Accept\n"
        << QStringList{"Paper|T||Ann Alder <a@x> ()", "Paper|T||Bob Birch <b@x> (), Cy Cedar <c@x> ()"}
        << QStringList{"submission 2 \"T\" shares its title with \"T\" but no author: both are kept"} << true;
}

void TestSubmissionImport::sharedTitles()
{
    QFETCH(QString, system);
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, publications);
    QFETCH(QStringList, keptApart);
    QFETCH(bool, stable);
    const SubmissionFile f{"s.csv", csv.toStdString()};
    SubmissionBatch batch;
    std::string error;
    QVERIFY2(system == "CMT" ? ReadCmt(f, batch, error) : ReadHotCrp(f, nullptr, batch, error), error.c_str());
    ConferenceDB db;
    const SubmissionSummary sum = ApplySubmissions(db, batch);
    QCOMPARE(Publications(db), publications);
    QStringList kept;
    for (const std::string& line : sum.keptApart)
        kept << Q(line);
    QCOMPARE(kept, keptApart);
    const QString text = Q(FormatSummary(sum));
    // The line breaks at both ends make sure that the entry stands on a line of its own, indented
    // by two spaces.
    for (const QString& line : keptApart)
        QVERIFY2(text.contains("\n  " + line + "\n"), qPrintable(text));
    // The heading appears exactly when there is something to list.
    QCOMPARE(text.contains("kept apart: "), !keptApart.isEmpty());

    if (!stable)
        return;
    // The same export again finds every publication it added and adds nothing.
    const std::string before = Saved(db);
    SubmissionBatch again;
    QVERIFY(system == "CMT" ? ReadCmt(f, again, error) : ReadHotCrp(f, nullptr, again, error));
    const SubmissionSummary second = ApplySubmissions(db, again);
    QCOMPARE(second.addedPapers + second.addedPosters, 0u);
    // Comparing the whole saved state also catches a person added twice or an author list left
    // different, which the two counts above would miss.
    QCOMPARE(Saved(db), before);
}

// Runs without creating an application object; the tests need no event loop, only bytes and a
// database in memory.
QTEST_APPLESS_MAIN(TestSubmissionImport)
#include "tst_submissionimport.moc"
