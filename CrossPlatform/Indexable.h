#pragma once

// Table entries, the index generator and the owning table of indexed entries.

#include "PlenaraAssert.h"
#include "Serializable.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

class ConferenceDB;

// An entry index, unique within its table and never reused; 0 names no entry.
using index_t = std::uint32_t;

class Indexable : public Serializable
{
public:
    Indexable() = default;
    Indexable(const Indexable&) = default;
    Indexable& operator=(const Indexable&) = default;

    void SerializeValues(std::string& s) const override { AddSerialization(s, m_Index); }
    bool DeserializeValues(std::istream& is) override { return DeserializeValue(is, m_Index); }
    virtual ~Indexable() = default;
    // Whether every reference this entry holds resolves in `db`.
    virtual bool Validate(const ConferenceDB* db) const = 0;
    // How many references to this entry exist in `db`.
    virtual unsigned int GetReferenceCount(const ConferenceDB* db) const = 0;

    index_t GetIndex() const { return m_Index; }

protected:
    index_t m_Index = 0;

    template <typename, typename> friend class IndexTable;
};

class IndexGenerator final : public Serializable
{
public:
    IndexGenerator() = default;
    explicit IndexGenerator(unsigned int last) : m_Last(last) {}
    explicit IndexGenerator(std::istream& is) { m_bOK = DeserializeValues(is); }
    // The largest index among the entries of a range of Indexable pointers; 0 for an empty range.
    template <typename It> IndexGenerator(It first, It last)
    {
        for (; first != last; ++first)
            m_Last = std::max<unsigned int>(m_Last, (*first)->GetIndex());
    }

    void SerializeValues(std::string& s) const override { AddSerialization(s, m_Last); }
    bool DeserializeValues(std::istream& is) override { return DeserializeValue(is, m_Last); }

    unsigned int GetLast() const { return m_Last; }
    // Issues the next index; 0 when the counter is exhausted (an index must never wrap around to 0).
    index_t Next()
    {
        if (m_Last == std::numeric_limits<unsigned int>::max())
            return 0;
        return ++m_Last;
    }

private:
    unsigned int m_Last = 0;
};

// An ordered, owning table of polymorphic entries of base T; Fac writes and recreates them by class tag.
//
// Entries keep insertion order. Lookup by index goes through a table of first occurrences (see BuildLookup).
template <typename T, typename Fac> class IndexTable : public Serializable
{
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    IndexTable() = default;
    IndexTable(const IndexTable&) = delete;
    IndexTable& operator=(const IndexTable&) = delete;
    virtual ~IndexTable() { Clear(); }

    void SerializeValues(std::string& s) const override
    {
        m_Generator.Serialize(s);
        AddSerialization(s, static_cast<unsigned long>(db.size()));
        for (const T* e : db)
            Fac::Serialize(s, e);
    }

    bool DeserializeValues(std::istream& is) override
    {
        Clear();
        bool ok = m_Generator.DeserializeValues(is) && DeserializeVectorWithFactory<T, Fac>(is, db);
        m_bLookupValid = false;
        return ok;
    }

    // Issues the next index, writes it into `e` and appends a copy of `e`. Returns the new index, or 0 (and
    // changes nothing) when the table's counter is exhausted.
    template <typename U> index_t AddEntry(U& e)
    {
        static_assert(std::is_base_of_v<T, U>, "entry of another table");
        index_t i = m_Generator.Next();
        if (i == 0)
            return 0;
        e.m_Index = i;
        Append(new U(e));
        return i;
    }

    // Returns the index of the first entry equal to `e` (by `U::IsUniqueEqual`), or adds `e` like AddEntry.
    template <typename U> index_t AddUniqueEntry(U& e)
    {
        for (const T* x : db)
            if (e.IsUniqueEqual(*x))
                return x->GetIndex();
        return AddEntry(e);
    }

    T* GetEntryByPos(size_t pos)
    {
        PLENARA_ASSERT(pos < db.size());
        return db[pos];
    }
    const T* GetEntryByPos(size_t pos) const
    {
        PLENARA_ASSERT(pos < db.size());
        return db[pos];
    }
    size_t GetEntryCount() const { return db.size(); }

    T* GetEntryByIndex(index_t i)
    {
        size_t p = GetPosOfIndex(i);
        return p == npos ? nullptr : db[p];
    }
    const T* GetEntryByIndex(index_t i) const
    {
        size_t p = GetPosOfIndex(i);
        return p == npos ? nullptr : db[p];
    }

    // Position of the first entry with index `i`, or npos (always npos for 0).
    size_t GetPosOfIndex(index_t i) const
    {
        if (i == 0 || db.empty())
            return npos;
        if (!m_bLookupValid)
            BuildLookup();
        if (m_bDense)
            return i < m_Dense.size() ? m_Dense[i] : npos;
        auto it = m_Lookup.find(i);
        return it == m_Lookup.end() ? npos : it->second;
    }

    // Removes and destroys the entry with index `i`; nothing if there is none. Checks no references.
    void RemoveEntry(index_t i)
    {
        size_t p = GetPosOfIndex(i);
        if (p == npos)
            return;
        delete db[p];
        db.erase(db.begin() + static_cast<std::ptrdiff_t>(p));
        if (m_bDense && m_bUnique) {
            // The lookup follows the entries that moved up, without visiting them.
            m_Dense[i] = npos;
            for (size_t& q : m_Dense)
                if (q != npos && q > p)
                    --q;
        } else {
            m_bLookupValid = false;
        }
    }

    // One pass: removes every entry whose reference count in `conf` is 0, each counted against the current
    // state of the database. Returns the number removed.
    unsigned int RemoveUnusedEntries(const ConferenceDB* conf)
    {
        std::vector<unsigned int> counts(db.size());
        for (size_t p = 0; p < db.size(); ++p)
            counts[p] = db[p]->GetReferenceCount(conf);
        return RemoveWhereZero(counts);
    }

    // Removes the entries whose count (one per position) is 0, keeping the order of the others. No entry of a
    // table refers to an entry of the same table, so counts taken before the removal stay exact.
    unsigned int RemoveWhereZero(const std::vector<unsigned int>& counts)
    {
        PLENARA_ASSERT(counts.size() == db.size());
        size_t out = 0;
        for (size_t p = 0; p < db.size(); ++p) {
            if (counts[p] == 0)
                delete db[p];
            else
                db[out++] = db[p];
        }
        unsigned int removed = static_cast<unsigned int>(db.size() - out);
        db.resize(out);
        if (removed)
            m_bLookupValid = false;
        return removed;
    }

    // Typed changes (Change.h) restore entries where they were and the counter as it was.
    // Takes `e` with the next index; 0 (and `e` stays the caller's) when the counter is exhausted.
    index_t AddOwned(T* e)
    {
        index_t i = m_Generator.Next();
        if (i == 0)
            return 0;
        e->m_Index = i;
        Append(e);
        return i;
    }
    // Takes `e` at position `pos` (at most the count), its index as it is.
    void InsertAt(size_t pos, T* e)
    {
        PLENARA_ASSERT(pos <= db.size());
        if (pos == db.size()) {
            Append(e);
            return;
        }
        db.insert(db.begin() + static_cast<std::ptrdiff_t>(pos), e);
        m_bLookupValid = false;
    }
    void RemoveAt(size_t pos)
    {
        PLENARA_ASSERT(pos < db.size());
        RemoveEntry(db[pos]->GetIndex());
    }
    void SetCounter(unsigned int last) { m_Generator = IndexGenerator(last); }

    const std::vector<T*>& Entries() const { return db; }
    const IndexGenerator& GetGenerator() const { return m_Generator; }

private:
    // The lookup maps an index to the position of its first entry: a direct table while the indices are
    // compact (tables this system writes always are), a hash otherwise. It is built on the first lookup after
    // entries moved, and kept in step by appending.
    static size_t DenseLimit(size_t entries) { return 4 * entries + 1024; }

    void BuildLookup() const
    {
        index_t largest = 0;
        for (const T* e : db)
            largest = std::max(largest, e->GetIndex());
        m_Dense.clear();
        m_Lookup.clear();
        m_bDense = largest <= DenseLimit(db.size());
        m_bUnique = true;
        if (m_bDense) {
            m_Dense.assign(static_cast<size_t>(largest) + 1, npos);
            for (size_t p = 0; p < db.size(); ++p) {
                size_t& slot = m_Dense[db[p]->GetIndex()];
                if (slot == npos)
                    slot = p;
                else
                    m_bUnique = false;
            }
        } else {
            for (size_t p = 0; p < db.size(); ++p)
                m_Lookup.emplace(db[p]->GetIndex(), p);
        }
        m_bLookupValid = true;
    }

    void Append(T* e)
    {
        db.push_back(e);
        if (!m_bLookupValid)
            return;
        const index_t i = e->GetIndex();
        const size_t p = db.size() - 1;
        if (!m_bDense) {
            m_Lookup.emplace(i, p);
        } else if (i < m_Dense.size()) {
            if (m_Dense[i] == npos)
                m_Dense[i] = p;
            else
                m_bUnique = false;
        } else if (i <= DenseLimit(db.size())) {
            m_Dense.resize(static_cast<size_t>(i) + 1, npos);
            m_Dense[i] = p;
        } else {
            m_bLookupValid = false;
        }
    }

    void Clear()
    {
        for (T* e : db)
            delete e;
        db.clear();
        m_bLookupValid = false;
    }

    IndexGenerator m_Generator;
    std::vector<T*> db;
    mutable bool m_bLookupValid = false;
    mutable bool m_bDense = true;
    mutable bool m_bUnique = true; // no index occurs twice (known only while the lookup is valid)
    mutable std::vector<size_t> m_Dense;
    mutable std::unordered_map<index_t, size_t> m_Lookup;
};
