// Typed changes: each kind applied and taken back gives the same saved bytes; a batch that does not fit is refused
// whole; the difference of two states turns one into the other; the model operations record what they do.
#include "ConferenceDB.h"
#include "EntryMerge.h"
#include "RichConference.h"
#include "imports/TableImport.h"

#include <QtTest>

#include <functional>

namespace {

// The saved bytes stand for the whole state in these tests: two databases count as equal when this
// string is equal, so entry order and indices matter as much as field values.
std::string Saved(const ConferenceDB& db)
{
    std::string s;
    db.Serialize(s);
    return s;
}

// Returns void because QVERIFY leaves the enclosing function with a bare return when it fails; the
// same holds for the edit lambdas below.
void Load(ConferenceDB& db, const std::string& bytes)
{
    MemoryInStream is(bytes);
    QVERIFY(db.DeserializeValues(is));
}

// Gives the first session whose runtime class name equals cls, or 0 when there is none. No entry
// carries index 0, so a missing class shows up as a refused change in the caller.
index_t SessionOfClass(const ConferenceDB& db, const char* cls)
{
    for (const Session* s : db.m_Sessions.Entries())
        if (s->GetClassNameViaObject() == cls)
            return s->GetIndex();
    return 0;
}

using Edit = std::function<void(ChangeRecorder&)>;

} // namespace

// Lets the std::function travel through Qt's meta-type system as a test data column. The macro
// specializes a template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Edit)

class TestChanges : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name plus _data and runs it once per row, so
    // the two names must change together.
    void applyThenInverseGivesBackTheBytes_data();
    void applyThenInverseGivesBackTheBytes();
    void badChangeRefusesTheWholeBatch_data();
    void badChangeRefusesTheWholeBatch();
    void differenceTurnsOneStateIntoTheOther();
    void labelsAndScope();
    void droppedRecorderTakesItsChangesBack();
    void modelOperationsRecordBatches();
};

// An edit added here must really alter the rich conference: the test demands a non-empty batch and
// different bytes, so setting a value that is already there fails the row.
void TestChanges::applyThenInverseGivesBackTheBytes_data()
{
    QTest::addColumn<Edit>("edit");
    // Gives 0 for an empty session table and for any table other than Sessions. The rows capture
    // it by copy, since they run after this function has returned.
    auto first = [](ChangeRecorder& r, EntryTable t) {
        return r.DB().m_Sessions.GetEntryCount() && t == EntryTable::Sessions
                   ? r.DB().m_Sessions.GetEntryByPos(0)->GetIndex()
                   : index_t(0);
    };
    // The quotes and the line break make the text pass through the escaping of the saved format.
    // Index 0 addresses the conference itself, which is not an entry of a table.
    QTest::newRow("text of the conference") << Edit([](ChangeRecorder& r) {
        QVERIFY(r.Set(EntryField::ConferenceName, 0, std::string("Neu \"quoted\"\nline")));
    });
    QTest::newRow("flag of the conference")
        << Edit([](ChangeRecorder& r) { QVERIFY(r.Set(EntryField::ConferenceSessionMails, 0, true)); });
    QTest::newRow("start of a session") << Edit([first](ChangeRecorder& r) {
        QVERIFY(r.Set(EntryField::SessionStart, first(r, EntryTable::Sessions), 555));
    });
    QTest::newRow("field of a subclass") << Edit([](ChangeRecorder& r) {
        QVERIFY(r.Set(EntryField::SessionCapstone, SessionOfClass(r.DB(), "Keynote/Capstone"), true));
    });
    // The literal decides the kind of the value: 0.25f is a float, -12.5 a double, and a value of
    // the wrong kind is refused. Both are exact in binary, so rounding cannot disturb the byte
    // comparison.
    QTest::newRow("float and double") << Edit([](ChangeRecorder& r) {
        QVERIFY(r.Set(EntryField::RoomMapX, r.DB().m_Rooms.GetEntryByPos(0)->GetIndex(), 0.25f));
        QVERIFY(r.Set(EntryField::BuildingLatitude, r.DB().m_Buildings.GetEntryByPos(0)->GetIndex(), -12.5));
    });
    QTest::newRow("floorplans") << Edit([](ChangeRecorder& r) {
        const Building* b = r.DB().m_Buildings.GetEntryByPos(0);
        // Floorplans are one field value, not a list of indices: the whole vector is copied,
        // extended and set at once with Set instead of SetList.
        std::vector<Floorplan> plans = b->m_Floorplans;
        plans.emplace_back("Roof", "roof.png", 2.5f);
        QVERIFY(r.Set(EntryField::BuildingFloorplans, b->GetIndex(), plans));
    });
    QTest::newRow("reordered authors") << Edit([](ChangeRecorder& r) {
        for (const SciWork* w : r.DB().m_Publications.Entries()) {
            if (w->m_Authors.size() < 2)
                continue;
            // Same members, other order: authors 1, 2 become 2, 1. This proves that a list change
            // keeps the order and not just the set of indices.
            IndexList l(w->m_Authors.rbegin(), w->m_Authors.rend());
            QVERIFY(r.SetList(EntryField::PublicationAuthors, w->GetIndex(), l));
            return;
        }
        QFAIL("no publication with two authors");
    });
    QTest::newRow("a track's sessions emptied") << Edit([](ChangeRecorder& r) {
        QVERIFY(r.SetList(EntryField::TrackSessions, r.DB().m_Tracks.GetEntryByPos(0)->GetIndex(), {}));
    });
    QTest::newRow("entry added and listed") << Edit([](ChangeRecorder& r) {
        const index_t a = r.Add(EntryTable::Affiliations, Affiliation("Added", "Street"));
        QVERIFY(a != 0);
        const SciPerson* p = r.DB().m_People.GetEntryByPos(0);
        IndexList l = p->m_Affiliations;
        // The entry is added first because a list may only name indices that exist. Putting it at
        // the front shifts the other affiliations, so undoing must restore their positions too.
        l.insert(l.begin(), a);
        QVERIFY(r.SetList(EntryField::PersonAffiliations, p->GetIndex(), l));
    });
    QTest::newRow("entry in the middle removed") << Edit([](ChangeRecorder& r) {
        const index_t track = r.DB().m_Tracks.GetEntryByPos(0)->GetIndex();
        for (const WorkDay* d : r.DB().m_Days.Entries()) {
            // The track leaves every day's list before its entry is removed, so no day names a
            // missing track. For a day without it the list stays as it was, and SetList must still
            // succeed.
            IndexList l = d->m_Tracks;
            l.erase(std::remove(l.begin(), l.end(), track), l.end());
            QVERIFY(r.SetList(EntryField::DayTracks, d->GetIndex(), l));
        }
        QVERIFY(r.Remove(EntryTable::Tracks, track));
    });
    QTest::newRow("cleanup") << Edit([](ChangeRecorder& r) {
        QVERIFY(r.SetList(EntryField::TrackSessions, r.DB().m_Tracks.GetEntryByPos(0)->GetIndex(), {}));
        QVERIFY(r.DB().RemoveUnusedEntries(r) > 0);
    });
}

void TestChanges::applyThenInverseGivesBackTheBytes()
{
    QFETCH(Edit, edit);
    ConferenceDB db;
    BuildRichConference(db);
    const std::string before = Saved(db);

    ChangeRecorder rec(db, "edit");
    edit(rec);
    // The recorder has already changed db while the edit ran. Finish hands over the batch and
    // keeps those changes; a recorder destroyed without it takes them back.
    const ChangeBatch forward = rec.Finish();
    const std::string after = Saved(db);
    QVERIFY(!forward.Empty());
    QVERIFY(after != before);

    // Through the one entry point, both ways, twice: each inverse is exact.
    std::string why;
    // Apply returns the batch that reverses what it just did, or nothing when it refuses. Here it
    // goes from after to before, so undo leads to after again, and redo in turn leads back to
    // before.
    std::optional<ChangeBatch> undo = db.Apply(forward.Inverse(), &why);
    QVERIFY2(undo, why.c_str());
    QCOMPARE(Saved(db), before);
    std::optional<ChangeBatch> redo = db.Apply(*undo, &why);
    QVERIFY2(redo, why.c_str());
    QCOMPARE(Saved(db), after);
    QVERIFY(db.Apply(*redo, &why));
    QCOMPARE(Saved(db), before);
    QVERIFY(db.Validate());

    // A fresh copy of the state before takes the batch to the same bytes.
    ConferenceDB copy;
    // The batch is not tied to the database it was recorded on; it fits any database in the same
    // starting state, because it refers to entries by index and not by pointer.
    Load(copy, before);
    QVERIFY(copy.Apply(forward));
    QCOMPARE(Saved(copy), after);
}

void TestChanges::badChangeRefusesTheWholeBatch_data()
{
    QTest::addColumn<Edit>("good");
    QTest::addColumn<Change>("bad");
    // Every batch begins with valid changes (a field set, an entry added) that must not stay.
    const Edit good = [](ChangeRecorder& r) {
        QVERIFY(r.Set(EntryField::ConferenceName, 0, std::string("changed")));
        QVERIFY(r.Add(EntryTable::People, SciPerson("A", "", "B", "", "", "", "")) != 0);
    };
    QTest::newRow("unknown index") << good << Change(FieldChange{EntryField::SessionTitle, 9999, std::string(), std::string("x")});
    // A field change carries the old value before the new one, and the old one must match what the
    // database holds. The short name is not "not it", so the change is out of date.
    QTest::newRow("stale value") << good
                                 << Change(FieldChange{EntryField::ConferenceShortName, 0, std::string("not it"), std::string("x")});
    // The old value is the right one here, so the refusal comes from the number 5 offered to a
    // text field.
    QTest::newRow("value of another kind") << good << Change(FieldChange{EntryField::ConferenceShortName, 0, std::string("KüB"), 5});
    QTest::newRow("list on a field") << good << Change(FieldChange{EntryField::TrackSessions, 1, std::string(), std::string()});
    QTest::newRow("reference to no entry") << good << Change(ListChange{EntryField::DayTracks, 1, {}, {4444}});
    // An entry change holds the table, whether it adds, the index, the position and the record.
    // Affiliation 2 exists, but not at position 7.
    QTest::newRow("removal at the wrong position") << good << Change(EntryChange{EntryTable::Affiliations, false, 2, 7, ""});
    QTest::newRow("index already in use") << good << Change(EntryChange{EntryTable::Affiliations, true, 2, 0, ""});
    // Index 77 is free, so unlike the row before, only the unreadable record stands in the way.
    QTest::newRow("record that does not read") << good << Change(EntryChange{EntryTable::Affiliations, true, 77, 0, "<"});
    ConferenceDB rich;
    BuildRichConference(rich);
    // The true counter is given as the old value, so only the new value 1 is wrong: affiliation 2
    // exists, and the counter may not fall below an index in use. The good changes add a person
    // and no affiliation, so this value still holds when the bad change is reached.
    const unsigned int counter = rich.m_Affiliations.GetGenerator().GetLast();
    QTest::newRow("counter below an index") << good << Change(CounterChange{EntryTable::Affiliations, counter, 1});
}

void TestChanges::badChangeRefusesTheWholeBatch()
{
    QFETCH(Edit, good);
    QFETCH(Change, bad);
    ConferenceDB db;
    BuildRichConference(db);
    const std::string before = Saved(db);
    ChangeBatch batch;
    {
        // The good changes are recorded on a copy, leaving db untouched. Recorded on db itself,
        // they would no longer fit: the name would already be "changed" and the old value in the
        // batch out of date.
        ConferenceDB scratch;
        Load(scratch, before);
        ChangeRecorder rec(scratch);
        good(rec);
        batch = rec.Finish();
    }
    batch.Add(bad);
    std::string why;
    // The bad change comes last, so the valid ones before it fit; equal bytes afterwards show that
    // none of them stayed.
    QVERIFY(!db.Apply(batch, &why));
    QVERIFY(!why.empty());
    QCOMPARE(Saved(db), before);
}

void TestChanges::differenceTurnsOneStateIntoTheOther()
{
    ConferenceDB a, b;
    BuildRichConference(a);
    const std::string bytesA = Saved(a);
    Load(b, bytesA);
    QVERIFY(Difference(a, b).Empty());

    // Fields, lists, a removal, an addition, an entry that changes class at its place, and the counter.
    b.m_Name = "Other";
    // These edits go straight to the entries without a recorder, since Difference works from the
    // two states alone.
    b.m_People.GetEntryByPos(0)->m_LastName = "Renamed";
    const index_t track = b.m_Tracks.GetEntryByPos(0)->GetIndex();
    for (WorkDay* d : b.m_Days.Entries())
        d->DelTrack(track);
    b.m_Tracks.RemoveEntry(track);
    Affiliation added("Late", "");
    b.m_Affiliations.AddEntry(added);
    {
        const index_t s = SessionOfClass(b, "Session");
        const size_t pos = b.m_Sessions.GetPosOfIndex(s);
        QVERIFY(pos != SessionTable::npos);
        const Session* old = b.m_Sessions.GetEntryByPos(pos);
        PaperSession replacement(old->m_Title, old->m_Start, old->m_End);
        // The paper session takes the index of the plain one: the index is the first value of the record.
        std::string newRecord = TaggedRecord(EntryTable::Sessions, replacement);
        // A session that is in no table is written with index 0. The first match is the index,
        // four characters long with its bracket and quotes, and only those are replaced: for s = 3
        // the 0 becomes 3 and the rest of the record stays.
        const size_t at = newRecord.find("<\"0\"");
        QVERIFY(at != std::string::npos);
        newRecord.replace(at, 4, "<\"" + std::to_string(s) + "\"");
        ChangeBatch swap;
        // The removal must come first, as an index in use cannot be added again. Both use the same
        // position, so the order of the sessions is kept. The record of old is taken before Apply,
        // which replaces that entry.
        swap.Add(EntryChange{EntryTable::Sessions, false, s, pos, TaggedRecord(EntryTable::Sessions, *old)});
        swap.Add(EntryChange{EntryTable::Sessions, true, s, pos, newRecord});
        std::string why;
        QVERIFY2(b.Apply(swap, &why), why.c_str());
        QCOMPARE(b.m_Sessions.GetEntryByPos(pos)->GetClassNameViaObject(), std::string("PaperSession"));
    }
    const std::string bytesB = Saved(b);

    const ChangeBatch ab = Difference(a, b);
    std::string why;
    QVERIFY2(a.Apply(ab, &why), why.c_str());
    QCOMPARE(Saved(a), bytesB);
    QVERIFY(Difference(a, b).Empty());

    // By now a equals b, so the first state is loaded again from its bytes. The way back has to
    // bring in the removed track, drop the late affiliation and restore the session's class.
    ConferenceDB c;
    Load(c, bytesA);
    QVERIFY2(a.Apply(Difference(a, c), &why), why.c_str());
    QCOMPARE(Saved(a), bytesA);
}

void TestChanges::labelsAndScope()
{
    ConferenceDB db;
    BuildRichConference(db);
    const Session* s = db.m_Sessions.GetEntryByPos(0);
    QCOMPARE(FieldChangeLabel(db, EntryField::SessionStart, s->GetIndex()),
             "change of start of session '" + s->m_Title + "'");
    QCOMPARE(FieldChangeLabel(db, EntryField::ConferenceName, 0), std::string("change of name of the conference"));

    ChangeRecorder rec(db, "several");
    QVERIFY(rec.Set(EntryField::SessionStart, s->GetIndex(), 600));
    const index_t a = rec.Add(EntryTable::Affiliations, Affiliation("X", ""));
    const index_t gone = db.m_Affiliations.GetEntryByPos(0)->GetIndex();
    ChangeBatch batch = rec.Finish();
    // The scope sorts the batch by table into added, removed and changed indices and also knows
    // single fields: setting the start of a session does not touch its end.
    const ChangeScope scope = batch.Scope();
    QVERIFY(scope.Touches(EntryField::SessionStart));
    QVERIFY(!scope.Touches(EntryField::SessionEnd));
    QVERIFY(!scope.Touches(EntryTable::People));
    QVERIFY(scope.AddsOrRemoves(EntryTable::Affiliations));
    QCOMPARE(scope.tables.at(EntryTable::Affiliations).added, std::set<index_t>{a});
    QCOMPARE(scope.tables.at(EntryTable::Sessions).changed, std::set<index_t>{s->GetIndex()});
    QCOMPARE(batch.Label(), std::string("several"));
    // In the inverse the addition counts as a removal of the same index.
    QCOMPARE(batch.Inverse().Scope().tables.at(EntryTable::Affiliations).removed, std::set<index_t>{a});
    QVERIFY(gone != 0);
    // The size counts what the batch holds: the added record is in it.
    QVERIFY(batch.Bytes() >= sizeof(ChangeBatch) + 2 * sizeof(Change));
    QVERIFY(ChangeScope::Everything().Touches(EntryField::RoomName));
}

void TestChanges::droppedRecorderTakesItsChangesBack()
{
    ConferenceDB db;
    BuildRichConference(db);
    const std::string before = Saved(db);
    {
        // Finish is not called, so the end of this block takes back both accepted changes. The
        // three refused calls in between return false or 0 and leave the recorder usable.
        ChangeRecorder rec(db);
        QVERIFY(rec.Set(EntryField::ConferenceName, 0, std::string("gone again")));
        QVERIFY(rec.Add(EntryTable::Affiliations, Affiliation("X", "")) != 0);
        QVERIFY(!rec.Set(EntryField::ConferenceName, 0, 3));             // another kind
        QVERIFY(!rec.Set(EntryField::SessionTitle, 4242, std::string())); // no such entry
        // The person refers to affiliation 777, which does not exist, so no entry is made.
        QVERIFY(!rec.Add(EntryTable::People, SciPerson("", "", "", "", "", "", "", {777})));
    }
    QCOMPARE(Saved(db), before);
}

void TestChanges::modelOperationsRecordBatches()
{
    // Each operation on a recorder leaves the same bytes as on the database directly, and its batch goes back.
    ConferenceDB direct, recorded;
    BuildRichConference(direct);
    const std::string before = Saved(direct);
    Load(recorded, before);

    // Indices read from direct hold for recorded as well, because it was loaded from the same
    // bytes. They are read before the merges remove entries.
    const index_t into = direct.m_Affiliations.GetEntryByPos(0)->GetIndex();
    const index_t from = direct.m_Affiliations.GetEntryByPos(1)->GetIndex();
    const index_t person = direct.m_People.GetEntryByPos(0)->GetIndex();
    const index_t other = direct.m_People.GetEntryByPos(1)->GetIndex();
    QCOMPARE(MergeAffiliations(direct, into, {from}), 1u);
    QCOMPARE(MergePeople(direct, person, {other}), 1u);
    QVERIFY(RemoveAllButNames(direct) > 0);
    {
        AffiliationImport imp(direct);
        QVERIFY(imp.Add("Imported", "") != 0);
        // A name that is already there gives 0 and adds nothing, so the recorded run can leave
        // this call out and still reach the same bytes.
        QCOMPARE(imp.Add("Imported", ""), index_t(0));
    }

    // The same operations in the same order as above, so new entries get the same indices. All of
    // them end up in one batch, and a single inverse takes everything back.
    ChangeRecorder rec(recorded, "import of 1 affiliations");
    QCOMPARE(MergeAffiliations(rec, into, {from}), 1u);
    QCOMPARE(MergePeople(rec, person, {other}), 1u);
    QVERIFY(RemoveAllButNames(rec) > 0);
    {
        AffiliationImport imp(rec);
        QVERIFY(imp.Add("Imported", "") != 0);
    }
    const ChangeBatch batch = rec.Finish();
    QCOMPARE(Saved(recorded), Saved(direct));
    QVERIFY(recorded.Apply(batch.Inverse()));
    QCOMPARE(Saved(recorded), before);
}

// Runs the tests without an application object, as they need no event loop. The moc include below
// is required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TestChanges)
#include "tst_changes.moc"
