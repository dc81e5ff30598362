#include "QElemList.h"

#include "Prompts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <utility>

// Rows are sorted byte-wise on the UTF-8 text (capitals before lower case, a prefix before its extensions), stably.

QElemList::QElemList(QWidget* parent) : QWidget(parent)
{
    setupUi();
    connect(m_AddToolButton, &QToolButton::clicked, this, &QElemList::addButtonPressed);
    connect(m_DeleteToolButton, &QToolButton::clicked, this, &QElemList::delButtonPressed);
    connect(m_ElementListWidget, &QListWidget::currentRowChanged, this, &QElemList::currentRowChanged);
}

QElemList::QElemList(QWidget* parent, bool sorted, bool references, bool upDown) : QElemList(parent)
{
    setSorted(sorted);
    setReferences(references);
    setUpDown(upDown);
}

void QElemList::setupUi()
{
    m_GlobalVerticalLayout = new QVBoxLayout(this);
    m_GlobalVerticalLayout->setObjectName(QStringLiteral("m_GlobalVerticalLayout"));
    m_GlobalVerticalLayout->setSpacing(6);
    m_GlobalVerticalLayout->setContentsMargins(0, 0, 0, 0);

    m_ElementListWidget = new QListWidget(this);
    m_ElementListWidget->setObjectName(QStringLiteral("m_ElementListWidget"));
    m_ElementListWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    // All rows are one line of one font: the view need not measure thousands of rows to lay them out.
    m_ElementListWidget->setUniformItemSizes(true);
    m_GlobalVerticalLayout->addWidget(m_ElementListWidget);

    m_ButtonFrame = new QFrame(this);
    m_ButtonFrame->setObjectName(QStringLiteral("m_ButtonFrame"));
    m_ButtonFrame->setFrameShape(QFrame::NoFrame);
    m_ButtonFrame->setLineWidth(0);
    m_ButtonHorizontalLayout = new QHBoxLayout(m_ButtonFrame);
    m_ButtonHorizontalLayout->setObjectName(QStringLiteral("m_ButtonHorizontalLayout"));
    m_ButtonHorizontalLayout->setSpacing(6);
    m_ButtonHorizontalLayout->setContentsMargins(0, 0, 0, 0);

    m_AddToolButton = MakeButton("m_AddToolButton", "Add New Entry", 0);
    m_AddToolButton->setEnabled(true);
    m_DeleteToolButton = MakeButton("m_DeleteToolButton", "Delete Entry", 1);
    m_CountLabel = new QLabel(m_ButtonFrame);
    m_CountLabel->setObjectName(QStringLiteral("m_CountLabel"));
    m_CountLabel->setText(QStringLiteral("0/0"));
    m_ButtonHorizontalLayout->addWidget(m_CountLabel);
    m_ButtonHorizontalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Expanding, QSizePolicy::Minimum));

    m_GlobalVerticalLayout->addWidget(m_ButtonFrame);
}

// The buttons stand in the order Add, Delete, Delete Unreferenced, Up, Down, then the count label.
QToolButton* QElemList::MakeButton(const char* name, const char* text, int position)
{
    auto* b = new QToolButton(m_ButtonFrame);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromLatin1(text));
    b->setEnabled(false);
    m_ButtonHorizontalLayout->insertWidget(position, b);
    return b;
}

void QElemList::setReferences(bool references)
{
    m_bReferences = references;
    if (references && !m_DelUnrefToolButton) {
        m_DelUnrefToolButton = MakeButton("m_DelUnrefToolButton", "Delete Unreferenced", 2);
        connect(m_DelUnrefToolButton, &QToolButton::clicked, this, &QElemList::delUnrefButtonPressed);
    } else if (!references && m_DelUnrefToolButton) {
        delete m_DelUnrefToolButton;
        m_DelUnrefToolButton = nullptr;
    }
    if (!m_Rows.empty())
        UpdateListView();
    UpdateButtons();
}

void QElemList::setUpDown(bool upDown)
{
    m_bUpDown = upDown;
    if (upDown && !m_UpToolButton) {
        const int position = m_DelUnrefToolButton ? 3 : 2;
        m_UpToolButton = MakeButton("m_UpToolButton", "Up", position);
        m_DownToolButton = MakeButton("m_DownToolButton", "Down", position + 1);
        connect(m_UpToolButton, &QToolButton::clicked, this, &QElemList::upButtonPressed);
        connect(m_DownToolButton, &QToolButton::clicked, this, &QElemList::downButtonPressed);
    } else if (!upDown && m_UpToolButton) {
        delete m_UpToolButton;
        delete m_DownToolButton;
        m_UpToolButton = m_DownToolButton = nullptr;
    }
    UpdateButtons();
}

void QElemList::ElemUpdate(std::vector<ElemListEntry> rows, index_t active)
{
    if (m_bSorted) {
        // Sorting positions instead of rows moves four bytes per step rather than a whole row.
        std::vector<uint32_t> order = SortedOrder(rows);
        std::vector<ElemListEntry> sorted;
        sorted.reserve(rows.size());
        for (uint32_t i : order)
            sorted.push_back(std::move(rows[i]));
        rows = std::move(sorted);
        m_InputPos = std::move(order);
    } else {
        m_InputPos.clear();
    }
    ShowRows(std::move(rows));
    SelectRowOf(active);
}

bool QElemList::ElemUpdateText(index_t index, std::string text, index_t active)
{
    const size_t n = m_Rows.size();
    size_t from = n;
    for (size_t s = 0; s < n && from == n; ++s)
        if (m_Rows[s].m_Index == index)
            from = s;
    if (from == n || (m_bSorted && m_InputPos.size() != n))
        return false;

    // Done in place, in the way ElemUpdate would place one changed row: taken out, then put back after every row
    // whose text is smaller or equal and which came earlier, so equal texts keep their order of arrival.
    ElemListEntry row = std::move(m_Rows[from]);
    row.m_Text = std::move(text);
    size_t to = from;
    if (m_bSorted) {
        const uint32_t pos = m_InputPos[from];
        m_Rows.erase(m_Rows.begin() + static_cast<std::ptrdiff_t>(from));
        m_InputPos.erase(m_InputPos.begin() + static_cast<std::ptrdiff_t>(from));
        size_t lo = 0, hi = m_Rows.size();
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            const int c = m_Rows[mid].m_Text.compare(row.m_Text);
            if (c < 0 || (c == 0 && m_InputPos[mid] < pos))
                lo = mid + 1;
            else
                hi = mid;
        }
        to = lo;
        m_Rows.insert(m_Rows.begin() + static_cast<std::ptrdiff_t>(to), std::move(row));
        m_InputPos.insert(m_InputPos.begin() + static_cast<std::ptrdiff_t>(to), pos);
    } else {
        m_Rows[from] = std::move(row);
    }

    const ElemListEntry& e = m_Rows[to];
    const QString shown = QString::fromUtf8(e.m_Text.data(), static_cast<qsizetype>(e.m_Text.size()));
    // The widget's moves of the current row in between mean nothing; the row is selected afterwards.
    m_bClearing = true;
    if (to == from) {
        m_ElementListWidget->item(static_cast<int>(to))->setText(shown);
    } else {
        QListWidgetItem* item = m_ElementListWidget->takeItem(static_cast<int>(from));
        item->setText(shown);
        m_ElementListWidget->insertItem(static_cast<int>(to), item);
    }
    m_bClearing = false;
    SelectRowOf(active);
    return true;
}

std::vector<uint32_t> QElemList::SortedOrder(const std::vector<ElemListEntry>& rows) const
{
    // Equal texts keep the order in which the rows came: compare the text, then the position.
    auto less = [&rows](uint32_t a, uint32_t b) {
        const int c = rows[a].m_Text.compare(rows[b].m_Text);
        return c < 0 || (c == 0 && a < b);
    };
    const size_t n = rows.size();

    // Typing changes one row of thousands: when the rows are the previous ones with a few changed in place, the
    // previous order holds for all the others, and only the changed ones are placed anew.
    if (n != 0 && m_InputPos.size() == n && m_Rows.size() == n) {
        std::vector<uint32_t> sortedOf(n);
        for (uint32_t s = 0; s < n; ++s)
            sortedOf[m_InputPos[s]] = s;
        std::vector<uint32_t> changed;
        for (uint32_t p = 0; p < n && changed.size() <= kFewChanges; ++p) {
            const ElemListEntry& was = m_Rows[sortedOf[p]];
            const ElemListEntry& now = rows[p];
            if (was.m_Index != now.m_Index || was.m_ReferenceCount != now.m_ReferenceCount || was.m_Text != now.m_Text)
                changed.push_back(p);
        }
        if (changed.size() <= kFewChanges) {
            std::vector<uint32_t> order;
            order.reserve(n);
            for (uint32_t p : m_InputPos)
                if (!std::binary_search(changed.begin(), changed.end(), p))
                    order.push_back(p);
            for (uint32_t p : changed)
                order.insert(std::upper_bound(order.begin(), order.end(), p, less), p);
            return order;
        }
    }

    std::vector<uint32_t> order(n);
    for (uint32_t i = 0; i < n; ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), less);
    return order;
}

void QElemList::SetActiveIndex(index_t active)
{
    SelectRowOf(active);
}

void QElemList::SelectRowOf(index_t active)
{
    auto it =
        std::find_if(m_Rows.begin(), m_Rows.end(), [active](const ElemListEntry& e) { return e.m_Index == active; });
    int row = -1;
    if (it != m_Rows.end())
        row = static_cast<int>(it - m_Rows.begin());
    else if (!m_Rows.empty())
        row = 0;
    if (m_ElementListWidget->currentRow() == row) {
        // The row stayed where it was, so the widget says nothing; the entry standing there may be another one now.
        currentRowChanged(row);
        return;
    }
    m_ElementListWidget->setCurrentRow(row);
}

index_t QElemList::GetActiveIndex() const
{
    return GetActiveIndex(m_ElementListWidget->currentRow());
}

index_t QElemList::GetActiveIndex(int row) const
{
    if (row < 0 || static_cast<size_t>(row) >= m_Rows.size())
        return 0;
    return m_Rows[static_cast<size_t>(row)].m_Index;
}

namespace {
// What a row looks like: its text, and for lists with references whether it is shown referenced.
struct RowLook
{
    const std::string& text;
    bool referenced;
    bool operator==(const RowLook& o) const { return referenced == o.referenced && text == o.text; }
};
} // namespace

void QElemList::StyleItem(QListWidgetItem* item, bool referenced) const
{
    if (referenced) {
        QFont f;
        f.setWeight(QFont::Bold);
        item->setFont(f);
        item->setForeground(QColor(Qt::blue));
    } else {
        item->setData(Qt::FontRole, QVariant());
        item->setData(Qt::ForegroundRole, QVariant());
    }
}

void QElemList::ShowRows(std::vector<ElemListEntry> rows)
{
    // A keystroke changes one row of thousands: only the rows between the unchanged head and the unchanged tail of
    // the list are replaced, so the widget does work in proportion to what changed.
    auto look = [this](const ElemListEntry& e) { return RowLook{e.m_Text, m_bReferences && e.m_ReferenceCount != 0}; };
    // m_Rows is what the widget shows until the new rows take its place.
    std::vector<ElemListEntry> shown = std::exchange(m_Rows, std::move(rows));
    const size_t oldCount = shown.size();
    const size_t newCount = m_Rows.size();
    size_t head = 0;
    while (head < oldCount && head < newCount && look(shown[head]) == look(m_Rows[head]))
        ++head;
    size_t tail = 0;
    while (tail < oldCount - head && tail < newCount - head &&
           look(shown[oldCount - 1 - tail]) == look(m_Rows[newCount - 1 - tail]))
        ++tail;
    const int first = static_cast<int>(head);
    const int removed = static_cast<int>(oldCount - head - tail);
    const int inserted = static_cast<int>(newCount - head - tail);

    // The rows are the new ones already while the widget changes: its moves of the current row in between mean
    // nothing. The caller selects the row afterwards.
    const bool hadCurrent = m_ElementListWidget->currentRow() >= 0;
    m_bClearing = true;
    if (removed == inserted) {
        for (int i = 0; i < inserted; ++i) {
            const ElemListEntry& e = m_Rows[head + static_cast<size_t>(i)];
            QListWidgetItem* item = m_ElementListWidget->item(first + i);
            item->setText(QString::fromUtf8(e.m_Text.data(), static_cast<qsizetype>(e.m_Text.size())));
            StyleItem(item, m_bReferences && e.m_ReferenceCount != 0);
        }
    } else {
        if (removed > 0)
            m_ElementListWidget->model()->removeRows(first, removed);
        if (inserted > 0) {
            QStringList texts;
            texts.reserve(inserted);
            for (size_t i = head; i < head + static_cast<size_t>(inserted); ++i)
                texts << QString::fromUtf8(m_Rows[i].m_Text.data(), static_cast<qsizetype>(m_Rows[i].m_Text.size()));
            m_ElementListWidget->insertItems(first, texts);
            if (m_bReferences)
                for (int i = 0; i < inserted; ++i)
                    if (m_Rows[head + static_cast<size_t>(i)].m_ReferenceCount != 0)
                        StyleItem(m_ElementListWidget->item(first + i), true);
        }
    }
    m_bClearing = false;

    unsigned int unreferenced = 0;
    for (const ElemListEntry& e : m_Rows)
        if (e.m_ReferenceCount == 0)
            ++unreferenced;
    if (m_bReferences)
        m_CountLabel->setText(QStringLiteral("%1/%2").arg(unreferenced).arg(m_Rows.size()));
    else
        m_CountLabel->setText(QString::number(m_Rows.size()));
    // An emptied list announces that no entry is current.
    if (m_Rows.empty() && hadCurrent)
        currentRowChanged(-1);
}

void QElemList::UpdateListView()
{
    // Redrawn from scratch: the widget forgets what it showed.
    std::vector<ElemListEntry> rows = std::move(m_Rows);
    m_bClearing = !rows.empty();
    m_ElementListWidget->clear();
    m_bClearing = false;
    m_Rows.clear();
    ShowRows(std::move(rows));
}

void QElemList::currentRowChanged(int iRow)
{
    if (m_bClearing)
        return;
    index_t index = GetActiveIndex(iRow);
    if (index != m_LastAnnounced) {
        m_LastAnnounced = index;
        emit activeElement(index);
    }
    // The receiver of activeElement may have refreshed the list; the buttons follow the row that is current now.
    UpdateButtons();
}

void QElemList::UpdateButtons()
{
    int row = m_ElementListWidget->currentRow();
    m_DeleteToolButton->setEnabled(row >= 0);
    if (m_DelUnrefToolButton)
        m_DelUnrefToolButton->setEnabled(row >= 0);
    if (m_UpToolButton)
        m_UpToolButton->setEnabled(row > 0);
    if (m_DownToolButton)
        m_DownToolButton->setEnabled(row >= 0 && row + 1 < m_ElementListWidget->count());
}

void QElemList::addButtonPressed()
{
    emit newElement();
}

void QElemList::upButtonPressed()
{
    emit upElement(GetActiveIndex());
}

void QElemList::downButtonPressed()
{
    emit downElement(GetActiveIndex());
}

void QElemList::delButtonPressed()
{
    int row = m_ElementListWidget->currentRow();
    if (row < 0 || static_cast<size_t>(row) >= m_Rows.size())
        return;
    const ElemListEntry entry = m_Rows[static_cast<size_t>(row)];
    if (entry.m_ReferenceCount == 0) {
        emit delElement(entry.m_Index);
        return;
    }

    MessageBoxRequest box;
    box.text = entry.m_ReferenceCount == 1
                   ? QStringLiteral("Entry cannot be deleted, it is referenced once.")
                   : QStringLiteral("Entry cannot be deleted, it is referenced %1 times.").arg(entry.m_ReferenceCount);
    const bool canReplace = m_bReplaceOffered && m_Rows.size() >= 2;
    if (!canReplace) {
        box.icon = QMessageBox::Warning;
        box.buttons = QMessageBox::Ok;
        Prompts::Get().Message(box);
        return;
    }
    box.text += QStringLiteral(" Do you want to replace it by another reference?");
    box.icon = QMessageBox::Question;
    box.customButtons.append({QStringLiteral("Replace"), QMessageBox::ActionRole});
    box.buttons = QMessageBox::Abort;
    // Only an explicit "Replace" merges: Abort, Escape or a box closed any other way changes nothing.
    if (Prompts::Get().Message(box).IsCustom(0))
        emit replaceElement(entry.m_Index);
}

void QElemList::delUnrefButtonPressed()
{
    size_t pos = 0;
    while (pos < m_Rows.size()) {
        const ElemListEntry entry = m_Rows[pos];
        if (entry.m_ReferenceCount != 0) {
            ++pos;
            continue;
        }
        emit delElement(entry.m_Index);
        // The receiver removed the entry and refreshed the rows, so another row stands here now. Should the same
        // entry still stand here (a receiver that kept it), move on rather than asking for it forever.
        if (pos < m_Rows.size() && m_Rows[pos].m_Index == entry.m_Index)
            ++pos;
    }
}
