#include "EditorContext.h"

#include <QWidget>

EditorContext::EditorContext(EditorHost& host, QWidget* window) : m_Host(host), m_pWindow(window) {}

bool EditorContext::StartEditBlocker()
{
    bool previous = m_bEditBlocker;
    m_bEditBlocker = true;
    return previous;
}

void EditorContext::EndEditBlocker(bool previous)
{
    m_bEditBlocker = previous;
}

bool EditorContext::IsModified() const
{
    return m_pWindow->isWindowModified();
}

void EditorContext::SetModifyState(bool modified)
{
    m_pWindow->setWindowModified(modified);
}

void EditorContext::conferenceDataChanged()
{
    RecordScope scope(*this, "conferenceDataChanged", QString());
    if (!m_bEditBlocker)
        SetModifyState(true);
}

void EditorContext::UpdateUI()
{
    RecordScope scope(*this, "UpdateUI", QString());
    m_Host.UpdateUI();
}

void EditorContext::UpdateAllTabs()
{
    RecordScope scope(*this, "UpdateAllTabs", QString());
    UpdateGeneralUI();
    UpdateAffUI(0);
    UpdatePeopleUI(0);
    UpdatePublicationUI();
    UpdateTalksUI(0);
    UpdateBuildingsUI(0);
    UpdateRoomsUI();
    UpdateSessionsUI(0);
    UpdateTracksUI(0);
    UpdateDaysUI(0);
}

EditorContext::RecordScope::RecordScope(EditorContext& ctx, const char* name, const QString& args) : m_Ctx(ctx)
{
    if (m_Ctx.m_Recorder && m_Ctx.m_RecordDepth == 0)
        m_Ctx.m_Recorder(QString::fromLatin1(name) + QLatin1Char('(') + args + QLatin1Char(')'));
    ++m_Ctx.m_RecordDepth;
}
