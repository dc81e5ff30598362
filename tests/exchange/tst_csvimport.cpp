// The import contract shared by every tab's CSV import: the order of its steps, that it stops without a change at
// every cancel, that the records it hands over are exactly those the preview showed, and that a field is read
// only where the record has one (else the property's default).

#include "ConferenceDB.h"
#include "exchange/CsvImport.h"
#include "ImportDialogDriver.h"
#include "ScriptedPrompts.h"
#include "TabTestHost.h"

#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <climits>

namespace {
// The fixture directory comes from a macro that must expand to a plain string literal, because it
// is joined with "/csv/" at compile time inside QStringLiteral. The name is read as Latin-1, so
// keep fixture file names to ASCII.
QString Fixture(const char* name)
{
    return QStringLiteral(PLENARA_FIXTURES "/csv/") + QLatin1String(name);
}
} // namespace

// Qt Test runs each private slot as a test and, where a slot of the same name ending in _data
// exists, runs it once per row of that table. The import tests build their own host and prompts
// locally, so no test depends on what another one left behind.
class TestCsvImport : public QObject
{
    Q_OBJECT

private slots:
    void fieldAccess_data();
    void fieldAccess();
    void leadingInt_data();
    void leadingInt();
    void leadingNumber_data();
    void leadingNumber();
    void minutes_data();
    void minutes();
    void importReadsWhatThePreviewShowed();
    void stopsWithoutChange_data();
    void stopsWithoutChange();
    void questionMayChangeTheProperties();
    void unreadableFileStillRefreshes();
    void largeFileReadOncePreviewedInPart();
    void longLinePreviewedInPart();
    void binaryFileRefused();
};

void TestCsvImport::fieldAccess_data()
{
    // One entry per property: the zero-based column that feeds it, or -1 for none. The dialog
    // driver's Map() counts columns from 1 instead, so Map(0, 1) there corresponds to {0} here.
    QTest::addColumn<QList<int>>("choices");
    QTest::addColumn<int>("property");
    QTest::addColumn<bool>("has");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");

    // The record is {"7", "x", " -3km"}; the default text is "def", the default number 1.
    QTest::newRow("mapped") << QList<int>{0, 2} << 0 << true << "7" << 7;
    // The text comes back untouched with its blank and unit, while the number is taken from its
    // start: " -3km" gives -3.
    QTest::newRow("mapped, leading blanks and sign") << QList<int>{0, 2} << 1 << true << " -3km" << -3;
    // A field that exists but holds no digits gives 0, not the default 1; the default is kept for
    // a field that is absent.
    QTest::newRow("field without digits") << QList<int>{1} << 0 << true << "x" << 0;
    QTest::newRow("not mapped") << QList<int>{-1, 2} << 0 << false << "def" << 1;
    QTest::newRow("column beyond the record") << QList<int>{3} << 0 << false << "def" << 1;
    // Guards the bounds check itself: code that added one to the column before comparing would
    // overflow here.
    QTest::newRow("far beyond the record") << QList<int>{INT_MAX} << 0 << false << "def" << 1;
    // Here the property index, not the column, is out of range: there is one choice, and property
    // 1 is asked for.
    QTest::newRow("property the dialog did not return") << QList<int>{0} << 1 << false << "def" << 1;
}

void TestCsvImport::fieldAccess()
{
    QFETCH(QList<int>, choices);
    QFETCH(int, property);
    QFETCH(bool, has);
    QFETCH(QString, text);
    QFETCH(int, number);

    const CSFParser::Record fields{"7", "x", " -3km"};
    const std::vector<int> c(choices.begin(), choices.end());
    const CsvRecord record(fields, c);
    QCOMPARE(record.Has(property), has);
    QCOMPARE(QString::fromStdString(record.Text(property, "def")), text);
    QCOMPARE(record.Int(property, 1), number);
}

void TestCsvImport::leadingInt_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("value");
    QTest::newRow("digits") << "2011" << 2011;
    QTest::newRow("trailing text") << "12th" << 12;
    QTest::newRow("white space and plus") << " \t+9" << 9;
    QTest::newRow("minus") << "-45" << -45;
    QTest::newRow("sign only") << "-" << 0;
    QTest::newRow("empty") << "" << 0;
    // Digits are not searched for; a field that starts with a letter gives 0 even if a number
    // follows.
    QTest::newRow("text first") << "Sept 12" << 0;
    QTest::newRow("blank inside") << "1 2" << 1;
    // Both ends clamp to the limit of int rather than wrapping around or falling back to 0.
    QTest::newRow("too large saturates") << "99999999999999999999" << INT_MAX;
    QTest::newRow("too small saturates") << "-99999999999999999999" << INT_MIN;
    // The magnitude 2147483648 is one more than INT_MAX, so a reader that collected the digits as
    // a positive int and negated them at the end would overflow on a valid value.
    QTest::newRow("smallest int") << "-2147483648" << INT_MIN;
}

void TestCsvImport::leadingInt()
{
    QFETCH(QString, field);
    QFETCH(int, value);
    QCOMPARE(CsvRecord::LeadingInt(field.toStdString()), value);
}

void TestCsvImport::leadingNumber_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("value");
    QTest::newRow("decimal") << "48.2082" << 48.2082;
    QTest::newRow("negative with text") << "-16.37 E" << -16.37;
    QTest::newRow("white space and plus") << "  +2.5" << 2.5;
    QTest::newRow("point first") << ".5" << 0.5;
    QTest::newRow("exponent") << "3e2" << 300.0;
    // The point is the only decimal separator, so "48,2" reads as 48 and the rest is dropped.
    QTest::newRow("decimal comma stops") << "48,2" << 48.0;
    QTest::newRow("text") << "north" << 0.0;
    // The C library's strtod accepts "inf" and "nan"; these two rows keep such values from
    // reaching a property.
    QTest::newRow("inf is no number") << "inf" << 0.0;
    QTest::newRow("nan is no number") << "nan" << 0.0;
    // Unlike LeadingInt, which saturates, a number too large for a double gives 0.
    QTest::newRow("out of range") << "1e999" << 0.0;
    QTest::newRow("point alone") << "." << 0.0;
}

void TestCsvImport::leadingNumber()
{
    QFETCH(QString, field);
    QFETCH(double, value);
    // QCOMPARE compares doubles with a relative tolerance, which shrinks to nothing at zero, so
    // the rows expecting 0.0 demand exactly zero.
    QCOMPARE(CsvRecord::LeadingNumber(field.toStdString()), value);
}

void TestCsvImport::minutes_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<bool>("read");
    // A clock time becomes minutes since midnight: 9 * 60 + 5 = 545.
    QTest::newRow("hours and minutes") << "9:05" << 545 << true;
    QTest::newRow("two-digit hours") << "09:05" << 545 << true;
    QTest::newRow("with blanks") << " 13:30 " << 810 << true;
    QTest::newRow("midnight") << "0:00" << 0 << true;
    QTest::newRow("last minute") << "23:59" << 1439 << true;
    // Without a colon the field is taken as a count of minutes and is not limited to one day's
    // range, which is why -30 passes as well.
    QTest::newRow("plain number stays minutes") << "540" << 540 << true;
    QTest::newRow("negative number") << "-30" << -30 << true;
    QTest::newRow("leading number as before") << " 900x" << 900 << true;
    // An empty field counts as read with the value 0, so blank cells do not end up in the notes.
    QTest::newRow("empty is no problem") << "" << 0 << true;
    QTest::newRow("text") << "abc" << 0 << false;
    // With a colon the whole field must be a valid time. Apart from surrounding blanks nothing may
    // follow the minutes, and one bad part rejects the field instead of yielding a partial value
    // such as 9:00.
    QTest::newRow("one-digit minutes") << "9:5" << 0 << false;
    QTest::newRow("hour 24") << "24:00" << 0 << false;
    QTest::newRow("minute 60") << "9:60" << 0 << false;
    QTest::newRow("seconds") << "09:05:30" << 0 << false;
    QTest::newRow("am/pm") << "9:05 AM" << 0 << false;
    QTest::newRow("three-digit hours") << "100:00" << 0 << false;
}

void TestCsvImport::minutes()
{
    QFETCH(QString, field);
    QFETCH(int, minutes);
    QFETCH(bool, read);
    // No row expects -1, so the comparison below also shows that ReadMinutes writes its result
    // when it fails, namely 0.
    int got = -1;
    QCOMPARE(CsvRecord::ReadMinutes(field.toStdString(), got), read);
    QCOMPARE(got, minutes);

    // Through a record: the unreadable ones are noted with their line, each line once.
    const CSFParser::Record fields{field.toStdString(), field.toStdString()};
    const std::vector<int> choices{0, 1};
    CsvImportNotes notes;
    // The 7 is the line number that the notes should report for this record.
    const CsvRecord record(fields, choices, 7, &notes);
    QCOMPARE(record.Minutes(0, 1), minutes);
    QCOMPARE(record.Minutes(1, 1), minutes);
    // Property 2 has no choice, so it gets the default 1 and adds no note. Otherwise the count
    // below would be 3 for an unreadable field.
    QCOMPARE(record.Minutes(2, 1), 1);
    QCOMPARE(notes.unreadableTimes, read ? 0ul : 2ul);
    QCOMPARE(notes.lines, read ? std::vector<unsigned long>{} : std::vector<unsigned long>{7});
}

void TestCsvImport::importReadsWhatThePreviewShowed()
{
    TabTestHost host;
    ScriptedPrompts prompts;
    // Answers are scripted before RunCsvImport starts, because its dialogs open and close inside
    // that call.
    prompts.AnswerOpenFile(Fixture("affiliations.csv"));
    QStringList preview;
    prompts.AnswerDialog([&](QDialog& d) {
        ImportDialogDriver driver(d);
        driver.Map(0, 1);
        driver.Map(1, 9); // beyond every record
        driver.Map(2, 2);
        driver.SetSkip(3);
        driver.SetTrim(true);
        // Taken after the mapping, skip and trim settings are made and before OK, so it reflects
        // exactly the settings the import will use.
        preview = driver.PreviewRows();
        return driver.PressOK();
    });

    QStringList read;
    CsvImportRequest request;
    request.what = QStringLiteral("importing things from CSV file");
    request.properties = {"Name", "Code", "Street"};
    request.addRecord = [&](const CsvRecord& r) {
        // A failing QVERIFY leaves only this lambda, not the test; the failure is still recorded,
        // and the record is then missing from the list.
        QVERIFY(!r.Has(1));
        // Built in the same form as the preview's rows so that both lists can be compared
        // directly. Code is left out because its column lies beyond every record.
        read << QStringLiteral("Name=\"%1\" Street=\"%2\"")
                    .arg(QString::fromStdString(r.Text(0)), QString::fromStdString(r.Text(2)));
    };
    QVERIFY(RunCsvImport(host.Ctx(), request));

    QCOMPARE(host.saveChecks, QStringList{"importing things from CSV file"});
    QCOMPARE(read, preview);
    // Two empty lists would also be equal, so the size and the last record pin down what was
    // really read.
    QCOMPARE(read.size(), 4);
    QCOMPARE(read.last(), QStringLiteral("Name=\"Uni Gamma\" Street=\"Ring 3\""));
    QVERIFY(host.Ctx().IsModified());
    QCOMPARE(host.updates, 1);
}

void TestCsvImport::stopsWithoutChange_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("save question") << "save";
    QTest::newRow("own question") << "ask";
    QTest::newRow("file dialog") << "file";
    QTest::newRow("mapping dialog") << "dialog";
    QTest::newRow("mapping dialog closed") << "escape";
}

void TestCsvImport::stopsWithoutChange()
{
    QFETCH(QString, step);

    TabTestHost host;
    ScriptedPrompts prompts;
    host.saveCheckAnswer = step != "save";
    // An empty path is what a cancelled file dialog returns. The "save" and "ask" steps script no
    // answers, since they must stop before any dialog opens.
    if (step == "file")
        prompts.AnswerOpenFile(QString());
    if (step == "dialog" || step == "escape") {
        prompts.AnswerOpenFile(Fixture("affiliations.csv"));
        prompts.AnswerDialog([&](QDialog& d) {
            ImportDialogDriver driver(d);
            driver.Map(0, 1);
            if (step == "dialog")
                return driver.PressCancel();
            // QDialog turns Escape into reject(). Both returns must be int, as the lambda's return
            // type is deduced from them.
            QTest::keyClick(&d, Qt::Key_Escape); // closed without a button: rejected too
            return d.result();
        });
    }

    int asked = 0, records = 0;
    CsvImportRequest request;
    request.what = QStringLiteral("importing things from CSV file");
    request.properties = {"Name"};
    request.ask = [&](std::vector<std::string>&) {
        ++asked;
        return step != "ask";
    };
    request.addRecord = [&](const CsvRecord&) { ++records; };
    QVERIFY(!RunCsvImport(host.Ctx(), request));

    // Fixes the order of the steps: the save question comes first, so refusing it means the own
    // question is never put. In all other rows that question is asked once, even when the file
    // dialog is cancelled, so it precedes the file dialog.
    QCOMPARE(asked, step == "save" ? 0 : 1);
    QCOMPARE(records, 0);
    QVERIFY(!host.Ctx().IsModified());
    QCOMPARE(host.updates, 0);
    QVERIFY(prompts.AllAnswered());
}

void TestCsvImport::questionMayChangeTheProperties()
{
    TabTestHost host;
    ScriptedPrompts prompts;
    prompts.AnswerOpenFile(Fixture("affiliations.csv"));
    QStringList offered;
    prompts.AnswerDialog([&](QDialog& d) {
        ImportDialogDriver driver(d);
        // Walks the numbered check boxes until one is missing, so a surplus property in the dialog
        // would show up as well as a lacking one.
        for (int i = 0; d.findChild<QObject*>(QStringLiteral("checkBox_setup_%1").arg(i)); ++i)
            offered << driver.PropertyCheck(i)->text();
        // Property 2 exists only because the question appended "Abstract"; it is mapped to the
        // fourth column.
        driver.Map(2, 4);
        driver.SetSkip(1);
        return driver.PressOK();
    });

    QStringList third;
    CsvImportRequest request;
    request.what = QStringLiteral("importing talks from CSV file");
    request.properties = {"Title", "Start Minutes"};
    request.ask = [](std::vector<std::string>& properties) {
        properties.push_back("Abstract");
        return true;
    };
    request.addRecord = [&](const CsvRecord& r) { third << QString::fromStdString(r.Text(2)); };
    QVERIFY(RunCsvImport(host.Ctx(), request));
    QCOMPARE(offered, (QStringList{"Title", "Start Minutes", "Abstract"}));
    QCOMPARE(third, (QStringList{"AT", "DE", "BE", "AT", "AT", "GR"}));
}

void TestCsvImport::unreadableFileStillRefreshes()
{
    // A file that cannot be read imports nothing, and the window is refreshed and marked all the same.
    TabTestHost host;
    ScriptedPrompts prompts;
    prompts.AnswerOpenFile(Fixture("no_such_file.csv"));
    prompts.AnswerMessage(QMessageBox::Ok); // "Only one line detected ..."
    prompts.AnswerDialog(MapAndAccept({1}));
    int records = 0;
    CsvImportRequest request;
    request.what = QStringLiteral("importing things from CSV file");
    request.properties = {"Name"};
    request.addRecord = [&](const CsvRecord&) { ++records; };
    // Returns true although nothing was read, in contrast to the binary file below, which returns
    // false and leaves the window unmarked.
    QVERIFY(RunCsvImport(host.Ctx(), request));
    QCOMPARE(records, 0);
    QVERIFY(host.Ctx().IsModified());
    QCOMPARE(host.updates, 1);
}

// A long file: the dialog shows its first lines and records and says how many there are; the import reads every
// record, from the bytes the dialog read (changing the file afterwards changes nothing).
void TestCsvImport::largeFileReadOncePreviewedInPart()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("many.csv");
    QByteArray text = "Name,Code\n";
    // Odd lines end in CRLF and even ones in LF, so mixed line endings are covered too. With the
    // header the file has 10001 lines.
    for (int i = 1; i <= 10000; ++i)
        text += "name" + QByteArray::number(i) + "," + QByteArray::number(i) + (i % 2 ? "\r\n" : "\n");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(text) == text.size());
    f.close();

    TabTestHost host;
    ScriptedPrompts prompts;
    prompts.AnswerOpenFile(path);
    QStringList preview;
    QString raw, inputLabel, outputLabel;
    prompts.AnswerDialog([&](QDialog& d) {
        ImportDialogDriver driver(d);
        raw = driver.InputView()->toPlainText();
        inputLabel = d.findChild<QLabel*>("label_preview_Input")->text();
        driver.Map(0, 1);
        driver.SetSkip(1);
        preview = driver.PreviewRows();
        outputLabel = d.findChild<QLabel*>("label_preview_Output")->text();
        // Overwrites the file between preview and import. QVERIFY cannot be used in a lambda that
        // returns a value, so a failure here returns 0, which is QDialog::Rejected, and the check
        // on RunCsvImport then fails.
        QFile g(path);
        if (!g.open(QIODevice::WriteOnly) || g.write("changed,on,disk\n") <= 0)
            return 0;
        g.close();
        return driver.PressOK();
    });

    QStringList read;
    CsvImportRequest request;
    request.what = QStringLiteral("importing things from CSV file");
    request.properties = {"Name"};
    request.addRecord = [&](const CsvRecord& r) { read << QString::fromStdString(r.Text(0)); };
    QVERIFY(RunCsvImport(host.Ctx(), request));
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(read.size(), 10000);
    QCOMPARE(read.first(), QStringLiteral("name1"));
    QCOMPARE(read.last(), QStringLiteral("name10000"));
    // Both views stop at 200 but start at different places: the preview skips the header and ends
    // at name200, while the raw view counts the header as a line and ends at name199.
    QCOMPARE(preview.size(), 200);
    QCOMPARE(preview.last(), QStringLiteral("Name=\"name200\""));
    QCOMPARE(raw.count('\n'), 200);
    QVERIFY(raw.startsWith("Name,Code\nname1,1\n"));
    QVERIFY(raw.endsWith("name198,198\nname199,199\n"));
    QCOMPARE(inputLabel, QStringLiteral("Input (the first 200 of 10001 lines)"));
    QCOMPARE(outputLabel, QStringLiteral("Output (the first 200 of 10000 records)"));
}

// One endless line: the raw view and the preview show its start, the import reads it whole.
void TestCsvImport::longLinePreviewedInPart()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("long.csv");
    // 1000000 letters plus ",y" make 1000002 bytes, with no line break at all.
    const QByteArray line = QByteArray(1000000, 'x') + ",y";
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(line) == line.size());
    f.close();

    TabTestHost host;
    ScriptedPrompts prompts;
    prompts.AnswerOpenFile(path);
    prompts.AnswerMessage(QMessageBox::Ok); // "Only one line detected ..."
    QString raw, inputLabel;
    QStringList preview;
    prompts.AnswerDialog([&](QDialog& d) {
        ImportDialogDriver driver(d);
        raw = driver.InputView()->toPlainText();
        inputLabel = d.findChild<QLabel*>("label_preview_Input")->text();
        driver.Map(0, 1);
        driver.Map(1, 2);
        preview = driver.PreviewRows();
        return driver.PressOK();
    });
    std::string name;
    CsvImportRequest request;
    request.what = QStringLiteral("importing things from CSV file");
    request.properties = {"Name", "Code"};
    request.addRecord = [&](const CsvRecord& r) { name = r.Text(0); };
    QVERIFY(RunCsvImport(host.Ctx(), request));
    QCOMPARE(name, std::string(1000000, 'x'));
    QCOMPARE(raw, QString(65536, 'x'));
    QCOMPARE(inputLabel, QStringLiteral("Input (the first 65536 of 1000002 bytes)"));
    // The long field is cut to 256 characters and an ellipsis (U+2026). The "y" lies far past the
    // 65536 bytes of the raw view, so the preview has to be built from the whole line, not from
    // the part shown there.
    QCOMPARE(preview, QStringList{"Name=\"" + QString(256, 'x') + QChar(0x2026) + "\" Code=\"y\""});
}

// A file that is not text imports nothing, and says so instead of creating entries from garbage.
void TestCsvImport::binaryFileRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("picture.csv");
    QByteArray bytes;
    // 251 is prime and does not divide 7919, so every run of 251 bytes holds each value from 0 to
    // 250 once, zero bytes and other control characters included. The content is the same on every
    // run.
    for (int i = 0; i < 5000; ++i)
        bytes.append(char((i * 7919) % 251));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    f.close();

    TabTestHost host;
    ScriptedPrompts prompts;
    prompts.AnswerOpenFile(path);
    // Only a message is scripted and no mapping dialog, because the refusal has to come before the
    // user is asked to map columns.
    prompts.AnswerMessage(QMessageBox::Ok);
    int records = 0;
    CsvImportRequest request;
    request.what = QStringLiteral("importing things from CSV file");
    request.properties = {"Name"};
    request.addRecord = [&](const CsvRecord&) { ++records; };
    QVERIFY(!RunCsvImport(host.Ctx(), request));
    QVERIFY(prompts.AllAnswered());
    // Looks at the last prompt recorded, so a further prompt after the warning would make the
    // checks below fail.
    const PromptRecord& warning = prompts.Asked().back();
    QCOMPARE(warning.icon, QMessageBox::Warning);
    QCOMPARE(warning.text, QStringLiteral("The file %1 is not a text file (it holds binary data). Nothing is imported.")
                               .arg(path));
    QCOMPARE(records, 0);
    QVERIFY(!host.Ctx().IsModified());
    QCOMPARE(host.updates, 0);
}

// Supplies main() with the application object that the dialogs need. The .moc include has to
// follow the class, as Q_OBJECT is used in a .cpp file here.
QTEST_MAIN(TestCsvImport)
#include "tst_csvimport.moc"
