#pragma once

// Text snippets for the database load tests (kept out of the test unit, whose meta-object compiler does not
// read raw string literals).

#include <QByteArrayList>

#include <string>
#include <vector>

struct LoadFailureCase
{
    const char* name;
    QByteArrayList from; // each occurs exactly once in the golden file
    QByteArrayList to;
};

// Each case changes the golden file in one spot so that it must fail to load.
inline std::vector<LoadFailureCase> LoadFailureCases()
{
    std::vector<LoadFailureCase> rows;
    auto row = [&rows](const char* name, QByteArrayList from, QByteArrayList to) {
        rows.push_back({name, std::move(from), std::move(to)});
    };
    row("affiliation dangling", {R"("https://example.org/jo" "2" "2" "3">)"},
        {R"("https://example.org/jo" "2" "2" "1">)"});
    row("author dangling", {R"("2" "1" "2" "https://example.org/p1")"}, {R"("2" "1" "4" "https://example.org/p1")"});
    row("author zero", {R"("2" "1" "2" "https://example.org/p1")"}, {R"("2" "0" "2" "https://example.org/p1")"});
    row("speaker dangling", {R"("On Examples" "1" "1" "570")"}, {R"("On Examples" "1" "9" "570")"});
    row("paper of a paper talk dangling", {R"("570" "590" "1">)"}, {R"("570" "590" "3">)"});
    row("chair dangling", {R"("570" "660" "1" "1" "PaperSession")"}, {R"("570" "660" "4" "1" "PaperSession")"});
    row("room of a session dangling", {R"("PaperSession" "1" "1" "1" "1">)"}, {R"("PaperSession" "1" "3" "1" "1">)"});
    row("room of a session zero", {R"("PaperSession" "1" "1" "1" "1">)"}, {R"("PaperSession" "1" "0" "1" "1">)"});
    row("paper session holds an invited talk", {R"("PaperSession" "1" "1" "1" "1">)"},
        {R"("PaperSession" "1" "1" "1" "2">)"});
    row("paper session holds a plain talk", {R"("PaperSession" "1" "1" "1" "1">)"},
        {R"("PaperSession" "1" "1" "1" "4">)"});
    row("poster session holds a paper", {R"("PosterSession" "2" "1" "2" "1" "2">)"},
        {R"("PosterSession" "2" "1" "2" "1" "1">)"});
    row("keynote holds a paper talk", {R"("Keynote/Capstone" "1" "2" "1" "2" "0">)"},
        {R"("Keynote/Capstone" "1" "2" "1" "1" "0">)"});
    row("tutorial holds a paper talk", {R"("Learn \"this\"" "1" "2" "1" "2">)"},
        {R"("Learn \"this\"" "1" "2" "1" "1">)"});
    row("organizer dangling", {R"(abstract" "2" "1" "3">)"}, {R"(abstract" "2" "1" "7">)"});
    row("panel organizer dangling", {R"("Panel abstract." "1" "1")"}, {R"("Panel abstract." "1" "5")"});
    row("panelist zero", {R"("Panel abstract." "1" "1" "2" "2" "3">)"}, {R"("Panel abstract." "1" "1" "2" "2" "0">)"});
    row("track lists a missing session", {R"("Track B" "4" "6" "7" "4" "8">)"}, {R"("Track B" "4" "6" "7" "4" "9">)"});
    row("day lists a removed track", {R"("2011" "2" "2" "1">)"}, {R"("2011" "2" "2" "3">)"});
    row("room in a missing building", {R"(<"1" "Room A" "1" "1")"}, {R"(<"1" "Room A" "1" "3")"});
    row("room in no building", {R"(<"1" "Room A" "1" "1")"}, {R"(<"1" "Room A" "1" "0")"});
    row("room on a floor the building lacks", {R"(<"1" "Room A" "1" "1")"}, {R"(<"1" "Room A" "2" "1")"});
    row("tag Keynote", {R"("Keynote/Capstone" <"3")"}, {R"("Keynote" <"3")"});
    row("tag SciWork", {R"("Paper" <"1")"}, {R"("SciWork" <"1")"});
    row("talk tag in the sessions table", {R"("Session" <"8")"}, {R"("Talk" <"8")"});
    row("tag in other case", {R"("PaperTalk" <"1")"}, {R"("Papertalk" <"1")"});
    row("short count", {R"(<<"8"> "8" "PaperSession")"}, {R"(<<"8"> "9" "PaperSession")"});
    row("bool other than 0 and 1", {R"("#kub11" "0")"}, {R"("#kub11" "2")"});
    row("number that is not one", {R"("570" "590" "1">)"}, {R"("570" "abc" "1">)"});
    row("value cut off", {R"("Raum B" "0" "2" "0.123457" "1">>)"}, {R"("Raum B)"});
    // Entries the editor could not select or that a later AddEntry would collide with.
    const QByteArray affs = R"(<<"3"> "2" "Affiliation")", affsOneMore = R"(<<"3"> "3" "Affiliation")";
    const QByteArray tokyo = R"("Tokyo">>)";
    row("entry with index 0", {affs, tokyo}, {affsOneMore, R"("Tokyo"> "Affiliation" <"0" "zero" "">>)"});
    row("index used twice", {affs, tokyo}, {affsOneMore, R"("Tokyo"> "Affiliation" <"2" "again" "">>)"});
    row("index above the counter", {affs, tokyo}, {affsOneMore, R"("Tokyo"> "Affiliation" <"4" "next" "">>)"});
    return rows;
}

// The golden file with one more affiliation appended to its table.
inline std::string WithAffiliationAppended(std::string text, const std::string& entry)
{
    const std::string head = R"(<<"3"> "2" "Affiliation")", tokyo = R"("Tokyo">>)";
    text.replace(text.find(head), head.size(), R"(<<"3"> "3" "Affiliation")");
    text.replace(text.find(tokyo), tokyo.size(), R"("Tokyo"> )" + entry + ">");
    return text;
}

// Unique and below the counter, but out of order: a file that must load.
inline std::string EarlierAffiliation()
{
    return R"("Affiliation" <"1" "earlier" "">)";
}

// People with the indices 0, 2 and 2, referred to by a talk, a paper, a plain session and a panel.
inline std::string UnusableIndicesText()
{
    return R"(<"1" "" "" "" "" "" "" "1" <<"0"> "0"> <<"0"> "0">)"
           R"(<<"1"> "1" "Talk" <"1" "t" "3" "0" "2" "5" "0" "0">>)"
           R"(<<"1"> "1" "Paper" <"1" "p" "" "2" "2" "0" "" "" "">>)"
           R"(<<"2"> "3" "SciPerson" <"0" "a" "" "" "" "" "" "" "0">)"
           R"("SciPerson" <"2" "b" "" "" "" "" "" "" "0"> "SciPerson" <"2" "c" "" "" "" "" "" "" "0">>)"
           R"(<<"0"> "0">)"
           R"(<<"1"> "2" "Session" <"1" "s" "" "0" "0" "0" "0" "" "0">)"
           R"("Panel" <"1" "p" "" "0" "0" "2" "0" "Panel" "0" "" "1" "0" "2" "2" "2">>)"
           R"(<<"0"> "0"> <<"0"> "0">>)";
}
