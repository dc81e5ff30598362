/*
 * Saves, loads and cross-references affiliation records. The text form is a class tag followed by
 * the base fields, name and address, so writer and reader must keep the same order. Links from
 * people are found by scanning the database's people on each call; no count is stored here.
 */
#include "Affiliation.h"

#include "ConferenceDB.h"
#include "FactorySupport.h"
#include "ListOps.h"

Affiliation::Affiliation(const std::string& name, const std::string& address) : m_Name(name), m_Address(address) {}

Affiliation::Affiliation(std::istream& is)
{
    m_bOK = DeserializeValues(is);
}

void Affiliation::SerializeValues(std::string& s) const
{
    Indexable::SerializeValues(s);
    AddSerialization(s, m_Name);
    AddSerialization(s, m_Address);
}

bool Affiliation::DeserializeValues(std::istream& is)
{
    // The && chain stops at the first failed read, leaving later members as they were.
    return Indexable::DeserializeValues(is) && DeserializeValue(is, m_Name) && DeserializeValue(is, m_Address);
}

bool Affiliation::Validate(const ConferenceDB*) const
{
    return true;
}

unsigned int Affiliation::GetReferenceCount(const ConferenceDB* db) const
{
    unsigned int count = 0;
    // Matches by index, so an equal name under another index does not count.
    for (const SciPerson* p : db->m_People.Entries())
        if (ListHolds(p->m_Affiliations, m_Index))
            ++count;
    return count;
}

std::string Affiliation::GetClassNameViaObject() const
{
    return "Affiliation";
}

unsigned int Affiliation::Replace(const Affiliation& other, ConferenceDB* db) const
{
    unsigned int changed = 0;
    for (SciPerson* p : db->m_People.Entries())
        changed += p->ReplaceAffiliation(*this, other);
    return changed;
}

void AffiliationFac::Serialize(std::string& s, const Affiliation* e)
{
    WriteTagged(s, e);
}

Affiliation* AffiliationFac::Deserialize(std::istream& is)
{
    std::string tag;
    // The tag is already consumed when a mismatch returns null; the stream is not rewound.
    if (!Serializable::DeserializeValue(is, tag) || tag != "Affiliation")
        return nullptr;
    return ReadChecked<Affiliation>(is);
}
