#include "tabs/SessionsTab.h"

#include "ConferenceDB.h"
#include "EditorContext.h"
#include "PlenaraAssert.h"
#include "Prompts.h"
#include "QElemList.h"
#include "Utf8.h"
#include "schedule/NewSession.h"
#include "tabs/TableRows.h"
#include "tabs/TalksTab.h"
#include "ui_SessionsTab.h"

#include <QComboBox>
#include <QDate>
#include <QLocale>
#include <QStandardItemModel>
#include <QTime>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <unordered_map>
#include <utility>

QString SessionTimeText(int minutes)
{
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

std::string TalkDisplayTitle(const Talk* t, const ConferenceDB* db)
{
    if (auto* pt = dynamic_cast<const PaperTalk*>(t); pt && pt->m_Title.empty() && pt->m_Paper != 0)
        if (const SciWork* paper = db->m_Publications.GetEntryByIndex(pt->m_Paper))
            return paper->m_Title;
    return t->m_Title;
}

namespace {
bool IsOrganizedKind(const std::string& tag)
{
    return tag == "OrganizedSession" || tag == "Tutorial" || tag == "Panel";
}

bool HasTypeText(const std::string& tag)
{
    return tag == "OrganizedSession" || tag == "Session";
}

// A day as the Days tab writes it.
std::string DayText(const WorkDay& d)
{
    return ToUtf8(QLocale().toString(QDate(d.m_Year, static_cast<int>(d.m_Month), static_cast<int>(d.m_Day)),
                                     QStringLiteral("ddd MMMM d yyyy")));
}

// What a session's row needs besides the session: the days that hold it through their tracks, as text, and the
// rooms' "Room, Building". Made once per refill of the rows (each day's and room's text once), or for one session.
struct SessionPlaces
{
    std::unordered_map<index_t, std::vector<std::string>> days;
    std::unordered_map<index_t, std::string> rooms;

    SessionPlaces(const ConferenceDB& db, index_t only = 0)
    {
        for (const WorkDay* d : db.m_Days.Entries()) {
            std::string text;
            for (index_t t : d->m_Tracks)
                if (const Track* track = db.m_Tracks.GetEntryByIndex(t))
                    for (index_t s : track->m_Sessions) {
                        if (only != 0 && s != only)
                            continue;
                        if (text.empty())
                            text = DayText(*d);
                        std::vector<std::string>& of = days[s];
                        if (std::find(of.begin(), of.end(), text) == of.end())
                            of.push_back(text);
                    }
        }
        for (const Room* r : db.m_Rooms.Entries()) {
            const Building* b = db.m_Buildings.GetEntryByIndex(r->m_Building);
            rooms.emplace(r->GetIndex(), b ? r->m_Name + ", " + b->m_Name : r->m_Name);
        }
    }

    // A session's row tells apart sessions of one title by where and when they are: its days, its time and its
    // rooms, one a line. The filter matches them too.
    std::string Detail(const Session& s) const
    {
        std::string out;
        if (auto it = days.find(s.GetIndex()); it == days.end())
            out = "On no day";
        else
            for (size_t k = 0; k < it->second.size(); ++k)
                out += (k ? ", " : "") + it->second[k];
        const auto clock = [&out](int m) {
            char buf[8];
            if (m < 0 || m > 24 * 60)
                out += "--:--";
            else {
                std::snprintf(buf, sizeof buf, "%02d:%02d", m / 60, m % 60);
                out += buf;
            }
        };
        out += '\n';
        clock(s.m_Start);
        out += "\xE2\x80\x93"; // en dash
        clock(s.m_End);
        out += '\n';
        size_t shown = 0;
        for (index_t r : s.m_Rooms)
            if (auto it = rooms.find(r); it != rooms.end())
                out += (shown++ ? "; " : "") + it->second;
        if (shown == 0)
            out += "No room";
        return out;
    }
};

// The text of a session's row, "PaperSession: New".
std::string SessionRowText(const Session* s)
{
    return s->m_Type + ": " + s->m_Title;
}

// Whether `text` is the row text of `s`, without building that text.
bool ReadsAs(std::string_view text, const Session& s)
{
    return text.size() == s.m_Type.size() + 2 + s.m_Title.size() && text.starts_with(s.m_Type) &&
           text.substr(s.m_Type.size(), 2) == ": " && text.ends_with(s.m_Title);
}

// Whether a talk of the session starts before it or ends after it, so that UpdateStartEnd widens its times.
bool TalksOutside(const ConferenceDB& db, const Session& s)
{
    const std::vector<index_t>* talks = s.GetTalkList();
    if (!talks)
        return false;
    for (index_t i : *talks)
        if (const Talk* t = db.m_Talks.GetEntryByIndex(i); t && (t->m_Start < s.m_Start || t->m_End > s.m_End))
            return true;
    return false;
}

// A talk row of a member list: "Opening - 9:00 - 9:20".
std::string TalkRowText(const Talk* t, const ConferenceDB* db)
{
    return TalkDisplayTitle(t, db) + " - " + ToUtf8(SessionTimeText(t->m_Start)) + " - " +
           ToUtf8(SessionTimeText(t->m_End));
}
} // namespace

SessionsTab::SessionsTab(EditorContext& ctx, QTabWidget* tabs)
    : EntityTab(ctx, tabs), m_ui(std::make_unique<Ui::SessionsTab>()),
      m_Rows(*this, [this](index_t active) { RefillSessionRows(active); }),
      m_Chair(*this, [this](index_t) { RefillChairChoices(); })
{
    m_ui->setupUi(this);
    // The frame holds the longer texts and the member lists: give it the larger share.
    Place(tabs, m_ui->m_SessionSplitter, 2, 3);
    // The box's width follows a fixed length, not the longest of all people's names: measuring every name on each
    // layout would make the frame slow with many people.
    m_ui->m_SessionChairComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_ui->m_SessionChairComboBox->setMinimumContentsLength(24);

    ConnectEdits();

    ConnectList<SessionsTab>(m_ui->m_SessionList,
                             {.add = &SessionsTab::sessionsNewElement,
                              .remove = &SessionsTab::sessionsDelElement,
                              .active = &SessionsTab::sessionsActiveElement},
                             ListMarks::Remove);

    const auto connectMembers = [this](QElemList* members, void (SessionsTab::*add)(),
                                       void (SessionsTab::*remove)(index_t)) {
        ConnectList<SessionsTab>(members, {.add = add, .remove = remove}, ListMarks::Remove);
    };
    connectMembers(m_ui->m_SessionRoomsList, &SessionsTab::sessionRoomsNewElement,
                   &SessionsTab::sessionRoomsDelElement);
    connectMembers(m_ui->m_PaperSessionTalksList, &SessionsTab::sessionTalkListNewElement,
                   &SessionsTab::sessionTalkListDelElement);
    connectMembers(m_ui->m_PosterSessionPostersList, &SessionsTab::posterSessionPostersNewElement,
                   &SessionsTab::posterSessionPostersDelElement);
    connectMembers(m_ui->m_InvitedSessionTalksList, &SessionsTab::invitedSessionTalksNewElement,
                   &SessionsTab::invitedSessionTalksDelElement);
    connectMembers(m_ui->m_OrganizedSessionOrganizersList, &SessionsTab::organizedSessionOrganizersNewElement,
                   &SessionsTab::organizedSessionOrganizersDelElement);
    connectMembers(m_ui->m_TutorialSessionTalksList, &SessionsTab::tutorialSessionTalksNewElement,
                   &SessionsTab::tutorialSessionTalksDelElement);
    connectMembers(m_ui->m_PanelSessionPanelistsList, &SessionsTab::panelSessionPanelistsNewElement,
                   &SessionsTab::panelSessionPanelistsDelElement);

    EditorContext::TabOperations& ops = m_Ctx.Operations();
    ops.UpdateSessionsUI = [this](index_t active) { UpdateSessionsUI(active); };
    ops.SessionsFillChairCB = [this] { SessionsFillChairCB(); };
    ops.UpdateSessionLists = [this] { UpdateSessionLists(); };
    ops.UpdateSessionListsOf = [this](index_t session) { UpdateSessionLists(session); };
    ops.UpdateStartEnd = [this] { UpdateStartEnd(); };
    ops.UpdateStartEndOf = [this](index_t session) { UpdateStartEnd(session); };
    // The rows count the tracks that hold each session: a track that took or gave up sessions, or one removed,
    // rebuilds them with the first row current.
    connect(&m_Ctx, &EditorContext::changed, this, [this](const ChangeScope& scope) {
        const auto tracks = scope.tables.find(EntryTable::Tracks);
        if (!scope.everything && tracks != scope.tables.end() &&
            (!tracks->second.removed.empty() || tracks->second.fields.count(EntryField::TrackSessions)))
            UpdateSessionsUI(0);
        // The current session's lists name its rooms.
        const auto rooms = scope.tables.find(EntryTable::Rooms);
        if (!scope.everything && rooms != scope.tables.end() &&
            (rooms->second.fields.count(EntryField::RoomName) || rooms->second.fields.count(EntryField::RoomMapX) ||
             rooms->second.fields.count(EntryField::RoomMapY)))
            UpdateSessionLists();
    });
    m_Ctx.RegisterListShower(QStringLiteral("sessions"), this, m_ui->m_SessionList);

    sessionsActiveElement(0);
}

SessionsTab::~SessionsTab() = default;

void SessionsTab::ConnectEdits()
{
    // Every edit writes the whole frame back and marks the database modified. The Capstone button needs no
    // connection: ticking it unticks Keynote, whose toggle runs the write-back.
    const auto edit = [this](auto* sender, auto signal) {
        ConnectEdit(sender, signal, &SessionsTab::sessionsDataChanged);
    };
    edit(m_ui->m_sessionKeynoteRadioButton, &QRadioButton::toggled);
    edit(m_ui->m_SessionTypeEdit, &QLineEdit::textEdited);
    edit(m_ui->m_SessionTitleEdit, &QLineEdit::textEdited);
    edit(m_ui->m_SessionURLEdit, &QLineEdit::textEdited);
    edit(m_ui->m_SessionStartTimeEdit, &QTimeEdit::timeChanged);
    edit(m_ui->m_SessionEndTimeEdit, &QTimeEdit::timeChanged);
    edit(m_ui->m_SessionChairComboBox, &QComboBox::currentIndexChanged);
    edit(m_ui->m_SessionChairMailCheckBox, &QCheckBox::stateChanged);
    edit(m_ui->m_OrganizedSessionAbstractEdit, &QPlainTextEdit::textChanged);
}

Session* SessionsTab::SelectedSession() const
{
    ConferenceDB* db = m_Ctx.GetDB();
    const index_t index = m_ui->m_SessionList->GetActiveIndex();
    return (db && index != 0) ? db->m_Sessions.GetEntryByIndex(index) : nullptr;
}

void SessionsTab::UpdateSessionsUI(index_t active)
{
    // A whole-tab refresh follows changes anywhere, people's names included; a session's own fields name none.
    if (m_TextOnly == 0)
        m_bChairPeopleStale = true;
    // The Talks tab asks for the rows right after UpdateStartEnd(), having changed a talk: talks are in no row.
    if (!std::exchange(m_bKeepRowsChecked, false))
        m_bRowsChecked = false;
    // Behind another tab (the People tab asks on every keystroke) the rows wait until the page is shown.
    if (m_Rows.Defer(active))
        return;
    RefillSessionRows(active);
}

void SessionsTab::RefillSessionRows(index_t active)
{
    const ConferenceDB* db = m_Ctx.GetDB();
    const Session* edited = (db && m_TextOnly != 0) ? db->m_Sessions.GetEntryByIndex(m_TextOnly) : nullptr;
    {
        EditBlock block(m_Ctx);
        const std::string detail = edited ? SessionPlaces(*db, m_TextOnly).Detail(*edited) : "";
        if (!edited || !m_ui->m_SessionList->ElemUpdateText(m_TextOnly, SessionRowText(edited), active, &detail)) {
            std::vector<ElemListEntry> rows;
            if (db) {
                // One pass over the tracks for all rows, not one per row.
                rows = TableRows(db->m_Sessions.Entries(), db->GetSessionReferenceCounts(),
                                 [](const Session* e) { return SessionRowText(e); });
                const SessionPlaces places(*db);
                for (ElemListEntry& row : rows)
                    row.m_Detail = places.Detail(*db->m_Sessions.GetEntryByIndex(row.m_Index));
            }
            m_ui->m_SessionList->ElemUpdate(std::move(rows), active);
        }
    }
    m_bRowsChecked = true;
    m_pRowsDB = db;
    // The list announces only a change of the current session; the same session may hold other members now.
    UpdateSessionLists(m_ui->m_SessionList->GetActiveIndex());
}

void SessionsTab::ShowKindWidgets(const std::string& tag)
{
    Ui::SessionsTab& ui = *m_ui;
    const bool typeText = HasTypeText(tag);
    const bool keynote = tag == "Keynote/Capstone";
    const bool organized = IsOrganizedKind(tag);
    ui.m_SessionTypeLabel->setVisible(typeText);
    ui.m_SessionTypeEdit->setVisible(typeText);
    ui.m_sessionKeynoteRadioButton->setVisible(keynote);
    ui.m_sessionCapstoneRadioButton->setVisible(keynote);
    ui.m_OrganizedSessionAbstractLabel->setVisible(organized);
    ui.m_OrganizedSessionAbstractEdit->setVisible(organized);
    ui.m_PaperSessionTalksLabel->setVisible(tag == "PaperSession");
    ui.m_PaperSessionTalksList->setVisible(tag == "PaperSession");
    ui.m_PosterSessionPostersLabel->setVisible(tag == "PosterSession");
    ui.m_PosterSessionPostersList->setVisible(tag == "PosterSession");
    ui.m_InvitedSessionTalksLabel->setVisible(keynote);
    ui.m_InvitedSessionTalksList->setVisible(keynote);
    ui.m_OrganizedSessionOrganizersLabel->setVisible(organized);
    ui.m_OrganizedSessionOrganizersList->setVisible(organized);
    ui.m_TutorialSessionTalksLabel->setVisible(tag == "Tutorial");
    ui.m_TutorialSessionTalksList->setVisible(tag == "Tutorial");
    ui.m_PanelSessionPanelistsLabel->setVisible(tag == "Panel");
    ui.m_PanelSessionPanelistsList->setVisible(tag == "Panel");
}

void SessionsTab::sessionsActiveElement(index_t index)
{
    EditBlock block(m_Ctx);
    Ui::SessionsTab& ui = *m_ui;
    const ConferenceDB* db = m_Ctx.GetDB();
    const Session* s = (db && index != 0) ? db->m_Sessions.GetEntryByIndex(index) : nullptr;

    // An empty tag hides every kind-specific widget.
    ShowKindWidgets(s ? s->GetClassNameViaObject() : std::string());
    if (s) {
        ui.m_SessionTitleEdit->setText(FromUtf8(s->m_Title));
        // A stored time outside one day shows wrapped into it and stays stored until that time is edited.
        ui.m_SessionStartTimeEdit->setTime(MinutesToTime(s->m_Start));
        ui.m_SessionEndTimeEdit->setTime(MinutesToTime(s->m_End));
        ui.m_SessionURLEdit->setText(FromUtf8(s->m_URL));
        SessionsFillChairCB(index);
        ui.m_SessionChairMailCheckBox->setChecked(s->m_bChairAcceptsMail);
        const std::string tag = s->GetClassNameViaObject();
        if (auto* k = dynamic_cast<const Keynote*>(s)) {
            if (k->m_bCapstone)
                ui.m_sessionCapstoneRadioButton->setChecked(true);
            else
                ui.m_sessionKeynoteRadioButton->setChecked(true);
        }
        if (auto* o = dynamic_cast<const OrganizedSession*>(s))
            ui.m_OrganizedSessionAbstractEdit->setPlainText(FromUtf8(o->m_Abstract));
        if (HasTypeText(tag))
            ui.m_SessionTypeEdit->setText(FromUtf8(s->m_Type));
        UpdateSessionLists(index);
    } else {
        ui.m_SessionTypeEdit->clear();
        ui.m_SessionTitleEdit->clear();
        ui.m_SessionURLEdit->clear();
        ui.m_OrganizedSessionAbstractEdit->clear();
        ui.m_SessionStartTimeEdit->setTime(QTime(0, 0));
        ui.m_SessionEndTimeEdit->setTime(QTime(0, 0));
        ui.m_SessionChairComboBox->clear();
        m_ChairChoices.clear();
        m_ChairPeople.clear();
        ui.m_SessionChairMailCheckBox->setChecked(false);
        // Unticking Capstone alone would leave neither button ticked; Keynote is the one ticked at creation.
        ui.m_sessionKeynoteRadioButton->setChecked(true);
        for (QElemList* l : {ui.m_SessionRoomsList, ui.m_PaperSessionTalksList, ui.m_PosterSessionPostersList,
                             ui.m_InvitedSessionTalksList, ui.m_OrganizedSessionOrganizersList,
                             ui.m_TutorialSessionTalksList, ui.m_PanelSessionPanelistsList})
            l->Clear();
    }
    const bool enabled = s != nullptr;
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui.m_SessionTitleEdit, ui.m_SessionStartTimeEdit, ui.m_SessionEndTimeEdit, ui.m_SessionURLEdit,
             ui.m_SessionChairComboBox, ui.m_SessionChairMailCheckBox, ui.m_OrganizedSessionAbstractEdit,
             ui.m_SessionTypeEdit, ui.m_sessionKeynoteRadioButton, ui.m_sessionCapstoneRadioButton,
             ui.m_SessionRoomsList, ui.m_PaperSessionTalksList, ui.m_PosterSessionPostersList,
             ui.m_InvitedSessionTalksList, ui.m_OrganizedSessionOrganizersList, ui.m_TutorialSessionTalksList,
             ui.m_PanelSessionPanelistsList})
        w->setEnabled(enabled);
}

void SessionsTab::SessionsFillChairCB(index_t session)
{
    QComboBox* box = m_ui->m_SessionChairComboBox;
    const ConferenceDB* db = m_Ctx.GetDB();
    const Session* s = (db && session != 0) ? db->m_Sessions.GetEntryByIndex(session) : nullptr;
    if (!s) {
        box->clear();
        m_ChairChoices.clear();
        m_ChairPeople.clear();
        return;
    }

    // Selecting another session changes no person: unless a refresh said people may have changed since the box
    // was filled, its items stand, and only the current one moves.
    const bool filled = !m_bChairPeopleStale && m_pChairDB == db &&
                        box->count() == static_cast<int>(m_ChairChoices.size()) + 1 &&
                        m_ChairPeople.size() == db->m_People.GetEntryCount();
    std::vector<std::pair<std::string, index_t>> people;
    if (!filled) {
        people.reserve(db->m_People.GetEntryCount());
        for (const SciPerson* p : db->m_People.Entries())
            people.emplace_back(p->GetSortableDisplayName(db), p->GetIndex());
    }
    m_bChairPeopleStale = false;
    m_pChairDB = db;

    // The same people under the same names: the items stand as they are, only the current one moves. Otherwise
    // all items are built and handed to the box at once, which is what keeps 20,000 people quick.
    if (!filled && (people != m_ChairPeople || box->count() != static_cast<int>(people.size()) + 1)) {
        std::vector<std::pair<std::string, index_t>> choices = people;
        // By the bytes of the name (character-code order); people of the same name keep their table order.
        std::stable_sort(choices.begin(), choices.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        box->clear();
        auto* model = qobject_cast<QStandardItemModel*>(box->model());
        PLENARA_ASSERT(model);
        QList<QStandardItem*> items;
        items.reserve(static_cast<qsizetype>(choices.size()) + 1);
        for (const auto& [name, index] : choices) {
            auto* item = new QStandardItem(FromUtf8(name));
            item->setData(QVariant::fromValue<uint>(index), Qt::UserRole);
            items.append(item);
        }
        auto* none = new QStandardItem(QStringLiteral("None"));
        none->setData(QVariant::fromValue<uint>(0), Qt::UserRole);
        items.append(none);
        model->invisibleRootItem()->appendRows(items);
        m_ChairChoices = std::move(choices);
        m_ChairPeople = std::move(people);
    }

    // "None" also stands for a chair that names nobody, so that writing the frame back stores no chair.
    int current = static_cast<int>(m_ChairChoices.size());
    if (s->m_Chair != 0) {
        for (size_t i = 0; i < m_ChairChoices.size(); ++i)
            if (m_ChairChoices[i].second == s->m_Chair)
                current = static_cast<int>(i);
    }
    box->setCurrentIndex(current);
}

void SessionsTab::SessionsFillChairCB()
{
    m_bChairPeopleStale = true;
    if (m_Chair.Defer())
        return;
    RefillChairChoices();
}

void SessionsTab::RefillChairChoices()
{
    EditBlock block(m_Ctx);
    SessionsFillChairCB(m_ui->m_SessionList->GetActiveIndex());
}

void SessionsTab::UpdateSessionLists(index_t session)
{
    const ConferenceDB* db = m_Ctx.GetDB();
    const Session* s = (db && session != 0) ? db->m_Sessions.GetEntryByIndex(session) : nullptr;
    EditBlock block(m_Ctx);
    if (!s) {
        m_ui->m_SessionRoomsList->Clear();
        return;
    }

    // Members that name nothing (a loaded tutorial's organizers are not checked) get no row.
    const auto talkRows = [db](const std::vector<index_t>& talks) {
        std::vector<ElemListEntry> rows;
        for (index_t i : talks)
            if (const Talk* t = db->m_Talks.GetEntryByIndex(i))
                rows.push_back({TalkRowText(t, db), i, 0});
        return rows;
    };

    std::vector<ElemListEntry> rooms;
    for (index_t i : s->m_Rooms)
        if (const Room* r = db->m_Rooms.GetEntryByIndex(i))
            rooms.push_back({r->GetDisplayName(db), i, 0});
    m_ui->m_SessionRoomsList->ElemUpdate(rooms, 0);

    if (auto* p = dynamic_cast<const PaperSession*>(s))
        m_ui->m_PaperSessionTalksList->ElemUpdate(talkRows(p->m_Talks), 0);
    if (auto* p = dynamic_cast<const PosterSession*>(s)) {
        std::vector<ElemListEntry> rows;
        for (index_t i : p->m_Posters)
            if (const SciWork* w = db->m_Publications.GetEntryByIndex(i))
                rows.push_back({w->m_Title, i, 0});
        m_ui->m_PosterSessionPostersList->ElemUpdate(rows, 0);
    }
    if (auto* k = dynamic_cast<const Keynote*>(s))
        m_ui->m_InvitedSessionTalksList->ElemUpdate(talkRows(k->m_Talks), 0);
    if (auto* o = dynamic_cast<const OrganizedSession*>(s))
        m_ui->m_OrganizedSessionOrganizersList->ElemUpdate(PersonRows(db, o->m_Organizers), 0);
    if (auto* t = dynamic_cast<const Tutorial*>(s))
        m_ui->m_TutorialSessionTalksList->ElemUpdate(talkRows(t->m_Talks), 0);
    if (auto* p = dynamic_cast<const Panel*>(s))
        m_ui->m_PanelSessionPanelistsList->ElemUpdate(PersonRows(db, p->m_Panelists), 0);
}

void SessionsTab::UpdateSessionLists()
{
    // Deferred rows refill the lists when they run.
    if (m_Rows.IsPending())
        return;
    UpdateSessionLists(m_ui->m_SessionList->GetActiveIndex());
}

void SessionsTab::UpdateStartEnd(index_t session)
{
    ConferenceDB* db = m_Ctx.GetDB();
    Session* s = (db && session != 0) ? db->m_Sessions.GetEntryByIndex(session) : nullptr;
    // Plain, poster, organized sessions and panels hold no talks.
    const std::vector<index_t>* talks = s ? s->GetTalkList() : nullptr;
    if (!talks)
        return;
    bool changed = false;
    for (index_t i : *talks) {
        const Talk* t = db->m_Talks.GetEntryByIndex(i);
        if (!t)
            continue;
        if (t->m_Start < s->m_Start) {
            s->m_Start = t->m_Start;
            changed = true;
        }
        if (t->m_End > s->m_End) {
            s->m_End = t->m_End;
            changed = true;
        }
    }
    if (changed)
        sessionsActiveElement(session);
}

void SessionsTab::UpdateStartEnd()
{
    // The session to widen is the one the deferred rows would have made current. The Talks tab asks on every
    // keystroke while this page is hidden: rows that would come out as the list shows them, with the same session
    // current, wait on unless that session widens.
    m_bKeepRowsChecked = true;
    if (m_Rows.IsPending() && PendingRowsChangeNothing()) {
        const ConferenceDB* db = m_Ctx.GetDB();
        const Session* s = SelectedSession();
        if (!db || !s || !TalksOutside(*db, *s))
            return;
    }
    RunDeferredRefreshes();
    UpdateStartEnd(m_ui->m_SessionList->GetActiveIndex());
}

bool SessionsTab::PendingRowsChangeNothing()
{
    const ConferenceDB* db = m_Ctx.GetDB();
    const QElemList* list = m_ui->m_SessionList;
    const std::vector<ElemListEntry>& rows = list->Rows();
    // Which rows a filter shows depends on the current entry that the update pins.
    if (!db || rows.size() != db->m_Sessions.GetEntryCount() || !list->FilterText().isEmpty())
        return false;
    if (!m_bRowsChecked || m_pRowsDB != db) {
        if (!RowsShowTable(*db))
            return false;
        m_bRowsChecked = true;
        m_pRowsDB = db;
    }
    // The row of the entry asked for becomes current, else the first row.
    index_t current = m_Rows.PendingActive();
    if (db->m_Sessions.GetPosOfIndex(current) >= rows.size())
        current = rows.empty() ? 0 : rows.front().m_Index;
    return current == list->GetActiveIndex();
}

bool SessionsTab::RowsShowTable(const ConferenceDB& db) const
{
    // Every session has its row with its text and count, equal texts in table order: the rows a refill sorts.
    const std::vector<ElemListEntry>& rows = m_ui->m_SessionList->Rows();
    if (rows.size() != db.m_Sessions.GetEntryCount())
        return false;
    const std::vector<unsigned int> counts = db.GetSessionReferenceCounts();
    size_t previous = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        const size_t pos = db.m_Sessions.GetPosOfIndex(rows[r].m_Index);
        if (pos >= rows.size() || !ReadsAs(rows[r].m_Text, *db.m_Sessions.GetEntryByPos(pos)) ||
            rows[r].m_ReferenceCount != (pos < counts.size() ? counts[pos] : 0u))
            return false;
        // Also two rows of one index (a table may hold duplicates) end up here.
        if (r != 0 && rows[r - 1].m_Text == rows[r].m_Text && previous >= pos)
            return false;
        previous = pos;
    }
    return true;
}

void SessionsTab::sessionsDataChanged()
{
    if (m_Ctx.IsEditBlocked())
        return;
    const ConferenceDB* db = m_Ctx.GetDB();
    Session* s = SelectedSession();
    // The edits are disabled while no session is current.
    PLENARA_ASSERT(s);
    const index_t index = s->GetIndex();
    Ui::SessionsTab& ui = *m_ui;

    s->m_Title = ToUtf8(ui.m_SessionTitleEdit->text());
    s->m_Start = EditedMinutes(s->m_Start, ui.m_SessionStartTimeEdit->time());
    s->m_End = EditedMinutes(s->m_End, ui.m_SessionEndTimeEdit->time());
    s->m_URL = ToUtf8(ui.m_SessionURLEdit->text());
    const index_t chair = ui.m_SessionChairComboBox->currentData(Qt::UserRole).toUInt();
    s->m_Chair = db->m_People.GetEntryByIndex(chair) ? chair : 0;
    // The people list marks chairs as referenced.
    m_Ctx.UpdatePeopleUI(0);
    s->m_bChairAcceptsMail = ui.m_SessionChairMailCheckBox->isChecked();
    if (auto* k = dynamic_cast<Keynote*>(s))
        k->m_bCapstone = ui.m_sessionCapstoneRadioButton->isChecked();
    if (auto* o = dynamic_cast<OrganizedSession*>(s))
        o->m_Abstract = ToUtf8(ui.m_OrganizedSessionAbstractEdit->toPlainText());
    if (HasTypeText(s->GetClassNameViaObject()))
        s->m_Type = ToUtf8(ui.m_SessionTypeEdit->text());

    // Track rows show session times.
    m_Ctx.UpdateTracksUI(0);
    m_TextOnly = index;
    m_Ctx.UpdateSessionsUI(index);
    m_TextOnly = 0;
}

int AskNewSessionKind()
{
    MessageBoxRequest box;
    box.icon = QMessageBox::Question;
    box.title = QStringLiteral("Session type");
    box.text = QStringList({
                               QStringLiteral("What type of session do you want to add?"),
                               QString(),
                               QStringLiteral("Paper Session: Papers talks are presented in this session"),
                               QStringLiteral("Poster Session: Posters are presented in this session"),
                               QStringLiteral("Keynote/Capstone: A number of invited talks are presented in this "
                                              "session"),
                               QStringLiteral("Tutorial: Invited Tutorial Talks are presented in this session, "
                                              "which is organized by organizers"),
                               QStringLiteral("Panel: A number of panelists talk about a given topic in this "
                                              "session, which is organized by organizers"),
                               QStringLiteral("Organized (Session): A session, which is organized by organizers "
                                              "(e.g. BoF)"),
                               QStringLiteral("Other (Session): A general session (e.g. Break, Social Event)"),
                           })
                   .join(QLatin1Char('\n'));
    for (const char* kind :
         {"Paper Session", "Poster Session", "Keynote/Capstone", "Tutorial", "Panel", "Organized", "Other"})
        box.customButtons.append({QString::fromLatin1(kind), QMessageBox::ActionRole});
    box.buttons = QMessageBox::Abort;
    return Prompts::Get().Message(box).custom;
}

void SessionsTab::sessionsNewElement()
{
    ConferenceDB* db = m_Ctx.GetDB();
    if (!db)
        return;
    const int kind = AskNewSessionKind();
    if (kind < 0)
        return;
    const index_t index = AddNewSession(*db, kind);
    if (index == 0)
        return;
    m_Ctx.UpdateSessionsUI(index);
    m_Ctx.conferenceDataChanged();
}

void SessionsTab::sessionsDelElement(index_t index)
{
    ConferenceDB* db = m_Ctx.GetDB();
    const Session* s = db->m_Sessions.GetEntryByIndex(index);
    // The list asks only for existing, unreferenced rows.
    PLENARA_ASSERT(s);
    PLENARA_ASSERT(s->GetReferenceCount(db) == 0);
    db->m_Sessions.RemoveEntry(index);
    // The session no longer refers to its chair, talks, posters, organizers, panelists and rooms.
    m_Ctx.UpdateSessionsUI(0);
    m_Ctx.UpdatePeopleUI(0);
    m_Ctx.UpdateTalksUI(0);
    m_Ctx.UpdatePublicationUI();
    m_Ctx.UpdateRoomsUI();
}
