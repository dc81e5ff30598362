#pragma once

// The list control of every tab, for a table's entries and for an entry's member lists. It speaks only in entry
// indices: it shows the rows a tab hands it, announces the current entry and reports the user's intent (new,
// delete, replace, up, down) by signals, and never touches the database. Signals are delivered synchronously; a
// receiver of delElement/upElement/downElement/newElement changes the model and calls ElemUpdate before returning.

#include "Indexable.h"

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class QFrame;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QToolButton;
class QVBoxLayout;

// One row: its text (UTF-8), the entry it stands for, and how often the database refers to that entry (member
// lists may leave it 0).
struct ElemListEntry
{
    std::string m_Text;
    index_t m_Index = 0;
    unsigned int m_ReferenceCount = 0;
};

class QElemList : public QWidget
{
    Q_OBJECT
    // sorted: rows are stable-sorted by their bytes on every update. references: referenced rows are shown bold
    // and blue, the count label reads "unreferenced/all" and "Delete Unreferenced" exists. upDown: "Up" and
    // "Down" exist. All three are off by default; set them before the first update (a Designer form sets them as
    // properties of the promoted widget right after construction).
    Q_PROPERTY(bool sorted READ IsSorted WRITE setSorted)
    Q_PROPERTY(bool references READ HasReferences WRITE setReferences)
    Q_PROPERTY(bool upDown READ HasUpDown WRITE setUpDown)

public:
    explicit QElemList(QWidget* parent = nullptr);
    QElemList(QWidget* parent, bool sorted, bool references, bool upDown);

    bool IsSorted() const { return m_bSorted; }
    bool HasReferences() const { return m_bReferences; }
    bool HasUpDown() const { return m_bUpDown; }
    void setSorted(bool sorted) { m_bSorted = sorted; }
    void setReferences(bool references);
    void setUpDown(bool upDown);
    // Whether deleting a referenced row offers "Replace" (emitting replaceElement) instead of only refusing. The
    // tab that connects replaceElement switches it on.
    void SetReplaceOffered(bool offered) { m_bReplaceOffered = offered; }

    // Replaces all rows and makes the row of `active` current (the first row when it is not among them).
    void ElemUpdate(std::vector<ElemListEntry> rows, index_t active);
    void Clear() { ElemUpdate({}, 0); }
    void SetActiveIndex(index_t active);
    // The next update announces its current entry even when it is the one announced last: the entries behind the
    // indices were replaced (another database was installed, or an undo restored one).
    void ForgetAnnounced() { m_LastAnnounced = static_cast<index_t>(-1); }
    // The current row's index; 0 when no row is current.
    index_t GetActiveIndex() const;
    // The index shown in `row`; 0 when the row does not exist.
    index_t GetActiveIndex(int row) const;
    // Redraws the widget and the count label from the rows.
    void UpdateListView();

    const std::vector<ElemListEntry>& Rows() const { return m_Rows; }

signals:
    void newElement();
    void delElement(index_t index);
    void activeElement(index_t index);
    void replaceElement(index_t index);
    void upElement(index_t index);
    void downElement(index_t index);

private slots:
    void addButtonPressed();
    void delButtonPressed();
    void upButtonPressed();
    void downButtonPressed();
    void delUnrefButtonPressed();
    void currentRowChanged(int iRow);

private:
    void setupUi();
    QToolButton* MakeButton(const char* name, const char* text, int position);
    void UpdateButtons();
    void SelectRowOf(index_t active);
    void StyleItem(QListWidgetItem* item, bool referenced) const;
    // The display order of `rows` (positions into it), for a sorted list.
    std::vector<uint32_t> SortedOrder(const std::vector<ElemListEntry>& rows) const;
    // Shows `rows` (in display order), changing only the widget rows that differ from those shown now.
    void ShowRows(std::vector<ElemListEntry> rows);

    std::vector<ElemListEntry> m_Rows;
    std::vector<uint32_t> m_InputPos; // sorted lists: the position each row had in the rows handed to ElemUpdate
    static constexpr size_t kFewChanges = 16;
    bool m_bSorted = false;
    bool m_bReferences = false;
    bool m_bUpDown = false;
    bool m_bReplaceOffered = false;
    index_t m_LastAnnounced = static_cast<index_t>(-1);
    bool m_bClearing = false;

    QVBoxLayout* m_GlobalVerticalLayout = nullptr;
    QListWidget* m_ElementListWidget = nullptr;
    QFrame* m_ButtonFrame = nullptr;
    QHBoxLayout* m_ButtonHorizontalLayout = nullptr;
    QToolButton* m_AddToolButton = nullptr;
    QToolButton* m_DeleteToolButton = nullptr;
    QToolButton* m_DelUnrefToolButton = nullptr;
    QToolButton* m_UpToolButton = nullptr;
    QToolButton* m_DownToolButton = nullptr;
    QLabel* m_CountLabel = nullptr;
};
