/*
 * Lets the user map the columns of a CSV file to named properties and previews the records under
 * that mapping. exec() picks the file and parses it into m_pParser, setupUi() builds the widgets
 * around that parser, and later changes of a setting go through dataChanged(), which selects the
 * records again and rebuilds the preview. The caller reads the getters and takes the parser once
 * exec() has returned. Accepted mappings go to the editor settings, keyed by property names and
 * field count, and are offered again for a matching file.
 */
#include "QImportDialog.h"

#include "CSFParser.h"
#include "EditorSettings.h"
#include "PlenaraAssert.h"
#include "Prompts.h"
#include "Utf8.h"
#include "ui_QImportDialog.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QSpinBox>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// A preview shows the start of a long field; the import reads all of it.
constexpr qsizetype kPreviewFieldChars = 256;
// The raw view shows at most this much of the file.
constexpr size_t kRawViewBytes = 64 * 1024;

QString PreviewField(const std::string& s)
{
    if (s.size() <= static_cast<size_t>(kPreviewFieldChars))
        return FromUtf8(s);
    QString t = QString::fromUtf8(s.data(), kPreviewFieldChars * 4).left(kPreviewFieldChars);
    return t + QChar(0x2026);
}

// Lines as a text view counts them: LF, CR LF or a lone CR ends one; a last line without an end counts too.
size_t CountLines(std::string_view t, size_t limit, size_t& endOfLimit)
{
    // Counts all lines of the text but notes where line number `limit` ends. With fewer lines than
    // that, endOfLimit stays at the end of the text. For "a\r\nb" and limit 1 the CR at index 1
    // takes the LF with it, endOfLimit becomes 3, and the unended "b" brings the result to 2.
    size_t lines = 0;
    endOfLimit = t.size();
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '\n' || t[i] == '\r') {
            if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n')
                ++i;
            // The index already stands on the LF of a CR LF pair here, so the pair is never split
            // between the shown and the hidden part.
            if (++lines == limit)
                endOfLimit = i + 1;
        }
    }
    // Text that ends in a line end has had its last line counted in the loop; empty text has no
    // line at all.
    if (!t.empty() && t.back() != '\n' && t.back() != '\r')
        ++lines;
    return lines;
}
} // namespace

// Only keeps the names. The widgets and the parser do not exist until exec() has a file, which is
// why the getters allow for a null m_ui.
QImportDialog::QImportDialog(const std::vector<std::string>& properties, QWidget* parent)
    : QDialog(parent), m_Properties(properties)
{
}


// Defined in this file because deleting the unique_ptr needs the complete Ui::QImportDialog, which
// the header only declares.
QImportDialog::~QImportDialog() = default;

std::unique_ptr<CSFParser> QImportDialog::TakeParser()
{
    // Leaves m_pParser null, while dataChanged() and its helpers dereference it. Take the parser
    // only after exec() has returned.
    return std::move(m_pParser);
}

std::string QImportDialog::GetFilename() const
{
    return ToUtf8(m_FileName);
}

int QImportDialog::GetOffset() const
{
    // Before the widgets exist there is nothing to skip, so the answer is 0.
    return m_ui ? m_ui->spinBox_rowSkip->value() : 0;
}

std::vector<int> QImportDialog::GetChoices() const
{
    std::vector<int> choices;
    for (size_t i = 0; i < m_Properties.size(); ++i) {
        // Before setupUi() the check list is empty, so each property comes out as unmapped instead
        // of reading past the list.
        const bool mapped = i < m_PropertyChecks.size() && m_PropertyChecks[i]->isChecked();
        // The boxes count columns from 1 and the parser's records from 0: a box showing 3 gives 2,
        // and -1 marks an unchecked property.
        choices.push_back(mapped ? m_ColumnSpins[i]->value() - 1 : -1);
    }
    return choices;
}

bool QImportDialog::RemoveWhitespaces() const
{
    return m_ui && m_ui->checkBox_remWhitespace->isChecked();
}

CSFParser::Dialect QImportDialog::GetDialect() const
{
    // Index 1 of the box must stay the quoted dialect. Any other index, and a dialog not built
    // yet, gives the backslash escapes.
    return m_ui && m_ui->comboBox_dialect->currentIndex() == 1 ? CSFParser::Dialect::QuotedFields
                                                               : CSFParser::Dialect::BackslashEscapes;
}

int QImportDialog::exec()
{
    m_FileName = Prompts::Get().GetOpenFileName(this, QStringLiteral("Please select a CSV-file"), QString(),
                                                QStringLiteral("Comma seperated value file (*.csv *.txt)"));
    // Cancelling leaves the parser and the widgets unbuilt, so TakeParser() returns null.
    if (m_FileName.isEmpty())
        return 0;
    // Read once, here; the preview, the check and the import all use these bytes.
    m_pParser = std::make_unique<CSFParser>(m_FileName.toStdString(), 0, false);
    if (!CSFParser::LooksLikeText(m_pParser->GetText())) {
        // Dropping the parser is how a caller can tell this case apart: TakeParser() gives null
        // although GetFilename() still returns the chosen path.
        m_pParser.reset();
        Prompts::Get().Warning(parentWidget(), QStringLiteral("The file %1 is not a text file (it holds binary data). "
                                                              "Nothing is imported.")
                                                   .arg(m_FileName));
        return 0;
    }
    // Needs m_pParser to be set: it shows the raw text and makes the first selection from it.
    setupUi();
    return Prompts::Get().RunDialog(*this) == QDialog::Accepted ? 1 : 0;
}

// Builds the widgets in a fixed order. Start values are set before the signals are connected, so
// that filling the form does not run dataChanged(), and checkInput() comes last because it uses
// the parser, the note label and the mapping button.
void QImportDialog::setupUi()
{
    PLENARA_ASSERT(!m_ui); // one dialog per import

    m_ui = std::make_unique<Ui::QImportDialog>();
    m_ui->setupUi(this);
    // Columns of a CSV file line up only in a fixed-width font, and long lines stay lines.
    m_ui->plainTextEdit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // A long property list must not squeeze the file and the preview to a line each: the dialog grows instead.
    m_ui->plainTextEdit->setMinimumHeight(6 * m_ui->plainTextEdit->fontMetrics().lineSpacing());
    m_ui->listWidget_preview->setMinimumHeight(6 * m_ui->listWidget_preview->fontMetrics().lineSpacing());

    // One row per property the importing tab reads.
    for (size_t i = 0; i < m_Properties.size(); ++i) {
        // Property i sits in grid row i + 1, and the button for the last mapping goes into the row
        // below the last property.
        const int row = static_cast<int>(i) + 1;
        auto* check = new QCheckBox(FromUtf8(m_Properties[i]), m_ui->groupBox_setup);
        check->setObjectName(QStringLiteral("checkBox_setup_%1").arg(i));
        m_ui->gridLayout_setup->addWidget(check, row, 0);
        auto* spin = new QSpinBox(m_ui->groupBox_setup);
        spin->setObjectName(QStringLiteral("spinBox_setup_%1").arg(i));
        // Columns 1 to 99 become 0 to 98 in GetChoices(). UpdateMappingOffer() refuses saved
        // columns outside the same limits, so change both together.
        spin->setRange(1, 99);
        spin->setValue(1);
        // Every column box starts enabled; the first change of a setting enables exactly the checked ones.
        m_ui->gridLayout_setup->addWidget(spin, row, 1);
        // Both lists run parallel to m_Properties: index i means the same property in all three.
        // They hold plain pointers because the group box, as parent, owns the widgets.
        m_PropertyChecks.push_back(check);
        m_ColumnSpins.push_back(spin);
    }

    // The mapping of an earlier import of the same kind of file, offered, never applied by itself.
    // A tool button: the dialog's push buttons stay "OK" and "Cancel".
    m_pLastMapping = new QToolButton(m_ui->groupBox_setup);
    m_pLastMapping->setObjectName(QStringLiteral("toolButton_lastMapping"));
    m_pLastMapping->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Stays hidden until UpdateMappingOffer() finds a usable saved mapping.
    m_pLastMapping->hide();
    m_ui->gridLayout_setup->addWidget(m_pLastMapping, static_cast<int>(m_Properties.size()) + 1, 0, 1, 2);
    connect(m_pLastMapping, &QToolButton::clicked, this, &QImportDialog::useLastMapping);

    showRawText();
    // Must be known before checkInput(), whose note uses it for the hint about the quoted dialect.
    m_bLooksQuoted = CSFParser::LooksLikeQuotedCsv(m_pParser->GetText());

    for (size_t i = 0; i < m_Properties.size(); ++i) {
        connect(m_PropertyChecks[i], &QCheckBox::stateChanged, this, &QImportDialog::dataChanged);
        connect(m_ColumnSpins[i], &QSpinBox::valueChanged, this, &QImportDialog::dataChanged);
    }
    connect(m_ui->spinBox_rowSkip, &QSpinBox::valueChanged, this, &QImportDialog::dataChanged);
    connect(m_ui->checkBox_remWhitespace, &QCheckBox::stateChanged, this, &QImportDialog::dataChanged);
    connect(m_ui->comboBox_dialect, &QComboBox::currentIndexChanged, this, &QImportDialog::dataChanged);
    connect(m_ui->pushButton_OK, &QPushButton::clicked, this, &QImportDialog::okPressed);
    connect(m_ui->pushButton_Cancel, &QPushButton::clicked, this, &QImportDialog::cancelPressed);

    checkInput();
}

void QImportDialog::showRawText()
{
    // Only the first lines, and not too many bytes of them: the file may be huge or one endless line.
    const std::string_view text = m_pParser->GetText();
    size_t end = 0;
    const size_t lines = CountLines(text, kPreviewLines, end);
    // Whichever limit is reached first applies: the end of the last line to show or the byte
    // limit.
    size_t shownEnd = std::min(end, kRawViewBytes);
    // Bytes of the form 10xxxxxx continue a character. If the cut falls between the two bytes C3
    // A9, the byte at shownEnd is A9, so the cut moves back one and leaves out both.
    while (shownEnd < text.size() && shownEnd > 0 && (static_cast<unsigned char>(text[shownEnd]) & 0xC0) == 0x80)
        --shownEnd; // never cut a UTF-8 character in two
    const std::string_view shown = text.substr(0, shownEnd);
    // The import stores the file's bytes as UTF-8 text, so they are shown that way.
    m_ui->plainTextEdit->setPlainText(QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size())));
    // The byte limit cut the text inside the first lines, so the label counts bytes. If only the
    // line limit applied it counts lines, and a file shown whole keeps the label it has.
    if (shownEnd < end)
        m_ui->label_preview_Input->setText(QStringLiteral("Input (the first %1 of %2 bytes)").arg(shownEnd).arg(text.size()));
    else if (shownEnd < text.size())
        m_ui->label_preview_Input->setText(QStringLiteral("Input (the first %1 of %2 lines)").arg(kPreviewLines).arg(lines));
}

void QImportDialog::checkInput()
{
    // The skip count and the dialect go in before the selection, as in dataChanged(), so the first
    // note and mapping offer describe the file under the settings on screen.
    m_pParser->SetSkip(static_cast<unsigned long>(std::max(m_ui->spinBox_rowSkip->value(), 0)));
    m_pParser->SetTrim(false);
    m_pParser->SetDialect(GetDialect());
    const unsigned long fields = m_pParser->SetRecordSizeToMax();
    UpdateSelectionNote(fields);
    UpdateMappingOffer(fields);
    // The count covers the selected records, after the skipped rows. The message belongs to the
    // parent window because this runs inside setupUi(), before the dialog is shown.
    if (m_pParser->GetRecordCount() < 2)
        Prompts::Get().Information(parentWidget(),
                                   QStringLiteral("Only one line detected in the file! Maybe this is not a CSV File?"));
}

// Serves all setting widgets alike: it does not ask which one changed but selects the records
// again and rebuilds note, mapping offer and preview from the current state.
void QImportDialog::dataChanged()
{
    for (size_t i = 0; i < m_PropertyChecks.size(); ++i)
        m_ColumnSpins[i]->setEnabled(m_PropertyChecks[i]->isChecked());

    m_ui->listWidget_preview->clear();
    CSFParser& parser = *m_pParser;
    parser.SetSkip(static_cast<unsigned long>(std::max(m_ui->spinBox_rowSkip->value(), 0)));
    parser.SetTrim(m_ui->checkBox_remWhitespace->isChecked());
    parser.SetDialect(GetDialect());
    // Selecting again is needed on each change, because the skip count and the dialect decide
    // which records there are. The returned field count also picks the saved mapping to offer.
    const unsigned long fields = parser.SetRecordSizeToMax();
    UpdateSelectionNote(fields);
    UpdateMappingOffer(fields);
    const unsigned long count = parser.GetRecordCount();
    // Only the preview is limited; `count` keeps the full number for the label below.
    const unsigned long shown = std::min<unsigned long>(count, kPreviewLines);
    QStringList rows;
    for (unsigned long r = 0; r < shown; ++r) {
        const CSFParser::Record& record = parser.GetRecord(r);
        QString text;
        for (size_t p = 0; p < m_PropertyChecks.size() && p < m_Properties.size(); ++p) {
            if (!m_PropertyChecks[p]->isChecked())
                continue;
            // A column beyond the record shows no pair, as the import then uses the property's default.
            const size_t column = static_cast<size_t>(m_ColumnSpins[p]->value() - 1);
            // With the box at 4 and a record of three fields, column is 3 and the pair is left
            // out.
            if (column >= record.size())
                continue;
            if (!text.isEmpty())
                text += QLatin1Char(' ');
            text += FromUtf8(m_Properties[p]) + QStringLiteral("=\"") + PreviewField(record[column]) + QLatin1Char('"');
        }
        // A record without any pair adds no row, so the list stays empty while no property is
        // checked.
        if (!text.isEmpty())
            rows << text;
    }
    m_ui->listWidget_preview->addItems(rows);
    m_ui->label_preview_Output->setText(count > shown ? QStringLiteral("Output (the first %1 of %2 records)").arg(shown).arg(count)
                                          : QStringLiteral("Output"));
}

void QImportDialog::UpdateSelectionNote(unsigned long fields)
{
    const CSFParser& p = *m_pParser;
    const unsigned long total = p.GetTotalRecordCount();
    // Limited to the total because these numbers are unsigned: skipping 5 rows of a file with 3
    // records would otherwise make the subtraction below wrap around.
    const unsigned long skipped =
        std::min<unsigned long>(static_cast<unsigned long>(std::max(m_ui->spinBox_rowSkip->value(), 0)), total);
    const unsigned long selected = p.GetRecordCount();
    // What is neither skipped nor selected is reported as too long. With 10 records, 1 skipped and
    // 8 selected, 1 is left, and the note ends in "1 has more fields and will not be imported".
    const unsigned long longer = total - skipped - selected;
    QString text =
        QStringLiteral("%1 %2; ").arg(total).arg(total == 1 ? QStringLiteral("record") : QStringLiteral("records"));
    if (skipped != 0)
        text += QStringLiteral("%1 skipped (Skip Rows), ").arg(skipped);
    if (selected == 0)
        text += QStringLiteral("none selected");
    else
        text += QStringLiteral("%1 selected (the lines with %2 %3)")
                    .arg(selected)
                    .arg(fields)
                    .arg(fields == 1 ? QStringLiteral("field") : QStringLiteral("fields"));
    if (longer != 0)
        text += QStringLiteral(", %1 %2 more fields and will not be imported")
                    .arg(longer)
                    .arg(longer == 1 ? QStringLiteral("has") : QStringLiteral("have"));
    // Only a hint: the dialect is not switched by itself, and the line disappears once the quoted
    // dialect is chosen.
    if (m_bLooksQuoted && GetDialect() == CSFParser::Dialect::BackslashEscapes)
        text += QStringLiteral("\nThe file looks like a spreadsheet CSV (quoted fields with commas or doubled quotes): "
                               "choose \"Quoted fields (spreadsheet CSV, RFC 4180)\" to read it that way.");
    m_ui->label_selection_note->setText(text);
    // Starting from a fresh palette takes the warning colour away again when a later setting
    // leaves no record out.
    QPalette palette;
    if (longer != 0)
        palette.setColor(QPalette::WindowText, QColor(0xB0, 0x3A, 0x00));
    m_ui->label_selection_note->setPalette(palette);
}

// Builds the settings key from the names in their order and the field count, so the same names in
// another order, or a file with another number of fields, have their own mapping. Percent-encoding
// keeps separators out of the key: "Room/Floor" with its line feed becomes "Room%2FFloor%0A".
QString QImportDialog::MappingKey(unsigned long columns) const
{
    QString kind;
    for (const std::string& p : m_Properties)
        kind += FromUtf8(p) + QLatin1Char('\n');
    // One key segment whatever the property names hold.
    return EditorSettings::Keys::ImportMapping(QString::fromLatin1(QUrl::toPercentEncoding(kind)),
                                               static_cast<int>(columns));
}

void QImportDialog::UpdateMappingOffer(unsigned long columns)
{
    // Kept for okPressed(), which must save under the field count that was last selected.
    m_Columns = columns;
    m_OfferedChoices.clear();
    const QStringList saved = EditorSettings::Store().value(MappingKey(columns)).toStringList();
    QStringList pairs;
    bool any = false;
    // A missing entry reads as an empty list and fails this test, as does one saved for another
    // number of properties.
    if (static_cast<size_t>(saved.size()) == m_Properties.size()) {
        for (qsizetype i = 0; i < saved.size(); ++i) {
            bool ok = false;
            const int column = saved[i].toInt(&ok);
            // One unusable number discards the whole mapping, since a partly restored one could
            // pass for a complete one.
            if (!ok || column < -1 || column >= 99) {
                m_OfferedChoices.clear();
                break;
            }
            // Saved columns count from 0 and the button text from 1. For properties A, B and C, a
            // saved 0, -1, 3 is offered as "A = column 1, C = column 4".
            m_OfferedChoices.push_back(column);
            if (column >= 0) {
                any = true;
                pairs << QStringLiteral("%1 = column %2")
                             .arg(FromUtf8(m_Properties[static_cast<size_t>(i)]))
                             .arg(column + 1);
            }
        }
    }
    // Clearing the choices together with hiding the button keeps useLastMapping() from applying an
    // offer made for other settings.
    if (!any || m_OfferedChoices.size() != m_Properties.size()) {
        m_OfferedChoices.clear();
        m_pLastMapping->hide();
        return;
    }
    m_pLastMapping->setText(
        QStringLiteral("Use the mapping of the last import: %1").arg(pairs.join(QStringLiteral(", "))));
    m_pLastMapping->show();
}

void QImportDialog::useLastMapping()
{
    if (m_OfferedChoices.size() != m_PropertyChecks.size())
        return;
    for (size_t i = 0; i < m_PropertyChecks.size(); ++i) {
        // Without the blockers each box set here would run dataChanged(), which refills
        // m_OfferedChoices while this loop reads it and previews half a mapping. The single call
        // after the loop does that work once.
        const QSignalBlocker checkBlock(m_PropertyChecks[i]);
        const QSignalBlocker spinBlock(m_ColumnSpins[i]);
        m_PropertyChecks[i]->setChecked(m_OfferedChoices[i] >= 0);
        // An unmapped property keeps the column its box had; only its check mark goes.
        if (m_OfferedChoices[i] >= 0)
            m_ColumnSpins[i]->setValue(m_OfferedChoices[i] + 1);
    }
    dataChanged();
}

void QImportDialog::okPressed()
{
    // Remembered for the next file of this kind with as many fields.
    const std::vector<int> choices = GetChoices();
    // A mapping with nothing checked is not saved, so it cannot replace a useful earlier one.
    if (std::any_of(choices.begin(), choices.end(), [](int c) { return c >= 0; })) {
        QStringList saved;
        for (int c : choices)
            saved << QString::number(c);
        EditorSettings::Store().setValue(MappingKey(m_Columns), saved);
    }
    accept();
}

void QImportDialog::cancelPressed()
{
    // Emptied before the dialog closes, so that GetFilename() and GetChoices() return nothing
    // after "Cancel".
    m_Properties.clear();
    m_FileName.clear();
    reject();
}
