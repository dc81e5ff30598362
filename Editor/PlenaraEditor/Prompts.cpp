/*
 * Puts up the editor's modal boxes and hands back the user's answers as plain values. Callers
 * reach the current implementation through Get(), which prefers an installed object and otherwise
 * falls back on a shared RealPrompts. The one-button helpers only fill in a request and pass it to
 * the virtual Message(), so an installed implementation receives them as well. RealPrompts turns
 * each request into a blocking Qt dialog.
 */
#include "Prompts.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QPushButton>

namespace {
// Not owned: whoever installs an object must keep it alive until it is replaced.
Prompts* g_pInstalled = nullptr;
} // namespace

Prompts& Prompts::Get()
{
    if (g_pInstalled)
        return *g_pInstalled;
    // Built on the first call that finds nothing installed, then shared by later ones.
    static RealPrompts real;
    return real;
}

Prompts* Prompts::Install(Prompts* p)
{
    Prompts* previous = g_pInstalled;
    g_pInstalled = p;
    return previous;
}

static MessageBoxRequest OneButtonBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                      const QString& title)
{
    MessageBoxRequest box;
    box.parent = parent;
    box.icon = icon;
    box.title = title;
    box.text = text;
    box.buttons = QMessageBox::Ok;
    return box;
}

void Prompts::Information(QWidget* parent, const QString& text, const QString& title)
{
    Message(OneButtonBox(parent, QMessageBox::Information, text, title));
}

void Prompts::Warning(QWidget* parent, const QString& text, const QString& title)
{
    Message(OneButtonBox(parent, QMessageBox::Warning, text, title));
}

void Prompts::Critical(QWidget* parent, const QString& text, const QString& title, const QString& informativeText)
{
    MessageBoxRequest box = OneButtonBox(parent, QMessageBox::Critical, text, title);
    box.informativeText = informativeText;
    Message(box);
}

MessageBoxResult RealPrompts::Message(const MessageBoxRequest& box)
{
    QMessageBox mb(box.parent);
    mb.setIcon(box.icon);
    mb.setWindowTitle(box.title);
    mb.setText(box.text);
    mb.setInformativeText(box.informativeText);
    // Kept in the order of the request, so that a clicked pointer can be turned back into its
    // position there.
    QList<QAbstractButton*> custom;
    for (const MessageBoxRequest::CustomButton& b : box.customButtons)
        custom.append(mb.addButton(b.text, b.role));
    mb.setStandardButtons(box.buttons);
    // Must follow setStandardButtons: the box looks the default up among the buttons it already
    // has.
    if (box.defaultButton != QMessageBox::NoButton)
        mb.setDefaultButton(box.defaultButton);
    mb.exec();

    MessageBoxResult result;
    QAbstractButton* clicked = mb.clickedButton();
    if (!clicked)
        return result;
    // With two custom buttons, a click on the second gives 1 and leaves standard at NoButton; a
    // click on OK gives -1, and the next step asks the box which standard button it was.
    result.custom = static_cast<int>(custom.indexOf(clicked));
    if (result.custom < 0)
        result.standard = mb.standardButton(clicked);
    return result;
}

std::optional<QString> RealPrompts::GetItem(QWidget* parent, const QString& title, const QString& label,
                                            const QStringList& items, int current, bool editable)
{
    bool ok = false;
    QString s = QInputDialog::getItem(parent, title, label, items, current, editable, &ok);
    if (!ok)
        return std::nullopt;
    return s;
}

std::optional<QString> RealPrompts::GetText(QWidget* parent, const QString& title, const QString& label,
                                            const QString& text)
{
    bool ok = false;
    QString s = QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, &ok);
    // The flag, not the text, decides: an empty text that was accepted is still returned as a
    // value.
    if (!ok)
        return std::nullopt;
    return s;
}

std::optional<int> RealPrompts::GetInt(QWidget* parent, const QString& title, const QString& label, int value, int min,
                                       int max, int step)
{
    bool ok = false;
    int v = QInputDialog::getInt(parent, title, label, value, min, max, step, &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

QString RealPrompts::GetOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString RealPrompts::GetSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString RealPrompts::GetExistingDirectory(QWidget* parent, const QString& caption, const QString& dir)
{
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

int RealPrompts::RunDialog(QDialog& dialog)
{
    // The qualified name bypasses virtual dispatch. A dialog whose exec() override ends by calling
    // this method would otherwise re-enter that override without end.
    return dialog.QDialog::exec();
}
