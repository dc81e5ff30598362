#pragma once

// Drives a QElemList as a user does and reads it as a user sees it: the row texts in order, which rows are bold
// and blue (referenced), the count label, the current row, and clicks on rows and on the tool buttons.
//
//     ElemListDriver list(tab, "m_PeopleList");
//     list.Select("Doe, Jane");
//     list.Click(ElemListDriver::Delete);
//     QCOMPARE(list.Texts(), QStringList({"Adams, Ann"}));

#include "Indexable.h"

#include <QString>
#include <QStringList>

class QElemList;
class QListWidget;
class QToolButton;
class QWidget;

class ElemListDriver
{
public:
    enum Button { Add, Delete, DeleteUnreferenced, Up, Down };

    // The list with `objectName` among the children of `parent`; the test fails when there is none.
    ElemListDriver(QWidget* parent, const char* objectName);
    explicit ElemListDriver(QElemList* list);

    QElemList* List() const { return m_pList; }
    QListWidget* Widget() const;
    // The button, or null when the list has none of that kind (no "Up" without the up/down flag).
    QToolButton* ButtonOf(Button b) const;

    QStringList Texts() const;
    // The texts of the rows shown bold and blue.
    QStringList Referenced() const;
    QString CountLabel() const;
    // The current row's text; empty when no row is current.
    QString Current() const;
    int CurrentRow() const;
    index_t ActiveIndex() const;

    // Clicks the first row that reads `text`; fails the test when there is none or it did not become current.
    void Select(const QString& text);
    void SelectRow(int row);
    // Makes the row of the entry `index` current through the list's own selection.
    void SelectIndex(index_t index);
    // Clicks the button; fails the test when it does not exist or is disabled.
    void Click(Button b);

private:
    QElemList* m_pList = nullptr;
};
