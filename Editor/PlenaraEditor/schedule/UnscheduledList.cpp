/*
 * Builds the list of talks and posters that no session refers to, filters it, and turns selected
 * rows into drag data. Fill is the source of all rows: it stores each entry's index, its kind and
 * a folded copy of its text in item roles, and the other methods read those roles and never go
 * back to the database. The filter words in m_Words outlive a refill, so Fill ends by applying
 * them again. Filtering hides rows and deselects them, which keeps a drag from carrying rows the
 * user can't see.
 */
#include "schedule/UnscheduledList.h"

#include "ConferenceDB.h"
#include "QElemList.h"
#include "schedule/ScheduleView.h"

#include <QMimeData>

#include <algorithm>
#include <set>
#include <unordered_set>

namespace {
QString Utf8(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
} // namespace

UnscheduledList::UnscheduledList(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(ExtendedSelection);
    setDragEnabled(true);
    setDragDropMode(DragOnly);
    // A copy: a move accepted by the grid would have the view remove the rows itself.
    setDefaultDropAction(Qt::CopyAction);
    setUniformItemSizes(true); // thousands of talks after "Transfer all papers"
}

void UnscheduledList::Fill(const ConferenceDB& db)
{
    // Taken before clear() deletes the items. The key needs the poster flag because talks and
    // posters are numbered in separate tables: talk 5 and poster 5 can both be listed.
    std::set<std::pair<bool, index_t>> selected;
    for (const QListWidgetItem* item : selectedItems())
        selected.insert({item->data(PosterRole).toBool(), item->data(IndexRole).toUInt()});

    std::vector<QListWidgetItem*> items;
    const auto add = [&](const QString& text, index_t index, bool poster) {
        auto* item = new QListWidgetItem(text);
        item->setData(IndexRole, QVariant::fromValue<uint>(index));
        item->setData(PosterRole, poster);
        item->setData(FoldedRole, FoldForFilter(text));
        items.push_back(item);
    };
    // One pass over the sessions for all talks, one for all posters.
    const std::vector<unsigned int> counts = db.GetTalkReferenceCounts();
    const std::vector<Talk*>& talks = db.m_Talks.Entries();
    for (size_t p = 0; p < talks.size(); ++p) {
        // counts runs parallel to the talk entries by position, not by index; a non-zero count
        // means the talk is already placed.
        if (counts[p] != 0)
            continue;
        const Talk* t = talks[p];
        std::string title = t->m_Title;
        QString kind = QStringLiteral(" (Talk)");
        // A paper talk without a title of its own borrows the title of its publication. If that
        // can't be found either, the row reads just " (Paper)".
        if (auto* pt = dynamic_cast<const PaperTalk*>(t)) {
            kind = QStringLiteral(" (Paper)");
            if (title.empty() && pt->m_Paper != 0)
                if (const SciWork* w = db.m_Publications.GetEntryByIndex(pt->m_Paper))
                    title = w->m_Title;
        } else if (dynamic_cast<const InvitedTalk*>(t)) {
            kind = QStringLiteral(" (Invited)");
        }
        add(Utf8(title) + kind, t->GetIndex(), false);
    }
    std::unordered_set<index_t> shown;
    for (const Session* s : db.m_Sessions.Entries())
        if (auto* ps = dynamic_cast<const PosterSession*>(s))
            shown.insert(ps->m_Posters.begin(), ps->m_Posters.end());
    for (const SciWork* w : db.m_Publications.Entries())
        if (dynamic_cast<const Poster*>(w) && !shown.count(w->GetIndex()))
            add(Utf8(w->m_Title) + QStringLiteral(" (Poster)"), w->GetIndex(), true);

    setUpdatesEnabled(false);
    clear();
    // An item can be selected only once it belongs to the list, so addItem, which also takes
    // ownership, comes first.
    for (QListWidgetItem* item : items) {
        addItem(item);
        if (selected.count({item->data(PosterRole).toBool(), item->data(IndexRole).toUInt()}))
            item->setSelected(true);
    }
    ApplyFilter();
    setUpdatesEnabled(true);
    emit countChanged();
}

void UnscheduledList::SetFilterText(const QString& text)
{
    // Folded like the row texts, so the two compare directly. Runs of spaces give no empty words,
    // and a blank filter gives no words at all, which matches every row.
    m_Words = FoldForFilter(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ApplyFilter();
    emit countChanged();
}

void UnscheduledList::ApplyFilter()
{
    for (int row = 0; row < count(); ++row) {
        QListWidgetItem* it = item(row);
        const QString folded = it->data(FoldedRole).toString();
        const bool match =
            std::all_of(m_Words.begin(), m_Words.end(), [&folded](const QString& w) { return folded.contains(w); });
        it->setHidden(!match);
        // Selection doesn't follow visibility by itself; without this a hidden row would still be
        // dragged, since mimeData takes the items it is given.
        if (!match)
            it->setSelected(false);
    }
}

int UnscheduledList::ShownCount() const
{
    int shown = 0;
    for (int row = 0; row < count(); ++row)
        shown += item(row)->isHidden() ? 0 : 1;
    return shown;
}

void UnscheduledList::Selected(std::vector<index_t>& talks, std::vector<index_t>& posters) const
{
    for (int row = 0; row < count(); ++row) {
        const QListWidgetItem* it = item(row);
        if (it->isHidden() || !it->isSelected())
            continue;
        (it->data(PosterRole).toBool() ? posters : talks).push_back(it->data(IndexRole).toUInt());
    }
}

QStringList UnscheduledList::mimeTypes() const
{
    return {QString::fromLatin1(kScheduleEntriesMime)};
}

QMimeData* UnscheduledList::mimeData(const QList<QListWidgetItem*>& items) const
{
    // In list order, whatever order the items were selected in.
    QList<QListWidgetItem*> ordered = items;
    std::sort(ordered.begin(), ordered.end(),
              [this](QListWidgetItem* a, QListWidgetItem* b) { return row(a) < row(b); });
    QByteArray bytes;
    for (const QListWidgetItem* it : ordered) {
        // One line per entry: talk 12 followed by poster 3 gives "talk 12\nposter 3\n".
        bytes += it->data(PosterRole).toBool() ? "poster " : "talk ";
        bytes += QByteArray::number(it->data(IndexRole).toUInt());
        bytes += '\n';
    }
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kScheduleEntriesMime), bytes);
    return mime;
}
