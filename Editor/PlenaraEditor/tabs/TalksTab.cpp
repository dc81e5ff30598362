/*
 * Shows the conference's talks as a list and edits the current one in a frame whose fields depend
 * on the talk's class. Filling and writing back are separate paths: talksActiveElement() copies a
 * talk into the widgets under an edit blocker, and talksDataChanged() copies the widgets into the
 * talk and then asks the context to refresh what depends on it. Other tabs reach the refills
 * through the operations registered in the constructor. A refill counter and a write-back flag let
 * UpdateTalksUI() decide whether the frame must be filled again. Adding, removing and importing
 * talks and changing their speakers work on the database's tables first and refresh the lists
 * afterwards.
 */
#include "tabs/TalksTab.h"

#include "ConferenceDB.h"
#include "EditorContext.h"
#include "PaperTransferPrompt.h"
#include "PlenaraAssert.h"
#include "Prompts.h"
#include "QElemList.h"
#include "Utf8.h"
#include "exchange/CsvImport.h"
#include "tabs/MemberPicker.h"
#include "tabs/TableRows.h"
#include "ui_TalksTab.h"

#include <set>
#include <tuple>
#include <vector>

namespace {
constexpr int kMinutesPerDay = 24 * 60;

// Null when the index names nothing and also when it names a publication of another class, such as
// a poster, so callers can treat both as "no paper".
const Paper* PaperOf(const ConferenceDB* db, index_t index)
{
    return dynamic_cast<const Paper*>(db->m_Publications.GetEntryByIndex(index));
}

// The stored value unless the edit shows another time than the stored value is shown as: then the user changed
// that time. Keeps a stored value outside one day while other fields are edited.
} // namespace

// The row text of a talk. A paper talk with an empty title borrows that of its publication, so a
// paper called "Graph Layout" gives "Graph Layout (Paper)"; if the publication is not found
// either, the row reads just " (Paper)". The borrowed title is for display and is not stored in
// the talk.
std::string TalkToString(const Talk* t, const ConferenceDB* db)
{
    if (auto* pt = dynamic_cast<const PaperTalk*>(t)) {
        std::string title = pt->m_Title;
        if (title.empty())
            if (const SciWork* w = db->m_Publications.GetEntryByIndex(pt->m_Paper))
                title = w->m_Title;
        return title + " (Paper)";
    }
    if (dynamic_cast<const InvitedTalk*>(t))
        return t->m_Title + " (Invited)";
    return t->m_Title;
}

QTime MinutesToTime(int minutes)
{
    // C++ keeps the sign of the dividend in a remainder, so a day is added before the second one.
    // For example -30 stays -30, becomes 1410 and shows as 23:30; 1500 becomes 60 and shows as
    // 1:00.
    const int m = ((minutes % kMinutesPerDay) + kMinutesPerDay) % kMinutesPerDay;
    return QTime(m / 60, m % 60);
}

int TimeToMinutes(const QTime& time)
{
    return time.hour() * 60 + time.minute();
}

// Comparing as shown times matters because the time edits cannot hold a day. A stored 1500 is
// shown as 1:00: if the edit still reads 1:00 the result stays 1500, and if the user sets 1:30 it
// becomes 90.
int EditedMinutes(int stored, const QTime& shown)
{
    return MinutesToTime(stored) == shown ? stored : TimeToMinutes(shown);
}

TalksTab::TalksTab(EditorContext& ctx, QTabWidget* tabs)
    : EntityTab(ctx, tabs), m_ui(std::make_unique<Ui::TalksTab>()),
      m_Edits(*this, [this](index_t) { talksActiveElement(m_ui->m_TalkList->GetActiveIndex()); })
{
    m_ui->setupUi(this);
    // Rows are short titles; the edit frame holds the abstract and the speakers and gets the larger share.
    Place(tabs, m_ui->m_TalkSplitter, 2, 3);

    // Times, abstract and paper also signal values set in code; the blocker keeps those from writing back.
    ConnectEdit(m_ui->m_TalkTitleEdit, &QLineEdit::textEdited, &TalksTab::talksDataChanged);
    ConnectEdit(m_ui->m_TalkStartTimeEdit, &QTimeEdit::timeChanged, &TalksTab::talksDataChanged);
    ConnectEdit(m_ui->m_TalkEndTimeEdit, &QTimeEdit::timeChanged, &TalksTab::talksDataChanged);
    ConnectEdit(m_ui->m_InvitedTalkAbstractEdit, &QPlainTextEdit::textChanged, &TalksTab::talksDataChanged);
    ConnectEdit(m_ui->m_TalkPaperComboBox, &QComboBox::currentIndexChanged, &TalksTab::talksDataChanged);

    // No replace slot: a talk that a session contains cannot be deleted.
    ConnectList<TalksTab>(m_ui->m_TalkList,
                          {.add = &TalksTab::talksNewElement,
                           .remove = &TalksTab::talksDelElement,
                           .active = &TalksTab::talksActiveElement},
                          ListMarks::AddRemove);
    ConnectList<TalksTab>(m_ui->m_TalkSpeakersList,
                          {.add = &TalksTab::talksSpeakersNewElement,
                           .remove = &TalksTab::talksSpeakersDelElement,
                           .up = &TalksTab::talksSpeakersUpElement,
                           .down = &TalksTab::talksSpeakersDownElement},
                          ListMarks::Remove);

    connect(m_ui->m_TalkImportButton, &QPushButton::clicked, this, &TalksTab::talksImportCSV);
    connect(m_ui->m_TalkTransferButton, &QPushButton::clicked, this, &TalksTab::talksTransferPapers);

    // These callbacks hold a bare `this`, so they must not be called once the tab is destroyed.
    m_Ctx.Operations().UpdateTalksUI = [this](index_t active) { UpdateTalksUI(active); };
    m_Ctx.RegisterListShower(QStringLiteral("talks"), this, m_ui->m_TalkList);
    m_Ctx.Operations().UpdateTalksUIEdits = [this] { UpdateTalksUIEdits(); };

    // No talk is current yet: index 0 takes the empty branch, which clears the frame, hides the
    // kind-specific fields and disables the edits.
    talksActiveElement(0);
}

// Defined here because destroying the unique_ptr needs the complete Ui::TalksTab, which the
// generated ui header supplies.
TalksTab::~TalksTab() = default;

// Looks the talk up by index on each call, so no pointer to a talk is kept while the table
// changes. Null without a database or when the list's index names no talk; the slots that change a
// talk assert that it is not null.
Talk* TalksTab::CurrentTalk() const
{
    ConferenceDB* db = m_Ctx.GetDB();
    return db ? db->m_Talks.GetEntryByIndex(m_ui->m_TalkList->GetActiveIndex()) : nullptr;
}

void TalksTab::UpdateTalksUI(index_t active)
{
    const ConferenceDB* db = m_Ctx.GetDB();
    EditBlock block(m_Ctx);
    // ElemUpdate() may announce a new current row, which runs talksActiveElement() and raises
    // m_Refills. A count that is unchanged further down therefore means that the frame has not
    // been filled during this call.
    const unsigned int refills = m_Refills;
    // The user's edit of a talk's own fields changes only that talk's row; no session refers to it anew.
    const Talk* edited = (db && m_bWritingBack) ? db->m_Talks.GetEntryByIndex(active) : nullptr;
    // While an edit is written back, rewriting one row is enough. If the talk is not found or the
    // list cannot update that row, all rows are rebuilt.
    if (!edited || !m_ui->m_TalkList->ElemUpdateText(active, TalkToString(edited, db), active)) {
        std::vector<ElemListEntry> rows;
        if (db) {
            // One pass over the sessions for all rows.
            rows = TableRows(db->m_Talks.Entries(), db->GetTalkReferenceCounts(),
                             [&](const Talk* e) { return TalkToString(e, db); });
        }
        m_ui->m_TalkList->ElemUpdate(std::move(rows), active);
    }
    if (m_Refills == refills && !m_bWritingBack) {
        // The list announces only a change of the current index, but another database (Open, New) or a change
        // made elsewhere may leave the same index with another talk behind it: show it anew. Not while the
        // user's own edit is written back, which would reset the field being typed in.
        talksActiveElement(m_ui->m_TalkList->GetActiveIndex());
    } else {
        UpdateTalksSpeakersList(m_ui->m_TalkList->GetActiveIndex());
    }
}

void TalksTab::UpdateTalksUIEdits()
{
    // When the refill is deferred, nothing is touched now; the callback given to m_Edits in the
    // constructor later fills the frame from the talk that is current then. Any refill in between
    // calls Forget(), which drops the waiting one.
    if (m_Edits.Defer())
        return;
    talksActiveElement(m_ui->m_TalkList->GetActiveIndex());
}

void TalksTab::UpdateTalksSpeakersList(index_t talk)
{
    std::vector<ElemListEntry> rows;
    const ConferenceDB* db = m_Ctx.GetDB();
    if (const Talk* t = (db && talk != 0) ? db->m_Talks.GetEntryByIndex(talk) : nullptr)
        rows = PersonRows(db, t->m_Speakers);
    m_ui->m_TalkSpeakersList->ElemUpdate(rows, 0);
}

void TalksTab::UpdateTalksSpeakersList()
{
    EditBlock block(m_Ctx);
    UpdateTalksSpeakersList(m_ui->m_TalkList->GetActiveIndex());
}

// Offers the papers that nothing refers to yet, plus the talk's own. With A, B and C referred to
// 0, 1 and 2 times and the talk presenting B, the box holds A and B with B current. A talk without
// a publication gets "Select a paper" first, and that item stays current. Each item carries the
// publication's index as its data, which talksDataChanged() reads back.
void TalksTab::UpdateTalksPaperDropbox(index_t talk)
{
    QComboBox* box = m_ui->m_TalkPaperComboBox;
    box->clear();
    box->addItem(QStringLiteral("Select a paper"), QVariant::fromValue<uint>(0));
    box->setCurrentIndex(0);

    const ConferenceDB* db = m_Ctx.GetDB();
    const auto* t = (db && talk != 0) ? dynamic_cast<const PaperTalk*>(db->m_Talks.GetEntryByIndex(talk)) : nullptr;
    if (!t)
        return;
    // A talk that presents a paper may change it but not drop it.
    const SciWork* own = db->m_Publications.GetEntryByIndex(t->m_Paper);
    if (own) {
        // Removes "Select a paper", whose data is 0, so that a talk with a publication cannot be
        // set back to none.
        box->clear();
        // A file may have a paper talk present a poster, which is never offered. Show it as the current item, so
        // that an edit of another field does not move the talk to whichever paper happened to come first.
        if (!dynamic_cast<const Paper*>(own)) {
            box->addItem(FromUtf8(own->m_Title), QVariant::fromValue<uint>(own->GetIndex()));
            box->setCurrentIndex(0);
        }
    }

    const std::vector<SciWork*>& works = db->m_Publications.Entries();
    const std::vector<unsigned int> counts = db->GetPublicationReferenceCounts();
    for (size_t p = 0; p < works.size(); ++p) {
        if (!dynamic_cast<const Paper*>(works[p]))
            continue;
        const bool isOwn = works[p] == own;
        // The counts run parallel to the entries, by position and not by index. The talk's own
        // paper has a count of at least 1 because of this very talk, so it needs the exception to
        // be listed.
        if (counts[p] != 0 && !isOwn)
            continue;
        box->addItem(FromUtf8(works[p]->m_Title), QVariant::fromValue<uint>(works[p]->GetIndex()));
        if (isOwn)
            box->setCurrentIndex(box->count() - 1);
    }
}

void TalksTab::UpdateTalksPaperDropbox()
{
    UpdateTalksPaperDropbox(m_ui->m_TalkList->GetActiveIndex());
}

// Labels and fields are switched together. A talk that is neither a paper talk nor an invited talk
// passes false twice and shows just the common fields.
void TalksTab::ShowKind(bool paper, bool invited)
{
    m_ui->m_TalkPaperLabel->setVisible(paper);
    m_ui->m_TalkPaperComboBox->setVisible(paper);
    m_ui->m_InvitedTalkAbstractLabel->setVisible(invited);
    m_ui->m_InvitedTalkAbstractEdit->setVisible(invited);
}

void TalksTab::SetEditsEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->m_TalkTitleEdit, m_ui->m_TalkStartTimeEdit,
                                                      m_ui->m_TalkEndTimeEdit, m_ui->m_InvitedTalkAbstractEdit,
                                                      m_ui->m_TalkPaperComboBox, m_ui->m_TalkSpeakersList})
        w->setEnabled(enabled);
}

// Fills the frame from the talk, or empties and disables it when the index is 0 or names no talk.
void TalksTab::talksActiveElement(index_t index)
{
    const ConferenceDB* db = m_Ctx.GetDB();
    const Talk* t = (db && index != 0) ? db->m_Talks.GetEntryByIndex(index) : nullptr;
    ++m_Refills;
    m_Edits.Forget();
    // Must come before the first setter. Going from a talk at 9:00-9:30 to one at 10:00-10:30,
    // setting the start would otherwise signal a change while the end edit still shows 9:30, and
    // talksDataChanged() would store that end in the new talk.
    EditBlock block(m_Ctx);
    if (t) {
        m_ui->m_TalkTitleEdit->setText(FromUtf8(t->m_Title));
        m_ui->m_TalkStartTimeEdit->setTime(MinutesToTime(t->m_Start));
        m_ui->m_TalkEndTimeEdit->setTime(MinutesToTime(t->m_End));
        if (dynamic_cast<const PaperTalk*>(t)) {
            ShowKind(true, false);
            UpdateTalksPaperDropbox(index);
        } else if (auto* it = dynamic_cast<const InvitedTalk*>(t)) {
            ShowKind(false, true);
            m_ui->m_InvitedTalkAbstractEdit->setPlainText(FromUtf8(it->m_Abstract));
        } else {
            ShowKind(false, false);
        }
        UpdateTalksSpeakersList(index);
        SetEditsEnabled(true);
    } else {
        m_ui->m_TalkTitleEdit->clear();
        m_ui->m_TalkStartTimeEdit->setTime(QTime(0, 0));
        m_ui->m_TalkEndTimeEdit->setTime(QTime(0, 0));
        m_ui->m_InvitedTalkAbstractEdit->clear();
        m_ui->m_TalkPaperComboBox->clear();
        m_ui->m_TalkSpeakersList->Clear();
        ShowKind(false, false);
        SetEditsEnabled(false);
    }
}

void TalksTab::talksDataChanged()
{
    // Widgets filled by code end up here too; without this return they would write a half-filled
    // frame into the current talk.
    if (m_Ctx.IsEditBlocked())
        return;
    ConferenceDB* db = m_Ctx.GetDB();
    Talk* t = CurrentTalk();
    PLENARA_ASSERT(t);

    t->m_Title = ToUtf8(m_ui->m_TalkTitleEdit->text());
    // The old value is passed in and replaced in one step, so a time the user did not touch keeps
    // its stored minutes.
    t->m_Start = EditedMinutes(t->m_Start, m_ui->m_TalkStartTimeEdit->time());
    t->m_End = EditedMinutes(t->m_End, m_ui->m_TalkEndTimeEdit->time());

    if (auto* pt = dynamic_cast<PaperTalk*>(t)) {
        const index_t c = m_ui->m_TalkPaperComboBox->currentData().toUInt();
        const index_t d = pt->m_Paper;
        if (const Paper* chosen = c != 0 ? PaperOf(db, c) : nullptr) {
            if (c != d) {
                // The title follows the paper while it is a placeholder or the previous paper's title.
                const Paper* before = d != 0 ? PaperOf(db, d) : nullptr;
                // The title was read from its edit above, so this compares what the user sees now.
                // Choosing "Graph Layout" for a talk still called "New" renames it to "Graph
                // Layout", while a talk titled "My results" keeps its title.
                if (pt->m_Title.empty() || pt->m_Title == "New" || (before && pt->m_Title == before->m_Title)) {
                    pt->m_Title = chosen->m_Title;
                    EditBlock block(m_Ctx);
                    m_ui->m_TalkTitleEdit->setText(FromUtf8(pt->m_Title));
                }
            }
            pt->m_Paper = c;
        } else if (c != d) {
            pt->m_Paper = 0;
        }
        m_Ctx.UpdatePublicationUI();
    } else if (auto* it = dynamic_cast<InvitedTalk*>(t)) {
        it->m_Abstract = ToUtf8(m_ui->m_InvitedTalkAbstractEdit->toPlainText());
    }

    const index_t index = t->GetIndex();
    // The session's times are widened before the session rows are requested; SessionsTab relies on
    // that request following at once to keep its checked rows.
    m_Ctx.UpdateStartEnd();
    m_Ctx.UpdateSessionsUI(0);
    // The flag has to be set around this one call: UpdateTalksUI() reads it to rewrite just this
    // talk's row and to leave the fields alone, so the cursor stays where the user is typing.
    m_bWritingBack = true;
    m_Ctx.UpdateTalksUI(index);
    m_bWritingBack = false;
}

void TalksTab::talksNewElement()
{
    ConferenceDB* db = m_Ctx.GetDB();
    if (!db)
        return;
    MessageBoxRequest box;
    box.icon = QMessageBox::Question;
    box.title = QStringLiteral("Talk type");
    box.text = QStringLiteral("What type of talk do you want to add?");
    box.customButtons = {{QStringLiteral("Paper Talk"), QMessageBox::ActionRole},
                         {QStringLiteral("Invited Talk"), QMessageBox::ActionRole}};
    box.buttons = QMessageBox::Abort;
    const MessageBoxResult answer = Prompts::Get().Message(box);

    index_t added = 0;
    if (answer.IsCustom(0)) {
        // "New" is the placeholder that talksDataChanged() recognises, so the first paper chosen
        // for this talk also gives it its title.
        PaperTalk t("New", 0, 0);
        added = db->m_Talks.AddEntry(t);
    } else if (answer.IsCustom(1)) {
        InvitedTalk t("Invited Talk Title", 0, 0, std::string());
        added = db->m_Talks.AddEntry(t);
    } else {
        return;
    }
    // Makes the new talk current and so enables the edit frame; this must precede setFocus(),
    // since a disabled widget cannot take the focus. With the text selected, typing replaces the
    // placeholder.
    m_Ctx.UpdateTalksUI(added);
    m_ui->m_TalkTitleEdit->setFocus();
    m_ui->m_TalkTitleEdit->selectAll();
}

void TalksTab::talksDelElement(index_t index)
{
    ConferenceDB* db = m_Ctx.GetDB();
    const Talk* t = db->m_Talks.GetEntryByIndex(index);
    // The list asks only for existing, unreferenced rows.
    PLENARA_ASSERT(t);
    // Sessions hold talks by index, so removing one that is still referred to would leave an index
    // that names nothing.
    PLENARA_ASSERT(t->GetReferenceCount(db) == 0);
    db->m_Talks.RemoveEntry(index);
    m_Ctx.UpdateTalksUI(0);
    // The removed talk's speakers have lost a reference, which the people rows count.
    m_Ctx.UpdatePeopleUI(0);
}

void TalksTab::talksSpeakersNewElement()
{
    ConferenceDB* db = m_Ctx.GetDB();
    Talk* t = CurrentTalk();
    PLENARA_ASSERT(t);

    // Everyone not speaking yet; the chosen text then names the first person in table order who reads so.
    const std::set<index_t> speaking(t->m_Speakers.begin(), t->m_Speakers.end());
    MemberCandidates candidates;
    for (const SciPerson* p : db->m_People.Entries())
        candidates.Add(p->GetIndex(), p->GetSortableDisplayName(db), speaking.count(p->GetIndex()) == 0);
    MemberPick pick;
    pick.title = QStringLiteral("Select Additional Speaker");
    pick.label = QStringLiteral("Available Speakers:");
    pick.noneMessage = QStringLiteral("No additional speakers available.");
    pick.match = MemberPick::Match::All;
    const index_t chosen = PickMember(m_Ctx.GetWindow(), pick, candidates);
    // Nobody was chosen or available; the talk stays as it is and nothing is refreshed.
    if (chosen == 0)
        return;

    // Appended last, since the stored order is the order shown; the up and down slots change it
    // afterwards.
    t->m_Speakers.push_back(chosen);
    m_Ctx.UpdatePeopleUI(0);
    UpdateTalksSpeakersList();
    m_Ctx.conferenceDataChanged();
}

void TalksTab::talksSpeakersDelElement(index_t person)
{
    Talk* t = CurrentTalk();
    PLENARA_ASSERT(t);
    t->DelSpeaker(person);
    UpdateTalksSpeakersList();
    m_Ctx.UpdatePeopleUI(0);
}

// Moving a speaker changes the order but not who speaks, so the people's reference counts stay the
// same and the People tab needs no refresh.
void TalksTab::talksSpeakersUpElement(index_t person)
{
    Talk* t = CurrentTalk();
    PLENARA_ASSERT(t);
    t->SpeakerUp(person);
    UpdateTalksSpeakersList();
    m_Ctx.conferenceDataChanged();
}

void TalksTab::talksSpeakersDownElement(index_t person)
{
    Talk* t = CurrentTalk();
    PLENARA_ASSERT(t);
    t->SpeakerDown(person);
    UpdateTalksSpeakersList();
    m_Ctx.conferenceDataChanged();
}

void TalksTab::talksTransferPapers()
{
    // A result of 0 leaves the list alone; otherwise the rows are rebuilt with the same talk
    // current.
    if (AskAndTransferPapers(m_Ctx) != 0)
        m_Ctx.UpdateTalksUI(m_ui->m_TalkList->GetActiveIndex());
}

// Sets up the two callbacks for RunCsvImport(): `ask` settles the kind of talk and the columns,
// and `addRecord` adds one talk per row. Both capture locals of this function by reference, so
// they must not be used after it returns.
void TalksTab::talksImportCSV()
{
    ConferenceDB* db = m_Ctx.GetDB();
    if (!db)
        return;
    bool invited = false;
    // Imported talks have no speakers, so a talk without speakers and with the same title and times is a
    // duplicate, whichever its kind; rows added earlier from the same file count too.
    std::set<std::tuple<std::string, int, int>> existing;

    CsvImportRequest request;
    request.what = QStringLiteral("importing talks from CSV file");
    request.properties = {"Title", "Start Minutes", "End Minutes"};
    request.ask = [&](std::vector<std::string>& properties) {
        MessageBoxRequest box;
        box.icon = QMessageBox::Question;
        box.title = QStringLiteral("Talk type");
        box.text = QStringLiteral("What is the type of the talk that you want to import?");
        box.customButtons = {{QStringLiteral("Paper Talks"), QMessageBox::ActionRole},
                             {QStringLiteral("Invited Talks"), QMessageBox::ActionRole}};
        box.buttons = QMessageBox::Abort;
        const MessageBoxResult answer = Prompts::Get().Message(box);
        if (!answer.IsCustom(0) && !answer.IsCustom(1))
            return false;
        invited = answer.IsCustom(1);
        // Becomes column 3, after title, start and end, which is where addRecord reads the
        // abstract of an invited talk.
        if (invited)
            properties.push_back("Abstract");
        // Talks with speakers are left out, so an existing "Intro" at 540-570 that has a speaker
        // does not stop a row with the same title and times from being added.
        for (const Talk* t : db->m_Talks.Entries())
            if (t->m_Speakers.empty())
                existing.emplace(t->m_Title, t->m_Start, t->m_End);
        return true;
    };
    request.addRecord = [&](const CsvRecord& record) {
        const std::string title = record.Text(0);
        const int start = record.Minutes(1, 0);
        const int end = record.Minutes(2, 0);
        // If a file lists "Intro", 540, 570 twice, the first row enters the set when it is added
        // and the second is skipped here.
        if (existing.count({title, start, end}))
            return;
        index_t added = 0;
        if (invited) {
            InvitedTalk t(title, start, end, record.Text(3));
            added = db->m_Talks.AddEntry(t);
        } else {
            PaperTalk t(title, start, end);
            added = db->m_Talks.AddEntry(t);
        }
        // Index 0 means that no entry was added, so such a row is not remembered as a duplicate.
        if (added != 0)
            existing.emplace(title, start, end);
    };
    RunCsvImport(m_Ctx, request);
}
