/*
 * Turns titles and abstracts into weighted term vectors, ranks papers by how much vocabulary they
 * share, and names a group of papers from phrases in their titles. The constructor does all the
 * counting and fills the vectors, posting lists and phrase tables; Similarity, Nearest and Title
 * only read them. Papers are known throughout by their position in the input, so callers must pass
 * indices below the number of texts. Terms runs text through the same tokenizer, so its stems are
 * comparable with the ones the model counts.
 */
#include "schedule/TopicModel.h"

#include <libstemmer.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace {

// English function words and the words every abstract uses for its own work; neither tells topics apart.
const std::unordered_set<std::string_view>& StopWords()
{
    // Looked up with the lowercased word before stemming, so entries must be lowercase and
    // inflected forms need their own entry, as "method" and "methods" have. The views point at
    // string literals, which outlive the set.
    static const std::unordered_set<std::string_view> words = {
        "a", "about", "above", "after", "again", "against", "all", "also", "am", "an", "and", "any", "are", "as", "at",
        "be", "because", "been", "before", "being", "below", "between", "both", "but", "by", "can", "could", "did",
        "do", "does", "doing", "down", "during", "each", "few", "for", "from", "further", "had", "has", "have",
        "having", "he", "her", "here", "hers", "him", "his", "how", "however", "i", "if", "in", "into", "is", "it",
        "its", "itself", "just", "may", "me", "might", "more", "most", "much", "must", "my", "no", "nor", "not", "now",
        "of", "off", "on", "once", "one", "only", "or", "other", "our", "ours", "out", "over", "own", "same", "she",
        "should", "so", "some", "such", "than", "that", "the", "their", "theirs", "them", "then", "there", "these",
        "they", "this", "those", "through", "thus", "to", "too", "two", "under", "until", "up", "upon", "us", "very",
        "via", "was", "we", "were", "what", "when", "where", "whether", "which", "while", "who", "whom", "why", "will",
        "with", "within", "without", "would", "yet", "you", "your",
        // The vocabulary of describing one's own paper.
        "paper", "papers", "approach", "approaches", "method", "methods", "propose", "proposed", "proposes", "present",
        "presents", "presented", "show", "shows", "shown", "result", "results", "use", "used", "uses", "using", "based",
        "new", "novel", "study", "studies", "work", "works", "toward", "towards", "find", "findings", "found",
        "provide", "provides", "first", "well", "many", "several", "different", "often"};
    return words;
}

struct Stemmer
{
    Stemmer() : m(sb_stemmer_new("english", nullptr)) {}
    ~Stemmer() { sb_stemmer_delete(m); }
    // Owns the library handle; a copy would delete it twice.
    Stemmer(const Stemmer&) = delete;
    Stemmer& operator=(const Stemmer&) = delete;

    std::string Stem(const std::string& lower)
    {
        // sb_stemmer_new returns null when it cannot supply the algorithm. Words then pass through
        // unstemmed, and the model still works with coarser matching.
        if (!m)
            return lower;
        const sb_symbol* s =
            sb_stemmer_stem(m, reinterpret_cast<const sb_symbol*>(lower.data()), static_cast<int>(lower.size()));
        if (!s)
            return lower;
        // The result lies in a buffer that belongs to the stemmer and is overwritten by the next
        // call, so it is copied out here.
        return std::string(reinterpret_cast<const char*>(s), static_cast<size_t>(sb_stemmer_length(m)));
    }

    sb_stemmer* m;
};

struct Token
{
    std::string surface; // as written
    std::string stem;
};

// Words are runs of letters, digits and any byte of a UTF-8 sequence; a word of digits alone, a single letter and
// a stop word are dropped. A word that is dropped breaks a phrase: `breaks` receives, for each token, whether a
// dropped word came before it.
std::vector<Token> Tokenize(std::string_view text, Stemmer& stemmer, std::vector<bool>* breaks = nullptr)
{
    std::vector<Token> out;
    bool broken = false;
    size_t i = 0;
    while (i < text.size()) {
        const auto isWord = [](unsigned char c) { return std::isalnum(c) || c >= 0x80; };
        if (!isWord(static_cast<unsigned char>(text[i]))) {
            // Spaces and hyphens keep a phrase together, so "peer-review" can form a pair; other
            // separators, a line break included, end it.
            if (text[i] != ' ' && text[i] != '-')
                broken = true; // punctuation ends a phrase
            ++i;
            continue;
        }
        size_t j = i;
        while (j < text.size() && isWord(static_cast<unsigned char>(text[j])))
            ++j;
        std::string surface(text.substr(i, j - i));
        i = j;
        std::string lower = surface;
        bool digits = true;
        for (char& c : lower) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            digits = digits && std::isdigit(static_cast<unsigned char>(c));
        }
        // Length is in bytes, so a lone accented letter of two bytes is kept. "3D" also stays,
        // since it is not digits alone.
        if (digits || lower.size() < 2 || StopWords().count(lower)) {
            broken = true;
            continue;
        }
        out.push_back({std::move(surface), stemmer.Stem(lower)});
        if (breaks)
            breaks->push_back(broken);
        broken = false;
    }
    return out;
}

// How a word is shown in a title: as written when it has capitals after its first letter (an acronym, a name),
// otherwise with a capital first letter.
std::string Display(const std::string& surface)
{
    std::string s = surface;
    // Skipping the first character needs a non-empty word; Tokenize emits none shorter than two
    // bytes. "BERT" stays as it is, "Graph" and "graph" both give "Graph".
    const bool inner =
        std::any_of(s.begin() + 1, s.end(), [](char c) { return std::isupper(static_cast<unsigned char>(c)); });
    if (!inner) {
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    }
    return s;
}

} // namespace

// Stems in text order, with repeats kept.
std::vector<std::string> TopicModel::Terms(const std::string& text)
{
    Stemmer stemmer;
    std::vector<std::string> out;
    for (Token& t : Tokenize(text, stemmer))
        out.push_back(std::move(t.stem));
    return out;
}

TopicModel::TopicModel(const std::vector<Text>& texts)
{
    Stemmer stemmer;
    std::unordered_map<std::string, uint32_t> termIds;
    std::vector<uint32_t> df;
    std::vector<std::vector<std::pair<uint32_t, float>>> counts(texts.size()); // term, weighted count

    std::unordered_map<std::string, uint32_t> phraseIds; // key: the stems joined by a space
    std::vector<std::unordered_map<std::string, uint32_t>> spellings;
    m_TitlePhrases.resize(texts.size());

    // Ids are handed out in order of first sight, and df grows with them so that it can be indexed
    // by any id. It stays zero here and is counted later, once per paper.
    const auto termId = [&](const std::string& stem) {
        auto [it, added] = termIds.emplace(stem, static_cast<uint32_t>(df.size()));
        if (added)
            df.push_back(0);
        return it->second;
    };
    // Phrase ids index m_Phrases, m_PhraseStems and spellings alike, so the three must grow
    // together. A single stem and a pair cannot share a key, since no stem contains a space.
    const auto addPhrase = [&](uint32_t doc, const std::string& key, const std::string& display,
                               std::vector<uint32_t> stems) {
        auto [it, added] = phraseIds.emplace(key, static_cast<uint32_t>(m_Phrases.size()));
        if (added) {
            m_Phrases.emplace_back();
            m_PhraseStems.push_back(std::move(stems));
            spellings.emplace_back();
        }
        const uint32_t id = it->second;
        std::vector<uint32_t>& mine = m_TitlePhrases[doc];
        // A phrase repeated in one title is listed once, so df counts papers and Title can count
        // group members.
        if (std::find(mine.begin(), mine.end(), id) == mine.end()) {
            mine.push_back(id);
            ++m_Phrases[id].df;
        }
        // The commonest spelling is the one displayed; on a tie the spelling that reached the
        // count first stays.
        const uint32_t n = ++spellings[id][display];
        if (n > m_Phrases[id].count) {
            m_Phrases[id].count = n;
            m_Phrases[id].display = display;
        }
    };

    for (uint32_t d = 0; d < texts.size(); ++d) {
        std::unordered_map<uint32_t, float> tf;
        std::vector<bool> breaks;
        const std::vector<Token> title = Tokenize(texts[d].title, stemmer, &breaks);
        for (size_t k = 0; k < title.size(); ++k) {
            const uint32_t id = termId(title[k].stem);
            // A title word weighs as much as two occurrences in the abstract.
            tf[id] += 2.0f;
            addPhrase(d, title[k].stem, Display(title[k].surface), {id});
            // Pairs need direct neighbours: "Graphs of Trees" yields no pair, because the dropped
            // "of" set the break. A doubled word makes no pair either.
            if (k > 0 && !breaks[k] && title[k - 1].stem != title[k].stem)
                addPhrase(d, title[k - 1].stem + " " + title[k].stem,
                          Display(title[k - 1].surface) + " " + Display(title[k].surface),
                          {termId(title[k - 1].stem), id});
        }
        for (const Token& t : Tokenize(texts[d].abstract, stemmer))
            tf[termId(t.stem)] += 1.0f;
        for (auto [id, n] : tf) {
            counts[d].emplace_back(id, n);
            ++df[id];
        }
    }

    const double n = static_cast<double>(texts.size());
    m_Vectors.resize(texts.size());
    m_Postings.resize(df.size());
    for (uint32_t d = 0; d < texts.size(); ++d) {
        auto& c = counts[d];
        // Sorting by term id is what lets Similarity walk two vectors in step.
        std::sort(c.begin(), c.end());
        Vector& v = m_Vectors[d];
        double norm = 0;
        for (auto [id, count] : c) {
            // A term in one paper cannot link two, and one in over half of them separates little.
            // The floor of 5 spares small collections: with 8 texts, a term in 5 is kept and one
            // in 6 is dropped.
            if (df[id] < 2 || (df[id] * 2 > n && df[id] > 5))
                continue;
            // Repetition counts logarithmically and rarity raises the weight: a count of 3, in 10
            // of 1000 texts, gives (1 + 1.10) * 4.61 = 9.66.
            const float w = static_cast<float>((1.0 + std::log(count)) * std::log(n / df[id]));
            v.terms.push_back(id);
            v.weights.push_back(w);
            norm += static_cast<double>(w) * w;
        }
        // Unit length makes a plain dot product the cosine. The norm is zero when no term survived
        // or each one is in every text; such a vector is left alone to avoid dividing by zero.
        if (norm > 0)
            for (float& w : v.weights)
                w = static_cast<float>(w / std::sqrt(norm));
        for (size_t k = 0; k < v.terms.size(); ++k)
            m_Postings[v.terms[k]].emplace_back(d, v.weights[k]);
        std::vector<std::pair<uint32_t, float>>().swap(c);
    }
}

// Merges the two sorted term lists in linear time. The result runs from 0, for no shared term or
// an empty vector, to about 1.
float TopicModel::Similarity(uint32_t a, uint32_t b) const
{
    const Vector& x = m_Vectors[a];
    const Vector& y = m_Vectors[b];
    float sum = 0;
    size_t i = 0, j = 0;
    while (i < x.terms.size() && j < y.terms.size()) {
        if (x.terms[i] < y.terms[j])
            ++i;
        else if (y.terms[j] < x.terms[i])
            ++j;
        else
            sum += x.weights[i++] * y.weights[j++];
    }
    return sum;
}

std::vector<uint32_t> TopicModel::Nearest(uint32_t doc, size_t k) const
{
    // The strongest terms of `doc` carry most of any cosine with it; long posting lists are cut, since a term
    // that many papers share ranks none of them.
    const Vector& v = m_Vectors[doc];
    std::vector<size_t> order(v.terms.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return v.weights[a] > v.weights[b]; });
    order.resize(std::min<size_t>(order.size(), 12));
    std::unordered_map<uint32_t, float> score;
    // A long list is sampled evenly, not truncated, so late papers still get a chance: with a cap
    // of 200, 500 postings are read with step 2, giving 250. Scores are therefore approximate and
    // serve for ranking only.
    const size_t cap = std::max<size_t>(200, Size() / 20);
    for (size_t i : order) {
        const auto& postings = m_Postings[v.terms[i]];
        const size_t step = postings.size() > cap ? postings.size() / cap : 1;
        for (size_t p = 0; p < postings.size(); p += step)
            if (postings[p].first != doc)
                score[postings[p].first] += v.weights[i] * postings[p].second;
    }
    std::vector<std::pair<float, uint32_t>> best;
    best.reserve(score.size());
    // Negated scores make the ascending order put the best first, with ties going to the lower
    // paper index. Papers that met no sampled term are absent, so fewer than k may come back.
    for (auto [d, s] : score)
        best.emplace_back(-s, d);
    const size_t m = std::min(k, best.size());
    std::partial_sort(best.begin(), best.begin() + static_cast<std::ptrdiff_t>(m), best.end());
    std::vector<uint32_t> out;
    for (size_t i = 0; i < m; ++i)
        out.push_back(best[i].second);
    return out;
}

std::string TopicModel::Title(const std::vector<uint32_t>& docs) const
{
    std::unordered_map<uint32_t, uint32_t> shared; // phrase: papers of the group whose title has it
    for (uint32_t d : docs)
        for (uint32_t p : m_TitlePhrases[d])
            ++shared[p];
    // Phrases that two or more of the group share; failing those, any of theirs.
    uint32_t least = 1;
    // Ends as 2 if some phrase occurs in at least two papers of the group, otherwise 1.
    for (const auto& entry : shared)
        least = std::max(least, std::min<uint32_t>(entry.second, 2));
    const double n = static_cast<double>(Size());
    std::vector<std::pair<double, uint32_t>> ranked;
    for (auto [p, count] : shared) {
        if (count < least)
            continue;
        // Shared by many of the group and rare elsewhere; a pair of words says more than either.
        const double idf = std::log((n + 1) / (m_Phrases[p].df + 1)) + 0.1;
        // The 0.1 in idf keeps the score positive for a phrase found in every title. With 99
        // papers, a pair in 4 titles, 3 of them in the group, scores 3 * (ln(100 / 5) + 0.1) * 1.6
        // = 14.9; a single word would score 9.3.
        const double score = count * idf * (m_PhraseStems[p].size() > 1 ? 1.6 : 1.0);
        ranked.emplace_back(-score, p);
    }
    // Equal scores fall back to the displayed text, so the choice does not hang on hash map order.
    std::sort(ranked.begin(), ranked.end(), [&](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : m_Phrases[a.second].display < m_Phrases[b.second].display;
    });
    std::vector<uint32_t> chosen;
    std::vector<uint32_t> stems;
    for (auto [score, p] : ranked) {
        const auto& mine = m_PhraseStems[p];
        // A phrase sharing a stem with one already chosen is passed over, which prevents "Neural
        // Networks and Networks".
        if (std::any_of(mine.begin(), mine.end(),
                        [&](uint32_t s) { return std::find(stems.begin(), stems.end(), s) != stems.end(); }))
            continue;
        chosen.push_back(p);
        stems.insert(stems.end(), mine.begin(), mine.end());
        if (chosen.size() == 2)
            break;
    }
    // Stays empty when no title in the group produced a phrase.
    std::string title;
    for (size_t i = 0; i < chosen.size(); ++i)
        title += (i ? " and " : "") + m_Phrases[chosen[i]].display;
    return title;
}
