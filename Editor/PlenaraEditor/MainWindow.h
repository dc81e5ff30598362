#pragma once

// The editor's one window: the tab widget with one page per table, the row of command buttons, the file commands
// (New, Open, Save, Save as, Cleanup, Generate Demo, Quit), the save question, the title and the modified marker.
// It owns the database; the tabs reach it through the EditorContext (see EditorContext.h).

#include "EditorContext.h"

#include <QString>
#include <QWidget>

#include <memory>

class ConferenceDB;
class ProblemsView;
class UndoHistory;
class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QHBoxLayout;
class QPushButton;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

class MainWindow : public QWidget, public EditorHost
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Returns the blocker's previous value and sets it; EndEditBlocker restores that value.
    bool StartEditBlocker() { return m_Ctx.StartEditBlocker(); }
    void EndEditBlocker(bool previous) { m_Ctx.EndEditBlocker(previous); }
    void SetModifyState(bool modified) { m_Ctx.SetModifyState(modified); }
    void SetTitle();
    // Refreshes the title and every tab from the current database.
    void UpdateUI() override;
    // Asks whether to save unsaved changes before `what`; true means the caller may go on.
    bool SaveCheck(const QString& what) override;
    // Writes the database to `path`; on success it becomes the current file and the window is unmodified.
    bool saveDB(const QString& path);
    // Loads `path` and makes it the current database (Open, a recent file, a dropped file and the file named on the
    // command line all come here). A file that does not load is explained in a message and changes nothing.
    bool openFile(const QString& path);
    // Size, position and splitter positions of the last run (the window stores them when it closes).
    void RestoreWindowState();

    ConferenceDB* GetDB() const override { return m_pConfDB.get(); }
    QString GetFileName() const override { return m_FileName; }
    EditorContext& Context() { return m_Ctx; }
    UndoHistory& History() { return *m_pHistory; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The database that "Generate Demo" installs; null when it could not be built.
    virtual std::unique_ptr<ConferenceDB> CreateDemoDB();

private slots:
    void newDB();
    void cleanup();
    void openDB();
    void openRecent(const QString& path);
    bool saveDB() override;
    bool saveDBAs();
    void genDemoDB();
    void quit();
    void conferenceDataChanged() { m_Ctx.conferenceDataChanged(); }
    void deployDB();
    void specialImportDB();

private:
    void setupUi();
    void setupDataTabs();
    void setupDesktop();
    void setupUndo();
    // Replaces the database (never null) and resets file name and modified state.
    void InstallDB(std::unique_ptr<ConferenceDB> db, const QString& fileName, bool modified);
    // Puts a state of the undo history in place of the database: same file, every tab refreshed, the current tab
    // and the current entries kept where they still exist.
    // Undo or redo changed the database: the views follow `scope`.
    void StepRestored(const ChangeScope& scope, bool modified);

    std::unique_ptr<ConferenceDB> m_pConfDB;
    QString m_FileName;
    EditorContext m_Ctx;
    std::unique_ptr<UndoHistory> m_pHistory;

    QVBoxLayout* m_GlobalLayout = nullptr;
    QHBoxLayout* m_ButtonLayout = nullptr;
    QTabWidget* m_pTabWidget = nullptr;
    ProblemsView* m_pProblemsView = nullptr;
    QPushButton* m_NewButton = nullptr;
    QPushButton* m_CleanupButton = nullptr;
    QPushButton* m_GenDemoButton = nullptr;
    QPushButton* m_OpenButton = nullptr;
    QToolButton* m_RecentButton = nullptr;
    QPushButton* m_SaveButton = nullptr;
    QPushButton* m_SaveAsButton = nullptr;
    QPushButton* m_UndoButton = nullptr;
    QPushButton* m_RedoButton = nullptr;
    QPushButton* m_DeployButton = nullptr;
    QPushButton* m_SpecialImportButton = nullptr;
    QPushButton* m_QuitButton = nullptr;
};
