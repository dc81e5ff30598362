#pragma once

// The fixed display words of the model.

#include <string>

class StringList
{
public:
    static const std::string strAnd;
    static const std::string strKeynote;
    static const std::string strCapstone;
    static const std::string strPaperTalks;
    static const std::string strPanel;
    static const std::string strTutorial;
    static const std::string strPosterSession;
    static const std::string strPaper;
    static const std::string strPoster;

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
