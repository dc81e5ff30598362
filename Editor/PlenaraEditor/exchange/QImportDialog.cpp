#include "QImportDialog.h"

#include "CSFParser.h"
#include "PlenaraAssert.h"
#include "Prompts.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QString FromUtf8(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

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
    size_t lines = 0;
    endOfLimit = t.size();
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '\n' || t[i] == '\r') {
            if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n')
                ++i;
            if (++lines == limit)
                endOfLimit = i + 1;
        }
    }
    if (!t.empty() && t.back() != '\n' && t.back() != '\r')
        ++lines;
    return lines;
}
} // namespace

QImportDialog::QImportDialog(const std::vector<std::string>& properties, QWidget* parent)
    : QDialog(parent), m_Properties(properties)
{
}

QImportDialog::~QImportDialog() = default;

std::unique_ptr<CSFParser> QImportDialog::TakeParser()
{
    return std::move(m_pParser);
}

std::string QImportDialog::GetFilename() const
{
    return m_FileName.toStdString();
}

int QImportDialog::GetOffset() const
{
    return m_pRowSkipSpin ? m_pRowSkipSpin->value() : 0;
}

std::vector<int> QImportDialog::GetChoices() const
{
    std::vector<int> choices;
    for (size_t i = 0; i < m_Properties.size(); ++i) {
        const bool mapped = i < m_PropertyChecks.size() && m_PropertyChecks[i]->isChecked();
        choices.push_back(mapped ? m_ColumnSpins[i]->value() - 1 : -1);
    }
    return choices;
}

bool QImportDialog::RemoveWhitespaces() const
{
    return m_pRemoveWhitespaceCheck && m_pRemoveWhitespaceCheck->isChecked();
}

int QImportDialog::exec()
{
    m_FileName = Prompts::Get().GetOpenFileName(this, QStringLiteral("Please select a CSV-file"), QString(),
                                                QStringLiteral("Comma seperated value file (*.csv *.txt)"));
    if (m_FileName.isEmpty())
        return 0;
    // Read once, here; the preview, the check and the import all use these bytes.
    m_pParser = std::make_unique<CSFParser>(m_FileName.toStdString(), 0, false);
    if (!CSFParser::LooksLikeText(m_pParser->GetText())) {
        m_pParser.reset();
        Prompts::Get().Warning(parentWidget(), QStringLiteral("The file %1 is not a text file (it holds binary data). "
                                                              "Nothing is imported.")
                                                   .arg(m_FileName));
        return 0;
    }
    setupUi();
    return Prompts::Get().RunDialog(*this) == QDialog::Accepted ? 1 : 0;
}

void QImportDialog::setupUi()
{
    PLENARA_ASSERT(!m_pVerticalLayout); // one dialog per import

    setWindowTitle(QStringLiteral("Import Window"));
    resize(500, 500);
    m_pVerticalLayout = new QVBoxLayout(this);
    m_pVerticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_pVerticalLayout->setSpacing(6);
    m_pVerticalLayout->setContentsMargins(11, 11, 11, 11);

    m_pPreviewBox = new QGroupBox(QStringLiteral("Preview"), this);
    m_pPreviewBox->setObjectName(QStringLiteral("groupBox_preview"));
    m_pPreviewLayout = new QGridLayout(m_pPreviewBox);
    m_pPreviewLayout->setObjectName(QStringLiteral("gridLayout"));
    m_pPreviewLayout->setSpacing(6);
    m_pPreviewLayout->setContentsMargins(11, 11, 11, 11);

    m_pInputLabel = new QLabel(QStringLiteral("Input"), m_pPreviewBox);
    m_pInputLabel->setObjectName(QStringLiteral("label_preview_Input"));
    m_pPreviewLayout->addWidget(m_pInputLabel, 0, 0, 1, 2);
    m_pInputView = new QPlainTextEdit(m_pPreviewBox);
    m_pInputView->setObjectName(QStringLiteral("plainTextEdit"));
    m_pInputView->setReadOnly(true);
    // Columns of a CSV file line up only in a fixed-width font, and long lines stay lines.
    m_pInputView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_pInputView->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A long property list must not squeeze the file and the preview to a line each: the dialog grows instead.
    m_pInputView->setMinimumHeight(6 * m_pInputView->fontMetrics().lineSpacing());
    m_pPreviewLayout->addWidget(m_pInputView, 1, 0, 1, 2);
    m_pOutputLabel = new QLabel(QStringLiteral("Output"), m_pPreviewBox);
    m_pOutputLabel->setObjectName(QStringLiteral("label_preview_Output"));
    m_pPreviewLayout->addWidget(m_pOutputLabel, 2, 0, 1, 2);
    m_pOutputList = new QListWidget(m_pPreviewBox);
    m_pOutputList->setObjectName(QStringLiteral("listWidget_preview"));
    m_pOutputList->setMinimumHeight(6 * m_pOutputList->fontMetrics().lineSpacing());
    m_pPreviewLayout->addWidget(m_pOutputList, 3, 0, 1, 2);
    m_pRowSkipLabel = new QLabel(QStringLiteral("Skip Rows"), m_pPreviewBox);
    m_pRowSkipLabel->setObjectName(QStringLiteral("label_rowSkip"));
    m_pPreviewLayout->addWidget(m_pRowSkipLabel, 4, 0, 1, 2);
    m_pRowSkipSpin = new QSpinBox(m_pPreviewBox);
    m_pRowSkipSpin->setObjectName(QStringLiteral("spinBox_rowSkip"));
    m_pRowSkipSpin->setRange(0, 99999);
    m_pRowSkipSpin->setValue(0);
    m_pPreviewLayout->addWidget(m_pRowSkipSpin, 5, 0);
    m_pRemoveWhitespaceCheck = new QCheckBox(QStringLiteral("Remove leading and trailing whitespaces"), m_pPreviewBox);
    m_pRemoveWhitespaceCheck->setObjectName(QStringLiteral("checkBox_remWhitespace"));
    m_pPreviewLayout->addWidget(m_pRemoveWhitespaceCheck, 5, 1);
    m_pVerticalLayout->addWidget(m_pPreviewBox);

    m_pSetupBox = new QGroupBox(QStringLiteral("Setup"), this);
    m_pSetupBox->setObjectName(QStringLiteral("groupBox_setup"));
    m_pSetupLayout = new QGridLayout(m_pSetupBox);
    m_pSetupLayout->setObjectName(QStringLiteral("gridLayout_setup"));
    m_pSetupLayout->setSpacing(6);
    m_pSetupLayout->setContentsMargins(11, 11, 11, 11);
    auto* propertyHeader = new QLabel(QStringLiteral("Property"), m_pSetupBox);
    propertyHeader->setObjectName(QStringLiteral("label_property"));
    m_pSetupLayout->addWidget(propertyHeader, 0, 0);
    auto* columnHeader = new QLabel(QStringLiteral("Column in CSV-File"), m_pSetupBox);
    columnHeader->setObjectName(QStringLiteral("label_column"));
    m_pSetupLayout->addWidget(columnHeader, 0, 1);
    for (size_t i = 0; i < m_Properties.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        auto* check = new QCheckBox(FromUtf8(m_Properties[i]), m_pSetupBox);
        check->setObjectName(QStringLiteral("checkBox_setup_%1").arg(i));
        m_pSetupLayout->addWidget(check, row, 0);
        auto* spin = new QSpinBox(m_pSetupBox);
        spin->setObjectName(QStringLiteral("spinBox_setup_%1").arg(i));
        spin->setRange(1, 99);
        spin->setValue(1);
        // Every column box starts enabled; the first change of a setting enables exactly the checked ones.
        m_pSetupLayout->addWidget(spin, row, 1);
        m_PropertyChecks.push_back(check);
        m_ColumnSpins.push_back(spin);
    }
    m_pVerticalLayout->addWidget(m_pSetupBox);

    m_pButtonFrame = new QFrame(this);
    m_pButtonFrame->setObjectName(QStringLiteral("frame_btn"));
    m_pButtonFrame->setFrameShape(QFrame::NoFrame);
    m_pButtonFrame->setLineWidth(0);
    m_pButtonLayout = new QHBoxLayout(m_pButtonFrame);
    m_pButtonLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_pButtonLayout->setSpacing(6);
    m_pButtonLayout->setContentsMargins(11, 11, 11, 11);
    m_pButtonLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pOkButton = new QPushButton(QStringLiteral("OK"), m_pButtonFrame);
    m_pOkButton->setObjectName(QStringLiteral("pushButton_OK"));
    m_pOkButton->setDefault(true);
    m_pButtonLayout->addWidget(m_pOkButton);
    m_pCancelButton = new QPushButton(QStringLiteral("Cancel"), m_pButtonFrame);
    m_pCancelButton->setObjectName(QStringLiteral("pushButton_Cancel"));
    m_pButtonLayout->addWidget(m_pCancelButton);
    m_pVerticalLayout->addWidget(m_pButtonFrame);

    showRawText();

    for (size_t i = 0; i < m_Properties.size(); ++i) {
        connect(m_PropertyChecks[i], &QCheckBox::stateChanged, this, &QImportDialog::dataChanged);
        connect(m_ColumnSpins[i], &QSpinBox::valueChanged, this, &QImportDialog::dataChanged);
    }
    connect(m_pRowSkipSpin, &QSpinBox::valueChanged, this, &QImportDialog::dataChanged);
    connect(m_pRemoveWhitespaceCheck, &QCheckBox::stateChanged, this, &QImportDialog::dataChanged);
    connect(m_pOkButton, &QPushButton::clicked, this, &QImportDialog::okPressed);
    connect(m_pCancelButton, &QPushButton::clicked, this, &QImportDialog::cancelPressed);

    checkInput();
}

void QImportDialog::showRawText()
{
    // Only the first lines, and not too many bytes of them: the file may be huge or one endless line.
    const std::string_view text = m_pParser->GetText();
    size_t end = 0;
    const size_t lines = CountLines(text, kPreviewLines, end);
    size_t shownEnd = std::min(end, kRawViewBytes);
    while (shownEnd < text.size() && shownEnd > 0 && (static_cast<unsigned char>(text[shownEnd]) & 0xC0) == 0x80)
        --shownEnd; // never cut a UTF-8 character in two
    const std::string_view shown = text.substr(0, shownEnd);
    // The import stores the file's bytes as UTF-8 text, so they are shown that way.
    m_pInputView->setPlainText(QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size())));
    if (shownEnd < end)
        m_pInputLabel->setText(QStringLiteral("Input (the first %1 of %2 bytes)").arg(shownEnd).arg(text.size()));
    else if (shownEnd < text.size())
        m_pInputLabel->setText(QStringLiteral("Input (the first %1 of %2 lines)").arg(kPreviewLines).arg(lines));
}

void QImportDialog::checkInput()
{
    m_pParser->SetSkip(static_cast<unsigned long>(std::max(m_pRowSkipSpin->value(), 0)));
    m_pParser->SetTrim(false);
    m_pParser->SetRecordSizeToMax();
    if (m_pParser->GetRecordCount() < 2)
        Prompts::Get().Information(parentWidget(),
                                   QStringLiteral("Only one line detected in the file! Maybe this is not a CSV File?"));
}

void QImportDialog::dataChanged()
{
    for (size_t i = 0; i < m_PropertyChecks.size(); ++i)
        m_ColumnSpins[i]->setEnabled(m_PropertyChecks[i]->isChecked());

    m_pOutputList->clear();
    CSFParser& parser = *m_pParser;
    parser.SetSkip(static_cast<unsigned long>(std::max(m_pRowSkipSpin->value(), 0)));
    parser.SetTrim(m_pRemoveWhitespaceCheck->isChecked());
    parser.SetRecordSizeToMax();
    const unsigned long count = parser.GetRecordCount();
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
            if (column >= record.size())
                continue;
            if (!text.isEmpty())
                text += QLatin1Char(' ');
            text += FromUtf8(m_Properties[p]) + QStringLiteral("=\"") + PreviewField(record[column]) + QLatin1Char('"');
        }
        if (!text.isEmpty())
            rows << text;
    }
    m_pOutputList->addItems(rows);
    m_pOutputLabel->setText(count > shown ? QStringLiteral("Output (the first %1 of %2 records)").arg(shown).arg(count)
                                          : QStringLiteral("Output"));
}

void QImportDialog::okPressed()
{
    accept();
}

void QImportDialog::cancelPressed()
{
    m_Properties.clear();
    m_FileName.clear();
    reject();
}
