#include "TabTestHost.h"

#include "ConferenceDB.h"

#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

TabTestHost::TabTestHost() : m_pDB(std::make_unique<ConferenceDB>()), m_pWindow(std::make_unique<QWidget>())
{
    m_pWindow->setWindowTitle(QStringLiteral("Agendarium DB Editor " PLENARA_VERSION " [*]"));
    m_pWindow->resize(900, 600);
    auto* layout = new QVBoxLayout(m_pWindow.get());
    m_pTabs = new QTabWidget(m_pWindow.get());
    layout->addWidget(m_pTabs);
    m_pCtx = std::make_unique<EditorContext>(*this, m_pWindow.get());
    m_pCtx->SetRecorder([this](const QString& call) { calls << call; });
}

TabTestHost::~TabTestHost()
{
    // The tabs' registered operations point into the tabs: forget them before the tabs go, and keep the context
    // alive until the tabs (which hold a reference to it) are gone.
    m_pCtx->ClearOperations();
    m_pWindow.reset();
    m_pCtx.reset();
}

void TabTestHost::SetDB(std::unique_ptr<ConferenceDB> db)
{
    m_pDB = std::move(db);
    m_pCtx->SetModifyState(false);
    UpdateUI();
    updates = 0;
    calls.clear();
}

bool TabTestHost::SaveCheck(const QString& what)
{
    saveChecks << what;
    return saveCheckAnswer;
}

bool TabTestHost::saveDB()
{
    ++saves;
    if (fileName.isEmpty())
        fileName = saveAsName;
    return !fileName.isEmpty();
}

void TabTestHost::UpdateUI()
{
    ++updates;
    m_pCtx->UpdateAllTabs();
}
