#pragma once

// Typing as a user does, for any text: QTest::keyClicks handles only ASCII, so non-Latin text is sent as key
// events that carry the characters, which is how an input method delivers them.

#include <QString>

class QWidget;

void TypeText(QWidget* widget, const QString& text);
