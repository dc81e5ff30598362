#include "tabs/EntityTab.h"

#include <QSplitter>
#include <QTabWidget>

#include <utility>

EntityTab::EntityTab(EditorContext& ctx, QTabWidget* tabs) : QWidget(tabs), m_Ctx(ctx) {}

void EntityTab::Place(QTabWidget* tabs, QSplitter* splitter, int listShare, int editShare)
{
    // The panes grow with the window in the ratio of their stretch factors; the initial sizes, far above any pane's
    // minimum, give the same ratio before the page has a width of its own.
    splitter->setStretchFactor(0, listShare);
    splitter->setStretchFactor(1, editShare);
    splitter->setSizes({100000 * listShare, 100000 * editShare});
    tabs->addTab(this, windowTitle());
}

void EntityTab::RunDeferredRefreshes()
{
    for (DeferredRefresh* refresh : m_Deferred)
        refresh->Run();
}

void EntityTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    RunDeferredRefreshes();
}

DeferredRefresh::DeferredRefresh(EntityTab& page, std::function<void(index_t)> whenShown)
    : m_Page(page), m_WhenShown(std::move(whenShown))
{
    m_Page.m_Deferred.push_back(this);
}

bool DeferredRefresh::Defer(index_t active)
{
    return Defer([active] { return active; });
}

bool DeferredRefresh::Defer(const std::function<index_t()>& active)
{
    if (m_Page.isVisible()) {
        m_bPending = false;
        return false;
    }
    m_Active = active();
    m_bPending = true;
    return true;
}

void DeferredRefresh::Run()
{
    if (!m_bPending)
        return;
    m_bPending = false;
    m_WhenShown(m_Active);
}
