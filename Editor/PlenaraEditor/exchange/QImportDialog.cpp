#include "QImportDialog.h"

#include "CSFParser.h"
#include "PlenaraAssert.h"
#include "Prompts.h"

#include <QCheckBox>
#include <QFile>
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

#include <sstream>

namespace {
QString FromUtf8(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The same parse the import will make of the file, on the bytes the dialog read.
CSFParser Parse(const QByteArray& content, int skip, bool trim)
{
    std::istringstream in(content.toStdString());
    CSFParser parser(in, static_cast<unsigned long>(skip < 0 ? 0 : skip), trim);
    parser.SetRecordSizeToMax();
    return parser;
}
} // namespace

QImportDialog::QImportDialog(const std::vector<std::string>& properties, QWidget* parent)
    : QDialog(parent), m_Properties(properties)
{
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

    QFile file(m_FileName);
    if (file.open(QIODevice::ReadOnly))
        m_Content = file.readAll();
    // The raw view stops at a NUL byte (a binary file is no CSV file anyway). The import stores the file's bytes as
    // UTF-8 text, so they are shown that way.
    const qsizetype nul = m_Content.indexOf('\0');
    m_pInputView->setPlainText(QString::fromUtf8(nul < 0 ? m_Content : m_Content.left(nul)));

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

void QImportDialog::checkInput()
{
    const CSFParser parser = Parse(m_Content, m_pRowSkipSpin->value(), false);
    if (parser.GetRecordCount() < 2)
        Prompts::Get().Information(parentWidget(),
                                   QStringLiteral("Only one line detected in the file! Maybe this is not a CSV File?"));
}

void QImportDialog::dataChanged()
{
    for (size_t i = 0; i < m_PropertyChecks.size(); ++i)
        m_ColumnSpins[i]->setEnabled(m_PropertyChecks[i]->isChecked());

    m_pOutputList->clear();
    const CSFParser parser = Parse(m_Content, m_pRowSkipSpin->value(), m_pRemoveWhitespaceCheck->isChecked());
    for (unsigned long r = 0; r < parser.GetRecordCount(); ++r) {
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
            text += FromUtf8(m_Properties[p]) + QStringLiteral("=\"") + FromUtf8(record[column]) + QLatin1Char('"');
        }
        if (!text.isEmpty())
            m_pOutputList->addItem(text);
    }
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
