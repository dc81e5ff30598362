#include "MainWindow.h"

#include "ConferenceDB.h"
#include "DatabaseDiagnosis.h"
#include "DemoDBGenerator.h"
#include "ProblemsView.h"
#include "Prompts.h"
#include "RecentFiles.h"
#include "SaveBackupOffer.h"
#include "UndoHistory.h"
#include "Utf8.h"
#include "WindowState.h"
#include "exchange/CompareDB.h"
#include "exchange/DeployDB.h"
#include "exchange/SpecialImportDB.h"
#include "exchange/SubmissionImportDB.h"
#include "schedule/ScheduleTab.h"
#include "tabs/AffiliationsTab.h"
#include "tabs/BuildingsTab.h"
#include "tabs/DaysTab.h"
#include "tabs/GeneralTab.h"
#include "tabs/PeopleTab.h"
#include "tabs/PublicationsTab.h"
#include "tabs/RoomsTab.h"
#include "tabs/SessionsTab.h"
#include "tabs/TalksTab.h"
#include "tabs/TracksTab.h"

#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>
#include <QProxyStyle>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// The compiled-in resources (the room pin) live in a static library, so they are registered explicitly while the
// program starts and unregistered when it ends.
static void InitEditorResources()
{
    Q_INIT_RESOURCE(resources);
}

static void CleanupEditorResources()
{
    Q_CLEANUP_RESOURCE(resources);
}

namespace {
struct ResourceRegistration
{
    ResourceRegistration() { InitEditorResources(); }
    ~ResourceRegistration() { CleanupEditorResources(); }
} g_ResourceRegistration;

// From the project's version in CMake.
const QString kVersion = QStringLiteral(PLENARA_VERSION);
const QString kFileFilter = QStringLiteral("Conference Databases (*.db *.txt)");

std::string ToModelPath(const QString& path)
{
    return ToUtf8(path);
}

// The platform's binding of a standard key, or `fallback` where the platform has none.
QKeySequence StandardShortcut(QKeySequence::StandardKey key, const char* fallback)
{
    const QList<QKeySequence> bindings = QKeySequence::keyBindings(key);
    return bindings.isEmpty() ? QKeySequence(QString::fromLatin1(fallback)) : bindings.first();
}

// Twelve titles share the tab bar of the 900-pixel first window. The style's usual padding beside each title
// (about two letters on each side) would push the last ones behind scroll arrows; two thirds of it keeps every
// title whole, in the same font, and still separates the tabs clearly.
class CompactTabStyle : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        const int value = QProxyStyle::pixelMetric(metric, option, widget);
        return metric == PM_TabBarTabHSpace ? value * 2 / 3 : value;
    }
};

// The one local file a drag carries, or an empty text when it carries anything else.
QString DraggedFile(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1 || !mime->urls().first().isLocalFile())
        return QString();
    const QString path = mime->urls().first().toLocalFile();
    return QFileInfo(path).isFile() ? path : QString();
}

// Whether `table` (named as in the file) holds an entry with index `index`.
bool HasEntry(const ConferenceDB& db, const QString& table, index_t index)
{
    if (index == 0)
        return false;
    if (table == QLatin1String("affiliations"))
        return db.m_Affiliations.GetEntryByIndex(index) != nullptr;
    if (table == QLatin1String("people"))
        return db.m_People.GetEntryByIndex(index) != nullptr;
    if (table == QLatin1String("publications"))
        return db.m_Publications.GetEntryByIndex(index) != nullptr;
    if (table == QLatin1String("talks"))
        return db.m_Talks.GetEntryByIndex(index) != nullptr;
    if (table == QLatin1String("buildings"))
        return db.m_Buildings.GetEntryByIndex(index) != nullptr;
    if (table == QLatin1String("rooms"))
        return db.m_Rooms.GetEntryByIndex(index) != nullptr;
    if (table == QLatin1String("sessions"))
        return db.m_Sessions.GetEntryByIndex(index) != nullptr;
    if (table == QLatin1String("tracks"))
        return db.m_Tracks.GetEntryByIndex(index) != nullptr;
    if (table == QLatin1String("days"))
        return db.m_Days.GetEntryByIndex(index) != nullptr;
    return false;
}

// A dropped file is opened, never moved: a source that sees a move accepted may delete its file.
bool AcceptAsCopy(QDropEvent* event)
{
    for (Qt::DropAction action : {Qt::CopyAction, Qt::LinkAction}) {
        if (event->possibleActions() & action) {
            event->setDropAction(action);
            event->accept();
            return true;
        }
    }
    event->ignore();
    return false;
}
} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent, Qt::WindowFlags()), m_pConfDB(std::make_unique<ConferenceDB>()), m_Ctx(*this, this)
{
    m_pHistory = std::make_unique<UndoHistory>(
        this, [this] { return m_pConfDB.get(); },
        [this](const ChangeScope& scope, bool modified) { StepRestored(scope, modified); });
    m_Ctx.SetChangeHook([this](EditorContext::Change change) {
        if (change == EditorContext::Change::Saved)
            m_pHistory->NoteSaved();
        else
            m_pHistory->NoteChange(change == EditorContext::Change::Command);
    });
    m_Ctx.SetBatchHook([this](const ChangeBatch& batch) { m_pHistory->NoteBatch(batch); });
    setupUi();
    m_pHistory->Reset(true);
}

MainWindow::~MainWindow()
{
    m_Ctx.SetChangeHook(nullptr);
    m_Ctx.SetBatchHook(nullptr);
    m_pHistory.reset();
    // The tabs go first, while the database and the context they use still exist.
    m_Ctx.ClearOperations();
    delete m_pTabWidget;
}

void MainWindow::setupUi()
{
    resize(900, 600);
    m_GlobalLayout = new QVBoxLayout(this);
    m_pTabWidget = new QTabWidget(this);
    m_pTabWidget->setObjectName(QStringLiteral("m_TabWidget"));
    // A widget does not own its style: the tab bar's goes with it.
    auto* tabStyle = new CompactTabStyle;
    tabStyle->setParent(m_pTabWidget->tabBar());
    m_pTabWidget->tabBar()->setStyle(tabStyle);
    setupDataTabs();

    auto makeButton = [this](const char* name, const char* text) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromLatin1(text));
        // Narrower than the style's usual minimum if need be, so that the whole row fits the window's 900 pixels.
        const int padding = 2 * (b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) +
                                 b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b));
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + padding);
        return b;
    };
    m_NewButton = makeButton("m_NewButton", "New");
    m_CleanupButton = makeButton("m_CleanupButton", "Cleanup");
    m_GenDemoButton = makeButton("m_GenDemoButton", "Generate Demo");
    m_OpenButton = makeButton("m_OpenButton", "Open");
    m_SaveButton = makeButton("m_SaveButton", "Save");
    m_SaveAsButton = makeButton("m_SaveAsButton", "Save as ...");
    m_UndoButton = makeButton("m_UndoButton", "Undo");
    m_RedoButton = makeButton("m_RedoButton", "Redo");
    m_DeployButton = makeButton("m_DeployButton", "Deploy");
    m_SpecialImportButton = makeButton("m_SpecialImportButton", "Special Import");
    m_QuitButton = makeButton("m_QuitButton", "Quit");

    m_ButtonLayout = new QHBoxLayout();
    m_ButtonLayout->setObjectName(QStringLiteral("ButtonLayout"));
    for (QPushButton* b : {m_NewButton, m_CleanupButton, m_GenDemoButton, m_OpenButton, m_SaveButton, m_SaveAsButton,
                           m_UndoButton, m_RedoButton, m_DeployButton, m_SpecialImportButton, m_QuitButton})
        m_ButtonLayout->addWidget(b);

    m_GlobalLayout->setObjectName(QStringLiteral("GlobalLayout"));
    m_GlobalLayout->addWidget(m_pTabWidget);
    m_GlobalLayout->addLayout(m_ButtonLayout, 0);

    connect(m_NewButton, &QPushButton::clicked, this, &MainWindow::newDB);
    connect(m_CleanupButton, &QPushButton::clicked, this, &MainWindow::cleanup);
    connect(m_GenDemoButton, &QPushButton::clicked, this, &MainWindow::genDemoDB);
    connect(m_OpenButton, &QPushButton::clicked, this, &MainWindow::openDB);
    connect(m_SaveButton, &QPushButton::clicked, this, qOverload<>(&MainWindow::saveDB));
    connect(m_SaveAsButton, &QPushButton::clicked, this, &MainWindow::saveDBAs);
    connect(m_DeployButton, &QPushButton::clicked, this, &MainWindow::deployDB);
    connect(m_SpecialImportButton, &QPushButton::clicked, this, &MainWindow::specialImportDB);
    connect(m_QuitButton, &QPushButton::clicked, this, &MainWindow::quit);
    setupUndo();

    // On the General tab beside the schedule export, the first page a new conference shows. In the tab bar's
    // corner it took the room of the last tabs, and the button row would need about 1000 pixels with it.
    auto* submissionImport = makeButton("m_SubmissionImportButton", "Import from Submission System...");
    if (auto* exportRow = m_pTabWidget->findChild<QHBoxLayout*>(QStringLiteral("m_GeneralExportLayout")))
        exportRow->insertWidget(exportRow->indexOf(m_pTabWidget->findChild<QWidget*>("m_ExportButton")) + 1,
                                submissionImport);
    else
        m_ButtonLayout->insertWidget(m_ButtonLayout->indexOf(m_SpecialImportButton) + 1, submissionImport);
    connect(submissionImport, &QPushButton::clicked, this, [this] { submissionImportDB(m_Ctx); });
    // Beside them: the button row has no room left.
    auto* compare = makeButton("m_CompareButton", "Compare with ...");
    if (auto* exportRow = m_pTabWidget->findChild<QHBoxLayout*>(QStringLiteral("m_GeneralExportLayout")))
        exportRow->insertWidget(exportRow->indexOf(submissionImport) + 1, compare);
    else
        m_ButtonLayout->insertWidget(m_ButtonLayout->indexOf(m_SpecialImportButton) + 1, compare);
    connect(compare, &QPushButton::clicked, this, [this] { compareWithDB(m_Ctx); });
    setupDesktop();
}

void MainWindow::setupDesktop()
{
    const struct
    {
        QPushButton* button;
        const char* name;
        QKeySequence::StandardKey key;
        const char* fallback;
    } shortcuts[] = {{m_NewButton, "New", QKeySequence::New, "Ctrl+N"},
                     {m_OpenButton, "Open", QKeySequence::Open, "Ctrl+O"},
                     {m_SaveButton, "Save", QKeySequence::Save, "Ctrl+S"},
                     {m_SaveAsButton, "Save as", QKeySequence::SaveAs, "Ctrl+Shift+S"},
                     {m_QuitButton, "Quit", QKeySequence::Quit, "Ctrl+Q"}};
    for (const auto& s : shortcuts) {
        const QKeySequence sequence = StandardShortcut(s.key, s.fallback);
        s.button->setShortcut(sequence);
        s.button->setToolTip(
            QStringLiteral("%1 (%2)").arg(QString::fromLatin1(s.name), sequence.toString(QKeySequence::NativeText)));
    }

    // A separate arrow beside Open: a menu set on the Open button itself would replace its plain click.
    m_RecentButton = new QToolButton(this);
    m_RecentButton->setObjectName(QStringLiteral("m_RecentButton"));
    m_RecentButton->setArrowType(Qt::DownArrow);
    m_RecentButton->setPopupMode(QToolButton::InstantPopup);
    m_RecentButton->setToolTip(QStringLiteral("Recent files"));
    m_RecentButton->setAccessibleName(QStringLiteral("Recent files"));
    auto* recentMenu = new QMenu(m_RecentButton);
    recentMenu->setObjectName(QStringLiteral("m_RecentMenu"));
    m_RecentButton->setMenu(recentMenu);
    connect(recentMenu, &QMenu::aboutToShow, this, [this, recentMenu] {
        RecentFiles::FillMenu(recentMenu, [this](const QString& path) { openRecent(path); });
    });
    m_ButtonLayout->insertWidget(m_ButtonLayout->indexOf(m_OpenButton) + 1, m_RecentButton);

    setAcceptDrops(true);
}

void MainWindow::setupUndo()
{
    m_Ctx.SetStepNamer([this](const QString& label) { m_pHistory->NameStep(label); });
    UndoHistory::Places places;
    places.current = [this] {
        UndoHistory::Place place;
        place.tab = m_pTabWidget->currentIndex();
        place.table = m_Ctx.TableOn(m_pTabWidget->currentWidget());
        if (!place.table.isEmpty())
            place.index = m_Ctx.CurrentEntries()[place.table];
        return place;
    };
    places.exists = [this](const UndoHistory::Place& place) { return HasEntry(*m_pConfDB, place.table, place.index); };
    places.show = [this](const UndoHistory::Place& place) {
        if (place.tab >= 0 && place.tab < m_pTabWidget->count())
            m_pTabWidget->setCurrentIndex(place.tab);
        if (!place.table.isEmpty() && HasEntry(*m_pConfDB, place.table, place.index))
            m_Ctx.ShowEntry(place.table, place.index);
    };
    m_pHistory->SetPlaces(std::move(places));
    connect(m_UndoButton, &QPushButton::clicked, this, [this] { m_pHistory->Undo(); });
    connect(m_RedoButton, &QPushButton::clicked, this, [this] { m_pHistory->Redo(); });
    // In a text field the history takes these keys before the field's own undo does (UndoHistory.h).
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this), &QShortcut::activated, this,
            [this] { m_pHistory->Undo(); });
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, [this] { m_pHistory->Redo(); });
    auto enable = [this] {
        m_UndoButton->setEnabled(m_pHistory->CanUndo());
        m_RedoButton->setEnabled(m_pHistory->CanRedo());
        // What the button would take back or do again, once a step is there to name.
        const QString undo = m_pHistory->UndoLabel();
        const QString redo = m_pHistory->RedoLabel();
        m_UndoButton->setToolTip(undo.isEmpty() ? QStringLiteral("Undo (Ctrl+Z)") : QStringLiteral("Undo ") + undo);
        m_RedoButton->setToolTip(redo.isEmpty() ? QStringLiteral("Redo (Ctrl+Shift+Z)")
                                                : QStringLiteral("Redo ") + redo);
    };
    connect(m_pHistory.get(), &UndoHistory::availabilityChanged, this, enable);
    enable();
}

void MainWindow::setupDataTabs()
{
    SetTitle();
    // One line per tab, in this order: General, Affiliations, People, Publications, Talks, Buildings, Rooms,
    // Sessions, Tracks, Days. Each tab adds its own page to the tab widget.
    new GeneralTab(m_Ctx, m_pTabWidget);
    new AffiliationsTab(m_Ctx, m_pTabWidget);
    new PeopleTab(m_Ctx, m_pTabWidget);
    new PublicationsTab(m_Ctx, m_pTabWidget);
    new TalksTab(m_Ctx, m_pTabWidget);
    new BuildingsTab(m_Ctx, m_pTabWidget);
    new RoomsTab(m_Ctx, m_pTabWidget);
    new SessionsTab(m_Ctx, m_pTabWidget);
    new TracksTab(m_Ctx, m_pTabWidget);
    new DaysTab(m_Ctx, m_pTabWidget);
    // After Days: the programme as a grid, framing the sessions the Problems view names.
    auto* schedule = new ScheduleTab(m_Ctx, m_pTabWidget);
    // A double-click on a problem shows its first entry in the tab of that entry's table.
    m_pProblemsView = new ProblemsView(m_Ctx, m_pTabWidget);
    schedule->ConnectProblems(m_pProblemsView);
    connect(m_pProblemsView, &ProblemsView::jumpToEntry, this,
            [this](const QString& table, index_t index) { m_Ctx.ShowEntry(table, index); });
}

void MainWindow::SetTitle()
{
    if (m_FileName.isEmpty())
        setWindowTitle(QStringLiteral("Agendarium DB Editor %1 [*]").arg(kVersion));
    else
        setWindowTitle(
            QStringLiteral("Agendarium DB Editor %1 - %2 [*]").arg(kVersion, QFileInfo(m_FileName).fileName()));
}

void MainWindow::UpdateUI()
{
    SetTitle();
    // A tab that does not exist yet has registered nothing, and its refresh does nothing.
    m_Ctx.UpdateAllTabs();
    m_pProblemsView->Refresh();
}

bool MainWindow::SaveCheck(const QString& what)
{
    if (!m_pConfDB || !isWindowModified())
        return true;
    MessageBoxRequest box;
    box.text = QStringLiteral("The database has been modified.");
    box.informativeText = QStringLiteral("Do you want to save your changes before %1?").arg(what);
    box.buttons = QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
    box.defaultButton = QMessageBox::Save;
    MessageBoxResult answer = Prompts::Get().Message(box);
    if (answer.Is(QMessageBox::Save))
        return saveDB();
    return answer.Is(QMessageBox::Discard);
}

bool MainWindow::saveDB(const QString& path)
{
    if (!m_pConfDB || path.isEmpty())
        return false;
    std::string why;
    if (!m_pConfDB->SerializeFile(ToModelPath(path), why)) {
        Prompts::Get().Critical(this, QStringLiteral("The database failed to save!"), QString(),
                                QString::fromStdString(why));
        return false;
    }
    SetModifyState(false);
    m_FileName = path;
    SetTitle();
    RecentFiles::Add(path);
    return true;
}

bool MainWindow::saveDB()
{
    if (m_FileName.isEmpty())
        return saveDBAs();
    return saveDB(m_FileName);
}

bool MainWindow::saveDBAs()
{
    QString path =
        Prompts::Get().GetSaveFileName(this, QStringLiteral("Store to a conference database"), QString(), kFileFilter);
    return saveDB(path);
}

void MainWindow::InstallDB(std::unique_ptr<ConferenceDB> db, const QString& fileName, bool modified)
{
    m_pConfDB = db ? std::move(db) : std::make_unique<ConferenceDB>();
    m_FileName = fileName;
    // A new history; the marker is set directly, as installing a database is no change to record.
    m_pHistory->Reset(!modified);
    setWindowModified(modified);
    m_Ctx.ForgetAnnouncedEntries();
    UpdateUI();
    m_Ctx.NotifyEverything();
}

void MainWindow::StepRestored(const ChangeScope& scope, bool modified)
{
    setWindowModified(modified);
    SetTitle();
    // The tabs that do not follow the notifier yet are refreshed whole, as after Open; the General tab follows it.
    // The current entries are taken first: a view that follows the notifier may make its first row current, as it
    // does after the edit itself, and undo keeps them.
    bool others = scope.everything;
    for (const auto& [table, touched] : scope.tables)
        others = others || table != EntryTable::General;
    const std::map<QString, index_t> current = m_Ctx.CurrentEntries();
    m_Ctx.Notify(scope);
    if (others) {
        const int tab = m_pTabWidget->currentIndex();
        m_Ctx.ForgetAnnouncedEntries();
        m_Ctx.UpdateAllTabs(current);
        m_pProblemsView->Refresh();
        m_pTabWidget->setCurrentIndex(tab);
    }
}

void MainWindow::openDB()
{
    if (!SaveCheck(QStringLiteral("opening another database")))
        return;
    QString path =
        Prompts::Get().GetOpenFileName(this, QStringLiteral("Choose a conference database"), QString(), kFileFilter);
    if (path.isEmpty())
        return;
    openFile(path);
}

bool MainWindow::openFile(const QString& path)
{
    // Absolute, so that the file stays the same whatever the working directory is later.
    const QString file = QFileInfo(path).absoluteFilePath();
    auto db = std::make_unique<ConferenceDB>(ToModelPath(file));
    const bool failed = !db->m_bOK;
    if (failed) {
        db.reset();
        // Why it failed, for whoever repairs the file.
        Prompts::Get().Critical(this, QStringLiteral("The database failed to load!"), QString(),
                                QString::fromStdString(DiagnoseDatabaseFile(ToModelPath(file))));
        // A save killed while writing in place left the content before it beside the file.
        db = OfferSaveBackup(this, file);
        if (!db)
            return false;
    }
    InstallDB(std::move(db), file, failed); // a backup shown is not yet put back
    RecentFiles::Add(file);
    return true;
}

void MainWindow::openRecent(const QString& path)
{
    // Checked before anything is asked: a vanished file leaves the list instead of failing to load.
    if (!QFileInfo(path).isFile()) {
        RecentFiles::Remove(path);
        Prompts::Get().Information(this, QStringLiteral("%1 no longer exists. It was removed from the recent files.")
                                             .arg(QDir::toNativeSeparators(path)));
        return;
    }
    if (!SaveCheck(QStringLiteral("opening another database")))
        return;
    openFile(path);
}

void MainWindow::RestoreWindowState()
{
    LoadWindowState(this);
}

void MainWindow::newDB()
{
    if (!SaveCheck(QStringLiteral("starting a new database")))
        return;
    InstallDB(std::make_unique<ConferenceDB>(), QString(), false);
}

std::unique_ptr<ConferenceDB> MainWindow::CreateDemoDB()
{
    return DemoDBGenerator::GenDemoDB("Orrery Symposium 2011", "Orr '11");
}

void MainWindow::genDemoDB()
{
    if (!SaveCheck(QStringLiteral("starting a new database")))
        return;
    std::unique_ptr<ConferenceDB> demo = CreateDemoDB();
    // Should the sample ever fail to build, the window keeps a new empty database rather than a broken one.
    const bool built = demo != nullptr;
    InstallDB(std::move(demo), QString(), built);
}

void MainWindow::cleanup()
{
    // Removing an entry can leave others unreferenced, so passes repeat until one removes nothing. All passes
    // are one batch; the tabs that do not follow the notifier yet are refreshed whole.
    unsigned int total = 0;
    ChangeRecorder rec(*m_pConfDB);
    while (unsigned int removed = m_pConfDB->RemoveUnusedEntries(rec))
        total += removed;
    ChangeBatch batch = rec.Finish();
    if (total > 0) {
        m_Ctx.Applied(batch);
        UpdateUI();
    }
    QString text;
    if (total == 0)
        text = QStringLiteral("No unreferenced entries found.");
    else if (total == 1)
        text = QStringLiteral("One unreferenced entry was removed from the database.");
    else
        text = QStringLiteral("%1 unreferenced entries were removed from the database.").arg(total);
    Prompts::Get().Information(this, text);
}

void MainWindow::quit()
{
    close();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (SaveCheck(QStringLiteral("closing the application"))) {
        StoreWindowState(this);
        event->accept();
    } else
        event->ignore();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (DraggedFile(event->mimeData()).isEmpty())
        event->ignore();
    else
        AcceptAsCopy(event);
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QString path = DraggedFile(event->mimeData());
    if (path.isEmpty() || !AcceptAsCopy(event))
        return;
    // Asked once the drop has finished, so that the source of the drag is not held up by the questions.
    QTimer::singleShot(0, this, [this, path] {
        if (SaveCheck(QStringLiteral("opening another database")))
            openFile(path);
    });
}

void MainWindow::deployDB()
{
    ::deployDB(m_Ctx);
}

void MainWindow::specialImportDB()
{
    ::specialImportDB(m_Ctx);
}
