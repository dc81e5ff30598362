#pragma once

// The viewer's personal schedule of one conference (chosen talks and sessions) and its list of marked papers,
// kept in its own file next to the conference and saved after every change.

#include "Indexable.h"

#include <string>
#include <utility>
#include <vector>

class ConferenceDB;
class PaperTalk;
class SciWork;

// One chosen talk or session.
struct PersEntry
{
    index_t m_Index = 0;
    bool m_bIsTalk = true; // false: m_Index names a session

    PersEntry() = default;
    PersEntry(index_t index, bool isTalk) : m_Index(index), m_bIsTalk(isTalk) {}
    bool operator==(const PersEntry& o) const { return m_Index == o.m_Index && m_bIsTalk == o.m_bIsTalk; }
};

class ConferenceUsedata : public Serializable
{
public:
    // In the file a session entry is its index with the highest bit set; so only indices below it can be stored.
    static constexpr unsigned int kSessionBit = 0x80000000u;

    using DaySchedule = std::pair<unsigned int, std::vector<PersEntry>>; // day index, entries by start time

    ConferenceUsedata() = default;
    explicit ConferenceUsedata(const std::string& path) : m_Path(path) {}
    virtual ~ConferenceUsedata() = default;

    // Loads the store at `path` and drops what no longer resolves in `db`. A missing file gives an empty store,
    // written at once. A file whose content does not read is first moved aside to `path` + ".damaged" (or
    // ".damaged.2" ... when that is taken), so the user's choices are not overwritten. A file that cannot be
    // opened or is not a regular file is not damaged and is left alone; the returned store then refuses to save
    // (m_bOK false), as it does when a damaged file cannot be moved. LoadProblem() says what happened.
    // The caller owns the result. LastSaveFailed() tells whether the fresh store could not be written.
    static ConferenceUsedata* CreateOrLoadConferenceUsedataForConferenceDB(const ConferenceDB& db,
                                                                           const std::string& path);

    void SerializeValues(std::string& s) const override;
    bool DeserializeValues(std::istream& is) override;

    // Removes schedule entries that name no talk or session of `db` (or index 0), and paper indices that name no
    // publication. Does not save.
    void ValidateAndFix(const ConferenceDB* db);

    // Every change below is saved at once. When that save fails the change is undone, the operation reports
    // failure (false or null) and LastSaveFailed() is true; the store then still matches its file.

    // False when `db` is given and `e` names nothing there, or the index cannot be stored, or the save failed.
    // An entry already present gives true without a change.
    bool AddScheduleEntry(PersEntry e, const ConferenceDB* db);
    // Removes the first equal entry. False only when the save failed.
    bool RemoveScheduleEntry(PersEntry e);
    // Adds the paper talk that presents publication `paper` (which must be a Paper) and returns it; null when
    // there is none, or the save failed.
    const PaperTalk* AddScheduleEntryWithPaperID(index_t paper, const ConferenceDB* db);
    // Removes the entry of the first paper talk that presents `paper`. False only when the save failed.
    bool RemoveScheduleEntryWithPaperID(index_t paper, const ConferenceDB* db);
    // Marks publication `paper` and returns it; null when `db` is null, `paper` names no publication (nothing is
    // marked then), or the save failed.
    const SciWork* AddPaperWithPaperID(index_t paper, const ConferenceDB* db);
    // Unmarks the first occurrence of `paper`. False only when the save failed.
    bool RemovePaper(index_t paper);

    // Writes the store to its path atomically; false when that fails or the store must not overwrite its path.
    bool Save();
    bool LastSaveFailed() const { return m_bLastSaveFailed; }
    // Empty after a clean load or a missing file; otherwise why the file was not loaded and what was done.
    const std::string& LoadProblem() const { return m_LoadProblem; }

    // The schedule by day in date order, each day's entries by start time (equal times in the order added).
    // Entries whose talk or session is in no session, track or day are left out.
    std::vector<DaySchedule> GetPersonalSchedule(const ConferenceDB* db) const;

    const std::string& GetPath() const { return m_Path; }
    const std::vector<PersEntry>& GetSchedule() const { return m_Schedule; }
    const std::vector<unsigned int>& GetPapers() const { return m_Papers; }

private:
    // Applies `change`, saves, and undoes the change when the save fails; returns whether it was saved.
    template <typename F> bool Commit(F change);

    std::string m_Path;
    std::vector<PersEntry> m_Schedule; // in the order added; every index below kSessionBit
    std::vector<unsigned int> m_Papers;
    bool m_bLastSaveFailed = false;
    std::string m_LoadProblem;
};
