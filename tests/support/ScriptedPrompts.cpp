/*
 * Answers the editor's questions from a queue instead of showing dialogs. Each prompt method fills
 * a PromptRecord and hands it to Take, which logs it and removes the front answer; the method then
 * checks that answer and converts it to its return type. Answers must therefore be queued before
 * the action that asks for them. A failed match is reported through Fail and the caller gets a
 * result without a choice, so the editor code runs on instead of blocking. The constructor
 * installs the object and the destructor puts the previous one back, so nested objects must end in
 * reverse order.
 */
#include "ScriptedPrompts.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QLocale>
#include <QMetaObject>
#include <QTest>

const char* PromptKindName(PromptKind kind)
{
    switch (kind) {
    case PromptKind::Message:
        return "message box";
    case PromptKind::Item:
        return "item choice";
    case PromptKind::Text:
        return "text input";
    case PromptKind::Int:
        return "integer input";
    case PromptKind::OpenFile:
        return "open-file dialog";
    case PromptKind::SaveFile:
        return "save-file dialog";
    case PromptKind::Directory:
        return "directory dialog";
    case PromptKind::Dialog:
        return "custom dialog";
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new kind lacks a name.
    return "?";
}

QString StandardButtonText(QMessageBox::StandardButton button)
{
    // A real message box supplies the text, so it is the toolkit's own wording; the mnemonic mark
    // is removed, "&Save" becoming "Save". The result is empty when the box creates no button for
    // the value.
    QMessageBox mb;
    mb.setStandardButtons(button);
    QAbstractButton* b = mb.button(button);
    return b ? b->text().remove(QLatin1Char('&')) : QString();
}

static QList<QMessageBox::StandardButton> StandardButtonsOf(QMessageBox::StandardButtons buttons)
{
    QList<QMessageBox::StandardButton> list;
    // Each standard button is one bit, so shifting visits them in order of value. Save, Discard
    // and Cancel come out as Save, Cancel, Discard, whatever order a box on screen would use.
    for (unsigned bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1)
        if (buttons.testFlag(static_cast<QMessageBox::StandardButton>(bit)))
            list.append(static_cast<QMessageBox::StandardButton>(bit));
    return list;
}

ScriptedPrompts::ScriptedPrompts()
{
    m_pPrevious = Install(this);
}

ScriptedPrompts::~ScriptedPrompts()
{
    Install(m_pPrevious);
    // A test that has already failed often stops halfway, so its leftover answers would only add a
    // second, misleading message.
    if (!m_Answers.empty() && !QTest::currentTestFailed()) {
        QStringList kinds;
        for (const Answer& a : m_Answers)
            kinds << QString::fromLatin1(PromptKindName(a.kind));
        QString why = QStringLiteral("%1 scripted answer(s) left unused: %2")
                          .arg(m_Answers.size())
                          .arg(kinds.join(QStringLiteral(", ")));
        QTest::qFail(qPrintable(why), __FILE__, __LINE__);
    }
}

void ScriptedPrompts::Fail(const QString& why)
{
    // Kept as well as reported, because QTest::qFail does not stop the running code and a test may
    // want to read the reasons later.
    m_Failures << why;
    QTest::qFail(qPrintable(why), __FILE__, __LINE__);
}

ScriptedPrompts::Answer& ScriptedPrompts::Queue(PromptKind kind)
{
    // The returned reference points into the queue, so it must be filled before that answer is
    // taken or discarded.
    m_Answers.push_back(Answer(kind));
    return m_Answers.back();
}

void ScriptedPrompts::AnswerMessage(QMessageBox::StandardButton button)
{
    Queue(PromptKind::Message).button = button;
}
void ScriptedPrompts::AnswerMessage(const QString& customButtonText)
{
    // The button field stays NoButton, which is how Message tells a custom answer from a standard
    // one.
    Queue(PromptKind::Message).text = customButtonText;
}
void ScriptedPrompts::AnswerItem(const QString& text)
{
    Queue(PromptKind::Item).text = text;
}
void ScriptedPrompts::CancelItem()
{
    Queue(PromptKind::Item).cancel = true;
}
void ScriptedPrompts::AnswerText(const QString& text)
{
    Queue(PromptKind::Text).text = text;
}
void ScriptedPrompts::CancelText()
{
    Queue(PromptKind::Text).cancel = true;
}
void ScriptedPrompts::AnswerInt(int value)
{
    Queue(PromptKind::Int).value = value;
}
void ScriptedPrompts::CancelInt()
{
    Queue(PromptKind::Int).cancel = true;
}
void ScriptedPrompts::AnswerOpenFile(const QString& path)
{
    Queue(PromptKind::OpenFile).text = path;
}
void ScriptedPrompts::AnswerSaveFile(const QString& path)
{
    Queue(PromptKind::SaveFile).text = path;
}
void ScriptedPrompts::AnswerDirectory(const QString& path)
{
    Queue(PromptKind::Directory).text = path;
}

void ScriptedPrompts::AnswerDialog(std::function<int(QDialog&)> handler)
{
    Queue(PromptKind::Dialog).handler = std::move(handler);
}

QStringList ScriptedPrompts::MessageTexts() const
{
    QStringList texts;
    for (const PromptRecord& r : m_Asked)
        if (r.kind == PromptKind::Message)
            texts << r.text;
    return texts;
}

std::optional<ScriptedPrompts::Answer> ScriptedPrompts::Take(PromptRecord record)
{
    // The kind and the shown text are copied first because the record is moved away below.
    const PromptKind kind = record.kind;
    const QString shown = record.title.isEmpty() ? record.text : record.title + QStringLiteral(": ") + record.text;
    // Logged before any check, so Asked() also contains the questions that had no fitting answer.
    m_Asked.push_back(std::move(record));
    if (m_Answers.empty()) {
        Fail(QStringLiteral("unexpected %1 \"%2\"").arg(QString::fromLatin1(PromptKindName(kind)), shown));
        return std::nullopt;
    }
    Answer a = m_Answers.front();
    // The answer is used up even when its kind is wrong. With Item and Text queued, a Text
    // question fails against Item, and the next question meets the Text answer.
    m_Answers.pop_front();
    if (a.kind != kind) {
        Fail(QStringLiteral("expected a %1 but got a %2 \"%3\"")
                 .arg(QString::fromLatin1(PromptKindName(a.kind)), QString::fromLatin1(PromptKindName(kind)), shown));
        return std::nullopt;
    }
    return a;
}

MessageBoxResult ScriptedPrompts::Message(const MessageBoxRequest& box)
{
    PromptRecord r;
    r.kind = PromptKind::Message;
    r.parent = box.parent;
    r.icon = box.icon;
    r.title = box.title;
    r.text = box.text;
    r.informativeText = box.informativeText;
    for (const MessageBoxRequest::CustomButton& b : box.customButtons)
        r.buttons << b.text;
    const QList<QMessageBox::StandardButton> standard = StandardButtonsOf(box.buttons);
    // Custom texts are recorded as given, while standard ones have their mnemonic marks removed.
    for (QMessageBox::StandardButton b : standard)
        r.buttons << StandardButtonText(b);
    r.defaultButton = box.defaultButton;

    std::optional<Answer> a = Take(r);
    MessageBoxResult result;
    if (!a)
        return result;
    if (a->button != QMessageBox::NoButton) {
        // The chosen button must be one that the box offers; otherwise the default result goes
        // back.
        if (!standard.contains(a->button)) {
            Fail(QStringLiteral("the box \"%1\" has no button \"%2\"").arg(box.text, StandardButtonText(a->button)));
            return result;
        }
        result.standard = a->button;
        return result;
    }
    // Only custom buttons are compared, by exact text including any "&", and the first match gives
    // its position: the second button yields 1. A standard button cannot be chosen by its text.
    for (int i = 0; i < box.customButtons.size(); ++i) {
        if (box.customButtons[i].text == a->text) {
            result.custom = i;
            return result;
        }
    }
    Fail(QStringLiteral("the box \"%1\" has no button \"%2\"").arg(box.text, a->text));
    return result;
}

std::optional<QString> ScriptedPrompts::GetItem(QWidget* parent, const QString& title, const QString& label,
                                                const QStringList& items, int current, bool editable)
{
    PromptRecord r;
    r.kind = PromptKind::Item;
    r.parent = parent;
    r.title = title;
    r.text = label;
    r.items = items;
    r.current = current;
    r.editable = editable;
    std::optional<Answer> a = Take(r);
    // A failed match and a scripted cancel look the same to the editor; only the first fails the
    // test.
    if (!a || a->cancel)
        return std::nullopt;
    // An editable choice accepts free text, so the candidates are checked only when typing is not
    // possible.
    if (!editable && !items.contains(a->text)) {
        Fail(QStringLiteral("\"%1\" is not among the candidates of \"%2\"").arg(a->text, title));
        return std::nullopt;
    }
    return a->text;
}

std::optional<QString> ScriptedPrompts::GetText(QWidget* parent, const QString& title, const QString& label,
                                                const QString& text)
{
    PromptRecord r;
    r.kind = PromptKind::Text;
    r.parent = parent;
    r.title = title;
    r.text = label;
    r.initialText = text;
    std::optional<Answer> a = Take(r);
    if (!a || a->cancel)
        return std::nullopt;
    return a->text;
}

std::optional<int> ScriptedPrompts::GetInt(QWidget* parent, const QString& title, const QString& label, int value,
                                           int min, int max, int step)
{
    PromptRecord r;
    r.kind = PromptKind::Int;
    r.parent = parent;
    r.title = title;
    r.text = label;
    r.value = value;
    r.min = min;
    r.max = max;
    r.step = step;
    std::optional<Answer> a = Take(r);
    if (!a || a->cancel)
        return std::nullopt;
    // Both limits are allowed: with 1..10 the answer 10 passes and 11 fails. The step is recorded
    // but not checked.
    if (a->value < min || a->value > max) {
        Fail(QStringLiteral("%1 is outside %2..%3 of \"%4\"").arg(a->value).arg(min).arg(max).arg(title));
        return std::nullopt;
    }
    return a->value;
}

QString ScriptedPrompts::GetOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                         const QString& filter)
{
    PromptRecord r;
    r.kind = PromptKind::OpenFile;
    r.parent = parent;
    r.title = caption;
    r.dir = dir;
    r.filter = filter;
    std::optional<Answer> a = Take(r);
    // An empty path stands for a cancelled dialog, so a failed match reads as a cancel here too.
    // The path is returned as scripted, without a check against the filter or the disk.
    return a ? a->text : QString();
}

QString ScriptedPrompts::GetSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                         const QString& filter)
{
    PromptRecord r;
    r.kind = PromptKind::SaveFile;
    r.parent = parent;
    r.title = caption;
    r.dir = dir;
    r.filter = filter;
    std::optional<Answer> a = Take(r);
    return a ? a->text : QString();
}

QString ScriptedPrompts::GetExistingDirectory(QWidget* parent, const QString& caption, const QString& dir)
{
    PromptRecord r;
    r.kind = PromptKind::Directory;
    r.parent = parent;
    r.title = caption;
    r.dir = dir;
    std::optional<Answer> a = Take(r);
    return a ? a->text : QString();
}

int ScriptedPrompts::RunDialog(QDialog& dialog)
{
    PromptRecord r;
    r.kind = PromptKind::Dialog;
    r.parent = dialog.parentWidget();
    r.title = dialog.windowTitle();
    r.dialogClass = QString::fromLatin1(dialog.metaObject()->className());
    std::optional<Answer> a = Take(r);
    // Without a fitting answer the dialog is rejected without being shown.
    if (!a)
        return QDialog::Rejected;
    // The handler gets the live dialog and may show and operate it. An empty handler counts as a
    // rejection.
    int result = a->handler ? a->handler(dialog) : QDialog::Rejected;
    // Makes dialog.result() agree with the returned code, also when the handler returned one
    // without pressing a button. This does not close the dialog.
    dialog.setResult(result);
    return result;
}

namespace {
// Times and dates are formatted by locale; GUI tests see the C locale also when run outside CTest.
void UseCLocale()
{
    QLocale::setDefault(QLocale::c());
}
} // namespace
// Runs when the application object is created, so a test that links this code needs no call of its
// own.
Q_COREAPP_STARTUP_FUNCTION(UseCLocale)
