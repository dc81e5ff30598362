#pragma once

// The base of the entity tabs (Affiliations, People, ... Days): what every one of them does alike, written once, so
// that a tab's own file holds only what is its own (its form, its slots, its row texts and its refreshes).
//
//     XTab::XTab(EditorContext& ctx, QTabWidget* tabs) : EntityTab(ctx, tabs), m_ui(std::make_unique<Ui::XTab>())
//     {
//         m_ui->setupUi(this);
//         Place(tabs, m_ui->m_XSplitter, 1, 1);
//         ConnectEdit(m_ui->m_XNameEdit, &QLineEdit::textEdited, &XTab::xDataChanged);
//         ConnectList<XTab>(m_ui->m_XList,
//                           {.add = &XTab::xNewElement, .remove = &XTab::xDelElement, .active = &XTab::xActiveElement},
//                           ListMarks::AddRemove);
//         ...
//     }
//
// Refills run under the edit blocker through EditBlock (EditorContext.h). A refresh that other tabs ask for while
// the page is hidden may wait until it is shown: see DeferredRefresh.

#include "EditorContext.h"
#include "Indexable.h"
#include "QElemList.h"

#include <QWidget>

#include <functional>
#include <vector>

class DeferredRefresh;
class QShowEvent;
class QSplitter;
class QTabWidget;

class EntityTab : public QWidget
{
    Q_OBJECT

public:
    // Which of a list's requests mark the database modified through the list's own connection, as each list's
    // connections are given: after the tab's slot, or (AddRemoveFirst, for deleting) before it. Requests not named
    // here leave it to the slot, which marks it only when it changed something.
    enum class ListMarks {
        None,
        Remove,
        AddRemove,
        AddRemoveFirst,
    };

    // The tab's slots for a list's requests; the ones left null are not connected. A replace slot also makes the
    // list offer "Replace" for a referenced row.
    template <typename Tab> struct ListSlots
    {
        void (Tab::*add)() = nullptr;
        void (Tab::*remove)(index_t) = nullptr;
        void (Tab::*active)(index_t) = nullptr;
        void (Tab::*replace)(index_t) = nullptr;
        void (Tab::*up)(index_t) = nullptr;
        void (Tab::*down)(index_t) = nullptr;
    };

protected:
    EntityTab(EditorContext& ctx, QTabWidget* tabs);

    // After the form is built: shares the splitter's width between the list frame and the edit frame in the ratio
    // listShare : editShare, and adds the page to `tabs` under the form's title.
    void Place(QTabWidget* tabs, QSplitter* splitter, int listShare, int editShare);

    // An edit's change signal writes the frame back through `slot`, then marks the database modified (signals that
    // also fire for values set in code are held off by the edit blocker in both).
    template <typename Sender, typename Signal, typename Tab>
    void ConnectEdit(Sender* sender, Signal signal, void (Tab::*slot)())
    {
        connect(sender, signal, static_cast<Tab*>(this), slot);
        connect(sender, signal, &m_Ctx, &EditorContext::conferenceDataChanged);
    }

    // An edit of a tab that writes through batches: the slot applies its batch (EditorContext::Apply), which marks
    // the database modified itself.
    template <typename Sender, typename Signal, typename Tab>
    void ConnectBatchEdit(Sender* sender, Signal signal, void (Tab::*slot)())
    {
        connect(sender, signal, static_cast<Tab*>(this), slot);
    }

    template <typename Tab> void ConnectList(QElemList* list, const ListSlots<Tab>& to, ListMarks marks)
    {
        Tab* tab = static_cast<Tab*>(this);
        const auto markModified = [&](auto signal) {
            connect(list, signal, &m_Ctx, &EditorContext::conferenceDataChanged);
        };
        if (to.add)
            connect(list, &QElemList::newElement, tab, to.add);
        if (marks == ListMarks::AddRemove || marks == ListMarks::AddRemoveFirst)
            markModified(&QElemList::newElement);
        if (marks == ListMarks::AddRemoveFirst)
            markModified(&QElemList::delElement);
        if (to.remove)
            connect(list, &QElemList::delElement, tab, to.remove);
        if (marks == ListMarks::Remove || marks == ListMarks::AddRemove)
            markModified(&QElemList::delElement);
        if (to.active)
            connect(list, &QElemList::activeElement, tab, to.active);
        if (to.replace) {
            list->SetReplaceOffered(true);
            connect(list, &QElemList::replaceElement, tab, to.replace);
        }
        if (to.up)
            connect(list, &QElemList::upElement, tab, to.up);
        if (to.down)
            connect(list, &QElemList::downElement, tab, to.down);
    }

    // Runs the refreshes that waited while the page was hidden, in the order the tab declared them.
    void RunDeferredRefreshes();
    void showEvent(QShowEvent* event) override;

    EditorContext& m_Ctx;

private:
    friend class DeferredRefresh;
    std::vector<DeferredRefresh*> m_Deferred;
};

// A refresh that waits while its page is hidden. Other tabs ask for it on every keystroke of theirs, and rebuilding
// thousands of rows nobody sees would make their typing slow. Only the last request counts, since each rebuilds
// from the database; the page runs what waits when it is shown, so it then shows exactly what the immediate
// refreshes would have shown.
class DeferredRefresh
{
public:
    // `whenShown` runs a kept request, with the index the request kept. Declared as a member of the tab `page`; the
    // tab's deferred refreshes run in their order of declaration.
    DeferredRefresh(EntityTab& page, std::function<void(index_t)> whenShown);
    DeferredRefresh(const DeferredRefresh&) = delete;
    DeferredRefresh& operator=(const DeferredRefresh&) = delete;

    // While the page is hidden: keeps `active` and returns true, and the caller refreshes nothing now. While it is
    // visible: forgets any kept request, which the caller's refresh now supersedes, and returns false.
    bool Defer(index_t active = 0);
    // The same, computing the index to keep only when it is kept.
    bool Defer(const std::function<index_t()>& active);

    bool IsPending() const { return m_bPending; }
    index_t PendingActive() const { return m_Active; }
    // A refill that shows what the kept request would show has run.
    void Forget() { m_bPending = false; }
    // Runs a kept request now.
    void Run();

private:
    EntityTab& m_Page;
    std::function<void(index_t)> m_WhenShown;
    bool m_bPending = false;
    index_t m_Active = 0;
};
