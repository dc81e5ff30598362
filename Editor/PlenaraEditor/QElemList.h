#pragma once

// The list control of every tab, for a table's entries and for an entry's member lists. It speaks only in entry
// indices: it shows the rows a tab hands it, announces the current entry and reports the user's intent (new,
// delete, replace, up, down) by signals, and never touches the database. Signals are delivered synchronously; a
// receiver of delElement/upElement/downElement/newElement changes the model and calls ElemUpdate before returning.

#include "Indexable.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <unordered_map>
#include <vector>

class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QShortcut;
class QToolButton;
class QVBoxLayout;

// One row: its text (UTF-8), the entry it stands for, and how often the database refers to that entry (member
// lists may leave it 0).
struct ElemListEntry
{
    ElemListEntry() = default;
    ElemListEntry(std::string text, index_t index, unsigned int referenceCount, std::string detail = {})
        : m_Text(std::move(text)), m_Index(index), m_ReferenceCount(referenceCount), m_Detail(std::move(detail))
    {
    }

    std::string m_Text;
    index_t m_Index = 0;
    unsigned int m_ReferenceCount = 0;
    // Shown as the row's tool tip and matched by the filter too (a session's day, time and rooms); usually empty.
    std::string m_Detail;
};

class QElemList : public QWidget
{
    Q_OBJECT
    // sorted: rows are stable-sorted by their bytes on every update. references: referenced rows are shown bold
    // and blue, the count label reads "unreferenced/all" and "Delete Unreferenced" exists. upDown: "Up" and
    // "Down" exist. filter: a filter field above the rows (for the long list of a table, not for member lists).
    // All four are off by default; set them before the first update (a Designer form sets them as properties of
    // the promoted widget right after construction).
    Q_PROPERTY(bool sorted READ IsSorted WRITE setSorted)
    Q_PROPERTY(bool references READ HasReferences WRITE setReferences)
    Q_PROPERTY(bool upDown READ HasUpDown WRITE setUpDown)
    Q_PROPERTY(bool filter READ HasFilter WRITE setFilter)

public:
    explicit QElemList(QWidget* parent = nullptr);
    QElemList(QWidget* parent, bool sorted, bool references, bool upDown);

    bool IsSorted() const { return m_bSorted; }
    bool HasReferences() const { return m_bReferences; }
    bool HasUpDown() const { return m_bUpDown; }
    void setSorted(bool sorted) { m_bSorted = sorted; }
    void setReferences(bool references);
    void setUpDown(bool upDown);
    bool HasFilter() const { return m_FilterEdit != nullptr; }
    void setFilter(bool filter);
    // Whether deleting a referenced row offers "Replace" (emitting replaceElement) instead of only refusing. The
    // tab that connects replaceElement switches it on.
    void SetReplaceOffered(bool offered) { m_bReplaceOffered = offered; }
    // The informative text of the refusal to delete a referenced entry: what refers to it. The list knows no
    // database; the context that registers the table's list supplies this.
    void SetReferrersText(std::function<QString(index_t)> text) { m_ReferrersText = std::move(text); }

    // Replaces all rows and makes the row of `active` current (the first shown row when it is not among them).
    // While a filter is set, the rows shown are those that match it plus the row of `active`: an entry whose edit
    // makes it stop matching stays in view until the filter text changes.
    void ElemUpdate(std::vector<ElemListEntry> rows, index_t active);
    // The row of entry `index` now reads `text` and nothing else changed (its reference count included): the
    // same as ElemUpdate with the rows of the last update, that one's text replaced, at a fraction of the cost of
    // building every row anew. Returns false, changing nothing, when the entry has no row.
    bool ElemUpdateText(index_t index, std::string text, index_t active, const std::string* detail = nullptr);
    void Clear() { ElemUpdate({}, 0); }
    // Makes the row of `active` current; clears the filter when it hides that entry.
    void SetActiveIndex(index_t active);
    // The next update announces its current entry even when it is the one announced last: the entries behind the
    // indices were replaced (another database was installed, or an undo restored one).
    void ForgetAnnounced() { m_LastAnnounced = static_cast<index_t>(-1); }
    // The current row's index; 0 when no row is current.
    index_t GetActiveIndex() const;
    // The index shown in widget row `row`; 0 when the row does not exist.
    index_t GetActiveIndex(int row) const;
    // What "Delete Entry" says of an entry referenced `referenceCount` (> 0) times: the refusal, or where `canReplace`
    // the question whether to replace it, with `usedBy` (what refers to it) as the informative text; true when the
    // user chose "Replace".
    static bool AskDeleteReferenced(unsigned int referenceCount, bool canReplace, const QString& usedBy = QString());
    // Redraws the widget and the count label from the rows.
    void UpdateListView();

    // All rows in display order, whether the filter shows them or not.
    const std::vector<ElemListEntry>& Rows() const { return m_Rows; }
    // The filter text as typed; empty when the list shows every row.
    QString FilterText() const;
    void SetFilterText(const QString& text);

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
    void filterTextChanged(const QString& text);
    void focusFilter();

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void setupUi();
    QToolButton* MakeButton(const char* name, const char* text, int position);
    void UpdateButtons();
    void SelectRowOf(index_t active);
    void StyleItem(QListWidgetItem* item, bool referenced) const;
    // The row's detail as its tool tip (none when it has none).
    static void SetDetail(QListWidgetItem* item, const ElemListEntry& e);
    // The display order of `rows` (positions into it), for a sorted list.
    std::vector<uint32_t> SortedOrder(const std::vector<ElemListEntry>& rows) const;
    // Brings the widget from showing `before` (through `beforeShown` when that was filtered) to showing m_Rows
    // (through m_Shown while filtering), changing only the widget rows that differ.
    void ShowRows(const std::vector<ElemListEntry>& before, const std::vector<uint32_t>* beforeShown);
    void UpdateCountLabel();
    bool Filtering() const { return !m_FilterWords.isEmpty(); }
    // The row behind widget row `row`.
    const ElemListEntry& ShownRow(size_t row) const { return Filtering() ? m_Rows[m_Shown[row]] : m_Rows[row]; }
    size_t ShownCount() const { return Filtering() ? m_Shown.size() : m_Rows.size(); }
    // Folds the texts of rows that changed since they were last folded; m_Folded then follows m_Rows.
    void SyncFolded();
    // m_Shown: the rows that match the filter, and the row of `pinned`.
    void MatchRows(index_t pinned);

    std::vector<ElemListEntry> m_Rows;
    // While filtering: positions into m_Rows of the rows the widget shows, in order.
    std::vector<uint32_t> m_Shown;
    QStringList m_FilterWords; // folded; empty when not filtering
    // Folded texts by entry, kept across updates so that only changed texts are folded again.
    struct FoldedText
    {
        std::string m_Text;
        std::string m_Detail;
        QString m_Folded;
    };
    std::unordered_map<index_t, FoldedText> m_FoldCache;
    std::vector<QString> m_Folded; // the folded text of each row of m_Rows, while m_bFoldedValid
    bool m_bFoldedValid = false;
    std::vector<uint32_t> m_InputPos; // sorted lists: the position each row had in the rows handed to ElemUpdate
    static constexpr size_t kFewChanges = 16;
    bool m_bSorted = false;
    bool m_bReferences = false;
    bool m_bUpDown = false;
    bool m_bReplaceOffered = false;
    std::function<QString(index_t)> m_ReferrersText;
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
    QLineEdit* m_FilterEdit = nullptr;
    QShortcut* m_FilterShortcut = nullptr;
};

// The form in which texts are compared by the filter: decomposed, without accents, case-folded.
QString FoldForFilter(QStringView text);
