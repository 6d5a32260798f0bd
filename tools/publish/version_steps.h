// What changes from one client build to the next: the content of one patch archive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/publish/client_build.h"

namespace svt::publish {

struct VersionStep {
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    std::vector<ClientFile> changed;   // files of `to` that are new or whose bytes differ
    std::vector<std::string> removed;  // files of `from` that `to` no longer has
};

// Compares two files byte by byte.
bool SameContent(const std::wstring& a, const std::wstring& b, bool* same, std::string* error);

// The step from each build to the next; builds oldest first.
bool ComputeSteps(const std::vector<ClientBuild>& builds, std::vector<VersionStep>* steps,
                  std::string* error);

}  // namespace svt::publish
