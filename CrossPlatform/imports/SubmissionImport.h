#pragma once

// Accepted papers straight from the CSV exports of submission systems (HotCRP, EasyChair, CMT).
//
// Reading and applying are separate steps: a reader checks and reads every file completely into a batch, and only
// a batch that was read whole is applied to the database, so a file that cannot be used changes nothing.
//
// Applying reuses what the database already holds: a person with the same e-mail (when both have one) or else the
// same first, middle and last name; an affiliation of the same name, whatever its address; a publication of the
// same title (ASCII case and runs of spaces ignored) whose authors agree (they share one, or either list is empty),
// or that this import added for the same submission ID; its author list then follows the export. So a second
// import of the same export adds nothing, and a corrected export updates the author order, while two papers that
// only share a title are both added and the summary says so.

#include <string>
#include <vector>

class ConferenceDB;

// One input file: the name shown in messages and its bytes as read.
struct SubmissionFile
{
    std::string name;
    std::string bytes;
};

// Reads the file at `path` (a regular file) into `file`, named by the last part of the path. False, with `error`
// set, when it cannot be read.
bool LoadSubmissionFile(const std::string& path, SubmissionFile& file, std::string& error);

struct SubmittedAuthor
{
    std::string first, last, email;
    std::vector<std::string> affiliations;
};

struct SubmittedWork
{
    std::string id; // the submission system's number, for messages
    std::string title, abstract;
    bool poster = false;
    std::vector<SubmittedAuthor> authors; // in author order
};

struct SubmissionBatch
{
    std::vector<SubmittedWork> works;
    std::vector<std::string> skipped; // one line per row left out, with the reason
    std::vector<std::string> notes;   // e.g. a file read as Windows-1252
};

// The readers. Each returns false, with `error` naming the file and what is wrong with it (a missing required
// column by name, a quoted field left open), and then leaves `batch` as it was.
// HotCRP "Authors" download, optionally with a submissions CSV for the abstracts (`abstracts` may be null).
bool ReadHotCrp(const SubmissionFile& authors, const SubmissionFile* abstracts, SubmissionBatch& batch,
                std::string& error);
// EasyChair author.csv and submission.csv; accepted submissions that are not deleted.
bool ReadEasyChair(const SubmissionFile& authors, const SubmissionFile& submissions, SubmissionBatch& batch,
                   std::string& error);
// CMT submissions export; accepted rows.
bool ReadCmt(const SubmissionFile& submissions, SubmissionBatch& batch, std::string& error);

// Whether a decision or status text accepts the submission ("accept", "Accepted", "accept as poster"), and whether
// it makes a poster.
bool IsAcceptDecision(const std::string& decision);
bool IsPosterDecision(const std::string& decision);

// The entries of a CMT "Authors" cell: "First Last (Affiliation)*; First Last (A | B)".
std::vector<SubmittedAuthor> ParseCmtAuthors(const std::string& cell);

struct SubmissionSummary
{
    unsigned int addedAffiliations = 0, addedPeople = 0, addedPapers = 0, addedPosters = 0;
    // Entries that existed before the import and were used, each counted once.
    unsigned int reusedAffiliations = 0, reusedPeople = 0, reusedPublications = 0;
    // Reused publications whose author list (or empty abstract) the import changed.
    unsigned int updatedPublications = 0;
    // Works added beside a publication of the same title, as their authors differ: one line each.
    std::vector<std::string> keptApart;
    std::vector<std::string> skipped, notes;
};

SubmissionSummary ApplySubmissions(ConferenceDB& db, const SubmissionBatch& batch);
// The same, giving back each work of the batch once it is applied (a large import then never holds both whole);
// the batch is empty afterwards.
SubmissionSummary ApplySubmissions(ConferenceDB& db, SubmissionBatch&& batch);

// The summary as lines of text:
//   added: 2 affiliations, 3 people, 2 papers, 1 posters
//   reused: 1 affiliations, 1 people, 0 publications (0 updated)
//   kept apart: 1 publications                       (only when there are any)
//     submission 7 "Learning to rank" shares its title with "Learning to Rank" but no author: both are kept
//   skipped: 1 rows
//     submission.csv line 4: submission 3 is not accepted (decision "reject")
//   note: author.csv is not valid UTF-8 and was read as Windows-1252
std::string FormatSummary(const SubmissionSummary& summary);
