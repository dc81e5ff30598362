/*
 * Adds imported rows to the affiliation and people tables and skips those that equal an entry
 * already there. The constructors of both imports fill a sorted set from the table, and Add then
 * tests and extends that set. Rows go through a ChangeRecorder, either the caller's or one the
 * base creates for a bare database and finishes in its destructor.
 */
#include "imports/TableImport.h"

#include "ConferenceDB.h"

namespace {

PersonImport::Texts TextsOf(const SciPerson& p)
{
    return {p.m_FirstName, p.m_MiddleName, p.m_LastName, p.m_Email, p.m_TwitterID, p.m_PictureURL, p.m_WebpageURL};
}

} // namespace

TableImportBase::TableImportBase(ChangeRecorder& rec) : m_Rec(rec) {}

// m_pOwn is declared before m_Rec, so the recorder exists when the reference is bound to it; the
// order of the two members matters.
TableImportBase::TableImportBase(ConferenceDB& db) : m_pOwn(std::make_unique<ChangeRecorder>(db)), m_Rec(*m_pOwn) {}

TableImportBase::~TableImportBase()
{
    if (m_pOwn)
        m_pOwn->Finish();
}

AffiliationImport::AffiliationImport(ConferenceDB& db) : TableImportBase(db)
{
    Collect();
}

AffiliationImport::AffiliationImport(ChangeRecorder& rec) : TableImportBase(rec)
{
    Collect();
}

void AffiliationImport::Collect()
{
    for (const Affiliation* a : m_Rec.DB().m_Affiliations.Entries())
        m_Existing.emplace(a->m_Name, a->m_Address);
}

index_t AffiliationImport::Add(const std::string& name, const std::string& address)
{
    if (m_Existing.count({name, address}))
        return 0;
    const index_t i = m_Rec.Add(EntryTable::Affiliations, Affiliation(name, address));
    // A row the table refused is not remembered, so an equal row later in the import is tried
    // again.
    if (i != 0)
        m_Existing.emplace(name, address);
    return i;
}

PersonImport::PersonImport(ConferenceDB& db) : TableImportBase(db)
{
    Collect();
}

PersonImport::PersonImport(ChangeRecorder& rec) : TableImportBase(rec)
{
    Collect();
}

void PersonImport::Collect()
{
    for (const SciPerson* p : m_Rec.DB().m_People.Entries())
        if (p->m_Affiliations.empty())
            m_Existing.insert(TextsOf(*p));
}

index_t PersonImport::Add(const Texts& t)
{
    if (m_Existing.count(t))
        return 0;
    const index_t i = m_Rec.Add(EntryTable::People, SciPerson(t[0], t[1], t[2], t[3], t[4], t[5], t[6]));
    if (i != 0)
        m_Existing.insert(t);
    return i;
}
