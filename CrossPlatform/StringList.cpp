/*
 * Adds one name per call: the first stands bare, later ones get a separator before them.
 */
#include "StringList.h"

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
