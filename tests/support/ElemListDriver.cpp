/*
 * Turns a test's calls into mouse clicks on the child widgets of a QElemList and reads the outcome
 * back from those widgets. Only the list pointer is kept; widgets are found again by object name
 * when needed, so reads show the current state. Select and SelectIndex work out a row and leave
 * the click to SelectRow. QTest::qFail marks the test as failed but does not leave the calling
 * function, hence the returns after it.
 */
#include "ElemListDriver.h"

#include "QElemList.h"

#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

ElemListDriver::ElemListDriver(QWidget* parent, const char* objectName)
    : m_pList(parent->findChild<QElemList*>(QString::fromLatin1(objectName)))
{
    if (!m_pList)
        QTest::qFail(qPrintable(QStringLiteral("no list named %1").arg(QLatin1String(objectName))), __FILE__,
                     __LINE__);
}

ElemListDriver::ElemListDriver(QElemList* list) : m_pList(list) {}

QListWidget* ElemListDriver::Widget() const
{
    return m_pList->findChild<QListWidget*>(QStringLiteral("m_ElementListWidget"));
}

QToolButton* ElemListDriver::ButtonOf(Button b) const
{
    // Indexed by the Button value, so the order must match the enum: Up is 3 and picks
    // "m_UpToolButton".
    static const char* const names[] = {"m_AddToolButton", "m_DeleteToolButton", "m_DelUnrefToolButton",
                                        "m_UpToolButton", "m_DownToolButton"};
    return m_pList->findChild<QToolButton*>(QString::fromLatin1(names[b]));
}

QStringList ElemListDriver::Texts() const
{
    QStringList texts;
    QListWidget* w = Widget();
    for (int i = 0; i < w->count(); ++i)
        texts << w->item(i)->text();
    return texts;
}

QStringList ElemListDriver::Referenced() const
{
    QStringList texts;
    QListWidget* w = Widget();
    for (int i = 0; i < w->count(); ++i) {
        const QListWidgetItem* item = w->item(i);
        // Both marks are needed; a row that is only bold or only blue is left out.
        if (item->font().bold() && item->foreground().color() == QColor(Qt::blue))
            texts << item->text();
    }
    return texts;
}

QString ElemListDriver::CountLabel() const
{
    return m_pList->findChild<QLabel*>(QStringLiteral("m_CountLabel"))->text();
}

QString ElemListDriver::Current() const
{
    const QListWidgetItem* item = Widget()->currentItem();
    return item ? item->text() : QString();
}

int ElemListDriver::CurrentRow() const
{
    return Widget()->currentRow();
}

index_t ElemListDriver::ActiveIndex() const
{
    return m_pList->GetActiveIndex();
}

void ElemListDriver::Select(const QString& text)
{
    // When several rows have the same text, the first one is clicked.
    const QList<QListWidgetItem*> found = Widget()->findItems(text, Qt::MatchExactly);
    if (found.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("no row reads \"%1\"").arg(text)), __FILE__, __LINE__);
        return;
    }
    SelectRow(Widget()->row(found.first()));
}

void ElemListDriver::SelectRow(int row)
{
    QListWidget* w = Widget();
    QListWidgetItem* item = w->item(row);
    if (!item) {
        QTest::qFail(qPrintable(QStringLiteral("no row %1").arg(row)), __FILE__, __LINE__);
        return;
    }
    // Scroll first: a click lands only on a row that is visible.
    w->scrollToItem(item);
    // Item rectangles are in viewport coordinates, so the click goes to the viewport and not to
    // the list widget.
    QTest::mouseClick(w->viewport(), Qt::LeftButton, {}, w->visualItemRect(item).center());
    if (w->currentRow() != row)
        QTest::qFail(qPrintable(QStringLiteral("row %1 did not become current").arg(row)), __FILE__, __LINE__);
}

void ElemListDriver::SelectIndex(index_t index)
{
    // The position in Rows() serves as the widget row, so both must have the same order: an entry
    // at position 2 is clicked as row 2.
    const std::vector<ElemListEntry>& rows = m_pList->Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].m_Index == index) {
            SelectRow(static_cast<int>(i));
            return;
        }
    }
    QTest::qFail(qPrintable(QStringLiteral("no row for index %1").arg(index)), __FILE__, __LINE__);
}

void ElemListDriver::Click(Button b)
{
    QToolButton* button = ButtonOf(b);
    // A click on a disabled button has no effect; without this check the test would go on as if it
    // had worked.
    if (!button || !button->isEnabled()) {
        QTest::qFail(button ? "the button is disabled" : "no such button", __FILE__, __LINE__);
        return;
    }
    QTest::mouseClick(button, Qt::LeftButton);
}
