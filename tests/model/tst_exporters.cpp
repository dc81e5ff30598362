// The exporter registry: the model's formats found by name and by extension, a format added from outside joining
// the lists, and what Write reports for a written file, a refused programme and a target that cannot be written.
#include "ExportConference.h"
#include "exports/Exporter.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <sstream>

namespace {

// A format from outside the model. Its name is given on construction, so the same class can stand
// for a new format or for one whose name is taken. Write reports success without creating a file.
class FakeExporter final : public Exporter
{
public:
    explicit FakeExporter(std::string name) : m_Name(std::move(name)) {}
    std::string Name() const override { return m_Name; }
    std::string Label() const override { return "Fake"; }
    std::vector<std::string> Extensions() const override { return {".fake"}; }
    ExportKind Kind() const override { return ExportKind::Print; }
    ExportStatus Write(const ConferenceDB&, const std::string&, const ExportOptions&, ExportResult&,
                       std::string&) const override
    {
        return ExportStatus::Written;
    }

private:
    std::string m_Name;
};

// Opened in binary mode so that line ends arrive unchanged for an exact comparison. A file that
// cannot be opened gives an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// The tests share the process-wide exporter registry, and the added "fake" format stays in it for
// the tests that run later. The order of the slots matters: the list of built-in names is checked
// before anything is registered.
class TestExporters : public QObject
{
    Q_OBJECT

private slots:
    void findsByNameAndExtension_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name"); // empty: no exporter
        QTest::newRow("xml") << "out.xml"
                             << "xml";
        QTest::newRow("upper case") << "/tmp/OUT.JSON"
                                    << "json";
        // The extension need not equal the format's name: ".ical" and ".ics" both lead to "ics",
        // whatever the case of the letters.
        QTest::newRow("ical") << "a/b.Ical"
                              << "ics";
        QTest::newRow("ics") << "b.ics"
                             << "ics";
        QTest::newRow("unknown") << "b.txt"
                                 << "";
        QTest::newRow("no extension") << "b"
                                      << "";
        // Only the last part of the path counts, so the dot in the folder's name gives no
        // extension.
        QTest::newRow("dot in folder only") << "a.xml/b"
                                            << "";
    }
    void findsByNameAndExtension()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        const Exporter* e = ExporterForPath(path.toStdString());
        // A null exporter is turned into an empty string, which matches the rows that expect none.
        QCOMPARE(e ? QString::fromStdString(e->Name()) : QString(), name);
        if (e)
            QCOMPARE(FindExporter(e->Name()), e);
    }

    void registersFormatsFromOutside()
    {
        QCOMPARE(ExporterNames(), std::string("xml, json, ics or html"));
        QVERIFY(!FindExporter("fake"));
        // The registry takes ownership through the unique_ptr, and the result says whether the
        // name was free.
        QVERIFY(RegisterExporter(std::make_unique<FakeExporter>("fake")));
        // A second exporter of a taken name is refused, so a format cannot be shadowed.
        QVERIFY(!RegisterExporter(std::make_unique<FakeExporter>("xml")));
        QVERIFY(!RegisterExporter(std::make_unique<FakeExporter>("fake")));
        QCOMPARE(ExporterNames(), std::string("xml, json, ics, html or fake"));
        QCOMPARE(Exporters().size(), size_t(5));
        // The label shows that the refused exporter named "xml" did not take the place of the real
        // one, whose label would otherwise read "Fake".
        QCOMPARE(FindExporter("xml")->Label(), std::string("Schedule XML"));
        QCOMPARE(ExporterForPath("x.FAKE"), FindExporter("fake"));
    }

    void writesTheRenderedText()
    {
        ConferenceDB db;
        BuildExportConference(db);
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("out.json")).toStdString();
        ExportOptions options;
        options.timeZone = "Europe/Berlin";
        ExportResult result;
        std::string error;
        QCOMPARE(FindExporter("json")->Write(db, path, options, result, error), ExportStatus::Written);
        // The same conference is rendered directly with the same options, and this text is what
        // the file must contain byte for byte.
        ScheduleExportResult rendered;
        QVERIFY(ExportSchedule(db, ScheduleFormat::Json, options, rendered, error));
        QCOMPARE(ReadFile(path), rendered.text);
        QCOMPARE(result.events, rendered.events);
        // Without this, two counts of zero would satisfy the comparison above.
        QVERIFY(result.events > 0);
        QCOMPARE(result.unscheduledSessions, size_t(1));
        QCOMPARE(result.unscheduledTalks, size_t(1));
        QCOMPARE(UnscheduledWarning(result), UnscheduledWarning(rendered));
    }

    void refusesOrFailsWithoutWriting()
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("out.xml")).toStdString();
        ConferenceDB empty;
        ExportResult result;
        std::string error;
        // The schedule XML needs a day: nothing is written.
        QCOMPARE(FindExporter("xml")->Write(empty, path, ExportOptions(), result, error), ExportStatus::Refused);
        QVERIFY(error.find("at least one day") != std::string::npos);
        QVERIFY(!QFile::exists(QString::fromStdString(path)));

        ConferenceDB db;
        BuildExportConference(db);
        // The folder "no" does not exist in the temporary directory, so the file cannot be created
        // there.
        const std::string missing = dir.filePath(QStringLiteral("no/out.ics")).toStdString();
        // Removes the message of the refusal above, so that the text compared below comes from
        // this call alone.
        error.clear();
        QCOMPARE(FindExporter("ics")->Write(db, missing, ExportOptions(), result, error), ExportStatus::NotWritten);
        // The cause holds the system's error number, and the message ends with the system's text
        // for it.
        QCOMPARE(result.cause, ENOENT);
        QCOMPARE(error, "cannot write " + missing + ": No such file or directory");
    }
};

QTEST_GUILESS_MAIN(TestExporters)
#include "tst_exporters.moc"
