#pragma once

// The Affiliations tab on an offscreen window with `rows` affiliations, for the keystroke benchmarks: the entry in
// the middle of the sorted list is current, so that its row has neighbours on both sides.

#include "BenchEditorHost.h"
#include "EditorContext.h"
#include "QElemList.h"
#include "tabs/AffiliationsTab.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

#include <memory>
#include <string>

struct AffiliationsBench
{
    BenchEditorHost host;
    QWidget window;
    QTabWidget* tabs = nullptr;
    std::unique_ptr<EditorContext> ctx;
    QElemList* list = nullptr;
    QLineEdit* name = nullptr;

    // False when the window could not be shown. Every tenth name carries an accent when `accents` is set.
    bool Open(int rows, bool accents)
    {
        for (int i = 0; i < rows; ++i) {
            const char* place = accents && i % 10 == 0 ? "Université " : "Institute ";
            Affiliation a(place + std::to_string(i * 7919 % rows), "Street " + std::to_string(i));
            host.db->m_Affiliations.AddEntry(a);
        }
        window.resize(1000, 700);
        tabs = new QTabWidget(&window);
        tabs->resize(1000, 700);
        ctx = std::make_unique<EditorContext>(host, &window);
        host.ctx = ctx.get();
        auto* tab = new AffiliationsTab(*ctx, tabs);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        host.UpdateUI();
        list = tab->findChild<QElemList*>(QStringLiteral("m_AffList"));
        name = tab->findChild<QLineEdit*>(QStringLiteral("m_AffNameEdit"));
        if (!list || !name)
            return false;
        list->SetActiveIndex(static_cast<index_t>(rows / 2));
        return true;
    }

    ~AffiliationsBench()
    {
        // The tab goes while the context it uses still exists.
        delete tabs;
    }
};
