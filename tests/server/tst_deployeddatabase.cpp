// The database last deployed to a server directory, read back from its archive: what it finds, and what it
// refuses to read (a server directory is outside input).
#include "ConferenceDB.h"
#include "Server/DeployedDatabase.h"
#include "Server/ServerDeployment.h"
#include "server/DeployFixture.h"

#include <QTemporaryDir>
#include <QTest>

using namespace deployfixture;

class TestDeployedDatabase : public QObject
{
    Q_OBJECT

private slots:
    void readsWhatWasDeployed()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath("conf.db"), server = dir.filePath("server");
        QVERIFY(QDir().mkpath(server));
        QVERIFY(WriteConference(db, "Orrery", {}));
        QCOMPARE(ReadDeployedDatabase(server, "Orrery").version, -1);
        QVERIFY(ReadDeployedDatabase(server, "Orrery").why.isEmpty());

        ConferenceDB loaded(db.toStdString());
        QVERIFY(Deploy(loaded, db, QString(), server).Succeeded());
        QVERIFY(Deploy(loaded, db, QString(), server).Succeeded());
        const DeployedDatabase found = ReadDeployedDatabase(server, "Orrery");
        QCOMPARE(found.version, 1);
        QVERIFY(found.db);
        QCOMPARE(found.db->m_Buildings.GetEntryByPos(0)->m_Name, "Main hall");
        QCOMPARE(ReadDeployedDatabase(server, "Other").version, -1);
    }

    void refuses_data()
    {
        QTest::addColumn<QByteArray>("archiveName"); // as Meta.db records it
        QTest::addColumn<QByteArray>("archive");     // what lies in the server directory under conf.zip
        QTest::newRow("missing") << QByteArray("conf.zip") << QByteArray();
        QTest::newRow("not a zip") << QByteArray("conf.zip") << QByteArray("PK garbage");
        QTest::newRow("outside the directory") << QByteArray("../conf.zip") << QByteArray();
    }
    void refuses()
    {
        QFETCH(QByteArray, archiveName);
        QFETCH(QByteArray, archive);
        QTemporaryDir dir;
        const QString server = dir.filePath("server");
        QVERIFY(QDir().mkpath(server));
        MetaDB<ServerConferenceFileMD> meta;
        meta.m_Records.emplace_back("Orrery", "Orr", 3, archiveName.toStdString(), std::vector<unsigned char>(16, 1));
        QVERIFY(meta.SerializeFile((server + "/Meta.db").toStdString()));
        if (!archive.isEmpty())
            QVERIFY(WriteBytes(server + "/conf.zip", archive));
        // A database beside the server directory, where "../conf.zip" would lead.
        QVERIFY(WriteConference(dir.filePath("conf.zip"), "Orrery", {}));
        const DeployedDatabase found = ReadDeployedDatabase(server, "Orrery");
        QCOMPARE(found.version, 3);
        QVERIFY(!found.db);
        QVERIFY(!found.why.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDeployedDatabase)
#include "tst_deployeddatabase.moc"
