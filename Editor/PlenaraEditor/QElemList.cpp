#include "QElemList.h"

#include "Prompts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QShortcut>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <utility>

// Rows are sorted byte-wise on the UTF-8 text (capitals before lower case, a prefix before its extensions), stably.

namespace {
char16_t FoldAscii(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return static_cast<char16_t>(c + 32);
    return (c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f') ? u' ' : c;
}

// A row's text folded straight from its bytes when it is plain ASCII, the common case.
QString FoldUtf8(const std::string& text)
{
    if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return FoldForFilter(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    QString out(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    QChar* d = out.data();
    for (char c : text)
        *d++ = QChar(FoldAscii(static_cast<char16_t>(c)));
    return out;
}
// The list widget of every list. A row whose text changes in place (a keystroke in the entry's name) only needs
// that row redrawn: the list view lays out all its rows again on every data change, which at 20,000 rows makes
// the view repaint everything it shows. With uniform item sizes every row has the size of the first, so only a
// change of the first row can change the layout.
class ElemListWidget final : public QListWidget
{
public:
    using QListWidget::QListWidget;

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override
    {
        if (uniformItemSizes() && viewMode() == ListMode && topLeft == bottomRight && topLeft.row() > 0)
            QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
        else
            QListWidget::dataChanged(topLeft, bottomRight, roles);
    }
};
} // namespace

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

    m_ElementListWidget = new ElemListWidget(this);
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

void QElemList::setFilter(bool filter)
{
    if (filter && !m_FilterEdit) {
        m_FilterEdit = new QLineEdit(this);
        m_FilterEdit->setObjectName(QStringLiteral("m_FilterEdit"));
        m_FilterEdit->setPlaceholderText(QStringLiteral("Filter"));
        m_FilterEdit->setToolTip(QStringLiteral("Filter (Ctrl+F)"));
        m_FilterEdit->setClearButtonEnabled(true);
        m_GlobalVerticalLayout->insertWidget(0, m_FilterEdit);
        connect(m_FilterEdit, &QLineEdit::textChanged, this, &QElemList::filterTextChanged);
        m_FilterEdit->installEventFilter(this);
        // Only the list of the tab shown is visible, and a shortcut of a hidden widget does not fire: Ctrl+F
        // reaches the current tab's list wherever the focus is in the window, without the window knowing the tabs.
        m_FilterShortcut =
            new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this, this, &QElemList::focusFilter, Qt::WindowShortcut);
        m_FilterShortcut->setObjectName(QStringLiteral("m_FilterShortcut"));
    } else if (!filter && m_FilterEdit) {
        m_FilterEdit->clear();
        delete m_FilterEdit;
        delete m_FilterShortcut;
        m_FilterEdit = nullptr;
        m_FilterShortcut = nullptr;
    }
}

QString QElemList::FilterText() const
{
    return m_FilterEdit ? m_FilterEdit->text() : QString();
}

void QElemList::SetFilterText(const QString& text)
{
    if (m_FilterEdit)
        m_FilterEdit->setText(text);
}

void QElemList::focusFilter()
{
    m_FilterEdit->setFocus(Qt::ShortcutFocusReason);
    m_FilterEdit->selectAll();
}

bool QElemList::eventFilter(QObject* watched, QEvent* event)
{
    // The texts are folded (and cached) when the user comes to the field, not on the first key typed into it.
    if (watched == m_FilterEdit && event->type() == QEvent::FocusIn)
        SyncFolded();
    // Escape empties a filter that has text; on an empty one it goes on to whoever else wants it.
    if (watched == m_FilterEdit && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier && !m_FilterEdit->text().isEmpty()) {
        event->accept();
        if (event->type() == QEvent::KeyPress)
            m_FilterEdit->clear();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void QElemList::filterTextChanged(const QString& text)
{
    const index_t current = GetActiveIndex();
    std::vector<uint32_t> beforeShown = std::move(m_Shown);
    const bool wasFiltering = Filtering();
    m_FilterWords = FoldForFilter(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (Filtering()) {
        SyncFolded();
        MatchRows(0);
    } else {
        m_Folded.clear();
        m_bFoldedValid = false;
    }
    ShowRows(m_Rows, wasFiltering ? &beforeShown : nullptr);
    // The current entry stays current while it matches; otherwise the first row shown becomes current.
    SelectRowOf(current);
}

void QElemList::SyncFolded()
{
    if (m_bFoldedValid)
        return;
    // Entries that are gone linger in the cache; once they outnumber the rows, start afresh.
    if (m_FoldCache.size() > 2 * m_Rows.size() + 64)
        m_FoldCache.clear();
    m_Folded.resize(m_Rows.size());
    for (size_t i = 0; i < m_Rows.size(); ++i) {
        const ElemListEntry& e = m_Rows[i];
        // A fresh cache entry holds the empty text folded, which is right for an empty row text too.
        FoldedText& f = m_FoldCache[e.m_Index];
        if (f.m_Text != e.m_Text || f.m_Detail != e.m_Detail) {
            f.m_Text = e.m_Text;
            f.m_Detail = e.m_Detail;
            // A line break between them: no filter word spans the text and its detail.
            f.m_Folded = e.m_Detail.empty() ? FoldUtf8(e.m_Text) : FoldUtf8(e.m_Text + "\n" + e.m_Detail);
        }
        // A shared copy: should two rows carry the same index, each keeps its own text.
        m_Folded[i] = f.m_Folded;
    }
    m_bFoldedValid = true;
}

void QElemList::MatchRows(index_t pinned)
{
    m_Shown.clear();
    for (size_t p = 0; p < m_Rows.size(); ++p) {
        bool match = pinned != 0 && m_Rows[p].m_Index == pinned;
        if (!match) {
            const QString& folded = m_Folded[p];
            match = std::all_of(m_FilterWords.begin(), m_FilterWords.end(),
                                [&folded](const QString& w) { return folded.contains(w); });
        }
        if (match)
            m_Shown.push_back(static_cast<uint32_t>(p));
    }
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
    std::vector<ElemListEntry> before = std::exchange(m_Rows, std::move(rows));
    if (!Filtering()) {
        // Without a filter nothing is folded: an update costs what it cost before there was a filter.
        if (m_bFoldedValid) {
            m_Folded.clear();
            m_bFoldedValid = false;
        }
        ShowRows(before, nullptr);
    } else {
        std::vector<uint32_t> beforeShown = std::move(m_Shown);
        m_bFoldedValid = false;
        SyncFolded();
        MatchRows(active);
        ShowRows(before, &beforeShown);
    }
    SelectRowOf(active);
}

bool QElemList::ElemUpdateText(index_t index, std::string text, index_t active, const std::string* detail)
{
    const size_t n = m_Rows.size();
    size_t from = n;
    for (size_t s = 0; s < n && from == n; ++s)
        if (m_Rows[s].m_Index == index)
            from = s;
    if (from == n || (m_bSorted && m_InputPos.size() != n))
        return false;
    if (Filtering()) {
        // Whether the row is shown depends on the filter: the whole update decides, from the rows as they came.
        std::vector<ElemListEntry> rows(n);
        for (size_t s = 0; s < n; ++s)
            rows[m_bSorted ? m_InputPos[s] : s] = m_Rows[s];
        rows[m_bSorted ? m_InputPos[from] : from].m_Text = std::move(text);
        if (detail)
            rows[m_bSorted ? m_InputPos[from] : from].m_Detail = *detail;
        ElemUpdate(std::move(rows), active);
        return true;
    }

    // Done in place, in the way ElemUpdate would place one changed row: taken out, then put back after every row
    // whose text is smaller or equal and which came earlier, so equal texts keep their order of arrival.
    ElemListEntry row = std::move(m_Rows[from]);
    row.m_Text = std::move(text);
    if (detail)
        row.m_Detail = *detail;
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
    m_bFoldedValid = false;

    const ElemListEntry& e = m_Rows[to];
    const QString shown = QString::fromUtf8(e.m_Text.data(), static_cast<qsizetype>(e.m_Text.size()));
    // The widget's moves of the current row in between mean nothing; the row is selected afterwards.
    m_bClearing = true;
    if (to == from) {
        m_ElementListWidget->item(static_cast<int>(to))->setText(shown);
        SetDetail(m_ElementListWidget->item(static_cast<int>(to)), e);
    } else {
        QListWidgetItem* item = m_ElementListWidget->takeItem(static_cast<int>(from));
        item->setText(shown);
        SetDetail(item, e);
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
    // An entry the program asks to show is shown, as the row of an update's active entry is, even when the filter
    // hides it.
    if (Filtering() && active != 0 &&
        std::none_of(m_Shown.begin(), m_Shown.end(), [&](uint32_t p) { return m_Rows[p].m_Index == active; }) &&
        std::any_of(m_Rows.begin(), m_Rows.end(), [active](const ElemListEntry& e) { return e.m_Index == active; })) {
        std::vector<uint32_t> beforeShown = std::move(m_Shown);
        MatchRows(active);
        ShowRows(m_Rows, &beforeShown);
    }
    SelectRowOf(active);
}

void QElemList::SelectRowOf(index_t active)
{
    int row = -1;
    const size_t shown = ShownCount();
    for (size_t i = 0; i < shown; ++i) {
        if (ShownRow(i).m_Index == active) {
            row = static_cast<int>(i);
            break;
        }
    }
    if (row < 0 && shown != 0)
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
    if (row < 0 || static_cast<size_t>(row) >= ShownCount())
        return 0;
    return ShownRow(static_cast<size_t>(row)).m_Index;
}

namespace {
// What a row looks like: its text, and for lists with references whether it is shown referenced.
struct RowLook
{
    const std::string& text;
    const std::string& detail;
    bool referenced;
    bool operator==(const RowLook& o) const
    {
        return referenced == o.referenced && text == o.text && detail == o.detail;
    }
};
} // namespace

void QElemList::SetDetail(QListWidgetItem* item, const ElemListEntry& e)
{
    if (e.m_Detail.empty()) {
        if (!item->data(Qt::ToolTipRole).isNull())
            item->setData(Qt::ToolTipRole, QVariant());
    } else {
        item->setToolTip(QString::fromUtf8(e.m_Detail.data(), static_cast<qsizetype>(e.m_Detail.size())));
    }
}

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

void QElemList::ShowRows(const std::vector<ElemListEntry>& before, const std::vector<uint32_t>* beforeShown)
{
    // A keystroke changes one row of thousands: only the rows between the unchanged head and the unchanged tail of
    // the list are replaced, so the widget does work in proportion to what changed.
    auto look = [this](const ElemListEntry& e) {
        return RowLook{e.m_Text, e.m_Detail, m_bReferences && e.m_ReferenceCount != 0};
    };
    auto old = [&](size_t i) -> const ElemListEntry& { return beforeShown ? before[(*beforeShown)[i]] : before[i]; };
    // The same rows filtered anew: a row is unchanged when the same position stands there.
    const bool sameRows = &before == &m_Rows;
    auto same = [&](size_t o, size_t n) {
        if (sameRows)
            return (beforeShown ? (*beforeShown)[o] : o) == (Filtering() ? m_Shown[n] : n);
        return look(old(o)) == look(ShownRow(n));
    };
    const size_t oldCount = beforeShown ? beforeShown->size() : before.size();
    const size_t newCount = ShownCount();
    size_t head = 0;
    while (head < oldCount && head < newCount && same(head, head))
        ++head;
    size_t tail = 0;
    while (tail < oldCount - head && tail < newCount - head && same(oldCount - 1 - tail, newCount - 1 - tail))
        ++tail;
    // The rows are the new ones already while the widget changes: its moves of the current row in between mean
    // nothing. The caller selects the row afterwards.
    const bool hadCurrent = m_ElementListWidget->currentRow() >= 0;
    m_bClearing = true;
    // The list widget's model takes removed rows out one at a time, moving every row after each: removing a large
    // block (a filter that hides most rows) grows with its square. Past the point where that costs more than making
    // the kept rows anew, the widget is emptied and refilled.
    const uint64_t block = oldCount - head - tail;
    if (block > 64 && block * block > 1024 * static_cast<uint64_t>(head + tail)) {
        m_ElementListWidget->clear();
        head = tail = 0;
    }
    const int first = static_cast<int>(head);
    const int removed = static_cast<int>(static_cast<size_t>(m_ElementListWidget->count()) - head - tail);
    const int inserted = static_cast<int>(newCount - head - tail);
    if (removed == inserted) {
        for (int i = 0; i < inserted; ++i) {
            const ElemListEntry& e = ShownRow(head + static_cast<size_t>(i));
            QListWidgetItem* item = m_ElementListWidget->item(first + i);
            item->setText(QString::fromUtf8(e.m_Text.data(), static_cast<qsizetype>(e.m_Text.size())));
            StyleItem(item, m_bReferences && e.m_ReferenceCount != 0);
            SetDetail(item, e);
        }
    } else {
        if (removed > 0)
            m_ElementListWidget->model()->removeRows(first, removed);
        if (inserted > 0) {
            QStringList texts;
            texts.reserve(inserted);
            for (size_t i = head; i < head + static_cast<size_t>(inserted); ++i) {
                const std::string& text = ShownRow(i).m_Text;
                texts << QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
            }
            m_ElementListWidget->insertItems(first, texts);
            if (m_bReferences)
                for (int i = 0; i < inserted; ++i)
                    if (ShownRow(head + static_cast<size_t>(i)).m_ReferenceCount != 0)
                        StyleItem(m_ElementListWidget->item(first + i), true);
            for (int i = 0; i < inserted; ++i)
                if (const ElemListEntry& e = ShownRow(head + static_cast<size_t>(i)); !e.m_Detail.empty())
                    SetDetail(m_ElementListWidget->item(first + i), e);
        }
    }
    m_bClearing = false;

    UpdateCountLabel();
    // An emptied list announces that no entry is current.
    if (newCount == 0 && hadCurrent)
        currentRowChanged(-1);
}

void QElemList::UpdateCountLabel()
{
    if (!Filtering()) {
        unsigned int unreferenced = 0;
        for (const ElemListEntry& e : m_Rows)
            if (e.m_ReferenceCount == 0)
                ++unreferenced;
        if (m_bReferences) {
            m_CountLabel->setText(QStringLiteral("%1/%2").arg(unreferenced).arg(m_Rows.size()));
            m_CountLabel->setToolTip(QStringLiteral("%1 of %2 entries are referenced by no other entry")
                                         .arg(unreferenced)
                                         .arg(m_Rows.size()));
        } else {
            m_CountLabel->setText(QString::number(m_Rows.size()));
            m_CountLabel->setToolTip(QStringLiteral("%1 entries").arg(m_Rows.size()));
        }
        return;
    }
    // While filtering: the rows shown (and the unreferenced among them) of all rows.
    unsigned int unreferenced = 0;
    for (uint32_t p : m_Shown)
        if (m_Rows[p].m_ReferenceCount == 0)
            ++unreferenced;
    if (m_bReferences) {
        m_CountLabel->setText(QStringLiteral("%1/%2 of %3").arg(unreferenced).arg(m_Shown.size()).arg(m_Rows.size()));
        m_CountLabel->setToolTip(QStringLiteral("%1 of %2 entries shown (of %3) are referenced by no other entry")
                                     .arg(unreferenced)
                                     .arg(m_Shown.size())
                                     .arg(m_Rows.size()));
    } else {
        m_CountLabel->setText(QStringLiteral("%1 of %2").arg(m_Shown.size()).arg(m_Rows.size()));
        m_CountLabel->setToolTip(QStringLiteral("%1 of %2 entries shown").arg(m_Shown.size()).arg(m_Rows.size()));
    }
}

void QElemList::UpdateListView()
{
    // Redrawn from scratch: the widget forgets what it showed.
    const std::vector<ElemListEntry> none;
    m_bClearing = ShownCount() != 0;
    m_ElementListWidget->clear();
    m_bClearing = false;
    ShowRows(none, nullptr);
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
    // The new entry would mostly not match the filter: the list shows every row again before it is added.
    if (m_FilterEdit)
        m_FilterEdit->clear();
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
    if (row < 0 || static_cast<size_t>(row) >= ShownCount())
        return;
    const ElemListEntry entry = ShownRow(static_cast<size_t>(row));
    if (entry.m_ReferenceCount == 0) {
        emit delElement(entry.m_Index);
        return;
    }

    const QString usedBy = m_ReferrersText ? m_ReferrersText(entry.m_Index) : QString();
    if (AskDeleteReferenced(entry.m_ReferenceCount, m_bReplaceOffered && m_Rows.size() >= 2, usedBy))
        emit replaceElement(entry.m_Index);
}

bool QElemList::AskDeleteReferenced(unsigned int referenceCount, bool canReplace, const QString& usedBy)
{
    MessageBoxRequest box;
    box.text = referenceCount == 1
                   ? QStringLiteral("Entry cannot be deleted, it is referenced once.")
                   : QStringLiteral("Entry cannot be deleted, it is referenced %1 times.").arg(referenceCount);
    box.informativeText = usedBy;
    if (!canReplace) {
        box.icon = QMessageBox::Warning;
        box.buttons = QMessageBox::Ok;
        Prompts::Get().Message(box);
        return false;
    }
    box.text += QStringLiteral(" Do you want to replace it by another reference?");
    box.icon = QMessageBox::Question;
    box.customButtons.append({QStringLiteral("Replace"), QMessageBox::ActionRole});
    box.buttons = QMessageBox::Abort;
    // Only an explicit "Replace" merges: Abort, Escape or a box closed any other way changes nothing.
    return Prompts::Get().Message(box).IsCustom(0);
}

void QElemList::delUnrefButtonPressed()
{
    if (Filtering()) {
        // A filtered list deletes the unreferenced rows the user sees, not those the filter hides. Each is looked up
        // again after the previous deletion refreshed the rows.
        std::vector<index_t> seen;
        for (uint32_t p : m_Shown)
            if (m_Rows[p].m_ReferenceCount == 0)
                seen.push_back(m_Rows[p].m_Index);
        for (index_t index : seen) {
            auto it = std::find_if(m_Rows.begin(), m_Rows.end(),
                                   [index](const ElemListEntry& e) { return e.m_Index == index; });
            if (it != m_Rows.end() && it->m_ReferenceCount == 0)
                emit delElement(index);
        }
        return;
    }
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

namespace {
// Letters that carry their mark inside the letter and so do not decompose; folded as a reader would type them.
QString FoldLetter(char16_t c)
{
    switch (c) {
    case u'\u00DF':
        return QStringLiteral("ss"); // sharp s
    case u'\u00E6':
        return QStringLiteral("ae");
    case u'\u0153':
        return QStringLiteral("oe");
    case u'\u00F8':
        return QStringLiteral("o");
    case u'\u0142':
        return QStringLiteral("l");
    case u'\u0111':
        return QStringLiteral("d");
    case u'\u0131':
        return QStringLiteral("i"); // dotless i
    default:
        return QString(QChar(c));
    }
}
} // namespace

QString FoldForFilter(QStringView text)
{
    // Most texts are plain ASCII: lower-casing them is all the folding they need.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        QString out(text.size(), Qt::Uninitialized);
        QChar* d = out.data();
        for (QChar c : text)
            *d++ = QChar(FoldAscii(c.unicode()));
        return out;
    }
    // Compatibility decomposition splits "É" into "E" and its accent (and a ligature into its letters); the
    // accents are dropped, then case is folded.
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_KD);
    QString bare;
    bare.reserve(decomposed.size());
    for (QChar c : decomposed) {
        const QChar::Category cat = c.category();
        if (cat != QChar::Mark_NonSpacing && cat != QChar::Mark_SpacingCombining && cat != QChar::Mark_Enclosing)
            bare.append(c);
    }
    bare = bare.toCaseFolded();
    QString out;
    out.reserve(bare.size());
    for (QChar c : bare) {
        if (c.isSpace())
            out.append(QLatin1Char(' ')); // words of the filter are split at plain spaces
        else if (c.unicode() >= 0x80)
            out.append(FoldLetter(c.unicode()));
        else
            out.append(QChar(FoldAscii(c.unicode())));
    }
    return out;
}
