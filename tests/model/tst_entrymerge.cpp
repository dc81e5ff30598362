// Merging entries into one, clearing everybody's contact data, and finding the affiliations and people that are
// one entry spelt in several ways.
#include "ConferenceDB.h"
#include "EntryMerge.h"
#include "RandomConference.h"
#include "imports/SpecialImport.h"

#include <QFile>
#include <QtTest>

namespace {

// The whole database as serialized text, so that one comparison covers entries, their order and
// the references between them instead of checking fields one by one.
std::string Saved(const ConferenceDB& db)
{
    std::string s;
    db.Serialize(s);
    return s;
}

// A fixture that cannot be opened gives an empty string and no failure of its own; the import then
// gets empty text and the expectations of the calling test fail instead. PLENARA_FIXTURES has to
// be a string literal, because it is joined to the sub-folder at compile time.
std::string Fixture(const char* name)
{
    QFile f(QStringLiteral(PLENARA_FIXTURES "/dedupe/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return std::string();
    return f.readAll().toStdString();
}

// The AISTATS-like authors and papers, imported as the special import does.
void BuildImported(ConferenceDB& db)
{
    SpecialImport(db, Fixture("authors.csv"), Fixture("papers.csv"), std::string());
}

// One string per group with the members joined by " | ", in the order the search returned them, so
// a comparison checks the order of groups and of members too. Each index must name an entry of db,
// as the looked-up pointer is used unchecked.
QStringList AffiliationNames(const ConferenceDB& db, const DuplicateGroups& groups)
{
    QStringList out;
    for (const auto& g : groups) {
        QStringList names;
        for (index_t i : g)
            names << QString::fromStdString(db.m_Affiliations.GetEntryByIndex(i)->m_Name);
        out << names.join(" | ");
    }
    return out;
}

// Like AffiliationNames, but with the e-mail address in angle brackets, because people of one name
// can only be told apart by it. A person without an address shows as "Ann Lee <>"; the middle name
// is not shown.
QStringList PeopleNames(const ConferenceDB& db, const DuplicateGroups& groups)
{
    QStringList out;
    for (const auto& g : groups) {
        QStringList names;
        for (index_t i : g) {
            const SciPerson* p = db.m_People.GetEntryByIndex(i);
            names << QString::fromStdString(p->m_FirstName + " " + p->m_LastName + " <" + p->m_Email + ">");
        }
        out << names.join(" | ");
    }
    return out;
}

} // namespace

// Qt Test runs the private slots in the order of declaration and calls a slot ending in _data
// first to fill the rows of its namesake. The class has no fields: a test that needs a database
// builds its own, so merges in one cannot affect another.
class TestEntryMerge : public QObject
{
    Q_OBJECT

private slots:
    void mergeEqualsReplaceThenRemove_data();
    void mergeEqualsReplaceThenRemove();
    void mergeIgnoresWhatIsNotThere();
    void removeAllButNames();
    void nameKey_data();
    void nameKey();
    void duplicatesOfAnImport();
    void peopleGroups_data();
    void peopleGroups();
    void mergeAllKeepsTheMostReferenced();
    void mergeKeepsWhatTheKeptEntryLacks();
};

// Merging one entry is exactly what Replace followed by removing the entry did, for every kind of reference a
// person or an affiliation can have (randomly linked conferences hold authorships, chairs, panelists, organizers,
// speakers and affiliation lists, with repeats).
void TestEntryMerge::mergeEqualsReplaceThenRemove_data()
{
    QTest::addColumn<unsigned int>("seed");
    QTest::addColumn<bool>("people");
    for (unsigned int seed : {1u, 2u, 3u, 7u}) {
        QTest::addRow("people, seed %u", seed) << seed << true;
        QTest::addRow("affiliations, seed %u", seed) << seed << false;
    }
}

// Two equal databases are built per pair; one is merged in a single call, the other is changed by
// the two separate steps, and their serialized texts must agree. New ones are built for each pair
// because both ways alter the database.
void TestEntryMerge::mergeEqualsReplaceThenRemove()
{
    QFETCH(unsigned int, seed);
    QFETCH(bool, people);
    ConferenceDB probe;
    BuildRandomConference(probe, seed);
    const size_t n = people ? probe.m_People.GetEntryCount() : probe.m_Affiliations.GetEntryCount();
    QVERIFY(n >= 3);
    // Every second entry is merged into its neighbour, and the last wraps to the front: with five
    // entries the pairs are 0 into 1, 2 into 3 and 4 into 0. With at least three entries the two
    // are never the same.
    for (size_t from = 0; from < n; from += 2) {
        const size_t into = (from + 1) % n;
        ConferenceDB merged, replaced;
        BuildRandomConference(merged, seed);
        BuildRandomConference(replaced, seed);
        if (people) {
            const SciPerson* f = replaced.m_People.GetEntryByPos(from);
            // Positions shift when entries are removed, so the indices are read before anything
            // changes. They are taken from one database and used in the other, which works only
            // because the same seed builds the same entries with the same indices.
            const index_t fi = f->GetIndex(), ii = replaced.m_People.GetEntryByPos(into)->GetIndex();
            // Replace is called on the entry that goes, with the one that stays as its argument.
            // It has to come before RemoveEntry, since f points at the entry being removed.
            f->Replace(*replaced.m_People.GetEntryByPos(into), &replaced);
            replaced.m_People.RemoveEntry(fi);
            QCOMPARE(MergePeople(merged, ii, {fi}), 1u);
        } else {
            const Affiliation* f = replaced.m_Affiliations.GetEntryByPos(from);
            const index_t fi = f->GetIndex(), ii = replaced.m_Affiliations.GetEntryByPos(into)->GetIndex();
            f->Replace(*replaced.m_Affiliations.GetEntryByPos(into), &replaced);
            replaced.m_Affiliations.RemoveEntry(fi);
            QCOMPARE(MergeAffiliations(merged, ii, {fi}), 1u);
        }
        QCOMPARE(Saved(merged), Saved(replaced));
    }
}

void TestEntryMerge::mergeIgnoresWhatIsNotThere()
{
    ConferenceDB db;
    BuildImported(db);
    const std::string before = Saved(db);
    const index_t first = db.m_Affiliations.GetEntryByPos(0)->GetIndex();
    QCOMPARE(MergeAffiliations(db, first, {first, 9999}), 0u); // itself, and an index that names nothing
    QCOMPARE(MergeAffiliations(db, 9999, {first}), 0u);        // into nothing
    QCOMPARE(MergePeople(db, 0, {db.m_People.GetEntryByPos(0)->GetIndex()}), 0u);
    // A count of zero alone would not show that nothing was touched, so the text saved before the
    // three calls is compared as well.
    QCOMPARE(Saved(db), before);
}

// Three people cover the cases: one with every contact field filled, one with none, and one with
// only a web page. The affiliation is there to show that clearing contact data leaves it linked.
void TestEntryMerge::removeAllButNames()
{
    ConferenceDB db;
    SciPerson full("Jo", "Q", "Sample", "jo@example.org", "@jo", "https://example.org/jo.png", "https://example.org/jo",
                   {});
    db.m_People.AddEntry(full);
    SciPerson bare("Ann", "", "Lee", "", "", "", "");
    db.m_People.AddEntry(bare);
    SciPerson urlOnly("Al", "", "Bo", "", "", "", "https://al.example");
    db.m_People.AddEntry(urlOnly);
    Affiliation a("Institute", "");
    db.m_Affiliations.AddEntry(a);
    // Set on the entry in the table, not on the local variable, because the person was added
    // before the affiliation had its index.
    db.m_People.GetEntryByPos(0)->m_Affiliations = {a.GetIndex()};

    // Counts the people who lost something, not the people looked at: Jo and Al make two, while
    // Ann Lee had nothing to clear.
    QCOMPARE(RemoveAllButNames(db), 2u);
    const SciPerson* jo = db.m_People.GetEntryByPos(0);
    QCOMPARE(jo->m_FirstName + "|" + jo->m_MiddleName + "|" + jo->m_LastName, std::string("Jo|Q|Sample"));
    // The four fields are joined so that one comparison suffices: the result is empty only if each
    // of them is.
    QCOMPARE(jo->m_Email + jo->m_TwitterID + jo->m_PictureURL + jo->m_WebpageURL, std::string());
    QCOMPARE(jo->m_Affiliations, std::vector<index_t>{a.GetIndex()});
    QVERIFY(db.m_People.GetEntryByPos(2)->m_WebpageURL.empty());
    // A second run finds nothing left to clear and so counts nobody.
    QCOMPARE(RemoveAllButNames(db), 0u);
}

// Pairs of spellings, and whether their keys must be equal. The rows with true say which
// differences the key drops; those with false guard against dropping too much.
void TestEntryMerge::nameKey_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("case") << "DeepMind"
                          << "Deepmind" << true;
    QTest::newRow("all capitals") << "MILA"
                                  << "Mila" << true;
    QTest::newRow("accents") << "Université de Montréal"
                             << "Universite de Montreal" << true;
    // The umlaut becomes its plain base letter, "munchen" and not "muenchen", while the sharp s
    // becomes two letters.
    QTest::newRow("umlaut and sharp s") << "Technische Universität München, Straße"
                                        << "technische universitat munchen strasse" << true;
    // The letter Ł has no Unicode decomposition into L and an accent, so removing combining marks
    // after decomposing would not be enough for this row.
    QTest::newRow("Latin Extended-A") << "Łódź Politechnika"
                                      << "Lodz Politechnika" << true;
    QTest::newRow("hyphen") << "Carnegie-Mellon University"
                            << "Carnegie Mellon University" << true;
    QTest::newRow("double space and trailing blank") << "University  of Oxford "
                                                     << "University of Oxford" << true;
    // Full stops must not act as word breaks here: "E.T.H." would then be three words against the
    // single "ETH".
    QTest::newRow("punctuation and dashes") << "E.T.H. – Zürich"
                                            << "ETH Zurich" << true;
    QTest::newRow("no-break space") << "ETH\u00A0Zurich"
                                    << "ETH Zurich" << true;
    // The accent is a separate character after the e, unlike the precomposed letters in the rows
    // above.
    QTest::newRow("combining accent") << "Ecole\u0301"
                                      << "Ecole" << true;
    QTest::newRow("ligature") << "Œuvre"
                              << "oeuvre" << true;
    // Whole names are compared, so a shared word is not enough to make two institutes one.
    QTest::newRow("another institute") << "Google DeepMind"
                                       << "DeepMind" << false;
    QTest::newRow("a longer name") << "Mila - Quebec AI Institute"
                                   << "Mila" << false;
    QTest::newRow("digits count") << "Paris 6"
                                  << "Paris 7" << false;
    // If characters outside the Latin script were dropped, both names would have an empty key and
    // count as equal.
    QTest::newRow("other scripts kept") << "東京大学"
                                        << "京都大学" << false;
}

void TestEntryMerge::nameKey()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(NameKey(a.toStdString()) == NameKey(b.toStdString()), same);
    // Two empty keys would also be equal, so a row expecting equality could pass without this
    // check although nothing of the name was kept.
    QVERIFY(!NameKey(a.toStdString()).empty());
}

// The spelling variants of a real import are found, and only they.
void TestEntryMerge::duplicatesOfAnImport()
{
    ConferenceDB db;
    BuildImported(db);
    // The full list is compared, so an extra group fails the test just as a missing one does. The
    // second Oxford spelling differs only by its double blank.
    QCOMPARE(AffiliationNames(db, FindDuplicateAffiliations(db)),
             (QStringList{"MILA | Mila", "Université de Montréal | Universite de Montreal", "DeepMind | Deepmind",
                          "University of Oxford | University  of Oxford", "ETH Zürich | ETH Zurich",
                          "Carnegie Mellon University | Carnegie-Mellon University", "INRIA | Inria"}));
    QCOMPARE(PeopleNames(db, FindDuplicatePeople(db)), QStringList{"Yoshua Bengio <> | Yoshua Bengio <>"});
}

// People of one name are one only where their e-mail addresses do not disagree.
void TestEntryMerge::peopleGroups_data()
{
    QTest::addColumn<QStringList>("emails"); // of four people all called "Ann Lee", in table order
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("questions"); // shared addresses of people of other names: never merged unasked
    // Without any address nothing disagrees, so all four are one group. Empty addresses do not
    // count as shared, hence no question about Ann Leeds, who has none here either.
    QTest::newRow("no addresses") << QStringList{"", "", "", ""}
                                  << QStringList{"Ann Lee <> | Ann Lee <> | Ann Lee <> | Ann Lee <>"} << QStringList{};
    QTest::newRow("one address, case ignored")
        << QStringList{"", "ann@x.org", "Ann@X.org", ""}
        << QStringList{"Ann Lee <> | Ann Lee <ann@x.org> | Ann Lee <Ann@X.org> | Ann Lee <>"} << QStringList{};
    QTest::newRow("two addresses: without one stay apart")
        << QStringList{"ann@x.org", "", "lee@y.org", "ann@x.org"}
        << QStringList{"Ann Lee <ann@x.org> | Ann Lee <ann@x.org>"} << QStringList{};
    // Each address occurs once and gives no group, but the two people without one still form a
    // group of their own.
    QTest::newRow("two addresses and two without")
        << QStringList{"", "ann@x.org", "", "lee@y.org"} << QStringList{"Ann Lee <> | Ann Lee <>"} << QStringList{};
    QTest::newRow("all different") << QStringList{"a@x", "b@x", "c@x", "d@x"} << QStringList{} << QStringList{};
    // The person "Ann Leeds" comes first in the table and has the address "ann@x.org" in these rows.
    QTest::newRow("same address, another spelling") << QStringList{"", "a@x", "ANN@x.org", "b@x"} << QStringList{}
                                                    << QStringList{"Ann Leeds <ann@x.org> | Ann Lee <ANN@x.org>"};
    // Only one address occurs among the four, so all of them are grouped by name. The question
    // lists just the two holders of the address, not the rest of the name group.
    QTest::newRow("same address beside the name group")
        << QStringList{"", "", "ann@x.org", ""}
        << QStringList{"Ann Lee <> | Ann Lee <> | Ann Lee <ann@x.org> | Ann Lee <>"}
        << QStringList{"Ann Leeds <ann@x.org> | Ann Lee <ann@x.org>"};
}

void TestEntryMerge::peopleGroups()
{
    QFETCH(QStringList, emails);
    QFETCH(QStringList, groups);
    QFETCH(QStringList, questions);
    ConferenceDB db;
    // The row's name decides whether Ann Leeds gets the address, so renaming a row, or starting a
    // new one with "same address", changes its data.
    const bool addressed = QByteArray(QTest::currentDataTag()).startsWith("same address");
    SciPerson other("Ann", "", "Leeds", addressed ? "ann@x.org" : "", "", "", "");
    db.m_People.AddEntry(other);
    for (const QString& e : emails) {
        SciPerson p("Ann", "", "Lee", e.toStdString(), "", "", "");
        db.m_People.AddEntry(p);
    }
    QCOMPARE(PeopleNames(db, FindDuplicatePeople(db)), groups);
    QCOMPARE(PeopleNames(db, FindPeopleSharingEmail(db)), questions);
}

// Every group goes into its most referenced entry (the first among equals); references follow, and the result
// still loads.
void TestEntryMerge::mergeAllKeepsTheMostReferenced()
{
    ConferenceDB db;
    BuildImported(db);
    const size_t affs = db.m_Affiliations.GetEntryCount();
    const size_t people = db.m_People.GetEntryCount();
    const DedupeCounts n = MergeAllDuplicates(db);
    // Seven groups of two spellings each lose one entry, so the count is of entries merged away.
    QCOMPARE(n.affiliations, 7u);
    QCOMPARE(n.people, 1u);
    QCOMPARE(db.m_Affiliations.GetEntryCount(), affs - 7);
    QCOMPARE(db.m_People.GetEntryCount(), people - 1);
    QVERIFY(db.Validate());
    QVERIFY(FindDuplicateAffiliations(db).empty());
    QVERIFY(FindDuplicatePeople(db).empty());

    QStringList names;
    for (const Affiliation* a : db.m_Affiliations.Entries())
        names << QString::fromStdString(a->m_Name);
    // DeepMind has three people and Deepmind one; MILA and Mila one each, so the first stays.
    QVERIFY(names.contains("DeepMind") && !names.contains("Deepmind"));
    QVERIFY(names.contains("MILA") && !names.contains("Mila"));
    // Bengio of two papers stays; the paper of the other Bengio now names him.
    const SciWork* optimization = db.m_Publications.GetEntryByPos(5);
    // The paper is fetched by its position in the import, so the title is checked first to make
    // sure that the author checks below look at the intended one.
    QCOMPARE(optimization->m_Title, std::string("Optimization"));
    QCOMPARE(optimization->GetDisplayAuthors(&db), std::string("Francis Bach, Gaël Varoquaux, and Yoshua Bengio"));
    // Authors are stored as indices, so equality means that both papers refer to the same entry
    // and not merely to two people with one name.
    QCOMPARE(db.m_Publications.GetEntryByPos(0)->m_Authors.front(), optimization->m_Authors.back());
    QCOMPARE(MergeAllDuplicates(db).affiliations, 0u);
}

// The kept entry is the most referenced, not the most complete: what it lacks comes from the merged spellings, and
// two people who only share an office address stay two.
void TestEntryMerge::mergeKeepsWhatTheKeptEntryLacks()
{
    ConferenceDB db;
    Affiliation lab("Lab", ""), labSpelt("LAB", "1 Main St"), uni("Uni", ""), other("Other", "");
    // Adding through pointers to the local variables gives each of them its index, which the
    // affiliation lists and papers below rely on.
    for (Affiliation* a : {&lab, &labSpelt, &uni, &other})
        db.m_Affiliations.AddEntry(*a);
    SciPerson kept("Ann", "", "Lee", "", "", "", "");
    kept.m_Affiliations = {uni.GetIndex()};
    SciPerson spelt("ann", "", "LEE", "ann@x.org", "@annlee", "ann.png", "https://ann.example");
    spelt.m_Affiliations = {other.GetIndex(), uni.GetIndex(), lab.GetIndex()};
    SciPerson third("Ann", "", "Lee", "", "", "third.png", "");
    SciPerson colleague("Bob", "", "Ray", "office@x.org", "", "", "");
    SciPerson officemate("Cy", "", "Cole", "OFFICE@x.org", "", "", "");
    // The entry to be kept is added after the fuller spelling on purpose: by table order alone the
    // other would win, so only the papers' references can decide for it.
    for (SciPerson* p : {&spelt, &kept, &third, &colleague, &officemate})
        db.m_People.AddEntry(*p);
    // Two papers name the entry without an e-mail address: it is kept.
    for (const char* title : {"One", "Two"}) {
        Paper paper(title, "", "", "", "", {kept.GetIndex(), colleague.GetIndex(), officemate.GetIndex()});
        db.m_Publications.AddEntry(paper);
    }

    const DedupeCounts n = MergeAllDuplicates(db);
    // Three spellings of Ann Lee become one, which merges two away and leaves three of the five
    // people.
    QCOMPARE(n.people, 2u);
    QCOMPARE(n.affiliations, 1u);
    QCOMPARE(db.m_People.GetEntryCount(), size_t(3));
    // The lookup by the old index shows that the surviving entry keeps its index, so existing
    // references to it stay valid.
    const SciPerson* ann = db.m_People.GetEntryByIndex(kept.GetIndex());
    QVERIFY(ann);
    QCOMPARE(ann->m_FirstName + " " + ann->m_LastName, std::string("Ann Lee"));
    QCOMPARE(ann->m_Email, std::string("ann@x.org"));
    QCOMPARE(ann->m_TwitterID, std::string("@annlee"));
    QCOMPARE(ann->m_PictureURL, std::string("ann.png")); // the first merged entry in table order gives it
    QCOMPARE(ann->m_WebpageURL, std::string("https://ann.example"));
    // The kept entry's own list comes first, then what the merged one adds in its order: uni, then
    // other and lab from {other, uni, lab}, with uni not repeated.
    QCOMPARE(ann->m_Affiliations, (std::vector<index_t>{uni.GetIndex(), other.GetIndex(), lab.GetIndex()}));
    // LAB and Lab were one, merged into the first; it takes the address only LAB had.
    QCOMPARE(db.m_Affiliations.GetEntryByIndex(lab.GetIndex())->m_Address, std::string("1 Main St"));
    QVERIFY(db.m_People.GetEntryByIndex(colleague.GetIndex()) && db.m_People.GetEntryByIndex(officemate.GetIndex()));
    // The shared address is still reported after merging, with its case ignored, but only as a
    // question: neither person was merged.
    QCOMPARE(PeopleNames(db, FindPeopleSharingEmail(db)),
             QStringList{"Bob Ray <office@x.org> | Cy Cole <OFFICE@x.org>"});
    QVERIFY(db.Validate());
}

// The tests need no application object. The moc output is included below because a Q_OBJECT class
// defined in a .cpp file needs its generated code compiled together with it.
QTEST_APPLESS_MAIN(TestEntryMerge)
#include "tst_entrymerge.moc"
