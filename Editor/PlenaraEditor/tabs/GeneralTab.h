#pragma once

// The first tab: one form over the conference's general fields (names, contact and web addresses, the social-media
// tag, and whether session chairs accept e-mail). Text crosses the widget boundary as UTF-8, untrimmed.

#include <QWidget>

#include <memory>

class EditorContext;
class QTabWidget;

namespace Ui {
class GeneralTab;
}

class GeneralTab : public QWidget
{
    Q_OBJECT

public:
    // setupGeneralTab: builds the page "m_tabGeneral" from its form and adds it to `tabs` as "General".
    GeneralTab(EditorContext& ctx, QTabWidget* tabs);
    ~GeneralTab() override;

    // Fills the form from the database. Setting text in code emits no textEdited/clicked, so no blocker is needed.
    void UpdateGeneralUI();

private slots:
    // Writes the whole form back, whichever field changed.
    void generalDataChanged();

private:
    EditorContext& m_Ctx;
    std::unique_ptr<Ui::GeneralTab> m_ui;
};
