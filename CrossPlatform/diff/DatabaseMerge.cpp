#include "diff/DatabaseMerge.h"

#include "ConferenceDB.h"
#include "DatabaseSnapshot.h"
#include "diff/EntryFields.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

namespace {

using IndexMap = std::unordered_map<index_t, index_t>;

// One entry of a table as the merge sees it: where it comes from, its class, and a changed copy once it needs one.
struct Slot
{
    index_t index = 0; // the index it has in the result (differs from the entry's own when it was renumbered)
    const Indexable* entry = nullptr;
    const EntryClass* cls = nullptr;
    std::shared_ptr<Indexable> copy; // set once a field had to change

    const Indexable& Get() const { return copy ? *copy : *entry; }
    Indexable& Edit()
    {
        // Copies of a slot share its changed entry until one of them changes it again.
        if (!copy || copy.use_count() > 1)
            copy.reset(cls->clone(Get()));
        return *copy;
    }
};

struct Table
{
    TableEntries entries;
    std::vector<Slot> slots;
    std::unordered_map<index_t, size_t> pos; // index → slot position

    void Index()
    {
        pos.clear();
        pos.reserve(slots.size());
        for (size_t p = 0; p < slots.size(); ++p)
            pos.emplace(slots[p].index, p);
    }
    const Slot* Find(index_t i) const
    {
        auto it = pos.find(i);
        return it == pos.end() ? nullptr : &slots[it->second];
    }
};

using Tables = std::array<Table, kTableCount>;

Tables Load(const ConferenceDB& db)
{
    Tables t;
    for (TableId id : kAllTables) {
        Table& tab = t[static_cast<int>(id)];
        tab.entries = GetTableEntries(db, id);
        tab.slots.reserve(tab.entries.entries.size());
        for (size_t p = 0; p < tab.entries.entries.size(); ++p)
            tab.slots.push_back(
                Slot{tab.entries.entries[p]->GetIndex(), tab.entries.entries[p], tab.entries.classes[p], {}});
        tab.Index();
    }
    return t;
}

bool SameEntry(const Slot& a, const Slot& b)
{
    if (a.cls != b.cls)
        return false;
    for (const FieldSpec& f : a.cls->fields)
        if (!f.equal(a.Get(), b.Get()))
            return false;
    return true;
}

using IndexSet = std::unordered_set<index_t>;

IndexSet SetOf(const std::vector<index_t>& v)
{
    return IndexSet(v.begin(), v.end());
}

bool HasDuplicates(const std::vector<index_t>& v)
{
    return SetOf(v).size() != v.size();
}

std::vector<index_t> Restricted(const std::vector<index_t>& v, const IndexSet& keep)
{
    std::vector<index_t> out;
    for (index_t x : v)
        if (keep.count(x))
            out.push_back(x);
    return out;
}

// `x` without what `y` removed from `base`, with what `y` added placed after its predecessor in `y` (after what
// `x` itself added there: each side's additions stay together). Linear: a list may be long.
std::vector<index_t> ApplyListChanges(const std::vector<index_t>& base, const std::vector<index_t>& x,
                                      const std::vector<index_t>& y)
{
    const IndexSet inBase = SetOf(base), inY = SetOf(y);
    std::vector<index_t> kept;
    for (index_t e : x)
        if (!(inBase.count(e) && !inY.count(e)))
            kept.push_back(e);
    IndexSet present(kept.begin(), kept.end());
    // What `y` added, grouped by the nearest member before it that the result holds (0: none, the front).
    constexpr index_t kFront = 0;
    std::unordered_map<index_t, std::vector<index_t>> after;
    index_t anchor = kFront;
    for (index_t e : y) {
        if (!inBase.count(e) && !present.count(e)) {
            after[anchor].push_back(e);
            present.insert(e);
            continue; // the next addition follows this one, in the same group
        }
        if (present.count(e))
            anchor = e;
    }
    std::vector<index_t> out;
    out.reserve(present.size());
    const std::vector<index_t>* pending = after.count(kFront) ? &after[kFront] : nullptr;
    for (index_t e : kept) {
        const bool ownAddition = !inBase.count(e) && !inY.count(e);
        if (!ownAddition && pending) {
            out.insert(out.end(), pending->begin(), pending->end());
            pending = nullptr;
        }
        out.push_back(e);
        if (!ownAddition) {
            auto it = after.find(e);
            pending = it == after.end() ? nullptr : &it->second;
        }
    }
    if (pending)
        out.insert(out.end(), pending->begin(), pending->end());
    return out;
}

// Three-way merge of an ordered list of references without repeated members. False when both sides reordered
// the members they share differently; `out` then keeps the preferred side's order.
bool MergeList(const std::vector<index_t>& b, const std::vector<index_t>& o, const std::vector<index_t>& t,
               bool preferTheirs, std::vector<index_t>& out)
{
    const IndexSet inO = SetOf(o), inT = SetOf(t);
    IndexSet common;
    for (index_t e : b)
        if (inO.count(e) && inT.count(e))
            common.insert(e);
    const auto cb = Restricted(b, common), co = Restricted(o, common), ct = Restricted(t, common);
    const bool orderConflict = co != cb && ct != cb && co != ct;
    const bool theirsOrder = (co == cb && ct != cb) || (orderConflict && preferTheirs);
    out = theirsOrder ? ApplyListChanges(b, t, o) : ApplyListChanges(b, o, t);
    return !orderConflict;
}

class Merger
{
public:
    Merger(const ConferenceDB& base, const ConferenceDB& ours, const ConferenceDB& theirs, MergePrefer prefer)
        : m_BaseDb(base), m_OursDb(ours), m_TheirsDb(theirs), m_PreferTheirs(prefer == MergePrefer::Theirs),
          m_Base(Load(base)), m_Ours(Load(ours)), m_Theirs(Load(theirs))
    {
    }

    MergeResult Run();

private:
    Table& Of(Tables& t, TableId id) { return t[static_cast<int>(id)]; }
    std::string Who(TableId t, const Slot& s, const ConferenceDB& db) const
    {
        return std::string(EntryWord(t)) + " '" + EntryDisplayName(db, t, *s.entry) + "' (#" + std::to_string(s.index) +
               ")";
    }
    const char* Kept() const { return m_PreferTheirs ? "kept theirs" : "kept ours"; }

    void RenumberTheirs();
    void MapReferences(Slot& s, const std::array<IndexMap, kTableCount>& maps);
    void MergeTable(TableId t);
    Slot MergeEntry(TableId t, const Slot& b, const Slot& o, const Slot& th);
    void RepairReferences();
    void RepairFloors();
    std::string Serialize();
    void MergeGeneral(ConferenceDB& out);

    const ConferenceDB& m_BaseDb;
    const ConferenceDB& m_OursDb;
    const ConferenceDB& m_TheirsDb;
    bool m_PreferTheirs;
    Tables m_Base, m_Ours, m_Theirs, m_Result;
    std::array<unsigned int, kTableCount> m_Counter{};
    MergeResult m_Out;
};

void Merger::MapReferences(Slot& s, const std::array<IndexMap, kTableCount>& maps)
{
    for (const FieldSpec& f : s.cls->fields) {
        if (f.kind != FieldKind::Reference && f.kind != FieldKind::ReferenceList)
            continue;
        const IndexMap& m = maps[static_cast<int>(f.target)];
        if (m.empty())
            continue;
        DiffValue v = f.get(s.Get());
        bool changed = false;
        auto map = [&](index_t& x) {
            if (auto it = m.find(x); it != m.end()) {
                x = it->second;
                changed = true;
            }
        };
        if (f.kind == FieldKind::Reference) {
            index_t x = static_cast<index_t>(v.number);
            map(x);
            v.number = x;
        } else {
            for (index_t& x : v.refs)
                map(x);
        }
        if (changed)
            f.set(s.Edit(), v);
    }
}

// Entries both sides added under the same index: the one of theirs gets a new index above both counters. Tables
// go in the order of their references (a room names a building, a talk its speakers and paper, ...), so that
// whether two added entries are the same is judged after the entries they name were renumbered.
void Merger::RenumberTheirs()
{
    const TableId order[] = {TableId::Buildings, TableId::Affiliations, TableId::Rooms,
                             TableId::People,    TableId::Publications, TableId::Talks,
                             TableId::Sessions,  TableId::Tracks,       TableId::Days};
    std::array<IndexMap, kTableCount> maps;
    for (TableId id : order) {
        const int k = static_cast<int>(id);
        Table& th = m_Theirs[k];
        m_Counter[k] = std::max(m_Ours[k].entries.counter, th.entries.counter);
        bool any = false;
        for (Slot& s : th.slots) {
            MapReferences(s, maps);
            const Slot* o = m_Ours[k].Find(s.index);
            if (m_Base[k].Find(s.index) || !o || SameEntry(*o, s))
                continue;
            const index_t fresh = ++m_Counter[k];
            m_Out.renumbered.push_back(Who(id, s, m_TheirsDb) + " of theirs is now #" + std::to_string(fresh));
            maps[k].emplace(s.index, fresh);
            s.index = fresh;
            any = true;
        }
        if (any)
            th.Index();
    }
}

Slot Merger::MergeEntry(TableId t, const Slot& b, const Slot& o, const Slot& th)
{
    if (SameEntry(o, th) || SameEntry(b, th))
        return o;
    if (SameEntry(b, o))
        return th;
    // The class: taken from the side that changed it.
    const bool classFromTheirs = o.cls == th.cls   ? false
                                 : o.cls == b.cls  ? true
                                 : th.cls == b.cls ? false
                                                   : m_PreferTheirs;
    if (o.cls != th.cls && o.cls != b.cls && th.cls != b.cls)
        m_Out.conflicts.push_back(Who(t, o, m_OursDb) + ": kind: ours " + o.cls->tag + ", theirs " + th.cls->tag +
                                  "; " + Kept());
    Slot r = classFromTheirs ? th : o;
    r.index = o.index;
    for (const FieldSpec& f : r.cls->fields) {
        const FieldSpec* fb = b.cls->Find(f.name);
        const FieldSpec* fo = o.cls->Find(f.name);
        const FieldSpec* ft = th.cls->Find(f.name);
        if (!fb || !fo || !ft)
            continue; // a field of one class only comes with that class
        const DiffValue vb = fb->get(b.Get()), vo = fo->get(o.Get()), vt = ft->get(th.Get());
        const DiffValue* want = nullptr;
        DiffValue merged;
        if (vo == vt || vt == vb) {
            want = &vo;
        } else if (vo == vb) {
            want = &vt;
        } else if (f.kind == FieldKind::ReferenceList && !HasDuplicates(vb.refs) && !HasDuplicates(vo.refs) &&
                   !HasDuplicates(vt.refs)) {
            merged = vo;
            if (!MergeList(vb.refs, vo.refs, vt.refs, m_PreferTheirs, merged.refs))
                m_Out.conflicts.push_back(Who(t, o, m_OursDb) + ": " + f.name + " reordered differently: ours " +
                                          ValueText(m_OursDb, vo, f.target) + ", theirs " +
                                          ValueText(m_TheirsDb, vt, f.target) + "; kept the order of " +
                                          (m_PreferTheirs ? "theirs" : "ours"));
            want = &merged;
        } else {
            m_Out.conflicts.push_back(Who(t, o, m_OursDb) + ": " + f.name + ": ours " +
                                      ValueText(m_OursDb, vo, f.target) + ", theirs " +
                                      ValueText(m_TheirsDb, vt, f.target) + "; " + Kept());
            want = m_PreferTheirs ? &vt : &vo;
        }
        if (!(f.get(r.Get()) == *want))
            f.set(r.Edit(), *want);
    }
    return r;
}

void Merger::MergeTable(TableId t)
{
    const int k = static_cast<int>(t);
    const Table &b = m_Base[k], &o = m_Ours[k], &th = m_Theirs[k];
    Table& r = m_Result[k];
    r.entries.table = t;
    for (const Slot& so : o.slots) {
        const Slot* sb = b.Find(so.index);
        const Slot* st = th.Find(so.index);
        if (sb && st) {
            r.slots.push_back(MergeEntry(t, *sb, so, *st));
        } else if (sb) { // theirs removed it
            if (SameEntry(*sb, so))
                continue;
            m_Out.conflicts.push_back(Who(t, so, m_OursDb) + ": changed by ours, removed by theirs; " +
                                      (m_PreferTheirs ? "removed" : "kept"));
            if (!m_PreferTheirs)
                r.slots.push_back(so);
        } else {
            r.slots.push_back(so); // added by ours, or by both alike
        }
    }
    for (const Slot& st : th.slots) {
        if (o.Find(st.index))
            continue;
        const Slot* sb = b.Find(st.index);
        if (!sb) {
            r.slots.push_back(st); // added by theirs
        } else if (!SameEntry(*sb, st)) {
            m_Out.conflicts.push_back(Who(t, st, m_TheirsDb) + ": removed by ours, changed by theirs; " +
                                      (m_PreferTheirs ? "kept" : "removed"));
            if (m_PreferTheirs)
                r.slots.push_back(st);
        }
    }
    r.Index();
}

// A reference to an entry that one side removed while the other still refers to it. When the kept side removed
// it, the reference goes (where the field allows none); otherwise the entry comes back, from the side that kept it.
void Merger::RepairReferences()
{
    for (bool again = true; again;) {
        again = false;
        for (TableId id : kAllTables) {
            Table& r = m_Result[static_cast<int>(id)];
            for (size_t p = 0; p < r.slots.size(); ++p) {
                for (const FieldSpec& f : r.slots[p].cls->fields) {
                    if (f.kind != FieldKind::Reference && f.kind != FieldKind::ReferenceList)
                        continue;
                    const int tk = static_cast<int>(f.target);
                    Table& target = m_Result[tk];
                    DiffValue v = f.get(r.slots[p].Get());
                    std::vector<index_t> refs =
                        f.kind == FieldKind::Reference ? std::vector<index_t>{static_cast<index_t>(v.number)} : v.refs;
                    std::vector<index_t> keep;
                    bool dropped = false;
                    for (index_t x : refs) {
                        if (x == 0 || target.Find(x)) {
                            keep.push_back(x);
                            continue;
                        }
                        const Slot* fromOurs = m_Ours[tk].Find(x);
                        const Slot* fromTheirs = m_Theirs[tk].Find(x);
                        // Named by no version: the side it came from held it so, where its class lets a
                        // reference dangle (a tutorial's organizers); the merge removed nothing here.
                        if (!fromOurs && !fromTheirs && !m_Base[tk].Find(x)) {
                            keep.push_back(x);
                            continue;
                        }
                        const bool keptSideRemoved = !(m_PreferTheirs ? fromTheirs : fromOurs);
                        const bool mayDrop =
                            f.kind == FieldKind::ReferenceList || ReferenceMayBeNone(r.slots[p].cls->tag, f);
                        const Slot* restore =
                            m_PreferTheirs ? (fromTheirs ? fromTheirs : fromOurs) : (fromOurs ? fromOurs : fromTheirs);
                        if (!restore)
                            restore = m_Base[tk].Find(x);
                        const std::string what = Who(id, r.slots[p], m_OursDb) + ": " + f.name + " names " +
                                                 EntryWord(f.target) + " #" + std::to_string(x) + ", which " +
                                                 (fromOurs ? "theirs" : "ours") + " removed; ";
                        if ((keptSideRemoved && mayDrop) || !restore) {
                            m_Out.conflicts.push_back(what + "reference dropped");
                            dropped = true;
                            if (f.kind == FieldKind::Reference)
                                keep.push_back(0);
                            continue;
                        }
                        m_Out.conflicts.push_back(what + "entry kept");
                        target.slots.push_back(*restore);
                        target.Index();
                        keep.push_back(x);
                        again = true;
                    }
                    if (!dropped)
                        continue;
                    if (f.kind == FieldKind::Reference)
                        v.number = keep.front();
                    else
                        v.refs = keep;
                    f.set(r.slots[p].Edit(), v);
                }
            }
        }
    }
}

void Merger::MergeGeneral(ConferenceDB& out)
{
    for (const GeneralField& g : GeneralFields()) {
        const DiffValue vb = g.get(m_BaseDb), vo = g.get(m_OursDb), vt = g.get(m_TheirsDb);
        const DiffValue* want = &vo;
        if (vo == vb)
            want = &vt;
        else if (!(vt == vb) && !(vo == vt)) {
            m_Out.conflicts.push_back(std::string("Conference: ") + g.name + ": ours " +
                                      ValueText(m_OursDb, vo, TableId::Days) + ", theirs " +
                                      ValueText(m_TheirsDb, vt, TableId::Days) + "; " + Kept());
            if (m_PreferTheirs)
                want = &vt;
        }
        g.set(out, *want);
    }
}

// The merged database's record: the general fields, then every table as its factory writes it.
std::string Merger::Serialize()
{
    ConferenceDB general;
    MergeGeneral(general);
    std::string s = "<";
    Serializable::AddSerialization(s, general.m_Version);
    Serializable::AddSerialization(s, general.m_Name);
    Serializable::AddSerialization(s, general.m_ShortName);
    Serializable::AddSerialization(s, general.m_ContactEmail);
    Serializable::AddSerialization(s, general.m_WebpageURL);
    Serializable::AddSerialization(s, general.m_NewsURL);
    Serializable::AddSerialization(s, general.m_TwitterTag);
    Serializable::AddSerialization(s, general.m_bSessionMails);
    std::string entry;
    for (TableId id : kAllTables) {
        const int k = static_cast<int>(id);
        const Table& r = m_Result[k];
        s += " <";
        IndexGenerator(m_Counter[k]).Serialize(s);
        Serializable::AddSerialization(s, static_cast<unsigned long>(r.slots.size()));
        for (const Slot& slot : r.slots) {
            if (slot.index == slot.entry->GetIndex()) {
                slot.cls->serialize(s, slot.Get());
                continue;
            }
            // A renumbered entry: its record starts with its own index, which is replaced.
            entry.clear();
            slot.cls->serialize(entry, slot.Get());
            std::string own = "<";
            Serializable::AddSerialization(own, slot.entry->GetIndex());
            std::string fresh = "<";
            Serializable::AddSerialization(fresh, slot.index);
            const size_t at = entry.find(own);
            entry.replace(at, own.size(), fresh);
            s += " " + entry;
        }
        Serializable::EndSerialization(s);
    }
    Serializable::EndSerialization(s);
    return s;
}

// A room on a floor that the merged building no longer has (one side removed the floor, the other put a room on
// it): the room goes to the building's top floor, where its pin can be moved.
void Merger::RepairFloors()
{
    const Table& buildings = m_Result[static_cast<int>(TableId::Buildings)];
    for (Slot& s : m_Result[static_cast<int>(TableId::Rooms)].slots) {
        const auto& room = static_cast<const Room&>(s.Get());
        const Slot* b = buildings.Find(room.m_Building);
        if (!b)
            continue;
        const size_t floors = static_cast<const Building&>(b->Get()).m_Floorplans.size();
        if (floors == 0 || room.m_Floor < floors)
            continue;
        m_Out.conflicts.push_back(Who(TableId::Rooms, s, m_OursDb) + ": floor " + std::to_string(room.m_Floor) +
                                  " is gone from its building; moved to floor " + std::to_string(floors - 1));
        static_cast<Room&>(s.Edit()).m_Floor = floors - 1;
    }
}

MergeResult Merger::Run()
{
    RenumberTheirs();
    for (TableId id : kAllTables) {
        const int k = static_cast<int>(id);
        m_Counter[k] = std::max({m_Counter[k], m_Ours[k].entries.counter, m_Theirs[k].entries.counter});
        MergeTable(id);
    }
    RepairReferences();
    RepairFloors();
    m_Out.merged = LoadSnapshot(Serialize());
    if (!m_Out.merged)
        m_Out.error = "the merged database does not validate";
    return std::move(m_Out);
}

} // namespace

MergeResult MergeDatabases(const ConferenceDB& base, const ConferenceDB& ours, const ConferenceDB& theirs,
                           MergePrefer prefer)
{
    return Merger(base, ours, theirs, prefer).Run();
}
