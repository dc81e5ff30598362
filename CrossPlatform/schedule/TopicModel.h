#pragma once

// The topics of a set of papers, from their titles and abstracts, for grouping papers into sessions: words are
// lower-cased, stop words dropped, the rest stemmed (Snowball, English), and each paper becomes a sparse TF-IDF
// vector of unit length (title words count twice), so the similarity of two papers is the cosine of their
// vectors, 0 to 1. Words that only one paper uses, or more than half of them, say nothing about shared topics and
// are left out. Memory is linear in the total length of the texts.

#include <cstdint>
#include <string>
#include <vector>

class TopicModel
{
public:
    struct Text
    {
        std::string title;
        std::string abstract;
    };
    struct Vector
    {
        std::vector<uint32_t> terms; // ascending
        std::vector<float> weights;  // unit length
    };

    explicit TopicModel(const std::vector<Text>& texts);

    size_t Size() const { return m_Vectors.size(); }
    const Vector& VectorOf(uint32_t doc) const { return m_Vectors[doc]; }
    float Similarity(uint32_t a, uint32_t b) const;
    // Up to `k` papers most similar to `doc` (by its strongest terms), most similar first; not `doc` itself.
    std::vector<uint32_t> Nearest(uint32_t doc, size_t k) const;
    // A title for a group of papers from the terms most of them share, the strongest first: "Haptics and Touch
    // Input". Empty when the group shares no term.
    std::string Title(const std::vector<uint32_t>& docs) const;

    // The words of `text` as the model counts them (stemmed, without stop words); for tests and tools.
    static std::vector<std::string> Terms(const std::string& text);

private:
    struct Phrase
    {
        std::string display; // the most frequent spelling in titles
        uint32_t count = 0;  // of that spelling
        uint32_t df = 0;     // papers whose title has it
    };

    std::vector<Vector> m_Vectors;
    std::vector<std::vector<std::pair<uint32_t, float>>> m_Postings; // term: (doc, weight)
    // Title phrases (single words and pairs of words, stemmed), per paper, and what they look like.
    std::vector<std::vector<uint32_t>> m_TitlePhrases;
    std::vector<Phrase> m_Phrases;
    std::vector<std::vector<uint32_t>> m_PhraseStems; // the stems (term ids of all words) a phrase is made of
};
