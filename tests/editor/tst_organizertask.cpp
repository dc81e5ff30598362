// A first-time organizer's whole task through the real window: a CMT export of 455 accepted papers imported,
// three days, a building with eight rooms, the papers made talks, the programme built from a frame pattern, the
// PDF printed. Every click, drag and typed field is counted, and every modal question is recorded by the scripted
// prompts; the outcome is checked (every talk placed, no person in two places, every talk on paper) and the counts
// are printed for comparison with doing it by hand.

#include "ConferenceDB.h"
#include "EditorSettings.h"
#include "ElemListDriver.h"
#include "MainWindow.h"
#include "ScriptedPrompts.h"
#include "schedule/ScheduleProblems.h"

#include "../print/PdfText.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <memory>
#include <random>
#include <set>

namespace {

constexpr int kPapers = 455;
constexpr int kRooms = 8;
const char* const kDates[] = {"13 Apr 2027", "14 Apr 2027", "15 Apr 2027"};

QString Quoted(QString s)
{
    return '"' + s.replace('"', QLatin1String("\"\"")) + '"';
}

// Papers of 24 topics whose titles and abstracts mix the topic's words with common ones; each title ends in a
// word of its own so that the printed programme can be searched for every talk. Most authors write one paper,
// about one in eight two or more (a co-author drawn again from the papers of the same topic).
void WriteCmtExport(const QString& path, QStringList& titles)
{
    std::mt19937 random(7);
    const auto word = [&] {
        static const char* syllables[] = {"ka", "lo", "mi", "ter", "ran", "vo", "ses", "dul", "pra", "in", "ex",
                                          "gor", "bel", "tis", "nu", "fen", "zo", "lim", "cor", "ad", "phi", "sta"};
        QString w;
        for (int i = 0, n = 2 + int(random() % 2); i < n; ++i)
            w += QLatin1String(syllables[random() % std::size(syllables)]);
        return w;
    };
    std::vector<QString> common(200);
    for (QString& w : common)
        w = word();
    std::vector<std::vector<QString>> topics(24, std::vector<QString>(12));
    for (auto& t : topics)
        for (QString& w : t)
            w = word();
    std::vector<std::vector<int>> topicAuthors(topics.size());
    int people = 0;

    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream out(&file);
    out << "Paper ID,Paper Title,Abstract,Authors,Author Names,Author Emails,Track Name,Primary Subject Area,Status\n";
    for (int p = 0; p < kPapers + 10; ++p) {
        const size_t t = random() % topics.size();
        const auto text = [&](int words) {
            QStringList s;
            for (int w = 0; w < words; ++w)
                s << (random() % 3 ? topics[t][random() % 12] : common[random() % common.size()]);
            return s.join(' ');
        };
        QString tag;
        for (int v = p, k = 0; k < 3; ++k, v /= 26)
            tag += QChar('a' + v % 26);
        QString title = text(5) + " via " + tag + "ium";
        title[0] = title[0].toUpper();
        QStringList authors, names, mails;
        std::set<int> chosen;
        for (int a = 0, n = 1 + int(random() % 5); a < n; ++a) {
            int person = people;
            if (!topicAuthors[t].empty() && random() % 100 < 12)
                person = topicAuthors[t][random() % topicAuthors[t].size()];
            if (!chosen.insert(person).second)
                continue;
            if (person == people)
                topicAuthors[t].push_back(people++);
            const QString name = QStringLiteral("Ann%1 Lee%1").arg(person);
            authors << QStringLiteral("%1 (University %2)%3").arg(name).arg(person % 40).arg(a == 0 ? "*" : "");
            names << name;
            mails << QStringLiteral("p%1@example.org").arg(person);
        }
        const bool accepted = p < kPapers;
        if (accepted)
            titles << title;
        out << (100 + p) << ',' << Quoted(title) << ',' << Quoted(text(60)) << ',' << Quoted(authors.join("; ")) << ','
            << Quoted(names.join("; ")) << ',' << Quoted(mails.join("; ")) << ",Main Track,Topic " << t << ','
            << (accepted ? "Accept" : "Reject") << '\n';
    }
}

} // namespace

class TestOrganizerTask : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_Dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_Dir.filePath("settings"));
        QLocale::setDefault(QLocale::c());
    }

    void importFrameBuildPrint();

private:
    // What the organizer does, counted.
    void Click(QWidget* w)
    {
        QVERIFY2(w && w->isVisible() && w->isEnabled(),
                 qPrintable(w ? w->metaObject()->className() + QString(" ") + w->objectName() : QString("no widget")));
        QTest::mouseClick(w, Qt::LeftButton);
        ++m_Clicks;
    }
    void Click(const char* name) { Click(m_pWindow->findChild<QPushButton*>(QString::fromLatin1(name))); }
    void ClickList(const char* list, ElemListDriver::Button b)
    {
        ElemListDriver(m_pWindow.get(), list).Click(b);
        ++m_Clicks;
    }
    void Type(QWidget* w, const QString& text)
    {
        QTest::keyClicks(w, text);
        ++m_Typed;
    }
    void ShowTab(const char* page)
    {
        auto* tabs = m_pWindow->findChild<QTabWidget*>(QStringLiteral("m_TabWidget"));
        const int i = tabs->indexOf(m_pWindow->findChild<QWidget*>(QString::fromLatin1(page)));
        QVERIFY(i >= 0);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
        ++m_Clicks;
        QCOMPARE(tabs->currentIndex(), i);
    }
    // The check box in a checkable group's title.
    void ClickGroupCheck(QGroupBox* group)
    {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.lineWidth = 1;
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxCheckBox | QStyle::SC_GroupBoxLabel;
        const QRect box =
            group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, group);
        QTest::mouseClick(group, Qt::LeftButton, {}, box.center());
        ++m_Clicks;
        QVERIFY(group->isChecked());
    }
    // The check box of a list row.
    void ClickCheck(QListWidget* list, QListWidgetItem* item)
    {
        if (!list->viewport()->rect().contains(list->visualItemRect(item))) {
            list->scrollToItem(item);
            ++m_Scrolls;
        }
        QStyleOptionViewItem option;
        option.initFrom(list->viewport());
        option.rect = list->visualItemRect(item);
        option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = item->text();
        const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
        const Qt::CheckState before = item->checkState();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
        ++m_Clicks;
        QVERIFY2(item->checkState() != before, qPrintable(item->text()));
    }
    // The clicks and typing inside a prompt answered from the script: a button, or a typed name and a button.
    void AnswerClick(int clicks = 1, int typed = 0)
    {
        m_PromptClicks += clicks;
        m_PromptTyped += typed;
    }
    template <class W> W* Find(const char* name)
    {
        W* w = m_pWindow->findChild<W*>(QString::fromLatin1(name));
        if (!w)
            qWarning("no widget %s", name);
        return w;
    }

    QTemporaryDir m_Dir;
    std::unique_ptr<ScriptedPrompts> m_pPrompts;
    std::unique_ptr<MainWindow> m_pWindow;
    int m_DateRetries = 0, m_Scrolls = 0, m_Clicks = 0, m_Typed = 0, m_Drags = 0, m_PromptClicks = 0, m_PromptTyped = 0;
};

void TestOrganizerTask::importFrameBuildPrint()
{
    QStringList titles;
    const QString csv = m_Dir.filePath("cmt.csv");
    WriteCmtExport(csv, titles);
    QCOMPARE(titles.size(), kPapers);
    QImage plan(400, 300, QImage::Format_RGB32);
    plan.fill(Qt::white);
    QVERIFY(plan.save(m_Dir.filePath("floor.png")));

    m_pPrompts = std::make_unique<ScriptedPrompts>();
    m_pWindow = std::make_unique<MainWindow>();
    m_pWindow->resize(1280, 800);
    m_pWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));

    // The import, from the General tab where the window opens.
    m_pPrompts->AnswerItem("CMT");
    AnswerClick(2); // the system, then OK
    m_pPrompts->AnswerOpenFile(csv);
    AnswerClick(1, 1);
    m_pPrompts->AnswerMessage(QMessageBox::Ok);
    AnswerClick();
    Click("m_SubmissionImportButton");
    QVERIFY(m_pPrompts->AllAnswered());
    const ConferenceDB* db = m_pWindow->GetDB();
    QCOMPARE(db->m_Publications.GetEntryCount(), size_t(kPapers));

    // Three days, each a new row and its date typed.
    ShowTab("m_tabDays");
    auto* date = Find<QDateEdit>("m_DayDateEdit");
    for (const char* d : kDates) {
        ClickList("m_DayList", ElemListDriver::Add);
        Click(date);
        QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
        Type(date, QString::fromLatin1(d));
        // Each keystroke is applied at once and the refresh that follows sets the field anew, so a day of two
        // digits cannot be typed ("13" gives the 1st); the calendar pop-up sets it.
        const QDate wanted = QLocale::c().toDate(QString::fromLatin1(d), "d MMM yyyy");
        if (date->date() != wanted) {
            ++m_DateRetries;
            QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(date->width() - 6, date->height() / 2));
            ++m_Clicks;
            auto* calendar = date->findChild<QCalendarWidget*>();
            QVERIFY(calendar && calendar->isVisible());
            QCOMPARE(calendar->monthShown(), wanted.month());
            auto* view = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
            QModelIndex cell;
            for (int r = 0; r < view->model()->rowCount() && !cell.isValid(); ++r)
                for (int c = 0; c < view->model()->columnCount() && !cell.isValid(); ++c)
                    if (r > 0 && view->model()->index(r, c).data().toInt() == wanted.day())
                        cell = view->model()->index(r, c);
            QVERIFY(cell.isValid());
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
            ++m_Clicks;
        }
    }
    QStringList dates;
    for (const WorkDay* d : db->m_Days.Entries())
        dates << QLocale::c().toString(QDate(d->m_Year, int(d->m_Month), int(d->m_Day)), "d MMM yyyy");
    QCOMPARE(dates, QStringList(std::begin(kDates), std::end(kDates)));

    // A building; its floor needs the database saved first, then the floorplan wizard's three steps.
    ShowTab("m_tabBuildings");
    ClickList("m_BuildingList", ElemListDriver::Add);
    Type(Find<QLineEdit>("m_BuildingNameEdit"), "Centre");
    m_pPrompts->AnswerMessage(QMessageBox::Save);
    AnswerClick();
    m_pPrompts->AnswerSaveFile(m_Dir.filePath("conference.db"));
    AnswerClick(1, 1);
    m_pPrompts->AnswerOpenFile(m_Dir.filePath("floor.png"));
    AnswerClick(1, 1);
    m_pPrompts->AnswerText("Ground level");
    AnswerClick(1, 1);
    m_pPrompts->AnswerInt(100);
    AnswerClick();
    ClickList("m_BuildingFloorplansList", ElemListDriver::Add);
    QVERIFY(m_pPrompts->AllAnswered());

    // Eight rooms, each a new row and its name.
    ShowTab("m_tabRooms");
    for (int r = 1; r <= kRooms; ++r) {
        ClickList("m_RoomList", ElemListDriver::Add);
        Type(Find<QLineEdit>("m_RoomNameEdit"), QStringLiteral("Room %1").arg(r));
    }
    QCOMPARE(db->m_Rooms.GetEntryCount(), size_t(kRooms));

    // The papers become talks from the Schedule tab's own button.
    ShowTab("m_tabSchedule");
    m_pPrompts->AnswerMessage(QMessageBox::Yes);
    AnswerClick();
    Click("m_TransferPapersButton");
    QCOMPARE(db->m_Talks.GetEntryCount(), size_t(kPapers));

    // The programme: four slots of five 20-minute talks in every room on every day.
    int shownErrors = 0;
    m_pPrompts->AnswerDialog([&](QDialog& dialog) {
        dialog.show(); // as it opens
        if (!QTest::qWaitForWindowExposed(&dialog))
            return int(QDialog::Rejected);
        auto* minutes = dialog.findChild<QSpinBox*>("m_BuildMinutesSpin");
        minutes->selectAll();
        Type(minutes, "20");
        auto* group = dialog.findChild<QGroupBox*>("m_BuildCreateGroup");
        ClickGroupCheck(group);
        Type(dialog.findChild<QLineEdit*>("m_BuildTimesEdit"), "09:00-10:40, 11:00-12:40, 14:00-15:40, 16:00-17:40");
        for (const char* name : {"m_BuildRoomsList", "m_BuildDaysList"}) {
            auto* list = dialog.findChild<QListWidget*>(name);
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->checkState() != Qt::Checked)
                    ClickCheck(list, list->item(i));
        }
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->text() == "Build")
                Click(b);
        shownErrors += dialog.result() != QDialog::Accepted;
        return dialog.result();
    });
    m_pPrompts->AnswerMessage(QMessageBox::Ok);
    AnswerClick();
    Click("m_BuildProgrammeButton");
    QTRY_VERIFY_WITH_TIMEOUT(m_pPrompts->AllAnswered(), 120000);
    QCOMPARE(shownErrors, 0);
    const QString summary = m_pPrompts->Asked().back().text;
    qInfo().noquote() << summary;
    db = m_pWindow->GetDB();
    // As many of the pattern's 96 places as five talks each need, no more.
    QVERIFY(db->m_Sessions.GetEntryCount() >= size_t((kPapers + 4) / 5));
    QVERIFY(db->m_Sessions.GetEntryCount() <= size_t(3 * 4 * kRooms));
    for (const Talk* t : db->m_Talks.Entries())
        QVERIFY2(t->FindContainingSession(db), t->m_Title.c_str());
    int personConflicts = 0, roomConflicts = 0;
    for (const ScheduleProblem& p : FindScheduleProblems(*db)) {
        personConflicts += p.kind == ProblemKind::PersonDoubleBooked;
        roomConflicts += p.kind == ProblemKind::RoomDoubleBooked;
    }
    QCOMPARE(personConflicts, 0);
    QCOMPARE(roomConflicts, 0);

    // The PDF, beside the database under its name.
    const QString pdf = m_Dir.filePath("conference.pdf");
    m_pPrompts->AnswerSaveFile(pdf);
    AnswerClick(); // the proposed name taken
    m_pPrompts->AnswerItem("Day grids and booklet");
    AnswerClick(); // the first layout is preselected
    m_pPrompts->AnswerMessage(QMessageBox::Ok);
    AnswerClick();
    Click("m_SchedulePdfButton");
    QTRY_VERIFY_WITH_TIMEOUT(m_pPrompts->AllAnswered(), 120000);
    QCOMPARE(m_pPrompts->Asked().at(m_pPrompts->Asked().size() - 3).dir, pdf);
    const QStringList pages = PdfPageTexts(pdf);
    QVERIFY(!pages.isEmpty());
    const QString all = Squeezed(pages.join(QString()));
    QStringList missing;
    for (const QString& t : titles)
        if (!all.contains(Squeezed(t)))
            missing << t;
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join('\n')));

    int messages = 0, choices = 0, files = 0, inputs = 0, dialogs = 0;
    for (const PromptRecord& r : m_pPrompts->Asked()) {
        messages += r.kind == PromptKind::Message;
        choices += r.kind == PromptKind::Item;
        files += r.kind == PromptKind::OpenFile || r.kind == PromptKind::SaveFile;
        inputs += r.kind == PromptKind::Text || r.kind == PromptKind::Int;
        dialogs += r.kind == PromptKind::Dialog;
    }
    qInfo("Window: %d clicks, %d drags, %d typed fields, %d scrolls to reach a row; %d typed dates needed the "
          "calendar",
          m_Clicks, m_Drags, m_Typed, m_Scrolls, m_DateRetries);
    qInfo("Modal prompts: %d (%d message boxes, %d choices, %d file dialogs, %d inputs, %d builder dialog), "
          "answered with %d clicks and %d typed fields",
          int(m_pPrompts->Asked().size()), messages, choices, files, inputs, dialogs, m_PromptClicks, m_PromptTyped);
    qInfo("Total: %d clicks, %d drags, %d keystroke sequences, %d modal dialogs; PDF %d pages",
          m_Clicks + m_PromptClicks, m_Drags, m_Typed + m_PromptTyped, int(m_pPrompts->Asked().size()),
          int(pages.size()));
    m_pWindow->SetModifyState(false);
}

QTEST_MAIN(TestOrganizerTask)
#include "tst_organizertask.moc"
