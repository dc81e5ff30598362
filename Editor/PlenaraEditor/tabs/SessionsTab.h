#pragma once

// The Sessions tab: the list of the database's sessions of all seven kinds and the edit frame of the current one.
// The frame changes shape with the session's class: fields and member lists that do not belong to it are hidden.
// Sessions hold talks, posters, people and rooms, so adding or removing members refreshes the tabs that count those
// references; the talks a session holds widen its times (never narrow them).
//
// The seven member lists (rooms and the six kind-specific lists) share one adding and one removing sequence
// (SessionMembers.cpp); each list only names its candidates, its rule, its texts and its refreshes.

#include "Indexable.h"
#include "tabs/EntityTab.h"

#include <memory>
#include <string>
#include <vector>

class ConferenceDB;
class QTabWidget;
class Session;
class Talk;
struct SessionMemberRule;

namespace Ui {
class SessionsTab;
}

// "H:mm" of minutes after midnight, as session and talk rows show times.
QString SessionTimeText(int minutes);
// A paper talk's own title, or the title of its paper when its own is empty; any other talk's title.
std::string TalkDisplayTitle(const Talk* t, const ConferenceDB* db);

// The question of "Add New Entry": the kind of the new session, as the position of its button ("Paper Session",
// "Poster Session", "Keynote/Capstone", "Tutorial", "Panel", "Organized", "Other"); -1 when aborted.
int AskNewSessionKind();

class SessionsTab : public EntityTab
{
    Q_OBJECT

public:
    // Builds the page "m_tabSessions" from its form, adds it to `tabs`, registers the session refreshes with the
    // context (whose owner clears the operations before the tabs go) and leaves the frame empty and disabled.
    SessionsTab(EditorContext& ctx, QTabWidget* tabs);
    ~SessionsTab() override;

    // Rebuilds the session rows, makes the row of `active` current (the first row when it is gone) and refills
    // the member lists of the session then current.
    void UpdateSessionsUI(index_t active);
    // Refills the chair choices: every person by sortable name, sorted, then "None"; the session's chair current.
    void SessionsFillChairCB(index_t session);
    void SessionsFillChairCB(); // of the current session, as a refill
    // Refills the rooms list and the lists the session's kind has.
    void UpdateSessionLists(index_t session);
    void UpdateSessionLists(); // of the current session
    // Widens the session's start and end to cover the talks it holds; refills the frame when they changed.
    void UpdateStartEnd(index_t session);
    // Of the current session. The Talks tab calls it after changing a talk and asks for the rows right after; that
    // request is taken to change no session row (talks are in none), so rows checked here stay checked.
    void UpdateStartEnd();

private slots:
    void sessionsActiveElement(index_t index);
    void sessionsDataChanged();
    void sessionsNewElement();
    void sessionsDelElement(index_t index);

    void sessionRoomsNewElement();
    void sessionRoomsDelElement(index_t index);
    void sessionTalkListNewElement();
    void sessionTalkListDelElement(index_t index);
    void posterSessionPostersNewElement();
    void posterSessionPostersDelElement(index_t index);
    void invitedSessionTalksNewElement();
    void invitedSessionTalksDelElement(index_t index);
    void organizedSessionOrganizersNewElement();
    void organizedSessionOrganizersDelElement(index_t index);
    void tutorialSessionTalksNewElement();
    void tutorialSessionTalksDelElement(index_t index);
    void panelSessionPanelistsNewElement();
    void panelSessionPanelistsDelElement(index_t index);

private:
    // The session the list shows as current, looked up anew; null when there is none.
    Session* SelectedSession() const;
    void ConnectEdits();
    void RefillSessionRows(index_t active);
    // Whether running the deferred rows now would leave the list as it is: the same rows in the same order, the
    // same session current.
    bool PendingRowsChangeNothing();
    // Whether the list holds the rows a refill would build from `db` now, in the order it would sort them.
    bool RowsShowTable(const ConferenceDB& db) const;
    void RefillChairChoices(); // of the current session, under the edit blocker
    void ShowKindWidgets(const std::string& classTag);

    // The shared member-list sequences (SessionMembers.cpp): offer the candidates, append the chosen one to
    // `members` and refresh; or refresh after the model removed a member.
    void AddMember(Session& s, std::vector<index_t>& members, const SessionMemberRule& rule);
    void MemberRemoved(const Session& s, const SessionMemberRule& rule);
    void RefreshOtherTab(const SessionMemberRule& rule);

    std::unique_ptr<Ui::SessionsTab> m_ui;
    // The chair choices last filled (sorted names with their people), so that selecting another session with the
    // same people only moves the current item instead of rebuilding every item.
    std::vector<std::pair<std::string, index_t>> m_ChairChoices;
    std::vector<std::pair<std::string, index_t>> m_ChairPeople; // the same, in table order
    // Behind another tab the rows wait, and then the chair choices; only the last request of each counts, as each
    // replaces all rows and the current session, or all choices.
    DeferredRefresh m_Rows;
    DeferredRefresh m_Chair;
    // The chair items may no longer match the people (set by every refresh request, cleared by a fill).
    bool m_bChairPeopleStale = true;
    const ConferenceDB* m_pChairDB = nullptr; // the database the items were filled from
    // While the user's edit of one session's own fields is written back, that session: only its row can read
    // differently then (those fields change no reference), so the refresh it calls rewrites that row alone.
    index_t m_TextOnly = 0;
    // The session rows are known to be those a refill would build from m_pRowsDB now: after a refill or a check of
    // every row, until the next request for the rows other than the one that follows UpdateStartEnd() at once.
    bool m_bRowsChecked = false;
    const ConferenceDB* m_pRowsDB = nullptr;
    bool m_bKeepRowsChecked = false; // set by UpdateStartEnd() for the request that follows
};
