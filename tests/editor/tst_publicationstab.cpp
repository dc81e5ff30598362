// The Publications tab as a user works with it: rows by kind, adding with the type question, typing (the abstract
// edit also signals for text set in code), deleting and the refusal without "Replace", the author list with its
// order operations, the CSV import of papers and posters with duplicates, and the refresh of a hidden page.

#include "tabs/PublicationsTab.h"
#include "ConferenceDB.h"
#include "ElemListDriver.h"
#include "ImportDialogDriver.h"
#include "QElemList.h"
#include "ScriptedPrompts.h"
#include "TabTestHost.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {
// Fills in just the first and last name and returns the index by which publications refer to their
// authors. An empty last name is allowed.
index_t AddPerson(ConferenceDB& db, const std::string& first, const std::string& last)
{
    SciPerson p(first, "", last, "", "", "", "");
    return db.m_People.AddEntry(p);
}

// Kind is Paper or Poster. The abstract is derived from the title so that a test can tell whose
// abstract is shown, while the three URL values are the same for each work. The constructor takes
// the publication URL first, then preview and PDF, which differs from the order on the page.
template <typename Kind>
index_t AddWork(ConferenceDB& db, const std::string& title, const std::vector<index_t>& authors = {})
{
    Kind w(title, "Abstract of " + title, "url", "preview", "pdf", authors);
    return db.m_Publications.AddEntry(w);
}

// Hosts the tab in a visible window and finds its widgets by object name. A test fills a database,
// moves it in, and then drives the tab like a user.
struct TabFixture
{
    TabTestHost host;
    PublicationsTab* tab;

    // The tab is built and its window exposed before the database is set, so the content has to
    // arrive through the host's refresh and not through the constructor.
    explicit TabFixture(std::unique_ptr<ConferenceDB> db = std::make_unique<ConferenceDB>())
    {
        tab = new PublicationsTab(host.Ctx(), host.Tabs());
        host.Window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.Window()));
        host.SetDB(std::move(db));
    }

    // A test's own db pointer is empty once it has been moved into the fixture, so later access
    // has to go through here.
    ConferenceDB& DB() { return *host.GetDB(); }
    // Gives null for an index whose entry was removed, which the deletion test relies on.
    SciWork* Work(index_t i) { return DB().m_Publications.GetEntryByIndex(i); }
    ElemListDriver List() { return ElemListDriver(tab, "m_PublicationList"); }
    ElemListDriver Authors() { return ElemListDriver(tab, "m_PublicationAuthorsList"); }
    // findChild returns null when name or type does not match. The names are checked only at run
    // time, so renaming a widget in the tab means changing them here too.
    QLineEdit* Edit(const char* name) { return tab->findChild<QLineEdit*>(name); }
    QPlainTextEdit* Abstract() { return tab->findChild<QPlainTextEdit*>("m_PublicationAbstractEdit"); }
    QPushButton* ImportButton() { return tab->findChild<QPushButton*>("m_PublicationImportButton"); }
    // Title, abstract, preview URL, PDF URL, publication URL as shown.
    QStringList FieldTexts()
    {
        return {Edit("m_PublicationTitleEdit")->text(), Abstract()->toPlainText(),
                Edit("m_PublicationPreviewURLEdit")->text(), Edit("m_PublicationPDFUREdit")->text(),
                Edit("m_PublicationURLEdit")->text()};
    }
    // Together with EditsDisabled() this covers all six inputs. The two are not opposites: if a
    // single input differs from the rest, both return false, so a mixed state passes neither
    // check.
    bool EditsEnabled()
    {
        return Edit("m_PublicationTitleEdit")->isEnabled() && Abstract()->isEnabled() &&
               Edit("m_PublicationPreviewURLEdit")->isEnabled() && Edit("m_PublicationPDFUREdit")->isEnabled() &&
               Edit("m_PublicationURLEdit")->isEnabled() && Authors().List()->isEnabled();
    }
    bool EditsDisabled()
    {
        return !Edit("m_PublicationTitleEdit")->isEnabled() && !Abstract()->isEnabled() &&
               !Edit("m_PublicationPreviewURLEdit")->isEnabled() && !Edit("m_PublicationPDFUREdit")->isEnabled() &&
               !Edit("m_PublicationURLEdit")->isEnabled() && !Authors().List()->isEnabled();
    }
};

// The calls expected after a change to the author list. They are compared as a whole list, so an
// extra, missing or reordered call fails.
const QStringList kAuthorRefreshes{"UpdatePeopleUI(0)", "conferenceDataChanged()"};
} // namespace

// Each test builds its own fixture and database, so no state passes from one to the next and each
// can run alone.
class TestPublicationsTab : public QObject
{
    Q_OBJECT

private slots:
    void pageAndStartState();
    void rowsAndFields();
    void add_data();
    void add();
    void typing();
    void deleting();
    void addAuthor();
    void addAuthorSameName();
    void authorOrder();
    void import_data();
    void import();
    void importAborted();
    void hiddenPageShowsTheLastRefresh();
};

void TestPublicationsTab::pageAndStartState()
{
    TabFixture f;
    QCOMPARE(f.host.Tabs()->widget(0)->objectName(), QStringLiteral("m_tabPublications"));
    QCOMPARE(f.host.Tabs()->tabText(0), QStringLiteral("Publications"));
    QCOMPARE(f.ImportButton()->text(), QStringLiteral("Import Publications from CSV-File"));
    // Pairs of object name and visible text. QVERIFY2 prints the name when a label is missing,
    // before the pointer is used.
    const QList<QPair<const char*, const char*>> labels{{"m_PublicationTitleLabel", "Title"},
                                                        {"m_PublicationAbstractLabel", "Abstract"},
                                                        {"m_PublicationPreviewURLLabel", "Preview URL"},
                                                        {"m_PublicationPDFURLabel", "PDF URL"},
                                                        {"m_PublicationURLLabel", "Publication URL"},
                                                        {"m_PublicationAuthorsLabel", "Authors"}};
    for (const auto& [name, text] : labels) {
        auto* label = f.tab->findChild<QLabel*>(name);
        QVERIFY2(label, name);
        QCOMPARE(label->text(), QString(text));
    }
    // The two lists offer different buttons. Publications are shown sorted, so they have no Up,
    // while the order of authors belongs to the user and can be changed.
    QVERIFY(f.List().ButtonOf(ElemListDriver::DeleteUnreferenced));
    QVERIFY(!f.List().ButtonOf(ElemListDriver::Up));
    QVERIFY(f.Authors().ButtonOf(ElemListDriver::Up) && f.Authors().ButtonOf(ElemListDriver::Down));
    QVERIFY(!f.Authors().ButtonOf(ElemListDriver::DeleteUnreferenced));

    QCOMPARE(f.List().Texts(), QStringList());
    // Five empty strings, one for each text field.
    QCOMPARE(f.FieldTexts(), QStringList(5, QString()));
    QVERIFY(f.EditsDisabled());
    // Building and filling the page must not count as an edit by the user.
    QVERIFY(!f.host.Ctx().IsModified());
}

void TestPublicationsTab::rowsAndFields()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t jo = AddPerson(*db, "Jo", "Sample");
    const index_t al = AddPerson(*db, "Al", "");
    const index_t paper = AddWork<Paper>(*db, "Zebra");
    const index_t poster = AddWork<Poster>(*db, "Alpha", {al, jo});
    AddWork<Paper>(*db, "Beta");
    // A talk is built from a Paper, but the database hands out its entries as SciWork pointers,
    // hence the cast.
    const Paper* presented = dynamic_cast<const Paper*>(db->m_Publications.GetEntryByIndex(paper));
    PaperTalk talk("", 600, 630, *presented);
    db->m_Talks.AddEntry(talk);
    PosterSession session("Posters", 600, 700);
    // The same poster is listed twice in one session on purpose: references are counted per
    // listing, so its row must show 2 and not 1.
    session.m_Posters = {poster, poster};
    db->m_Sessions.AddEntry(session);
    TabFixture f(std::move(db));

    // The entries went in as Zebra, Alpha, Beta. The rows are sorted by title, with papers and
    // posters mixed.
    QCOMPARE(f.List().Texts(), (QStringList{"Alpha (Poster)", "Beta (Paper)", "Zebra (Paper)"}));
    // Beta appears in no talk or session, so it is the one row not reported as referenced.
    QCOMPARE(f.List().Referenced(), (QStringList{"Alpha (Poster)", "Zebra (Paper)"}));
    QCOMPARE(f.List().List()->Rows().at(0).m_ReferenceCount, 2u);
    QCOMPARE(f.List().CountLabel(), QStringLiteral("1/3"));

    // The first row is current: its fields and its authors by display name, in author order.
    QCOMPARE(f.List().Current(), QStringLiteral("Alpha (Poster)"));
    QCOMPARE(f.FieldTexts(), (QStringList{"Alpha", "Abstract of Alpha", "preview", "pdf", "url"}));
    // Jo was added to the database first, but the work lists {al, jo}, and that order wins. Al has
    // no last name and shows without a trailing space.
    QCOMPARE(f.Authors().Texts(), (QStringList{"Al", "Jo Sample"}));
    QVERIFY(f.EditsEnabled());
    // Filling the abstract in code marked nothing modified.
    QVERIFY(!f.host.Ctx().IsModified());

    f.List().Select("Zebra (Paper)");
    QCOMPARE(f.FieldTexts().at(0), QStringLiteral("Zebra"));
    // Zebra has no authors, so the previous publication's authors must be cleared from the list.
    QCOMPARE(f.Authors().Texts(), QStringList());
    QVERIFY(!f.host.Ctx().IsModified());
}

void TestPublicationsTab::add_data()
{
    // The answer is both the button text to press and the work type expected of the new entry. An
    // empty answer stands for Abort.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("row"); // empty: nothing added
    QTest::newRow("paper") << "Paper" << "New (Paper)";
    QTest::newRow("poster") << "Poster" << "New (Poster)";
    QTest::newRow("abort") << "" << "";
}

void TestPublicationsTab::add()
{
    QFETCH(QString, answer);
    QFETCH(QString, row);

    auto db = std::make_unique<ConferenceDB>();
    AddWork<Paper>(*db, "Zebra");
    TabFixture f(std::move(db));

    // The question is asked while the click is being handled, so the answer must be queued before
    // the click.
    ScriptedPrompts prompts;
    if (answer.isEmpty())
        prompts.AnswerMessage(QMessageBox::Abort);
    else
        prompts.AnswerMessage(answer);
    f.List().Click(ElemListDriver::Add);
    const PromptRecord& box = prompts.Asked().at(0);
    QCOMPARE(box.title, QStringLiteral("Publication type"));
    QCOMPARE(box.text, QStringLiteral("What type of publication do you want to add?"));
    QCOMPARE(box.buttons, (QStringList{"Paper", "Poster", "Abort"}));
    QCOMPARE(box.icon, QMessageBox::Question);
    // This question has no parent window, unlike the choice of an author, which is given the main
    // window.
    QCOMPARE(box.parent, nullptr);
    // The click itself marks the database modified, also when aborted.
    QVERIFY(f.host.Ctx().IsModified());

    // After Abort the rows stay as they were, and the sole call is the change notice that comes
    // from the click itself.
    if (row.isEmpty()) {
        QCOMPARE(f.List().Texts(), QStringList{"Zebra (Paper)"});
        QCOMPARE(f.host.calls, QStringList{"conferenceDataChanged()"});
        return;
    }
    // "New" sorts before "Zebra", so the row appears on top, and it becomes the current one.
    QCOMPARE(f.List().Texts(), (QStringList{row, "Zebra (Paper)"}));
    QCOMPARE(f.List().Current(), row);
    QCOMPARE(f.FieldTexts(), (QStringList{"New", "", "", "", ""}));
    QCOMPARE(f.Authors().Texts(), QStringList());
    QVERIFY(f.EditsEnabled());
    // The log is not cleared before the click, so this also requires that setting up the fixture
    // leaves no calls in it. Zebra was added first, so the new work has index 2.
    QCOMPARE(f.host.calls, (QStringList{"UpdatePublicationUI(2)", "UpdateTalksUIEdits()", "conferenceDataChanged()"}));
    QCOMPARE(f.Work(2)->GetWorkType(), answer.toStdString());
}

void TestPublicationsTab::typing()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t m = AddWork<Paper>(*db, "Middle");
    AddWork<Poster>(*db, "Next");
    TabFixture f(std::move(db));
    f.List().Select("Middle (Paper)");

    // A title that sorts last moves the row and keeps it current; each keystroke refreshes rows and Talks.
    QLineEdit* title = f.Edit("m_PublicationTitleEdit");
    // With the old title selected, the first key replaces it: the title becomes "Z" and then "Zz".
    title->selectAll();
    f.host.calls.clear();
    QTest::keyClicks(title, "Zz");
    const QStringList perKey{QStringLiteral("UpdatePublicationUI(%1)").arg(m), "UpdateTalksUIEdits()",
                             "conferenceDataChanged()"};
    // Two keys give the same three calls twice, six in all. Refreshing once after the last key
    // would fail here.
    QCOMPARE(f.host.calls, perKey + perKey);
    QCOMPARE(f.List().Texts(), (QStringList{"Next (Poster)", "Zz (Paper)"}));
    // The row moved from first to second place, so the current publication has to be followed by
    // its index and not by its row.
    QCOMPARE(f.List().ActiveIndex(), m);
    QVERIFY(f.host.Ctx().IsModified());

    // Typing in the abstract writes all five fields back, whichever changed.
    f.Work(m)->m_PdfURL = "stale";
    f.Work(m)->m_Title = "stale";
    f.Abstract()->setFocus();
    // The cursor goes to the end so that "!" is appended to the abstract.
    f.Abstract()->moveCursor(QTextCursor::End);
    f.host.calls.clear();
    QTest::keyClicks(f.Abstract(), "!");
    QCOMPARE(f.host.calls, perKey);
    const SciWork* w = f.Work(m);
    QCOMPARE(w->m_Title, std::string("Zz"));
    QCOMPARE(w->m_Abstract, std::string("Abstract of Middle!"));
    QCOMPARE(w->m_PdfURL, std::string("pdf"));
    QCOMPARE(w->m_PreviewURL, std::string("preview"));
    QCOMPARE(w->m_PublicationURL, std::string("url"));

    // Selecting another publication fills the abstract in code: nothing is written back, nothing marked.
    f.host.Ctx().SetModifyState(false);
    // Showing the new abstract fires the same change signal as typing. If that were taken for an
    // edit, the page would write back and mark the database as modified.
    f.List().Select("Next (Poster)");
    QCOMPARE(f.FieldTexts().at(1), QStringLiteral("Abstract of Next"));
    QCOMPARE(f.Work(m)->m_Abstract, std::string("Abstract of Middle!"));
    QVERIFY(!f.host.Ctx().IsModified());
}

void TestPublicationsTab::deleting()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t presented = AddWork<Paper>(*db, "Presented");
    const index_t free = AddWork<Paper>(*db, "Free");
    AddWork<Poster>(*db, "Wall");
    // The talk holds the one reference that protects "Presented" from deletion.
    PaperTalk talk("", 600, 630, *dynamic_cast<const Paper*>(db->m_Publications.GetEntryByIndex(presented)));
    db->m_Talks.AddEntry(talk);
    TabFixture f(std::move(db));

    // Referenced: refused with only OK, although other rows exist (no "Replace" for publications).
    ScriptedPrompts prompts;
    prompts.AnswerMessage(QMessageBox::Ok);
    f.List().Select("Presented (Paper)");
    f.List().Click(ElemListDriver::Delete);
    QCOMPARE(prompts.MessageTexts(), QStringList{"Entry cannot be deleted, it is referenced once."});
    QCOMPARE(prompts.Asked().at(0).buttons, QStringList{"OK"});
    // A refused deletion keeps all three entries and leaves the database unmodified, whereas an
    // aborted Add does mark it.
    QCOMPARE(f.DB().m_Publications.GetEntryCount(), size_t(3));
    QVERIFY(!f.host.Ctx().IsModified());

    f.List().Select("Free (Paper)");
    // The log is cleared after selecting, so that just the calls made by the deletion are
    // compared.
    f.host.calls.clear();
    f.List().Click(ElemListDriver::Delete);
    // Deleting also refreshes the people, which adding a publication does not do.
    QCOMPARE(f.host.calls, (QStringList{"UpdatePublicationUI(0)", "UpdatePeopleUI(0)", "conferenceDataChanged()"}));
    // The index of the deleted entry no longer leads to a work.
    QVERIFY(!f.Work(free));
    QCOMPARE(f.List().Texts(), (QStringList{"Presented (Paper)", "Wall (Poster)"}));
    // With the current entry gone, the first remaining row becomes current and its fields are
    // shown.
    QCOMPARE(f.List().Current(), QStringLiteral("Presented (Paper)"));
    QCOMPARE(f.FieldTexts().at(0), QStringLiteral("Presented"));
}

void TestPublicationsTab::addAuthor()
{
    auto db = std::make_unique<ConferenceDB>();
    // The people are added out of alphabetical order, so the sorted choice of names below cannot
    // come from the order of their indexes.
    const index_t zed = AddPerson(*db, "Zed", "Last");
    const index_t ann = AddPerson(*db, "Ann", "First");
    const index_t bob = AddPerson(*db, "Bob", "Mid");
    const index_t w = AddWork<Paper>(*db, "P", {bob});
    TabFixture f(std::move(db));

    // These prompts last for the whole test, so the records of the later clicks are added after
    // this first one.
    ScriptedPrompts prompts;
    prompts.AnswerItem(QStringLiteral("Zed Last"));
    f.host.calls.clear();
    f.Authors().Click(ElemListDriver::Add);
    const PromptRecord& choice = prompts.Asked().at(0);
    QCOMPARE(choice.title, QStringLiteral("Select Additional Authors"));
    QCOMPARE(choice.text, QStringLiteral("Authors:"));
    QCOMPARE(choice.items, (QStringList{"Ann First", "Zed Last"})); // Bob is an author already
    QCOMPARE(choice.parent, f.host.Window());
    // A new author goes to the end. Zed was the first person added, yet he follows Bob, so the
    // list is not ordered by index.
    QCOMPARE(f.Work(w)->m_Authors, (std::vector<index_t>{bob, zed}));
    QCOMPARE(f.Authors().Texts(), (QStringList{"Bob Mid", "Zed Last"}));
    QCOMPARE(f.host.calls, kAuthorRefreshes);
    QVERIFY(f.host.Ctx().IsModified());

    // With everybody listed: the warning, and nothing changes.
    f.host.Ctx().SetModifyState(false);
    // Ann is the last person who is not yet an author. Once she is added, there is nobody left to
    // offer.
    prompts.AnswerItem(QStringLiteral("Ann First"));
    f.Authors().Click(ElemListDriver::Add);
    prompts.AnswerMessage(QMessageBox::Ok);
    // Adding Ann refreshed the page, so the log is cleared to watch the refused click alone.
    f.host.calls.clear();
    f.Authors().Click(ElemListDriver::Add);
    QCOMPARE(prompts.MessageTexts(), QStringList{"No additional authors available."});
    // back() is the third record here, after the two choices of a name.
    QCOMPARE(prompts.Asked().back().icon, QMessageBox::Warning);
    QCOMPARE(f.Work(w)->m_Authors, (std::vector<index_t>{bob, zed, ann}));
    QCOMPARE(f.host.calls, QStringList());
}

void TestPublicationsTab::addAuthorSameName()
{
    // Two people read the same; the first is an author. Choosing the name adds the first again.
    auto db = std::make_unique<ConferenceDB>();
    const index_t first = AddPerson(*db, "Jo", "Twin");
    AddPerson(*db, "Jo", "Twin");
    const index_t w = AddWork<Poster>(*db, "P", {first});
    TabFixture f(std::move(db));

    ScriptedPrompts prompts;
    prompts.AnswerItem(QStringLiteral("Jo Twin"));
    f.Authors().Click(ElemListDriver::Add);
    // Only the second twin is not an author yet, so the name is offered once.
    QCOMPARE(prompts.Asked().at(0).items, QStringList{"Jo Twin"});
    // The prompt returns a name and not an index, and looking up "Jo Twin" finds the first person
    // so called. The index of the first twin therefore appears twice.
    QCOMPARE(f.Work(w)->m_Authors, (std::vector<index_t>{first, first}));
    QCOMPARE(f.Authors().Texts(), (QStringList{"Jo Twin", "Jo Twin"}));
}

void TestPublicationsTab::authorOrder()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t a = AddPerson(*db, "A", "");
    const index_t b = AddPerson(*db, "B", "");
    const index_t c = AddPerson(*db, "C", "");
    const index_t w = AddWork<Paper>(*db, "P", {a, b, c});
    TabFixture f(std::move(db));
    // One driver is kept for the whole test, so it has to go on working while the rows under it
    // are rebuilt.
    ElemListDriver authors = f.Authors();
    QCOMPARE(authors.CurrentRow(), 0);
    // The first row is current at the start and cannot move further up.
    QVERIFY(!authors.ButtonOf(ElemListDriver::Up)->isEnabled());

    authors.Select("B");
    f.host.calls.clear();
    // {a, b, c} becomes {b, a, c}. The selection moves along with B to row 0, so repeated clicks
    // would act on the same author.
    authors.Click(ElemListDriver::Up);
    QCOMPARE(f.Work(w)->m_Authors, (std::vector<index_t>{b, a, c}));
    QCOMPARE(authors.Texts(), (QStringList{"B", "A", "C"}));
    QCOMPARE(authors.CurrentRow(), 0);
    QCOMPARE(f.host.calls, kAuthorRefreshes);
    QVERIFY(f.host.Ctx().IsModified());

    authors.Select("A");
    // A is now in the middle, and moving it down turns {b, a, c} into {b, c, a}.
    authors.Click(ElemListDriver::Down);
    QCOMPARE(f.Work(w)->m_Authors, (std::vector<index_t>{b, c, a}));
    // Row 2 is the last of three, so Down has to be disabled there.
    authors.SelectRow(2);
    QVERIFY(!authors.ButtonOf(ElemListDriver::Down)->isEnabled());

    f.host.calls.clear();
    authors.Select("C");
    // C is removed from the middle of {b, c, a}, which leaves {b, a} in order. No prompts are
    // scripted in this test, so removing an author must not ask anything: a real box would wait
    // for a user.
    authors.Click(ElemListDriver::Delete);
    QCOMPARE(f.Work(w)->m_Authors, (std::vector<index_t>{b, a}));
    QCOMPARE(authors.Texts(), (QStringList{"B", "A"}));
    QCOMPARE(f.host.calls, kAuthorRefreshes);
}

void TestPublicationsTab::import_data()
{
    // The kind is the button pressed in the type question and also decides the work type expected
    // of the imported entries.
    QTest::addColumn<QString>("kind"); // "Papers" or "Posters"
    // Titles stored as posters before the import, and then the number of entries the first round
    // must add.
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<int>("added");
    QTest::newRow("posters") << "Posters" << QStringList() << 2;
    QTest::newRow("papers") << "Papers" << QStringList() << 2;
    // The same rows as existing posters, imported as papers: duplicates all the same.
    QTest::newRow("papers equal to posters") << "Papers" << QStringList{"On Orbits", "Tidal Locking"} << 0;
}

void TestPublicationsTab::import()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, existing);
    QFETCH(int, added);

    auto db = std::make_unique<ConferenceDB>();
    for (int i = 0; i < existing.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        Poster p(existing[i].toStdString(), "", "", "http://pre/" + n, "http://pdf/" + n);
        db->m_Publications.AddEntry(p);
    }
    TabFixture f(std::move(db));
    // The count of existing entries is the base for the totals and the place where the imported
    // entries begin.
    const size_t before = f.DB().m_Publications.GetEntryCount();

    // Columns: title, PDF link, preview link; header skipped; "On Orbits" repeats.
    for (int round = 0; round < 2; ++round) {
        // Each round has its own prompts, so an answer left unused is reported in the round where
        // it was queued.
        ScriptedPrompts prompts;
        prompts.AnswerMessage(kind);
        prompts.AnswerOpenFile(QStringLiteral(PLENARA_FIXTURES "/csv/publications.csv"));
        // The list gives a column for each field in page order: title 1, abstract none, preview 3,
        // PDF 2, publication URL none. Columns count from 1 and 0 leaves a field unmapped, which
        // is why the publication URL is expected to be empty below.
        prompts.AnswerDialog(MapAndAccept({1, 0, 3, 2, 0}, 1, true));
        QTest::mouseClick(f.ImportButton(), Qt::LeftButton);
        QVERIFY(prompts.AllAnswered());
        const PromptRecord& box = prompts.Asked().at(0);
        QCOMPARE(box.title, QStringLiteral("Publication type"));
        QCOMPARE(box.text, QStringLiteral("What is the type of the publications that you want to import?"));
        // The buttons are in the plural here, while adding a single publication offers "Paper" and
        // "Poster".
        QCOMPARE(box.buttons, (QStringList{"Papers", "Posters", "Abort"}));
        // The second round finds everything there already.
        QCOMPARE(f.DB().m_Publications.GetEntryCount(), before + size_t(added));
    }
    // Each round asks once about saving, with the same reason, so the log holds the text twice
    // even though the second round adds nothing.
    QCOMPARE(f.host.saveChecks, QStringList(2, "importing publications from CSV file"));
    // The page is updated once per round, also when each row was a duplicate.
    QCOMPARE(f.host.updates, 2);
    QVERIFY(f.host.Ctx().IsModified());

    const auto& works = f.DB().m_Publications.Entries();
    // Imported entries are appended, so they start at the old count. When nothing was added, the
    // loop body does not run.
    for (size_t i = before; i < works.size(); ++i) {
        const std::string n = std::to_string(i - before + 1);
        QCOMPARE(works[i]->m_PdfURL, "http://pdf/" + n);
        QCOMPARE(works[i]->m_PreviewURL, "http://pre/" + n);
        QCOMPARE(works[i]->m_PublicationURL, std::string());
        QCOMPARE(works[i]->GetWorkType(), kind == "Papers" ? std::string("Paper") : std::string("Poster"));
    }
    // When nothing was added, the rows are still the existing posters, so neither of these lists
    // would apply.
    if (added)
        QCOMPARE(f.List().Texts(), kind == "Papers" ? QStringList({"On Orbits (Paper)", "Tidal Locking (Paper)"})
                                                    : QStringList({"On Orbits (Poster)", "Tidal Locking (Poster)"}));
}

void TestPublicationsTab::importAborted()
{
    TabFixture f;
    ScriptedPrompts prompts;
    // This is the sole answer queued. Abort must end the import before the file question, since a
    // further question would fail the test.
    prompts.AnswerMessage(QMessageBox::Abort);
    QTest::mouseClick(f.ImportButton(), Qt::LeftButton);
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(f.DB().m_Publications.GetEntryCount(), size_t(0));
    // Unlike an aborted Add, an aborted import leaves the database unmodified.
    QVERIFY(!f.host.Ctx().IsModified());
    QCOMPARE(f.host.updates, 0);
}

void TestPublicationsTab::hiddenPageShowsTheLastRefresh()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t jo = AddPerson(*db, "Jo", "Sample");
    AddWork<Paper>(*db, "Beta");
    const index_t gamma = AddWork<Poster>(*db, "Gamma", {jo});
    TabFixture f(std::move(db));
    f.List().Select("Gamma (Poster)");
    // Created without a parent, since addTab() hands the widget to the tab widget, which then owns
    // it.
    auto* other = new QWidget;
    f.host.Tabs()->addTab(other, QStringLiteral("Other"));
    f.host.Tabs()->setCurrentWidget(other);

    // While hidden: a new publication that sorts first, Gamma's author renamed, refreshes that keep the current
    // publication.
    AddWork<Paper>(f.DB(), "Alpha");
    // Changes made straight in the database reach no widget by themselves, so the refreshes below
    // have to be called explicitly.
    f.DB().m_People.GetEntryByIndex(jo)->m_FirstName = "Joanna";
    f.host.Ctx().UpdatePublicationUI();
    f.host.Ctx().UpdatePublicationUIEdits();

    f.host.Tabs()->setCurrentWidget(f.tab);
    QCOMPARE(f.List().Texts(), (QStringList{"Alpha (Paper)", "Beta (Paper)", "Gamma (Poster)"}));
    // Alpha pushes Gamma from the second row to the third, but the current publication is kept by
    // its index.
    QCOMPARE(f.List().ActiveIndex(), gamma);
    QCOMPARE(f.FieldTexts().at(0), QStringLiteral("Gamma"));
    // The refresh reads the author's name again from the database, so the renamed person shows up.
    QCOMPARE(f.Authors().Texts(), QStringList{"Joanna Sample"});

    // The current publication removed while hidden: the refresh that keeps the current one falls back to the
    // first row of that moment, and a publication added afterwards does not move it.
    f.host.Tabs()->setCurrentWidget(other);
    f.DB().m_Publications.RemoveEntry(gamma);
    // This refresh has to settle on Alpha at once, as the rows are then Alpha and Beta. If the
    // choice were put off until the page is shown, the first row would be Aardvark and the current
    // publication would be wrong.
    f.host.Ctx().UpdatePublicationUI();
    AddWork<Paper>(f.DB(), "Aardvark");
    f.host.Ctx().UpdatePublicationUI();
    f.host.Tabs()->setCurrentWidget(f.tab);
    QCOMPARE(f.List().Texts(), (QStringList{"Aardvark (Paper)", "Alpha (Paper)", "Beta (Paper)"}));
    // Aardvark now sorts first, yet Alpha stays current, because the second refresh keeps the
    // choice made by the first.
    QCOMPARE(f.List().Current(), QStringLiteral("Alpha (Paper)"));
    QCOMPARE(f.FieldTexts().at(0), QStringLiteral("Alpha"));
}

// QTEST_MAIN supplies main() with the application object that widgets need. The moc output is
// included after it because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestPublicationsTab)
#include "tst_publicationstab.moc"
