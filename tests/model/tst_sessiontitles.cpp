// Titles of untitled sessions: what the grid gives a session it creates, and what the programme builder may
// replace (never a title someone typed).

#include "ConferenceDB.h"
#include "schedule/SessionTitles.h"

#include <QTest>

// Builds titles with PlaceTitle from a room, a day and a start in minutes after midnight, and
// checks which titles IsUntitledSessionTitle accepts. The two tests meet in placeTitle, where each
// title made must also count as untitled; otherwise a generated title would pass for a typed one
// and stay for good. The untitled table then covers near misses, which must be left alone.
class TestSessionTitles : public QObject
{
    Q_OBJECT

private slots:
    void placeTitle_data()
    {
        QTest::addColumn<QString>("room"); // empty: no room
        QTest::addColumn<int>("day");      // of January 2027; 0: no day; 40: a date that does not exist
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("title");
        // 840 is 14 * 60 + 0, so 14:00, and 4 January 2027 is a Monday.
        QTest::newRow("room and day") << "Room 4" << 4 << 840 << "Room 4, Mon 14:00";
        QTest::newRow("no room") << "" << 5 << 545 << "Tue 09:05";
        QTest::newRow("no day") << "Aula" << 0 << 0 << "Aula, 00:00";
        QTest::newRow("no such date") << "Aula" << 40 << 60 << "Aula, 01:00";
        // A negative start becomes 00:00 and leaves room and weekday in place.
        QTest::newRow("broken start") << "Aula" << 3 << -5 << "Aula, Sun 00:00";
    }
    void placeTitle()
    {
        QFETCH(QString, room);
        QFETCH(int, day);
        QFETCH(int, start);
        QFETCH(QString, title);
        ConferenceDB db;
        // Index 0 stands for no room: without a room name nothing is added to the database, and
        // the expected title starts at the weekday.
        index_t r = 0;
        if (!room.isEmpty()) {
            Building b("Main", {0, 0}, {Floorplan("G", "g.png", 0.1f)});
            db.m_Buildings.AddEntry(b);
            Room x(room.toStdString(), 0, b, 0, 0);
            r = db.m_Rooms.AddEntry(x);
        }
        WorkDay d(static_cast<unsigned int>(day), 1, 2027);
        const std::string made = PlaceTitle(db, r, day ? &d : nullptr, start);
        QCOMPARE(QString::fromStdString(made), title);
        QVERIFY(IsUntitledSessionTitle(made));
    }

    void untitled_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("untitled");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("new") << "New" << true;
        QTest::newRow("place") << "Room 2, Annex, Fri 10:40" << true;
        QTest::newRow("time only") << "Sat 16:00" << true;
        QTest::newRow("typed") << "Morning Papers" << false;
        // A clock time at the end is not enough: the word before it must be a weekday.
        QTest::newRow("typed with a time") << "Coffee 10:30" << false;
        QTest::newRow("not a weekday") << "Room 4, Foo 14:00" << false;
        QTest::newRow("not a clock") << "Room 4, Mon 14.00" << false;
        QTest::newRow("new lower case") << "new" << false;
    }
    void untitled()
    {
        QFETCH(QString, title);
        QFETCH(bool, untitled);
        QCOMPARE(IsUntitledSessionTitle(title.toStdString()), untitled);
    }
};

QTEST_GUILESS_MAIN(TestSessionTitles)
#include "tst_sessiontitles.moc"
