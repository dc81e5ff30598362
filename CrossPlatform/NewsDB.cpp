/*
 * Keeps news items in a vector, loads and saves them in their serialized form, and merges in items
 * from another store. Items are matched by m_Index. Hidden ones stay in the vector, so a position
 * among the visible items must go through GetVisibleIndex before it is used on m_Items. What the
 * path constructor finds decides whether Save may write later, and nothing here clears
 * m_bSaveRefused once it is set.
 */
#include "NewsDB.h"

#include "AtomicFile.h"

#include <algorithm>
#include <unordered_set>

NewsItem::NewsItem(int index, const std::string& title, const std::string& text, unsigned int param1,
                   unsigned int param2, unsigned int param3, int param4, bool read, bool visible)
    : m_Index(static_cast<unsigned int>(index)), m_Title(title), m_Text(text), m_Param1(param1), m_Param2(param2),
      m_Param3(param3), m_Param4(param4), m_bRead(read), m_bVisible(visible)
{
}

NewsItem::NewsItem(std::istream& is)
{
    m_bOK = DeserializeValues(is);
}

void NewsItem::SerializeValues(std::string& s) const
{
    AddSerialization(s, m_Index);
    AddSerialization(s, m_Title);
    AddSerialization(s, m_Text);
    AddSerialization(s, m_Param1);
    AddSerialization(s, m_Param2);
    AddSerialization(s, m_Param3);
    AddSerialization(s, m_Param4);
    AddSerialization(s, m_bRead);
    AddSerialization(s, m_bVisible);
}

bool NewsItem::DeserializeValues(std::istream& is)
{
    return DeserializeValue(is, m_Index) && DeserializeValue(is, m_Title) && DeserializeValue(is, m_Text) &&
           DeserializeValue(is, m_Param1) && DeserializeValue(is, m_Param2) && DeserializeValue(is, m_Param3) &&
           DeserializeValue(is, m_Param4) && DeserializeValue(is, m_bRead) && DeserializeValue(is, m_bVisible);
}

NewsDB::NewsDB(std::istream& is)
{
    m_bOK = DeserializeValues(is);
    if (!m_bOK) {
        m_Header = 0;
        m_Items.clear();
    }
}

NewsDB::NewsDB(const std::string& path) : m_Path(path)
{
    std::string data, why;
    const FileReadResult read = ReadRegularFile(path, data, SIZE_MAX, why);
    if (read == FileReadResult::Read) {
        MemoryInStream is(data);
        m_bOK = DeserializeValues(is);
    } else {
        m_bOK = false;
    }
    if (m_bOK)
        return;
    // A missing file also gets here with m_bOK false, but it matches neither branch below, so Save
    // stays allowed.
    m_Header = 0;
    m_Items.clear();
    if (read == FileReadResult::Unreadable) {
        m_bSaveRefused = true;
        m_LoadProblem = why;
    } else if (read == FileReadResult::Read) {
        std::string aside;
        // A successful move frees the path, so Save can write a new store there without losing the
        // old content.
        if (MoveFileAside(path, ".damaged", aside, why)) {
            m_LoadProblem = path + " did not read and was kept as " + aside;
        } else {
            m_bSaveRefused = true;
            m_LoadProblem = why;
        }
    }
}

void NewsDB::SerializeValues(std::string& s) const
{
    AddSerialization(s, m_Header);
    AddSerialization(s, static_cast<unsigned long>(m_Items.size()));
    for (const NewsItem& item : m_Items)
        item.Serialize(s);
}

bool NewsDB::DeserializeValues(std::istream& is)
{
    return DeserializeValue(is, m_Header) && DeserializeClassVector(is, m_Items);
}

size_t NewsDB::Count() const
{
    return static_cast<size_t>(
        std::count_if(m_Items.begin(), m_Items.end(), [](const NewsItem& i) { return i.m_bVisible; }));
}

size_t NewsDB::UnreadCount() const
{
    return static_cast<size_t>(
        std::count_if(m_Items.begin(), m_Items.end(), [](const NewsItem& i) { return i.m_bVisible && !i.m_bRead; }));
}

std::ptrdiff_t NewsDB::GetVisibleIndex(size_t n) const
{
    // The && tests visibility first, so n counts down on visible items only. With visible, hidden,
    // visible and n = 1, position 0 lowers n to 0, position 1 is skipped and position 2 is
    // returned.
    for (size_t p = 0; p < m_Items.size(); ++p)
        if (m_Items[p].m_bVisible && n-- == 0)
            return static_cast<std::ptrdiff_t>(p);
    return -1;
}

void NewsDB::RemoveNewsItemWithIndex(unsigned int index)
{
    auto it = std::find_if(m_Items.begin(), m_Items.end(), [&](const NewsItem& i) { return i.m_Index == index; });
    if (it != m_Items.end())
        m_Items.erase(it);
}

bool NewsDB::Import(const NewsDB& other)
{
    std::unordered_set<unsigned int> known;
    for (const NewsItem& i : m_Items)
        known.insert(i.m_Index);
    bool added = false;
    for (const NewsItem& i : other.m_Items) {
        // With 1 and 2 here and 2, 3, 3 in the other store, only the first 3 is appended.
        // Importing a store into itself adds nothing, so m_Items does not grow while it is
        // iterated.
        if (!known.insert(i.m_Index).second)
            continue;
        m_Items.push_back(i);
        m_Items.back().m_bRead = false;
        added = true;
    }
    return added;
}

bool NewsDB::Save() const
{
    return !m_Path.empty() && !m_bSaveRefused && SerializeFile(m_Path);
}
