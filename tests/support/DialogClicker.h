#pragma once

// Drives the real modal boxes in a test: once armed, a timer watches for the next modal dialog, records what it
// shows and then acts on it (clicks a button by its text, presses Escape, or runs a custom action). Several steps
// handle dialogs that follow one another. The test fails when a step's dialog does not appear in time, or when the
// button to click is missing (the dialog is then rejected so that the test cannot hang).
//
//     DialogClicker clicker({DialogClicker::Click("Discard")});
//     QTest::mouseClick(quitButton, Qt::LeftButton);          // runs the real save question
//     QVERIFY(clicker.Done());
//     QCOMPARE(clicker.Seen(0).text, QString("The database has been modified."));

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <vector>

class QDialog;

// What a dialog showed when the clicker found it.
struct SeenDialog
{
    QString className;
    QString title;
    QString text;            // message boxes: the text; input dialogs: the label
    QString informativeText; // message boxes
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;   // texts of the push buttons, without mnemonics, in layout order
    QString defaultButton; // text of the default push button
    QStringList items;     // input dialogs in item mode: the candidates
};

class DialogClicker
{
public:
    using Action = std::function<void(QDialog*)>;

    static Action Click(const QString& buttonText); // clicks the push button with this text ("&" ignored)
    static Action PressEscape();
    // Item choice: selects `text` in the input dialog and clicks OK.
    static Action ChooseItem(const QString& text);
    // File dialog (the toolkit's own, non-native one): types `path` as the file name and accepts.
    static Action EnterFileName(const QString& path);

    explicit DialogClicker(std::vector<Action> steps, int timeoutMs = 10000);
    ~DialogClicker(); // fails the running test if a step is still waiting for its dialog
    DialogClicker(const DialogClicker&) = delete;
    DialogClicker& operator=(const DialogClicker&) = delete;

    bool Done() const { return m_Next >= m_Steps.size(); }
    int SeenCount() const { return static_cast<int>(m_Seen.size()); }
    const SeenDialog& Seen(int i) const { return m_Seen.at(static_cast<size_t>(i)); }

private:
    void Poll();

    std::vector<Action> m_Steps;
    std::vector<SeenDialog> m_Seen;
    size_t m_Next = 0;
    int m_WaitedMs = 0;
    int m_TimeoutMs;
    QPointer<QWidget> m_pIgnore; // a modal dialog that was already open when the step began
    QTimer m_Timer;
};
