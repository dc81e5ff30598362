// The seven member lists of the Sessions tab. Each list is one rule below; adding and removing run the same
// sequence for all of them: the candidates of the rule's table in table order, the exclusion, the choice through
// PickMember (whose match runs over every candidate of the class again), the model change and the refreshes.

#include "tabs/SessionsTab.h"

#include "ConferenceDB.h"
#include "EditorContext.h"
#include "PlenaraAssert.h"
#include "tabs/MemberPicker.h"

#include <unordered_set>

struct SessionMemberRule
{
    enum class Table { Rooms, PaperTalks, Posters, InvitedTalks, People };
    enum class Exclude {
        Members,           // what the list holds already
        TalksInAnySession, // talks that any session holds (paper talks and keynotes hold each talk once)
    };
    enum class Refresh { Rooms, Talks, Publications, People };

    Table table;
    Exclude exclude;
    Refresh refresh;
    bool widensTimes; // lists of talks: the session's times grow to cover an added talk
    const char* title;
    const char* label;
    const char* noneMessage;
};

namespace {
using Rule = SessionMemberRule;

const Rule kRooms{Rule::Table::Rooms, Rule::Exclude::Members,          Rule::Refresh::Rooms, false, "Select Room",
                  "Available rooms:", "No additional rooms available."};
const Rule kPaperTalks{
    Rule::Table::PaperTalks,  Rule::Exclude::TalksInAnySession,      Rule::Refresh::Talks, true, "Select Talk",
    "Available paper talks:", "No additional paper talks available."};
const Rule kPosters{Rule::Table::Posters, Rule::Exclude::Members, Rule::Refresh::Publications,       false,
                    "Select Poster",      "Available posters:",   "No additional posters available."};
const Rule kInvitedTalks{
    Rule::Table::InvitedTalks,  Rule::Exclude::TalksInAnySession,        Rule::Refresh::Talks, true, "Select Talk",
    "Available invited talks:", "No additional invited talks available."};
const Rule kOrganizers{Rule::Table::People,
                       Rule::Exclude::Members,
                       Rule::Refresh::People,
                       false,
                       "Select Organizer",
                       "Available Organizers:",
                       "No additional organizers available."};
const Rule kTutorialTalks{Rule::Table::InvitedTalks,
                          Rule::Exclude::Members,
                          Rule::Refresh::Talks,
                          true,
                          "Select Talk",
                          "Available invited talks:",
                          "No additional invited talks available."};
const Rule kPanelists{Rule::Table::People,
                      Rule::Exclude::Members,
                      Rule::Refresh::People,
                      false,
                      "Select panelist",
                      "Available panelists:",
                      "No additional panelists available."};

// Every entry of the rule's table and class in table order, with its label and whether the rule offers it.
MemberCandidates CandidatesOf(const ConferenceDB* db, const Rule& rule, const std::vector<index_t>& members)
{
    const std::unordered_set<index_t> held(members.begin(), members.end());
    MemberCandidates candidates;
    switch (rule.table) {
    case Rule::Table::Rooms:
        for (const Room* r : db->m_Rooms.Entries())
            candidates.Add(r->GetIndex(), r->GetDisplayName(db), !held.count(r->GetIndex()));
        break;
    case Rule::Table::Posters:
        for (const SciWork* w : db->m_Publications.Entries())
            if (dynamic_cast<const Poster*>(w))
                candidates.Add(w->GetIndex(), w->m_Title + " - " + w->GetDisplayAuthors(db),
                               !held.count(w->GetIndex()));
        break;
    case Rule::Table::People:
        for (const SciPerson* p : db->m_People.Entries())
            candidates.Add(p->GetIndex(), p->GetSortableDisplayName(db), !held.count(p->GetIndex()));
        break;
    case Rule::Table::PaperTalks:
    case Rule::Table::InvitedTalks: {
        // One pass over the sessions for the counts of all talks.
        std::vector<unsigned int> counts;
        if (rule.exclude == Rule::Exclude::TalksInAnySession)
            counts = db->GetTalkReferenceCounts();
        const std::vector<Talk*>& talks = db->m_Talks.Entries();
        for (size_t pos = 0; pos < talks.size(); ++pos) {
            const Talk* t = talks[pos];
            const bool ofClass = rule.table == Rule::Table::PaperTalks ? dynamic_cast<const PaperTalk*>(t) != nullptr
                                                                       : dynamic_cast<const InvitedTalk*>(t) != nullptr;
            if (!ofClass)
                continue;
            const bool offered =
                rule.exclude == Rule::Exclude::TalksInAnySession ? counts[pos] == 0 : !held.count(t->GetIndex());
            candidates.Add(t->GetIndex(), TalkDisplayTitle(t, db) + " - " + t->GetDisplaySpeakers(db), offered);
        }
        break;
    }
    }
    return candidates;
}
} // namespace

void SessionsTab::AddMember(Session& s, std::vector<index_t>& members, const SessionMemberRule& rule)
{
    const ConferenceDB* db = m_Ctx.GetDB();
    MemberPick pick;
    pick.title = QString::fromLatin1(rule.title);
    pick.label = QString::fromLatin1(rule.label);
    pick.noneMessage = QString::fromLatin1(rule.noneMessage);
    // The chosen text names the first entry of the class that reads so, even one the list holds already.
    pick.match = MemberPick::Match::All;
    const index_t chosen = PickMember(m_Ctx.GetWindow(), pick, CandidatesOf(db, rule, members));
    if (chosen == 0)
        return;

    members.push_back(chosen);
    const index_t index = s.GetIndex();
    if (rule.widensTimes)
        m_Ctx.UpdateStartEnd(index);
    m_Ctx.UpdateSessionsUI(index);
    RefreshOtherTab(rule);
    m_Ctx.conferenceDataChanged();
}

void SessionsTab::MemberRemoved(const Session& s, const SessionMemberRule& rule)
{
    // Times stay as they are: removing a talk never narrows the session. The modified state comes from the
    // list's delElement connection.
    m_Ctx.UpdateSessionsUI(s.GetIndex());
    RefreshOtherTab(rule);
}

void SessionsTab::RefreshOtherTab(const SessionMemberRule& rule)
{
    switch (rule.refresh) {
    case Rule::Refresh::Rooms:
        m_Ctx.UpdateRoomsUI();
        break;
    case Rule::Refresh::Talks:
        m_Ctx.UpdateTalksUI(0);
        break;
    case Rule::Refresh::Publications:
        m_Ctx.UpdatePublicationUI();
        break;
    case Rule::Refresh::People:
        m_Ctx.UpdatePeopleUI(0);
        break;
    }
}

// Each list is visible and enabled only while a session of its class is current.

void SessionsTab::sessionRoomsNewElement()
{
    Session* s = SelectedSession();
    PLENARA_ASSERT(s);
    AddMember(*s, s->m_Rooms, kRooms);
}

void SessionsTab::sessionRoomsDelElement(index_t index)
{
    Session* s = SelectedSession();
    PLENARA_ASSERT(s);
    s->DelRoom(index);
    MemberRemoved(*s, kRooms);
}

void SessionsTab::sessionTalkListNewElement()
{
    auto* p = dynamic_cast<PaperSession*>(SelectedSession());
    PLENARA_ASSERT(p);
    AddMember(*p, p->m_Talks, kPaperTalks);
}

void SessionsTab::sessionTalkListDelElement(index_t index)
{
    auto* p = dynamic_cast<PaperSession*>(SelectedSession());
    PLENARA_ASSERT(p);
    p->DelPaperTalk(index);
    MemberRemoved(*p, kPaperTalks);
}

void SessionsTab::posterSessionPostersNewElement()
{
    auto* p = dynamic_cast<PosterSession*>(SelectedSession());
    PLENARA_ASSERT(p);
    AddMember(*p, p->m_Posters, kPosters);
}

void SessionsTab::posterSessionPostersDelElement(index_t index)
{
    auto* p = dynamic_cast<PosterSession*>(SelectedSession());
    PLENARA_ASSERT(p);
    p->DelPoster(index);
    MemberRemoved(*p, kPosters);
}

void SessionsTab::invitedSessionTalksNewElement()
{
    auto* k = dynamic_cast<Keynote*>(SelectedSession());
    PLENARA_ASSERT(k);
    AddMember(*k, k->m_Talks, kInvitedTalks);
}

void SessionsTab::invitedSessionTalksDelElement(index_t index)
{
    auto* k = dynamic_cast<Keynote*>(SelectedSession());
    PLENARA_ASSERT(k);
    k->DelInvitedTalk(index);
    MemberRemoved(*k, kInvitedTalks);
}

void SessionsTab::organizedSessionOrganizersNewElement()
{
    auto* o = dynamic_cast<OrganizedSession*>(SelectedSession());
    PLENARA_ASSERT(o);
    AddMember(*o, o->m_Organizers, kOrganizers);
}

void SessionsTab::organizedSessionOrganizersDelElement(index_t index)
{
    auto* o = dynamic_cast<OrganizedSession*>(SelectedSession());
    PLENARA_ASSERT(o);
    o->DelOrganizer(index);
    MemberRemoved(*o, kOrganizers);
}

void SessionsTab::tutorialSessionTalksNewElement()
{
    auto* t = dynamic_cast<Tutorial*>(SelectedSession());
    PLENARA_ASSERT(t);
    AddMember(*t, t->m_Talks, kTutorialTalks);
}

void SessionsTab::tutorialSessionTalksDelElement(index_t index)
{
    auto* t = dynamic_cast<Tutorial*>(SelectedSession());
    PLENARA_ASSERT(t);
    t->DelTutorialTalk(index);
    MemberRemoved(*t, kTutorialTalks);
}

void SessionsTab::panelSessionPanelistsNewElement()
{
    auto* p = dynamic_cast<Panel*>(SelectedSession());
    PLENARA_ASSERT(p);
    AddMember(*p, p->m_Panelists, kPanelists);
}

void SessionsTab::panelSessionPanelistsDelElement(index_t index)
{
    auto* p = dynamic_cast<Panel*>(SelectedSession());
    PLENARA_ASSERT(p);
    p->DelPanelist(index);
    MemberRemoved(*p, kPanelists);
}
