#pragma once

// The Talks tab: the paper talks and invited talks of the database, the title, times, paper or abstract and the
// ordered speakers of the current one, adding either kind, deleting unreferenced talks, a paper talk for every
// paper that has none ("Transfer all papers") and the CSV import. Talks name papers and people and sessions take
// their times from their talks, so changes here refresh the People, Publications and Sessions tabs.

#include "Indexable.h"
#include "tabs/EntityTab.h"

#include <QTime>

#include <memory>
#include <string>

class ConferenceDB;
class QTabWidget;
class Talk;

namespace Ui {
class TalksTab;
}

// The row text: a paper talk's own title, or its paper's title while its own is empty, then " (Paper)"; an
// invited talk's title then " (Invited)"; any other talk's title.
std::string TalkToString(const Talk* t, const ConferenceDB* db);

// A stored time (minutes after midnight) as a time edit shows it. The import stores any number; values outside
// one day are shown wrapped into it (1500 as 01:00, -30 as 23:30), and the stored value is kept until the user
// edits that time.
QTime MinutesToTime(int minutes);
int TimeToMinutes(const QTime& time);
// What a time edit that was filled from `stored` writes back: `stored` itself while the edit still shows it
// (wrapped), so that editing another field never changes a time outside one day; otherwise the time shown.
int EditedMinutes(int stored, const QTime& shown);

class TalksTab : public EntityTab
{
    Q_OBJECT

public:
    // Builds the page "m_tabTalks" from its form, adds it to `tabs` and registers UpdateTalksUI and
    // UpdateTalksUIEdits with the context.
    TalksTab(EditorContext& ctx, QTabWidget* tabs);
    ~TalksTab() override;

    // Rebuilds the rows and makes the row of `active` current (the first row when it is gone); the edit frame
    // shows that talk afterwards.
    void UpdateTalksUI(index_t active);
    // Refills the edit frame from the current talk (papers or people shown in it may have changed).
    void UpdateTalksUIEdits();
    void UpdateTalksSpeakersList(index_t talk);
    void UpdateTalksSpeakersList();
    void UpdateTalksPaperDropbox(index_t talk);
    void UpdateTalksPaperDropbox();

private slots:
    void talksActiveElement(index_t index);
    void talksDataChanged();
    void talksNewElement();
    void talksDelElement(index_t index);
    void talksSpeakersNewElement();
    void talksSpeakersDelElement(index_t person);
    void talksSpeakersUpElement(index_t person);
    void talksSpeakersDownElement(index_t person);
    void talksTransferPapers();
    void talksImportCSV();

private:
    Talk* CurrentTalk() const;
    void ShowKind(bool paper, bool invited);
    void SetEditsEnabled(bool enabled);

    std::unique_ptr<Ui::TalksTab> m_ui;
    unsigned int m_Refills = 0;  // times the edit frame was filled
    bool m_bWritingBack = false; // talksDataChanged refreshes the rows
    // Other tabs ask for the edit frame on every keystroke of theirs (a person's name, a paper's title); its
    // paper box lists thousands of papers. A hidden page fills it once, when shown, from the talk current then.
    DeferredRefresh m_Edits;
};
