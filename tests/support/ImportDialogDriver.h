#pragma once

// Drives the CSV mapping dialog (QImportDialog) as a user does: tick a property, type its column, set "Skip
// Rows" and the whitespace option, read the preview, press OK or Cancel. Use it inside a
// ScriptedPrompts::AnswerDialog handler or a DialogClicker action:
//
//     prompts.AnswerOpenFile(path);
//     prompts.AnswerDialog(MapAndAccept({2, 3}, 1, true)); // Name = column 2, Address = column 3, skip 1, trim
//     QTest::mouseClick(importButton, Qt::LeftButton);

#include <QStringList>

#include <functional>
#include <vector>

class QCheckBox;
class QDialog;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;

class ImportDialogDriver
{
public:
    // Shows the dialog if it is not visible yet (a scripted answer gets it before it is shown).
    explicit ImportDialogDriver(QDialog& dialog);

    QCheckBox* PropertyCheck(int property) const;
    QSpinBox* ColumnSpin(int property) const;
    QSpinBox* SkipSpin() const;
    QCheckBox* TrimCheck() const;
    QListWidget* PreviewList() const;
    QPlainTextEdit* InputView() const;

    // Ticks the property (if it is not ticked) and types its column (1-based, as shown).
    void Map(int property, int column);
    // Clicks the property's check box.
    void Toggle(int property);
    // Unticks the property (if it is ticked).
    void Unmap(int property);
    void SetSkip(int rows);
    void SetTrim(bool on);
    QStringList PreviewRows() const;

    // Clicks the button and returns the dialog's result code.
    int PressOK();
    int PressCancel();

private:
    QDialog& m_Dialog;
};

// A scripted answer: maps property i to columns[i] (1-based; 0 leaves it unticked), sets skip and trim, presses OK.
std::function<int(QDialog&)> MapAndAccept(std::vector<int> columns, int skip = 0, bool trim = false);
