#pragma once

// The Tracks tab: the list of tracks with the time span each covers, a track's name ("Description") and its
// sessions, adding sessions that no track holds yet and removing them, and importing track names from a CSV file.
// It writes the database only through batches and learns of every change, its own too, from the change notifier;
// the Days and Sessions tabs, which show the tracks of a day and the tracks that hold a session, follow the same
// notifier.

#include "Indexable.h"
#include "tabs/EntityTab.h"

#include <memory>
#include <string>

class ConferenceDB;
class QTabWidget;
class Track;

namespace Ui {
class TracksTab;
}

// A track's row: "name: " when it has a name, then "no sessions in this track" or the span of its sessions as
// "hh:mm ap - hh:mm ap". The Days tab shows a day's tracks with the same text.
std::string TrackToString(const Track* t, const ConferenceDB* db);

class TracksTab : public EntityTab
{
    Q_OBJECT

public:
    // Builds the page "m_tabTracks" from its form, adds it to `tabs` and registers UpdateTracksUI with the
    // context (whose owner clears the operations before the tabs go).
    TracksTab(EditorContext& ctx, QTabWidget* tabs);
    ~TracksTab() override;

    // Rebuilds the track rows, makes the row of `active` current (the first row when it is gone) and refills the
    // current track's sessions.
    void UpdateTracksUI(index_t active);
    // What a batch changed: the rows with the first row current when days took or gave up tracks, the rows with the
    // current track kept when only tracks changed.
    void tracksChanged(const ChangeScope& scope);

private slots:
    void tracksImportCSV();
    void tracksDataChanged();
    void tracksNewElement();
    void tracksDelElement(index_t index);
    void tracksActiveElement(index_t index);
    void tracksSessionNewElement();
    void tracksSessionDelElement(index_t index);

private:
    // The sessions of `track` by start time; the stored order is left as it is.
    void UpdateTrackSessionList(index_t track);

    std::unique_ptr<Ui::TracksTab> m_ui;
};
