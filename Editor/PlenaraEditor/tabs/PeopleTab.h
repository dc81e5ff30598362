#pragma once

// The People tab: the list of the database's people, the seven text fields and the ordered affiliations of the
// current person, adding, deleting, merging a referenced person into another ("replace"), clearing everybody's
// contact data, importing from a CSV file, and the button that writes the permission-mail script.
//
// People are authors, speakers, chairs, organizers and panelists, so a change here refreshes the Publications and
// Talks edit frames and the Sessions list and chair choices; affiliation changes refresh the Affiliations tab.

#include "Indexable.h"
#include "tabs/EntityTab.h"

#include <memory>
#include <string>
#include <vector>

class ConferenceDB;
class QLineEdit;
class QTabWidget;
class SciPerson;
struct ElemListEntry;

namespace Ui {
class PeopleTab;
}

// The row text of a person: last name first, then first and middle names, then the affiliations.
std::string PersonToString(const SciPerson* p, const ConferenceDB* db);

class PeopleTab : public EntityTab
{
    Q_OBJECT

public:
    // Builds the page "m_tabPeople" from its form, adds it to `tabs` and registers UpdatePeopleUI with the context.
    PeopleTab(EditorContext& ctx, QTabWidget* tabs);
    ~PeopleTab() override;

    // Rebuilds the rows and makes the row of `active` current (the first row when it is gone), then refills the
    // affiliation list of the person now current. The seven fields follow only when the current person changes.
    void UpdatePeopleUI(index_t active);
    // Refills the affiliation member list with the affiliations of `person` (none for 0).
    void UpdatePeopleAffList(index_t person);
    void UpdatePeopleAffList();

private slots:
    void peopleImportCSV();
    void peopleDataChanged();
    void peopleNewElement();
    void peopleDelElement(index_t index);
    void peopleReplaceElement(index_t index);
    void peopleActiveElement(index_t index);
    void peopleAffNewElement();
    void peopleAffDelElement(index_t index);
    void peoplePermissionMail();
    void peopleRemoveAllButName();

private:
    // The refreshes of the tabs that show people, in their fixed order.
    void RefreshDependentTabs();
    void Refill(index_t active);
    std::vector<QLineEdit*> Edits() const;

    std::unique_ptr<Ui::PeopleTab> m_ui;
    // The rows (and the fields they announce) wait while the page is hidden.
    DeferredRefresh m_Rows;
    // While the user's edit of one entry's own fields is written back, that entry: only its row can read differently
    // then (those fields change no reference), so the refresh it calls rewrites that row instead of all of them.
    index_t m_TextOnly = 0;
};
