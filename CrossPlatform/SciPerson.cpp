/*
 * Stores a person's strings and affiliation indices, reads and writes them as a positional record,
 * and finds where other tables point at the person. The object holds only its outgoing references,
 * to affiliations. Authorships, chairs, panels, organizer lists and speaker lists live in the
 * works, sessions and talks, so counting or redirecting them means walking those tables and
 * comparing m_Index, not names. SciPersonFac takes the type tag off the stream before the record
 * itself is read.
 */
#include "SciPerson.h"

#include "ConferenceDB.h"
#include "FactorySupport.h"
#include "ListOps.h"
#include "StringList.h"

#include <algorithm>

SciPerson::SciPerson(const std::string& firstName, const std::string& middleName, const std::string& lastName,
                     const std::string& email, const std::string& twitterID, const std::string& pictureURL,
                     const std::string& webpageURL)
    : m_FirstName(firstName), m_MiddleName(middleName), m_LastName(lastName), m_Email(email), m_TwitterID(twitterID),
      m_PictureURL(pictureURL), m_WebpageURL(webpageURL)
{
}

SciPerson::SciPerson(const std::string& firstName, const std::string& middleName, const std::string& lastName,
                     const std::string& email, const std::string& twitterID, const std::string& pictureURL,
                     const std::string& webpageURL, const std::vector<index_t>& affiliations)
    : SciPerson(firstName, middleName, lastName, email, twitterID, pictureURL, webpageURL)
{
    // A delegating constructor may have no other member initializers, so the list is assigned
    // here, after the strings are set.
    m_Affiliations = affiliations;
}

SciPerson::SciPerson(std::istream& is)
{
    // A constructor cannot return failure, so whether the whole record was read is kept in m_bOK.
    m_bOK = DeserializeValues(is);
}

// Values are written as quoted text without field names, so position alone identifies them. A
// change of order here must be made in DeserializeValues too, and records saved before it would
// then be read into the wrong fields.
void SciPerson::SerializeValues(std::string& s) const
{
    Indexable::SerializeValues(s);
    AddSerialization(s, m_FirstName);
    AddSerialization(s, m_MiddleName);
    AddSerialization(s, m_LastName);
    AddSerialization(s, m_Email);
    AddSerialization(s, m_TwitterID);
    AddSerialization(s, m_PictureURL);
    AddSerialization(s, m_WebpageURL);
    AddSerialization(s, m_Affiliations);
}

bool SciPerson::DeserializeValues(std::istream& is)
{
    // The chain stops at the first value that fails, with the fields before it already
    // overwritten, so after a false result the object may be partly filled.
    return Indexable::DeserializeValues(is) && DeserializeValue(is, m_FirstName) &&
           DeserializeValue(is, m_MiddleName) && DeserializeValue(is, m_LastName) && DeserializeValue(is, m_Email) &&
           DeserializeValue(is, m_TwitterID) && DeserializeValue(is, m_PictureURL) &&
           DeserializeValue(is, m_WebpageURL) && DeserializeVector(is, m_Affiliations);
}

bool SciPerson::Validate(const ConferenceDB* db) const
{
    return AllResolve(m_Affiliations, db->m_Affiliations);
}

// Adds up references, not distinct entries: someone who is an author of two works, chairs one
// session and is also among its organizers gets 2 + 1 + 1 = 4. Replace walks the same places, so a
// new kind of reference to a person has to be added to both methods.
unsigned int SciPerson::GetReferenceCount(const ConferenceDB* db) const
{
    unsigned int count = static_cast<unsigned int>(GetWorksAtThisConference(db).size());
    for (const Session* s : db->m_Sessions.Entries()) {
        if (s->m_Chair == m_Index)
            ++count;
        if (auto* panel = dynamic_cast<const Panel*>(s))
            count += CountOf(panel->m_Panelists, m_Index);
        if (auto* org = dynamic_cast<const OrganizedSession*>(s))
            count += CountOf(org->m_Organizers, m_Index);
    }
    // A speaker element that names no person matches nobody (the editor never leaves one, but a count must not
    // depend on that).
    for (const Talk* t : db->m_Talks.Entries())
        count += CountOf(t->m_Speakers, m_Index);
    return count;
}

std::string SciPerson::GetClassNameViaObject() const
{
    return "SciPerson";
}

std::vector<unsigned int> SciPerson::GetWorksAtThisConference(const ConferenceDB* db) const
{
    std::vector<unsigned int> works;
    // The search goes on after a match: for person 4 and authors {4, 7, 4} the work is pushed
    // twice. GetReferenceCount uses the size of this list as the number of authorships and relies
    // on the repeats.
    for (const SciWork* w : db->m_Publications.Entries())
        for (index_t a : w->m_Authors)
            if (a == m_Index)
                works.push_back(w->GetIndex());
    return works;
}

std::string SciPerson::GetDisplayName() const
{
    std::string name = m_FirstName;
    if (!m_MiddleName.empty())
        name += ' ' + m_MiddleName;
    if (!m_LastName.empty())
        name += ' ' + m_LastName;
    return name;
}

std::string SciPerson::GetSortableDisplayName(const ConferenceDB* db) const
{
    // Built in one buffer: lists of thousands of people rebuild these names on every refresh.
    const std::string affiliations = GetDisplayAffiliations(db);
    std::string name;
    // The 6 covers the separators: ", " is 2, the space before the middle name 1 and " - " 3.
    // "Doe, Jane Q - A" needs 3 + 4 + 1 + 1 + 6 = 15 bytes.
    name.reserve(m_LastName.size() + m_FirstName.size() + m_MiddleName.size() + affiliations.size() + 6);
    name = m_LastName;
    if (!m_FirstName.empty()) {
        if (!name.empty())
            name += ", ";
        name += m_FirstName;
    }
    if (!m_MiddleName.empty()) {
        if (!name.empty())
            name += ' ';
        name += m_MiddleName;
    }
    if (!affiliations.empty()) {
        name += " - ";
        name += affiliations;
    }
    return name;
}

std::string SciPerson::GetDisplayAffiliations(const ConferenceDB* db) const
{
    // Returning false leaves an element out of the list, so affiliations {3, 9, 4} with no entry 9
    // read as "A, and B".
    return StringList::JoinListed(m_Affiliations.size(), [&](size_t pos, std::string& out) {
        const Affiliation* a = db->m_Affiliations.GetEntryByIndex(m_Affiliations[pos]);
        if (!a)
            return false;
        out = a->m_Name;
        return true;
    });
}

unsigned int SciPerson::ReplaceAffiliation(const Affiliation& from, const Affiliation& to)
{
    return ReplaceAll(m_Affiliations, from.GetIndex(), to.GetIndex());
}

void SciPerson::DelAffiliation(index_t a)
{
    RemoveAll(m_Affiliations, a);
}

// Only the index of `other` is stored, so it must already be an entry of the same database or the
// references would dangle. This person is neither changed nor removed from its table.
unsigned int SciPerson::Replace(const SciPerson& other, ConferenceDB* db) const
{
    unsigned int changed = 0;
    for (SciWork* w : db->m_Publications.Entries())
        changed += w->ReplaceAuthor(*this, other);
    for (Session* s : db->m_Sessions.Entries()) {
        if (s->m_Chair == m_Index) {
            s->m_Chair = other.GetIndex();
            ++changed;
        }
        if (auto* panel = dynamic_cast<Panel*>(s))
            changed += panel->ReplacePanelist(*this, other);
        if (auto* org = dynamic_cast<OrganizedSession*>(s))
            changed += org->ReplaceOrganizer(*this, other);
    }
    for (Talk* t : db->m_Talks.Entries())
        changed += t->ReplaceSpeaker(*this, other);
    return changed;
}

bool SciPerson::operator==(const SciPerson& o) const
{
    // Vectors compare element by element, so affiliations {2, 5} and {5, 2} make two people
    // unequal.
    return m_FirstName == o.m_FirstName && m_MiddleName == o.m_MiddleName && m_LastName == o.m_LastName &&
           m_Email == o.m_Email && m_TwitterID == o.m_TwitterID && m_PictureURL == o.m_PictureURL &&
           m_WebpageURL == o.m_WebpageURL && m_Affiliations == o.m_Affiliations;
}

void SciPersonFac::Serialize(std::string& s, const SciPerson* e)
{
    WriteTagged(s, e);
}

SciPerson* SciPersonFac::Deserialize(std::istream& is)
{
    std::string tag;
    if (!Serializable::DeserializeValue(is, tag) || tag != "SciPerson")
        return nullptr;
    return ReadChecked<SciPerson>(is);
}
