// What a CSV import tells the user and lets the user choose: the note on the records read and left out, the
// spreadsheet dialect, the mapping of the last import, hour:minute times and the note on unreadable ones. Driven
// through the real tabs and the real mapping dialog, as a user does.

#include "ConferenceDB.h"
#include "EditorSettings.h"
#include "ImportDialogDriver.h"
#include "ScriptedPrompts.h"
#include "TabTestHost.h"
#include "tabs/AffiliationsTab.h"
#include "tabs/TalksTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

QString Fixture(const char* name)
{
    return QStringLiteral(PLENARA_FIXTURES "/csv/") + QLatin1String(name);
}

using Pairs = QList<QPair<QString, QString>>;

Pairs AffiliationsOf(const ConferenceDB& db)
{
    Pairs out;
    for (const Affiliation* a : db.m_Affiliations.Entries())
        out << qMakePair(QString::fromStdString(a->m_Name), QString::fromStdString(a->m_Address));
    return out;
}

QLabel* Note(QDialog& d)
{
    return d.findChild<QLabel*>(QStringLiteral("label_selection_note"));
}

// Chooses the dialect as a user does: focus the box and step through it with the arrow keys.
void ChooseDialect(QDialog& d, int index)
{
    auto* box = d.findChild<QComboBox*>(QStringLiteral("comboBox_dialect"));
    QVERIFY(box);
    box->setFocus();
    while (box->currentIndex() < index)
        QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > index)
        QTest::keyClick(box, Qt::Key_Up);
}

bool InWarningColour(const QLabel* label)
{
    return label->palette().color(QPalette::WindowText) != QDialog().palette().color(QPalette::WindowText);
}

const QString kHint =
    QStringLiteral("\nThe file looks like a spreadsheet CSV (quoted fields with commas or doubled "
                   "quotes): choose \"Quoted fields (spreadsheet CSV, RFC 4180)\" to read it that way.");

} // namespace

class TestImportNotes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void spreadsheetCsv_data();
    void spreadsheetCsv();
    void lastMappingOffered();
    void talkTimes();

private:
    QTemporaryDir m_Settings;
};

void TestImportNotes::initTestCase()
{
    // The remembered mappings of this test go to a directory of its own.
    QVERIFY(m_Settings.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_Settings.path());
}

void TestImportNotes::init()
{
    EditorSettings::Store().clear();
}

// A file a spreadsheet saved: quoted commas, doubled quotes and a line break inside quotes. Read in the default
// dialect, most of it is left out and the note says so and why; in the quoted dialect every row is imported.
void TestImportNotes::spreadsheetCsv_data()
{
    QTest::addColumn<int>("dialect");
    QTest::addColumn<QString>("noteAtStart");
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("warning");
    QTest::addColumn<Pairs>("added");

    QTest::newRow("backslash escapes")
        << 0 << "7 records; 4 selected (the lines with 2 fields), 3 have more fields and will not be imported" + kHint
        << "7 records; 1 skipped (Skip Rows), 3 selected (the lines with 2 fields), 3 have more fields and will not "
           "be imported" +
               kHint
        << true
        << Pairs{{"ETH Zürich", "Rämistrasse 101"},
                 {"\"Alan Turing Institute\"", "\"British Library"},
                 {"96 Euston Road", "London\""}};
    QTest::newRow("quoted fields")
        << 1 << "7 records; 4 selected (the lines with 2 fields), 3 have more fields and will not be imported" + kHint
        << "6 records; 1 skipped (Skip Rows), 5 selected (the lines with 2 fields)" << false
        << Pairs{{"DeepMind", "6 Pancras Square, London"},
                 {"ETH Zürich", "Rämistrasse 101"},
                 {"The \"Vector\" Institute", "661 University Ave, Toronto"},
                 {"Mila", "6666 Rue Saint-Urbain, Montréal"},
                 {"Alan Turing Institute", "British Library\n96 Euston Road, London"}};
}

void TestImportNotes::spreadsheetCsv()
{
    QFETCH(int, dialect);
    QFETCH(QString, noteAtStart);
    QFETCH(QString, note);
    QFETCH(bool, warning);
    QFETCH(Pairs, added);

    TabTestHost host;
    auto* tab = new AffiliationsTab(host.Ctx(), host.Tabs());
    host.SetDB(std::make_unique<ConferenceDB>());
    host.Window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(host.Window()));

    ScriptedPrompts prompts;
    prompts.AnswerOpenFile(Fixture("spreadsheet.csv"));
    QString shownAtStart, shown, defaultDialect;
    bool red = false, redAtStart = false;
    QStringList preview;
    prompts.AnswerDialog([&](QDialog& d) {
        ImportDialogDriver driver(d);
        shownAtStart = Note(d)->text();
        redAtStart = InWarningColour(Note(d));
        defaultDialect = d.findChild<QComboBox*>(QStringLiteral("comboBox_dialect"))->currentText();
        ChooseDialect(d, dialect);
        driver.Map(0, 1);
        driver.Map(1, 2);
        driver.SetSkip(1);
        driver.SetTrim(true);
        shown = Note(d)->text();
        red = InWarningColour(Note(d));
        preview = driver.PreviewRows();
        return driver.PressOK();
    });
    QTest::mouseClick(tab->findChild<QPushButton*>(QStringLiteral("m_AffImportButton")), Qt::LeftButton);
    QVERIFY(prompts.AllAnswered());

    QCOMPARE(defaultDialect, QStringLiteral("Backslash escapes (default)"));
    QCOMPARE(shownAtStart, noteAtStart);
    QVERIFY(redAtStart);
    QCOMPARE(shown, note);
    QCOMPARE(red, warning);
    QCOMPARE(preview.size(), added.size());
    QCOMPARE(AffiliationsOf(*host.GetDB()), added);
}

// The mapping accepted for a kind of entry is offered, not applied, the next time a file of as many fields comes.
void TestImportNotes::lastMappingOffered()
{
    TabTestHost host;
    auto* tab = new AffiliationsTab(host.Ctx(), host.Tabs());
    host.SetDB(std::make_unique<ConferenceDB>());
    host.Window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(host.Window()));
    auto* importButton = tab->findChild<QPushButton*>(QStringLiteral("m_AffImportButton"));

    ScriptedPrompts prompts;
    // First import: nothing to offer; Name from column 2, Address from column 1.
    prompts.AnswerOpenFile(Fixture("spreadsheet.csv"));
    prompts.AnswerDialog([&](QDialog& d) {
        ImportDialogDriver driver(d);
        auto* offer = d.findChild<QToolButton*>(QStringLiteral("toolButton_lastMapping"));
        [&] { QVERIFY(offer && offer->isHidden()); }();
        ChooseDialect(d, 1);
        driver.SetSkip(1);
        driver.Map(0, 2);
        driver.Map(1, 1);
        return driver.PressOK();
    });
    QTest::mouseClick(importButton, Qt::LeftButton);
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(host.GetDB()->m_Affiliations.GetEntryByPos(0)->m_Name, std::string("6 Pancras Square, London"));

    // Second import of the same file: offered once the fields are counted alike, and used only when clicked.
    host.SetDB(std::make_unique<ConferenceDB>());
    QString offeredText;
    bool uncheckedBefore = false;
    QStringList preview;
    prompts.AnswerOpenFile(Fixture("spreadsheet.csv"));
    prompts.AnswerDialog([&](QDialog& d) {
        ImportDialogDriver driver(d);
        auto* offer = d.findChild<QToolButton*>(QStringLiteral("toolButton_lastMapping"));
        ChooseDialect(d, 1);
        driver.SetSkip(1);
        offeredText = offer->isVisible() ? offer->text() : QString();
        uncheckedBefore = !driver.PropertyCheck(0)->isChecked() && !driver.PropertyCheck(1)->isChecked();
        QTest::mouseClick(offer, Qt::LeftButton);
        preview = driver.PreviewRows();
        return driver.PressOK();
    });
    QTest::mouseClick(importButton, Qt::LeftButton);
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(offeredText, QStringLiteral("Use the mapping of the last import: Name = column 2, Address = column 1"));
    QVERIFY(uncheckedBefore);
    QCOMPARE(preview.first(), QStringLiteral("Name=\"6 Pancras Square, London\" Address=\"DeepMind\""));
    QCOMPARE(AffiliationsOf(*host.GetDB()).first(),
             qMakePair(QString("6 Pancras Square, London"), QString("DeepMind")));
    QCOMPARE(host.GetDB()->m_Affiliations.GetEntryCount(), size_t(5));

    // A file whose records have another number of fields gets no offer.
    bool offered = true;
    prompts.AnswerOpenFile(Fixture("affiliations.csv"));
    prompts.AnswerDialog([&](QDialog& d) {
        offered = d.findChild<QToolButton*>(QStringLiteral("toolButton_lastMapping"))->isVisible();
        return ImportDialogDriver(d).PressCancel();
    });
    QTest::mouseClick(importButton, Qt::LeftButton);
    QVERIFY(prompts.AllAnswered());
    QVERIFY(!offered);
}

// Talk times as people write them: "9:05" and "09:05" are 545 minutes; a plain number stays minutes; the times
// that cannot be read are counted with their lines after the import.
void TestImportNotes::talkTimes()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("talks.csv");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("Title,Start,End\n"
            "Morning,9:05,09:50\n"
            "Noon,12:00,780\n"
            "Typo,9h05,10:00\n"
            "Late,23:30,24:00\n"
            "Blank,,\n");
    f.close();

    TabTestHost host;
    auto* tab = new TalksTab(host.Ctx(), host.Tabs());
    host.SetDB(std::make_unique<ConferenceDB>());
    host.Window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(host.Window()));

    ScriptedPrompts prompts;
    prompts.AnswerMessage(QStringLiteral("Paper Talks"));
    prompts.AnswerOpenFile(file);
    prompts.AnswerDialog(MapAndAccept({1, 2, 3}, 1, true));
    prompts.AnswerMessage(QMessageBox::Ok);
    QTest::mouseClick(tab->findChild<QPushButton*>(QStringLiteral("m_TalkImportButton")), Qt::LeftButton);
    QVERIFY(prompts.AllAnswered());

    QStringList talks;
    for (const Talk* t : host.GetDB()->m_Talks.Entries())
        talks << QStringLiteral("%1 %2-%3").arg(QString::fromStdString(t->m_Title)).arg(t->m_Start).arg(t->m_End);
    QCOMPARE(talks, (QStringList{"Morning 545-590", "Noon 720-780", "Typo 9-600", "Late 1410-0", "Blank 0-0"}));
    const PromptRecord& note = prompts.Asked().back();
    QCOMPARE(note.icon, QMessageBox::Information);
    QCOMPARE(note.parent, host.Window());
    QCOMPARE(note.text, QStringLiteral("1 time could not be read: line 5"));
}

QTEST_MAIN(TestImportNotes)
#include "tst_importnotes.moc"
