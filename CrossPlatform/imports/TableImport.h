#pragma once

// The de-duplication of the tabs' CSV imports, in the model: an import adds a row only when no entry equal to it
// exists, counting the entries added earlier by the same import. Each finds equal entries through one sorted index
// built when the import starts, so an import of n rows into a table of m entries takes O((n + m) log(n + m)).

#include "Indexable.h"

#include <array>
#include <memory>
#include <set>
#include <string>
#include <utility>

class ChangeRecorder;
class ConferenceDB;

// Adds through a recorder, so that the import is one batch; or on a database directly.
class TableImportBase
{
public:
    explicit TableImportBase(ChangeRecorder& rec);
    explicit TableImportBase(ConferenceDB& db);
    ~TableImportBase();

protected:
    std::unique_ptr<ChangeRecorder> m_pOwn;
    ChangeRecorder& m_Rec;
};

// Affiliations: equal when name and address are byte-equal.
class AffiliationImport : public TableImportBase
{
public:
    explicit AffiliationImport(ConferenceDB& db);
    explicit AffiliationImport(ChangeRecorder& rec);
    // Adds the affiliation unless an equal one exists; returns the new index, or 0 when nothing was added.
    index_t Add(const std::string& name, const std::string& address);

private:
    void Collect();
    std::set<std::pair<std::string, std::string>> m_Existing;
};

// People without affiliations (the import reads none): equal when all seven texts are byte-equal to those of a
// person who has no affiliations either (SciPerson::operator==).
class PersonImport : public TableImportBase
{
public:
    using Texts = std::array<std::string, 7>; // first, middle, last name, e-mail, Twitter ID, picture, web page

    explicit PersonImport(ConferenceDB& db);
    explicit PersonImport(ChangeRecorder& rec);
    index_t Add(const Texts& texts);

private:
    void Collect();
    std::set<Texts> m_Existing;
};
