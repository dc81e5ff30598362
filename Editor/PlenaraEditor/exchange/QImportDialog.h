#pragma once

// The column-mapping dialog of every CSV import. The importing tab passes the names of the properties it reads;
// exec() asks for the file, shows its raw text and a live preview of the records as the import will read them,
// and the tab then reads the mapping (GetChoices, GetOffset, RemoveWhitespaces) and parses the file itself. The
// dialog never touches the database. Created on the stack, run once (exec builds the widgets for the chosen file).
//
// Tabs do not use it directly: RunCsvImport (CsvImport.h) runs it as part of the whole import.

#include "CSFParser.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class QVBoxLayout;

namespace Ui {
class QImportDialog;
}

class QImportDialog : public QDialog
{
    Q_OBJECT

public:
    // `properties`: UTF-8 names, in the order in which the caller reads GetChoices().
    QImportDialog(const std::vector<std::string>& properties, QWidget* parent);
    ~QImportDialog() override;

    // The chosen path (UTF-8); empty before exec, after a cancelled file choice and after "Cancel".
    std::string GetFilename() const;
    // Number of header rows to skip ("Skip Rows").
    int GetOffset() const;
    // One element per property, in property order: the 0-based column when the property is checked, -1 when it is
    // not. Empty after "Cancel".
    std::vector<int> GetChoices() const;
    // Whether "Remove leading and trailing whitespaces" is checked.
    bool RemoveWhitespaces() const;
    // The dialect chosen in "comboBox_dialect"; the backslash escapes unless the user chose otherwise.
    CSFParser::Dialect GetDialect() const;
    // The file as the dialog read and parsed it, so that the import reads exactly those bytes and does not parse
    // the file a second time; null before exec and after a file that is not text. The caller sets the skip count
    // and trim flag and selects.
    std::unique_ptr<CSFParser> TakeParser();

    // The raw view and the output preview show at most this many lines and records; the labels say how many
    // there are in all.
    static constexpr int kPreviewLines = 200;

public slots:
    // Asks for the file (through the dialog seam), then builds and runs the dialog modally. 1 after "OK", 0
    // otherwise, including a cancelled file choice (then nothing else is shown) and a file that cannot be read or
    // is not text (then a warning says so, and the dialog is not shown).
    int exec() override;

private slots:
    void okPressed();
    void cancelPressed();
    void dataChanged();
    void checkInput();
    void useLastMapping();

private:
    void setupUi();
    void showRawText();
    // "label_selection_note": how many records the import reads, how many it leaves out and why.
    void UpdateSelectionNote(unsigned long fields);
    // Offers the mapping last accepted for these properties and files of `columns` fields.
    void UpdateMappingOffer(unsigned long columns);
    QString MappingKey(unsigned long columns) const;

    std::vector<std::string> m_Properties;
    QString m_FileName;
    std::unique_ptr<CSFParser> m_pParser; // the file, read once when the dialog is built

    std::vector<QCheckBox*> m_PropertyChecks;
    std::vector<QSpinBox*> m_ColumnSpins;
    QToolButton* m_pLastMapping = nullptr; // "toolButton_lastMapping", shown when there is a mapping to offer
    std::vector<int> m_OfferedChoices;
    unsigned long m_Columns = 0; // field count of the selected records, as last selected
    bool m_bLooksQuoted = false; // the file looks like a spreadsheet's CSV

    std::unique_ptr<Ui::QImportDialog> m_ui; // built by exec() once the file is chosen
};
