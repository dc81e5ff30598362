#pragma once

// The special import: accepted authors, papers and posters from three CSV files in a fixed layout, without a
// column mapping. Read with CSFParser, no header skipped, every field trimmed.
//
//   author file         ID, first name, middle name, last name, affiliation, affiliation, ...
//                       (only the lines with the fewest fields are read)
//   paper/poster file   title, abstract, author ID, author ID, ..., one trailing value that is not an author
//
// Existing entries are reused: an affiliation of the same name with an empty address, a person equal in all texts
// and affiliations, a publication equal in all texts and authors (paper or poster alike). Running the same files
// twice therefore adds nothing the second time.

#include <string>
#include <vector>

class ConferenceDB;

struct SpecialImportCounts
{
    unsigned int affiliations = 0;
    unsigned int people = 0;
    unsigned int papers = 0;
    unsigned int posters = 0;

    // What was read but not used (the window says nothing of it; the command line reports it).
    unsigned long longerAuthorLines = 0; // author lines with more fields than the shortest, never selected
    unsigned long undefinedIds = 0;      // author IDs of papers and posters that no author line defines
    // Author IDs beyond the range of int, one line each ("authors line 4: author ID 3000000000 is beyond the range
    // of int"); such an author line, or such an ID of a paper or poster, is left out rather than read as another ID.
    std::vector<std::string> outOfRange;
    // IDs that more than one author line defines ("authors lines 2 and 5 both define author ID 3; line 5 is used").
    std::vector<std::string> duplicateIds;
};

// The fields from position `first` on that are not empty, each read as a leading decimal integer (0 when there is
// none, saturated at the range of int), in field order.
std::vector<int> GetIDs(const std::vector<std::string>& record, unsigned long first);

// Imports the three files' contents into `db` and returns what was added. Equal entries are found through hash
// indexes, so the time grows with the number of lines, not with lines times entries. An empty text imports nothing from
// that file; lines too short for the layout (authors below four fields, papers and posters below two) are skipped.
SpecialImportCounts SpecialImport(ConferenceDB& db, const std::string& authorsCsv, const std::string& papersCsv,
                                  const std::string& postersCsv);
