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

namespace {
bool comp(const ElemListEntry& a, const ElemListEntry& b)
{
    // Byte-wise on the UTF-8 text: capitals before lower case, a prefix before its extensions.
    return a.m_Text < b.m_Text;
}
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

    m_ElementListWidget = new QListWidget(this);
    m_ElementListWidget->setObjectName(QStringLiteral("m_ElementListWidget"));
    m_ElementListWidget->setSelectionMode(QAbstractItemView::SingleSelection);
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

void QElemList::ElemUpdate(const std::vector<ElemListEntry>& rows, index_t active)
{
    m_Rows = rows;
    if (m_bSorted)
        std::stable_sort(m_Rows.begin(), m_Rows.end(), comp);
    UpdateListView();
    SelectRowOf(active);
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

void QElemList::UpdateListView()
{
    // Emptying a list that is about to get rows again must not announce "no entry" in between.
    m_bClearing = !m_Rows.empty();
    m_ElementListWidget->clear();
    m_bClearing = false;

    unsigned int unreferenced = 0;
    for (const ElemListEntry& e : m_Rows) {
        auto* item = new QListWidgetItem(QString::fromUtf8(e.m_Text.data(), static_cast<qsizetype>(e.m_Text.size())));
        if (m_bReferences) {
            if (e.m_ReferenceCount != 0) {
                QFont f = item->font();
                f.setWeight(QFont::Bold);
                item->setFont(f);
                item->setForeground(QColor(Qt::blue));
            } else {
                ++unreferenced;
            }
        }
        m_ElementListWidget->addItem(item);
    }
    if (m_bReferences)
        m_CountLabel->setText(QStringLiteral("%1/%2").arg(unreferenced).arg(m_Rows.size()));
    else
        m_CountLabel->setText(QString::number(m_Rows.size()));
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
