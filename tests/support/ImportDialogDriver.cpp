/*
 * Sends key and mouse events to the dialog's child widgets, which are found by object name on each
 * call. Find reports a missing widget and returns null, and the typing and clicking helpers ignore
 * null, so a missing widget fails the test without a crash. MapAndAccept packs a whole run, from
 * mapping to OK, into one function that can be queued as an answer.
 */
#include "ImportDialogDriver.h"

#include <QCheckBox>
#include <QDialog>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {
template <typename W> W* Find(const QDialog& d, const QString& name)
{
    // Matches class and name together, so a widget of another class with this name counts as
    // missing.
    W* w = d.findChild<W*>(name);
    if (!w)
        QTest::qFail(qPrintable(QStringLiteral("the import dialog has no \"%1\"").arg(name)), __FILE__, __LINE__);
    return w;
}

void TypeNumber(QSpinBox* spin, int value)
{
    if (!spin)
        return;
    spin->setFocus();
    // Selecting the old value makes the typed digits replace it; otherwise a 3 typed into a box
    // showing 1 would be added to the 1.
    spin->selectAll();
    QTest::keyClicks(spin, QString::number(value));
}

void Click(QAbstractButton* b)
{
    if (b)
        QTest::mouseClick(b, Qt::LeftButton);
}

// A check box reacts only to clicks on its box or its text; the widget may be wider than both.
void ClickCheckBox(QCheckBox* check)
{
    // Half the height serves as both x and y: at height 20 the click lands on (10, 10), near the
    // left end where the box is drawn.
    if (check)
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(check->height() / 2, check->height() / 2));
}
} // namespace

ImportDialogDriver::ImportDialogDriver(QDialog& dialog) : m_Dialog(dialog)
{
    if (!m_Dialog.isVisible()) {
        m_Dialog.show();
        if (!QTest::qWaitForWindowExposed(&m_Dialog))
            QTest::qFail("the import dialog was not shown", __FILE__, __LINE__);
    }
}

QCheckBox* ImportDialogDriver::PropertyCheck(int property) const
{
    return Find<QCheckBox>(m_Dialog, QStringLiteral("checkBox_setup_%1").arg(property));
}

QSpinBox* ImportDialogDriver::ColumnSpin(int property) const
{
    return Find<QSpinBox>(m_Dialog, QStringLiteral("spinBox_setup_%1").arg(property));
}

QSpinBox* ImportDialogDriver::SkipSpin() const
{
    return Find<QSpinBox>(m_Dialog, QStringLiteral("spinBox_rowSkip"));
}

QCheckBox* ImportDialogDriver::TrimCheck() const
{
    return Find<QCheckBox>(m_Dialog, QStringLiteral("checkBox_remWhitespace"));
}

QListWidget* ImportDialogDriver::PreviewList() const
{
    return Find<QListWidget>(m_Dialog, QStringLiteral("listWidget_preview"));
}

QPlainTextEdit* ImportDialogDriver::InputView() const
{
    return Find<QPlainTextEdit>(m_Dialog, QStringLiteral("plainTextEdit"));
}

void ImportDialogDriver::Map(int property, int column)
{
    QCheckBox* check = PropertyCheck(property);
    // A click toggles, so a box that is already ticked must not be clicked again.
    if (check && !check->isChecked())
        ClickCheckBox(check);
    // Typed even when the box was ticked before, so a second Map call changes the column.
    TypeNumber(ColumnSpin(property), column);
}

void ImportDialogDriver::Toggle(int property)
{
    ClickCheckBox(PropertyCheck(property));
}

void ImportDialogDriver::Unmap(int property)
{
    QCheckBox* check = PropertyCheck(property);
    if (check && check->isChecked())
        ClickCheckBox(check);
}

void ImportDialogDriver::SetSkip(int rows)
{
    TypeNumber(SkipSpin(), rows);
}

void ImportDialogDriver::SetTrim(bool on)
{
    QCheckBox* check = TrimCheck();
    if (check && check->isChecked() != on)
        ClickCheckBox(check);
}

QStringList ImportDialogDriver::PreviewRows() const
{
    QStringList rows;
    if (QListWidget* list = PreviewList())
        for (int i = 0; i < list->count(); ++i)
            rows << list->item(i)->text();
    return rows;
}

int ImportDialogDriver::PressOK()
{
    Click(Find<QPushButton>(m_Dialog, QStringLiteral("pushButton_OK")));
    // Read after the click has been handled; if the click did not finish the dialog, this is the
    // code it already held.
    return m_Dialog.result();
}

int ImportDialogDriver::PressCancel()
{
    Click(Find<QPushButton>(m_Dialog, QStringLiteral("pushButton_Cancel")));
    return m_Dialog.result();
}

std::function<int(QDialog&)> MapAndAccept(std::vector<int> columns, int skip, bool trim)
{
    // Captures copies, because the function runs later, when the dialog comes up.
    return [columns, skip, trim](QDialog& dialog) {
        ImportDialogDriver driver(dialog);
        // The position is the property number: {0, 2, 3} skips property 0, maps 1 to column 2 and
        // 2 to column 3.
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i] > 0)
                driver.Map(static_cast<int>(i), columns[i]);
        // Skip and trim are set even at their defaults, so values the dialog started with do not
        // remain.
        driver.SetSkip(skip);
        driver.SetTrim(trim);
        return driver.PressOK();
    };
}
