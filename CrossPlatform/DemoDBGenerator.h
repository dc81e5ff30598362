#pragma once

// A small, fixed, fully linked sample conference, so that every tab and the deployment can be tried without
// typing data: every kind of entry and every kind of reference occurs at least once. Standard C++ only, so the
// command-line tool can build it too.

#include "ConferenceDB.h"

#include <memory>
#include <string>

class DemoDBGenerator
{
public:
    // Builds the sample with the given general names; null if it does not validate (it always should).
    static std::unique_ptr<ConferenceDB> GenDemoDB(const std::string& name, const std::string& shortName);
};
