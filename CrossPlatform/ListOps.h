#pragma once

// Operations on the ordered reference lists (vectors of indices) that entries hold.

#include "Indexable.h"

#include <algorithm>
#include <cstddef>
#include <vector>

// True when every element is non-zero and names an existing entry of `table`.
template <typename Table> bool AllResolve(const std::vector<index_t>& list, const Table& table)
{
    for (index_t i : list)
        if (table.GetPosOfIndex(i) == Table::npos)
            return false;
    return true;
}

inline unsigned int CountOf(const std::vector<index_t>& list, index_t i)
{
    return static_cast<unsigned int>(std::count(list.begin(), list.end(), i));
}

inline bool ListHolds(const std::vector<index_t>& list, index_t i)
{
    return std::find(list.begin(), list.end(), i) != list.end();
}

// Sets every element equal to `from` to `to`; returns the number changed.
inline unsigned int ReplaceAll(std::vector<index_t>& list, index_t from, index_t to)
{
    unsigned int changed = 0;
    for (index_t& e : list)
        if (e == from) {
            e = to;
            ++changed;
        }
    return changed;
}

// Removes every element equal to `i`, keeping the order of the others.
inline void RemoveAll(std::vector<index_t>& list, index_t i)
{
    list.erase(std::remove(list.begin(), list.end(), i), list.end());
}

// Swaps the first element equal to `i` at a position of 1 or more with the one before it.
inline void MoveUp(std::vector<index_t>& list, index_t i)
{
    for (size_t p = 1; p < list.size(); ++p)
        if (list[p] == i) {
            std::swap(list[p], list[p - 1]);
            return;
        }
}

// Swaps the first element equal to `i` that is not last with the one after it.
inline void MoveDown(std::vector<index_t>& list, index_t i)
{
    for (size_t p = 0; p + 1 < list.size(); ++p)
        if (list[p] == i) {
            std::swap(list[p], list[p + 1]);
            return;
        }
}
