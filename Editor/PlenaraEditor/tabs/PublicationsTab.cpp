/*
 * Edits the database's publications: a list of rows, an edit frame for the five texts of the
 * current one, and its authors. The list's active index is the single record of what is current;
 * slots look the publication up through it, change the model and then refresh the views. Refreshes
 * reach the tab through functions registered with the context, and on a hidden page they may be
 * put off until it is shown. An edit block is held while fields are filled from the model, so that
 * filling them is not taken for typing. New publications come from a type question or a CSV
 * import.
 */
#include "tabs/PublicationsTab.h"

#include "ConferenceDB.h"
#include "EditorContext.h"
#include "PlenaraAssert.h"
#include "Prompts.h"
#include "QElemList.h"
#include "Utf8.h"
#include "exchange/CsvImport.h"
#include "tabs/MemberPicker.h"
#include "tabs/TableRows.h"
#include "ui_PublicationsTab.h"

#include <array>
#include <set>
#include <vector>

// The kind is read from the object's dynamic type, so the title "New" becomes "New (Paper)" or
// "New (Poster)", and any other kind shows the bare title. ResolveActive compares these texts too,
// so a change of format also changes which row it falls back to.
std::string PublicationToString(const SciWork* w)
{
    if (dynamic_cast<const Paper*>(w))
        return w->m_Title + " (Paper)";
    if (dynamic_cast<const Poster*>(w))
        return w->m_Title + " (Poster)";
    return w->m_Title;
}

PublicationsTab::PublicationsTab(EditorContext& ctx, QTabWidget* tabs)
    : EntityTab(ctx, tabs), m_ui(std::make_unique<Ui::PublicationsTab>()),
      m_Rows(*this, [this](index_t active) { RefillShown(active); })
{
    m_ui->setupUi(this);
    Place(tabs, m_ui->m_PublicationSplitter, 1, 1);

    // Qt emits textEdited for typing but not for setText(), so refilling the line edits raises no
    // signal.
    ConnectEdit(m_ui->m_PublicationTitleEdit, &QLineEdit::textEdited, &PublicationsTab::publicationsDataChanged);
    // Fires for text set in code too: the edit blocker keeps refills from writing back or marking modified.
    ConnectEdit(m_ui->m_PublicationAbstractEdit, &QPlainTextEdit::textChanged,
                &PublicationsTab::publicationsDataChanged);
    for (QLineEdit* edit : {m_ui->m_PublicationPreviewURLEdit, m_ui->m_PublicationPDFUREdit,
                            m_ui->m_PublicationURLEdit})
        ConnectEdit(edit, &QLineEdit::textEdited, &PublicationsTab::publicationsDataChanged);
    // No replace slot: a referenced publication is refused without offering "Replace".
    ConnectList<PublicationsTab>(m_ui->m_PublicationList,
                                 {.add = &PublicationsTab::publicationsNewElement,
                                  .remove = &PublicationsTab::publicationsDelElement,
                                  .active = &PublicationsTab::publicationsActiveElement},
                                 ListMarks::AddRemove);
    ConnectList<PublicationsTab>(m_ui->m_PublicationAuthorsList,
                                 {.add = &PublicationsTab::publicationsAuthorNewElement,
                                  .remove = &PublicationsTab::publicationsAuthorDelElement,
                                  .up = &PublicationsTab::publicationsAuthorUpElement,
                                  .down = &PublicationsTab::publicationsAuthorDownElement},
                                 ListMarks::None);
    connect(m_ui->m_PublicationImportButton, &QPushButton::clicked, this, &PublicationsTab::publicationsImportCSV);

    // These functions capture this, so they may be called only while the tab exists.
    m_Ctx.Operations().UpdatePublicationUI = [this] { UpdatePublicationUI(); };
    m_Ctx.RegisterListShower(QStringLiteral("publications"), this, m_ui->m_PublicationList);
    m_Ctx.Operations().UpdatePublicationUIAt = [this](index_t active) { UpdatePublicationUI(active); };
    m_Ctx.Operations().UpdatePublicationUIEdits = [this] { UpdatePublicationUIEdits(); };

    // Index 0 empties and disables the frame, so no edit can arrive before a publication is
    // current.
    publicationsActiveElement(0);
}

// Defaulted here, where the included form header makes Ui::PublicationsTab a complete type, as the
// deletion through m_ui requires.
PublicationsTab::~PublicationsTab() = default;

// Looked up anew on each call, and null without a database or when the active index has no entry.
// The slots that use it assert on null, which holds because the widgets that trigger them are
// disabled in that state.
SciWork* PublicationsTab::Current() const
{
    ConferenceDB* db = m_Ctx.GetDB();
    return db ? db->m_Publications.GetEntryByIndex(m_ui->m_PublicationList->GetActiveIndex()) : nullptr;
}

// Predicts the row that the list would make current, without building any rows. An index that
// exists, or any index when there is no database, comes back unchanged; an empty table gives 0.
index_t PublicationsTab::ResolveActive(const ConferenceDB* db, index_t active) const
{
    if (!db || db->m_Publications.GetEntryByIndex(active))
        return active;
    // The first row of the sorted list: the smallest text, the earliest in table order among equals.
    const SciWork* first = nullptr;
    std::string firstText;
    for (const SciWork* w : db->m_Publications.Entries()) {
        std::string text = PublicationToString(w);
        // The strict comparison keeps the earlier of two equal texts: for "B (Paper)", "A
        // (Paper)", "A (Paper)" in table order, the second entry wins.
        if (!first || text < firstText) {
            first = w;
            firstText = std::move(text);
        }
    }
    return first ? first->GetIndex() : 0;
}

void PublicationsTab::UpdatePublicationUI(index_t active)
{
    // Other tabs refresh this one as the user types there; a hidden page is rebuilt once, when shown, and shows
    // the row a refresh now would make current.
    if (m_Rows.Defer([&] { return ResolveActive(m_Ctx.GetDB(), active); }))
        return;
    Refill(active);
}

void PublicationsTab::UpdatePublicationUI()
{
    EditBlock block(m_Ctx);
    // While a rebuild is pending, the list still has its old rows, so the row to keep is the one
    // the pending refresh asked for, not the one the list reports.
    UpdatePublicationUI(m_Rows.IsPending() ? m_Rows.PendingActive() : m_ui->m_PublicationList->GetActiveIndex());
}

void PublicationsTab::RefillShown(index_t active)
{
    // The edit frame's refreshes waited with the rows.
    EditBlock block(m_Ctx);
    Refill(active);
    // The list may have made another row current than the one asked for, so the active index is
    // read after the refill instead of reusing the argument.
    publicationsActiveElement(m_ui->m_PublicationList->GetActiveIndex());
}

// Takes one of two ways: it rewrites a single row while m_TextOnly names an edited publication, or
// else rebuilds them all. Either way the author list is filled last, from the row that is then
// current.
void PublicationsTab::Refill(index_t active)
{
    const ConferenceDB* db = m_Ctx.GetDB();
    const SciWork* edited = (db && m_TextOnly != 0) ? db->m_Publications.GetEntryByIndex(m_TextOnly) : nullptr;
    // When the list cannot update the row in place, control falls through to the full rebuild, so
    // the new text is shown in any case.
    if (edited && m_ui->m_PublicationList->ElemUpdateText(m_TextOnly, PublicationToString(edited), active)) {
        UpdatePublicationAuthorsList(m_ui->m_PublicationList->GetActiveIndex());
        return;
    }
    std::vector<ElemListEntry> rows;
    if (db) {
        // One pass over talks and sessions for all rows, not one per row.
        rows = TableRows(db->m_Publications.Entries(), db->GetPublicationReferenceCounts(),
                         [](const SciWork* e) { return PublicationToString(e); });
    }
    m_ui->m_PublicationList->ElemUpdate(rows, active);
    UpdatePublicationAuthorsList(m_ui->m_PublicationList->GetActiveIndex());
}

// Index 0, an unknown index or a missing database leaves the rows empty, which empties the author
// list.
void PublicationsTab::UpdatePublicationAuthorsList(index_t publication)
{
    std::vector<ElemListEntry> rows;
    const ConferenceDB* db = m_Ctx.GetDB();
    if (const SciWork* w = (db && publication != 0) ? db->m_Publications.GetEntryByIndex(publication) : nullptr)
        rows = PersonRows(db, w->m_Authors);
    m_ui->m_PublicationAuthorsList->ElemUpdate(rows, 0);
}

void PublicationsTab::UpdatePublicationAuthorsList()
{
    UpdatePublicationAuthorsList(m_ui->m_PublicationList->GetActiveIndex());
}

// Refills the edit frame only, not the rows. With no rebuild pending it does so on a hidden page
// too, because nothing would catch up on it later.
void PublicationsTab::UpdatePublicationUIEdits()
{
    // A pending rebuild refills the edit frame when the page is shown.
    if (m_Rows.IsPending() && !isVisible())
        return;
    publicationsActiveElement(m_ui->m_PublicationList->GetActiveIndex());
}

void PublicationsTab::publicationsActiveElement(index_t index)
{
    const ConferenceDB* db = m_Ctx.GetDB();
    const SciWork* w = (db && index != 0) ? db->m_Publications.GetEntryByIndex(index) : nullptr;
    // Must be in place before the first field is set. Otherwise setPlainText() would trigger
    // publicationsDataChanged while the three URL edits still hold the previous publication's
    // texts, and these would be stored in the current one.
    EditBlock block(m_Ctx);
    m_ui->m_PublicationTitleEdit->setText(w ? FromUtf8(w->m_Title) : QString());
    m_ui->m_PublicationAbstractEdit->setPlainText(w ? FromUtf8(w->m_Abstract) : QString());
    m_ui->m_PublicationPreviewURLEdit->setText(w ? FromUtf8(w->m_PreviewURL) : QString());
    m_ui->m_PublicationPDFUREdit->setText(w ? FromUtf8(w->m_PdfURL) : QString());
    m_ui->m_PublicationURLEdit->setText(w ? FromUtf8(w->m_PublicationURL) : QString());
    // The casts give the braced list a single element type, without which the loop could not
    // deduce one. Disabling these widgets is what lets the slots assert a current publication.
    for (QWidget* widget : {static_cast<QWidget*>(m_ui->m_PublicationTitleEdit),
                            static_cast<QWidget*>(m_ui->m_PublicationAbstractEdit),
                            static_cast<QWidget*>(m_ui->m_PublicationPreviewURLEdit),
                            static_cast<QWidget*>(m_ui->m_PublicationPDFUREdit),
                            static_cast<QWidget*>(m_ui->m_PublicationURLEdit),
                            static_cast<QWidget*>(m_ui->m_PublicationAuthorsList)})
        widget->setEnabled(w != nullptr);
    if (w)
        UpdatePublicationAuthorsList(index);
    else
        m_ui->m_PublicationAuthorsList->Clear();
}

void PublicationsTab::publicationsDataChanged()
{
    // Has to precede the assertion below: clearing the abstract when no publication is current
    // also fires textChanged, and Current() is then null.
    if (m_Ctx.IsEditBlocked())
        return;
    SciWork* p = Current();
    // The edits are disabled while no publication is current.
    PLENARA_ASSERT(p);
    // All five fields, whichever changed.
    p->m_Title = ToUtf8(m_ui->m_PublicationTitleEdit->text());
    p->m_Abstract = ToUtf8(m_ui->m_PublicationAbstractEdit->toPlainText());
    p->m_PreviewURL = ToUtf8(m_ui->m_PublicationPreviewURLEdit->text());
    p->m_PdfURL = ToUtf8(m_ui->m_PublicationPDFUREdit->text());
    p->m_PublicationURL = ToUtf8(m_ui->m_PublicationURLEdit->text());
    // Set for this one refresh only, in which Refill rewrites just the edited row. Were it left
    // set, later refreshes would go on rewriting that row and miss added or removed publications
    // and changed reference counts.
    m_TextOnly = p->GetIndex();
    m_Ctx.UpdatePublicationUI(p->GetIndex());
    m_TextOnly = 0;
    m_Ctx.UpdateTalksUIEdits();
}

namespace {
// The type question with two kinds; returns 0 or 1 for the kind chosen, -1 for Abort.
int AskType(const QString& text, const QString& first, const QString& second)
{
    MessageBoxRequest box;
    box.icon = QMessageBox::Question;
    box.title = QStringLiteral("Publication type");
    box.text = text;
    // The buttons are told apart by position, so the order of the two appends decides the result:
    // 0 for `first`, 1 for `second`. Any other answer gives -1.
    box.customButtons.append({first, QMessageBox::ActionRole});
    box.customButtons.append({second, QMessageBox::ActionRole});
    box.buttons = QMessageBox::Abort;
    const MessageBoxResult r = Prompts::Get().Message(box);
    return r.IsCustom(0) ? 0 : r.IsCustom(1) ? 1 : -1;
}
} // namespace

// Nothing is changed until the kind is known; Abort leaves before any entry is added.
void PublicationsTab::publicationsNewElement()
{
    ConferenceDB* db = m_Ctx.GetDB();
    if (!db)
        return;
    const int kind = AskType(QStringLiteral("What type of publication do you want to add?"), QStringLiteral("Paper"),
                             QStringLiteral("Poster"));
    index_t added = 0;
    if (kind == 0) {
        Paper p("New", "", "", "", "");
        added = db->m_Publications.AddEntry(p);
    } else if (kind == 1) {
        Poster p("New", "", "", "", "");
        added = db->m_Publications.AddEntry(p);
    } else {
        return;
    }
    m_Ctx.UpdatePublicationUI(added);
    m_Ctx.UpdateTalksUIEdits();
    // Works only after the refresh above has made the new row current. The title edit then shows
    // "New", fully selected, and the first key typed replaces it.
    m_ui->m_PublicationTitleEdit->setFocus();
    m_ui->m_PublicationTitleEdit->selectAll();
}

void PublicationsTab::publicationsDelElement(index_t index)
{
    ConferenceDB* db = m_Ctx.GetDB();
    const SciWork* p = db->m_Publications.GetEntryByIndex(index);
    // The list asks only for existing, unreferenced rows.
    PLENARA_ASSERT(p);
    PLENARA_ASSERT(p->GetReferenceCount(db) == 0);
    db->m_Publications.RemoveEntry(index);
    // The removed index can no longer be current, so 0 is passed and the choice falls to the first
    // row.
    m_Ctx.UpdatePublicationUI(0);
    m_Ctx.UpdatePeopleUI(0); // its authors lost an authorship
}

void PublicationsTab::publicationsAuthorNewElement()
{
    ConferenceDB* db = m_Ctx.GetDB();
    SciWork* p = Current();
    // The author list is disabled while no publication is current.
    PLENARA_ASSERT(p);

    // Gathered once, so that each person below needs only a set lookup instead of a walk over the
    // authors. Those already listed are still added as candidates, but not offered.
    const std::set<index_t> listed(p->m_Authors.begin(), p->m_Authors.end());
    MemberCandidates candidates;
    for (const SciPerson* person : db->m_People.Entries())
        candidates.Add(person->GetIndex(), person->GetDisplayName(), listed.count(person->GetIndex()) == 0);
    MemberPick pick;
    pick.title = QStringLiteral("Select Additional Authors");
    pick.label = QStringLiteral("Authors:");
    pick.noneMessage = QStringLiteral("No additional authors available.");
    // People who read the same are one choice: the first of them in table order, an author already or not.
    pick.match = MemberPick::Match::All;
    const index_t chosen = PickMember(m_Ctx.GetWindow(), pick, candidates);
    if (chosen == 0)
        return;

    // A new author goes to the end; the up and down slots change the order afterwards.
    p->m_Authors.push_back(chosen);
    m_Ctx.UpdatePeopleUI(0);
    UpdatePublicationAuthorsList(p->GetIndex());
    m_Ctx.conferenceDataChanged();
}

void PublicationsTab::publicationsAuthorDelElement(index_t index)
{
    SciWork* p = Current();
    PLENARA_ASSERT(p);
    p->DelAuthor(index);
    AuthorsChanged(*p);
}

void PublicationsTab::publicationsAuthorUpElement(index_t index)
{
    SciWork* p = Current();
    PLENARA_ASSERT(p);
    p->UpAuthor(index);
    AuthorsChanged(*p);
}

void PublicationsTab::publicationsAuthorDownElement(index_t index)
{
    SciWork* p = Current();
    PLENARA_ASSERT(p);
    p->DownAuthor(index);
    AuthorsChanged(*p);
}

// Common last step of removing and moving an author. Publication rows show only title and kind, so
// they need no rebuild here, whereas the rows of the People tab carry reference counts that
// include authorships.
void PublicationsTab::AuthorsChanged(const SciWork& p)
{
    UpdatePublicationAuthorsList(p.GetIndex());
    m_Ctx.UpdatePeopleUI(0);
    m_Ctx.conferenceDataChanged();
}

void PublicationsTab::publicationsImportCSV()
{
    ConferenceDB* db = m_Ctx.GetDB();
    if (!db)
        return;
    // Imported publications have no authors, so only one without authors can equal one: the five texts
    // byte-equal, whatever the kind. Those added earlier in the same import count as existing.
    using Texts = std::array<std::string, 5>;
    // The order of these five texts must match that of the array built in addRecord, or equal
    // publications would not be recognised. It differs from the constructors' order, which has the
    // publication URL third.
    auto textsOf = [](const SciWork& w) {
        return Texts{w.m_Title, w.m_Abstract, w.m_PreviewURL, w.m_PdfURL, w.m_PublicationURL};
    };
    std::set<Texts> existing;
    for (const SciWork* w : db->m_Publications.Entries())
        if (w->m_Authors.empty())
            existing.insert(textsOf(*w));

    // Set by `ask` and read by `addRecord`. Both lambdas capture local variables by reference, so
    // they may run only until this function returns.
    bool papers = true;
    CsvImportRequest request;
    request.what = QStringLiteral("importing publications from CSV file");
    // The position of a name is the number used with r.Text() below: "Title" is 0 and "PDF URL" is
    // 3.
    request.properties = {"Title", "Abstract", "Preview URL", "PDF URL", "Pubication URL"};
    request.ask = [&](std::vector<std::string>&) {
        const int kind = AskType(QStringLiteral("What is the type of the publications that you want to import?"),
                                 QStringLiteral("Papers"), QStringLiteral("Posters"));
        papers = kind == 0;
        // Abort arrives as -1 and makes this false; either kind makes it true.
        return kind >= 0;
    };
    request.addRecord = [&](const CsvRecord& r) {
        // Constructor order: title, abstract, publication URL, preview URL, PDF URL.
        const std::string title = r.Text(0), abstract = r.Text(1), preview = r.Text(2), pdf = r.Text(3),
                          url = r.Text(4);
        Texts texts{title, abstract, preview, pdf, url};
        if (existing.count(texts))
            return;
        index_t added = 0;
        if (papers) {
            Paper p(title, abstract, url, preview, pdf);
            added = db->m_Publications.AddEntry(p);
        } else {
            Poster p(title, abstract, url, preview, pdf);
            added = db->m_Publications.AddEntry(p);
        }
        // An index of 0 means that no entry was added. Its texts then stay out of the set, so a
        // later equal record is tried again instead of being skipped.
        if (added != 0)
            existing.insert(std::move(texts));
    };
    RunCsvImport(m_Ctx, request);
}
