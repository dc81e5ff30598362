/*
 * Collects groups of probably identical affiliations or people, shows them in a dialog and merges
 * the ticked entries into the one to keep. RunDuplicateFinder drives it: Groups builds
 * display-ready copies from the database, the dialog changes nothing but its own copy and records
 * a choice, and the merge runs after the dialog has closed. The two kinds part ways at the end:
 * affiliations go through a ChangeRecorder batch, while people are merged directly in the database
 * and their views are refreshed by hand.
 */
#include "tabs/DuplicateFinder.h"

#include "ConferenceDB.h"
#include "EditorContext.h"
#include "EntryMerge.h"
#include "Prompts.h"
#include "Utf8.h"
#include "tabs/AffiliationsTab.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QString References(unsigned int n)
{
    return n == 1 ? QStringLiteral("1 reference") : QStringLiteral("%1 references").arg(n);
}

// The address follows the name so that people with the same name can be told apart in the rows.
QString PersonText(const SciPerson& p, const ConferenceDB& db)
{
    QString text = FromUtf8(p.GetSortableDisplayName(&db));
    if (!p.m_Email.empty())
        text += QStringLiteral(" <%1>").arg(FromUtf8(p.m_Email));
    return text;
}

// The reference counts are ordered by table position while the groups hold entry indices, so each
// index is turned into its position before it looks up either the entry or its count.
std::vector<DuplicateFinderDialog::Group> Groups(const ConferenceDB& db, DuplicateKind kind)
{
    std::vector<DuplicateFinderDialog::Group> out;
    if (kind == DuplicateKind::Affiliations) {
        const std::vector<unsigned int> counts = db.GetAffiliationReferenceCounts();
        for (const auto& g : FindDuplicateAffiliations(db)) {
            DuplicateFinderDialog::Group group;
            for (index_t i : g) {
                const size_t p = db.m_Affiliations.GetPosOfIndex(i);
                group.push_back({i, FromUtf8(AffiliationToString(db.m_Affiliations.GetEntryByPos(p))), counts[p]});
            }
            out.push_back(std::move(group));
        }
    } else {
        const std::vector<unsigned int> counts = db.GetPersonReferenceCounts();
        auto add = [&](const DuplicateGroups& groups, bool ticked) {
            for (const auto& g : groups) {
                DuplicateFinderDialog::Group group;
                for (index_t i : g) {
                    const size_t p = db.m_People.GetPosOfIndex(i);
                    group.push_back({i, PersonText(*db.m_People.GetEntryByPos(p), db), counts[p], ticked});
                }
                out.push_back(std::move(group));
            }
        };
        // Name matches come first and start ticked; groups that merely share an address follow
        // unticked, so pressing Merge on one of those merges nobody the user has not ticked.
        add(FindDuplicatePeople(db), true);
        add(FindPeopleSharingEmail(db), false);
    }
    return out;
}

} // namespace

DuplicateFinderDialog::DuplicateFinderDialog(const QString& title, bool people, std::vector<Group> groups,
                                             QWidget* parent)
    : QDialog(parent), m_Groups(std::move(groups))
{
    setWindowTitle(title);
    resize(600, 450);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(people ? QStringLiteral("People whose names differ only in case, accents, punctuation "
                                                         "or spacing, or who share an e-mail address:")
                                        : QStringLiteral("Affiliations whose names differ only in case, accents, "
                                                         "punctuation or spacing:"),
                                 this));
    m_pGroups = new QListWidget(this);
    m_pGroups->setObjectName(QStringLiteral("listWidget_groups"));
    // Row n of this list stands for m_Groups[n], which both the tick handler and mergePressed rely
    // on, so the rows must keep this order. The texts are built once, before any tick can change,
    // so the first entry's tick still tells which kind of group it is.
    for (const Group& g : m_Groups) {
        QStringList texts;
        for (const Entry& e : g)
            texts << e.text;
        // Entries offered unticked only share an e-mail address.
        const bool question = !g.empty() && !g.front().ticked;
        m_pGroups->addItem(texts.join(QStringLiteral("  |  ")) +
                           (question ? QStringLiteral("  (only the e-mail address is the same)") : QString()));
    }
    layout->addWidget(m_pGroups, 2);
    layout->addWidget(new QLabel(QStringLiteral("Keep the selected entry; the ticked ones are merged into it:"), this));
    m_pEntries = new QListWidget(this);
    m_pEntries->setObjectName(QStringLiteral("listWidget_entries"));
    layout->addWidget(m_pEntries, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    auto* merge = new QPushButton(QStringLiteral("Merge into the selected entry"), this);
    merge->setObjectName(QStringLiteral("pushButton_merge"));
    merge->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("pushButton_close"));
    buttons->addWidget(merge);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(m_pGroups, &QListWidget::currentRowChanged, this, &DuplicateFinderDialog::groupChanged);
    // A tick the user sets or clears is kept while other groups are looked at.
    connect(m_pEntries, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int group = m_pGroups->currentRow();
        const int row = m_pEntries->row(item);
        if (group >= 0 && row >= 0)
            m_Groups[static_cast<size_t>(group)][static_cast<size_t>(row)].ticked = item->checkState() == Qt::Checked;
    });
    connect(merge, &QPushButton::clicked, this, &DuplicateFinderDialog::mergePressed);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Comes after the connections because this selection is what makes groupChanged fill the entry
    // list for the first time.
    m_pGroups->setCurrentRow(0);
}

// Refills the entry list from m_Groups, including ticks changed earlier. With no current group
// (row -1) the list stays empty, and mergePressed then finds no entry and does nothing.
void DuplicateFinderDialog::groupChanged(int row)
{
    m_pEntries->clear();
    if (row < 0 || static_cast<size_t>(row) >= m_Groups.size())
        return;
    // The most referenced entry is offered to keep: merging into it moves the fewest references.
    int best = 0;
    const Group& g = m_Groups[static_cast<size_t>(row)];
    // Keeps the refill from reaching the itemChanged handler, which writes into the very group
    // being read here.
    const QSignalBlocker blocker(m_pEntries);
    for (size_t k = 0; k < g.size(); ++k) {
        // Both arguments go into one arg call, so a "%2" inside an entry's own text is not taken
        // for a placeholder.
        auto* item = new QListWidgetItem(QStringLiteral("%1 (%2)").arg(g[k].text, References(g[k].references)));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(g[k].ticked ? Qt::Checked : Qt::Unchecked);
        m_pEntries->addItem(item);
        // The strict comparison keeps the earlier entry on a tie: counts 2, 5, 5 select row 1.
        if (g[k].references > g[static_cast<size_t>(best)].references)
            best = static_cast<int>(k);
    }
    m_pEntries->setCurrentRow(best);
}

// Stores the choice in members that RunDuplicateFinder reads once the dialog is accepted. The kept
// entry is left out even when ticked: with entries 4, 7 and 9, ticks on 4 and 7 and 7 selected,
// only 4 is merged.
void DuplicateFinderDialog::mergePressed()
{
    const int group = m_pGroups->currentRow();
    const int entry = m_pEntries->currentRow();
    if (group < 0 || entry < 0)
        return;
    m_Group = group;
    m_Keep = m_Groups[static_cast<size_t>(group)][static_cast<size_t>(entry)].index;
    m_Merged.clear();
    for (const Entry& e : m_Groups[static_cast<size_t>(group)])
        if (e.ticked && e.index != m_Keep)
            m_Merged.push_back(e.index);
    accept();
}

QPushButton* AddDuplicateFinder(EditorContext& ctx, QGridLayout* layout, DuplicateKind kind)
{
    auto* button = new QPushButton(QStringLiteral("Find duplicates ..."), layout->parentWidget());
    button->setObjectName(kind == DuplicateKind::Affiliations ? QStringLiteral("m_AffFindDuplicatesButton")
                                                              : QStringLiteral("m_PeopleFindDuplicatesButton"));
    // Rows count from 0, so rowCount() is the first free row: a layout with rows 0 to 2 gets the
    // button in row 3.
    layout->addWidget(button, layout->rowCount(), 0, 1, layout->columnCount());
    QObject::connect(button, &QPushButton::clicked, &ctx, [&ctx, kind] { RunDuplicateFinder(ctx, kind); });
    return button;
}

void RunDuplicateFinder(EditorContext& ctx, DuplicateKind kind)
{
    ConferenceDB* db = ctx.GetDB();
    if (!db)
        return;
    const bool affs = kind == DuplicateKind::Affiliations;
    std::vector<DuplicateFinderDialog::Group> groups = Groups(*db, kind);
    if (groups.empty()) {
        Prompts::Get().Information(ctx.GetWindow(), QStringLiteral("No duplicates found."));
        return;
    }
    DuplicateFinderDialog dialog(affs ? QStringLiteral("Duplicate Affiliations") : QStringLiteral("Duplicate People"),
                                 !affs, groups, ctx.GetWindow());
    // The chosen group stays -1 until mergePressed has stored a choice, so the merge below never
    // runs without one.
    if (Prompts::Get().RunDialog(dialog) != QDialog::Accepted || dialog.ChosenGroup() < 0)
        return;
    // A reference into the dialog, which therefore has to outlive the merge.
    const std::vector<index_t>& members = dialog.ChosenMerged();
    const index_t keep = dialog.ChosenEntry();

    if (affs) {
        // One batch: the views of affiliations and people follow it; the entry kept becomes current.
        ChangeRecorder rec(*db);
        if (MergeDuplicateAffiliations(rec, keep, members) == 0)
            return;
        ctx.Applied(rec.Finish());
        ctx.ShowEntry(QStringLiteral("affiliations"), keep);
        return;
    } else {
        // A result of 0 ends here, with no view refreshed and the conference not reported as
        // changed.
        if (MergeDuplicatePeople(*db, keep, members) == 0)
            return;
        // No batch is applied on this path, so the views that show people are refreshed one by
        // one, with the kept person passed on as the active row.
        ctx.UpdatePeopleUI(keep);
        ctx.UpdatePublicationUIEdits();
        ctx.UpdateSessionsUI(0);
        ctx.UpdateTalksUIEdits();
        ctx.SessionsFillChairCB();
        ctx.UpdateAffUI(0);
    }
    // Reached for people only; the affiliation branch has returned, its applied batch marking the
    // database modified itself.
    ctx.conferenceDataChanged();
}
