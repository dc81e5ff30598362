#include "ProgrammeBooklet.h"

#include "ConferenceDB.h"
#include "DayGridPainter.h"
#include "PdfPageFrame.h"
#include "PrintText.h"
#include "exports/Programme.h"

#include <QAbstractTextDocumentLayout>
#include <QCollator>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>

namespace {

enum class Style {
    Title,
    Subtitle,
    TitleNote,
    DayHeading,
    SessionHeading,
    SessionMeta,
    Talk,
    TalkPeople,
    IndexHeading,
    IndexName,
    IndexEntry,
    Note
};

// A place in the body where something the index points at is printed.
struct Place
{
    int block = 0;
    int pos = 0; // UTF-16 offset inside the block
};

// A session, talk or poster as the index names it.
struct Item
{
    QString label;
};

struct Mention
{
    index_t person;
    int item;
    Place place;
};

struct RoomUse
{
    index_t room;
    int item;
    Place place;
};

// Qt's line breaking measures a word that fits no line to its end again for every line it fills, so a title of
// a million letters without a space took minutes. Runs longer than any line get a zero-width space every few
// characters: the layout then breaks there in linear time, where it would have broken anyway, and nothing shows.
QString BreakLongWords(const QString& text)
{
    constexpr int kLongerThanALine = 200, kEvery = 4;
    const QChar zeroWidthSpace(0x200B);
    int run = 0;
    bool longRun = false;
    for (QChar c : text)
        if (c.isSpace() || c == zeroWidthSpace)
            run = 0;
        else if (++run > kLongerThanALine) {
            longRun = true;
            break;
        }
    if (!longRun)
        return text;
    // The whole run is marked, its first characters too; never inside a surrogate pair or before a combining mark.
    QString out;
    out.reserve(text.size() + text.size() / kEvery);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        qsizetype end = i;
        while (end < n && !text[end].isSpace() && text[end] != zeroWidthSpace)
            ++end;
        if (end - i > kLongerThanALine) {
            int since = 0;
            for (qsizetype k = i; k < end; ++k) {
                const QChar c = text[k];
                if (since >= kEvery && !c.isLowSurrogate() && !c.isMark()) {
                    out += zeroWidthSpace;
                    since = 0;
                }
                out += c;
                ++since;
            }
        } else {
            out += QStringView(text).mid(i, end - i);
        }
        i = end;
        if (i < n)
            out += text[i++];
    }
    return out;
}

// Where a page (or a column of the index) begins: a line of a block, and the document's y at the page's top.
struct Cut
{
    int block = 0;
    int line = 0;
    double origin = 0;
};

bool KeepsWithNext(Style style, Style next)
{
    switch (style) {
    case Style::DayHeading:
    case Style::SessionHeading:
    case Style::SessionMeta:
    case Style::IndexHeading:
    case Style::IndexName:
        return true;
    case Style::Talk:
    case Style::TalkPeople:
        // A talk's title with its speakers and authors.
        return next == Style::TalkPeople;
    case Style::IndexEntry:
        // A name's entries under it, unless they fill more than a column.
        return next == Style::IndexEntry;
    default:
        return false;
    }
}

// Cuts a document laid out in one long page into pages of `height`: a day (or an index) starts a page of its own,
// a block's lines stay together, and a heading stays with what follows it. Only what is taller than a page is cut
// between lines.
std::vector<Cut> Paginate(const QTextDocument& doc, double height)
{
    std::vector<QTextBlock> blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        blocks.push_back(b);
    auto styleOf = [&](size_t i) { return static_cast<Style>(blocks[i].userState()); };
    auto lineTop = [&](size_t i, int line) {
        const QTextLayout* l = blocks[i].layout();
        return l->position().y() + (l->lineCount() > line ? l->lineAt(line).y() : 0);
    };
    auto bottomOf = [&](size_t i) {
        const QTextLayout* l = blocks[i].layout();
        return l->lineCount() > 0 ? l->position().y() + l->lineAt(l->lineCount() - 1).rect().bottom()
                                  : l->position().y();
    };
    std::vector<Cut> cuts;
    if (blocks.empty())
        return {Cut()};
    cuts.push_back({0, 0, lineTop(0, 0)});
    bool empty = true; // nothing placed on the current page yet
    auto newPage = [&](size_t i, int line) {
        if (empty)
            return;
        cuts.push_back({static_cast<int>(i), line, lineTop(i, line)});
        empty = true;
    };
    for (size_t i = 0; i < blocks.size();) {
        size_t j = i;
        while (j + 1 < blocks.size() && KeepsWithNext(styleOf(j), styleOf(j + 1)) &&
               styleOf(j + 1) != Style::DayHeading && styleOf(j + 1) != Style::IndexHeading)
            ++j;
        if (i > 0 && (styleOf(i) == Style::DayHeading || styleOf(i) == Style::IndexHeading))
            newPage(i, 0);
        if (bottomOf(j) - cuts.back().origin > height + 0.5) {
            if (bottomOf(j) - lineTop(i, 0) <= height + 0.5) {
                newPage(i, 0);
            } else {
                // Taller than a page: line by line.
                for (size_t k = i; k <= j; ++k) {
                    const QTextLayout* l = blocks[k].layout();
                    for (int line = 0; line < l->lineCount(); ++line) {
                        const double bottom = l->position().y() + l->lineAt(line).rect().bottom();
                        if (bottom - cuts.back().origin > height + 0.5)
                            newPage(k, line);
                        empty = false;
                    }
                }
            }
        }
        empty = false;
        i = j + 1;
    }
    return cuts;
}

// The page of a line.
int PageOfLine(const std::vector<Cut>& cuts, int block, int line)
{
    const auto after = std::upper_bound(cuts.begin(), cuts.end(), std::make_pair(block, line),
                                        [](const std::pair<int, int>& at, const Cut& c) {
                                            return at < std::make_pair(c.block, c.line);
                                        });
    return std::max(0, static_cast<int>(after - cuts.begin()) - 1);
}

class Booklet
{
public:
    Booklet(const ConferenceDB& db, const Programme& prog, QPaintDevice* device, const QSizeF& page);

    void BuildTitle();
    void BuildBody();
    // After the body is laid out: the index, with page numbers counted from `firstBodyPage`.
    void BuildIndex(int firstBodyPage);

    QTextDocument m_Title, m_Body, m_Index;
    std::vector<Cut> m_TitleCuts, m_BodyCuts, m_IndexCuts;
    size_t m_Unscheduled = 0;
    bool m_bHasIndex = false;
    double m_ColumnWidth = 0; // of the index, in device pixels
    std::vector<QString> m_IndexPages; // by block of the index: the page number of an entry
    int m_Columns = 1;

private:
    void Prepare(QTextDocument& doc, double width);
    // Appends a block; `bold` is printed in bold before `text`. Returns the block's number.
    int AddBlock(QTextCursor& cursor, Style style, const QString& bold, const QString& text);
    void AddSession(const Session& s, const QDate& date, const std::vector<const Talk*>& talks);
    void AddTalk(const Talk& talk);
    void AddPoster(const SciWork& poster);
    // "Label: A, B, C" with a mention of each person for the index.
    void AddPeople(Style style, const QString& label, const std::vector<index_t>& people, int item);
    int NewItem(const QString& label);
    int PageOf(const Place& place) const;

    const ConferenceDB& m_Db;
    const Programme& m_Prog;
    QSizeF m_PageSize;
    double m_MmPx;
    double m_DeviceScale;
    QTextCursor m_Cursor;
    bool m_bFirstBlock = true;
    std::vector<Item> m_Items;
    std::vector<Mention> m_Mentions;
    std::vector<RoomUse> m_RoomUses;
};

Booklet::Booklet(const ConferenceDB& db, const Programme& prog, QPaintDevice* device, const QSizeF& page)
    // Top and bottom margins and tab positions are given in pixels of 96 dpi (the layout scales them to the
    // device), left margins in device pixels.
    : m_Db(db), m_Prog(prog), m_PageSize(page), m_MmPx(96 / 25.4), m_DeviceScale(device->logicalDpiX() / 96.0)
{
    // The index runs in as many columns of 70 mm or more as the page holds (two on A4 and Letter), three at most:
    // its entries are talk titles, which narrower columns break into many lines.
    const double gap = 8 * device->logicalDpiX() / 25.4;
    const double least = 70 * device->logicalDpiX() / 25.4;
    m_Columns = std::clamp(static_cast<int>((page.width() + gap) / (least + gap)), 1, 3);
    m_ColumnWidth = (page.width() - (m_Columns - 1) * gap) / m_Columns;
    for (QTextDocument* doc : {&m_Title, &m_Body, &m_Index}) {
        doc->documentLayout()->setPaintDevice(device);
        Prepare(*doc, doc == &m_Index ? m_ColumnWidth : page.width());
    }
}

void Booklet::Prepare(QTextDocument& doc, double width)
{
    doc.setUndoRedoEnabled(false);
    doc.setDocumentMargin(0);
    // One long page that Paginate cuts where the booklet's rules allow. Not an unbounded one: Qt lays out a document
    // without a page height step by step, which for a large index takes minutes. A break of this page only leaves a
    // gap, which Paginate reads as a page break.
    doc.setPageSize(QSizeF(width, 1e7));
    doc.setDefaultFont(PrintFont(10));
    // Long words (a 2,000-character title without a space) break anywhere rather than run off the page.
    QTextOption option = doc.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc.setDefaultTextOption(option);
}

int Booklet::AddBlock(QTextCursor& cursor, Style style, const QString& bold, const QString& text)
{
    QTextBlockFormat block;
    QTextCharFormat chars;
    double size = 10;
    bool heavy = false;
    switch (style) {
    case Style::Title:
        block.setAlignment(Qt::AlignHCenter);
        block.setTopMargin(55 * m_MmPx);
        block.setBottomMargin(8 * m_MmPx);
        size = 24;
        heavy = true;
        break;
    case Style::Subtitle:
        block.setAlignment(Qt::AlignHCenter);
        block.setBottomMargin(5 * m_MmPx);
        size = 15;
        break;
    case Style::TitleNote:
        block.setAlignment(Qt::AlignHCenter);
        size = 11;
        break;
    case Style::DayHeading:
    case Style::IndexHeading:
        block.setBottomMargin(4 * m_MmPx);
        size = 16;
        heavy = true;
        break;
    case Style::SessionHeading:
        block.setTopMargin(5 * m_MmPx);
        size = 11.5;
        heavy = true;
        break;
    case Style::SessionMeta:
        block.setBottomMargin(1 * m_MmPx);
        size = 9;
        chars.setForeground(QColor(0x40, 0x40, 0x40));
        break;
    case Style::Talk:
        block.setTopMargin(1.5 * m_MmPx);
        block.setLeftMargin(6 * m_MmPx * m_DeviceScale);
        break;
    case Style::TalkPeople:
        block.setLeftMargin(6 * m_MmPx * m_DeviceScale);
        size = 9;
        chars.setForeground(QColor(0x40, 0x40, 0x40));
        break;
    case Style::IndexName:
        block.setTopMargin(1.5 * m_MmPx);
        heavy = true;
        break;
    case Style::IndexEntry:
        // The page number is painted in the right margin beside the last line (m_IndexPages), so that a label
        // that fills its lines never pushes the number onto a line of its own.
        block.setLeftMargin(5 * m_MmPx * m_DeviceScale);
        block.setRightMargin(11 * m_MmPx * m_DeviceScale);
        size = 9;
        break;
    case Style::Note:
        block.setTopMargin(3 * m_MmPx);
        chars.setFontItalic(true);
        break;
    }
    chars.setFontPointSize(size);
    chars.setFontWeight(heavy ? QFont::Bold : QFont::Normal);
    if (m_bFirstBlock) {
        // A document starts with one empty block: the first text goes there.
        cursor.setBlockFormat(block);
        cursor.setBlockCharFormat(chars);
    } else {
        cursor.insertBlock(block, chars);
    }
    m_bFirstBlock = false;
    if (!bold.isEmpty()) {
        QTextCharFormat strong = chars;
        strong.setFontWeight(QFont::Bold);
        cursor.insertText(BreakLongWords(bold), strong);
    }
    cursor.insertText(BreakLongWords(text), chars);
    cursor.block().setUserState(static_cast<int>(style));
    // Keep the shaped glyphs after the layout: painting would otherwise shape every line a second time.
    cursor.block().layout()->setCacheEnabled(true);
    return cursor.blockNumber();
}

int Booklet::NewItem(const QString& label)
{
    m_Items.push_back({label});
    return static_cast<int>(m_Items.size() - 1);
}

void Booklet::AddPeople(Style style, const QString& label, const std::vector<index_t>& people, int item)
{
    QString text = label + QStringLiteral(": ");
    std::vector<std::pair<index_t, int>> at;
    std::set<index_t> seen;
    for (index_t p : people) {
        // Broken here already, so that the positions count what the block holds.
        const QString name = BreakLongWords(PrintPersonName(m_Db, p));
        if (name.isEmpty() || !seen.insert(p).second)
            continue;
        if (!at.empty())
            text += QStringLiteral(", ");
        at.emplace_back(p, static_cast<int>(text.size()));
        text += name;
    }
    if (at.empty())
        return;
    const int block = AddBlock(m_Cursor, style, QString(), text);
    for (const auto& [p, pos] : at)
        m_Mentions.push_back({p, item, {block, pos}});
}

void Booklet::AddTalk(const Talk& talk)
{
    // A paper talk without a title of its own goes by its paper's, as on the grid.
    std::string own = talk.m_Title;
    const auto* paperTalk = dynamic_cast<const PaperTalk*>(&talk);
    const SciWork* paper = paperTalk ? m_Db.m_Publications.GetEntryByIndex(paperTalk->m_Paper) : nullptr;
    if (PrintText(own).isEmpty() && paper)
        own = paper->m_Title;
    const QString title = PrintTitle(own, QStringLiteral("Untitled talk"));
    const int item = NewItem(title);
    AddBlock(m_Cursor, Style::Talk, PrintSpan(talk.m_Start, talk.m_End) + QStringLiteral("  "), title);
    AddPeople(Style::TalkPeople, talk.m_Speakers.size() == 1 ? QStringLiteral("Speaker") : QStringLiteral("Speakers"),
              talk.m_Speakers, item);
    if (paper)
        AddPeople(Style::TalkPeople, QStringLiteral("Authors"), paper->m_Authors, item);
}

void Booklet::AddPoster(const SciWork& poster)
{
    const QString title = PrintTitle(poster.m_Title, QStringLiteral("Untitled poster"));
    const int item = NewItem(title);
    AddBlock(m_Cursor, Style::Talk, QString(), title);
    AddPeople(Style::TalkPeople, QStringLiteral("Authors"), poster.m_Authors, item);
}

void Booklet::AddSession(const Session& s, const QDate& date, const std::vector<const Talk*>& talks)
{
    const QString title = PrintTitle(s.m_Title, QStringLiteral("Untitled session"));
    QString label = title;
    if (date.isValid())
        label = PrintShortDate(date) + QStringLiteral(", ") + PrintClock(s.m_Start) + QStringLiteral("  ") + title;
    const int item = NewItem(label);
    AddBlock(m_Cursor, Style::SessionHeading, PrintSpan(s.m_Start, s.m_End) + QStringLiteral("  "), title);

    // The kind as the day grid names it ("Break" for a plain session typed so).
    QString meta = PrintText(SessionKindText(&s).toStdString());
    // Each room's name is where the rooms' index points.
    std::vector<std::pair<index_t, int>> roomAt;
    const QString sep = QStringLiteral(" \u00B7 ");
    meta += sep;
    for (index_t r : s.m_Rooms)
        if (const Room* room = m_Db.m_Rooms.GetEntryByIndex(r)) {
            if (std::any_of(roomAt.begin(), roomAt.end(), [r](const auto& x) { return x.first == r; }))
                continue;
            if (!roomAt.empty())
                meta += QStringLiteral("; ");
            roomAt.emplace_back(r, static_cast<int>(meta.size()));
            meta += PrintText(room->GetDisplayName(&m_Db));
        }
    if (roomAt.empty())
        meta += QStringLiteral("No room");
    int chairPos = -1;
    const QString chair = PrintPersonName(m_Db, s.m_Chair);
    if (!chair.isEmpty()) {
        meta += sep + QStringLiteral("Chair: ");
        chairPos = static_cast<int>(meta.size());
        meta += chair;
    }
    const int metaBlock = AddBlock(m_Cursor, Style::SessionMeta, QString(), meta);
    if (chairPos >= 0)
        m_Mentions.push_back({s.m_Chair, item, {metaBlock, chairPos}});
    for (const auto& [r, pos] : roomAt)
        m_RoomUses.push_back({r, item, {metaBlock, pos}});

    if (const auto* org = dynamic_cast<const OrganizedSession*>(&s)) {
        AddPeople(Style::TalkPeople, QStringLiteral("Organizers"), org->m_Organizers, item);
        if (const auto* panel = dynamic_cast<const Panel*>(&s))
            AddPeople(Style::TalkPeople, QStringLiteral("Panelists"), panel->m_Panelists, item);
    }
    for (const Talk* t : talks)
        AddTalk(*t);
    if (const auto* ps = dynamic_cast<const PosterSession*>(&s))
        for (index_t p : ps->m_Posters)
            if (const SciWork* poster = m_Db.m_Publications.GetEntryByIndex(p))
                AddPoster(*poster);
}

void Booklet::BuildTitle()
{
    m_Cursor = QTextCursor(&m_Title);
    m_bFirstBlock = true;
    AddBlock(m_Cursor, Style::Title, QString(), PrintTitle(m_Db.m_Name, QStringLiteral("Programme")));
    const QString shortName = PrintText(m_Db.m_ShortName);
    if (!shortName.isEmpty())
        AddBlock(m_Cursor, Style::Subtitle, QString(), shortName);
    AddBlock(m_Cursor, Style::Subtitle, QString(), QStringLiteral("Programme"));
    const QString web = PrintText(m_Db.m_WebpageURL);
    if (!web.isEmpty())
        AddBlock(m_Cursor, Style::TitleNote, QString(), web);
}

void Booklet::BuildBody()
{
    m_Cursor = QTextCursor(&m_Body);
    m_bFirstBlock = true;
    // One edit: the layout runs once at the end instead of after every block.
    m_Cursor.beginEditBlock();
    std::vector<bool> held(m_Db.m_Sessions.GetEntryCount(), false);
    auto byTime = [](const Session* a, const Session* b) { return a->m_Start < b->m_Start; };

    for (const ProgrammeDay& day : m_Prog.days) {
        const QDate date = PrintDate(day.year, day.month, day.day);
        AddBlock(m_Cursor, Style::DayHeading, QString(), PrintLongDate(date, day.year, day.month, day.day));
        // The talks the programme holds in each session of the day: a talk listed by two sessions is printed
        // once, where the exports have it.
        std::unordered_map<index_t, std::vector<const ProgrammeEvent*>> talksOf;
        for (const ProgrammeEvent& e : day.events)
            if (e.source == ProgrammeEvent::Source::Talk)
                talksOf[e.session].push_back(&e);
        std::vector<const Session*> sessions;
        for (index_t s : day.sessions) {
            const size_t pos = m_Db.m_Sessions.GetPosOfIndex(s);
            if (pos == SessionTable::npos)
                continue;
            held[pos] = true;
            sessions.push_back(m_Db.m_Sessions.GetEntryByPos(pos));
        }
        std::stable_sort(sessions.begin(), sessions.end(), byTime);
        for (const Session* s : sessions) {
            std::vector<const ProgrammeEvent*>& events = talksOf[s->GetIndex()];
            std::stable_sort(events.begin(), events.end(), [](const ProgrammeEvent* a, const ProgrammeEvent* b) {
                return a->start != b->start ? a->start < b->start : a->id < b->id;
            });
            std::vector<const Talk*> talks;
            for (const ProgrammeEvent* e : events)
                if (const Talk* t = m_Db.m_Talks.GetEntryByIndex(e->entry))
                    talks.push_back(t);
            AddSession(*s, date, talks);
        }
        if (sessions.empty())
            AddBlock(m_Cursor, Style::Note, QString(), QStringLiteral("No sessions on this day."));
    }

    std::vector<const Session*> unscheduled;
    for (size_t pos = 0; pos < held.size(); ++pos)
        if (!held[pos])
            unscheduled.push_back(m_Db.m_Sessions.GetEntryByPos(pos));
    m_Unscheduled = unscheduled.size();
    if (!unscheduled.empty()) {
        AddBlock(m_Cursor, Style::DayHeading, QString(), QStringLiteral("Not scheduled"));
        std::stable_sort(unscheduled.begin(), unscheduled.end(), byTime);
        for (const Session* s : unscheduled) {
            std::vector<const Talk*> talks;
            if (const std::vector<index_t>* list = s->GetTalkList())
                for (index_t t : *list)
                    if (const Talk* talk = m_Db.m_Talks.GetEntryByIndex(t))
                        talks.push_back(talk);
            std::stable_sort(talks.begin(), talks.end(),
                             [](const Talk* a, const Talk* b) { return a->m_Start < b->m_Start; });
            AddSession(*s, QDate(), talks);
        }
    }
    // Talks in no session and posters in no poster session have no time; they are listed so that every talk and
    // poster of the database is in the booklet.
    std::set<index_t> inSession, inPosterSession;
    for (const Session* s : m_Db.m_Sessions.Entries()) {
        if (const std::vector<index_t>* list = s->GetTalkList())
            inSession.insert(list->begin(), list->end());
        if (const auto* ps = dynamic_cast<const PosterSession*>(s))
            inPosterSession.insert(ps->m_Posters.begin(), ps->m_Posters.end());
    }
    std::vector<const Talk*> looseTalks;
    for (const Talk* t : m_Db.m_Talks.Entries())
        if (!inSession.count(t->GetIndex()))
            looseTalks.push_back(t);
    std::vector<const SciWork*> loosePosters;
    for (const SciWork* w : m_Db.m_Publications.Entries())
        if (dynamic_cast<const Poster*>(w) && !inPosterSession.count(w->GetIndex()))
            loosePosters.push_back(w);
    if (unscheduled.empty() && (!looseTalks.empty() || !loosePosters.empty()))
        AddBlock(m_Cursor, Style::DayHeading, QString(), QStringLiteral("Not scheduled"));
    if (!looseTalks.empty()) {
        AddBlock(m_Cursor, Style::SessionHeading, QString(), QStringLiteral("Talks in no session"));
        for (const Talk* t : looseTalks)
            AddTalk(*t);
    }
    if (!loosePosters.empty()) {
        AddBlock(m_Cursor, Style::SessionHeading, QString(), QStringLiteral("Posters in no poster session"));
        for (const SciWork* w : loosePosters)
            AddPoster(*w);
    }
    if (m_Prog.days.empty() && unscheduled.empty() && looseTalks.empty() && loosePosters.empty())
        AddBlock(m_Cursor, Style::Note, QString(), QStringLiteral("The programme has no days and no sessions."));
    m_Cursor.endEditBlock();
}

int Booklet::PageOf(const Place& place) const
{
    const QTextLine line = m_Body.findBlockByNumber(place.block).layout()->lineForTextPosition(place.pos);
    return PageOfLine(m_BodyCuts, place.block, line.isValid() ? line.lineNumber() : 0);
}

void Booklet::BuildIndex(int firstBodyPage)
{
    m_Cursor = QTextCursor(&m_Index);
    m_bFirstBlock = true;
    m_Cursor.beginEditBlock();
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);

    // Person -> (item, page) in the order printed, each item once.
    std::map<index_t, std::vector<std::pair<int, int>>> people;
    for (const Mention& m : m_Mentions) {
        auto& entries = people[m.person];
        if (std::none_of(entries.begin(), entries.end(), [&](const auto& e) { return e.first == m.item; }))
            entries.emplace_back(m.item, firstBodyPage + PageOf(m.place));
    }
    std::map<index_t, std::vector<std::pair<int, int>>> rooms;
    for (const RoomUse& r : m_RoomUses)
        rooms[r.room].emplace_back(r.item, firstBodyPage + PageOf(r.place));

    auto section = [&](const QString& heading,
                       const std::vector<std::pair<QString, const std::vector<std::pair<int, int>>*>>& names) {
        if (names.empty())
            return;
        AddBlock(m_Cursor, Style::IndexHeading, QString(), heading);
        for (const auto& [name, entries] : names) {
            AddBlock(m_Cursor, Style::IndexName, QString(), name);
            for (const auto& [item, page] : *entries) {
                const size_t block = static_cast<size_t>(
                    AddBlock(m_Cursor, Style::IndexEntry, QString(), m_Items[static_cast<size_t>(item)].label));
                m_IndexPages.resize(std::max(m_IndexPages.size(), block + 1));
                m_IndexPages[block] = QString::number(page);
            }
        }
        m_bHasIndex = true;
    };
    auto sorted = [&](auto& names) {
        std::stable_sort(names.begin(), names.end(),
                         [&](const auto& a, const auto& b) { return collator.compare(a.first, b.first) < 0; });
    };

    // "Last, First Middle"; the affiliations are added only where two people of the index share a name.
    auto plainName = [](const SciPerson& p) {
        std::string name = p.m_LastName;
        if (!p.m_FirstName.empty())
            name += (name.empty() ? "" : ", ") + p.m_FirstName;
        if (!p.m_MiddleName.empty())
            name += (name.empty() ? "" : " ") + p.m_MiddleName;
        return PrintText(name);
    };
    std::map<QString, int> namesakes;
    for (const auto& [p, entries] : people)
        if (const SciPerson* person = m_Db.m_People.GetEntryByIndex(p))
            ++namesakes[plainName(*person)];
    std::vector<std::pair<QString, const std::vector<std::pair<int, int>>*>> names;
    for (const auto& [p, entries] : people)
        if (const SciPerson* person = m_Db.m_People.GetEntryByIndex(p)) {
            const QString plain = plainName(*person);
            names.emplace_back(namesakes[plain] > 1 ? PrintText(person->GetSortableDisplayName(&m_Db)) : plain,
                               &entries);
        }
    sorted(names);
    section(QStringLiteral("Index of people"), names);

    names.clear();
    for (const auto& [r, entries] : rooms)
        if (const Room* room = m_Db.m_Rooms.GetEntryByIndex(r))
            names.emplace_back(PrintText(room->GetDisplayName(&m_Db)), &entries);
    sorted(names);
    section(QStringLiteral("Index of rooms"), names);
    m_Cursor.endEditBlock();
}

// Paints `doc` cut at `cuts`, each part on a page (or, with `columns`, in a column of a page) of its own after the
// frame's current one. Line by line, each line once: a clip alone would still put the glyphs of the neighbouring
// pages into the file, and text extraction (and search in a viewer) would find them twice.
// `tails` (by block) are painted right-aligned at the column's right edge beside the block's last line.
bool PaintDocument(const QTextDocument& doc, const std::vector<Cut>& cuts, PdfPageFrame& frame, bool numberFirst,
                   int columns = 1, double columnStep = 0, const std::vector<QString>& tails = {},
                   double columnWidth = 0)
{
    const QRectF content = frame.ContentRect(QPageLayout::Portrait);
    for (size_t k = 0; k < cuts.size(); ++k) {
        const int column = static_cast<int>(k % static_cast<size_t>(columns));
        if (column == 0 && !frame.StartPage(QPageLayout::Portrait, numberFirst || k > 0))
            return false;
        QPainter& painter = frame.Painter();
        painter.save();
        painter.setPen(Qt::black);
        const Cut& from = cuts[k];
        const Cut end = k + 1 < cuts.size() ? cuts[k + 1] : Cut{doc.blockCount(), 0, 0};
        const QPointF origin(content.left() + column * columnStep, content.top() - from.origin);
        for (QTextBlock block = doc.findBlockByNumber(from.block); block.isValid() && block.blockNumber() <= end.block;
             block = block.next()) {
            const QTextLayout* layout = block.layout();
            const int first = block.blockNumber() == from.block ? from.line : 0;
            const int last = block.blockNumber() == end.block ? end.line : layout->lineCount();
            for (int line = first; line < last; ++line)
                layout->lineAt(line).draw(&painter, origin + layout->position());
            const size_t b = static_cast<size_t>(block.blockNumber());
            if (last == layout->lineCount() && last > first && b < tails.size() && !tails[b].isEmpty()) {
                const QTextLine l = layout->lineAt(last - 1);
                painter.setFont(block.charFormat().font());
                const QPointF at = origin + layout->position();
                painter.drawText(QRectF(origin.x(), at.y() + l.y(), columnWidth, l.height()),
                                 Qt::AlignRight | Qt::AlignVCenter, tails[b]);
            }
        }
        painter.restore();
    }
    return true;
}

int Pages(const std::vector<Cut>& cuts, int columns)
{
    return (static_cast<int>(cuts.size()) + columns - 1) / columns;
}

} // namespace

BookletResult PaintBooklet(const ConferenceDB& db, const Programme& prog, PdfPageFrame& frame,
                           const std::function<bool()>& afterTitle)
{
    BookletResult result;
    const QRectF content = frame.ContentRect(QPageLayout::Portrait);
    Booklet booklet(db, prog, frame.Painter().device(), content.size());
    booklet.BuildTitle();
    booklet.BuildBody();
    result.unscheduledSessions = booklet.m_Unscheduled;
    const double height = content.height();
    booklet.m_TitleCuts = Paginate(booklet.m_Title, height);
    booklet.m_BodyCuts = Paginate(booklet.m_Body, height);
    if (!PaintDocument(booklet.m_Title, booklet.m_TitleCuts, frame, false))
        return result;
    result.titlePages = Pages(booklet.m_TitleCuts, 1);
    if (afterTitle && !afterTitle())
        return result;
    booklet.BuildIndex(frame.PageNumber() + 1);
    if (!PaintDocument(booklet.m_Body, booklet.m_BodyCuts, frame, true))
        return result;
    int indexPages = 0;
    if (booklet.m_bHasIndex) {
        booklet.m_IndexCuts = Paginate(booklet.m_Index, height);
        const double step = (content.width() - booklet.m_ColumnWidth) / std::max(1, booklet.m_Columns - 1);
        if (!PaintDocument(booklet.m_Index, booklet.m_IndexCuts, frame, true, booklet.m_Columns, step,
                           booklet.m_IndexPages, booklet.m_ColumnWidth))
            return result;
        indexPages = Pages(booklet.m_IndexCuts, booklet.m_Columns);
    }
    result.pages = result.titlePages + Pages(booklet.m_BodyCuts, 1) + indexPages;
    result.ok = true;
    return result;
}
