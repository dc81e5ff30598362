#include "exchange/QImportDialog.h"

#include "CSFParser.h"
#include "PlenaraAssert.h"
#include "Prompts.h"
#include "Utf8.h"
#include "ui_QImportDialog.h"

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

QImportDialog::~QImportDialog() = default;

std::string QImportDialog::GetFilename() const
{
    return ToUtf8(m_FileName);
}

int QImportDialog::GetOffset() const
{
    return m_ui ? m_ui->spinBox_rowSkip->value() : 0;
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
    return m_ui && m_ui->checkBox_remWhitespace->isChecked();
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
        const int row = static_cast<int>(i) + 1;
        auto* check = new QCheckBox(FromUtf8(m_Properties[i]), m_ui->groupBox_setup);
        check->setObjectName(QStringLiteral("checkBox_setup_%1").arg(i));
        m_ui->gridLayout_setup->addWidget(check, row, 0);
        auto* spin = new QSpinBox(m_ui->groupBox_setup);
        spin->setObjectName(QStringLiteral("spinBox_setup_%1").arg(i));
        spin->setRange(1, 99);
        spin->setValue(1);
        // Every column box starts enabled; the first change of a setting enables exactly the checked ones.
        m_ui->gridLayout_setup->addWidget(spin, row, 1);
        m_PropertyChecks.push_back(check);
        m_ColumnSpins.push_back(spin);
    }

    QFile file(m_FileName);
    if (file.open(QIODevice::ReadOnly))
        m_Content = file.readAll();
    // The raw view stops at a NUL byte (a binary file is no CSV file anyway). The import stores the file's bytes as
    // UTF-8 text, so they are shown that way.
    const qsizetype nul = m_Content.indexOf('\0');
    m_ui->plainTextEdit->setPlainText(QString::fromUtf8(nul < 0 ? m_Content : m_Content.left(nul)));

    for (size_t i = 0; i < m_Properties.size(); ++i) {
        connect(m_PropertyChecks[i], &QCheckBox::stateChanged, this, &QImportDialog::dataChanged);
        connect(m_ColumnSpins[i], &QSpinBox::valueChanged, this, &QImportDialog::dataChanged);
    }
    connect(m_ui->spinBox_rowSkip, &QSpinBox::valueChanged, this, &QImportDialog::dataChanged);
    connect(m_ui->checkBox_remWhitespace, &QCheckBox::stateChanged, this, &QImportDialog::dataChanged);
    connect(m_ui->pushButton_OK, &QPushButton::clicked, this, &QImportDialog::okPressed);
    connect(m_ui->pushButton_Cancel, &QPushButton::clicked, this, &QImportDialog::cancelPressed);

    checkInput();
}

void QImportDialog::checkInput()
{
    const CSFParser parser = Parse(m_Content, m_ui->spinBox_rowSkip->value(), false);
    if (parser.GetRecordCount() < 2)
        Prompts::Get().Information(parentWidget(),
                                   QStringLiteral("Only one line detected in the file! Maybe this is not a CSV File?"));
}

void QImportDialog::dataChanged()
{
    for (size_t i = 0; i < m_PropertyChecks.size(); ++i)
        m_ColumnSpins[i]->setEnabled(m_PropertyChecks[i]->isChecked());

    m_ui->listWidget_preview->clear();
    const CSFParser parser =
        Parse(m_Content, m_ui->spinBox_rowSkip->value(), m_ui->checkBox_remWhitespace->isChecked());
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
            m_ui->listWidget_preview->addItem(text);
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
