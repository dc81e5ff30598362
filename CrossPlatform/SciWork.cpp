/*
 * Holds the record shared by papers and posters and answers where each kind is presented. Both
 * kinds sit in one publications table and store the same values, so only the type tag in front of
 * a record tells SciWorkFac which class to build. A work knows its authors but not its talks or
 * sessions; Paper and Poster find those by scanning the tables for their own m_Index.
 */
#include "SciWork.h"

#include "ConferenceDB.h"
#include "FactorySupport.h"
#include "ListOps.h"
#include "StringList.h"

SciWork::SciWork(const std::string& title, const std::string& abstract, const std::string& publicationURL,
                 const std::string& previewURL, const std::string& pdfURL)
    : m_Title(title), m_Abstract(abstract), m_PublicationURL(publicationURL), m_PreviewURL(previewURL), m_PdfURL(pdfURL)
{
}

SciWork::SciWork(const std::string& title, const std::string& abstract, const std::string& publicationURL,
                 const std::string& previewURL, const std::string& pdfURL, const std::vector<index_t>& authors)
    : SciWork(title, abstract, publicationURL, previewURL, pdfURL)
{
    m_Authors = authors;
}

SciWork::SciWork(std::istream& is)
{
    m_bOK = DeserializeValues(is);
}

void SciWork::SerializeValues(std::string& s) const
{
    Indexable::SerializeValues(s);
    AddSerialization(s, m_Title);
    AddSerialization(s, m_Abstract);
    // The authors are stored third, after title and abstract, although the constructor takes them
    // last. DeserializeValues reads them at this same place.
    AddSerialization(s, m_Authors);
    AddSerialization(s, m_PublicationURL);
    AddSerialization(s, m_PreviewURL);
    AddSerialization(s, m_PdfURL);
}

bool SciWork::DeserializeValues(std::istream& is)
{
    return Indexable::DeserializeValues(is) && DeserializeValue(is, m_Title) && DeserializeValue(is, m_Abstract) &&
           DeserializeVector(is, m_Authors) && DeserializeValue(is, m_PublicationURL) &&
           DeserializeValue(is, m_PreviewURL) && DeserializeValue(is, m_PdfURL);
}

bool SciWork::Validate(const ConferenceDB* db) const
{
    return AllResolve(m_Authors, db->m_People);
}

std::string SciWork::GetClassNameViaObject() const
{
    return "SciWork";
}

std::string SciWork::GetDisplayAuthors(const ConferenceDB* db) const
{
    // The join asks for one name per author position; false drops an author whose index names no
    // person, so a half-edited database can still be displayed.
    return StringList::JoinListed(m_Authors.size(), [&](size_t pos, std::string& out) {
        const SciPerson* p = db->m_People.GetEntryByIndex(m_Authors[pos]);
        if (!p)
            return false;
        out = p->GetDisplayName();
        return true;
    });
}

// Author order is data: moving an author changes the saved record, the text from GetDisplayAuthors
// and the result of operator==.
void SciWork::UpAuthor(index_t p)
{
    MoveUp(m_Authors, p);
}

void SciWork::DownAuthor(index_t p)
{
    MoveDown(m_Authors, p);
}

void SciWork::DelAuthor(index_t p)
{
    RemoveAll(m_Authors, p);
}

unsigned int SciWork::ReplaceAuthor(const SciPerson& from, const SciPerson& to)
{
    return ReplaceAll(m_Authors, from.GetIndex(), to.GetIndex());
}

bool SciWork::operator==(const SciWork& o) const
{
    return m_Title == o.m_Title && m_Abstract == o.m_Abstract && m_PublicationURL == o.m_PublicationURL &&
           m_PreviewURL == o.m_PreviewURL && m_PdfURL == o.m_PdfURL && m_Authors == o.m_Authors;
}

// ---- Paper

Paper::Paper(std::istream& is)
{
    // Paper does not override DeserializeValues, so this reads the common SciWork record. Poster
    // does the same.
    m_bOK = DeserializeValues(is);
}

// The cast gives null for other kinds of talk, and pt is tested before m_Paper is read. With three
// talks, two of them paper talks naming this paper, the result is 2.
unsigned int Paper::GetReferenceCount(const ConferenceDB* db) const
{
    unsigned int count = 0;
    for (const Talk* t : db->m_Talks.Entries())
        if (auto* pt = dynamic_cast<const PaperTalk*>(t); pt && pt->m_Paper == m_Index)
            ++count;
    return count;
}

std::string Paper::GetWorkType() const
{
    return StringList::strPaper;
}

std::string Paper::GetClassNameViaObject() const
{
    return "Paper";
}

// Non-null exactly when GetReferenceCount is above zero, as both use the same test. The talk is
// returned as non-const even from a const database, so the caller can edit it.
PaperTalk* Paper::FindContainingTalk(const ConferenceDB* db) const
{
    for (Talk* t : db->m_Talks.Entries())
        if (auto* pt = dynamic_cast<PaperTalk*>(t); pt && pt->m_Paper == m_Index)
            return pt;
    return nullptr;
}

// Unlike FindContainingTalk this does not stop at the first match, since a paper may have several
// talks and one left behind would still refer to the old paper.
unsigned int Paper::Replace(const Paper& other, ConferenceDB* db) const
{
    unsigned int changed = 0;
    for (Talk* t : db->m_Talks.Entries())
        if (auto* pt = dynamic_cast<PaperTalk*>(t); pt && pt->m_Paper == m_Index) {
            pt->m_Paper = other.GetIndex();
            ++changed;
        }
    return changed;
}

// ---- Poster

Poster::Poster(std::istream& is)
{
    m_bOK = DeserializeValues(is);
}

unsigned int Poster::GetReferenceCount(const ConferenceDB* db) const
{
    // Both sources go into one sum: a poster listed once in a session and presented by one paper
    // talk gives 2.
    unsigned int count = 0;
    for (const Session* s : db->m_Sessions.Entries())
        if (auto* ps = dynamic_cast<const PosterSession*>(s))
            count += CountOf(ps->m_Posters, m_Index);
    // A paper talk may present a poster (its paper may name a publication of either kind); that reference must
    // keep the poster, or removing it would leave the talk dangling and the saved file unloadable.
    for (const Talk* t : db->m_Talks.Entries())
        if (auto* pt = dynamic_cast<const PaperTalk*>(t); pt && pt->m_Paper == m_Index)
            ++count;
    return count;
}

std::string Poster::GetWorkType() const
{
    return StringList::strPoster;
}

std::string Poster::GetClassNameViaObject() const
{
    return "Poster";
}

// Looks at poster sessions only. A poster presented just by a paper talk gives null here while its
// GetReferenceCount is 1, so null does not mean the poster is unreferenced.
PosterSession* Poster::FindContainingSession(const ConferenceDB* db) const
{
    for (Session* s : db->m_Sessions.Entries())
        if (auto* ps = dynamic_cast<PosterSession*>(s); ps && ps->Contains(this))
            return ps;
    return nullptr;
}

// ---- factory

void SciWorkFac::Serialize(std::string& s, const SciWork* e)
{
    WriteTagged(s, e);
}

// The tag has to be read first because it selects the class. A failed read and an unknown tag both
// give null, so the caller cannot tell them apart.
SciWork* SciWorkFac::Deserialize(std::istream& is)
{
    std::string tag;
    if (!Serializable::DeserializeValue(is, tag))
        return nullptr;
    if (tag == "Paper")
        return ReadChecked<Paper>(is);
    if (tag == "Poster")
        return ReadChecked<Poster>(is);
    return nullptr;
}
