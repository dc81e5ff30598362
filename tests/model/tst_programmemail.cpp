// The mail scripts to speakers and chairs (their slots, and what changed since an older version), run for real
// under dash and bash against a fake sender that records its arguments.
#include "ConferenceDB.h"
#include "DatabaseSnapshot.h"
#include "MailScriptRun.h"
#include "diff/ProgrammeMail.h"
#include "model/RichConference.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// The rich conference with an address for everyone, as a file holds it.
std::unique_ptr<ConferenceDB> Conference(const std::function<void(ConferenceDB&)>& edit = {})
{
    // Addresses go in before `edit` runs, so an edit sees the complete data and may still override
    // them. The caller owns a database loaded from the snapshot, not `db`, which dies here; an
    // edit therefore has to happen before the snapshot is taken to show up at all.
    ConferenceDB db;
    BuildRichConference(db);
    db.m_People.GetEntryByIndex(2)->m_Email = "ann@example.org";
    db.m_People.GetEntryByIndex(3)->m_Email = "zoe@example.org";
    if (edit)
        edit(db);
    return LoadSnapshot(TakeSnapshot(db));
}

// Non-ASCII letters, double quotes and a backslash in one name. It appears in the subject and the
// body of each mail compared in full, so a quoting slip in the script breaks those comparisons.
const QByteArray kName = "Konferenz über \"Beispiele\" \\ 2011";
// Ends without a newline, and the comparison is byte for byte: a trailing newline in the message
// would fail it.
const QByteArray kEnd = "\nThe whole programme: https://example.org/conf\n"
                        "Please tell us at info@example.org if anything is wrong.\n\n"
                        "Kind regards\n  The organizers of " +
                        kName;

// The ten arguments one run of the sender must receive, in order. The tests index into this
// layout: 7 is the recipient, 9 the message.
SenderCall Call(const QByteArray& to, const QByteArray& subject, const QByteArray& message)
{
    return {"-s", "smtp.example.org", "-f", "info@example.org", "-u", kName + ": " + subject, "-t", to, "-m", message};
}

// Runs the script in its own temporary directory and returns one entry per call of the sender. If
// writing or running fails, the result is a single pseudo call carrying the error text, and
// `entries` stays untouched.
QList<SenderCall> RunScript(const std::string& script, const QString& shell, QStringList* entries = nullptr)
{
    QTemporaryDir dir;
    MailScriptRun run(dir.path());
    if (!run.WriteScript(QByteArray::fromStdString(script)) || !run.Run(shell))
        return {{"<script failed>", run.Errors()}};
    // The directory is deleted when `dir` goes out of scope, so its listing has to be read before
    // returning.
    if (entries)
        *entries = run.WorkEntries();
    return run.Calls();
}

using Edit = std::function<void(ConferenceDB&)>;

} // namespace

// Lets QTest store an `Edit` in a data column and fetch it again. The macro specializes a Qt
// template and so must stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Edit)

class TestProgrammeMail : public QObject
{
    Q_OBJECT

private slots:
    // QTest doesn't run slots ending in `_data` as tests, so this one serves only as the shared
    // table that the other data slots call.
    void shells_data()
    {
        QTest::addColumn<QString>("shell");
        QTest::newRow("dash") << "dash";
        QTest::newRow("bash") << "bash";
    }

    void slotMails_data() { shells_data(); }
    void slotMails()
    {
        QFETCH(QString, shell);
        auto db = Conference();
        const ProgrammeMails mails = SlotMails(*db, MailParameters());
        QCOMPARE(mails.mails, size_t(3));
        QCOMPARE(mails.withoutAddress, size_t(0));
        const QList<SenderCall> calls = RunScript(mails.script, shell);
        // A failed QCOMPARE returns from the test, so the indexing below is reached only with
        // three calls present.
        QCOMPARE(calls.size(), 3);
        QCOMPARE(calls[0],
                 Call("jo@example.org", "your slot in the programme",
                      "Dear Jo Sample!\n\nThis is where the programme of " + kName +
                          " puts you:\n\n"
                          "- Your talk 'On Examples': 24 October 2011, 09:30–09:50, session 'Examples I', "
                          "room Room A, Main Hall, Erste Etage\n"
                          "- The session 'Examples I' that you chair: 24 October 2011, 09:30–11:00, room Room A, "
                          "Main Hall, Erste Etage\n"
                          "- The session 'Future of Examples' that you chair: 25 October 2011, 14:00–15:00, no "
                          "room yet\n" +
                          kEnd));
        QCOMPARE(calls[1][7], "ann@example.org");
        QCOMPARE(calls[2][7], "zoe@example.org");
        QVERIFY(calls[2][9].contains("- The session 'Closing' that you chair: 25 October 2011, 16:40–17:40, no room "
                                     "yet\n"));
    }

    // Only the people concerned hear of a change: a moved talk and its chair's session, a cancelled talk's
    // speakers, a new speaker. Values that look like shell syntax reach the sender literally.
    void changeMails_data() { shells_data(); }
    void changeMails()
    {
        QFETCH(QString, shell);
        auto old = Conference();
        auto now = Conference([](ConferenceDB& db) {
            Session& s = *db.m_Sessions.GetEntryByIndex(1);
            // Times are minutes since midnight: 600 is 10:00. The session's end stays, so
            // 09:30–11:00 becomes 10:00–11:00, while the talk gets both ends moved and keeps its
            // 20 minutes.
            s.m_Start = 600;
            s.m_Title = "$(touch pwned) `touch pwned2` \"q\" \\";
            db.m_Talks.GetEntryByIndex(1)->m_Start = 600;
            db.m_Talks.GetEntryByIndex(1)->m_End = 620;
            // Ann leaves the invited talk; Zoë stays in it; "Closing" loses its talk.
            db.m_Talks.GetEntryByIndex(2)->m_Speakers = {3};
        });
        const ProgrammeMails mails = ChangeMails(*old, *now, MailParameters());
        // Jo and Ann. Zoë, person 3, speaks in the same talk as Ann but keeps her slot, so she
        // gets no mail.
        QCOMPARE(mails.mails, size_t(2));
        QStringList entries;
        const QList<SenderCall> calls = RunScript(mails.script, shell, &entries);
        // Had the shell expanded the title, `touch` would have left an extra file beside the
        // script and the fake sender. The parentheses keep the preprocessor from splitting the
        // list at its comma.
        QCOMPARE(entries, (QStringList{"mail.sh", "sendEmail"}));
        QCOMPARE(calls.size(), 2);
        const QByteArray title = "$(touch pwned) `touch pwned2` \"q\" \\";
        // "Was" lines carry the old session title, "Now" lines and the chair's heading the new
        // one.
        QCOMPARE(calls[0],
                 Call("jo@example.org", "changes to your programme",
                      "Dear Jo Sample!\n\nThe programme of " + kName +
                          " has changed for you:\n\n"
                          "- Your talk 'On Examples' has moved.\n"
                          "    Was: 24 October 2011, 09:30–09:50, session 'Examples I', room Room A, Main Hall, "
                          "Erste Etage\n"
                          "    Now: 24 October 2011, 10:00–10:20, session '" +
                          title +
                          "', room Room A, Main "
                          "Hall, Erste Etage\n"
                          "- The session '" +
                          title +
                          "' that you chair has moved.\n"
                          "    Was: 24 October 2011, 09:30–11:00, room Room A, Main Hall, Erste Etage\n"
                          "    Now: 24 October 2011, 10:00–11:00, room Room A, Main Hall, Erste Etage\n" +
                          kEnd));
        QCOMPARE(calls[1][7], "ann@example.org");
        QVERIFY(calls[1][9].contains("- Your talk 'Why Examples Matter' was cancelled (it was 24 October 2011, "
                                     "10:00–10:45, session 'Opening Keynote', room Raum B, Annex, Only)\n"));
        // Comparing a database with itself must yield no mail.
        QCOMPARE(ChangeMails(*old, *old, MailParameters()).mails, size_t(0));
    }

    // A place is what it is, not what it is called: renaming a session or a room, or listing a session's rooms in
    // another order, moves no one; a day given another date moves everyone on it.
    void changeMailsComparePlaces_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QStringList>("moved"); // what the script says has moved
        QTest::newRow("session renamed") << Edit([](ConferenceDB& db) {
            db.m_Sessions.GetEntryByIndex(1)->m_Title = "Examples, Part One";
        }) << QStringList();
        // Takes the room through session 1, where Jo's talk is, so the renamed room is one that a
        // mail could mention.
        QTest::newRow("room renamed") << Edit([](ConferenceDB& db) {
            db.m_Rooms.GetEntryByIndex(db.m_Sessions.GetEntryByIndex(1)->m_Rooms.at(0))->m_Name = "Room A1";
        }) << QStringList();
        QTest::newRow("rooms reordered") << Edit([](ConferenceDB& db) {
            std::vector<index_t>& rooms = db.m_Sessions.GetEntryByIndex(2)->m_Rooms;
            std::reverse(rooms.begin(), rooms.end());
        }) << QStringList();
        // Only the date changes, from 24 to 23 October; the times of day stay. The sessions on 25
        // October are absent from the list because their day is untouched. Ann and Zoë share a
        // talk, so its line is expected twice, once in each one's mail.
        QTest::newRow("day re-dated") << Edit([](ConferenceDB& db) { db.m_Days.GetEntryByIndex(1)->m_Day = 23; })
                                      << QStringList{"Your talk 'On Examples' has moved.", // Jo
                                                     "The session 'Examples I' that you chair has moved.",
                                                     "Your talk 'Why Examples Matter' has moved.", // Ann
                                                     "The session 'Posters' that you chair has moved.",
                                                     "Your talk 'Why Examples Matter' has moved."}; // Zoë
    }
    void changeMailsComparePlaces()
    {
        QFETCH(Edit, edit);
        QFETCH(QStringList, moved);
        auto old = Conference();
        auto now = Conference(edit);
        QByteArray messages;
        for (const SenderCall& call : RunScript(ChangeMails(*old, *now, MailParameters()).script, "dash"))
            messages += call.value(9);
        // `contains` is satisfied by one occurrence, so it can't tell whether a line listed twice
        // really came twice. The count after the loop settles that: five for the re-dated day, and
        // zero for the rows with an empty list, where the loop checks nothing.
        for (const QString& m : moved)
            QVERIFY2(messages.contains(m.toUtf8()), qPrintable(m));
        QCOMPARE(messages.count(" has moved."), moved.size());
    }
};

// Starts a QCoreApplication, so the test needs no display. The moc include below is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestProgrammeMail)
#include "tst_programmemail.moc"
