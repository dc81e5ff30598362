// The three readers of submission-system exports.
#include "imports/CsvTable.h"
#include "imports/SubmissionImport.h"
#include "imports/TextTools.h"

#include <map>
#include <memory>

namespace {

// One decoded and parsed file with its header.
struct Sheet
{
    // Not owned: the SubmissionFile has to outlive the sheet, because messages take the file name
    // from it.
    const SubmissionFile* file = nullptr;
    CsvTable table;
    std::string note; // set when the file was read as Windows-1252

    // `row` is an index into table.rows, with the header at 0. The line number comes from the
    // parallel table.lines, since a quoted field may span several lines and the two then drift
    // apart.
    std::string Where(size_t row) const { return file->name + " line " + std::to_string(table.lines[row]); }
};

// The file's text as UTF-8 (as DecodeImportedText gives it). Text that is UTF-8 already is used where it lies, in
// `file`: a copy of a large export would only add to the peak; otherwise it is decoded into `decoded`.
std::string_view Utf8Text(const SubmissionFile& file, std::string& decoded, bool& converted)
{
    // The result points into file.bytes or into `decoded`, so both must stay alive and unchanged
    // as long as the view is used.
    converted = false;
    std::string_view text = file.bytes;
    // A byte order mark left in place would become part of the first column name, and that column
    // would not be found.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    if (IsValidUtf8(text))
        return text;
    decoded = DecodeImportedText(file.bytes, converted);
    return decoded;
}

bool OpenSheet(const SubmissionFile& file, Sheet& sheet, std::string& error)
{
    sheet.file = &file;
    bool converted = false;
    // This buffer ends with the function, so the table's rows have to hold their own copies of the
    // text, which they do as strings.
    std::string decoded;
    const std::string_view text = Utf8Text(file, decoded, converted);
    std::string why;
    if (!ParseCsv(text, sheet.table, why)) {
        error = file.name + ": " + why;
        return false;
    }
    // Callers read rows[0] as the header without checking; this refusal is what allows it.
    if (sheet.table.rows.empty()) {
        error = file.name + " is empty: it has no header line";
        return false;
    }
    // The note is just kept here. AddNotes puts it into the batch once the whole import has been
    // read.
    if (converted)
        sheet.note = file.name + " is not valid UTF-8 and was read as Windows-1252";
    return true;
}

// Finds a required column by any of its names; the refusal names them all and the file.
bool Require(const Sheet& sheet, const CsvHeader& header, std::initializer_list<std::string_view> names, int& column,
             std::string& error)
{
    column = header.Find(names);
    if (column >= 0)
        return true;
    // The names {"given_name", "first"} give: the column "given_name" (or "first") is missing.
    // Both tests of list.empty() see the list as it was before the append, so opening and closing
    // marks match.
    std::string list;
    for (std::string_view n : names)
        list += (list.empty() ? "\"" : " (or \"") + std::string(n) + (list.empty() ? "\"" : "\")");
    error = "the column " + list + " is missing in " + sheet.file->name;
    return false;
}

// Strips the ends and leaves inner white space alone, so an abstract keeps its line breaks.
// Optional columns that the header lacks arrive here with the column number Find gave for them.
std::string Trimmed(const CsvTable::Row& row, int column)
{
    const std::string& s = Field(row, column);
    const size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    // A non-blank character is known to exist at this point, so find_last_not_of cannot fail. For
    // " ab " first is 1 and the last position 2, which gives a length of 2.
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Also true for a line of nothing but separators, or a row with no fields. The readers pass over
// such rows without a message.
bool RowIsBlank(const CsvTable::Row& row)
{
    for (const std::string& f : row)
        if (f.find_first_not_of(" \t\r\n") != std::string::npos)
            return false;
    return true;
}

// An author of one row; false when it names nobody.
bool RowAuthor(const CsvTable::Row& row, int first, int last, int email, int affiliation, SubmittedAuthor& a)
{
    a.first = Trimmed(row, first);
    a.last = Trimmed(row, last);
    a.email = Trimmed(row, email);
    const std::string aff = Trimmed(row, affiliation);
    // The cell is taken as a single affiliation and not split, unlike in ParseCmtAuthors.
    if (!aff.empty())
        a.affiliations.push_back(aff);
    // One of the two names is enough, so people with a single name are kept.
    return !a.first.empty() || !a.last.empty();
}

void AddNotes(SubmissionBatch& batch, std::initializer_list<const Sheet*> sheets)
{
    // A null entry stands for a file that was not given.
    for (const Sheet* s : sheets)
        if (s && !s->note.empty())
            batch.notes.push_back(s->note);
}

// Splits at `seps` outside parentheses.
std::vector<std::string> SplitTopLevel(const std::string& s, const char* seps)
{
    // Starting with one part means empty text gives one empty part. Empty parts are kept so that
    // positions still count, which the pairing of e-mails with authors in ReadCmt needs.
    std::vector<std::string> parts(1);
    int depth = 0;
    for (char c : s) {
        // With ";" the text "A (X; Y); B" gives "A (X; Y)" and "B". A stray ")" is ignored rather
        // than taking the depth below zero; an unclosed "(" keeps the rest in one part.
        if (c == '(')
            ++depth;
        else if (c == ')' && depth > 0)
            --depth;
        if (depth == 0 && std::string_view(seps).find(c) != std::string_view::npos)
            parts.emplace_back();
        else
            parts.back().push_back(c);
    }
    for (std::string& p : parts)
        p = CollapseSpaces(p);
    return parts;
}

} // namespace

bool IsAcceptDecision(const std::string& decision)
{
    // "not accepted" contains "accept" too, so the negative forms have to be excluded explicitly.
    // Text that mentions both accepting and rejecting counts as not accepted.
    return ContainsFolded(decision, "accept") && !ContainsFolded(decision, "not accept") &&
           !ContainsFolded(decision, "reject");
}

bool IsPosterDecision(const std::string& decision)
{
    return ContainsFolded(decision, "poster");
}

// No decision is looked at: each paper in the authors file is taken, as a paper and not a poster.
// Rows come one per author and are gathered by paper number.
bool ReadHotCrp(const SubmissionFile& authorsFile, const SubmissionFile* abstractsFile, SubmissionBatch& batch,
                std::string& error)
{
    Sheet abstracts;
    std::map<std::string, std::string> abstractOf;
    if (abstractsFile) {
        if (!OpenSheet(*abstractsFile, abstracts, error))
            return false;
        const CsvHeader sh(abstracts.table.rows[0]);
        int id, abstract;
        if (!Require(abstracts, sh, {"ID", "paper"}, id, error) ||
            !Require(abstracts, sh, {"Abstract"}, abstract, error))
            return false;
        // When an ID occurs twice, emplace keeps the first abstract. The IDs are trimmed in the
        // same way as those of the authors file, so that the two match.
        for (size_t r = 1; r < abstracts.table.rows.size(); ++r)
            abstractOf.emplace(Trimmed(abstracts.table.rows[r], id), Trimmed(abstracts.table.rows[r], abstract));
    }

    // The authors export is read row by row and never held as a table: it is the large file.
    Sheet authors;
    // This sheet's table stays empty; the sheet serves to give Require the file name and AddNotes
    // the note.
    authors.file = &authorsFile;
    std::string decoded;
    bool converted = false;
    const std::string_view text = Utf8Text(authorsFile, decoded, converted);
    // Stays null until the first row arrives, which tells the callback to read that row as the
    // header and tells the check at the end that the file had no rows.
    std::unique_ptr<CsvHeader> ah;
    // Older exports name the name columns first and last.
    int paper = -1, title = -1, first = -1, last = -1, email = -1, affiliation = -1;
    auto where = [&](size_t line) { return authorsFile.name + " line " + std::to_string(line); };

    // Rows are collected in a copy that replaces `batch` at the end, so a failure halfway leaves
    // the caller's batch untouched.
    SubmissionBatch out = batch;
    // Positions rather than pointers, because out.works moves its elements when it grows.
    std::map<std::string, size_t> workOf; // paper number -> position in out.works
    std::string refusal, why;
    // Returning false from the callback stops the reading. A missing column leaves its message in
    // `refusal`, a parse error in `why`.
    const bool read = ForEachCsvRow(
        text,
        [&](CsvTable::Row& row, size_t line) {
            if (!ah) {
                ah = std::make_unique<CsvHeader>(row);
                if (!Require(authors, *ah, {"paper"}, paper, refusal) ||
                    !Require(authors, *ah, {"title"}, title, refusal) ||
                    !Require(authors, *ah, {"given_name", "first"}, first, refusal) ||
                    !Require(authors, *ah, {"family_name", "last"}, last, refusal))
                    return false;
                email = ah->Find({"email"});
                affiliation = ah->Find({"affiliation"});
                return true;
            }
            if (RowIsBlank(row))
                return true;
            const std::string id = Trimmed(row, paper);
            if (id.empty()) {
                out.skipped.push_back(where(line) + ": no paper number");
                return true;
            }
            auto it = workOf.find(id);
            // The first row with a title creates the work, and title and abstract come from there;
            // later rows of the same paper add just their author.
            if (it == workOf.end()) {
                SubmittedWork w;
                w.id = id;
                w.title = Trimmed(row, title);
                if (w.title.empty()) {
                    // The number is not entered in workOf, so a later row of this paper that has a
                    // title can still create the work.
                    out.skipped.push_back(where(line) + ": paper " + id + " has no title");
                    return true;
                }
                auto ab = abstractOf.find(id);
                if (ab != abstractOf.end())
                    w.abstract = ab->second;
                // The size before push_back is the position the new work will get, so these two
                // lines must keep their order.
                it = workOf.emplace(id, out.works.size()).first;
                out.works.push_back(std::move(w));
            }
            SubmittedAuthor a;
            if (RowAuthor(row, first, last, email, affiliation, a))
                out.works[it->second].authors.push_back(std::move(a));
            else
                out.skipped.push_back(where(line) + ": no author name");
            return true;
        },
        why);
    if (!read) {
        // A missing column is reported first; its message already names the file, while the
        // parser's does not.
        error = !refusal.empty() ? refusal : authorsFile.name + ": " + why;
        return false;
    }
    if (!ah) {
        error = authorsFile.name + " is empty: it has no header line";
        return false;
    }
    if (converted)
        authors.note = authorsFile.name + " is not valid UTF-8 and was read as Windows-1252";
    AddNotes(out, {&authors, abstractsFile ? &abstracts : nullptr});
    batch = std::move(out);
    return true;
}

bool ReadEasyChair(const SubmissionFile& authorsFile, const SubmissionFile& submissionsFile, SubmissionBatch& batch,
                   std::string& error)
{
    Sheet authors, submissions;
    if (!OpenSheet(authorsFile, authors, error) || !OpenSheet(submissionsFile, submissions, error))
        return false;
    const CsvHeader ah(authors.table.rows[0]), sh(submissions.table.rows[0]);
    int aSub, first, last, sNum, title, decision;
    if (!Require(authors, ah, {"submission #"}, aSub, error) || !Require(authors, ah, {"first name"}, first, error) ||
        !Require(authors, ah, {"last name"}, last, error) || !Require(submissions, sh, {"#"}, sNum, error) ||
        !Require(submissions, sh, {"title"}, title, error) || !Require(submissions, sh, {"decision"}, decision, error))
        return false;
    const int email = ah.Find({"email"}), affiliation = ah.Find({"affiliation"});
    const int abstract = sh.Find({"abstract"}), deleted = sh.Find({"deleted?", "deleted"});

    SubmissionBatch out = batch;
    std::map<std::string, size_t> workOf; // submission number -> position in out.works, for accepted ones
    // Filled before a submission is judged, so it also holds deleted and rejected ones. An author
    // row of those is dropped silently, while a number found nowhere in the file is reported.
    std::map<std::string, bool> known;    // every submission number of submission.csv
    for (size_t r = 1; r < submissions.table.rows.size(); ++r) {
        const CsvTable::Row& row = submissions.table.rows[r];
        if (RowIsBlank(row))
            continue;
        const std::string id = Trimmed(row, sNum);
        if (id.empty()) {
            out.skipped.push_back(submissions.Where(r) + ": no submission number");
            continue;
        }
        known[id] = true;
        const std::string d = Trimmed(row, decision);
        // FoldKey evens out letter case, so "Yes" and "YES" both match the lower-case words below.
        const std::string del = FoldKey(Field(row, deleted));
        if (del == "yes" || del == "y" || del == "true" || del == "1" || del == "deleted") {
            out.skipped.push_back(submissions.Where(r) + ": submission " + id + " is deleted");
            continue;
        }
        if (!IsAcceptDecision(d)) {
            out.skipped.push_back(submissions.Where(r) + ": submission " + id + " is not accepted (decision \"" + d +
                                  "\")");
            continue;
        }
        SubmittedWork w;
        w.id = id;
        w.title = Trimmed(row, title);
        w.abstract = Trimmed(row, abstract);
        w.poster = IsPosterDecision(d);
        if (w.title.empty()) {
            out.skipped.push_back(submissions.Where(r) + ": submission " + id + " has no title");
            continue;
        }
        // workOf holds accepted works alone: the first accepted row of a number wins, and an
        // earlier rejected or deleted row does not make a later accepted one a duplicate.
        if (workOf.count(id)) {
            out.skipped.push_back(submissions.Where(r) + ": submission " + id + " appears twice");
            continue;
        }
        workOf.emplace(id, out.works.size());
        out.works.push_back(std::move(w));
    }
    // Runs after the submissions loop because it needs `known` and `workOf` complete.
    for (size_t r = 1; r < authors.table.rows.size(); ++r) {
        CsvTable::Row& row = authors.table.rows[r];
        // Each row is given back once read, so the table shrinks while the batch grows.
        struct Release
        {
            CsvTable::Row& row;
            // Swapping with an empty temporary returns the row's memory, where clear() would keep
            // the capacity. Being a destructor, it also runs on each `continue` below; messages
            // remain possible since Where reads table.lines, not the row.
            ~Release() { CsvTable::Row().swap(row); }
        } release{row};
        if (RowIsBlank(row))
            continue;
        const std::string id = Trimmed(row, aSub);
        if (id.empty()) {
            out.skipped.push_back(authors.Where(r) + ": no submission number");
            continue;
        }
        if (!known.count(id)) {
            out.skipped.push_back(authors.Where(r) + ": submission " + id + " is not in " + submissionsFile.name);
            continue;
        }
        auto it = workOf.find(id);
        if (it == workOf.end())
            continue; // an author of a submission left out above
        SubmittedAuthor a;
        if (RowAuthor(row, first, last, email, affiliation, a))
            out.works[it->second].authors.push_back(std::move(a));
        else
            out.skipped.push_back(authors.Where(r) + ": no author name");
    }
    AddNotes(out, {&authors, &submissions});
    batch = std::move(out);
    return true;
}

std::vector<SubmittedAuthor> ParseCmtAuthors(const std::string& cell)
{
    std::vector<SubmittedAuthor> authors;
    // Semicolons inside parentheses separate affiliations, not authors, so the split has to
    // respect the nesting.
    for (std::string entry : SplitTopLevel(cell, ";")) {
        // The contact author's mark follows the closing parenthesis.
        while (!entry.empty() && (entry.back() == '*' || entry.back() == ' '))
            entry.pop_back();
        if (entry.empty())
            continue;
        SubmittedAuthor a;
        std::string name = entry;
        if (entry.back() == ')') {
            // The parenthesis that opens the last group, nested ones inside it allowed.
            int depth = 0;
            size_t open = std::string::npos;
            // Counts from the end. In "Ann Lee (Univ (Lab))" the two closing marks raise the depth
            // to 2, the "(" before Lab lowers it to 1 and the one before Univ to 0, so the group
            // starts there. The `i-- > 0` form lets the unsigned index reach 0 and stop.
            for (size_t i = entry.size(); i-- > 0;) {
                if (entry[i] == ')')
                    ++depth;
                else if (entry[i] == '(' && --depth == 0) {
                    open = i;
                    break;
                }
            }
            // If the parentheses do not balance, the whole entry is treated as the name.
            if (open != std::string::npos) {
                name = CollapseSpaces(entry.substr(0, open));
                // The length leaves out both outer parentheses: "B (X)" has size 5 and open 2, so
                // one character, "X", is taken.
                for (const std::string& aff : SplitTopLevel(entry.substr(open + 1, entry.size() - open - 2), "|;"))
                    if (!aff.empty())
                        a.affiliations.push_back(aff);
            }
        }
        // The last word is the family name; CMT gives no other split.
        const size_t space = name.rfind(' ');
        // "Ann van Berg" becomes first "Ann van" and last "Berg"; a single word becomes the last
        // name.
        if (space == std::string::npos) {
            a.last = name;
        } else {
            a.first = name.substr(0, space);
            a.last = name.substr(space + 1);
        }
        // Drops an entry without a name, such as "(Univ)".
        if (!a.first.empty() || !a.last.empty())
            authors.push_back(std::move(a));
    }
    return authors;
}

bool ReadCmt(const SubmissionFile& file, SubmissionBatch& batch, std::string& error)
{
    Sheet sheet;
    if (!OpenSheet(file, sheet, error))
        return false;
    const CsvHeader h(sheet.table.rows[0]);
    int id, title, authorsCol, status;
    if (!Require(sheet, h, {"Paper ID"}, id, error) || !Require(sheet, h, {"Paper Title"}, title, error) ||
        !Require(sheet, h, {"Authors"}, authorsCol, error) || !Require(sheet, h, {"Status"}, status, error))
        return false;
    // Optional columns: their absence does not refuse the file, unlike the four above.
    const int abstract = h.Find({"Abstract"}), emails = h.Find({"Author Emails"});

    SubmissionBatch out = batch;
    for (size_t r = 1; r < sheet.table.rows.size(); ++r) {
        const CsvTable::Row& row = sheet.table.rows[r];
        if (RowIsBlank(row))
            continue;
        SubmittedWork w;
        w.id = Trimmed(row, id);
        const std::string s = Trimmed(row, status);
        if (w.id.empty()) {
            out.skipped.push_back(sheet.Where(r) + ": no paper ID");
            continue;
        }
        if (!IsAcceptDecision(s)) {
            out.skipped.push_back(sheet.Where(r) + ": paper " + w.id + " is not accepted (status \"" + s + "\")");
            continue;
        }
        w.title = Trimmed(row, title);
        if (w.title.empty()) {
            out.skipped.push_back(sheet.Where(r) + ": paper " + w.id + " has no title");
            continue;
        }
        w.abstract = Trimmed(row, abstract);
        w.poster = IsPosterDecision(s);
        // The raw field will do, because SplitTopLevel tidies the spaces of each entry.
        w.authors = ParseCmtAuthors(Field(row, authorsCol));
        // The e-mails come in author order in a column of their own.
        const std::vector<std::string> mails = SplitTopLevel(Field(row, emails), ";,");
        // Pairs by position and stops at the shorter list: surplus e-mails are ignored, and
        // authors beyond the last one keep an empty e-mail. In "x;;z" the empty middle part leaves
        // the second author without one and still gives "z" to the third.
        for (size_t k = 0; k < w.authors.size() && k < mails.size(); ++k)
            w.authors[k].email = mails[k];
        out.works.push_back(std::move(w));
    }
    AddNotes(out, {&sheet});
    batch = std::move(out);
    return true;
}
