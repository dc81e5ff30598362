/*
 * Turns gestures on the day grid into changes of the conference database and keeps the grid, the
 * day bar and the unscheduled list in step with it. An editing slot changes the model, mostly
 * through ScheduleEdits, then calls Changed() to refresh the other tabs and announce the edit,
 * then RebuildDay() to lay out the grid again. Changes made elsewhere arrive through
 * UpdateScheduleUI() and wait behind m_bDirty while the page is hidden. m_bOwnChange stops the tab
 * from answering its own announcement, and m_bFillingBar stops a refill of the day bar from
 * rebuilding the grid half way.
 */
#include "schedule/ScheduleTab.h"

#include "ConferenceDB.h"
#include "EditorContext.h"
#include "EditorSettings.h"
#include "PaperTransfer.h"
#include "PaperTransferPrompt.h"
#include "ProblemsView.h"
#include "Prompts.h"
#include "QElemList.h"
#include "Referrers.h"
#include "schedule/ScheduleProblems.h"
#include "schedule/SessionTitles.h"
#include "Utf8.h"
#include "exchange/ProgrammePdfDB.h"
#include "DayGridPainter.h"
#include "schedule/NewSession.h"
#include "schedule/ScheduleEdits.h"
#include "schedule/ScheduleView.h"
#include "schedule/UnscheduledList.h"
#include "tabs/MemberPicker.h"
#include "tabs/SessionsTab.h"
#include "ui_ScheduleTab.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <limits>

ScheduleTab::ScheduleTab(EditorContext& ctx, QTabWidget* tabs)
    : QWidget(tabs), m_Ctx(ctx), m_ui(std::make_unique<Ui::ScheduleTab>())
{
    m_ui->setupUi(this);
    Ui::ScheduleTab& ui = *m_ui;
    ui.m_ScheduleSplitter->setStretchFactor(0, 4);
    ui.m_ScheduleSplitter->setStretchFactor(1, 1);
    // QSplitter scales these sizes to the space it has, so they act as a 4 to 1 ratio: about 800
    // and 200 in 1000 pixels. The stretch factors above govern later resizing.
    ui.m_ScheduleSplitter->setSizes({400000, 100000});
    ui.m_ScheduleDayBar->setExpanding(false);
    ui.m_ScheduleDayBar->setDrawBase(false);
    ui.m_ScheduleView->SetDayBar(ui.m_ScheduleDayBar);
    ui.m_ScheduleLegend->SetSource(ui.m_ScheduleView->Scene());
    tabs->addTab(this, windowTitle());

    ScheduleView* view = ui.m_ScheduleView;
    connect(ui.m_ScheduleDayBar, &QTabBar::currentChanged, this, &ScheduleTab::scheduleDayChanged);
    connect(view, &ScheduleView::blockMoved, this, &ScheduleTab::scheduleBlockMoved);
    connect(view, &ScheduleView::blockResized, this, &ScheduleTab::scheduleBlockResized);
    connect(view, &ScheduleView::blockDroppedOnDay, this, &ScheduleTab::scheduleBlockDroppedOnDay);
    connect(view, &ScheduleView::blockNudged, this, &ScheduleTab::scheduleBlockNudged);
    connect(view, &ScheduleView::blockDayStep, this, &ScheduleTab::scheduleBlockDayStep);
    connect(view, &ScheduleView::blockDeleteRequested, this, &ScheduleTab::scheduleBlockDelete);
    connect(view, &ScheduleView::blockActivated, this, &ScheduleTab::scheduleBlockActivated);
    connect(view, &ScheduleView::areaDragged, this, &ScheduleTab::scheduleAreaDragged);
    connect(view, &ScheduleView::entriesDropped, this, &ScheduleTab::scheduleEntriesDropped);
    connect(ui.m_FillSessionButton, &QPushButton::clicked, this, &ScheduleTab::scheduleFillSelected);
    connect(ui.m_BuildProgrammeButton, &QPushButton::clicked, this, &ScheduleTab::scheduleBuildProgramme);
    connect(ui.m_SchedulePdfButton, &QPushButton::clicked, this, [this] { schedulePdfExport(m_Ctx); });
    connect(ui.m_ScheduleTrackColours, &QCheckBox::toggled, this, [this](bool on) {
        // Colours are a matter of painting, so a repaint of grid and legend is enough and the
        // layout stays.
        m_ui->m_ScheduleView->Scene()->Options().colourByTrack = on;
        m_ui->m_ScheduleView->viewport()->update();
        m_ui->m_ScheduleLegend->update();
    });

    UnscheduledList* list = ui.m_UnscheduledList;
    connect(ui.m_UnscheduledFilter, &QLineEdit::textChanged, list, &UnscheduledList::SetFilterText);
    connect(list, &UnscheduledList::countChanged, this, &ScheduleTab::UpdateCount);
    connect(ui.m_TransferPapersButton, &QPushButton::clicked, this, &ScheduleTab::TransferPapers);
    // Wider window, wider columns; the grid is rebuilt once the resizing pauses.
    connect(ui.m_ScheduleView, &ScheduleView::widthChanged, this, [this] {
        // The timer starts only when the fitted width differs from the one laid out, so a resize
        // that leaves the columns as they are costs no rebuild.
        const DayGridLayout& layout = m_ui->m_ScheduleView->Scene()->Layout();
        if (m_ui->m_ScheduleView->FittedColumnWidth(layout.columns.size(), layout.metrics) !=
            layout.metrics.columnWidth)
            m_RefitTimer.start();
    });
    // Each start() begins the 50 ms anew, so a run of resize steps closer together than that ends
    // in a single rebuild.
    m_RefitTimer.setSingleShot(true);
    m_RefitTimer.setInterval(50);
    connect(&m_RefitTimer, &QTimer::timeout, this, [this] {
        // The page may have been hidden during the wait; the work is then left to showEvent().
        if (isVisible())
            RebuildDay();
        else
            m_bDirty = true;
    });
    // As in the element lists: Ctrl+F goes to the filter of the page in view, Escape empties it.
    auto* find =
        new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    // Selecting the old text lets the next typing replace it.
    connect(find, &QShortcut::activated, this, [this] {
        m_ui->m_UnscheduledFilter->setFocus(Qt::ShortcutFocusReason);
        m_ui->m_UnscheduledFilter->selectAll();
    });
    // Escape has to be caught before the line edit or a shortcut takes it; see eventFilter().
    ui.m_UnscheduledFilter->installEventFilter(this);

    // The slot length is remembered between runs.
    const int slot = EditorSettings::Store().value(EditorSettings::Keys::SlotMinutes(), 20).toInt();
    // Set before the signal is connected, so that restoring the value does not write it back to
    // the settings.
    ui.m_SlotMinutesSpin->setValue(slot);
    connect(ui.m_SlotMinutesSpin, &QSpinBox::valueChanged, this,
            [](int minutes) { EditorSettings::Store().setValue(EditorSettings::Keys::SlotMinutes(), minutes); });

    // Skipped while Changed() is running, because the slot that called it rebuilds the day itself,
    // with the selection it wants.
    connect(&m_Ctx, &EditorContext::conferenceChanged, this, [this] {
        if (!m_bOwnChange) {
            m_Built.clear();
            UpdateScheduleUI();
        }
    });
    m_Ctx.Operations().UpdateScheduleUI = [this] { UpdateScheduleUI(); };
    // The label needs its text now, as countChanged is not emitted until the list next changes.
    UpdateCount();
}

// The destructor is beside the programme build (ScheduleTabBuild.cpp), whose thread it waits for.

bool ScheduleTab::eventFilter(QObject* watched, QEvent* event)
{
    // Escape empties a filter that has text; on an empty one it goes on to whoever else wants it.
    QLineEdit* filter = m_ui->m_UnscheduledFilter;
    // Escape arrives twice: first as ShortcutOverride, where accepting it makes Qt deliver an
    // ordinary key press instead of firing a shortcut, then as that KeyPress, which clears the
    // text. Clearing on the first would leave the filter empty for the second, which would then be
    // passed on.
    if (watched == filter && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier && !filter->text().isEmpty()) {
        event->accept();
        if (event->type() == QEvent::KeyPress)
            filter->clear();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ScheduleTab::ConnectProblems(ProblemsView* view)
{
    // Later results come by signal; the call below takes over what the view already holds, which
    // no signal would repeat.
    connect(view, &ProblemsView::refreshed, this, [this, view] { SetProblems(view->Problems()); });
    SetProblems(view->Problems());
}

void ScheduleTab::SetProblems(const std::vector<ScheduleProblem>& problems)
{
    m_Problems = problems;
    // The grid is out of date and will be laid out again before it is seen; RebuildDay() then
    // applies the stored list.
    if (m_bDirty)
        return;
    ScheduleScene* scene = m_ui->m_ScheduleView->Scene();
    std::vector<QStringList> before;
    before.reserve(scene->Layout().blocks.size());
    for (const DayGridBlock& b : scene->Layout().blocks)
        before.push_back(b.problems);
    // Changes the problems of the blocks in place. The scene's items refer to those blocks, so the
    // vector must keep its size and its storage here.
    MarkDayGridProblems(scene->MutableLayout(), m_Problems);
    // Only blocks whose problems changed are drawn again.
    for (ScheduleBlockItem* item : scene->Blocks()) {
        // Block() is a reference into the layout's vector, so the distance from its start is the
        // block's position, which is also its place in `before`.
        const size_t pos = static_cast<size_t>(&item->Block() - scene->Layout().blocks.data());
        if (before[pos] != item->Block().problems)
            item->ProblemsChanged();
    }
}

void ScheduleTab::showEvent(QShowEvent* event)
{
    // m_bDirty starts out true, so the first showing builds the grid.
    QWidget::showEvent(event);
    if (m_bDirty)
        Rebuild();
}

void ScheduleTab::UpdateScheduleUI()
{
    m_Built.clear(); // another change: the marks of the last build go
    // Behind another tab the grid waits until shown; the rebuild then reads the database as it is.
    if (!isVisible()) {
        m_bDirty = true;
        return;
    }
    Rebuild();
}

void ScheduleTab::Rebuild()
{
    // The day bar goes first, because RebuildDay() takes the day to lay out from the bar's current
    // tab.
    m_bDirty = false;
    RefillDayBar();
    RebuildDay();
    RefillUnscheduled();
}

index_t ScheduleTab::CurrentDay() const
{
    const QTabBar* bar = m_ui->m_ScheduleDayBar;
    // The tab's data holds the day's database index, not its position, so the two can differ.
    return bar->currentIndex() < 0 ? 0 : bar->tabData(bar->currentIndex()).toUInt();
}

// Selecting another tab rebuilds the grid through scheduleDayChanged(). A day without a tab leaves
// the bar as it is.
void ScheduleTab::ShowDay(index_t day)
{
    QTabBar* bar = m_ui->m_ScheduleDayBar;
    for (int i = 0; i < bar->count(); ++i)
        if (bar->tabData(i).toUInt() == day)
            bar->setCurrentIndex(i);
}

void ScheduleTab::RefillDayBar()
{
    QTabBar* bar = m_ui->m_ScheduleDayBar;
    // Read before the tabs get new data. The selection follows the day and not the position: if
    // day 7 moves from tab 2 to tab 1, tab 1 is selected.
    const index_t current = CurrentDay();
    const ConferenceDB* db = m_Ctx.GetDB();
    const std::vector<std::pair<index_t, QString>> days = db ? DayGridDays(*db) : decltype(days)();
    // Adding, removing and selecting tabs can emit currentChanged while some tabs still carry old
    // data; scheduleDayChanged() ignores those signals. Whoever refills the bar must therefore
    // rebuild the day afterwards, as Rebuild() does.
    m_bFillingBar = true;
    // Tabs are renamed in place so that the bar does not flicker; extra ones go.
    while (bar->count() > static_cast<int>(days.size()))
        bar->removeTab(bar->count() - 1);
    // Falls back to the first day when the one shown before is gone, and to no selection when
    // there are no days.
    int select = days.empty() ? -1 : 0;
    for (size_t i = 0; i < days.size(); ++i) {
        const int tab = static_cast<int>(i);
        if (tab >= bar->count())
            bar->addTab(days[i].second);
        else
            bar->setTabText(tab, days[i].second);
        bar->setTabData(tab, QVariant::fromValue<uint>(days[i].first));
        if (days[i].first == current)
            select = tab;
    }
    if (select >= 0)
        bar->setCurrentIndex(select);
    m_bFillingBar = false;
}

void ScheduleTab::scheduleDayChanged(int)
{
    if (m_bFillingBar)
        return;
    RebuildDay();
}

void ScheduleTab::RebuildDay(index_t selectSession, index_t selectRoom)
{
    ScheduleView* view = m_ui->m_ScheduleView;
    ScheduleScene* scene = view->Scene();
    // Session 0 means "keep what is selected". It has to be read before SetLayout() replaces the
    // blocks.
    if (selectSession == 0)
        if (const ScheduleBlockItem* item = scene->SelectedBlock()) {
            selectSession = item->Block().session;
            selectRoom = item->Block().room;
        }
    const int h = view->horizontalScrollBar()->value(), v = view->verticalScrollBar()->value();
    const ConferenceDB* db = m_Ctx.GetDB();
    DayGridLayout layout = db ? BuildDayGridLayout(*db, CurrentDay()) : DayGridLayout();
    // The fitted width depends on the number of columns, so it is set after the layout is built
    // and before the scene takes it.
    layout.metrics.columnWidth = view->FittedColumnWidth(layout.columns.size(), layout.metrics);
    MarkDayGridProblems(layout, m_Problems);
    // The new layout knows nothing of the last build, so its marks are put on again from m_Built.
    for (DayGridBlock& b : layout.blocks)
        b.built = m_Built.count(b.session) != 0;
    scene->SetLayout(std::move(layout));
    if (selectSession != 0)
        scene->SelectBlock(scene->BlockOf(selectSession, selectRoom));
    // Restored after the new layout and the selection, since either may move the view or change
    // the range of the scroll bars.
    view->horizontalScrollBar()->setValue(h);
    view->verticalScrollBar()->setValue(v);
    view->viewport()->update();
    m_ui->m_ScheduleLegend->update();
}

void ScheduleTab::RefillUnscheduled()
{
    const ConferenceDB* db = m_Ctx.GetDB();
    if (db)
        m_ui->m_UnscheduledList->Fill(*db);
    else
        m_ui->m_UnscheduledList->clear();
    // Imported papers are no talks yet, so after an import the list is empty: say why, and offer the transfer.
    const size_t papers = db ? CountPapersWithoutTalk(*db) : 0;
    m_ui->m_PapersWithoutTalkLabel->setText(papers == 1 ? QStringLiteral("1 paper has no talk yet")
                                                        : QStringLiteral("%1 papers have no talk yet").arg(papers));
    m_ui->m_PapersWithoutTalkLabel->setVisible(papers > 0);
    m_ui->m_TransferPapersButton->setVisible(papers > 0);
}

QString ScheduleTab::OverlapsOf(index_t session) const
{
    // What a longer session now runs into: the room clashes it is part of, as the Problems view words them.
    const ConferenceDB* db = m_Ctx.GetDB();
    if (!db)
        return QString();
    QString out;
    // Searches the database afresh instead of using m_Problems, which holds the Problems view's
    // last result and may predate the change just made. Two clashes give the heading, the first
    // message, a line break and the second message.
    for (const ScheduleProblem& p : FindScheduleProblems(*db))
        if (p.kind == ProblemKind::RoomDoubleBooked &&
            std::find(p.entries.begin(), p.entries.end(), ProblemEntry{ProblemTable::Sessions, session}) !=
                p.entries.end())
            out += (out.isEmpty() ? QStringLiteral(" It now overlaps:\n") : QStringLiteral("\n")) +
                   FromUtf8(p.message);
    return out;
}

void ScheduleTab::TransferPapers()
{
    // Zero papers transferred, so there is nothing to refresh.
    if (AskAndTransferPapers(m_Ctx) == 0)
        return;
    m_Ctx.UpdateTalksUI(0);
    RefillUnscheduled();
}

void ScheduleTab::UpdateCount()
{
    const UnscheduledList* list = m_ui->m_UnscheduledList;
    const int all = list->count(), shown = list->ShownCount();
    // With 40 entries and a filter that lets 12 through, the label reads "12 of 40 unscheduled".
    m_ui->m_UnscheduledCount->setText(shown == all ? QStringLiteral("%1 unscheduled").arg(all)
                                                   : QStringLiteral("%1 of %2 unscheduled").arg(shown).arg(all));
}

// Call this after the model has been changed and before RebuildDay(). Session 0 stands for a
// change that concerns no particular session.
void ScheduleTab::Changed(index_t session, const Touched& touched)
{
    m_Built.clear();
    // Must stay set through conferenceDataChanged(), so that the conferenceChanged handler does
    // not rebuild the page a second time.
    m_bOwnChange = true;
    // Session rows and frames, track rows (they show session times), and what counts the references changed.
    m_Ctx.UpdateSessionsUI(session);
    m_Ctx.UpdateTracksUI(0);
    if (touched.days)
        m_Ctx.UpdateDaysUI(0);
    // A full refresh of the talks includes their times, so talkTimes counts only when talks is not
    // set.
    if (touched.talks)
        m_Ctx.UpdateTalksUI(0);
    else if (touched.talkTimes)
        m_Ctx.UpdateTalksUIEdits(); // the rows show no times
    if (touched.posters)
        m_Ctx.UpdatePublicationUI();
    if (touched.rooms)
        m_Ctx.UpdateRoomsUI();
    // Comes once and last, after the flagged tabs are refreshed; a second call would split one
    // gesture into two undo steps.
    m_Ctx.conferenceDataChanged();
    m_bOwnChange = false;
}

void ScheduleTab::scheduleBlockMoved(index_t session, index_t fromRoom, index_t toRoom, int newStart)
{
    ConferenceDB* db = m_Ctx.GetDB();
    // A refused move returns before Changed(), so it leaves no undo step.
    if (!db || !ScheduleEdits::MoveSession(*db, session, fromRoom, toRoom, newStart))
        return;
    const Session* s = db->m_Sessions.GetEntryByIndex(session);
    // A session's talks take their times from it, so the talks need a refresh only if it holds
    // some.
    const bool holdsTalks = s && s->GetTalkList() && !s->GetTalkList()->empty();
    Touched touched;
    touched.talkTimes = holdsTalks;
    touched.rooms = fromRoom != toRoom;
    Changed(session, touched);
    // Selects the block where it now is: from room 2 to room 5 selects the one in 5, while a
    // target of 0 keeps the room it came from.
    RebuildDay(session, fromRoom == toRoom || toRoom == 0 ? fromRoom : toRoom);
}

void ScheduleTab::scheduleBlockResized(index_t session, int newEnd)
{
    ConferenceDB* db = m_Ctx.GetDB();
    if (!db || !ScheduleEdits::ResizeSession(*db, session, newEnd))
        return;
    Changed(session, Touched());
    RebuildDay(session);
}

void ScheduleTab::scheduleBlockNudged(index_t session, int minutes)
{
    const ConferenceDB* db = m_Ctx.GetDB();
    const Session* s = db ? db->m_Sessions.GetEntryByIndex(session) : nullptr;
    // The block's room comes from the selection, because the signal carries just the session.
    const ScheduleBlockItem* item = m_ui->m_ScheduleView->Scene()->SelectedBlock();
    if (!s || !item)
        return;
    // Passed as both source and target room below, so that only the time changes.
    const index_t room = item->Block().room;
    // A stored start near the ends of int stays in range (and MoveSession leaves a time outside the day alone).
    const int64_t start = std::clamp<int64_t>(int64_t{s->m_Start} + minutes, std::numeric_limits<int>::min(),
                                              std::numeric_limits<int>::max());
    // The sum is taken in 64 bits first: a start of 2147483647 plus 5 would overflow an int, and
    // is held at 2147483647 instead. An ordinary 540 minus 15 gives 525.
    scheduleBlockMoved(session, room, room, static_cast<int>(start));
}

bool ScheduleTab::MoveToDay(index_t session, index_t day)
{
    ConferenceDB* db = m_Ctx.GetDB();
    const index_t today = CurrentDay();
    // Day 0 means no day, as from a tab without data; dropping on the day already shown changes
    // nothing.
    if (!db || day == 0 || day == today)
        return false;
    const index_t from = ScheduleEdits::TrackOfSessionOnDay(*db, session, today);
    const Track* fromTrack = db->m_Tracks.GetEntryByIndex(from);
    WorkDay* target = db->m_Days.GetEntryByIndex(day);
    if (!fromTrack || !target)
        return false;
    // The target track is chosen in three steps: one with the same name on the new day, otherwise
    // one the user picks, otherwise a new one if the day has none.
    index_t to = ScheduleEdits::TrackNamedOnDay(*db, fromTrack->m_Name, day);
    bool created = false;
    if (to == 0 && !target->m_Tracks.empty()) {
        MemberCandidates candidates;
        for (index_t ti : target->m_Tracks)
            if (const Track* t = db->m_Tracks.GetEntryByIndex(ti))
                candidates.Add(ti, t->m_Name);
        MemberPick pick;
        pick.title = QStringLiteral("Select a Track");
        pick.label = QStringLiteral("Tracks of %1:").arg(DayGridDayTitle(target));
        to = PickMember(m_Ctx.GetWindow(), pick, candidates);
        // Cancelled before the model was touched, so no refresh is needed.
        if (to == 0)
            return false;
    } else if (to == 0) {
        // A day without tracks gets one of the same name.
        Track t(fromTrack->m_Name);
        to = db->m_Tracks.AddEntry(t);
        if (to == 0)
            return false;
        target->m_Tracks.push_back(to);
        created = true;
    }
    // A track created above has already changed the day, so the refreshes and the announcement
    // must follow even if the session itself did not move.
    if (!ScheduleEdits::MoveSessionToTrack(*db, session, from, to) && !created)
        return false;
    Touched touched;
    touched.days = true;
    Changed(session, touched);
    // Changing the tab rebuilds the grid without a selection for this session; the call after it
    // builds the grid again with the moved session selected.
    ShowDay(day);
    RebuildDay(session);
    return true;
}

void ScheduleTab::scheduleBlockDroppedOnDay(index_t session, int dayTab)
{
    // A tab number outside the bar yields an invalid QVariant, which reads as 0, and MoveToDay()
    // turns that down.
    MoveToDay(session, m_ui->m_ScheduleDayBar->tabData(dayTab).toUInt());
}

void ScheduleTab::scheduleBlockDayStep(index_t session, int step)
{
    const int tab = m_ui->m_ScheduleDayBar->currentIndex() + step;
    // Stepping past the first or last day does nothing; it does not wrap around.
    if (tab >= 0 && tab < m_ui->m_ScheduleDayBar->count())
        scheduleBlockDroppedOnDay(session, tab);
}

void ScheduleTab::scheduleBlockDelete(index_t session)
{
    ConferenceDB* db = m_Ctx.GetDB();
    const Session* s = db ? db->m_Sessions.GetEntryByIndex(session) : nullptr;
    if (!s)
        return;
    // Every session on the grid is in a track of its day: "Delete Entry" refuses it as the Sessions tab does.
    const unsigned int references = s->GetReferenceCount(db);
    if (references > 0)
        QElemList::AskDeleteReferenced(references, false,
                                       QString::fromStdString(UsedByText(*db, "sessions", session)));
}

void ScheduleTab::scheduleBlockActivated(index_t session)
{
    m_Ctx.ShowEntry(QStringLiteral("sessions"), session);
}

index_t ScheduleTab::TrackForNewSession(bool& created)
{
    created = false;
    ConferenceDB* db = m_Ctx.GetDB();
    WorkDay* d = db ? db->m_Days.GetEntryByIndex(CurrentDay()) : nullptr;
    if (!d)
        return 0;
    // Missing tracks and repeated references are left out, so the count below is of real choices:
    // a list of 3, 3 and 8, where 8 no longer exists, becomes just 3, and no question is asked.
    std::vector<index_t> tracks;
    for (index_t ti : d->m_Tracks)
        if (db->m_Tracks.GetEntryByIndex(ti) && std::find(tracks.begin(), tracks.end(), ti) == tracks.end())
            tracks.push_back(ti);
    if (tracks.size() == 1)
        return tracks.front();
    if (tracks.empty()) {
        Track t(ToUtf8(DayGridDayTitle(d)));
        const index_t index = db->m_Tracks.AddEntry(t);
        if (index != 0) {
            d->m_Tracks.push_back(index);
            // Tells the caller that the day itself changed, so that it refreshes the days even if
            // adding the session then fails.
            created = true;
        }
        return index;
    }
    MemberCandidates candidates;
    for (index_t ti : tracks)
        candidates.Add(ti, db->m_Tracks.GetEntryByIndex(ti)->m_Name);
    MemberPick pick;
    pick.title = QStringLiteral("Select a Track");
    pick.label = QStringLiteral("Tracks of %1:").arg(DayGridDayTitle(d));
    return PickMember(m_Ctx.GetWindow(), pick, candidates);
}

void ScheduleTab::scheduleAreaDragged(index_t room, int start, int end)
{
    ConferenceDB* db = m_Ctx.GetDB();
    // Needs a day to put the session in and a span of positive length; an area with start equal to
    // end is ignored.
    if (!db || !db->m_Days.GetEntryByIndex(CurrentDay()) || end <= start)
        return;
    // Asked before the track is settled, because TrackForNewSession() may add a track; cancelling
    // here leaves the model untouched.
    const int kind = AskNewSessionKind();
    if (kind < 0)
        return;
    bool created = false;
    const index_t track = TrackForNewSession(created);
    if (track == 0)
        return;
    const index_t index = AddNewSession(*db, kind);
    Session* s = db->m_Sessions.GetEntryByIndex(index);
    if (!s) {
        // The session could not be added, but a new track may already be in the day, and that
        // change still has to be shown and announced.
        if (created) {
            Touched touched;
            touched.days = true;
            Changed(0, touched);
        }
        return;
    }
    s->m_Start = start;
    s->m_End = end;
    // Room 0 stands for no room, and is not stored as a reference.
    if (room != 0)
        s->m_Rooms.push_back(room);
    // Titled by its place and time until someone gives it a title: "New" many times over tells nothing apart.
    s->m_Title = PlaceTitle(*db, room, db->m_Days.GetEntryByIndex(CurrentDay()), start);
    // The session appears on the grid through its track, so it must be linked before Changed() and
    // RebuildDay() run.
    db->m_Tracks.GetEntryByIndex(track)->m_Sessions.push_back(index);
    Touched touched;
    touched.rooms = room != 0;
    touched.days = created;
    Changed(index, touched);
    RebuildDay(index, room);
}

void ScheduleTab::Fill(index_t session, const std::vector<index_t>& talks, const std::vector<index_t>& posters)
{
    ConferenceDB* db = m_Ctx.GetDB();
    if (!db)
        return;
    const ScheduleEdits::FillResult result =
        ScheduleEdits::FillSession(*db, session, talks, posters, m_ui->m_SlotMinutesSpin->value());
    // A refusal is told to the user with its reason; a fill that merely changes nothing ends
    // silently below. Neither is announced as a change.
    if (!result.refusal.empty()) {
        Prompts::Get().Warning(m_Ctx.GetWindow(), FromUtf8(result.refusal));
        return;
    }
    if (!result.changed)
        return;
    Touched touched;
    touched.talks = !talks.empty();
    touched.posters = !posters.empty();
    Changed(session, touched);
    RebuildDay(session);
    RefillUnscheduled();
    // The message waits until the grid and list are up to date, so the user sees the longer
    // session behind it. OverlapsOf() also needs the new end time to find the clashes.
    if (result.lengthenedBy > 0)
        Prompts::Get().Warning(m_Ctx.GetWindow(),
                               QStringLiteral("The session was lengthened by %1 minutes to hold its talks.")
                                       .arg(result.lengthenedBy) +
                                   OverlapsOf(session));
}

void ScheduleTab::scheduleEntriesDropped(index_t session, const std::vector<index_t>& talks,
                                         const std::vector<index_t>& posters)
{
    // Once the drop has finished: the list that started the drag is not held up by a question, nor refilled
    // while its drag still runs.
    QTimer::singleShot(0, this, [this, session, talks, posters] { Fill(session, talks, posters); });
}

void ScheduleTab::scheduleFillSelected()
{
    // Selection and list are both read before any question, and a missing session is reported
    // ahead of missing talks or posters.
    const ScheduleBlockItem* item = m_ui->m_ScheduleView->Scene()->SelectedBlock();
    std::vector<index_t> talks, posters;
    m_ui->m_UnscheduledList->Selected(talks, posters);
    if (!item) {
        Prompts::Get().Information(m_Ctx.GetWindow(), QStringLiteral("Select a session on the grid first."));
        return;
    }
    if (talks.empty() && posters.empty()) {
        Prompts::Get().Information(m_Ctx.GetWindow(), QStringLiteral("Select the talks or posters to add first."));
        return;
    }
    // The session index is passed by value, since Fill() rebuilds the grid and the item may not
    // outlive that.
    Fill(item->Block().session, talks, posters);
}
