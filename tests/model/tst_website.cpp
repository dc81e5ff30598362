// The programme as a website: hostile texts stay text in pages and in the search index, every link of every page
// reaches a file of the site, contact data only with consent, floorplans only under plain names and as images, and
// the folder is replaced whole or not at all (never a folder that is not one of our sites, never the database's).
#include "ExportConference.h"
#include "TestFiles.h"

#include "exports/ExportZone.h"
#include "exports/Programme.h"
#include "exports/ScheduleExport.h"
#include "exports/Website.h"
#include "exports/WebsiteFolder.h"
#include "exports/WebsiteText.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A PNG header of 200 x 100 pixels: all the site needs to know of a floorplan.
const QByteArray kPng = QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\xc8\0\0\0\x64\x08\x02\0\0\0", 29);

const std::string kScriptTitle = "</script><script>alert(1)</script><img src=x onerror=alert(2)>\xE2\x80\xA8x";

QStringList SiteFiles(const QString& dir)
{
    QStringList files;
    for (QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        files << QDir(dir).relativeFilePath(it.next());
    files.sort();
    return files;
}

// The export conference with texts meant to break out of markup and script, a person with contact data, and the
// database saved in `dir` beside its floorplan.
std::string SaveHostileConference(const QString& dir, ConferenceDB& db)
{
    BuildExportConference(db);
    db.m_Sessions.GetEntryByIndex(1)->m_Title = kScriptTitle;
    db.m_Sessions.GetEntryByIndex(3)->m_URL = "javascript:alert(3)";
    SciPerson* ada = db.m_People.GetEntryByIndex(1);
    ada->m_Email = "ada@example.org";
    ada->m_WebpageURL = "https://ada.example.org/";
    ada->m_PictureURL = "https://ada.example.org/me.jpg";
    const std::string path = (dir + QStringLiteral("/conf.db")).toStdString();
    db.m_Path = path;
    return db.SerializeFile(path) ? path : std::string();
}

} // namespace

class TestWebsite : public QObject
{
    Q_OBJECT

private slots:
    // Every '<' of a page opens one of the tags we write; every database text appears escaped; the index of the
    // search holds no markup, no line separator and no script end.
    void hostileTextsStayText()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ConferenceDB db;
        QVERIFY(!SaveHostileConference(dir.path(), db).empty());
        QVERIFY(WriteBytes(dir.filePath(QStringLiteral("floor0.png")), kPng));
        const QString site = dir.filePath(QStringLiteral("site"));
        WebsiteResult result;
        std::string error;
        QVERIFY2(ExportWebsite(db, site.toStdString(), WebsiteOptions(), result, error), error.c_str());

        const QSet<QString> tags{"!DOCTYPE", "html",   "head", "meta",       "title",  "link",    "body",
                                 "a",        "header", "p",    "form",       "label",  "input",   "button",
                                 "nav",      "ol",     "li",   "main",       "h1",     "h2",      "h3",
                                 "dl",       "dt",     "dd",   "ul",         "span",   "div",     "footer",
                                 "br",       "figure", "img",  "figcaption", "script", "noscript"};
        const QRegularExpression tag(QStringLiteral("<(/?)([A-Za-z!][A-Za-z0-9]*)"));
        for (const QString& name : SiteFiles(site)) {
            if (!name.endsWith(QLatin1String(".html")))
                continue;
            const QString page = QString::fromUtf8(ReadBytes(site + QLatin1Char('/') + name));
            for (auto it = tag.globalMatch(page); it.hasNext();) {
                const QString t = it.next().captured(2);
                QVERIFY2(tags.contains(t), qPrintable(name + QStringLiteral(": <") + t));
            }
            QVERIFY2(!page.contains(QLatin1String("javascript:")), qPrintable(name));
            QVERIFY2(!page.contains(QLatin1String("alert(1)</script>")), qPrintable(name));
            // Scripts only on the search page, and only our own two.
            QCOMPARE(page.count(QLatin1String("<script")), name == QLatin1String("search.html") ? 2 : 0);
        }
        const QByteArray talk = ReadBytes(site + QStringLiteral("/talk-1.html"));
        QVERIFY(talk.contains("<h1>Talk &lt;One&gt; &amp; \"Two\" \xEF\xBF\xBD</h1>"));
        QVERIFY(talk.contains("<p>Gears &amp; &lt;wheels&gt; \"quoted\" 'single'; a, b\\c<br>\nZo\xC3\xAB"));
        QVERIFY(talk.contains("Jo O'Neil &amp; &lt;Co&gt;"));
        const QByteArray session = ReadBytes(site + QStringLiteral("/session-1.html"));
        QVERIFY(session.contains("<h1>&lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt;&lt;img src=x onerror="));
        QVERIFY(session.contains("href=\"https://example.org/papers?a=1&amp;b=2\""));
        QVERIFY(ReadBytes(site + QStringLiteral("/index.html"))
                    .contains("<title>Tagung &amp; &lt;Symposium&gt; 2011</title>"));

        const QByteArray index = ReadBytes(site + QStringLiteral("/search-index.js"));
        QVERIFY(!index.contains('<'));
        QVERIFY(!index.contains('>'));
        QVERIFY(!index.contains("\xE2\x80\xA8"));
        QVERIFY(index.contains("\\u003c/script\\u003e\\u003cscript\\u003ealert(1)"));
        QVERIFY(index.contains("\\u2028x"));
        QVERIFY(index.contains("Talk \\u003cOne\\u003e \\u0026 \\\"Two\\\""));
        QCOMPARE(result.searchIndexBytes, size_t(index.size()));
    }

    // The pages named by entry indices; every relative link and image of every page names a file of the site (or a
    // place in one), and nothing is fetched from elsewhere.
    void filesAndLinks()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ConferenceDB db;
        QVERIFY(!SaveHostileConference(dir.path(), db).empty());
        QVERIFY(WriteBytes(dir.filePath(QStringLiteral("floor0.png")), kPng));
        QVERIFY(WriteBytes(dir.filePath(QStringLiteral("logo.png")), kPng));
        // A second keynote that lists the evening's talk again: the talk is held by the first, so this one has
        // no event and no calendar file, and its page must not link one.
        Keynote again("Again", 1380, 60, false);
        again.m_Talks = {2};
        db.m_Tracks.GetEntryByIndex(1)->m_Sessions.push_back(db.m_Sessions.AddEntry(again)); // session 6
        const QString site = dir.filePath(QStringLiteral("site"));
        WebsiteResult result;
        std::string error;
        QVERIFY2(ExportWebsite(db, site.toStdString(), WebsiteOptions(), result, error), error.c_str());

        const QStringList expected{
            ".agendarium-site", "day-2011-10-24.html", "day-2011-10-31.html", "index.html",     "logo.png",
            "people.html",      "person-1.html",       "person-2.html",       "person-3.html",  "person-4.html",
            "pin.svg",          "plans/floor0.png",    "programme.ics",       "room-1.html",    "room-2.html",
            "rooms.html",       "search-index.js",     "search.html",         "search.js",      "session-1.html",
            "session-1.ics",    "session-2.html",      "session-2.ics",       "session-3.html", "session-3.ics",
            "session-4.html",   "session-4.ics",       "session-6.html",      "style.css",      "talk-1.html",
            "talk-1.ics",       "talk-2.html",         "talk-2.ics"};
        QCOMPARE(SiteFiles(site), expected);
        QCOMPARE(result.pages, size_t(19));
        QCOMPARE(result.files, size_t(expected.size()));
        QCOMPARE(result.unscheduledSessions, size_t(1));
        QCOMPARE(result.unscheduledTalks, size_t(1));

        const QRegularExpression ref(QStringLiteral("(?:href|src)=\"([^\"]*)\""));
        for (const QString& name : expected) {
            if (!name.endsWith(QLatin1String(".html")))
                continue;
            const QString page = QString::fromUtf8(ReadBytes(site + QLatin1Char('/') + name));
            for (auto it = ref.globalMatch(page); it.hasNext();) {
                const QString target = it.next().captured(1);
                if (target.startsWith(QLatin1String("https://example.org/")) ||
                    target.startsWith(QLatin1String("http://example.org/")))
                    continue; // the session's or paper's own web page, a link the reader may follow
                QVERIFY2(!target.contains(QLatin1String("//")) && !target.startsWith(QLatin1Char('/')),
                         qPrintable(name + QStringLiteral(": ") + target));
                const QString file = target.section(QLatin1Char('#'), 0, 0);
                if (file.isEmpty())
                    QVERIFY2(page.contains(QStringLiteral("id=\"%1\"").arg(target.mid(1))), qPrintable(target));
                else
                    QVERIFY2(expected.contains(QUrl::fromPercentEncoding(file.toUtf8())),
                             qPrintable(name + QStringLiteral(": ") + target));
            }
        }
        // The calendar files are the iCalendar writer's: one event each, the whole programme in programme.ics.
        QCOMPARE(ReadBytes(site + QStringLiteral("/talk-1.ics")).count("BEGIN:VEVENT"), 1);
        QCOMPARE(ReadBytes(site + QStringLiteral("/session-1.ics")).count("BEGIN:VEVENT"), 1);
        const QByteArray whole = ReadBytes(site + QStringLiteral("/programme.ics"));
        QCOMPARE(whole.count("BEGIN:VEVENT"), 4);
        // The room's pin where the database puts it (0.5, 0.5), 0.1 of 286 pixels wide on a 200 pixel plan.
        const QByteArray room = ReadBytes(site + QStringLiteral("/room-1.html"));
        QVERIFY(room.contains("src=\"plans/floor0.png\" alt=\"Floorplan of Ground, Main; the pin marks Hall A\""));
        QVERIFY(room.contains("style=\"left: 50.00%; top: 50.00%; width: 14.30%;\""));
        QCOMPARE(ReadBytes(site + QStringLiteral("/plans/floor0.png")), kPng);
    }

    // Sessions that overlap in one room stand in lanes of their room's column; the room's heading spans them.
    void overlapsSideBySide()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ConferenceDB db;
        BuildExportConference(db);
        Session* panel = db.m_Sessions.GetEntryByIndex(3);
        panel->m_Rooms = {1};
        panel->m_Start = 600; // inside the papers' 09:00 to 11:00 in Hall A and Hall B; C
        panel->m_End = 700;
        const QString site = dir.filePath(QStringLiteral("site"));
        WebsiteResult result;
        std::string error;
        QVERIFY2(ExportWebsite(db, site.toStdString(), WebsiteOptions(), result, error), error.c_str());
        const QString day = QString::fromUtf8(ReadBytes(site + QStringLiteral("/day-2011-10-24.html")));
        auto column = [&](const QString& href) {
            const QRegularExpression re(QStringLiteral("grid-column: ([0-9]+); grid-row: [0-9]+ / [0-9]+;\">"
                                                       "<a href=\"%1\"")
                                            .arg(href));
            return re.match(day).captured(1);
        };
        QVERIFY(
            day.contains(QLatin1String("style=\"grid-column: 2 / span 2; grid-row: 1;\"><a href=\"room-1.html\">")));
        QVERIFY(
            day.contains(QLatin1String("style=\"grid-column: 4 / span 1; grid-row: 1;\"><a href=\"room-2.html\">")));
        // 09:00 to 11:00 from the grid's start at 09:00 in rows of five minutes; the panel from 10:00 beside it.
        QVERIFY(day.contains(QLatin1String("grid-column: 2; grid-row: 2 / 26;\"><a href=\"session-1.html\"")));
        QCOMPARE(column(QStringLiteral("session-3.html")), QStringLiteral("3"));
        QCOMPARE(column(QStringLiteral("session-1.html")), QStringLiteral("2")); // the first match: Hall A
        QVERIFY(day.contains(QLatin1String("grid-column: 4; grid-row: 2 / 26;\"><a href=\"session-1.html\"")));
        QVERIFY(!day.contains(QLatin1String("No room")));
    }

    void contactsOnlyWithConsent_data()
    {
        QTest::addColumn<bool>("withContacts");
        QTest::newRow("without consent") << false;
        QTest::newRow("with consent") << true;
    }
    void contactsOnlyWithConsent()
    {
        QFETCH(bool, withContacts);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ConferenceDB db;
        QVERIFY(!SaveHostileConference(dir.path(), db).empty());
        WebsiteOptions options;
        options.withContacts = withContacts;
        const QString site = dir.filePath(QStringLiteral("site"));
        WebsiteResult result;
        std::string error;
        QVERIFY2(ExportWebsite(db, site.toStdString(), options, result, error), error.c_str());
        QByteArray all;
        for (const QString& name : SiteFiles(site))
            all += ReadBytes(site + QLatin1Char('/') + name);
        for (const char* contact : {"ada@example.org", "https://ada.example.org/", "me.jpg"})
            QCOMPARE(all.contains(contact), withContacts);
        if (withContacts) {
            const QByteArray person = ReadBytes(site + QStringLiteral("/person-1.html"));
            QVERIFY(person.contains("<a href=\"mailto:ada@example.org\">"));
            QVERIFY(!person.contains("<img")); // the picture is linked, never loaded from elsewhere
        }
    }

    // A floorplan is taken into the site only under a plain name and as a PNG or JPEG image of the database's
    // folder; otherwise its room page says that the plan is not available.
    void floorplanNames_data()
    {
        QTest::addColumn<QString>("imageFile");
        QTest::addColumn<QByteArray>("content"); // written as dir/imageFile where that is inside the folder
        QTest::addColumn<bool>("copied");
        QTest::newRow("plain name") << "plan one.png" << kPng << true;
        QTest::newRow("climbs out of the folder") << "../outside.png" << kPng << false;
        QTest::newRow("absolute") << "/etc/passwd" << QByteArray() << false;
        QTest::newRow("not an image") << "floor0.png" << QByteArray("<svg onload=alert(1)>") << false;
        QTest::newRow("missing") << "absent.png" << QByteArray() << false;
    }
    void floorplanNames()
    {
        QFETCH(QString, imageFile);
        QFETCH(QByteArray, content);
        QFETCH(bool, copied);
        QTemporaryDir top;
        QVERIFY(top.isValid());
        const QString dir = top.filePath(QStringLiteral("db"));
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(WriteBytes(top.filePath(QStringLiteral("outside.png")), kPng));
        if (!content.isEmpty() && !imageFile.startsWith(QLatin1Char('/')))
            QVERIFY(WriteBytes(dir + QLatin1Char('/') + imageFile, content));
        ConferenceDB db;
        BuildExportConference(db);
        db.m_Buildings.GetEntryByPos(0)->m_Floorplans[0].m_ImageFile = imageFile.toStdString();
        db.m_Path = (dir + QStringLiteral("/conf.db")).toStdString();
        const QString site = top.filePath(QStringLiteral("site"));
        WebsiteResult result;
        std::string error;
        QVERIFY2(ExportWebsite(db, site.toStdString(), WebsiteOptions(), result, error), error.c_str());
        const QStringList plans = QDir(site + QStringLiteral("/plans")).entryList(QDir::Files);
        QCOMPARE(plans, copied ? QStringList{imageFile} : QStringList());
        const QByteArray room = ReadBytes(site + QStringLiteral("/room-1.html"));
        QCOMPARE(room.contains("src=\"plans/" + QUrl::toPercentEncoding(imageFile) + "\""), copied);
        QCOMPARE(room.contains("The floorplan image is not available."), !copied);
        QCOMPARE(result.missingFloorplans, copied ? size_t(0) : size_t(2));
    }

    // What is at SITE before the export, and whether the export replaces it. A refused export changes nothing and
    // leaves no temporary folder beside SITE.
    void replacesOnlyOurSites_data()
    {
        QTest::addColumn<QString>("before"); // "new", "empty", "ours", "foreign", "file", "database", "holds database",
                                             // "under a file"
        QTest::addColumn<QString>("error");  // empty: written
        QTest::newRow("new folder") << "new"
                                    << "";
        QTest::newRow("empty folder") << "empty"
                                      << "";
        QTest::newRow("earlier site: replaced whole") << "ours"
                                                      << "";
        QTest::newRow("folder of other files") << "foreign"
                                               << "is not empty and is not a website written by this program";
        QTest::newRow("a file") << "file"
                                << "exists and is not a folder";
        QTest::newRow("the database file") << "database"
                                           << "is the database file";
        QTest::newRow("the database's folder, though marked") << "holds database"
                                                              << "holds the database file";
        QTest::newRow("under a file") << "under a file"
                                      << "does not exist";
    }
    void replacesOnlyOurSites()
    {
        QFETCH(QString, before);
        QFETCH(QString, error);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ConferenceDB db;
        const std::string dbFile = SaveHostileConference(dir.path(), db);
        QVERIFY(!dbFile.empty());
        QString site = dir.filePath(QStringLiteral("site"));
        const QString keep = site + QStringLiteral("/keep.txt");
        if (before == QLatin1String("empty"))
            QVERIFY(QDir().mkpath(site));
        if (before == QLatin1String("ours")) {
            WebsiteResult first;
            std::string why;
            QVERIFY(ExportWebsite(db, site.toStdString(), WebsiteOptions(), first, why));
            QVERIFY(WriteBytes(site + QStringLiteral("/talk-99.html"), "stale"));
        }
        if (before == QLatin1String("foreign")) {
            QVERIFY(QDir().mkpath(site));
            QVERIFY(WriteBytes(keep, "mine"));
        }
        if (before == QLatin1String("file"))
            QVERIFY(WriteBytes(site, "a file"));
        if (before == QLatin1String("database"))
            site = QString::fromStdString(dbFile);
        if (before == QLatin1String("holds database")) {
            site = dir.path() + QLatin1Char('/');
            QVERIFY(WriteBytes(dir.filePath(QString::fromLatin1(kWebsiteMarker)), ""));
        }
        if (before == QLatin1String("under a file")) {
            QVERIFY(WriteBytes(dir.filePath(QStringLiteral("plain")), "x"));
            site = dir.filePath(QStringLiteral("plain/site"));
        }
        const QStringList around = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        WebsiteResult result;
        std::string why;
        const bool ok = ExportWebsite(db, site.toStdString(), WebsiteOptions(), result, why);
        QCOMPARE(ok, error.isEmpty());
        if (!ok) {
            QVERIFY2(QString::fromStdString(why).contains(error), why.c_str());
            QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), around);
            if (before == QLatin1String("foreign"))
                QCOMPARE(ReadBytes(keep), QByteArray("mine"));
            QVERIFY(ReadBytes(QString::fromStdString(dbFile)).size() > 0);
            return;
        }
        QVERIFY(QFile::exists(site + QStringLiteral("/index.html")));
        QVERIFY(!QFile::exists(site + QStringLiteral("/talk-99.html")));
        QCOMPARE(size_t(SiteFiles(site).size()), result.files);
        // Only the site and the database's own files beside it: no temporary or old folder left.
        QStringList expected = around;
        if (!expected.contains(QStringLiteral("site")))
            expected << QStringLiteral("site");
        expected.sort();
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), expected);
    }

    // A site's folder goes whole, also when it holds more files than one thread removes, and a link in it is removed
    // as a link: what it points to stays.
    void removesWholeFolders()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString site = dir.filePath(QStringLiteral("site"));
        QVERIFY(QDir().mkpath(site + QStringLiteral("/plans/deeper")));
        for (int k = 0; k < 1500; ++k)
            QVERIFY(WriteBytes(site + QStringLiteral("/page-%1.html").arg(k), "x"));
        QVERIFY(WriteBytes(site + QStringLiteral("/plans/deeper/plan.png"), kPng));
        const QString outside = dir.filePath(QStringLiteral("outside"));
        QVERIFY(QDir().mkpath(outside));
        QVERIFY(WriteBytes(outside + QStringLiteral("/keep.txt"), "keep"));
        QVERIFY(QFile::link(outside, site + QStringLiteral("/plans/link")));
        QVERIFY(RemoveFolderTree(site.toStdString()));
        QVERIFY(!QFileInfo::exists(site));
        QCOMPARE(ReadBytes(outside + QStringLiteral("/keep.txt")), QByteArray("keep"));
    }

    void imageSize_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("width"); // 0: not recognised
        QTest::addColumn<int>("height");
        QTest::newRow("png") << kPng << 200 << 100;
        QTest::newRow("jpeg after APP0")
            << QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0\xFF\xC0\0\x11\x08\x01\x2C\x02\x58",
                          29)
            << 600 << 300;
        QTest::newRow("progressive jpeg") << QByteArray("\xFF\xD8\xFF\xC2\0\x11\x08\0\x10\0\x20", 12) << 32 << 16;
        QTest::newRow("jpeg cut short") << QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF", 10) << 0 << 0;
        QTest::newRow("svg") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"/>") << 0 << 0;
        QTest::newRow("png of no width") << QByteArray(kPng).replace(16, 4, QByteArray(4, '\0')) << 0 << 0;
    }
    void imageSize()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, width);
        QFETCH(int, height);
        unsigned w = 0, h = 0;
        const bool ok = webtext::ImageSize(std::string_view(data.constData(), size_t(data.size())), w, h);
        QCOMPARE(ok, width > 0);
        if (ok) {
            QCOMPARE(int(w), width);
            QCOMPARE(int(h), height);
        }
    }
};

QTEST_APPLESS_MAIN(TestWebsite)
#include "tst_website.moc"
