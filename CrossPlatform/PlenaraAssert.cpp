/*
 * Prints a failed check with a shortened source path and aborts the process.
 */
#include "PlenaraAssert.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// "/home/x/src/CrossPlatform/Indexable.h" -> "CrossPlatform/Indexable"
std::string SourceUnit(const char* file)
{
    std::string f(file);
    // The first folder in this list that occurs wins, cut at its last occurrence.
    for (const char* top : {"CrossPlatform/", "Editor/", "tools/", "tests/", "bench/"}) {
        auto pos = f.rfind(top);
        if (pos != std::string::npos) {
            f.erase(0, pos);
            break;
        }
    }
    auto slash = f.find_last_of('/');
    // Only a dot after the last slash is an extension; one in a folder name is left alone.
    auto dot = f.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        f.erase(dot);
    return f;
}

} // namespace

void PlenaraAssertFail(const char* condition, const char* function, const char* file, int line)
{
    std::fprintf(stderr, "Assertion failed: \"%s\" in \"%s\" of %s (line %d)\n", condition, function,
                 SourceUnit(file).c_str(), line);
    std::fflush(stderr);
    std::abort();
}
