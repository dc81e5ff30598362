#pragma once

// The Publications tab: the papers and posters of the database, the title, abstract and three URLs of the current
// one and its ordered author list, adding either kind, deleting unreferenced ones and importing from a CSV file.
// Authors are people, so author changes refresh the People tab; paper talks show paper titles, so title changes
// refresh the Talks edit frame.

#include "Indexable.h"
#include "tabs/EntityTab.h"

#include <memory>
#include <string>

class ConferenceDB;
class QTabWidget;
class SciWork;

namespace Ui {
class PublicationsTab;
}

// The row text: the title, then " (Paper)" or " (Poster)" by kind.
std::string PublicationToString(const SciWork* w);

class PublicationsTab : public EntityTab
{
    Q_OBJECT

public:
    // Builds the page "m_tabPublications" from its form, adds it to `tabs` and registers its refreshes.
    PublicationsTab(EditorContext& ctx, QTabWidget* tabs);
    ~PublicationsTab() override;

    // Rebuilds the rows, makes the row of `active` current (the first row when it is gone) and refills the
    // author list of the publication now current.
    void UpdatePublicationUI(index_t active);
    // The same, keeping the current publication, under the edit blocker.
    void UpdatePublicationUI();
    // Refills the author list of `publication` (none for 0) with its first row current.
    void UpdatePublicationAuthorsList(index_t publication);
    void UpdatePublicationAuthorsList();
    // Refills the edit frame from the current publication.
    void UpdatePublicationUIEdits();

private slots:
    void publicationsImportCSV();
    void publicationsDataChanged();
    void publicationsNewElement();
    void publicationsDelElement(index_t index);
    void publicationsActiveElement(index_t index);
    void publicationsAuthorNewElement();
    void publicationsAuthorDelElement(index_t index);
    void publicationsAuthorUpElement(index_t index);
    void publicationsAuthorDownElement(index_t index);

private:
    void Refill(index_t active);
    // The rebuild that waited while the page was hidden, with the edit frame whose refreshes waited too.
    void RefillShown(index_t active);
    // The refreshes after an author list changed: its rows, the people's reference counts, the modified mark.
    void AuthorsChanged(const SciWork& p);
    // The publication whose row a refresh would make current for `active` now: itself, or the first row.
    index_t ResolveActive(const ConferenceDB* db, index_t active) const;
    SciWork* Current() const;

    std::unique_ptr<Ui::PublicationsTab> m_ui;
    // The rows wait while the page is hidden, and the edit frame's refreshes with them.
    DeferredRefresh m_Rows;
    // While the user's edit of one entry's own fields is written back, that entry: only its row can read differently
    // then (those fields change no reference), so the refresh it calls rewrites that row instead of all of them.
    index_t m_TextOnly = 0;
};
