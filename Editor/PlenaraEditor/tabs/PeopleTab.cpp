#include "tabs/PeopleTab.h"

#include "ConferenceDB.h"
#include "EditorContext.h"
#include "EntryMerge.h"
#include "PlenaraAssert.h"
#include "Prompts.h"
#include "QElemList.h"
#include "Utf8.h"
#include "exchange/CsvImport.h"
#include "imports/TableImport.h"
#include "mail/PermissionMail.h"
#include "tabs/DuplicateFinder.h"
#include "tabs/MemberPicker.h"
#include "tabs/TableRows.h"
#include "ui_PeopleTab.h"

#include <array>
#include <set>

std::string PersonToString(const SciPerson* p, const ConferenceDB* db)
{
    return p->GetSortableDisplayName(db);
}

namespace {
// The member list always joins name and address, also for an empty address (unlike the Affiliations tab's rows).
std::string AffiliationMemberText(const Affiliation* a)
{
    return a->m_Name + " - " + a->m_Address;
}
} // namespace

PeopleTab::PeopleTab(EditorContext& ctx, QTabWidget* tabs)
    : EntityTab(ctx, tabs), m_ui(std::make_unique<Ui::PeopleTab>()),
      m_Rows(*this, [this](index_t active) { Refill(active); })
{
    m_ui->setupUi(this);
    // Half and half: long sortable names on the left, the fields and affiliations on the right.
    Place(tabs, m_ui->m_PeopleSplitter, 1, 1);

    for (QLineEdit* edit : Edits())
        ConnectEdit(edit, &QLineEdit::textEdited, &PeopleTab::peopleDataChanged);
    ConnectList<PeopleTab>(m_ui->m_PeopleList,
                           {.add = &PeopleTab::peopleNewElement,
                            .remove = &PeopleTab::peopleDelElement,
                            .active = &PeopleTab::peopleActiveElement,
                            .replace = &PeopleTab::peopleReplaceElement},
                           ListMarks::AddRemove);
    ConnectList<PeopleTab>(m_ui->m_PeopleAffList,
                           {.add = &PeopleTab::peopleAffNewElement, .remove = &PeopleTab::peopleAffDelElement},
                           ListMarks::Remove);
    connect(m_ui->m_PeopleImportButton, &QPushButton::clicked, this, &PeopleTab::peopleImportCSV);
    connect(m_ui->m_PeopleMailButton, &QPushButton::clicked, this, &PeopleTab::peoplePermissionMail);
    connect(m_ui->m_PeopleProgrammeMailButton, &QPushButton::clicked, this,
            [this] { ::peopleProgrammeMail(m_Ctx.GetDB(), m_Ctx.GetFileName(), m_Ctx.GetWindow(), Prompts::Get()); });
    connect(m_ui->m_ClearToolButton, &QPushButton::clicked, this, &PeopleTab::peopleRemoveAllButName);
    AddDuplicateFinder(m_Ctx, m_ui->m_gridLayoutPeopleList, DuplicateKind::People);

    m_Ctx.Operations().UpdatePeopleUI = [this](index_t active) { UpdatePeopleUI(active); };
    // The rows name the people's affiliations: batches that change affiliations or people show here.
    connect(&m_Ctx, &EditorContext::changed, this, [this](const ChangeScope& scope) {
        if (!scope.everything && (scope.Touches(EntryTable::Affiliations) || scope.Touches(EntryTable::People)))
            m_Ctx.UpdatePeopleUI(0);
    });
    m_Ctx.RegisterListShower(QStringLiteral("people"), this, m_ui->m_PeopleList);

    peopleActiveElement(0);
}

PeopleTab::~PeopleTab() = default;

std::vector<QLineEdit*> PeopleTab::Edits() const
{
    return {m_ui->m_PeopleFirstnameEdit, m_ui->m_PeopleMiddlenameEdit, m_ui->m_PeopleLastnameEdit,
            m_ui->m_PeopleEmailEdit,     m_ui->m_PeopleTwitterEdit,    m_ui->m_PeoplePictureURLEdit,
            m_ui->m_PeopleWebURLEdit};
}

void PeopleTab::RefreshDependentTabs()
{
    m_Ctx.UpdatePublicationUIEdits();
    m_Ctx.UpdateSessionsUI(0);
    m_Ctx.UpdateTalksUIEdits();
    m_Ctx.SessionsFillChairCB();
}

void PeopleTab::UpdatePeopleUI(index_t active)
{
    // Other tabs refresh this one on every keystroke of theirs. The rebuild when shown yields the same rows, current
    // person and fields.
    if (m_Rows.Defer(active))
        return;
    Refill(active);
}

void PeopleTab::Refill(index_t active)
{
    const ConferenceDB* db = m_Ctx.GetDB();
    const SciPerson* edited = (db && m_TextOnly != 0) ? db->m_People.GetEntryByIndex(m_TextOnly) : nullptr;
    if (edited && m_ui->m_PeopleList->ElemUpdateText(m_TextOnly, PersonToString(edited, db), active)) {
        UpdatePeopleAffList();
        return;
    }
    std::vector<ElemListEntry> rows;
    if (db) {
        // One pass over publications, sessions and talks for all rows, not one per row.
        rows = TableRows(db->m_People.Entries(), db->GetPersonReferenceCounts(),
                         [&](const SciPerson* e) { return PersonToString(e, db); });
    }
    m_ui->m_PeopleList->ElemUpdate(rows, active);
    UpdatePeopleAffList();
}

void PeopleTab::UpdatePeopleAffList(index_t person)
{
    std::vector<ElemListEntry> rows;
    const ConferenceDB* db = m_Ctx.GetDB();
    if (const SciPerson* p = (db && person != 0) ? db->m_People.GetEntryByIndex(person) : nullptr) {
        for (index_t a : p->m_Affiliations)
            if (const Affiliation* aff = db->m_Affiliations.GetEntryByIndex(a))
                rows.push_back({AffiliationMemberText(aff), a, 0});
    }
    m_ui->m_PeopleAffList->ElemUpdate(rows, 0);
}

void PeopleTab::UpdatePeopleAffList()
{
    EditBlock block(m_Ctx);
    UpdatePeopleAffList(m_ui->m_PeopleList->GetActiveIndex());
}

void PeopleTab::peopleActiveElement(index_t index)
{
    const ConferenceDB* db = m_Ctx.GetDB();
    const SciPerson* p = (db && index != 0) ? db->m_People.GetEntryByIndex(index) : nullptr;
    const std::vector<QLineEdit*> edits = Edits();
    const std::array<const std::string*, 7> fields = {
        p ? &p->m_FirstName : nullptr, p ? &p->m_MiddleName : nullptr, p ? &p->m_LastName : nullptr,
        p ? &p->m_Email : nullptr,     p ? &p->m_TwitterID : nullptr,  p ? &p->m_PictureURL : nullptr,
        p ? &p->m_WebpageURL : nullptr};
    EditBlock block(m_Ctx);
    for (size_t i = 0; i < edits.size(); ++i) {
        edits[i]->setText(p ? FromUtf8(*fields[i]) : QString());
        edits[i]->setEnabled(p != nullptr);
    }
    if (p)
        UpdatePeopleAffList(index);
    else
        m_ui->m_PeopleAffList->Clear();
    m_ui->m_PeopleAffList->setEnabled(p != nullptr);
}

void PeopleTab::peopleDataChanged()
{
    if (m_Ctx.IsEditBlocked())
        return;
    ConferenceDB* db = m_Ctx.GetDB();
    SciPerson* p = db ? db->m_People.GetEntryByIndex(m_ui->m_PeopleList->GetActiveIndex()) : nullptr;
    if (!p)
        return;
    // All seven fields, whichever changed: the edits always show the current person.
    p->m_FirstName = ToUtf8(m_ui->m_PeopleFirstnameEdit->text());
    p->m_MiddleName = ToUtf8(m_ui->m_PeopleMiddlenameEdit->text());
    p->m_LastName = ToUtf8(m_ui->m_PeopleLastnameEdit->text());
    p->m_Email = ToUtf8(m_ui->m_PeopleEmailEdit->text());
    p->m_PictureURL = ToUtf8(m_ui->m_PeoplePictureURLEdit->text());
    p->m_WebpageURL = ToUtf8(m_ui->m_PeopleWebURLEdit->text());
    p->m_TwitterID = ToUtf8(m_ui->m_PeopleTwitterEdit->text());
    m_TextOnly = p->GetIndex();
    m_Ctx.UpdatePeopleUI(p->GetIndex());
    m_TextOnly = 0;
    RefreshDependentTabs();
}

void PeopleTab::peopleNewElement()
{
    ConferenceDB* db = m_Ctx.GetDB();
    if (!db)
        return;
    SciPerson p("", "", "New", "", "", "", "");
    m_Ctx.UpdatePeopleUI(db->m_People.AddEntry(p));
    // The chair choices list every person.
    m_Ctx.SessionsFillChairCB();
    // Names are typed first name first; the last name "New" stays until overwritten.
    m_ui->m_PeopleFirstnameEdit->setFocus();
}

void PeopleTab::peopleDelElement(index_t index)
{
    ConferenceDB* db = m_Ctx.GetDB();
    const SciPerson* p = db->m_People.GetEntryByIndex(index);
    // The list asks only for existing, unreferenced rows.
    PLENARA_ASSERT(p);
    PLENARA_ASSERT(p->GetReferenceCount(db) == 0);
    db->m_People.RemoveEntry(index);
    m_Ctx.UpdatePeopleUI(0);
    m_Ctx.UpdateAffUI(0); // the person's affiliations lost a reference
    m_Ctx.SessionsFillChairCB();
}

void PeopleTab::peopleReplaceElement(index_t index)
{
    ConferenceDB* db = m_Ctx.GetDB();
    const SciPerson* p = db->m_People.GetEntryByIndex(index);
    PLENARA_ASSERT(p);

    // Any other person, found again by the text the user saw; never the one being replaced.
    MemberCandidates candidates;
    for (const SciPerson* q : db->m_People.Entries())
        candidates.Add(q->GetIndex(), q->GetSortableDisplayName(db), q->GetIndex() != index);
    MemberPick pick;
    pick.title = QStringLiteral("Select replacement Person");
    pick.label = QStringLiteral("Available Person:");
    const SciPerson* replacement = db->m_People.GetEntryByIndex(PickMember(m_Ctx.GetWindow(), pick, candidates));
    if (!replacement)
        return;

    MergePeople(*db, replacement->GetIndex(), {index});
    m_Ctx.UpdatePeopleUI(index);
    RefreshDependentTabs();
    // The removed person's affiliations lost a reference, as when deleting one.
    m_Ctx.UpdateAffUI(0);
    m_Ctx.conferenceDataChanged();
}

void PeopleTab::peopleAffNewElement()
{
    ConferenceDB* db = m_Ctx.GetDB();
    SciPerson* s = db->m_People.GetEntryByIndex(m_ui->m_PeopleList->GetActiveIndex());
    // The member list is disabled while no person is current.
    PLENARA_ASSERT(s);

    const std::set<index_t> listed(s->m_Affiliations.begin(), s->m_Affiliations.end());
    MemberCandidates candidates;
    for (const Affiliation* a : db->m_Affiliations.Entries())
        candidates.Add(a->GetIndex(), AffiliationMemberText(a), listed.count(a->GetIndex()) == 0);
    MemberPick pick;
    pick.title = QStringLiteral("Select Additional Affiliation");
    pick.label = QStringLiteral("Affiliation:");
    pick.noneMessage = QStringLiteral("No additional affiliations available.");
    // Two affiliations that read the same are one choice: the first of them in table order, listed or not.
    pick.match = MemberPick::Match::All;
    const index_t chosen = PickMember(m_Ctx.GetWindow(), pick, candidates);
    if (chosen == 0)
        return;

    s->m_Affiliations.push_back(chosen);
    m_Ctx.UpdatePeopleUI(s->GetIndex());
    RefreshDependentTabs();
    m_Ctx.UpdateAffUI(0);
    m_Ctx.conferenceDataChanged();
}

void PeopleTab::peopleAffDelElement(index_t index)
{
    ConferenceDB* db = m_Ctx.GetDB();
    SciPerson* s = db->m_People.GetEntryByIndex(m_ui->m_PeopleList->GetActiveIndex());
    PLENARA_ASSERT(s);
    s->DelAffiliation(index);
    m_Ctx.UpdatePeopleUI(s->GetIndex());
    m_Ctx.UpdatePublicationUIEdits();
    m_Ctx.UpdateSessionsUI(0);
    m_Ctx.UpdateTalksUIEdits();
    m_Ctx.UpdateAffUI(0);
    m_Ctx.SessionsFillChairCB();
}

void PeopleTab::peoplePermissionMail()
{
    ::peoplePermissionMail(m_Ctx.GetDB(), m_Ctx.GetFileName(), m_Ctx.GetWindow(), Prompts::Get());
}

void PeopleTab::peopleRemoveAllButName()
{
    ConferenceDB* db = m_Ctx.GetDB();
    if (!db || db->m_People.GetEntryCount() == 0)
        return;
    MessageBoxRequest box;
    box.parent = m_Ctx.GetWindow();
    box.icon = QMessageBox::Question;
    box.title = QStringLiteral("Clean People Data");
    box.text = QStringLiteral("This will remove all data except the names from the ENTIRE people database. Are you "
                              "sure you want to proceed?");
    box.buttons = QMessageBox::Yes | QMessageBox::No;
    box.defaultButton = QMessageBox::NoButton;
    if (!Prompts::Get().Message(box).Is(QMessageBox::Yes))
        return;

    RemoveAllButNames(*db);
    // The rows show only names and affiliations and stay as they are; the fields show the cleared values.
    peopleActiveElement(m_ui->m_PeopleList->GetActiveIndex());
    m_Ctx.conferenceDataChanged();
}

void PeopleTab::peopleImportCSV()
{
    ConferenceDB* db = m_Ctx.GetDB();
    if (!db)
        return;
    // Imported people have no affiliations, so only a person without any can equal one: all seven texts
    // byte-equal. People added earlier in the same import count as existing.
    PersonImport adder(*db);

    CsvImportRequest request;
    request.what = QStringLiteral("importing people from CSV file");
    request.properties = {"First Name", "Middle Name", "Last Name", "Email", "Twitter ID", "Picture URL",
                          "Webpage URL"};
    request.addRecord = [&](const CsvRecord& r) {
        adder.Add({r.Text(0), r.Text(1), r.Text(2), r.Text(3), r.Text(4), r.Text(5), r.Text(6)});
    };
    RunCsvImport(m_Ctx, request);
}
