#pragma once

// A stand-in for the main window in tab tests: it owns a database, a window with a tab widget and the editor
// context, records the save questions it is asked and counts whole-window refreshes. A tab under test is built
// on it exactly as the main window builds it:
//
//     TabTestHost host;
//     new AffiliationsTab(host.Ctx(), host.Tabs());
//     host.SetDB(std::move(db));   // installs the database and runs UpdateUI, like Open
//
// UpdateUI() calls the whole-tab refreshes registered with the context, in tab order, as the main window does.
// Every refresh a tab calls through the context is recorded in `calls`, so a test asserts the exact order:
//
//     host.calls.clear();
//     QTest::mouseClick(...);
//     QCOMPARE(host.calls, QStringList({"UpdateSessionsUI(4)", "UpdatePeopleUI(0)", "conferenceDataChanged()"}));

#include "EditorContext.h"

#include <QString>
#include <QStringList>

#include <memory>

class ConferenceDB;
class QTabWidget;
class QWidget;

class TabTestHost final : public EditorHost
{
public:
    TabTestHost();
    ~TabTestHost();

    EditorContext& Ctx() { return *m_pCtx; }
    QWidget* Window() { return m_pWindow.get(); }
    QTabWidget* Tabs() { return m_pTabs; }
    // Installs `db` as the current database (unmodified) and refreshes every tab.
    void SetDB(std::unique_ptr<ConferenceDB> db);

    ConferenceDB* GetDB() const override { return m_pDB.get(); }
    QString GetFileName() const override { return QString(); }
    // Records `what` and answers with saveCheckAnswer.
    bool SaveCheck(const QString& what) override;
    bool saveDB() override { return true; }
    void UpdateUI() override;

    QStringList saveChecks;
    bool saveCheckAnswer = true;
    int updates = 0;
    // What the tabs called through the context, outermost calls only, in order: "UpdatePeopleUI(0)",
    // "UpdateRoomsUI()", "conferenceDataChanged()", "UpdateUI()". Clear it before the action under test.
    QStringList calls;

private:
    std::unique_ptr<ConferenceDB> m_pDB;
    std::unique_ptr<QWidget> m_pWindow;
    QTabWidget* m_pTabs = nullptr;
    std::unique_ptr<EditorContext> m_pCtx;
};
