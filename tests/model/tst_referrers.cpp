// What a refused deletion names as referring to an entry: every kind of reference of the rich conference, each
// referrer once, up to five names and the count of the rest.

#include "ConferenceDB.h"
#include "Referrers.h"

#include "RichConference.h"

#include <QTest>

namespace {

// The rows name entries by table and position, because the index an entry receives is up to the
// database. The result of GetEntryByPos is used without a check, so a row must give a position
// that exists in the rich conference.
index_t IndexAt(const ConferenceDB& db, const QString& table, int pos)
{
    const size_t p = static_cast<size_t>(pos);
    if (table == "affiliations")
        return db.m_Affiliations.GetEntryByPos(p)->GetIndex();
    if (table == "people")
        return db.m_People.GetEntryByPos(p)->GetIndex();
    if (table == "publications")
        return db.m_Publications.GetEntryByPos(p)->GetIndex();
    if (table == "talks")
        return db.m_Talks.GetEntryByPos(p)->GetIndex();
    if (table == "sessions")
        return db.m_Sessions.GetEntryByPos(p)->GetIndex();
    if (table == "tracks")
        return db.m_Tracks.GetEntryByPos(p)->GetIndex();
    if (table == "rooms")
        return db.m_Rooms.GetEntryByPos(p)->GetIndex();
    if (table == "buildings")
        return db.m_Buildings.GetEntryByPos(p)->GetIndex();
    // Any name not matched above ends up here, so a misspelled table name in a row would silently
    // look at the days.
    return db.m_Days.GetEntryByPos(p)->GetIndex();
}

} // namespace

class TestReferrers : public QObject
{
    Q_OBJECT

private slots:
    // The order of the names is part of the expectation: sessions come before talks, and talks
    // before papers. Rows with an empty text stand for entries nothing refers to, where even the
    // words "Used by:" are left out.
    void usedBy_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        QTest::newRow("affiliation of one person")
            << "affiliations" << 0 << QString::fromUtf8("Used by: person \"Jo Sample\"");
        // The nickname in the second person's name has quotes of its own. They appear unescaped
        // inside the quotes that surround the name.
        QTest::newRow("affiliation of two people")
            << "affiliations" << 1
            << QString::fromUtf8("Used by: person \"Jo Sample\", person \"Ann B. O'Neil \"Annie\"\"");
        QTest::newRow("person: chair, organizer and panel chair, speaker, author: five")
            << "people" << 0
            << "Used by: session \"Examples I\", session \"Workshop\", session \"Future of Examples\", talk \"On "
               "Examples\", paper \"On Examples\"";
        // Chair and organizer of the tutorial: the session counts once.
        QTest::newRow("person in six entries: five and one more")
            << "people" << 1
            << "Used by: session \"Posters\", session \"Tutorial\", session \"Future of Examples\", talk \"Why "
               "Examples Matter\", paper \"On Examples\" and 1 more";
        QTest::newRow("paper presented by a talk") << "publications" << 0 << "Used by: talk \"On Examples\"";
        QTest::newRow("poster in a poster session") << "publications" << 1 << "Used by: session \"Posters\"";
        QTest::newRow("talk in two sessions")
            << "talks" << 1 << "Used by: session \"Opening Keynote\", session \"Tutorial\"";
        QTest::newRow("talk in no session") << "talks" << 3 << QString();
        QTest::newRow("session in a track") << "sessions" << 0 << "Used by: track \"Track A\"";
        QTest::newRow("track on two days") << "tracks" << 0 << "Used by: day \"2011-10-24\", day \"2011-10-25\"";
        QTest::newRow("room of three sessions")
            << "rooms" << 0 << "Used by: session \"Examples I\", session \"Posters\", session \"Tutorial\"";
        QTest::newRow("building of a room") << "buildings" << 0 << "Used by: room \"Room A\"";
        QTest::newRow("days: nothing refers to them") << "days" << 0 << QString();
    }

    void usedBy()
    {
        QFETCH(QString, table);
        QFETCH(int, position);
        QFETCH(QString, text);
        ConferenceDB db;
        BuildRichConference(db);
        // UsedByText looks entries up by index, not by position, so the position is translated
        // first, on the same database.
        const index_t index = IndexAt(db, table, position);
        QCOMPARE(QString::fromStdString(UsedByText(db, table.toStdString(), index)), text);
    }

    // The total counts every referrer, however few names are asked for.
    void limitKeepsTotal()
    {
        ConferenceDB db;
        BuildRichConference(db);
        // This is the person of the row with "and 1 more": five names and one more make the total
        // of 6. With a limit of 2 the first two names stay the same and the total must not shrink.
        const Referrers r = FindReferrers(db, "people", db.m_People.GetEntryByPos(1)->GetIndex(), 2);
        QCOMPARE(r.names, (std::vector<std::string>{"session \"Posters\"", "session \"Tutorial\""}));
        QCOMPARE(r.total, size_t(6));
    }
};

// The tests need no event loop, so this main creates no application object.
QTEST_APPLESS_MAIN(TestReferrers)
#include "tst_referrers.moc"
