#include "StringList.h"

const std::string StringList::strAnd = "and";
const std::string StringList::strKeynote = "Keynote";
const std::string StringList::strCapstone = "Capstone";
const std::string StringList::strPaperTalks = "Paper Talks";
const std::string StringList::strPanel = "Panel";
const std::string StringList::strTutorial = "Tutorial";
const std::string StringList::strPosterSession = "Poster Session";
const std::string StringList::strPaper = "Paper";
const std::string StringList::strPoster = "Poster";

void StringList::AppendJoined(std::string& text, const std::string& name, bool last)
{
    if (text.empty()) {
        text = name;
    } else if (last) {
        text += ", ";
        text += strAnd;
        text += ' ';
        text += name;
    } else {
        text += ", ";
        text += name;
    }
}
