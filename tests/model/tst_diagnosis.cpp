// Diagnosis of databases that do not load: what a user repairing a file by hand is told.
#include "ConferenceDB.h"
#include "DatabaseDiagnosis.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Returns an empty array when the fixture can't be opened instead of failing here. The three tests
// that use it notice this themselves: one checks for empty text, the other two look for a pattern
// that has to be present.
QByteArray SmallValid()
{
    // PLENARA_FIXTURES is pasted directly in front of another literal, so the build has to define
    // it as a quoted string.
    QFile f(QStringLiteral(PLENARA_FIXTURES "/db/small-valid.db"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives the loader's own verdict on a text. A new database per call keeps entries from one text
// from influencing the next, and the tests hold the diagnosis against this result.
bool Loads(const QByteArray& text)
{
    ConferenceDB db;
    // The explicit size lets bytes after an embedded NUL reach the loader. The view does not own
    // the bytes, so the text has to outlive the stream.
    MemoryInStream is(std::string_view(text.constData(), size_t(text.size())));
    return db.DeserializeValues(is);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// slot of the same name. The damage tests edit the small valid database in memory and match the
// message, one test compares verdicts with the loader over the fuzz inputs, and the last goes
// through real paths.
class TestDiagnosis : public QObject
{
    Q_OBJECT

private slots:
    // Sets the baseline for the tests that damage this text: it has to load, and an empty string
    // means there is nothing to report.
    void validDatabaseHasNoDiagnosis()
    {
        const QByteArray text = SmallValid();
        QVERIFY(!text.isEmpty());
        QVERIFY(Loads(text));
        QCOMPARE(DiagnoseDatabaseText(text.toStdString()), std::string());
    }

    // Each row damages the valid database in one place (first occurrence of `from` becomes `to`).
    void damagedDatabases_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("expected");
        // A row name that starts with "cut" makes damagedDatabases() drop everything after the
        // replacement. Here the three bytes of the replacement start at byte 19, so the text ends
        // at byte 22, and both numbers appear in the message.
        QTest::newRow("cut in a general field") << QByteArray("\"OT\" \"\" \"\"") << QByteArray("\"OT")
                                                << "at byte 22 the file ends inside the value that starts at byte 19 "
                                                   "while reading the general field short name";
        QTest::newRow("bool general field") << QByteArray("\"\" \"1\" <<") << QByteArray("\"\" \"yes\" <<")
                                            << "at byte 36 the value \"yes\" is not 0 or 1 while reading the general "
                                               "field session mails";
        QTest::newRow("unknown session tag") << QByteArray("\"PaperSession\" <") << QByteArray("\"Keynote\" <")
                                             << "unknown class tag \"Keynote\" in the sessions table (sessions entry 1 "
                                                "of 1)";
        // The count claims two affiliations but one follows, so the reader takes the next value,
        // "1", for the class tag of a second entry. The message therefore names entry 2 of 2, not
        // the count itself.
        QTest::newRow("short count")
            << QByteArray("<<\"1\"> \"1\" \"Affiliation\"") << QByteArray("<<\"1\"> \"2\" \"Affiliation\"")
            << "unknown class tag \"1\" in the affiliations table (affiliations entry 2 of 2)";
        QTest::newRow("year not a number") << QByteArray("\"2011\"") << QByteArray("\"MMXI\"")
                                           << "the value \"MMXI\" is not an integer while reading field year of days "
                                              "entry 1 of 1 (WorkDay)";
        QTest::newRow("floorplan pin size") << QByteArray("\"0.111888\"") << QByteArray("\"big\"")
                                            << "while reading field floorplan 1 of 1 pin size of buildings entry 1 of 1 "
                                               "(Building)";
        QTest::newRow("speaker element") << QByteArray("\"On Orbits\" \"1\" \"1\" \"570\"")
                                         << QByteArray("\"On Orbits\" \"1\" \"x\" \"570\"")
                                         << "the value \"x\" is not an unsigned integer while reading field speakers "
                                            "element 1 of 1 of talks entry 1 of 2 (PaperTalk)";
        // The text ends right after a backslash, so the escaped character is absent as well as the
        // closing quote. The byte number is left out of the expectation, which works because the
        // test looks for a substring.
        QTest::newRow("cut inside an escape") << QByteArray("\"Institute\" \"Town\">>") << QByteArray("\"Inst\\")
                                              << "the file ends inside the value that starts at byte";
        // From this row on the values can be read but break a rule between entries or indices, so
        // the messages name the entry instead of a field being read.
        QTest::newRow("room in missing building") << QByteArray("\"Room A\" \"0\" \"1\"")
                                                  << QByteArray("\"Room A\" \"0\" \"12\"")
                                                  << "rooms entry 1 (index 1): building 12 does not exist";
        // Floors count from 0: with one floorplan the fixture's floor 0 is valid and 3 is not.
        QTest::newRow("room floor out of range") << QByteArray("\"Room A\" \"0\"") << QByteArray("\"Room A\" \"3\"")
                                                 << "rooms entry 1 (index 1): floor 3 does not exist in building 1 (it "
                                                    "has 1 floorplans)";
        QTest::newRow("session room") << QByteArray("\"PaperSession\" \"1\" \"1\"")
                                      << QByteArray("\"PaperSession\" \"1\" \"7\"")
                                      << "sessions entry 1 (index 1): room 7 does not exist";
        QTest::newRow("session chair") << QByteArray("\"660\" \"1\"") << QByteArray("\"660\" \"5\"")
                                       << "sessions entry 1 (index 1): chair 5 does not exist";
        // Talk 2 exists, as an invited talk, so the reference resolves and just its kind is wrong.
        QTest::newRow("paper session holds invited talk")
            << QByteArray("\"PaperSession\" \"1\" \"1\" \"1\" \"1\">") << QByteArray("\"PaperSession\" \"1\" \"1\" \"1\" \"2\">")
            << "sessions entry 1 (index 1): talk 2 is not a paper talk";
        QTest::newRow("day lists missing track") << QByteArray("\"2011\" \"1\" \"1\"")
                                                 << QByteArray("\"2011\" \"1\" \"4\"")
                                                 << "days entry 1 (index 1): track 4 does not exist";
        // Index 0 has its own wording, "names no entry", unlike a nonzero index that is not in the
        // table.
        QTest::newRow("author zero") << QByteArray("\"We study orbits.\" \"1\" \"1\"")
                                     << QByteArray("\"We study orbits.\" \"1\" \"0\"")
                                     << "publications entry 1 (index 1): author 0 names no entry";
        QTest::newRow("paper talk's paper") << QByteArray("\"590\" \"1\"") << QByteArray("\"590\" \"9\"")
                                            << "talks entry 1 (index 1): paper 9 does not exist";
        QTest::newRow("person's affiliation") << QByteArray("\"Sample\" \"\" \"\" \"\" \"\" \"1\" \"1\"")
                                              << QByteArray("\"Sample\" \"\" \"\" \"\" \"\" \"1\" \"3\"")
                                              << "people entry 1 (index 1): affiliation 3 does not exist";
        QTest::newRow("index above counter") << QByteArray("\"WorkDay\" <\"1\"") << QByteArray("\"WorkDay\" <\"5\"")
                                             << "days entry 1: index 5 is above the table's index counter 1";
        QTest::newRow("index used twice") << QByteArray("\"InvitedTalk\" <\"2\"")
                                          << QByteArray("\"InvitedTalk\" <\"1\"")
                                          << "talks entry 2: index 1 is already used by entry 1";
    }
    void damagedDatabases()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, expected);
        QByteArray text = SmallValid();
        // indexOf() finds the first match or gives -1. The check below then prints the pattern, so
        // a changed fixture shows up as a stale row.
        const int at = text.indexOf(from);
        QVERIFY2(at >= 0, from.constData());
        text.replace(at, from.size(), to);
        if (QByteArray(QTest::currentDataTag()).startsWith("cut"))
            text.truncate(at + to.size()); // the file ends right after the damaged value
        QVERIFY(!Loads(text)); // the damage really makes the load fail
        const QString got = QString::fromStdString(DiagnoseDatabaseText(text.toStdString()));
        QVERIFY2(got.contains(expected), qPrintable("got: " + got));
    }

    // The diagnosis agrees with the loader on every committed fuzz input: silent exactly when it loads.
    void agreesWithLoader()
    {
        // Counts the inputs because entryList() returns an empty list for a directory that does
        // not exist, and the loop would then pass without testing anything.
        int seen = 0;
        for (const char* sub : {"/../fuzz/corpus/conferencedb", "/../fuzz/corpus/record"}) {
            QDir dir(QStringLiteral(PLENARA_FIXTURES) + sub);
            for (const QString& name : dir.entryList(QDir::Files)) {
                QFile f(dir.filePath(name));
                QVERIFY(f.open(QIODevice::ReadOnly));
                const QByteArray text = f.readAll();
                const bool loads = Loads(text);
                const std::string why = DiagnoseDatabaseText(text.toStdString());
                // Comparing the two booleans catches both errors: a message for a text that loads,
                // and silence for one that doesn't.
                QVERIFY2(loads == why.empty(), qPrintable(name + ": " + QString::fromStdString(why)));
                ++seen;
            }
        }
        QVERIFY(seen > 0);
    }

    // Values from the file are shown shortened, and nothing in them can reach a terminal as a control sequence.
    void valuesShownSafely_data()
    {
        QTest::addColumn<QByteArray>("tag"); // replaces the session's class tag
        QTest::addColumn<QString>("shown");  // what the diagnosis quotes of it
        QTest::newRow("huge tag") << QByteArray(10 * 1000 * 1000, 'K')
                                  << QString(40, 'K') + "... (10000000 bytes)";
        QTest::newRow("escape sequence") << QByteArray("\x1b]0;pwned\x07\x1b[2J") << "\\x1B]0;pwned\\x07\\x1B[2J";
        // The literal is split because a hex escape takes in all hex digits that follow, so "31"
        // would otherwise become part of \x9b.
        QTest::newRow("C1 control as UTF-8") << QByteArray("a\xc2\x9b" "31m") << "a\\xC2\\x9B31m";
        // 0xFF can't occur in UTF-8, and 0xC3 is a lead byte without its continuation byte. Both
        // are shown as hex.
        QTest::newRow("invalid UTF-8") << QByteArray("\xff\xc3") << "\\xFF\\xC3";
        QTest::newRow("UTF-8 kept") << QByteArray("M\xc3\xbcnchen \xe2\x82\xac") << QString::fromUtf8("M\u00fcnchen \u20ac");
        QTest::newRow("backslash") << QByteArray("a\\\\b") << "a\\\\b";
        // The limit is 40 characters, while the total is in bytes: 30 x's and 10 of the two-byte
        // letters are shown, and the whole tag has 30 + 20 * 2 = 70 bytes.
        QTest::newRow("long UTF-8 cut between characters")
            << QByteArray(30, 'x') + QByteArray("\xc3\xbc").repeated(20)
            << QString(30, 'x') + QString::fromUtf8("\u00fc").repeated(10) + "... (70 bytes)";
    }
    void valuesShownSafely()
    {
        QFETCH(QByteArray, tag);
        QFETCH(QString, shown);
        QByteArray text = SmallValid();
        QVERIFY(text.contains("\"PaperSession\""));
        // This overload replaces every match and does nothing when there is none, hence the check
        // before it.
        text.replace("\"PaperSession\"", "\"" + tag + "\"");
        const std::string why = DiagnoseDatabaseText(text.toStdString());
        const QString expected = "unknown class tag \"" + shown + "\" in the sessions table (sessions entry 1 of 1)";
        QCOMPARE(QString::fromUtf8(why.data(), qsizetype(why.size())), expected);
    }

    void unreadableFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing") << "/nonexistent/dir/conference.db"
                                 << "cannot read the file /nonexistent/dir/conference.db: No such file or directory";
        QTest::newRow("directory") << "/" << "/ is a directory";
        // The path of the temporary directory is known at run time only, so %1 stands in for it
        // until arg() fills it in.
        QTest::newRow("FIFO") << "fifo" << "%1 is not a regular file (a FIFO)";
    }
    void unreadableFile()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        if (path == "fifo") {
            path = dir.filePath("fifo");
            // Opening a FIFO for reading normally blocks until a writer appears, so a diagnosis
            // that simply opened the path would hang this test.
            QVERIFY(::mkfifo(path.toLocal8Bit().constData(), 0600) == 0);
        }
        QCOMPARE(QString::fromStdString(DiagnoseDatabaseFile(path.toStdString())), expected.arg(path));
    }
};

QTEST_GUILESS_MAIN(TestDiagnosis)
#include "tst_diagnosis.moc"
