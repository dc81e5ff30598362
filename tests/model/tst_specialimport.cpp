// The special import of fixed-layout author, paper and poster lists: which entries it adds, which it reuses, and
// which authors a publication gets from the IDs of its line.
#include "ConferenceDB.h"
#include "imports/SpecialImport.h"

#include <QtTest>

namespace {

// "Paper|Title|Abstract|Last1,Last2" per publication, in table order: what the import made, authors by name.
QStringList Publications(const ConferenceDB& db)
{
    QStringList out;
    for (const SciWork* w : db.m_Publications.Entries()) {
        QStringList authors;
        for (index_t a : w->m_Authors) {
            const SciPerson* p = db.m_People.GetEntryByIndex(a);
            authors << (p ? QString::fromStdString(p->m_LastName) : QStringLiteral("?"));
        }
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(QString::fromStdString(w->GetWorkType()), QString::fromStdString(w->m_Title),
                        QString::fromStdString(w->m_Abstract), authors.join(','));
    }
    return out;
}

// "First Middle Last: Aff1, Aff2" per person, in table order.
QStringList People(const ConferenceDB& db)
{
    QStringList out;
    for (const SciPerson* p : db.m_People.Entries()) {
        QStringList affs;
        for (index_t a : p->m_Affiliations)
            affs << QString::fromStdString(db.m_Affiliations.GetEntryByIndex(a)->m_Name);
        out << QStringLiteral("%1 %2 %3: %4")
                   .arg(QString::fromStdString(p->m_FirstName), QString::fromStdString(p->m_MiddleName),
                        QString::fromStdString(p->m_LastName), affs.join(", "));
    }
    return out;
}

std::string Saved(const ConferenceDB& db)
{
    std::string s;
    db.Serialize(s);
    return s;
}

const std::string kAuthors = "1, Ada, , Lovelace, Analytical Institute, \n"
                             "2, Charles, B, Babbage, Analytical Institute, Difference College\n"
                             "3, Grace, M, Hopper,,Navy Lab\n";

} // namespace

class TestSpecialImport : public QObject
{
    Q_OBJECT
private slots:
    void authorsOfAPaperLine_data();
    void authorsOfAPaperLine();
    void peopleAndAffiliations();
    void secondRunAddsNothing();
    void affiliationWithAddressNotReused();
    void posterEqualToPaperNotAdded();
    void filesLeftOut();
    void getIDs_data();
    void getIDs();
};

// The author columns of a paper line: IDs in order, the last value left out, empty columns skipped, unknown IDs
// dropped, and a line too short for the layout left out altogether.
void TestSpecialImport::authorsOfAPaperLine_data()
{
    QTest::addColumn<QString>("authors");
    QTest::addColumn<QString>("papers");
    QTest::addColumn<QStringList>("expected");

    const QString three = "3,A,,Three\n5,B,,Five\n8,C,,Eight\n";
    QTest::newRow("3 5 8: the last is not an author")
        << three << "T,Abs,3,5,8" << QStringList{"Paper|T|Abs|Three,Five"};
    QTest::newRow("empty columns between IDs") << three << "T,Abs,3,,,5,,8,," << QStringList{"Paper|T|Abs|Three,Five"};
    QTest::newRow("one ID only: no authors") << three << "T,Abs,3" << QStringList{"Paper|T|Abs|"};
    QTest::newRow("no IDs") << three << "T,Abs" << QStringList{"Paper|T|Abs|"};
    QTest::newRow("no IDs, empty columns") << three << "T,Abs,,," << QStringList{"Paper|T|Abs|"};
    QTest::newRow("unknown ID skipped") << three << "T,Abs,5,4,3,0" << QStringList{"Paper|T|Abs|Five,Three"};
    QTest::newRow("IDs read like atoi") << three << "T,Abs, 5x,3.9,08,junk"
                                        << QStringList{"Paper|T|Abs|Five,Three,Eight"};
    QTest::newRow("same ID twice: the later person") << "5,Early,,Bird\n3,A,,Three\n5,Late,,Comer\n"
                                                     << "T,Abs,5,3,9" << QStringList{"Paper|T|Abs|Comer,Three"};
    QTest::newRow("short line skipped") << three << "Lonely title\nT,Abs,8,3,0\nX"
                                        << QStringList{"Paper|T|Abs|Eight,Three"};
    QTest::newRow("duplicate line added once")
        << three << "T,Abs,3,0\nT,Abs,3,0\nT,Abs,5,0" << QStringList{"Paper|T|Abs|Three", "Paper|T|Abs|Five"};
    QTest::newRow("author lines too short: nobody mapped") << "3,A,Three\n5,B,Five\n"
                                                           << "T,Abs,3,5,0" << QStringList{"Paper|T|Abs|"};
    QTest::newRow("escaped comma and line break in the text")
        << three << "On A\\, B and C,First\\nSecond,5,0" << QStringList{"Paper|On A, B and C|First\nSecond|Five"};
}

void TestSpecialImport::authorsOfAPaperLine()
{
    QFETCH(QString, authors);
    QFETCH(QString, papers);
    QFETCH(QStringList, expected);
    ConferenceDB db;
    SpecialImport(db, authors.toStdString(), papers.toStdString(), std::string());
    QCOMPARE(Publications(db), expected);
    QVERIFY(db.Validate());
}

// Fields are trimmed, the affiliation columns are read in order with empty ones ignored, an affiliation name is
// created once, and the counts say what was added.
void TestSpecialImport::peopleAndAffiliations()
{
    ConferenceDB db;
    const SpecialImportCounts n = SpecialImport(db, kAuthors, std::string(), std::string());
    QCOMPARE(People(db), (QStringList{"Ada  Lovelace: Analytical Institute",
                                      "Charles B Babbage: Analytical Institute, "
                                      "Difference College",
                                      "Grace M Hopper: Navy Lab"}));
    QCOMPARE(db.m_Affiliations.GetEntryCount(), size_t(3));
    QCOMPARE(n.affiliations, 3u);
    QCOMPARE(n.people, 3u);
    QCOMPARE(n.papers, 0u);
    QCOMPARE(n.posters, 0u);
}

void TestSpecialImport::secondRunAddsNothing()
{
    const std::string papers = "Engines,Of numbers,1,2,99\nCompilers,,3,1,\n";
    const std::string posters = "Bugs,A moth,3,0\n";
    ConferenceDB db;
    const SpecialImportCounts first = SpecialImport(db, kAuthors, papers, posters);
    QCOMPARE(first.people, 3u);
    QCOMPARE(first.papers, 2u);
    QCOMPARE(first.posters, 1u);
    QCOMPARE(Publications(db), (QStringList{"Paper|Engines|Of numbers|Lovelace,Babbage", "Paper|Compilers||Hopper",
                                            "Poster|Bugs|A moth|Hopper"}));
    const std::string before = Saved(db);

    const SpecialImportCounts second = SpecialImport(db, kAuthors, papers, posters);
    QCOMPARE(second.affiliations + second.people + second.papers + second.posters, 0u);
    QCOMPARE(Saved(db), before);
}

// An affiliation is reused only when its address is empty; a person whose affiliations differ is a new person.
void TestSpecialImport::affiliationWithAddressNotReused()
{
    ConferenceDB db;
    Affiliation withAddress("Navy Lab", "Arlington");
    db.m_Affiliations.AddEntry(withAddress);
    Affiliation plain("Analytical Institute", "");
    db.m_Affiliations.AddEntry(plain);
    SciPerson grace("Grace", "M", "Hopper", "", "", "", "", {withAddress.GetIndex()});
    db.m_People.AddEntry(grace);

    const SpecialImportCounts n = SpecialImport(db, kAuthors, std::string(), std::string());
    QCOMPARE(n.affiliations, 2u); // Difference College and a second Navy Lab
    QCOMPARE(db.m_Affiliations.GetEntryCount(), size_t(4));
    const Affiliation* second = db.m_Affiliations.GetEntryByPos(3);
    QCOMPARE(second->m_Name, std::string("Navy Lab"));
    QVERIFY(second->m_Address.empty());
    QCOMPARE(db.m_People.GetEntryByPos(1)->m_Affiliations, std::vector<index_t>{plain.GetIndex()});
    QCOMPARE(n.people, 3u); // the existing Grace Hopper is at the other Navy Lab
    QCOMPARE(db.m_People.GetEntryByPos(3)->m_Affiliations, std::vector<index_t>{second->GetIndex()});
}

// A poster equal in texts and authors to an existing paper is that paper; a poster differing only in its
// abstract is added.
void TestSpecialImport::posterEqualToPaperNotAdded()
{
    ConferenceDB db;
    SpecialImport(db, kAuthors, "Engines,Of numbers,1,2,0\n", std::string());
    const SpecialImportCounts n =
        SpecialImport(db, kAuthors, std::string(), "Engines,Of numbers,1,2,0\nEngines,Of Numbers,1,2,0\n");
    QCOMPARE(n.posters, 1u);
    QCOMPARE(Publications(db),
             (QStringList{"Paper|Engines|Of numbers|Lovelace,Babbage", "Poster|Engines|Of Numbers|Lovelace,Babbage"}));
}

// Without the author file the IDs map to nobody, so the publications come without authors; without the paper
// and poster files only people are added.
void TestSpecialImport::filesLeftOut()
{
    ConferenceDB db;
    SpecialImportCounts n = SpecialImport(db, std::string(), "Engines,,1,2,0\n", "Bugs,,3,0\n");
    QCOMPARE(n.people, 0u);
    QCOMPARE(Publications(db), (QStringList{"Paper|Engines||", "Poster|Bugs||"}));

    ConferenceDB other;
    n = SpecialImport(other, kAuthors, std::string(), std::string());
    QCOMPARE(n.people, 3u);
    QCOMPARE(other.m_Publications.GetEntryCount(), size_t(0));
}

void TestSpecialImport::getIDs_data()
{
    QTest::addColumn<QStringList>("record");
    QTest::addColumn<int>("first");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("from the start") << QStringList{"7", "", "-2", "+3"} << 0 << QList<int>{7, -2, 3};
    QTest::newRow("from column 2") << QStringList{"T", "A", "4", "", "x9", "12abc"} << 2 << QList<int>{4, 0, 12};
    QTest::newRow("first beyond the record") << QStringList{"T"} << 2 << QList<int>{};
    QTest::newRow("saturates") << QStringList{"99999999999999999999", "-99999999999999999999"} << 0
                               << QList<int>{2147483647, -2147483647 - 1};
}

void TestSpecialImport::getIDs()
{
    QFETCH(QStringList, record);
    QFETCH(int, first);
    QFETCH(QList<int>, ids);
    std::vector<std::string> fields;
    for (const QString& f : record)
        fields.push_back(f.toStdString());
    const std::vector<int> got = GetIDs(fields, static_cast<unsigned long>(first));
    QCOMPARE(QList<int>(got.begin(), got.end()), ids);
}

QTEST_APPLESS_MAIN(TestSpecialImport)
#include "tst_specialimport.moc"
