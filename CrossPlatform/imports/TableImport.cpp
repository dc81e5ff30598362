/*
 * Reads the keys of the existing entries into a set once; from then on Add checks that set, not
 * the database, for duplicates.
 */
#include "imports/TableImport.h"

#include "ConferenceDB.h"

namespace {

PersonImport::Texts TextsOf(const SciPerson& p)
{
    // Add passes these texts on by position, t[0] to t[6], so the order here must match the
    // SciPerson constructor's.
    return {p.m_FirstName, p.m_MiddleName, p.m_LastName, p.m_Email, p.m_TwitterID, p.m_PictureURL, p.m_WebpageURL};
}

} // namespace

AffiliationImport::AffiliationImport(ConferenceDB& db) : m_DB(db)
{
    for (const Affiliation* a : db.m_Affiliations.Entries())
        m_Existing.emplace(a->m_Name, a->m_Address);
}

index_t AffiliationImport::Add(const std::string& name, const std::string& address)
{
    if (m_Existing.count({name, address}))
        return 0;
    Affiliation a(name, address);
    const index_t i = m_DB.m_Affiliations.AddEntry(a);
    if (i != 0)
        m_Existing.emplace(name, address);
    return i;
}

PersonImport::PersonImport(ConferenceDB& db) : m_DB(db)
{
    for (const SciPerson* p : db.m_People.Entries())
        if (p->m_Affiliations.empty())
            m_Existing.insert(TextsOf(*p));
}

index_t PersonImport::Add(const Texts& t)
{
    if (m_Existing.count(t))
        return 0;
    SciPerson p(t[0], t[1], t[2], t[3], t[4], t[5], t[6]);
    const index_t i = m_DB.m_People.AddEntry(p);
    // A failed AddEntry leaves the key out, so a later equal row is tried again.
    if (i != 0)
        m_Existing.insert(t);
    return i;
}
