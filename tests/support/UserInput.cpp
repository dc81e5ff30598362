/*
 * Feeds a string to a widget character by character, through QTest for printable ASCII and as
 * hand-built press and release events for everything else.
 */
#include "UserInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

void TypeText(QWidget* widget, const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x80 && c.isPrint()) {
            QTest::keyClick(widget, c.toLatin1());
            continue;
        }
        // Control characters such as a newline also take this path.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}
