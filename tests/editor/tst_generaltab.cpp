// The General tab: typing writes the whole form back and marks the window modified, refills do not, and text
// survives a save and reload as UTF-8.

#include "ConferenceDB.h"
#include "MainWindow.h"
#include "ScriptedPrompts.h"
#include "UserInput.h"

#include "TestFiles.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <sstream>

namespace {
using Field = std::string ConferenceDB::*;

// Pairs a line edit's object name with the database member it must write. The position matters: it
// is the data row number, the number in the "value N" texts, and the index into the texts of the
// UTF-8 test.
const std::vector<std::pair<const char*, Field>> kEdits{
    {"m_ConfNameEdit", &ConferenceDB::m_Name},
    {"m_ShortNameEdit", &ConferenceDB::m_ShortName},
    {"m_ContactEmailEdit", &ConferenceDB::m_ContactEmail},
    {"m_WebUrlEdit", &ConferenceDB::m_WebpageURL},
    {"m_NewsUrlEdit", &ConferenceDB::m_NewsURL},
    {"m_TwitterNameEdit", &ConferenceDB::m_TwitterTag},
};

} // namespace

class TestGeneralTab : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void editAtStartUpWritesTheEmptyForm();
    void typingWritesEveryField_data();
    void typingWritesEveryField();
    void uncheckingTheBox();
    void utf8RoundTrip();

private:
    QLineEdit* Edit(const char* name) { return m_pWindow->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    QCheckBox* Box() { return m_pWindow->findChild<QCheckBox*>(QStringLiteral("m_SupportsSessionMails")); }
    void Click(const char* name)
    {
        QTest::mouseClick(m_pWindow->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    }
    ConferenceDB& DB() { return *m_pWindow->GetDB(); }

    // Declared before the window, so the prompts outlive it in default destruction too, the same
    // order cleanup() uses.
    std::unique_ptr<ScriptedPrompts> m_pPrompts;
    std::unique_ptr<MainWindow> m_pWindow;
};

void TestGeneralTab::init()
{
    m_pPrompts = std::make_unique<ScriptedPrompts>();
    m_pWindow = std::make_unique<MainWindow>();
    m_pWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
}

void TestGeneralTab::cleanup()
{
    m_pWindow->SetModifyState(false);
    m_pWindow.reset();
    m_pPrompts.reset();
}

void TestGeneralTab::editAtStartUpWritesTheEmptyForm()
{
    // The form was never filled: one keystroke writes its empty fields over the database's defaults.
    QTest::keyClicks(Edit("m_ShortNameEdit"), "S");
    QVERIFY(m_pWindow->isWindowModified());
    QCOMPARE(DB().m_ShortName, std::string("S"));
    QCOMPARE(DB().m_Name, std::string());
    // A keystroke also writes the check box, so this holds only because the box starts out checked
    // in the unfilled form.
    QVERIFY(DB().m_bSessionMails);
}

void TestGeneralTab::typingWritesEveryField_data()
{
    // The row carries the index rather than the name, because the test also derives the expected
    // text from it.
    QTest::addColumn<int>("edit");
    for (size_t i = 0; i < kEdits.size(); ++i)
        QTest::newRow(kEdits[i].first) << int(i);
}

void TestGeneralTab::typingWritesEveryField()
{
    QFETCH(int, edit);

    // Fill the database with distinct values and show them.
    Click("m_NewButton");
    for (size_t i = 0; i < kEdits.size(); ++i)
        DB().*kEdits[i].second = "value " + std::to_string(i);
    // A new conference has this set, so false shows that the box follows the database.
    DB().m_bSessionMails = false;
    m_pWindow->UpdateUI();
    QVERIFY(!m_pWindow->isWindowModified());
    QCOMPARE(Edit(kEdits[size_t(edit)].first)->text(), QStringLiteral("value %1").arg(edit));
    QVERIFY(!Box()->isChecked());

    // The model changed behind the form's back; one keystroke writes the whole form, not just one field.
    for (size_t i = 0; i < kEdits.size(); ++i)
        DB().*kEdits[i].second = "stale";
    // The opposite of what the box shows, so the final check can only pass if the keystroke wrote
    // the box back.
    DB().m_bSessionMails = true;
    QLineEdit* e = Edit(kEdits[size_t(edit)].first);
    // Puts the cursor behind the text without selecting it, so the key appends.
    e->end(false);
    QTest::keyClicks(e, "!");
    QVERIFY(m_pWindow->isWindowModified());
    // With edit 2, entry 2 must read "value 2!" and entry 0 "value 0"; a "stale" left anywhere
    // means that field was not written.
    for (size_t i = 0; i < kEdits.size(); ++i)
        QCOMPARE(DB().*kEdits[i].second, "value " + std::to_string(i) + (int(i) == edit ? "!" : ""));
    QVERIFY(!DB().m_bSessionMails);
}

void TestGeneralTab::uncheckingTheBox()
{
    Click("m_NewButton");
    QVERIFY(Box()->isChecked());
    // Clicks near the left edge, on the indicator, as the middle of a wide box can lie beyond its
    // label, where a click does not toggle it.
    QTest::mouseClick(Box(), Qt::LeftButton, {}, QPoint(5, Box()->height() / 2));
    QVERIFY(!Box()->isChecked());
    QVERIFY(!DB().m_bSessionMails);
    QVERIFY(m_pWindow->isWindowModified());
    QCOMPARE(DB().m_Name, std::string("Unnamed Conference"));
}

void TestGeneralTab::utf8RoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("utf8.db"));
    const QStringList texts{"Konferenz über Bahnen",       "Σύμποσιο", "info@例え.jp", "https://example.org/é",
                            "https://example.org/новости", "#軌道"};
    Click("m_NewButton");
    for (size_t i = 0; i < kEdits.size(); ++i) {
        QLineEdit* e = Edit(kEdits[i].first);
        e->selectAll();
        TypeText(e, texts[int(i)]);
    }
    // The literal is split after \xBC because a hex escape takes every hex digit that follows, and
    // "be" would be read as part of it.
    QCOMPARE(DB().m_Name, std::string("Konferenz \xC3\xBC"
                                      "ber Bahnen"));

    // The answer has to be set before the click, which asks for the file name while it is handled.
    m_pPrompts->AnswerSaveFile(path);
    Click("m_SaveButton");
    // Looks at the raw bytes, since a wrong encoding used for both writing and reading would
    // survive the reload unnoticed.
    QVERIFY(ReadFile(path).find("\xCE\xA3\xCF\x8D\xCE\xBC") != std::string::npos); // "Σύμ" in UTF-8

    // Replaces the typed texts first, so the comparison after opening cannot pass on what was left
    // in the form.
    Click("m_NewButton");
    QCOMPARE(Edit("m_ConfNameEdit")->text(), QStringLiteral("Unnamed Conference"));
    m_pPrompts->AnswerOpenFile(path);
    Click("m_OpenButton");
    for (size_t i = 0; i < kEdits.size(); ++i)
        QCOMPARE(Edit(kEdits[i].first)->text(), texts[int(i)]);
    QVERIFY(!m_pWindow->isWindowModified());
}

QTEST_MAIN(TestGeneralTab)
#include "tst_generaltab.moc"
