#pragma once

// Every modal question the editor asks goes through Prompts: message boxes, the item-selection dialog, text and
// integer input, file and directory dialogs, and running a custom dialog. Code outside Prompts.cpp never calls the
// QMessageBox, QInputDialog or QFileDialog statics nor QDialog::exec() itself, so that tests can install a scripted
// Prompts (tests/support/ScriptedPrompts.h) that records each question and answers it from a queue.
//
// Usage: Prompts::Get().Critical(nullptr, "The database failed to save!");
//        MessageBoxRequest box; box.text = ...; box.buttons = QMessageBox::Save | ...; Prompts::Get().Message(box);

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <optional>

class QDialog;
class QWidget;

// Everything a message box shows. Custom buttons are added first, in order, then the standard buttons; the
// platform's button box arranges them by role.
struct MessageBoxRequest
{
    struct CustomButton
    {
        QString text;
        QMessageBox::ButtonRole role = QMessageBox::ActionRole;
    };

    QWidget* parent = nullptr;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QString informativeText;
    QList<CustomButton> customButtons;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// The button that closed a message box: either a standard button, or the position of a custom button in
// MessageBoxRequest::customButtons. A box closed without any button (no escape button) yields NoButton and -1.
struct MessageBoxResult
{
    QMessageBox::StandardButton standard = QMessageBox::NoButton;
    int custom = -1;

    bool Is(QMessageBox::StandardButton b) const { return custom < 0 && standard == b; }
    bool IsCustom(int position) const { return custom == position; }
};

class Prompts
{
public:
    Prompts() = default;
    Prompts(const Prompts&) = delete;
    Prompts& operator=(const Prompts&) = delete;
    virtual ~Prompts() = default;

    // The prompts in use: the real boxes unless a test has installed another implementation.
    static Prompts& Get();

    virtual MessageBoxResult Message(const MessageBoxRequest& box) = 0;
    // Item-choice dialog; the chosen text, or nothing when cancelled.
    virtual std::optional<QString> GetItem(QWidget* parent, const QString& title, const QString& label,
                                           const QStringList& items, int current = 0, bool editable = false) = 0;
    // Single-line text input; the text, or nothing when cancelled.
    virtual std::optional<QString> GetText(QWidget* parent, const QString& title, const QString& label,
                                           const QString& text = QString()) = 0;
    // Integer input; the value, or nothing when cancelled.
    virtual std::optional<int> GetInt(QWidget* parent, const QString& title, const QString& label, int value, int min,
                                      int max, int step = 1) = 0;
    // File and directory dialogs; an empty text when cancelled.
    virtual QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter) = 0;
    virtual QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter) = 0;
    virtual QString GetExistingDirectory(QWidget* parent, const QString& caption, const QString& dir) = 0;
    // Runs a custom dialog modally (always QDialog::exec() of the base class); returns its result code. Custom
    // dialogs run one way: the caller calls the dialog's exec(), which the dialog overrides to do what it must
    // first (QImportDialog asks for the file) and then hand itself to this.
    virtual int RunDialog(QDialog& dialog) = 0;

    // One-button boxes (OK) with the given icon; the title stays empty unless given.
    void Information(QWidget* parent, const QString& text, const QString& title = QString());
    void Warning(QWidget* parent, const QString& text, const QString& title = QString());
    void Critical(QWidget* parent, const QString& text, const QString& title = QString(),
                  const QString& informativeText = QString());

protected:
    // Makes `p` the prompts in use and returns the one it replaces (null stands for the real prompts).
    static Prompts* Install(Prompts* p);
};

// The real boxes: each built exactly as the caller describes it (icon, title, texts, buttons, default) and run
// modally.
class RealPrompts : public Prompts
{
public:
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
};
