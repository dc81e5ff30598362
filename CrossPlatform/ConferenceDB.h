#pragma once

// The whole database of one conference: the general fields and the nine tables, in file order.

#include "Affiliation.h"
#include "Building.h"
#include "Change.h"
#include "Indexable.h"
#include "Room.h"
#include "SciPerson.h"
#include "SciWork.h"
#include "Session.h"
#include "Talk.h"
#include "Track.h"
#include "WorkDay.h"

#include <optional>
#include <string>
#include <vector>

using WorkDayTable = IndexTable<WorkDay, WorkDayFac>;
using TrackTable = IndexTable<Track, TrackFac>;
using TalkTable = IndexTable<Talk, TalkFac>;
using SciWorkTable = IndexTable<SciWork, SciWorkFac>;
using SciPersonTable = IndexTable<SciPerson, SciPersonFac>;
using AffiliationTable = IndexTable<Affiliation, AffiliationFac>;
using SessionTable = IndexTable<Session, SessionFac>;
using RoomTable = IndexTable<Room, RoomFac>;
using BuildingTable = IndexTable<Building, BuildingFac>;

class ConferenceDB final : public Serializable
{
public:
    std::string m_Path; // the file it was loaded from; not stored in the file
    int m_Version = 1;
    std::string m_Name = "Unnamed Conference";
    std::string m_ShortName = "UK";
    std::string m_ContactEmail;
    std::string m_WebpageURL;
    std::string m_NewsURL;
    std::string m_TwitterTag;
    bool m_bSessionMails = true;

    WorkDayTable m_Days;
    TrackTable m_Tracks;
    TalkTable m_Talks;
    SciWorkTable m_Publications;
    SciPersonTable m_People;
    AffiliationTable m_Affiliations;
    SessionTable m_Sessions;
    RoomTable m_Rooms;
    BuildingTable m_Buildings;

    ConferenceDB() = default;
    // Loads and validates the file at `path`; m_bOK tells whether that succeeded. A failed object is to be
    // discarded.
    explicit ConferenceDB(const std::string& path);
    ConferenceDB(const ConferenceDB&) = delete;
    ConferenceDB& operator=(const ConferenceDB&) = delete;

    void SerializeValues(std::string& s) const override;
    // Reads the general fields and the nine tables, then validates.
    bool DeserializeValues(std::istream& is) override;

    // Every entry's references resolve, and every table's indices are usable: non-zero, unique within the
    // table and not above the table's counter (else the editor could not select the entry, or a later
    // AddEntry would issue an index already in use).
    bool Validate() const;
    // Applies the changes of `batch` in order and returns the batch that takes them back (ChangeBatch::Inverse);
    // or, when a change does not fit the database (its entry missing, what it replaces no longer there, a value
    // of another kind, a reference to no entry), changes nothing and returns nothing, `why` saying which.
    // Removing an entry does not look for references to it: the batch removes them first.
    std::optional<ChangeBatch> Apply(const ChangeBatch& batch, std::string* why = nullptr);
    // Applies a batch that was made on another database in this state (a copy kept in step with it), taking the
    // references as they are: the copy follows even a state that names a missing entry. False (and nothing
    // changed) when the states differ.
    bool Follow(const ChangeBatch& batch);

    // One cleanup pass: removes the entries nothing refers to, table by table in file order, each table
    // counted against the state left by the tables before it. Returns the number removed; callers repeat
    // until it returns 0.
    unsigned int RemoveUnusedEntries();
    // The same pass through a recorder, so that a cleanup is one batch.
    unsigned int RemoveUnusedEntries(ChangeRecorder& rec);
    // The floorplan image files of all buildings, in table and floor order, each name once.
    std::vector<std::string> GetSupportFileList() const;

    // The reference count of every entry of a table, one per position, equal to the entry's
    // GetReferenceCount(this) but computed in one pass over the referring tables.
    std::vector<unsigned int> GetDayReferenceCounts() const;
    std::vector<unsigned int> GetTrackReferenceCounts() const;
    std::vector<unsigned int> GetTalkReferenceCounts() const;
    std::vector<unsigned int> GetPublicationReferenceCounts() const;
    std::vector<unsigned int> GetPersonReferenceCounts() const;
    std::vector<unsigned int> GetAffiliationReferenceCounts() const;
    std::vector<unsigned int> GetSessionReferenceCounts() const;
    std::vector<unsigned int> GetRoomReferenceCounts() const;
    std::vector<unsigned int> GetBuildingReferenceCounts() const;
};
