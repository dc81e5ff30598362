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
    if (m_bEditBlocker)
        return;
    SetModifyState(true);
    emit conferenceChanged();
}
