#include "tabs/AffiliationsTab.h"

#include "ConferenceDB.h"
#include "EditorContext.h"
#include "EntryMerge.h"
#include "PlenaraAssert.h"
#include "QElemList.h"
#include "Utf8.h"
#include "exchange/CsvImport.h"
#include "imports/TableImport.h"
#include "tabs/DuplicateFinder.h"
#include "tabs/MemberPicker.h"
#include "tabs/TableRows.h"
#include "ui_AffiliationsTab.h"

#include <QTabWidget>

#include <utility>
#include <vector>

// Gives the text for the rows and also for the candidates of the replace dialog, so the user meets
// the same wording in both. The pointer must not be null.
std::string AffiliationToString(const Affiliation* a)
{
    if (a->m_Address.empty())
        return a->m_Name;
    return a->m_Name + " - " + a->m_Address;
}

AffiliationsTab::AffiliationsTab(EditorContext& ctx, QTabWidget* tabs)
    : EntityTab(ctx, tabs), m_ui(std::make_unique<Ui::AffiliationsTab>())
{
    m_ui->setupUi(this);
    // Half and half: rows and fields both show long names and addresses, and both panes grow with the window.
    Place(tabs, m_ui->m_AffSplitter, 1, 1);

    for (QLineEdit* edit : {m_ui->m_AffNameEdit, m_ui->m_AffAddressEdit})
        ConnectBatchEdit(edit, &QLineEdit::textEdited, &AffiliationsTab::affDataChanged);
    QElemList* list = m_ui->m_AffList;
    ConnectList<AffiliationsTab>(list,
                                 {.add = &AffiliationsTab::affNewElement,
                                  .remove = &AffiliationsTab::affDelElement,
                                  .active = &AffiliationsTab::affActiveElement,
                                  .replace = &AffiliationsTab::affReplaceElement},
                                 ListMarks::None);
    connect(&m_Ctx, &EditorContext::changed, this, &AffiliationsTab::affChanged);
    connect(m_ui->m_AffImportButton, &QPushButton::clicked, this, &AffiliationsTab::affImportCSV);
    AddDuplicateFinder(m_Ctx, m_ui->m_gridLayoutAffList, DuplicateKind::Affiliations);

    m_Ctx.Operations().UpdateAffUI = [this](index_t active) { UpdateAffUI(active); };
    m_Ctx.RegisterListShower(QStringLiteral("affiliations"), this, list);

    affActiveElement(0);
}

// Defined here, where the form class is complete; the header only declares it, and unique_ptr
// can't delete an incomplete type.
AffiliationsTab::~AffiliationsTab() = default;

void AffiliationsTab::UpdateAffUI(index_t active)
{
    const ConferenceDB* db = m_Ctx.GetDB();
    std::vector<ElemListEntry> rows;
    if (db) {
        // One pass over the people for all rows, not one per row.
        rows = TableRows(db->m_Affiliations.Entries(), db->GetAffiliationReferenceCounts(),
                         [](const Affiliation* e) { return AffiliationToString(e); });
    }
    EditBlock block(m_Ctx);
    m_ui->m_AffList->ElemUpdate(std::move(rows), active);
}

void AffiliationsTab::affChanged(const ChangeScope& scope)
{
    // The rows show the affiliations and how often people name them.
    const bool counts = scope.Touches(EntryField::PersonAffiliations) || scope.AddsOrRemoves(EntryTable::People);
    if (!scope.Touches(EntryTable::Affiliations) && !counts)
        return;
    const ConferenceDB* db = m_Ctx.GetDB();
    const index_t active = m_ui->m_AffList->GetActiveIndex();
    if (db && !counts && !scope.AddsOrRemoves(EntryTable::Affiliations)) {
        EditBlock block(m_Ctx);
        bool rewritten = true;
        for (index_t i : scope.tables.at(EntryTable::Affiliations).changed) {
            const Affiliation* a = db->m_Affiliations.GetEntryByIndex(i);
            rewritten = rewritten && a && m_ui->m_AffList->ElemUpdateText(i, AffiliationToString(a), active);
        }
        if (rewritten)
            return;
    }
    m_Ctx.UpdateAffUI(active);
}

void AffiliationsTab::affActiveElement(index_t index)
{
    const ConferenceDB* db = m_Ctx.GetDB();
    // Index 0 and an index no longer in the database both give null, which empties and disables
    // the fields.
    const Affiliation* a = (db && index != 0) ? db->m_Affiliations.GetEntryByIndex(index) : nullptr;
    EditBlock block(m_Ctx);
    m_ui->m_AffNameEdit->setText(a ? FromUtf8(a->m_Name) : QString());
    m_ui->m_AffAddressEdit->setText(a ? FromUtf8(a->m_Address) : QString());
    m_ui->m_AffNameEdit->setEnabled(a != nullptr);
    m_ui->m_AffAddressEdit->setEnabled(a != nullptr);
}

void AffiliationsTab::affDataChanged()
{
    if (m_Ctx.IsEditBlocked())
        return;
    ConferenceDB* db = m_Ctx.GetDB();
    const Affiliation* a = db ? db->m_Affiliations.GetEntryByIndex(m_ui->m_AffList->GetActiveIndex()) : nullptr;
    if (!a)
        return;
    // Both fields, whichever changed: the edits always show the current entry.
    ChangeRecorder rec(*db);
    rec.Set(EntryField::AffiliationName, a->GetIndex(), ToUtf8(m_ui->m_AffNameEdit->text()));
    rec.Set(EntryField::AffiliationAddress, a->GetIndex(), ToUtf8(m_ui->m_AffAddressEdit->text()));
    m_Ctx.Applied(rec.Finish());
}

void AffiliationsTab::affNewElement()
{
    ConferenceDB* db = m_Ctx.GetDB();
    if (!db)
        return;
    ChangeRecorder rec(*db);
    // The new row is current before the others hear of it, so that the step remembers it as its place.
    const index_t added = rec.Add(EntryTable::Affiliations, Affiliation("New", "New"));
    UpdateAffUI(added);
    m_Ctx.Applied(rec.Finish());
    // The next thing a user does is type the name.
    m_ui->m_AffNameEdit->setFocus();
    m_ui->m_AffNameEdit->selectAll();
}

void AffiliationsTab::affDelElement(index_t index)
{
    ConferenceDB* db = m_Ctx.GetDB();
    const Affiliation* a = db->m_Affiliations.GetEntryByIndex(index);
    // The list asks only for existing, unreferenced rows.
    PLENARA_ASSERT(a);
    PLENARA_ASSERT(a->GetReferenceCount(db) == 0);
    ChangeRecorder rec(*db);
    rec.Remove(EntryTable::Affiliations, index);
    m_Ctx.Applied(rec.Finish());
}

void AffiliationsTab::affReplaceElement(index_t index)
{
    ConferenceDB* db = m_Ctx.GetDB();
    const Affiliation* a = db->m_Affiliations.GetEntryByIndex(index);
    PLENARA_ASSERT(a);

    // Any other affiliation, found again by its text as the user saw it; never the one being replaced.
    MemberCandidates candidates;
    for (const Affiliation* b : db->m_Affiliations.Entries())
        candidates.Add(b->GetIndex(), AffiliationToString(b), b->GetIndex() != index);
    MemberPick pick;
    pick.title = QStringLiteral("Select replacement Affiliation");
    pick.label = QStringLiteral("Available Affiliations:");
    const Affiliation* replacement =
        db->m_Affiliations.GetEntryByIndex(PickMember(m_Ctx.GetWindow(), pick, candidates));
    if (!replacement)
        return;

    ChangeRecorder rec(*db);
    MergeAffiliations(rec, replacement->GetIndex(), {index});
    m_Ctx.Applied(rec.Finish());
}

void AffiliationsTab::affImportCSV()
{
    ConferenceDB* db = m_Ctx.GetDB();
    if (!db)
        return;
    // Byte-equal name and address make a duplicate, also of a row imported earlier in the same file.
    AffiliationImport adder(*db);

    CsvImportRequest request;
    request.what = QStringLiteral("importing affiliations from CSV file");
    request.properties = {"Name", "Address"};
    // Fields are read by their position in `properties`: 0 is the name, 1 the address. The lambda
    // holds the adder by reference, so the adder has to live until RunCsvImport returns.
    request.addRecord = [&](const CsvRecord& record) { adder.Add(record.Text(0), record.Text(1)); };
    RunCsvImport(m_Ctx, request);
}
