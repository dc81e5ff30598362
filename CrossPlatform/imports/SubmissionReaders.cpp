// The three readers of submission-system exports.
#include "imports/CsvTable.h"
#include "imports/SubmissionImport.h"
#include "imports/TextTools.h"

#include <functional>
#include <map>

namespace {

// Declared ahead because ReadRows calls it before its definition further down.
bool RowIsBlank(const CsvTable::Row& row);

// The file's text as UTF-8 (as DecodeImportedText gives it). Text that is UTF-8 already is used where it lies, in
// `file`: a copy of a large export would only add to the peak; otherwise it is decoded into `decoded`.
std::string_view Utf8Text(const SubmissionFile& file, std::string& decoded, bool& converted)
{
    // Cleared first, so the early return for valid UTF-8 reports no conversion; only the decoding
    // path may set it.
    converted = false;
    // The view points into `file.bytes` or, after decoding, into `decoded`, so both must outlive
    // the returned view and stay unchanged; ReadRows keeps `decoded` as a local for the whole
    // read.
    std::string_view text = file.bytes;
    // A leading UTF-8 byte order mark is cut off, as it would otherwise become part of the first
    // column's name and that column would not be found by name.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    if (IsValidUtf8(text))
        return text;
    // The decoder gets the bytes as read, not `text`, from which a mark may already have been cut.
    decoded = DecodeImportedText(file.bytes, converted);
    return decoded;
}

// Reads a file row by row and never holds it as a table, so that memory follows what the import keeps, not the
// width of the file: `header` gets the first row (false, with `error` set, refuses the file), `each` every later
// row that is not blank, with its line; without `each` only the header is read. `note` is set when the file was
// read as Windows-1252.
bool ReadRows(const SubmissionFile& file, const std::function<bool(const CsvHeader&, std::string&)>& header,
              const std::function<void(const CsvTable::Row&, size_t)>& each, std::string& note, std::string& error)
{
    std::string decoded;
    bool converted = false;
    const std::string_view text = Utf8Text(file, decoded, converted);
    bool headed = false;
    // `refusal` is filled by the header callback and `why` by the CSV reader; they stay apart so
    // that the code after the loop can tell who stopped the read.
    std::string refusal, why;
    const bool read = ForEachCsvRow(
        text,
        [&](CsvTable::Row& row, size_t line) {
            // The first row delivered is taken as the header without the blank check that later
            // rows get.
            if (!headed) {
                headed = true;
                // An accepted header still stops the read when `each` is empty, so a header-only
                // call does not go through the rest of the file.
                return header(CsvHeader(row), refusal) && each;
            }
            if (!RowIsBlank(row))
                each(row, line);
            return true;
        },
        why);
    // A stopped read counts as success in one case: the header was seen, neither side gave a
    // reason, and there is no `each`, meaning the stop was the deliberate one after the header.
    // Otherwise a refusal is passed on as it stands, since Require already put the file name in
    // it, while the CSV reader's reason gets the name in front.
    if (!read && !(headed && refusal.empty() && why.empty() && !each)) {
        error = !refusal.empty() ? refusal : file.name + ": " + why;
        return false;
    }
    // Reached when the read succeeded without delivering any row, so the header callback never ran
    // and the column numbers of the caller were never set.
    if (!headed) {
        error = file.name + " is empty: it has no header line";
        return false;
    }
    if (converted)
        note = file.name + " is not valid UTF-8 and was read as Windows-1252";
    return true;
}

// Finds a required column by any of its names; the refusal names them all and the file.
bool Require(const SubmissionFile& file, const CsvHeader& header, std::initializer_list<std::string_view> names,
             int& column, std::string& error)
{
    // A negative result means that none of the names matched; the same convention lets callers
    // start their column variables at -1.
    column = header.Find(names);
    if (column >= 0)
        return true;
    std::string list;
    // The first name is only quoted and later ones are put in parentheses: {"given_name", "first"}
    // becomes "given_name" (or "first").
    for (std::string_view n : names)
        list += (list.empty() ? "\"" : " (or \"") + std::string(n) + (list.empty() ? "\"" : "\")");
    error = "the column " + list + " is missing in " + file.name;
    return false;
}

std::string Where(const SubmissionFile& file, size_t line)
{
    return file.name + " line " + std::to_string(line);
}

std::string Trimmed(const CsvTable::Row& row, int column)
{
    // An optional column that the header lacks arrives here as -1 and is handed to Field
    // unchecked, so callers need no test of their own.
    const std::string& s = Field(row, column);
    const size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    // The length runs from the first to the last non-blank character: for two spaces, "ab" and one
    // space, `first` is 2, the last is 3, and 3 - 2 + 1 = 2 characters are kept. The early return
    // above guarantees that both positions exist.
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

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
    // An e-mail or affiliation alone does not make an author; one of the two name parts is enough.
    // `a` should come in fresh, because the affiliation is appended while the other fields are
    // overwritten. The cell is kept as one affiliation and not split.
    a.first = Trimmed(row, first);
    a.last = Trimmed(row, last);
    a.email = Trimmed(row, email);
    const std::string aff = Trimmed(row, affiliation);
    if (!aff.empty())
        a.affiliations.push_back(aff);
    return !a.first.empty() || !a.last.empty();
}

// Empty notes mean that the file needed no conversion and are left out. Callers run this on their
// working copy once all reads have succeeded, so a refused import leaves no note behind.
void AddNotes(SubmissionBatch& batch, std::initializer_list<const std::string*> notes)
{
    for (const std::string* n : notes)
        if (!n->empty())
            batch.notes.push_back(*n);
}

// Splits at `seps` outside parentheses.
std::vector<std::string> SplitTopLevel(const std::string& s, const char* seps)
{
    // Starting with one part means the result is never empty: an empty string gives one empty
    // part, and empty parts between separators are kept for the caller to judge.
    std::vector<std::string> parts(1);
    int depth = 0;
    for (char c : s) {
        // With ";" as separator, "A (X; Y); B" gives "A (X; Y)" and "B". A closing parenthesis
        // without an opening one leaves the depth at 0, so later separators still split; an
        // opening one that is never closed keeps the rest of the text in one part.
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
    // "accept" is looked for anywhere in the text, so it also occurs in "not accepted"; the two
    // exclusions take out such negations and any text that mentions a rejection.
    return ContainsFolded(decision, "accept") && !ContainsFolded(decision, "not accept") &&
           !ContainsFolded(decision, "reject");
}

bool IsPosterDecision(const std::string& decision)
{
    // Says nothing about acceptance: "reject as poster" is true here as well, so the readers ask
    // IsAcceptDecision first.
    return ContainsFolded(decision, "poster");
}

bool ReadHotCrp(const SubmissionFile& authorsFile, const SubmissionFile* abstractsFile, SubmissionBatch& batch,
                std::string& error)
{
    // Filled before the authors file is read, because a work gets its abstract at the moment its
    // first usable row creates it. When an ID occurs twice, emplace keeps the first abstract.
    std::map<std::string, std::string> abstractOf;
    std::string abstractsNote, authorsNote;
    if (abstractsFile) {
        int id = -1, abstract = -1;
        if (!ReadRows(
                *abstractsFile,
                [&](const CsvHeader& h, std::string& refusal) {
                    return Require(*abstractsFile, h, {"ID", "paper"}, id, refusal) &&
                           Require(*abstractsFile, h, {"Abstract"}, abstract, refusal);
                },
                [&](const CsvTable::Row& row, size_t) { abstractOf.emplace(Trimmed(row, id), Trimmed(row, abstract)); },
                abstractsNote, error))
            return false;
    }

    // Older exports name the name columns first and last.
    int paper = -1, title = -1, first = -1, last = -1, email = -1, affiliation = -1;
    // All changes go to a copy that replaces `batch` only after the whole read succeeded, which
    // keeps the promise that a failed read leaves the batch as it was. `workOf` starts empty, so
    // rows are never joined to works that were in the batch before.
    SubmissionBatch out = batch;
    std::map<std::string, size_t> workOf; // paper number -> position in out.works
    const bool read = ReadRows(
        authorsFile,
        [&](const CsvHeader& h, std::string& refusal) {
            if (!Require(authorsFile, h, {"paper"}, paper, refusal) ||
                !Require(authorsFile, h, {"title"}, title, refusal) ||
                !Require(authorsFile, h, {"given_name", "first"}, first, refusal) ||
                !Require(authorsFile, h, {"family_name", "last"}, last, refusal))
                return false;
            email = h.Find({"email"});
            affiliation = h.Find({"affiliation"});
            return true;
        },
        [&](const CsvTable::Row& row, size_t line) {
            const std::string id = Trimmed(row, paper);
            if (id.empty()) {
                out.skipped.push_back(Where(authorsFile, line) + ": no paper number");
                return;
            }
            // The export has one row per author, so a paper spans several rows: the first one with
            // a title creates the work, and later ones only add authors, in row order. A paper
            // without a title is not entered in `workOf`, so each of its rows is tried anew and
            // reported until one has a title.
            auto it = workOf.find(id);
            if (it == workOf.end()) {
                SubmittedWork w;
                w.id = id;
                w.title = Trimmed(row, title);
                if (w.title.empty()) {
                    out.skipped.push_back(Where(authorsFile, line) + ": paper " + id + " has no title");
                    return;
                }
                auto ab = abstractOf.find(id);
                if (ab != abstractOf.end())
                    w.abstract = ab->second;
                // The size is taken before the push, so it is the position the work is about to
                // get: in an empty batch, rows for papers 12, 12 and 5 map 12 to 0 and 5 to 1.
                // Positions are stored instead of pointers because a growing vector moves its
                // elements.
                it = workOf.emplace(id, out.works.size()).first;
                out.works.push_back(std::move(w));
            }
            SubmittedAuthor a;
            if (RowAuthor(row, first, last, email, affiliation, a))
                out.works[it->second].authors.push_back(std::move(a));
            else
                out.skipped.push_back(Where(authorsFile, line) + ": no author name");
        },
        authorsNote, error);
    if (!read)
        return false;
    AddNotes(out, {&authorsNote, &abstractsNote});
    batch = std::move(out);
    return true;
}

bool ReadEasyChair(const SubmissionFile& authorsFile, const SubmissionFile& submissionsFile, SubmissionBatch& batch,
                   std::string& error)
{
    // The authors' header is checked before the submissions are read, as the refusals name them.
    int aSub = -1, first = -1, last = -1, email = -1, affiliation = -1;
    // Used for both passes over the authors file: the first only checks the header, the second
    // finds the columns again and then reads the rows.
    auto authorsHeader = [&](const CsvHeader& h, std::string& refusal) {
        if (!Require(authorsFile, h, {"submission #"}, aSub, refusal) ||
            !Require(authorsFile, h, {"first name"}, first, refusal) ||
            !Require(authorsFile, h, {"last name"}, last, refusal))
            return false;
        email = h.Find({"email"});
        affiliation = h.Find({"affiliation"});
        return true;
    };
    std::string authorsNote, submissionsNote;
    // Passing no row callback makes ReadRows stop after the header. The note may already be set
    // here; the second pass assigns the same variable again, so it still enters the batch once.
    if (!ReadRows(authorsFile, authorsHeader, nullptr, authorsNote, error))
        return false;

    int sNum = -1, title = -1, decision = -1, abstract = -1, deleted = -1;
    SubmissionBatch out = batch;
    std::map<std::string, size_t> workOf; // submission number -> position in out.works, for accepted ones
    // Kept beside `workOf` to tell two cases apart when authors are read: a number missing here is
    // reported as unknown, while one that is only missing in `workOf` belongs to a submission
    // already reported as skipped.
    std::map<std::string, bool> known;    // every submission number of submission.csv
    if (!ReadRows(
            submissionsFile,
            [&](const CsvHeader& h, std::string& refusal) {
                if (!Require(submissionsFile, h, {"#"}, sNum, refusal) ||
                    !Require(submissionsFile, h, {"title"}, title, refusal) ||
                    !Require(submissionsFile, h, {"decision"}, decision, refusal))
                    return false;
                abstract = h.Find({"abstract"});
                deleted = h.Find({"deleted?", "deleted"});
                return true;
            },
            [&](const CsvTable::Row& row, size_t line) {
                const std::string id = Trimmed(row, sNum);
                if (id.empty()) {
                    out.skipped.push_back(Where(submissionsFile, line) + ": no submission number");
                    return;
                }
                // Recorded before any check that may leave the row out, as otherwise the authors
                // of deleted or rejected submissions would be reported as belonging to none.
                known[id] = true;
                const std::string d = Trimmed(row, decision);
                const std::string del = FoldKey(Field(row, deleted));
                // Tested before the decision, so a submission that is both deleted and rejected is
                // reported as deleted. Any value not listed here counts as not deleted.
                if (del == "yes" || del == "y" || del == "true" || del == "1" || del == "deleted") {
                    out.skipped.push_back(Where(submissionsFile, line) + ": submission " + id + " is deleted");
                    return;
                }
                if (!IsAcceptDecision(d)) {
                    out.skipped.push_back(Where(submissionsFile, line) + ": submission " + id +
                                          " is not accepted (decision \"" + d + "\")");
                    return;
                }
                SubmittedWork w;
                w.id = id;
                w.title = Trimmed(row, title);
                w.abstract = Trimmed(row, abstract);
                w.poster = IsPosterDecision(d);
                if (w.title.empty()) {
                    out.skipped.push_back(Where(submissionsFile, line) + ": submission " + id + " has no title");
                    return;
                }
                // The first accepted row of a number wins. Rows left out earlier never reach
                // `workOf`, so a rejected row followed by an accepted one with the same number is
                // not a repeat.
                if (workOf.count(id)) {
                    out.skipped.push_back(Where(submissionsFile, line) + ": submission " + id + " appears twice");
                    return;
                }
                workOf.emplace(id, out.works.size());
                out.works.push_back(std::move(w));
            },
            submissionsNote, error))
        return false;

    // Has to follow the submissions, since `known` and `workOf` decide where each author goes.
    // Authors are appended in row order, which becomes the author order of the work.
    if (!ReadRows(
            authorsFile, authorsHeader,
            [&](const CsvTable::Row& row, size_t line) {
                const std::string id = Trimmed(row, aSub);
                if (id.empty()) {
                    out.skipped.push_back(Where(authorsFile, line) + ": no submission number");
                    return;
                }
                if (!known.count(id)) {
                    out.skipped.push_back(Where(authorsFile, line) + ": submission " + id + " is not in " +
                                          submissionsFile.name);
                    return;
                }
                auto it = workOf.find(id);
                if (it == workOf.end())
                    return; // an author of a submission left out above
                SubmittedAuthor a;
                if (RowAuthor(row, first, last, email, affiliation, a))
                    out.works[it->second].authors.push_back(std::move(a));
                else
                    out.skipped.push_back(Where(authorsFile, line) + ": no author name");
            },
            authorsNote, error))
        return false;
    AddNotes(out, {&authorsNote, &submissionsNote});
    batch = std::move(out);
    return true;
}

std::vector<SubmittedAuthor> ParseCmtAuthors(const std::string& cell)
{
    // For "Ana Maria Silva (Univ A | Lab (B))*" the mark is removed, the backward scan finds the
    // parenthesis before "Univ", and the result is first name "Ana Maria", last name "Silva" and
    // the affiliations "Univ A" and "Lab (B)".
    std::vector<SubmittedAuthor> authors;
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
            // Runs from the last character down to index 0; the test before the decrement keeps
            // the unsigned index from wrapping inside the loop. The last character is a closing
            // parenthesis, so the depth is at least 1 before an opening one can lower it. If no
            // match is found, the whole entry stays the name.
            for (size_t i = entry.size(); i-- > 0;) {
                if (entry[i] == ')')
                    ++depth;
                else if (entry[i] == '(' && --depth == 0) {
                    open = i;
                    break;
                }
            }
            if (open != std::string::npos) {
                name = CollapseSpaces(entry.substr(0, open));
                // The - 2 takes off both parentheses: in "Li (AB)" the size is 7 and `open` is 3,
                // so two characters from position 4 are taken. Only separators outside nested
                // parentheses split the group.
                for (const std::string& aff : SplitTopLevel(entry.substr(open + 1, entry.size() - open - 2), "|;"))
                    if (!aff.empty())
                        a.affiliations.push_back(aff);
            }
        }
        // The last word is the family name; CMT gives no other split.
        const size_t space = name.rfind(' ');
        // A name of one word becomes the last name and leaves the first name empty.
        if (space == std::string::npos) {
            a.last = name;
        } else {
            a.first = name.substr(0, space);
            a.last = name.substr(space + 1);
        }
        // Drops an entry that has only an affiliation, such as "(Univ A)", whose name is empty.
        if (!a.first.empty() || !a.last.empty())
            authors.push_back(std::move(a));
    }
    return authors;
}

bool ReadCmt(const SubmissionFile& file, SubmissionBatch& batch, std::string& error)
{
    int id = -1, title = -1, authorsCol = -1, status = -1, abstract = -1, emails = -1;
    // Working copy, as in the other readers: a file refused halfway leaves `batch` untouched.
    SubmissionBatch out = batch;
    std::string note;
    const bool read = ReadRows(
        file,
        [&](const CsvHeader& h, std::string& refusal) {
            if (!Require(file, h, {"Paper ID"}, id, refusal) || !Require(file, h, {"Paper Title"}, title, refusal) ||
                !Require(file, h, {"Authors"}, authorsCol, refusal) || !Require(file, h, {"Status"}, status, refusal))
                return false;
            abstract = h.Find({"Abstract"});
            emails = h.Find({"Author Emails"});
            return true;
        },
        [&](const CsvTable::Row& row, size_t line) {
            // Here one row holds a whole submission with all its authors, so no map from ID to
            // work is needed.
            SubmittedWork w;
            w.id = Trimmed(row, id);
            const std::string s = Trimmed(row, status);
            // The ID is checked first because the later messages name the paper by it.
            if (w.id.empty()) {
                out.skipped.push_back(Where(file, line) + ": no paper ID");
                return;
            }
            if (!IsAcceptDecision(s)) {
                out.skipped.push_back(Where(file, line) + ": paper " + w.id + " is not accepted (status \"" + s +
                                      "\")");
                return;
            }
            w.title = Trimmed(row, title);
            if (w.title.empty()) {
                out.skipped.push_back(Where(file, line) + ": paper " + w.id + " has no title");
                return;
            }
            w.abstract = Trimmed(row, abstract);
            w.poster = IsPosterDecision(s);
            w.authors = ParseCmtAuthors(Field(row, authorsCol));
            // The e-mails come in author order in a column of their own.
            const std::vector<std::string> mails = SplitTopLevel(Field(row, emails), ";,");
            // Pairs by position and stops at the shorter list: with three authors and two e-mails
            // the third author keeps an empty one. An empty part between separators still takes up
            // a position.
            for (size_t k = 0; k < w.authors.size() && k < mails.size(); ++k)
                w.authors[k].email = mails[k];
            out.works.push_back(std::move(w));
        },
        note, error);
    if (!read)
        return false;
    AddNotes(out, {&note});
    batch = std::move(out);
    return true;
}
