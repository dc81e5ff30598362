// The de-duplication of the tabs' CSV imports: which rows become entries, against what exists and against the rows
// added before in the same import.
#include "ConferenceDB.h"
#include "imports/TableImport.h"

#include <QtTest>

// Each test puts entries straight into the tables of a fresh ConferenceDB, then feeds rows to an
// import built on it. Add returns 0 for a row it skips and the new entry's index otherwise.
class TestTableImport : public QObject
{
    Q_OBJECT

private slots:
    void affiliations_data()
    {
        QTest::addColumn<QStringList>("rows"); // "name|address"
        QTest::addColumn<QStringList>("added");
        // The table holds "Uni|Road 1" and "Lab|".
        QTest::newRow("existing row") << QStringList{"Uni|Road 1"} << QStringList{};
        QTest::newRow("other address") << QStringList{"Uni|Road 2"} << QStringList{"Uni|Road 2"};
        // The second "New|" must be caught against a row added just before it. "Lab|x" is new
        // because the existing Lab has an empty address.
        QTest::newRow("repeated in the file")
            << QStringList{"New|", "New|", "Lab|x", "Lab|x"} << QStringList{"New|", "Lab|x"};
        QTest::newRow("bytes, not case") << QStringList{"uni|Road 1", "Uni |Road 1"}
                                         << QStringList{"uni|Road 1", "Uni |Road 1"};
    }
    void affiliations()
    {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, added);
        ConferenceDB db;
        Affiliation uni("Uni", "Road 1"), lab("Lab", "");
        db.m_Affiliations.AddEntry(uni);
        db.m_Affiliations.AddEntry(lab);
        AffiliationImport import(db);
        QStringList got;
        for (const QString& r : rows) {
            // split keeps empty parts, so "New|" still yields f[1], as an empty string; each row
            // needs its '|' for that.
            const QStringList f = r.split('|');
            const index_t i = import.Add(f[0].toStdString(), f[1].toStdString());
            if (i != 0) {
                const Affiliation* a = db.m_Affiliations.GetEntryByIndex(i);
                got << QString::fromStdString(a->m_Name + "|" + a->m_Address);
            }
        }
        QCOMPARE(got, added);
        // Catches an entry added although Add returned 0: with two rows accepted, the count must
        // be 2 + 2 = 4.
        QCOMPARE(db.m_Affiliations.GetEntryCount(), size_t(2 + added.size()));
    }

    // Only a person without affiliations can equal an imported row.
    void people()
    {
        ConferenceDB db;
        Affiliation a("Uni", "");
        db.m_Affiliations.AddEntry(a);
        SciPerson plain("Ann", "", "Lee", "ann@x.org", "", "", "");
        db.m_People.AddEntry(plain);
        SciPerson affiliated("Bo", "", "Ek", "", "", "", "", {a.GetIndex()});
        db.m_People.AddEntry(affiliated);

        PersonImport import(db);
        QCOMPARE(import.Add({"Ann", "", "Lee", "ann@x.org", "", "", ""}), index_t(0));
        QVERIFY(import.Add({"Ann", "", "Lee", "other@x.org", "", "", ""}) != 0);
        // The stored Bo has an affiliation and the row has none, so a second Bo is added; the same
        // row again then matches that one.
        const index_t bo = import.Add({"Bo", "", "Ek", "", "", "", ""});
        QVERIFY(bo != 0);
        QVERIFY(db.m_People.GetEntryByIndex(bo)->m_Affiliations.empty());
        QCOMPARE(import.Add({"Bo", "", "Ek", "", "", "", ""}), index_t(0));
        // Positions count from 0 in the order of adding: Ann, the affiliated Bo, the other Ann,
        // and the imported Bo at 3.
        const SciPerson* last = db.m_People.GetEntryByPos(3);
        QCOMPARE(last->m_FirstName + last->m_LastName, std::string("BoEk"));
        QCOMPARE(db.m_People.GetEntryCount(), size_t(4));
    }
};

QTEST_APPLESS_MAIN(TestTableImport)
#include "tst_tableimport.moc"
