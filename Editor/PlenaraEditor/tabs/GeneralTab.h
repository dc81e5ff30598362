#pragma once

// The first tab: one form over the conference's general fields (names, contact and web addresses, the social-media
// tag, and whether session chairs accept e-mail). Text crosses the widget boundary as UTF-8, untrimmed.

#include <QWidget>

class EditorContext;
class QCheckBox;
class QGridLayout;
class QLineEdit;
class QTabWidget;

class GeneralTab : public QWidget
{
    Q_OBJECT

public:
    // setupGeneralTab: builds the page "m_tabGeneral" and adds it to `tabs` as "General".
    GeneralTab(EditorContext& ctx, QTabWidget* tabs);

    // Fills the form from the database. Setting text in code emits no textEdited/clicked, so no blocker is needed.
    void UpdateGeneralUI();

private slots:
    // Writes the whole form back, whichever field changed.
    void generalDataChanged();

private:
    QLineEdit* AddEdit(int row, const char* labelName, const char* label, const char* editName);

    EditorContext& m_Ctx;
    QGridLayout* m_gridLayoutGeneral = nullptr;
    QLineEdit* m_ConfNameEdit = nullptr;
    QLineEdit* m_ShortNameEdit = nullptr;
    QLineEdit* m_ContactEmailEdit = nullptr;
    QLineEdit* m_WebUrlEdit = nullptr;
    QLineEdit* m_NewsUrlEdit = nullptr;
    QLineEdit* m_TwitterNameEdit = nullptr;
    QCheckBox* m_SupportsSessionMails = nullptr;
};
