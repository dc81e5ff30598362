#include "GeneralTab.h"

#include "ConferenceDB.h"
#include "EditorContext.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QTabWidget>

namespace {
std::string ToUtf8(const QString& s)
{
    return s.toUtf8().toStdString();
}

QString FromUtf8(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
} // namespace

GeneralTab::GeneralTab(EditorContext& ctx, QTabWidget* tabs) : QWidget(tabs), m_Ctx(ctx)
{
    setObjectName(QStringLiteral("m_tabGeneral"));
    m_gridLayoutGeneral = new QGridLayout(this);
    m_gridLayoutGeneral->setObjectName(QStringLiteral("m_gridLayoutGeneral"));
    m_gridLayoutGeneral->setSpacing(6);
    m_gridLayoutGeneral->setContentsMargins(0, 0, 0, 0);

    m_ConfNameEdit = AddEdit(0, "m_ConfNameLabel", "Conference Name", "m_ConfNameEdit");
    m_ShortNameEdit = AddEdit(1, "m_ShortNameLabel", "Short Name", "m_ShortNameEdit");
    m_ContactEmailEdit = AddEdit(2, "m_ContactEmailLabel", "Contact Email", "m_ContactEmailEdit");
    m_WebUrlEdit = AddEdit(3, "m_WebUrlLabel", "Webpage URL", "m_WebUrlEdit");
    m_NewsUrlEdit = AddEdit(4, "m_NewsUrlLabel", "News URL", "m_NewsUrlEdit");
    m_TwitterNameEdit = AddEdit(5, "m_TwitterNameLabel", "Twitter Name/Tag", "m_TwitterNameEdit");

    m_SupportsSessionMails = new QCheckBox(QStringLiteral("Conference supports Emails to Session Chairs"), this);
    m_SupportsSessionMails->setObjectName(QStringLiteral("m_SupportsSessionMails"));
    m_SupportsSessionMails->setChecked(true);
    m_gridLayoutGeneral->addWidget(m_SupportsSessionMails, 6, 2);
    m_gridLayoutGeneral->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 7, 2);

    for (QLineEdit* e :
         {m_ConfNameEdit, m_ShortNameEdit, m_ContactEmailEdit, m_WebUrlEdit, m_NewsUrlEdit, m_TwitterNameEdit}) {
        connect(e, &QLineEdit::textEdited, &m_Ctx, &EditorContext::conferenceDataChanged);
        connect(e, &QLineEdit::textEdited, this, &GeneralTab::generalDataChanged);
    }
    connect(m_SupportsSessionMails, &QCheckBox::clicked, &m_Ctx, &EditorContext::conferenceDataChanged);
    connect(m_SupportsSessionMails, &QCheckBox::clicked, this, &GeneralTab::generalDataChanged);

    tabs->addTab(this, QStringLiteral("General"));
    m_Ctx.Operations().UpdateGeneralUI = [this] { UpdateGeneralUI(); };
}

QLineEdit* GeneralTab::AddEdit(int row, const char* labelName, const char* label, const char* editName)
{
    auto* l = new QLabel(QString::fromLatin1(label), this);
    l->setObjectName(QString::fromLatin1(labelName));
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(editName));
    l->setBuddy(e);
    m_gridLayoutGeneral->addWidget(l, row, 0);
    m_gridLayoutGeneral->addWidget(e, row, 2);
    return e;
}

void GeneralTab::UpdateGeneralUI()
{
    const ConferenceDB* db = m_Ctx.GetDB();
    m_ConfNameEdit->setText(FromUtf8(db->m_Name));
    m_ShortNameEdit->setText(FromUtf8(db->m_ShortName));
    m_ContactEmailEdit->setText(FromUtf8(db->m_ContactEmail));
    m_WebUrlEdit->setText(FromUtf8(db->m_WebpageURL));
    m_NewsUrlEdit->setText(FromUtf8(db->m_NewsURL));
    m_TwitterNameEdit->setText(FromUtf8(db->m_TwitterTag));
    m_SupportsSessionMails->setChecked(db->m_bSessionMails);
}

void GeneralTab::generalDataChanged()
{
    ConferenceDB* db = m_Ctx.GetDB();
    db->m_Name = ToUtf8(m_ConfNameEdit->text());
    db->m_ShortName = ToUtf8(m_ShortNameEdit->text());
    db->m_ContactEmail = ToUtf8(m_ContactEmailEdit->text());
    db->m_WebpageURL = ToUtf8(m_WebUrlEdit->text());
    db->m_NewsURL = ToUtf8(m_NewsUrlEdit->text());
    db->m_TwitterTag = ToUtf8(m_TwitterNameEdit->text());
    db->m_bSessionMails = m_SupportsSessionMails->isChecked();
}
