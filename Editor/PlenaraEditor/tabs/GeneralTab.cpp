/*
 * Ties one form to the conference's own fields in both directions. A user's edit runs
 * generalDataChanged, which compares the whole form with the database and hands the differences to
 * the context as one batch; the context's changed signal then leads back to UpdateGeneralUI, which
 * shows what is stored.
 */
#include "tabs/GeneralTab.h"

#include "ConferenceDB.h"
#include "EditorContext.h"
#include "Utf8.h"
#include "exchange/ScheduleExportDB.h"
#include "ui_GeneralTab.h"

#include <QPushButton>
#include <QTabWidget>

#include <utility>

GeneralTab::GeneralTab(EditorContext& ctx, QTabWidget* tabs)
    : QWidget(tabs), m_Ctx(ctx), m_ui(std::make_unique<Ui::GeneralTab>())
{
    m_ui->setupUi(this);
    for (QLineEdit* e : {m_ui->m_ConfNameEdit, m_ui->m_ShortNameEdit, m_ui->m_ContactEmailEdit, m_ui->m_WebUrlEdit,
                         m_ui->m_NewsUrlEdit, m_ui->m_TwitterNameEdit})
        connect(e, &QLineEdit::textEdited, this, &GeneralTab::generalDataChanged);
    // Not toggled, which setChecked in UpdateGeneralUI would also emit, running the write-back
    // from inside a refresh.
    connect(m_ui->m_SupportsSessionMails, &QCheckBox::clicked, this, &GeneralTab::generalDataChanged);
    // The tab shows the conference's own fields: it follows every change of them, its own included (where the
    // field already shows the value, it is left alone, cursor and all).
    connect(&m_Ctx, &EditorContext::changed, this, [this](const ChangeScope& scope) {
        if (scope.Touches(EntryTable::General))
            UpdateGeneralUI();
    });

    connect(m_ui->m_ExportButton, &QPushButton::clicked, this, [this] { scheduleExportDB(m_Ctx); });

    // Must follow setupUi, which gives the page the title used here as the tab's caption.
    tabs->addTab(this, windowTitle());
    m_Ctx.Operations().UpdateGeneralUI = [this] { UpdateGeneralUI(); };
}

// Defined here because unique_ptr needs the complete Ui::GeneralTab to delete it, and the header
// only declares that class.
GeneralTab::~GeneralTab() = default;

void GeneralTab::UpdateGeneralUI()
{
    const ConferenceDB* db = m_Ctx.GetDB();
    // The element type is deduced from the first pair alone, so every further row must fit a line
    // edit pointer and a string pointer.
    for (const auto& [edit, text] : {std::pair{m_ui->m_ConfNameEdit, &db->m_Name},
                                     {m_ui->m_ShortNameEdit, &db->m_ShortName},
                                     {m_ui->m_ContactEmailEdit, &db->m_ContactEmail},
                                     {m_ui->m_WebUrlEdit, &db->m_WebpageURL},
                                     {m_ui->m_NewsUrlEdit, &db->m_NewsURL},
                                     {m_ui->m_TwitterNameEdit, &db->m_TwitterTag}}) {
        const QString value = FromUtf8(*text);
        // setText would move the cursor to the end: after typing "x" into the middle of "ab", the
        // next letter would land behind "axb".
        if (edit->text() != value)
            edit->setText(value);
    }
    m_ui->m_SupportsSessionMails->setChecked(db->m_bSessionMails);
}

void GeneralTab::generalDataChanged()
{
    const ConferenceDB* db = m_Ctx.GetDB();
    ChangeBatch batch;
    // Adds a change only where the UTF-8 text differs, old value before new: editing the name "A"
    // to "AB" records that one field and none of the untouched ones.
    auto set = [&](EntryField field, const std::string& now, const QString& shown) {
        const std::string value = ToUtf8(shown);
        if (value != now)
            batch.Add(FieldChange{field, 0, now, value});
    };
    set(EntryField::ConferenceName, db->m_Name, m_ui->m_ConfNameEdit->text());
    set(EntryField::ConferenceShortName, db->m_ShortName, m_ui->m_ShortNameEdit->text());
    set(EntryField::ConferenceContactEmail, db->m_ContactEmail, m_ui->m_ContactEmailEdit->text());
    set(EntryField::ConferenceWebpageURL, db->m_WebpageURL, m_ui->m_WebUrlEdit->text());
    set(EntryField::ConferenceNewsURL, db->m_NewsURL, m_ui->m_NewsUrlEdit->text());
    set(EntryField::ConferenceTwitterTag, db->m_TwitterTag, m_ui->m_TwitterNameEdit->text());
    const bool mails = m_ui->m_SupportsSessionMails->isChecked();
    if (mails != db->m_bSessionMails)
        batch.Add(FieldChange{EntryField::ConferenceSessionMails, 0, db->m_bSessionMails, mails});
    m_Ctx.Apply(batch);
}
