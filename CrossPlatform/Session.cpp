/*
 * Implements the session kinds of a conference: the base holds title, times, chair and rooms, and
 * the derived classes add lists of talks, posters, organizers or panelists. Links to other objects
 * are kept as index numbers, so lookups and checks take the ConferenceDB as an argument. When
 * loading, SessionFac reads a tag and picks the class, whose stream constructor runs
 * DeserializeValues and stores the outcome in m_bOK. Each class writes and reads its base's values
 * first and then its own, in the same order. Validate is a separate step, because the tables that
 * the indexes point into must be filled before it can succeed.
 */
#include "Session.h"

#include "ConferenceDB.h"
#include "FactorySupport.h"
#include "ListOps.h"
#include "StringList.h"

namespace {

// Every element names an existing talk of kind K.
template <typename K> bool AllTalksOfKind(const std::vector<index_t>& list, const ConferenceDB* db)
{
    // dynamic_cast turns a null pointer into null, so an index without an entry fails just like a
    // talk of another kind. An empty list passes.
    for (index_t i : list)
        if (!dynamic_cast<const K*>(db->m_Talks.GetEntryByIndex(i)))
            return false;
    return true;
}

} // namespace

// ---- Session

Session::Session(const std::string& title, int start, int end, const std::string& type)
    : m_Title(title), m_Start(start), m_End(end), m_Type(type)
{
}

// Only the chair's index is stored, so the person must already have its final index when this
// runs.
Session::Session(const std::string& title, int start, int end, const SciPerson& chair, bool chairAcceptsMail,
                 const std::string& type)
    : m_Title(title), m_Start(start), m_End(end), m_Chair(chair.GetIndex()), m_bChairAcceptsMail(chairAcceptsMail),
      m_Type(type)
{
}

Session::Session(const std::string& title, int start, int end, const SciPerson& chair, bool chairAcceptsMail,
                 const std::string& type, const std::vector<index_t>& rooms)
    : Session(title, start, end, chair, chairAcceptsMail, type)
{
    // Assigned in the body because a delegating constructor may not have further member
    // initializers.
    m_Rooms = rooms;
}

Session::Session(std::istream& is)
{
    // During construction the virtual call reaches Session's own version, even if the object is
    // part of a derived one. The derived stream constructors therefore default-construct their
    // base and make this call themselves.
    m_bOK = DeserializeValues(is);
}

void Session::SerializeValues(std::string& s) const
{
    // The order of these calls is the format: values carry no names, so inserting or swapping one
    // makes existing files read into the wrong members. A vector is preceded by its count, so
    // rooms {4, 9} become "2" "4" "9".
    Indexable::SerializeValues(s);
    AddSerialization(s, m_Title);
    AddSerialization(s, m_URL);
    AddSerialization(s, m_Start);
    AddSerialization(s, m_End);
    AddSerialization(s, m_Chair);
    AddSerialization(s, m_bChairAcceptsMail);
    AddSerialization(s, m_Type);
    AddSerialization(s, m_Rooms);
}

bool Session::DeserializeValues(std::istream& is)
{
    // Must mirror SerializeValues value for value. The chain stops at the first failure, and
    // members read before it keep their new values, so after false the object is only partly
    // filled.
    return Indexable::DeserializeValues(is) && DeserializeValue(is, m_Title) && DeserializeValue(is, m_URL) &&
           DeserializeValue(is, m_Start) && DeserializeValue(is, m_End) && DeserializeValue(is, m_Chair) &&
           DeserializeValue(is, m_bChairAcceptsMail) && DeserializeValue(is, m_Type) && DeserializeVector(is, m_Rooms);
}

bool Session::ValidateBase(const ConferenceDB* db) const
{
    // Index 0 means that the session has no chair and is accepted; any other value must be found
    // in the people table.
    if (m_Chair != 0 && db->m_People.GetPosOfIndex(m_Chair) == SciPersonTable::npos)
        return false;
    return AllResolve(m_Rooms, db->m_Rooms);
}

bool Session::Validate(const ConferenceDB* db) const
{
    return ValidateBase(db);
}

// Counts tracks, not mentions: a track that lists this session twice still adds one. The links are
// stored only on the track side, so every track has to be searched.
unsigned int Session::GetReferenceCount(const ConferenceDB* db) const
{
    unsigned int count = 0;
    for (const Track* t : db->m_Tracks.Entries())
        if (ListHolds(t->m_Sessions, m_Index))
            ++count;
    return count;
}

std::string Session::GetRoomsDisplayString(const ConferenceDB* db) const
{
    return StringList::JoinListed(m_Rooms.size(), [&](size_t pos, std::string& out) {
        const Room* r = db->m_Rooms.GetEntryByIndex(m_Rooms[pos]);
        // A room index without an entry yields no name: false reports this to JoinListed, and
        // `out` is left as it was.
        if (!r)
            return false;
        out = r->GetDisplayName(db);
        return true;
    });
}

std::string Session::GetSessionType() const
{
    return "Session";
}

// Each class returns exactly the text that SessionFac::Deserialize compares for it. A new class
// needs its own override and a matching branch there, or it would carry its base's name.
std::string Session::GetClassNameViaObject() const
{
    return "Session";
}

bool Session::Contains(const Talk* t) const
{
    // A null list stands for a session kind without talks, which contains none. With a list, `t`
    // is dereferenced and must not be null.
    const std::vector<index_t>* talks = GetTalkList();
    return talks && ListHolds(*talks, t->GetIndex());
}

// Returns the first match in table order, even if GetReferenceCount is above one, and null when no
// track lists the session. The pointer refers to the table's own entry.
Track* Session::FindContainingTrack(const ConferenceDB* db) const
{
    for (Track* t : db->m_Tracks.Entries())
        if (ListHolds(t->m_Sessions, m_Index))
            return t;
    return nullptr;
}

// Drops only the link from this session; the room's own entry is not touched.
void Session::DelRoom(index_t r)
{
    RemoveAll(m_Rooms, r);
}

// ---- PaperSession

PaperSession::PaperSession(const std::string& title, int start, int end) : Session(title, start, end, "PaperSession") {}

PaperSession::PaperSession(const std::string& title, int start, int end, const SciPerson& chair, bool chairAcceptsMail)
    : Session(title, start, end, chair, chairAcceptsMail, "PaperSession")
{
}

PaperSession::PaperSession(const std::string& title, int start, int end, const SciPerson& chair, bool chairAcceptsMail,
                           const std::vector<index_t>& rooms, const std::vector<index_t>& talks)
    : Session(title, start, end, chair, chairAcceptsMail, "PaperSession", rooms), m_Talks(talks)
{
}

// The base is default-constructed because DeserializeValues reads the Session values too. Passing
// the stream to the base constructor would consume them first, and this class would then start
// reading at the wrong value.
PaperSession::PaperSession(std::istream& is)
{
    m_bOK = DeserializeValues(is);
}

// The talks follow the rooms, which end the base part: rooms {4} and talks {7, 8} give "1" "4" "2"
// "7" "8" at the end.
void PaperSession::SerializeValues(std::string& s) const
{
    Session::SerializeValues(s);
    AddSerialization(s, m_Talks);
}

bool PaperSession::DeserializeValues(std::istream& is)
{
    return Session::DeserializeValues(is) && DeserializeVector(is, m_Talks);
}

bool PaperSession::Validate(const ConferenceDB* db) const
{
    // An existing talk is not enough: one that is not a PaperTalk makes the whole session invalid.
    return ValidateBase(db) && AllTalksOfKind<PaperTalk>(m_Talks, db);
}

std::string PaperSession::GetSessionType() const
{
    // Not the same source as m_Type, for which the constructors pass the literal "PaperSession".
    return StringList::strPaperTalks;
}

std::string PaperSession::GetClassNameViaObject() const
{
    return "PaperSession";
}

// When a talk is deleted from the database its index has to be removed here as well, or Validate
// fails on the leftover.
void PaperSession::DelPaperTalk(index_t t)
{
    RemoveAll(m_Talks, t);
}

// ---- PosterSession

PosterSession::PosterSession(const std::string& title, int start, int end) : Session(title, start, end, "PosterSession")
{
}

PosterSession::PosterSession(const std::string& title, int start, int end, const SciPerson& chair,
                             bool chairAcceptsMail)
    : Session(title, start, end, chair, chairAcceptsMail, "PosterSession")
{
}

PosterSession::PosterSession(const std::string& title, int start, int end, const SciPerson& chair,
                             bool chairAcceptsMail, const std::vector<index_t>& rooms,
                             const std::vector<index_t>& posters)
    : Session(title, start, end, chair, chairAcceptsMail, "PosterSession", rooms), m_Posters(posters)
{
}

PosterSession::PosterSession(std::istream& is)
{
    m_bOK = DeserializeValues(is);
}

void PosterSession::SerializeValues(std::string& s) const
{
    Session::SerializeValues(s);
    AddSerialization(s, m_Posters);
}

bool PosterSession::DeserializeValues(std::istream& is)
{
    return Session::DeserializeValues(is) && DeserializeVector(is, m_Posters);
}

bool PosterSession::Validate(const ConferenceDB* db) const
{
    if (!ValidateBase(db))
        return false;
    // Posters are publications, not talks, so their indexes are looked up in m_Publications and
    // AllTalksOfKind cannot be used.
    for (index_t i : m_Posters)
        if (!dynamic_cast<const Poster*>(db->m_Publications.GetEntryByIndex(i)))
            return false;
    return true;
}

std::string PosterSession::GetSessionType() const
{
    return StringList::strPosterSession;
}

std::string PosterSession::GetClassNameViaObject() const
{
    return "PosterSession";
}

bool PosterSession::Contains(const Poster* p) const
{
    // Searches m_Posters alone. Poster and talk indexes belong to different tables, so equal
    // numbers there do not mean the same object.
    return ListHolds(m_Posters, p->GetIndex());
}

void PosterSession::DelPoster(index_t p)
{
    RemoveAll(m_Posters, p);
}

// ---- Keynote

Keynote::Keynote(const std::string& title, int start, int end, bool capstone)
    : Session(title, start, end, "Keynote/Capstone"), m_bCapstone(capstone)
{
}

Keynote::Keynote(const std::string& title, int start, int end, const SciPerson& chair, bool chairAcceptsMail,
                 bool capstone)
    : Session(title, start, end, chair, chairAcceptsMail, "Keynote/Capstone"), m_bCapstone(capstone)
{
}

Keynote::Keynote(const std::string& title, int start, int end, const SciPerson& chair, bool chairAcceptsMail,
                 bool capstone, const std::vector<index_t>& rooms, const std::vector<index_t>& talks)
    : Session(title, start, end, chair, chairAcceptsMail, "Keynote/Capstone", rooms), m_Talks(talks),
      m_bCapstone(capstone)
{
}

Keynote::Keynote(std::istream& is)
{
    m_bOK = DeserializeValues(is);
}

void Keynote::SerializeValues(std::string& s) const
{
    Session::SerializeValues(s);
    AddSerialization(s, m_Talks);
    AddSerialization(s, m_bCapstone);
}

bool Keynote::DeserializeValues(std::istream& is)
{
    // The capstone flag comes last and must read as 0 or 1; any other text fails the whole
    // session.
    return Session::DeserializeValues(is) && DeserializeVector(is, m_Talks) && DeserializeValue(is, m_bCapstone);
}

bool Keynote::Validate(const ConferenceDB* db) const
{
    return ValidateBase(db) && AllTalksOfKind<InvitedTalk>(m_Talks, db);
}

std::string Keynote::GetSessionType() const
{
    // One class serves both kinds. Tag and class name are "Keynote/Capstone" either way, so
    // m_bCapstone alone tells them apart after loading.
    return m_bCapstone ? StringList::strCapstone : StringList::strKeynote;
}

std::string Keynote::GetClassNameViaObject() const
{
    return "Keynote/Capstone";
}

void Keynote::DelInvitedTalk(index_t t)
{
    RemoveAll(m_Talks, t);
}

// ---- OrganizedSession

OrganizedSession::OrganizedSession(const std::string& title, int start, int end, const std::string& type,
                                   const std::string& abstract)
    : Session(title, start, end, type), m_Abstract(abstract)
{
}

// The type text is chosen by the caller here, while Tutorial and Panel pass their fixed StringList
// text.
OrganizedSession::OrganizedSession(const std::string& title, int start, int end, const SciPerson& chair,
                                   bool chairAcceptsMail, const std::string& type, const std::string& abstract)
    : Session(title, start, end, chair, chairAcceptsMail, type), m_Abstract(abstract)
{
}

OrganizedSession::OrganizedSession(const std::string& title, int start, int end, const SciPerson& chair,
                                   bool chairAcceptsMail, const std::string& type, const std::string& abstract,
                                   const std::vector<index_t>& rooms, const std::vector<index_t>& organizers)
    : Session(title, start, end, chair, chairAcceptsMail, type, rooms), m_Abstract(abstract), m_Organizers(organizers)
{
}

OrganizedSession::OrganizedSession(std::istream& is)
{
    m_bOK = DeserializeValues(is);
}

void OrganizedSession::SerializeValues(std::string& s) const
{
    Session::SerializeValues(s);
    AddSerialization(s, m_Abstract);
    AddSerialization(s, m_Organizers);
}

bool OrganizedSession::DeserializeValues(std::istream& is)
{
    return Session::DeserializeValues(is) && DeserializeValue(is, m_Abstract) && DeserializeVector(is, m_Organizers);
}

bool OrganizedSession::Validate(const ConferenceDB* db) const
{
    // The organizers must be found among the people, in addition to the base checks on chair and
    // rooms.
    return ValidateBase(db) && AllResolve(m_Organizers, db->m_People);
}

std::string OrganizedSession::GetClassNameViaObject() const
{
    return "OrganizedSession";
}

void OrganizedSession::DelOrganizer(index_t p)
{
    RemoveAll(m_Organizers, p);
}

// Changes the organizer list only. If `from` is also the chair, m_Chair keeps the old index.
unsigned int OrganizedSession::ReplaceOrganizer(const SciPerson& from, const SciPerson& to)
{
    return ReplaceAll(m_Organizers, from.GetIndex(), to.GetIndex());
}

// ---- Tutorial

Tutorial::Tutorial(const std::string& title, int start, int end, const std::string& abstract)
    : OrganizedSession(title, start, end, StringList::strTutorial, abstract)
{
}

Tutorial::Tutorial(const std::string& title, int start, int end, const SciPerson& chair, bool chairAcceptsMail,
                   const std::string& abstract)
    : OrganizedSession(title, start, end, chair, chairAcceptsMail, StringList::strTutorial, abstract)
{
}

Tutorial::Tutorial(const std::string& title, int start, int end, const SciPerson& chair, bool chairAcceptsMail,
                   const std::string& abstract, const std::vector<index_t>& rooms,
                   const std::vector<index_t>& organizers, const std::vector<index_t>& talks)
    : OrganizedSession(title, start, end, chair, chairAcceptsMail, StringList::strTutorial, abstract, rooms,
                       organizers),
      m_Talks(talks)
{
}

Tutorial::Tutorial(std::istream& is)
{
    m_bOK = DeserializeValues(is);
}

// Values of three levels follow each other: the Session part, then abstract and organizers, then
// the talks. A change in either base class therefore shifts what is read here.
void Tutorial::SerializeValues(std::string& s) const
{
    OrganizedSession::SerializeValues(s);
    AddSerialization(s, m_Talks);
}

bool Tutorial::DeserializeValues(std::istream& is)
{
    return OrganizedSession::DeserializeValues(is) && DeserializeVector(is, m_Talks);
}

// Calls ValidateBase directly, unlike Panel, which goes through OrganizedSession::Validate;
// switching to that would make the organizers count.
bool Tutorial::Validate(const ConferenceDB* db) const
{
    // Organizers are not checked for tutorials; files with stale tutorial organizers have always loaded.
    return ValidateBase(db) && AllTalksOfKind<InvitedTalk>(m_Talks, db);
}

std::string Tutorial::GetSessionType() const
{
    return StringList::strTutorial;
}

std::string Tutorial::GetClassNameViaObject() const
{
    return "Tutorial";
}

void Tutorial::DelTutorialTalk(index_t t)
{
    RemoveAll(m_Talks, t);
}

// ---- Panel

Panel::Panel(const std::string& title, int start, int end, const std::string& abstract)
    : OrganizedSession(title, start, end, StringList::strPanel, abstract)
{
}

Panel::Panel(const std::string& title, int start, int end, const SciPerson& chair, bool chairAcceptsMail,
             const std::string& abstract)
    : OrganizedSession(title, start, end, chair, chairAcceptsMail, StringList::strPanel, abstract)
{
}

Panel::Panel(const std::string& title, int start, int end, const SciPerson& chair, bool chairAcceptsMail,
             const std::string& abstract, const std::vector<index_t>& rooms, const std::vector<index_t>& organizers,
             const std::vector<index_t>& panelists)
    : OrganizedSession(title, start, end, chair, chairAcceptsMail, StringList::strPanel, abstract, rooms, organizers),
      m_Panelists(panelists)
{
}

Panel::Panel(std::istream& is)
{
    m_bOK = DeserializeValues(is);
}

void Panel::SerializeValues(std::string& s) const
{
    OrganizedSession::SerializeValues(s);
    AddSerialization(s, m_Panelists);
}

bool Panel::DeserializeValues(std::istream& is)
{
    return OrganizedSession::DeserializeValues(is) && DeserializeVector(is, m_Panelists);
}

bool Panel::Validate(const ConferenceDB* db) const
{
    // Chair, rooms and organizers are checked by the base call, then the panelists against the
    // same people table.
    return OrganizedSession::Validate(db) && AllResolve(m_Panelists, db->m_People);
}

std::string Panel::GetSessionType() const
{
    return StringList::strPanel;
}

std::string Panel::GetClassNameViaObject() const
{
    return "Panel";
}

void Panel::DelPanelist(index_t p)
{
    RemoveAll(m_Panelists, p);
}

// Touches m_Panelists only. A person who is also an organizer needs ReplaceOrganizer as well, and
// neither call changes the chair.
unsigned int Panel::ReplacePanelist(const SciPerson& from, const SciPerson& to)
{
    return ReplaceAll(m_Panelists, from.GetIndex(), to.GetIndex());
}

// ---- factory

void SessionFac::Serialize(std::string& s, const Session* e)
{
    // The tag has to precede the values, because Deserialize must know the class before it can
    // read them.
    WriteTagged(s, e);
}

Session* SessionFac::Deserialize(std::istream& is)
{
    std::string tag;
    // Reading the tag consumes it, so the chosen class starts at its own first value. At the end
    // of the input there is no tag and the result is null.
    if (!Serializable::DeserializeValue(is, tag))
        return nullptr;
    // The comparisons are exact and case-sensitive, so their order does not matter. These texts
    // are stored in files; changing one makes sessions saved under the old text unreadable.
    if (tag == "PaperSession")
        return ReadChecked<PaperSession>(is);
    if (tag == "PosterSession")
        return ReadChecked<PosterSession>(is);
    if (tag == "Keynote/Capstone")
        return ReadChecked<Keynote>(is);
    if (tag == "OrganizedSession")
        return ReadChecked<OrganizedSession>(is);
    if (tag == "Tutorial")
        return ReadChecked<Tutorial>(is);
    if (tag == "Panel")
        return ReadChecked<Panel>(is);
    if (tag == "Session")
        return ReadChecked<Session>(is);
    // An unknown tag cannot be skipped, since the number of values after it depends on the class.
    // Serializable::DeserializeVectorWithFactory takes null as a failure and stops, keeping the
    // entries read before it.
    return nullptr;
}
