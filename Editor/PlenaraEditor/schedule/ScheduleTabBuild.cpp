// The Schedule tab's "Build programme ...": the question, the build on a copy of the database off the GUI thread
// with its progress bar, and the result applied on the GUI thread as one undo step.
#include "schedule/ScheduleTab.h"

#include "ConferenceDB.h"
#include "DatabaseSnapshot.h"
#include "EditorContext.h"
#include "EditorSettings.h"
#include "Prompts.h"
#include "schedule/ScheduleProblems.h"
#include "Utf8.h"
#include "DayGridPainter.h"
#include "schedule/ProgrammeBuildDialog.h"
#include "schedule/ProgrammeBuilder.h"
#include "ui_ScheduleTab.h"

#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <atomic>

// Owned jointly through a shared_ptr that the worker's function and the GUI slots each capture, so
// it lives until the last of them is gone. While the build runs both threads may use only the two
// atomics; the plain members are handed over by the end of the thread.
struct ScheduleTab::BuildJob
{
    std::atomic<bool> cancel{false};
    // Thousandths, to match the 0 to 1000 range of the progress dialog: a progress of 0.25 is
    // stored as 250.
    std::atomic<int> permille{0};
    const ConferenceDB* startedOn = nullptr; // the database the copy was taken from
    ProgrammeBuilder::ProgrammePlan plan;    // written by the worker, read after it finished
    // Stays false when the copy could not be loaded, which FinishBuild then reports as a failure.
    bool built = false;
};

namespace {

QString Figure(double v)
{
    return QString::number(v, 'f', 3);
}

QString Summary(const ConferenceDB& db, const ProgrammeBuilder::ProgrammePlan& plan, size_t created)
{
    // A moved talk counts as a removal and as a placement, so 12 placements with 2 removals read
    // as 10 placed and 2 moved. The subtraction is unsigned: removals must not outnumber
    // placements.
    const size_t placed = plan.placements.size() - plan.removals.size();
    QString text = QStringLiteral("Placed %1 talks in %2 sessions.").arg(placed).arg(plan.sessionsFilled);
    if (!plan.removals.empty())
        text += QStringLiteral("\nMoved %1 placed talks to remove conflicts.").arg(plan.removals.size());
    if (!plan.leftOvers.empty()) {
        text += QStringLiteral("\n%1 talks are left over:").arg(plan.leftOvers.size());
        constexpr size_t kListed = 10;
        for (size_t i = 0; i < plan.leftOvers.size() && i < kListed; ++i) {
            // The plan holds indices, not titles, so they are looked up in the database passed in;
            // an entry that is not found is listed with an empty title.
            const Talk* t = db.m_Talks.GetEntryByIndex(plan.leftOvers[i].talk);
            text += QStringLiteral("\n    \"%1\": %2")
                        .arg(t ? FromUtf8(t->m_Title) : QString(),
                             QString::fromLatin1(ProgrammeBuilder::ReasonText(plan.leftOvers[i].reason)));
        }
        if (plan.leftOvers.size() > kListed)
            text += QStringLiteral("\n    and %1 more").arg(plan.leftOvers.size() - kListed);
    }
    text +=
        QStringLiteral("\nPerson conflicts: %1 before, %2 after.").arg(plan.conflictsBefore).arg(plan.conflictsAfter);
    text += QStringLiteral("\nSimilarity within sessions: %1 before, %2 after.")
                .arg(Figure(plan.similarityBefore), Figure(plan.similarityAfter));
    text += QStringLiteral("\nSessions created: %1; sessions titled: %2.").arg(created).arg(plan.titles.size());
    text += QStringLiteral("\nTime: %1 s.").arg(QString::number(plan.seconds, 'f', 1));
    return text;
}

} // namespace

ScheduleTab::~ScheduleTab()
{
    // A build still running works on its own copy: tell it to stop and wait, so it outlives nothing it uses.
    if (m_pBuildThread) {
        if (m_pBuildJob)
            m_pBuildJob->cancel = true;
        // Drops the finished connection to this tab, so that FinishBuild cannot run on a tab being
        // destroyed.
        m_pBuildThread->disconnect(this);
        // The thread must have ended before the delete below, because Qt aborts the program when a
        // running QThread is destroyed.
        m_pBuildThread->wait();
        delete m_pBuildThread;
    }
}

void ScheduleTab::scheduleBuildProgramme()
{
    ConferenceDB* db = m_Ctx.GetDB();
    // One build at a time: a request during a running build is ignored.
    if (!db || m_pBuildThread)
        return;
    ProgrammeBuildDialog dialog(*db, m_ui->m_SlotMinutesSpin->value(), m_Ctx.GetWindow());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The same remembered setting as the drop onto a session.
    m_ui->m_SlotMinutesSpin->setValue(dialog.MinutesPerTalk());

    ProgrammeBuilder::Options options;
    options.minutesPerTalk = dialog.MinutesPerTalk();
    options.repair = dialog.Repair();
    options.frame = dialog.Pattern();
    // A day with several tracks: the organizer says which takes the new sessions, as on the grid.
    for (size_t i = 0; i < options.frame.days.size(); ++i) {
        const WorkDay* d = db->m_Days.GetEntryByIndex(options.frame.days[i]);
        // tracks and names grow in step, so the position of the chosen name gives the track. Of
        // several tracks with the same name the first is kept, since the prompt could not tell
        // them apart.
        std::vector<index_t> tracks;
        QStringList names;
        for (index_t ti : d->m_Tracks)
            if (const Track* t = db->m_Tracks.GetEntryByIndex(ti); t && !names.contains(FromUtf8(t->m_Name))) {
                tracks.push_back(ti);
                names << FromUtf8(t->m_Name);
            }
        // With no choice to make, the day keeps the track entry that the dialog's pattern came
        // with.
        if (tracks.size() < 2)
            continue;
        const std::optional<QString> name =
            Prompts::Get().GetItem(m_Ctx.GetWindow(), QStringLiteral("Select a Track"),
                                   QStringLiteral("Tracks of %1:").arg(DayGridDayTitle(d)), names);
        // Cancelling the question for one day gives up the whole build; no thread or job exists
        // yet.
        if (!name)
            return;
        options.frame.tracks[i] = tracks[static_cast<size_t>(names.indexOf(*name))];
    }

    auto job = std::make_shared<BuildJob>();
    job->startedOn = db;
    m_pBuildJob = job;
    // A raw pointer into the job. It stays valid because the worker's function holds the job as
    // well.
    options.cancel = &job->cancel;
    options.progress = [job](double done) { job->permille = static_cast<int>(done * 1000); };
    // Taken on the GUI thread before the worker starts, so that the worker reads these bytes and
    // not the live database.
    std::string bytes = TakeSnapshot(*db);
    m_pBuildThread = QThread::create([job, bytes = std::move(bytes), options]() {
        std::unique_ptr<ConferenceDB> copy = LoadSnapshot(bytes);
        if (!copy)
            return;
        job->plan = ProgrammeBuilder::Build(*copy, options);
        job->built = true;
    });

    auto* progress = new QProgressDialog(QStringLiteral("Building the programme ..."), QStringLiteral("Cancel"), 0,
                                         1000, m_Ctx.GetWindow());
    progress->setObjectName(QStringLiteral("m_BuildProgress"));
    progress->setWindowTitle(QStringLiteral("Build Programme"));
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(0);
    // Reaching 1000 must not hide or reset the dialog, as the worker may still be finishing;
    // FinishBuild removes it.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    m_pBuildProgress = progress;
    connect(progress, &QProgressDialog::canceled, this, [job, progress] {
        job->cancel = true;
        progress->setLabelText(QStringLiteral("Cancelling ..."));
    });
    // The worker may not touch widgets, so the GUI polls the atomic every 50 ms. As a child of the
    // dialog the timer ends with it.
    auto* timer = new QTimer(progress);
    connect(timer, &QTimer::timeout, progress, [job, progress] { progress->setValue(job->permille); });
    timer->start(50);
    // The signal comes from the worker thread and this tab lives on the GUI thread, so the call is
    // queued and FinishBuild may use widgets and the live database.
    connect(m_pBuildThread, &QThread::finished, this, [this, job] { FinishBuild(job); });
    connect(m_pBuildThread, &QThread::finished, m_pBuildThread, &QObject::deleteLater);
    progress->show();
    m_pBuildThread->start();
}

void ScheduleTab::FinishBuild(const std::shared_ptr<BuildJob>& job)
{
    if (m_pBuildProgress)
        m_pBuildProgress->deleteLater();
    m_pBuildJob.reset();
    ConferenceDB* db = m_Ctx.GetDB();
    QWidget* window = m_Ctx.GetWindow();
    // Tested before the result, because built is also set when Build returns after a cancel. A
    // finished plan is dropped here too, as nothing has been applied yet.
    if (job->cancel) {
        Prompts::Get().Information(window, QStringLiteral("The programme build was cancelled; nothing was changed."));
        return;
    }
    std::vector<index_t> created;
    // The order matters: startedOn is not null, so a closed or exchanged database fails the
    // comparison before *db is used, and the plan is applied last.
    if (!job->built || db != job->startedOn || !ProgrammeBuilder::ApplyProgrammePlan(*db, job->plan, &created)) {
        Prompts::Get().Warning(window, QStringLiteral("The programme could not be built; nothing was changed."));
        return;
    }
    Touched touched;
    touched.talks = true;
    touched.days = !created.empty(); // new tracks
    Changed(0, touched);
    m_Ctx.NameStep(QStringLiteral("programme build"));
    // A placement names its session in one of two ways: created 2 means the third entry of the
    // list just filled by applying the plan, while a negative created means the existing session
    // in index.
    for (const ProgrammeBuilder::Placement& p : job->plan.placements)
        m_Built.insert(p.session.created >= 0 ? created[static_cast<size_t>(p.session.created)] : p.session.index);
    Rebuild();
    Prompts::Get().Information(window, Summary(*db, job->plan, created.size()), QStringLiteral("Programme Built"));
}
