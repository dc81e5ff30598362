#include "AffiliationsTab.h"

#include "ConferenceDB.h"
#include "CsvImport.h"
#include "EditorContext.h"
#include "PlenaraAssert.h"
#include "Prompts.h"
#include "QElemList.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QSplitter>
#include <QTabWidget>

#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace {
QString FromUtf8(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
} // namespace

std::string AffiliationToString(const Affiliation* a)
{
    if (a->m_Address.empty())
        return a->m_Name;
    return a->m_Name + " - " + a->m_Address;
}

AffiliationsTab::AffiliationsTab(EditorContext& ctx, QTabWidget* tabs) : QWidget(tabs), m_Ctx(ctx)
{
    setupUi();
    tabs->addTab(this, QStringLiteral("Affiliations"));

    for (QLineEdit* edit : {m_AffNameEdit, m_AffAddressEdit}) {
        connect(edit, &QLineEdit::textEdited, this, &AffiliationsTab::affDataChanged);
        connect(edit, &QLineEdit::textEdited, &m_Ctx, &EditorContext::conferenceDataChanged);
    }
    connect(m_AffList, &QElemList::newElement, this, &AffiliationsTab::affNewElement);
    connect(m_AffList, &QElemList::newElement, &m_Ctx, &EditorContext::conferenceDataChanged);
    connect(m_AffList, &QElemList::delElement, &m_Ctx, &EditorContext::conferenceDataChanged);
    connect(m_AffList, &QElemList::delElement, this, &AffiliationsTab::affDelElement);
    connect(m_AffList, &QElemList::activeElement, this, &AffiliationsTab::affActiveElement);
    // This connection is what makes the list offer "Replace" for a referenced row.
    connect(m_AffList, &QElemList::replaceElement, this, &AffiliationsTab::affReplaceElement);
    connect(m_pImportButton, &QPushButton::clicked, this, &AffiliationsTab::affImportCSV);

    m_Ctx.Operations().UpdateAffUI = [this](index_t active) { UpdateAffUI(active); };

    affActiveElement(0);
}

void AffiliationsTab::setupUi()
{
    setObjectName(QStringLiteral("m_tabAffiliations"));
    setWindowTitle(QStringLiteral("Affiliations"));
    m_pPageLayout = new QHBoxLayout(this);
    m_pPageLayout->setSpacing(6);
    m_pPageLayout->setContentsMargins(0, 0, 0, 0);
    m_pSplitter = new QSplitter(Qt::Horizontal, this);
    m_pSplitter->setObjectName(QStringLiteral("m_AffSplitter"));
    m_pPageLayout->addWidget(m_pSplitter);

    m_AffListFrame = new QFrame(m_pSplitter);
    m_AffListFrame->setObjectName(QStringLiteral("m_AffListFrame"));
    m_AffListFrame->setFrameShape(QFrame::NoFrame);
    m_AffListFrame->setLineWidth(0);
    m_gridLayoutAffList = new QGridLayout(m_AffListFrame);
    m_gridLayoutAffList->setObjectName(QStringLiteral("m_gridLayoutAffList"));
    m_gridLayoutAffList->setSpacing(6);
    m_gridLayoutAffList->setContentsMargins(0, 0, 0, 0);
    m_pImportButton = new QPushButton(QStringLiteral("Import Affiliations from CSV-File"), m_AffListFrame);
    m_pImportButton->setObjectName(QStringLiteral("m_AffImportButton"));
    m_gridLayoutAffList->addWidget(m_pImportButton, 0, 0);
    m_AffList = new QElemList(m_AffListFrame, true, true, false);
    m_AffList->setObjectName(QStringLiteral("m_AffList"));
    m_gridLayoutAffList->addWidget(m_AffList, 1, 0);
    m_pSplitter->addWidget(m_AffListFrame);

    m_AffEditFrame = new QFrame(m_pSplitter);
    m_AffEditFrame->setObjectName(QStringLiteral("m_AffEditFrame"));
    m_AffEditFrame->setFrameShape(QFrame::NoFrame);
    m_AffEditFrame->setLineWidth(0);
    m_gridLayoutAff = new QGridLayout(m_AffEditFrame);
    m_gridLayoutAff->setObjectName(QStringLiteral("m_gridLayoutAff"));
    m_gridLayoutAff->setSpacing(6);
    m_gridLayoutAff->setContentsMargins(0, 0, 0, 0);
    m_AffNameLabel = new QLabel(QStringLiteral("Name"), m_AffEditFrame);
    m_AffNameLabel->setObjectName(QStringLiteral("m_AffNameLabel"));
    m_gridLayoutAff->addWidget(m_AffNameLabel, 0, 0);
    m_AffNameEdit = new QLineEdit(m_AffEditFrame);
    m_AffNameEdit->setObjectName(QStringLiteral("m_AffNameEdit"));
    m_AffNameLabel->setBuddy(m_AffNameEdit);
    m_gridLayoutAff->addWidget(m_AffNameEdit, 0, 1);
    m_AffAddressLabel = new QLabel(QStringLiteral("Address"), m_AffEditFrame);
    m_AffAddressLabel->setObjectName(QStringLiteral("m_AffAddressLabel"));
    m_gridLayoutAff->addWidget(m_AffAddressLabel, 1, 0);
    m_AffAddressEdit = new QLineEdit(m_AffEditFrame);
    m_AffAddressEdit->setObjectName(QStringLiteral("m_AffAddressEdit"));
    m_AffAddressLabel->setBuddy(m_AffAddressEdit);
    m_gridLayoutAff->addWidget(m_AffAddressEdit, 1, 1);
    m_gridLayoutAff->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);
    m_pSplitter->addWidget(m_AffEditFrame);
    // Half and half: rows and fields both show long names and addresses, and both panes grow with the window. The
    // splitter shares its width in the ratio of these sizes (each at least its pane's minimum).
    m_pSplitter->setStretchFactor(0, 1);
    m_pSplitter->setStretchFactor(1, 1);
    m_pSplitter->setSizes({100000, 100000});
}

void AffiliationsTab::UpdateAffUI(index_t active)
{
    std::vector<ElemListEntry> rows;
    if (const ConferenceDB* db = m_Ctx.GetDB()) {
        const std::vector<Affiliation*>& entries = db->m_Affiliations.Entries();
        // One pass over the people for all rows, not one per row.
        const std::vector<unsigned int> counts = db->GetAffiliationReferenceCounts();
        rows.reserve(entries.size());
        for (size_t p = 0; p < entries.size(); ++p)
            rows.push_back({AffiliationToString(entries[p]), entries[p]->GetIndex(), counts[p]});
    }
    const bool previous = m_Ctx.StartEditBlocker();
    m_AffList->ElemUpdate(rows, active);
    m_Ctx.EndEditBlocker(previous);
}

void AffiliationsTab::affActiveElement(index_t index)
{
    const ConferenceDB* db = m_Ctx.GetDB();
    const Affiliation* a = (db && index != 0) ? db->m_Affiliations.GetEntryByIndex(index) : nullptr;
    const bool previous = m_Ctx.StartEditBlocker();
    m_AffNameEdit->setText(a ? FromUtf8(a->m_Name) : QString());
    m_AffAddressEdit->setText(a ? FromUtf8(a->m_Address) : QString());
    m_AffNameEdit->setEnabled(a != nullptr);
    m_AffAddressEdit->setEnabled(a != nullptr);
    m_Ctx.EndEditBlocker(previous);
}

void AffiliationsTab::affDataChanged()
{
    if (m_Ctx.IsEditBlocked())
        return;
    ConferenceDB* db = m_Ctx.GetDB();
    Affiliation* a = db ? db->m_Affiliations.GetEntryByIndex(m_AffList->GetActiveIndex()) : nullptr;
    if (!a)
        return;
    // Both fields, whichever changed: the edits always show the current entry.
    a->m_Name = m_AffNameEdit->text().toStdString();
    a->m_Address = m_AffAddressEdit->text().toStdString();
    UpdateAffUI(a->GetIndex());
    m_Ctx.UpdatePeopleUI(0);
}

void AffiliationsTab::affNewElement()
{
    ConferenceDB* db = m_Ctx.GetDB();
    if (!db)
        return;
    Affiliation a("New", "New");
    UpdateAffUI(db->m_Affiliations.AddEntry(a));
    // The next thing a user does is type the name.
    m_AffNameEdit->setFocus();
    m_AffNameEdit->selectAll();
}

void AffiliationsTab::affDelElement(index_t index)
{
    ConferenceDB* db = m_Ctx.GetDB();
    const Affiliation* a = db->m_Affiliations.GetEntryByIndex(index);
    // The list asks only for existing, unreferenced rows.
    PLENARA_ASSERT(a);
    PLENARA_ASSERT(a->GetReferenceCount(db) == 0);
    db->m_Affiliations.RemoveEntry(index);
    UpdateAffUI(index);
}

void AffiliationsTab::affReplaceElement(index_t index)
{
    ConferenceDB* db = m_Ctx.GetDB();
    const Affiliation* a = db->m_Affiliations.GetEntryByIndex(index);
    PLENARA_ASSERT(a);

    QStringList candidates;
    for (const Affiliation* b : db->m_Affiliations.Entries())
        if (b->GetIndex() != index)
            candidates << FromUtf8(AffiliationToString(b));
    if (candidates.isEmpty())
        return;
    candidates.sort(Qt::CaseSensitive);

    const std::optional<QString> chosen =
        Prompts::Get().GetItem(m_Ctx.GetWindow(), QStringLiteral("Select replacement Affiliation"),
                               QStringLiteral("Available Affiliations:"), candidates, 0, false);
    if (!chosen || chosen->isEmpty())
        return;

    // Found again by its text; two affiliations may read the same, and the one being replaced is never taken.
    // Compared as decoded text, as the user saw it.
    const Affiliation* replacement = nullptr;
    for (const Affiliation* b : db->m_Affiliations.Entries()) {
        if (b->GetIndex() != index && FromUtf8(AffiliationToString(b)) == *chosen) {
            replacement = b;
            break;
        }
    }
    if (!replacement)
        return;

    a->Replace(*replacement, db);
    db->m_Affiliations.RemoveEntry(index);
    UpdateAffUI(index);
    m_Ctx.UpdatePeopleUI(0);
    m_Ctx.conferenceDataChanged();
}

void AffiliationsTab::affImportCSV()
{
    ConferenceDB* db = m_Ctx.GetDB();
    if (!db)
        return;
    // Byte-equal name and address make a duplicate, also of a row imported earlier in the same file.
    std::set<std::pair<std::string, std::string>> existing;
    for (const Affiliation* a : db->m_Affiliations.Entries())
        existing.emplace(a->m_Name, a->m_Address);

    CsvImportRequest request;
    request.what = QStringLiteral("importing affiliations from CSV file");
    request.properties = {"Name", "Address"};
    request.addRecord = [&](const CsvRecord& record) {
        Affiliation a(record.Text(0), record.Text(1));
        if (existing.count({a.m_Name, a.m_Address}))
            return;
        if (db->m_Affiliations.AddEntry(a) != 0)
            existing.emplace(a.m_Name, a.m_Address);
    };
    RunCsvImport(m_Ctx, request);
}
