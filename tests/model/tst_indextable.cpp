// The owning table of indexed entries: issuing indices, lookup, removal, cleanup and the table record.
#include "Indexable.h"

#include <QProcess>
#include <QtTest>

#include <cstring>
#include <map>

namespace {

// Reference counts of the test entries, set by each test; entries not listed count 0.
std::map<index_t, unsigned int> g_Refs;

// A small Indexable with one string and one list. Its record holds the index, the name, the list
// length and the list items, so index 5, name "a" and an empty list are written as <"5" "a" "0">.
// Reading must follow the same order.
struct Entry : Indexable {
    std::string name;
    std::vector<unsigned int> list;
    Entry() = default;
    Entry(std::string n, std::vector<unsigned int> l = {}) : name(std::move(n)), list(std::move(l)) {}
    explicit Entry(std::istream& is) { m_bOK = Entry::DeserializeValues(is); }
    void SerializeValues(std::string& s) const override
    {
        Indexable::SerializeValues(s);
        AddSerialization(s, name);
        AddSerialization(s, list);
    }
    bool DeserializeValues(std::istream& is) override
    {
        // Reading stops at the first field that fails, and the fields before it have already been
        // changed by then. Callers must therefore look at the result, which the stream constructor
        // keeps in m_bOK.
        return Indexable::DeserializeValues(is) && DeserializeValue(is, name) && DeserializeVector(is, list);
    }
    bool Validate(const ConferenceDB*) const override { return true; }
    // The count is looked up by index in g_Refs and the database argument is ignored, which is why
    // the tests can pass a null pointer for it.
    unsigned int GetReferenceCount(const ConferenceDB*) const override
    {
        auto it = g_Refs.find(GetIndex());
        return it == g_Refs.end() ? 0 : it->second;
    }
    virtual std::string GetClassNameViaObject() const { return "Entry"; }
    // Equal for AddUniqueEntry: same name and same list, whatever the concrete class.
    bool IsUniqueEqual(const Entry& o) const { return name == o.name && list == o.list; }
};

// A derived entry with one more field, used to show that the table keeps and restores the concrete
// class of what it stores.
struct Special : Entry {
    int extra = 0;
    using Entry::Entry;
    Special(std::string n, int x) : Entry(std::move(n)), extra(x) {}
    // Builds on the default Entry and not on Entry(is), because Special::DeserializeValues reads
    // the Entry fields itself; otherwise they would be read from the stream twice.
    explicit Special(std::istream& is) { m_bOK = Special::DeserializeValues(is); }
    void SerializeValues(std::string& s) const override
    {
        Entry::SerializeValues(s);
        AddSerialization(s, extra);
    }
    bool DeserializeValues(std::istream& is) override
    {
        return Entry::DeserializeValues(is) && DeserializeValue(is, extra);
    }
    // The tag differs from the C++ class name, so the two cannot be mixed up unnoticed: a file
    // that says "Special" is refused.
    std::string GetClassNameViaObject() const override { return "Special/Kind"; }
};

// Tells the table how to write and read entries of different classes: a tag comes first, then the
// record. Deserialize compares the tag exactly, including case, and returns a new object that the
// caller owns, or null.
struct EntryFac {
    static void Serialize(std::string& s, const Entry* e)
    {
        Serializable::AddSerialization(s, e->GetClassNameViaObject());
        e->Serialize(s);
    }
    static Entry* Deserialize(std::istream& is)
    {
        std::string tag;
        if (!Serializable::DeserializeValue(is, tag))
            return nullptr;
        Entry* e = nullptr;
        if (tag == "Entry")
            e = new Entry(is);
        else if (tag == "Special/Kind")
            e = new Special(is);
        else
            return nullptr;
        // The object exists even if its record was bad. It is deleted here, so the table never
        // receives a half-read entry.
        if (!e->m_bOK) {
            delete e;
            return nullptr;
        }
        return e;
    }
};

using Table = IndexTable<Entry, EntryFac>;

std::string Save(const Table& t)
{
    std::string s;
    std::ostringstream os;
    t.Serialize(os);
    return os.str();
}

// Returns false if the text is malformed. Entries read before the fault remain in the table.
bool Load(Table& t, const std::string& text)
{
    MemoryInStream is(text);
    return t.DeserializeValues(is);
}

std::vector<index_t> Indices(const Table& t)
{
    std::vector<index_t> v;
    for (size_t p = 0; p < t.GetEntryCount(); ++p)
        v.push_back(t.GetEntryByPos(p)->GetIndex());
    return v;
}

} // namespace

// Entries go in through AddEntry or hand-written table text, and the checks go by index, by
// position or by the saved text. Most tests need no ConferenceDB, since the entries take their
// reference counts from g_Refs.
class TestIndexTable : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before each test function, so counts set by one test cannot leak into the
    // next.
    void init() { g_Refs.clear(); }

    void issuesIndicesOnce()
    {
        Table t;
        // A saved table is the generator's record with the last issued index, then the number of
        // entries, then the entries. Both numbers are 0 here.
        QCOMPARE(Save(t), std::string("<<\"0\"> \"0\">"));
        Entry a("a");
        QCOMPARE(t.AddEntry(a), index_t(1));
        QCOMPARE(a.GetIndex(), index_t(1)); // the caller's object learns its index
        Special b("b", 5);
        QCOMPARE(t.AddEntry(b), index_t(2));
        QCOMPARE(t.GetEntryByIndex(2)->GetIndex(), index_t(2));
        QVERIFY(t.GetEntryByIndex(2) != &b); // the table holds its own copy
        // The cast succeeds only if the copy is still a Special; a copy cut down to Entry would
        // give a null pointer.
        QCOMPARE(dynamic_cast<Special*>(t.GetEntryByIndex(2))->extra, 5);
        t.RemoveEntry(2);
        Entry c("c");
        QCOMPARE(t.AddEntry(c), index_t(3)); // removed indices are never issued again
        QCOMPARE(Indices(t), (std::vector<index_t>{1, 3}));
        QCOMPARE(t.GetGenerator().GetLast(), 3u);
    }

    void lookupByIndex()
    {
        Table t;
        QVERIFY(t.GetEntryByIndex(0) == nullptr);
        Entry e("x");
        // The same object can be added repeatedly: each call stores another copy under a new
        // index, here 1 to 5.
        for (int i = 0; i < 5; ++i)
            t.AddEntry(e);
        QVERIFY(t.GetEntryByIndex(0) == nullptr); // 0 names no entry, even in a filled table
        QVERIFY(t.GetEntryByIndex(6) == nullptr);
        t.RemoveEntry(3);
        t.RemoveEntry(3); // a second removal finds nothing and changes nothing
        QVERIFY(t.GetEntryByIndex(3) == nullptr);
        QCOMPARE(t.GetEntryByIndex(4)->GetIndex(), index_t(4));
        QCOMPARE(Indices(t), (std::vector<index_t>{1, 2, 4, 5}));
    }

    // Tables read from hand-made files may hold indices out of order or twice; lookup still finds the first
    // entry with the index, in table order, as a scan would.
    void lookupInUnorderedTable()
    {
        Table t;
        // The entries have the indices 5, 2, 5 and 9 in this order, and the generator stands at 9.
        // A lookup that relied on ascending indices could miss some of them.
        QVERIFY(Load(t, "<<\"9\"> \"4\" \"Entry\" <\"5\" \"a\" \"0\"> \"Entry\" <\"2\" \"b\" \"0\"> \"Entry\" <\"5\" \"c\" \"0\">"
                        " \"Entry\" <\"9\" \"d\" \"0\">>"));
        QCOMPARE(t.GetEntryByIndex(5)->name, std::string("a"));
        QCOMPARE(t.GetEntryByIndex(2)->name, std::string("b"));
        QVERIFY(t.GetEntryByIndex(3) == nullptr);
        // Only the first entry with index 5 goes, so the next lookup finds the second one, "c".
        t.RemoveEntry(5);
        QCOMPARE(t.GetEntryByIndex(5)->name, std::string("c"));
        Entry e("e");
        // The new index is the generator's last one plus one: 9 + 1 = 10.
        QCOMPARE(t.AddEntry(e), index_t(10));
        QCOMPARE(t.GetEntryByIndex(10)->name, std::string("e"));
        QCOMPARE(t.GetEntryByIndex(9)->name, std::string("d"));
    }

    void addUniqueEntry()
    {
        Table t;
        Entry a("track", {1, 2});
        t.AddEntry(a);
        Special other("other", 1);
        t.AddEntry(other);

        Special same("track", 9); // equal by name and list; the concrete class does not matter
        same.list = {1, 2};
        QCOMPARE(t.AddUniqueEntry(same), index_t(1));
        QCOMPARE(same.GetIndex(), index_t(0)); // not added, so no index written back
        QCOMPARE(t.GetEntryCount(), size_t(2));

        // The same numbers in another order make a different list, so this entry is added.
        Entry reordered("track", {2, 1});
        QCOMPARE(t.AddUniqueEntry(reordered), index_t(3));
        QCOMPARE(reordered.GetIndex(), index_t(3));
        QCOMPARE(t.GetEntryCount(), size_t(3));
    }

    void removeUnusedEntries()
    {
        Table t;
        Entry e("x");
        for (int i = 0; i < 6; ++i)
            t.AddEntry(e);
        QCOMPARE(t.RemoveUnusedEntries(nullptr), 6u); // everything unreferenced: the table empties
        QCOMPARE(t.GetEntryCount(), size_t(0));
        QCOMPARE(t.GetGenerator().GetLast(), 6u); // the counter stays
        QCOMPARE(t.RemoveUnusedEntries(nullptr), 0u);

        for (int i = 0; i < 6; ++i)
            t.AddEntry(e); // 7 .. 12
        // Entries 7, 10 and 11 are not listed and count 0, so three are removed while 8, 9 and 12
        // stay.
        g_Refs = {{8, 1}, {9, 3}, {12, 1}};
        QCOMPARE(t.RemoveUnusedEntries(nullptr), 3u);
        QCOMPARE(Indices(t), (std::vector<index_t>{8, 9, 12}));
        QCOMPARE(t.GetEntryByIndex(12)->GetIndex(), index_t(12));
        QVERIFY(t.GetEntryByIndex(10) == nullptr);
    }

    void roundTrip()
    {
        Table t;
        Entry a("Zürich \"main\"", {3, 1});
        Special b("b\\", -4);
        Entry c("c");
        t.AddEntry(a);
        t.AddEntry(b);
        t.AddEntry(c);
        // With entry 1 gone, the count 2 differs from the last index 3, and positions no longer
        // line up with indices.
        t.RemoveEntry(1);
        const std::string saved = Save(t);
        QCOMPARE(saved, std::string("<<\"3\"> \"2\" \"Special/Kind\" <\"2\" \"b\\\\\" \"0\" \"-4\"> \"Entry\" <\"3\" \"c\" \"0\">>"));
        Table r;
        QVERIFY(Load(r, saved));
        QCOMPARE(Indices(r), (std::vector<index_t>{2, 3}));
        QCOMPARE(r.GetGenerator().GetLast(), 3u);
        QCOMPARE(Save(r), saved);
        Entry d("d");
        QCOMPARE(r.AddEntry(d), index_t(4)); // the counter came from the file, not from the entries
    }

    void readFailures_data()
    {
        // entriesKept is the number of complete entries that stand before the fault in the text.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("entriesKept");
        QTest::newRow("count larger than entries") << QByteArray("<<\"1\"> \"2\" \"Entry\" <\"1\" \"a\" \"0\">>") << 1;
        QTest::newRow("unknown tag") << QByteArray("<<\"1\"> \"1\" \"Special\" <\"1\" \"a\" \"0\" \"1\">>") << 0;
        QTest::newRow("tag case differs") << QByteArray("<<\"1\"> \"1\" \"entry\" <\"1\" \"a\" \"0\">>") << 0;
        // The second record ends inside its name, so only the first entry is kept.
        QTest::newRow("entry field cut off") << QByteArray("<<\"2\"> \"2\" \"Entry\" <\"1\" \"a\" \"0\"> \"Entry\" <\"2\" \"b")
                                             << 1;
        QTest::newRow("bad generator") << QByteArray("<<\"x\"> \"0\">") << 0;
        QTest::newRow("bad count") << QByteArray("<<\"1\"> \"-1\">") << 0;
        // The count is the largest 64-bit value. Making room for that many entries up front would
        // fail before the one real entry was read, yet that entry is expected in the table.
        QTest::newRow("huge count") << QByteArray("<<\"1\"> \"18446744073709551615\" \"Entry\" <\"1\" \"a\" \"0\">>") << 1;
    }
    void readFailures()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, entriesKept);
        Table t;
        QVERIFY(!Load(t, text.toStdString()));
        QCOMPARE(int(t.GetEntryCount()), entriesKept); // entries read before the failure stay owned by the table
    }

    void exhaustedCounter()
    {
        Table t;
        // 4294967295 is the largest 32-bit unsigned value, so one more would wrap to 0. AddEntry
        // has to refuse: it returns 0, stores nothing and leaves the caller's index alone.
        QVERIFY(Load(t, "<<\"4294967295\"> \"0\">"));
        Entry e("x");
        QCOMPARE(t.AddEntry(e), index_t(0)); // never wraps around to the "no entry" index
        QCOMPARE(t.GetEntryCount(), size_t(0));
        QCOMPARE(e.GetIndex(), index_t(0));
    }

    void generatorFromRange()
    {
        std::vector<Entry*> none;
        QCOMPARE(IndexGenerator(none.begin(), none.end()).GetLast(), 0u);
        Table t;
        QVERIFY(Load(t, "<<\"9\"> \"3\" \"Entry\" <\"4\" \"a\" \"0\"> \"Entry\" <\"7\" \"b\" \"0\"> \"Entry\" <\"2\" \"c\" \"0\">>"));
        // The range constructor takes the highest index found, 7 of 4, 7 and 2, and not the 9 that
        // the table's own generator read from the text.
        QCOMPARE(IndexGenerator(t.Entries().begin(), t.Entries().end()).GetLast(), 7u);
        MemoryInStream is("<\"12\">");
        IndexGenerator g(is);
        QVERIFY(g.m_bOK);
        QCOMPARE(g.GetLast(), 12u);
    }

    // A position outside the table is a programming error: the program stops with a message that names the
    // condition, the function and the unit.
    void positionOutOfRangeIsFatal()
    {
        QProcess p;
        // The failing call ends its process, so the test starts its own executable again with a
        // switch that main recognises.
        p.start(QCoreApplication::applicationFilePath(), {"--out-of-range-child"});
        QVERIFY(p.waitForFinished(60000));
        // How a fatal stop appears depends on the platform, so either a crash or a nonzero exit
        // code is accepted.
        QVERIFY(p.exitStatus() == QProcess::CrashExit || p.exitCode() != 0);
        const QByteArray err = p.readAllStandardError();
        QVERIFY2(err.contains("\"pos < db.size()\" in \"GetEntryByPos\" of CrossPlatform/Indexable"),
                 err.constData());
    }
};

int main(int argc, char** argv)
{
    // The child branch runs before any test is started. It returns 0 only if the call below did
    // not stop the program, and the parent then reports a failure.
    if (argc == 2 && std::strcmp(argv[1], "--out-of-range-child") == 0) {
        Table t;
        Entry e("x");
        t.AddEntry(e);
        // The table holds one entry, so position 1 is the first invalid one.
        t.GetEntryByPos(1);
        return 0;
    }
    // The application object must exist before the tests run, because positionOutOfRangeIsFatal
    // asks it for the path of the executable and starts a process.
    QCoreApplication app(argc, argv);
    TestIndexTable t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_indextable.moc"
