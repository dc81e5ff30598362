#pragma once

// The Days tab: the conference days in calendar order, a day's date and its tracks, adding tracks that no day
// holds yet and removing them, and importing dates from a CSV file. It writes the database only through batches and
// learns of every change, its own too, from the change notifier; the Tracks tab, whose rows count the days that
// hold each track, follows the same notifier.

#include "Indexable.h"
#include "tabs/EntityTab.h"

#include <memory>

class QTabWidget;

namespace Ui {
class DaysTab;
}

class DaysTab : public EntityTab
{
    Q_OBJECT

public:
    // Builds the page "m_tabDays" from its form, adds it to `tabs` and registers UpdateDaysUI and
    // UpdateDayTrackList with the context.
    DaysTab(EditorContext& ctx, QTabWidget* tabs);
    ~DaysTab() override;

    // Rebuilds the day rows in date order, makes the row of `active` current (the first row when it is gone) and
    // refills the current day's tracks.
    void UpdateDaysUI(index_t active);
    // Refills the track rows of the current day (track names or spans changed).
    void UpdateDayTrackList();
    // What a batch changed: the rows and the current day's tracks when days changed, the tracks alone when only
    // tracks did.
    void daysChanged(const ChangeScope& scope);

private slots:
    void daysImportCSV();
    void daysDataChanged();
    void daysNewElement();
    void daysDelElement(index_t index);
    void daysActiveElement(index_t index);
    void daysTracksNewElement();
    void daysTracksDelElement(index_t index);

private:
    void UpdateDayTrackList(index_t day);

    std::unique_ptr<Ui::DaysTab> m_ui;
};
