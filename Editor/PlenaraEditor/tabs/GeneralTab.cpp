/*
 * Ties one form to the conference's general fields in both directions. UpdateGeneralUI copies the
 * database into the widgets, and generalDataChanged copies all widgets back after a user edit. The
 * form must therefore be filled before the first edit, or the untouched widgets would overwrite
 * stored values.
 */
#include "tabs/GeneralTab.h"

#include "ConferenceDB.h"
#include "EditorContext.h"
#include "Utf8.h"
#include "exchange/ScheduleExportDB.h"
#include "ui_GeneralTab.h"

#include <QPushButton>
#include <QTabWidget>

GeneralTab::GeneralTab(EditorContext& ctx, QTabWidget* tabs)
    : QWidget(tabs), m_Ctx(ctx), m_ui(std::make_unique<Ui::GeneralTab>())
{
    m_ui->setupUi(this);
    for (QLineEdit* e : {m_ui->m_ConfNameEdit, m_ui->m_ShortNameEdit, m_ui->m_ContactEmailEdit, m_ui->m_WebUrlEdit,
                         m_ui->m_NewsUrlEdit, m_ui->m_TwitterNameEdit}) {
        // Slots run in the order they were connected, so the context hears of the edit before
        // generalDataChanged stores it.
        connect(e, &QLineEdit::textEdited, &m_Ctx, &EditorContext::conferenceDataChanged);
        connect(e, &QLineEdit::textEdited, this, &GeneralTab::generalDataChanged);
    }
    connect(m_ui->m_SupportsSessionMails, &QCheckBox::clicked, &m_Ctx, &EditorContext::conferenceDataChanged);
    connect(m_ui->m_SupportsSessionMails, &QCheckBox::clicked, this, &GeneralTab::generalDataChanged);

    connect(m_ui->m_ExportButton, &QPushButton::clicked, this, [this] { scheduleExportDB(m_Ctx); });

    // The page title comes from the form, so this has to follow setupUi.
    tabs->addTab(this, windowTitle());
    m_Ctx.Operations().UpdateGeneralUI = [this] { UpdateGeneralUI(); };
}

// Defined here because the unique_ptr needs the complete Ui::GeneralTab to delete it, and the
// header only declares that class.
GeneralTab::~GeneralTab() = default;

void GeneralTab::UpdateGeneralUI()
{
    const ConferenceDB* db = m_Ctx.GetDB();
    m_ui->m_ConfNameEdit->setText(FromUtf8(db->m_Name));
    m_ui->m_ShortNameEdit->setText(FromUtf8(db->m_ShortName));
    m_ui->m_ContactEmailEdit->setText(FromUtf8(db->m_ContactEmail));
    m_ui->m_WebUrlEdit->setText(FromUtf8(db->m_WebpageURL));
    m_ui->m_NewsUrlEdit->setText(FromUtf8(db->m_NewsURL));
    m_ui->m_TwitterNameEdit->setText(FromUtf8(db->m_TwitterTag));
    m_ui->m_SupportsSessionMails->setChecked(db->m_bSessionMails);
}

// Needs an open database. A new field belongs here, in UpdateGeneralUI and among the constructor's
// connections.
void GeneralTab::generalDataChanged()
{
    ConferenceDB* db = m_Ctx.GetDB();
    db->m_Name = ToUtf8(m_ui->m_ConfNameEdit->text());
    db->m_ShortName = ToUtf8(m_ui->m_ShortNameEdit->text());
    db->m_ContactEmail = ToUtf8(m_ui->m_ContactEmailEdit->text());
    db->m_WebpageURL = ToUtf8(m_ui->m_WebUrlEdit->text());
    db->m_NewsURL = ToUtf8(m_ui->m_NewsUrlEdit->text());
    db->m_TwitterTag = ToUtf8(m_ui->m_TwitterNameEdit->text());
    db->m_bSessionMails = m_ui->m_SupportsSessionMails->isChecked();
}
