#pragma once

// The viewer's store of conference news: items with their read and visibility flags, merged with newly
// received items and saved to its own file.

#include "Serializable.h"

#include <cstddef>
#include <string>
#include <vector>

class NewsItem : public Serializable
{
public:
    NewsItem(int index, const std::string& title, const std::string& text, unsigned int param1, unsigned int param2,
             unsigned int param3, int param4, bool read, bool visible);
    // Reads the item from the stream and stores the result in m_bOK.
    explicit NewsItem(std::istream& is);
    NewsItem(const NewsItem&) = default;
    NewsItem& operator=(const NewsItem&) = default;
    virtual ~NewsItem() = default;

    void SerializeValues(std::string& s) const override;
    bool DeserializeValues(std::istream& is) override;

    unsigned int m_Index = 0; // identifies the item across imports
    std::string m_Title;
    std::string m_Text;
    // Supplied by the news source; kept and written unchanged.
    unsigned int m_Param1 = 0;
    unsigned int m_Param2 = 0;
    unsigned int m_Param3 = 0;
    int m_Param4 = 0;
    bool m_bRead = false;
    bool m_bVisible = true;
};

class NewsDB : public Serializable
{
public:
    NewsDB() = default;
    // Reads a store; m_bOK false when that fails, and then the store is empty (nothing half-read is kept).
    explicit NewsDB(std::istream& is);
    // Loads the file at `path` (remembered for Save); m_bOK false when it cannot be opened or read, and then the
    // store is empty. So that the next Save cannot drop the items of a file that failed to load, a file whose
    // content does not read is moved aside to `path` + ".damaged" (or ".damaged.2" ...), and a file that cannot
    // be opened, is not a regular file, or cannot be moved makes Save refuse. A missing file is no problem.
    explicit NewsDB(const std::string& path);
    virtual ~NewsDB() = default;

    void SerializeValues(std::string& s) const override;
    bool DeserializeValues(std::istream& is) override;

    // The number of visible items, and of those not yet read.
    size_t Count() const;
    size_t UnreadCount() const;
    // The position in m_Items of the n-th visible item (from 0), or -1 when there are not that many.
    std::ptrdiff_t GetVisibleIndex(size_t n) const;
    // Removes the first item with that index; nothing if there is none.
    void RemoveNewsItemWithIndex(unsigned int index);
    // Appends, unread, a copy of every item of `other` whose index is not yet in this store (nor appended before
    // from `other`). True when at least one item was appended.
    bool Import(const NewsDB& other);
    // Writes the store to its path atomically; false when there is no path, the write fails, or the file it was
    // loaded from must not be overwritten (see the constructor).
    bool Save() const;
    // Empty after a clean load or a missing file; otherwise why the file was not loaded and what was done.
    const std::string& LoadProblem() const { return m_LoadProblem; }

    std::string m_Path;
    unsigned int m_Header = 0; // first value of the record; kept and written unchanged
    std::vector<NewsItem> m_Items;

private:
    std::string m_LoadProblem;
    bool m_bSaveRefused = false;
};
