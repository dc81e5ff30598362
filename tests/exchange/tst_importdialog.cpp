// The CSV mapping dialog as a user meets it: the file question first, the raw file and the live preview, the
// enabling of the column boxes, the answers it gives back, Cancel at each step, and the warning for a file of one
// line. Driven through the scripted dialog seam, and once through the real dialogs.

#include "DialogClicker.h"
#include "ImportDialogDriver.h"
#include "exchange/QImportDialog.h"
#include "ScriptedPrompts.h"

#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QWidget>

namespace {
// PLENARA_FIXTURES must be a string literal, as it is joined with its neighbour at compile time.
// The file is not checked, which lets a test ask for one that doesn't exist.
QString Fixture(const char* name)
{
    return QStringLiteral(PLENARA_FIXTURES "/csv/") + QLatin1String(name);
}

// Converts to the UTF-8 strings that the dialog's constructor takes as property names.
std::vector<std::string> Props(const QStringList& names)
{
    std::vector<std::string> v;
    for (const QString& n : names)
        v.push_back(n.toStdString());
    return v;
}
} // namespace

// exec() of the dialog under test blocks until it is closed, so each test queues its steps first:
// a file name, an answer to the one-line warning if one is due, and a callback that works the open
// dialog and presses OK or Cancel. What the callback sees is either checked inside it or carried
// out by reference; the return code, the getters and the prompt records are checked after exec()
// returns. One test uses the real dialogs instead of the scripted ones.
class TestImportDialog : public QObject
{
    Q_OBJECT

private slots:
    void cancelledFileQuestionShowsNothing();
    void showsTheFileAndTheSetup();
    void preview_data();
    void preview();
    void checkingEnablesTheColumn();
    void answers();
    void cancelForgetsTheAnswers();
    void oneLineWarning_data();
    void oneLineWarning();
    void realDialogs();
};

void TestImportDialog::cancelledFileQuestionShowsNothing()
{
    ScriptedPrompts prompts;
    prompts.AnswerOpenFile(QString());
    QImportDialog dialog({"Name", "Address"}, nullptr);
    // exec() itself asks for the file, and 0 means the import was given up.
    QCOMPARE(dialog.exec(), 0);

    QCOMPARE(prompts.Asked().size(), size_t(1)); // no dialog, no message
    const PromptRecord& asked = prompts.Asked().at(0);
    QCOMPARE(asked.kind, PromptKind::OpenFile);
    QCOMPARE(asked.title, QStringLiteral("Please select a CSV-file"));
    QCOMPARE(asked.filter, QStringLiteral("Comma seperated value file (*.csv *.txt)"));
    QCOMPARE(asked.dir, QString());
    // The file question belongs to the import dialog, not to the window behind it.
    QCOMPARE(asked.parent, &dialog);
    QCOMPARE(dialog.GetFilename(), std::string());
    // One -1 per property, as nothing was mapped. Cancelling later, in the mapping dialog, leaves
    // an empty vector instead; see cancelForgetsTheAnswers().
    QCOMPARE(dialog.GetChoices(), (std::vector<int>{-1, -1}));
}

void TestImportDialog::showsTheFileAndTheSetup()
{
    const QString path = Fixture("affiliations.csv");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(file.readAll());

    ScriptedPrompts prompts;
    prompts.AnswerOpenFile(path);
    // A separate lambda because QCOMPARE and QVERIFY leave the enclosing function with a plain
    // return, which would not compile in the callback that returns a result. It also means a
    // failed check still reaches PressCancel() below, so exec() doesn't hang.
    auto check = [&](QDialog& d) {
        ImportDialogDriver driver(d);
        QCOMPARE(d.windowTitle(), QStringLiteral("Import Window"));
        QCOMPARE(d.findChild<QGroupBox*>("groupBox_preview")->title(), QStringLiteral("Preview"));
        QCOMPARE(d.findChild<QGroupBox*>("groupBox_setup")->title(), QStringLiteral("Setup"));
        QCOMPARE(d.findChild<QLabel*>("label_preview_Input")->text(), QStringLiteral("Input"));
        QCOMPARE(d.findChild<QLabel*>("label_preview_Output")->text(), QStringLiteral("Output"));
        QCOMPARE(d.findChild<QLabel*>("label_rowSkip")->text(), QStringLiteral("Skip Rows"));
        QCOMPARE(d.findChild<QLabel*>("label_property")->text(), QStringLiteral("Property"));
        QCOMPARE(d.findChild<QLabel*>("label_column")->text(), QStringLiteral("Column in CSV-File"));
        QCOMPARE(driver.TrimCheck()->text(), QStringLiteral("Remove leading and trailing whitespaces"));
        QCOMPARE(d.findChild<QPushButton*>("pushButton_OK")->text(), QStringLiteral("OK"));
        QCOMPARE(d.findChild<QPushButton*>("pushButton_Cancel")->text(), QStringLiteral("Cancel"));

        // The raw file, with its non-ASCII text readable.
        QCOMPARE(driver.InputView()->toPlainText(), content);
        QVERIFY(driver.InputView()->isReadOnly());
        // Guards the comparison above: if the fixture were not UTF-8, both sides could be garbled
        // alike and still be equal.
        QVERIFY(driver.InputView()->toPlainText().contains(QString::fromUtf8("Technische Universität München")));

        QCOMPARE(driver.PropertyCheck(0)->text(), QStringLiteral("Name"));
        QCOMPARE(driver.PropertyCheck(1)->text(), QString::fromUtf8("Straße"));
        // Rows are numbered from 0, so two properties must not produce a row 2.
        QVERIFY(!d.findChild<QCheckBox*>("checkBox_setup_2"));
        for (int i = 0; i < 2; ++i) {
            QVERIFY(!driver.PropertyCheck(i)->isChecked());
            // Columns count from 1 for the user; the getters count from 0, as answers() shows.
            QCOMPARE(driver.ColumnSpin(i)->value(), 1);
            QCOMPARE(driver.ColumnSpin(i)->minimum(), 1);
            QCOMPARE(driver.ColumnSpin(i)->maximum(), 99);
        }
        QCOMPARE(driver.SkipSpin()->value(), 0);
        QCOMPARE(driver.SkipSpin()->maximum(), 99999);
        QVERIFY(!driver.TrimCheck()->isChecked());
        QCOMPARE(driver.PreviewRows(), QStringList());
    };
    prompts.AnswerDialog([&](QDialog& d) {
        check(d);
        return ImportDialogDriver(d).PressCancel();
    });
    QWidget window;
    QImportDialog dialog({"Name", "Straße"}, &window);
    QCOMPARE(dialog.exec(), 0);
    QVERIFY(prompts.AllAnswered());
    // Record 0 is the file question and record 1 the mapping dialog, whose parent is the window
    // passed to the constructor.
    QCOMPARE(prompts.Asked().at(1).dialogClass, QStringLiteral("QImportDialog"));
    QCOMPARE(prompts.Asked().at(1).parent, &window);
}

void TestImportDialog::preview_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("properties");
    QTest::addColumn<QList<int>>("columns"); // 1-based per property, 0 = not ticked
    QTest::addColumn<int>("skip");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("warned"); // "Only one line detected ..." when the dialog opens

    const QStringList nameAddress{"Name", "Address"};
    const QString tum = QString::fromUtf8("Technische Universität München");
    // The fixture gives seven records with the header. Skipping 1 leaves six, skipping 5 leaves
    // two and skipping 6 leaves only the last; the later rows build on these counts.
    QTest::newRow("one property, header included")
        << "affiliations.csv" << nameAddress << QList<int>{1, 0} << 0 << false
        << QStringList{"Name=\"Institution\"", "Name=\"Uni Alpha\"", "Name=\"" + tum + "\"", "Name=\"Uni Beta\"",
                       "Name=\"Uni Alpha\"",   "Name=\"Uni Alpha\"", "Name=\"Uni Gamma  \""}
        << false;
    QTest::newRow("skip the header") << "affiliations.csv" << nameAddress << QList<int>{1, 0} << 1 << false
                                     << QStringList{"Name=\"Uni Alpha\"", "Name=\"" + tum + "\"",
                                                    "Name=\"Uni Beta\"",  "Name=\"Uni Alpha\"",
                                                    "Name=\"Uni Alpha\"", "Name=\"Uni Gamma  \""}
                                     << false;
    // Name takes column 3 and Address column 1, yet Name is still printed first.
    QTest::newRow("pairs in property order, not column order")
        << "affiliations.csv" << nameAddress << QList<int>{3, 1} << 5 << false
        << QStringList{"Name=\"Alphaville\" Address=\"Uni Alpha\"", "Name=\"Gammaburg\" Address=\"Uni Gamma  \""}
        << false;
    // The quotes around each value make the outer spaces visible. The next row differs only in
    // trimming.
    QTest::newRow("untrimmed") << "affiliations.csv" << nameAddress << QList<int>{1, 2} << 6 << false
                               << QStringList{"Name=\"Uni Gamma  \" Address=\" Ring 3 \""} << false;
    QTest::newRow("trimmed") << "affiliations.csv" << nameAddress << QList<int>{1, 2} << 6 << true
                             << QStringList{"Name=\"Uni Gamma\" Address=\"Ring 3\""} << false;
    // A column is not used up by the first property that takes it, so both show the same value.
    QTest::newRow("two properties on one column")
        << "affiliations.csv" << QStringList{"Name", "Label"} << QList<int>{1, 1} << 5 << true
        << QStringList{"Name=\"Uni Alpha\" Label=\"Uni Alpha\"", "Name=\"Uni Gamma\" Label=\"Uni Gamma\""} << false;
    // Column 9 doesn't exist in these records. Address is left out altogether instead of being
    // shown with an empty value.
    QTest::newRow("column beyond the records shows no pair")
        << "affiliations.csv" << nameAddress << QList<int>{1, 9} << 5 << false
        << QStringList{"Name=\"Uni Alpha\"", "Name=\"Uni Gamma  \""} << false;
    // When no ticked property has a value, the records give no lines at all, not seven blank ones.
    QTest::newRow("only columns beyond the records: no rows")
        << "affiliations.csv" << nameAddress << QList<int>{9, 0} << 0 << false << QStringList{} << false;
    // With nothing skipped only the header is selected, so the one-line warning appears although
    // the file has more lines. Skipping the header, as in the next row, selects the three data
    // records instead; the warning still comes, since it is raised before the user can set the
    // skip.
    QTest::newRow("shorter header selected alone") << "short_header.csv" << QStringList{"Day"} << QList<int>{1} << 0
                                                   << false << QStringList{"Day=\"Day\""} << true;
    QTest::newRow("skipping the shorter header selects the data")
        << "short_header.csv" << QStringList{"Day"} << QList<int>{1} << 1 << false
        << QStringList{"Day=\"12\"", "Day=\"13\"", "Day=\"14\""} << true;
}

void TestImportDialog::preview()
{
    QFETCH(QString, file);
    QFETCH(QStringList, properties);
    QFETCH(QList<int>, columns);
    QFETCH(int, skip);
    QFETCH(bool, trim);
    QFETCH(QStringList, rows);
    QFETCH(bool, warned);

    ScriptedPrompts prompts;
    prompts.AnswerOpenFile(Fixture(qPrintable(file)));
    // Queued between the file and the dialog because the warning comes between them.
    if (warned)
        prompts.AnswerMessage(QMessageBox::Ok);
    QStringList shown;
    prompts.AnswerDialog([&](QDialog& d) {
        ImportDialogDriver driver(d);
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i] > 0)
                driver.Map(i, columns[i]);
        driver.SetSkip(skip);
        driver.SetTrim(trim);
        // Copied out while the dialog is open and compared after exec(), since QCOMPARE can't be
        // used directly in a callback that returns a value.
        shown = driver.PreviewRows();
        return driver.PressCancel();
    });
    QImportDialog dialog(Props(properties), nullptr);
    dialog.exec();
    QCOMPARE(shown, rows);
}

void TestImportDialog::checkingEnablesTheColumn()
{
    ScriptedPrompts prompts;
    prompts.AnswerOpenFile(Fixture("affiliations.csv"));
    auto check = [&](QDialog& d) {
        ImportDialogDriver driver(d);
        // Until the first change of a setting every column box is enabled and the preview is empty.
        QVERIFY(driver.ColumnSpin(0)->isEnabled());
        QVERIFY(driver.ColumnSpin(1)->isEnabled());
        QCOMPARE(driver.PreviewRows(), QStringList());

        driver.Toggle(1);
        QVERIFY(driver.ColumnSpin(1)->isEnabled());
        // The first change of a setting brings every column box in line with its tick, so box 0,
        // which nobody touched, is disabled too.
        QVERIFY(!driver.ColumnSpin(0)->isEnabled());
        QCOMPARE(driver.PreviewRows().size(), 7);
        // Row 0 is the header, as nothing is skipped, so row 1 is the first real record.
        QCOMPARE(driver.PreviewRows().at(1), QStringLiteral("Address=\"Uni Alpha\""));

        driver.Toggle(1);
        // Nothing is ticked, just as at the start, but the column box now stays disabled.
        QVERIFY(!driver.ColumnSpin(1)->isEnabled());
        QCOMPARE(driver.PreviewRows(), QStringList());
    };
    prompts.AnswerDialog([&](QDialog& d) {
        check(d);
        return ImportDialogDriver(d).PressCancel();
    });
    QImportDialog dialog({"Name", "Address"}, nullptr);
    dialog.exec();
    QVERIFY(prompts.AllAnswered());
}

void TestImportDialog::answers()
{
    const QString path = Fixture("affiliations.csv");
    ScriptedPrompts prompts;
    prompts.AnswerOpenFile(path);
    // Column numbers are 1-based with 0 for a property left unticked, so {0, 4, 0} comes back as
    // {-1, 3, -1}: column 4 has index 3.
    prompts.AnswerDialog(MapAndAccept({0, 4, 0}, 2, true));
    QImportDialog dialog({"First", "Second", "Third"}, nullptr);
    QCOMPARE(dialog.exec(), 1);
    QCOMPARE(dialog.GetChoices(), (std::vector<int>{-1, 3, -1}));
    QCOMPARE(dialog.GetOffset(), 2);
    QCOMPARE(dialog.RemoveWhitespaces(), true);
    QCOMPARE(dialog.GetFilename(), path.toStdString());
}

void TestImportDialog::cancelForgetsTheAnswers()
{
    ScriptedPrompts prompts;
    prompts.AnswerOpenFile(Fixture("affiliations.csv"));
    prompts.AnswerDialog([](QDialog& d) {
        ImportDialogDriver driver(d);
        // Accepting this mapping would give {1, -1}. After Cancel neither the choices nor the file
        // name may remain, or a caller could import with them.
        driver.Map(0, 2);
        return driver.PressCancel();
    });
    QImportDialog dialog({"Name", "Address"}, nullptr);
    QCOMPARE(dialog.exec(), 0);
    QCOMPARE(dialog.GetChoices(), std::vector<int>());
    QCOMPARE(dialog.GetFilename(), std::string());
}

void TestImportDialog::oneLineWarning_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("warned");
    QTest::newRow("one line") << Fixture("one_line.csv") << true;
    // A file that can't be read gets the same warning as one with a single line, and the mapping
    // dialog still opens.
    QTest::newRow("unreadable file") << Fixture("no_such_file.csv") << true;
    QTest::newRow("several lines") << Fixture("affiliations.csv") << false;
}

void TestImportDialog::oneLineWarning()
{
    QFETCH(QString, path);
    QFETCH(bool, warned);

    QWidget window;
    ScriptedPrompts prompts;
    prompts.AnswerOpenFile(path);
    if (warned)
        prompts.AnswerMessage(QMessageBox::Ok);
    // OK is pressed with no property ticked, and the dialog accepts that too.
    prompts.AnswerDialog([](QDialog& d) { return ImportDialogDriver(d).PressOK(); });
    QImportDialog dialog({"Name"}, &window);
    QCOMPARE(dialog.exec(), 1); // the user may go on anyway
    QVERIFY(prompts.AllAnswered());

    // The warning comes before the dialog is shown.
    const std::vector<PromptRecord>& asked = prompts.Asked();
    // The file question and the mapping dialog are always recorded; the warning makes the third.
    QCOMPARE(asked.size(), size_t(warned ? 3 : 2));
    QCOMPARE(asked.back().kind, PromptKind::Dialog);
    if (warned) {
        QCOMPARE(asked[1].kind, PromptKind::Message);
        QCOMPARE(asked[1].icon, QMessageBox::Information);
        QCOMPARE(asked[1].text, QStringLiteral("Only one line detected in the file! Maybe this is not a CSV File?"));
        QCOMPARE(asked[1].buttons, QStringList{"OK"});
    }
}

void TestImportDialog::realDialogs()
{
    // The real file dialog and the real modal run: a file typed into the file dialog, then the mapping dialog
    // driven and accepted.
    const QString path = Fixture("affiliations.csv");
    QStringList preview;
    // Set up before exec(), which blocks while each dialog is open. The steps are listed in the
    // order the dialogs appear: step 0 fills in the file dialog, step 1 works the mapping dialog.
    DialogClicker clicker({DialogClicker::EnterFileName(path), [&](QDialog* d) {
                               ImportDialogDriver driver(*d);
                               driver.Map(1, 2);
                               driver.SetSkip(6);
                               preview = driver.PreviewRows();
                               driver.PressOK();
                           }});
    QWidget window;
    QImportDialog dialog({"Name", "Address"}, &window);
    QCOMPARE(dialog.exec(), 1);
    QVERIFY(clicker.Done());
    QCOMPARE(clicker.Seen(0).title, QStringLiteral("Please select a CSV-file"));
    QCOMPARE(clicker.Seen(1).className, QStringLiteral("QImportDialog"));
    QCOMPARE(clicker.Seen(1).buttons, (QStringList{"OK", "Cancel"}));
    // Skipping 6 leaves the last record, and only Address is ticked, on column 2. Trimming is off,
    // so the spaces around the value stay.
    QCOMPARE(preview, QStringList{"Address=\" Ring 3 \""});
    // Name was not ticked and gives -1; column 2 gives index 1.
    QCOMPARE(dialog.GetChoices(), (std::vector<int>{-1, 1}));
    QCOMPARE(dialog.GetFilename(), path.toStdString());
}

QTEST_MAIN(TestImportDialog)
#include "tst_importdialog.moc"
