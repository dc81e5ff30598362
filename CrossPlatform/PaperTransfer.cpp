/*
 * Finds the papers that no talk presents and adds a talk for each. Both functions use the same
 * test, a zero reference count and a cast that passes over other publications, and both need the
 * counts to be in publication table order.
 */
#include "PaperTransfer.h"

#include "ConferenceDB.h"

#include <vector>

size_t CountPapersWithoutTalk(const ConferenceDB& db)
{
    const std::vector<unsigned int> counts = db.GetPublicationReferenceCounts();
    const std::vector<SciWork*>& works = db.m_Publications.Entries();
    size_t n = 0;
    for (size_t p = 0; p < works.size(); ++p)
        if (counts[p] == 0 && dynamic_cast<const Paper*>(works[p]))
            ++n;
    return n;
}

unsigned int TransferPapersToTalks(ConferenceDB& db, bool firstAuthorSpeaks)
{
    // Counted once before adding: a new talk presents a paper that had none, so no other paper's count moves.
    const std::vector<unsigned int> counts = db.GetPublicationReferenceCounts();
    // Copies the pointers, so the loop's range stays fixed while talks are added.
    const std::vector<SciWork*> works = db.m_Publications.Entries();
    unsigned int added = 0;
    for (size_t p = 0; p < works.size(); ++p) {
        const auto* paper = dynamic_cast<const Paper*>(works[p]);
        if (!paper || counts[p] != 0)
            continue;
        // The talk is added without a speaker when the first author is 0 or has no entry.
        PaperTalk t(paper->m_Title, 0, 0, *paper);
        if (firstAuthorSpeaks && !paper->m_Authors.empty() && paper->m_Authors.front() != 0 &&
            db.m_People.GetEntryByIndex(paper->m_Authors.front()))
            t.m_Speakers.push_back(paper->m_Authors.front());
        if (db.m_Talks.AddEntry(t) != 0)
            ++added;
    }
    return added;
}
