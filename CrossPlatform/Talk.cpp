/*
 * Stores talks as records that refer to speakers and papers by index. A derived class writes and
 * reads the Talk part first and then its own field, so both directions must keep the same order. A
 * talk holds no link to its session; where it belongs is found by scanning the session table of
 * the database passed in. Reading through the factory starts from a class tag, which picks the
 * type to build.
 */
#include "Talk.h"

#include "ConferenceDB.h"
#include "FactorySupport.h"
#include "ListOps.h"
#include "StringList.h"

Talk::Talk(const std::string& title, int start, int end) : m_Title(title), m_Start(start), m_End(end) {}

Talk::Talk(const std::string& title, const std::vector<index_t>& speakers, int start, int end)
    : m_Title(title), m_Speakers(speakers), m_Start(start), m_End(end)
{
}

Talk::Talk(std::istream& is)
{
    // In a constructor the virtual call resolves to Talk's own version, so just the Talk fields
    // are read here.
    m_bOK = DeserializeValues(is);
}

void Talk::SerializeValues(std::string& s) const
{
    Indexable::SerializeValues(s);
    AddSerialization(s, m_Title);
    AddSerialization(s, m_Speakers);
    AddSerialization(s, m_Start);
    AddSerialization(s, m_End);
}

bool Talk::DeserializeValues(std::istream& is)
{
    // The chain stops at the first field that fails to read, and the fields after it are then left
    // untouched.
    return Indexable::DeserializeValues(is) && DeserializeValue(is, m_Title) && DeserializeVector(is, m_Speakers) &&
           DeserializeValue(is, m_Start) && DeserializeValue(is, m_End);
}

bool Talk::Validate(const ConferenceDB* db) const
{
    return AllResolve(m_Speakers, db->m_People);
}

unsigned int Talk::GetReferenceCount(const ConferenceDB* db) const
{
    unsigned int count = 0;
    for (const Session* s : db->m_Sessions.Entries())
        if (s->Contains(this))
            ++count;
    return count;
}

std::string Talk::GetTalkType() const
{
    return "Talk";
}

std::string Talk::GetClassNameViaObject() const
{
    return "Talk";
}

Session* Talk::FindContainingSession(const ConferenceDB* db) const
{
    for (Session* s : db->m_Sessions.Entries())
        if (s->Contains(this))
            return s;
    return nullptr;
}

std::string Talk::GetDisplaySpeakers(const ConferenceDB* db) const
{
    return StringList::JoinListed(m_Speakers.size(), [&](size_t pos, std::string& out) {
        const SciPerson* p = db->m_People.GetEntryByIndex(m_Speakers[pos]);
        if (!p)
            return false;
        out = p->GetDisplayName();
        return true;
    });
}

void Talk::SpeakerUp(index_t p)
{
    MoveUp(m_Speakers, p);
}

void Talk::SpeakerDown(index_t p)
{
    MoveDown(m_Speakers, p);
}

void Talk::DelSpeaker(index_t p)
{
    RemoveAll(m_Speakers, p);
}

unsigned int Talk::ReplaceSpeaker(const SciPerson& from, const SciPerson& to)
{
    return ReplaceAll(m_Speakers, from.GetIndex(), to.GetIndex());
}

// Speaker order matters: lists {3, 5} and {5, 3} make two different talks. The talk's own index is
// not compared.
bool Talk::IsUniqueEqual(const Talk& o) const
{
    return m_Title == o.m_Title && m_Speakers == o.m_Speakers && m_Start == o.m_Start && m_End == o.m_End;
}

// ---- PaperTalk

PaperTalk::PaperTalk(const std::string& title, int start, int end) : Talk(title, start, end) {}

PaperTalk::PaperTalk(const std::string& title, int start, int end, const Paper& paper)
    : Talk(title, start, end), m_Paper(paper.GetIndex())
{
}

PaperTalk::PaperTalk(const std::string& title, const std::vector<index_t>& speakers, int start, int end,
                     const Paper& paper)
    : Talk(title, speakers, start, end), m_Paper(paper.GetIndex())
{
}

// Starts from the default Talk, not Talk(is): DeserializeValues below reads the Talk fields
// itself, and reading them in the base constructor too would consume the stream twice.
PaperTalk::PaperTalk(std::istream& is)
{
    m_bOK = DeserializeValues(is);
}

void PaperTalk::SerializeValues(std::string& s) const
{
    Talk::SerializeValues(s);
    AddSerialization(s, m_Paper);
}

bool PaperTalk::DeserializeValues(std::istream& is)
{
    return Talk::DeserializeValues(is) && DeserializeValue(is, m_Paper);
}

// A paper of 0 passes without a lookup. Otherwise the test is for presence in m_Publications,
// whatever kind of publication it is.
bool PaperTalk::Validate(const ConferenceDB* db) const
{
    return Talk::Validate(db) && (m_Paper == 0 || db->m_Publications.GetPosOfIndex(m_Paper) != SciWorkTable::npos);
}

std::string PaperTalk::GetTalkType() const
{
    return "Paper Talk";
}

// Same spelling as the tag TalkFac::Deserialize tests for. The text of GetTalkType has a space and
// would not match there.
std::string PaperTalk::GetClassNameViaObject() const
{
    return "PaperTalk";
}

// ---- InvitedTalk

InvitedTalk::InvitedTalk(const std::string& title, int start, int end, const std::string& abstract)
    : Talk(title, start, end), m_Abstract(abstract)
{
}

InvitedTalk::InvitedTalk(const std::string& title, const std::vector<index_t>& speakers, int start, int end,
                         const std::string& abstract)
    : Talk(title, speakers, start, end), m_Abstract(abstract)
{
}

InvitedTalk::InvitedTalk(std::istream& is)
{
    m_bOK = DeserializeValues(is);
}

void InvitedTalk::SerializeValues(std::string& s) const
{
    Talk::SerializeValues(s);
    AddSerialization(s, m_Abstract);
}

// No Validate override goes with the abstract, so an invited talk is checked by its speakers
// alone.
bool InvitedTalk::DeserializeValues(std::istream& is)
{
    return Talk::DeserializeValues(is) && DeserializeValue(is, m_Abstract);
}

std::string InvitedTalk::GetTalkType() const
{
    return "Invited Talk";
}

std::string InvitedTalk::GetClassNameViaObject() const
{
    return "InvitedTalk";
}

// ---- factory

void TalkFac::Serialize(std::string& s, const Talk* e)
{
    WriteTagged(s, e);
}

// Null comes back both for an unreadable tag and for one that names none of the three classes.
// Tags are compared whole, so "Talk" does not catch "PaperTalk".
Talk* TalkFac::Deserialize(std::istream& is)
{
    std::string tag;
    if (!Serializable::DeserializeValue(is, tag))
        return nullptr;
    if (tag == "PaperTalk")
        return ReadChecked<PaperTalk>(is);
    if (tag == "InvitedTalk")
        return ReadChecked<InvitedTalk>(is);
    if (tag == "Talk")
        return ReadChecked<Talk>(is);
    return nullptr;
}
