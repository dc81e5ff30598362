#pragma once

// The fixed display words of the model.

#include <string>

class StringList
{
public:
    static inline const std::string strAnd = "and";
    static inline const std::string strKeynote = "Keynote";
    static inline const std::string strCapstone = "Capstone";
    static inline const std::string strPaperTalks = "Paper Talks";
    static inline const std::string strPanel = "Panel";
    static inline const std::string strTutorial = "Tutorial";
    static inline const std::string strPosterSession = "Poster Session";
    static inline const std::string strPaper = "Paper";
    static inline const std::string strPoster = "Poster";

    // Joins the names of a reference list the way every list of names is shown: "A", "A, and B",
    // "A, B, and C". nameOf(pos, out) writes the name of list element `pos` to `out`, or returns false when that
    // element does not resolve; it is skipped, so an unresolved last element leaves the last name joined by a
    // plain ", ".
    template <typename NameOf> static std::string JoinListed(size_t count, NameOf nameOf)
    {
        std::string result, name;
        for (size_t pos = 0; pos < count; ++pos) {
            if (!nameOf(pos, name))
                continue;
            AppendJoined(result, name, pos + 1 == count);
        }
        return result;
    }

private:
    static void AppendJoined(std::string& text, const std::string& name, bool last);
};
