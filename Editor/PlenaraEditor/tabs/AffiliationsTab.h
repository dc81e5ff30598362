#pragma once

// The Affiliations tab: the list of the database's affiliations, the name and address of the current one, adding,
// deleting, merging a referenced affiliation into another ("replace") and importing from a CSV file. It writes the
// database only through batches and learns of every change, its own too, from the change notifier; the People
// tab, which lists the people's affiliations, follows the same notifier.
//
// It is the plainest entity tab and shows the shape the others share (EntityTab): the page is a splitter with a
// list frame (import button above a QElemList) and an edit frame; the list speaks in entry indices and every slot
// looks the entry up anew in the current database through the EditorContext.

#include "Indexable.h"
#include "tabs/EntityTab.h"

#include <memory>
#include <string>

class Affiliation;
class QTabWidget;

namespace Ui {
class AffiliationsTab;
}

// The row text: the name alone when the address is empty, else name, " - " and address.
std::string AffiliationToString(const Affiliation* a);

class AffiliationsTab : public EntityTab
{
    Q_OBJECT

public:
    // Builds the page "m_tabAffiliations" from its form, adds it to `tabs` and registers UpdateAffUI with the
    // context (whose owner clears the operations before the tabs go).
    AffiliationsTab(EditorContext& ctx, QTabWidget* tabs);
    ~AffiliationsTab() override;

    // Rebuilds the rows from the database and makes the row of `active` current (the first row when it is gone).
    void UpdateAffUI(index_t active);
    // What a batch changed: only the rows of affiliations whose own fields changed when nothing else that the rows
    // show did (names and addresses change no reference count), else every row.
    void affChanged(const ChangeScope& scope);

private slots:
    void affImportCSV();
    void affDataChanged();
    void affNewElement();
    void affDelElement(index_t index);
    void affReplaceElement(index_t index);
    void affActiveElement(index_t index);

private:
    std::unique_ptr<Ui::AffiliationsTab> m_ui;
};
