#pragma once

// The scripted dialog seam for GUI tests. While an object lives it is the editor's Prompts: each question the
// editor asks is recorded (kind, title, texts, buttons, candidates) and answered from a queue of answers that the
// test set up beforehand, in order. The test fails when a question arrives that was not expected (no answer left,
// or an answer of another kind, or a button the box does not offer) and when an answer is left unused at the end.
//
//     ScriptedPrompts prompts;
//     prompts.AnswerMessage(QMessageBox::Discard);
//     QTest::mouseClick(newButton, Qt::LeftButton);
//     QCOMPARE(prompts.Asked().at(0).text, QString("The database has been modified."));
//     QVERIFY(prompts.AllAnswered());

#include "Prompts.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

enum class PromptKind {
    Message,
    Item,
    Text,
    Int,
    OpenFile,
    SaveFile,
    Directory,
    Dialog,
};

const char* PromptKindName(PromptKind kind);

// One question as the user saw it.
struct PromptRecord
{
    PromptKind kind = PromptKind::Message;
    QWidget* parent = nullptr;
    QMessageBox::Icon icon = QMessageBox::NoIcon; // message boxes
    QString title;                                // window title or dialog caption
    QString text;                                 // message text or input label
    QString informativeText;                      // message boxes
    QStringList buttons;                          // message boxes: custom button texts, then standard ones
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QStringList items;                         // item choice: the candidates in the order shown
    int current = 0;                           // item choice: preselected position
    bool editable = false;                     // item choice
    QString initialText;                       // text input
    int value = 0, min = 0, max = 0, step = 0; // integer input
    QString dir;                               // file and directory dialogs: start directory
    QString filter;                            // file dialogs
    QString dialogClass;                       // custom dialogs: the class name (meta object)
};

class ScriptedPrompts : public Prompts
{
public:
    ScriptedPrompts();
    ~ScriptedPrompts() override; // fails the running test if answers are left unused

    // Answers, queued in the order the questions will come.
    void AnswerMessage(QMessageBox::StandardButton button);
    void AnswerMessage(const QString& customButtonText); // a custom button, by its text
    void AnswerItem(const QString& text);                // must be one of the candidates unless editable
    void CancelItem();
    void AnswerText(const QString& text);
    void CancelText();
    void AnswerInt(int value);
    void CancelInt();
    void AnswerOpenFile(const QString& path); // an empty path is a cancelled dialog
    void AnswerSaveFile(const QString& path);
    void AnswerDirectory(const QString& path);
    // Runs `handler` on the dialog instead of exec(); its return value is the dialog's result code.
    void AnswerDialog(std::function<int(QDialog&)> handler);

    const std::vector<PromptRecord>& Asked() const { return m_Asked; }
    // The texts of all message boxes asked so far, in order (a compact thing to compare).
    QStringList MessageTexts() const;
    bool AllAnswered() const { return m_Answers.empty(); }
    int Unanswered() const { return static_cast<int>(m_Answers.size()); }
    // Failures seen so far (each was also reported to Qt Test when it happened).
    const QStringList& Failures() const { return m_Failures; }
    // Drops the answers not used yet, e.g. before ending a test on purpose halfway.
    void DiscardAnswers() { m_Answers.clear(); }

    MessageBoxResult Message(const MessageBoxRequest& box) override;
    std::optional<QString> GetItem(QWidget* parent, const QString& title, const QString& label,
                                   const QStringList& items, int current = 0, bool editable = false) override;
    std::optional<QString> GetText(QWidget* parent, const QString& title, const QString& label,
                                   const QString& text = QString()) override;
    std::optional<int> GetInt(QWidget* parent, const QString& title, const QString& label, int value, int min, int max,
                              int step = 1) override;
    QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                            const QString& filter) override;
    QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                            const QString& filter) override;
    QString GetExistingDirectory(QWidget* parent, const QString& caption, const QString& dir) override;
    int RunDialog(QDialog& dialog) override;

private:
    struct Answer
    {
        explicit Answer(PromptKind k) : kind(k) {}
        PromptKind kind;
        bool cancel = false;
        QMessageBox::StandardButton button = QMessageBox::NoButton;
        QString text;
        int value = 0;
        std::function<int(QDialog&)> handler;
    };

    // Appends an answer of the given kind to the queue and returns it for filling in.
    Answer& Queue(PromptKind kind);
    // Records the question and takes the next answer if it is of the same kind; otherwise reports a failure.
    std::optional<Answer> Take(PromptRecord record);
    void Fail(const QString& why);

    std::deque<Answer> m_Answers;
    std::vector<PromptRecord> m_Asked;
    QStringList m_Failures;
    Prompts* m_pPrevious = nullptr;
};

// The text of a standard button as the boxes show it here ("Save", "Discard", "OK" ...).
QString StandardButtonText(QMessageBox::StandardButton button);
