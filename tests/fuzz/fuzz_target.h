// The parsers that read what a server or a file sends, each wrapped for the fuzzer: seeds of valid
// input, and one run that feeds an input and checks what must hold afterwards.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace svt::fuzz {

struct FuzzTarget {
    std::string name;
    std::vector<std::string> seeds;
    // Feeds one input; empty when every check held, otherwise what went wrong. A crash ends the
    // process (the runner keeps the input first).
    std::function<std::string(const std::string& input)> run;
};

// Each target works in a folder of its own below `sandbox`, which must exist and be empty.
FuzzTarget TicketTarget();
FuzzTarget TicketTextTarget();
FuzzTarget ManifestTarget(const std::wstring& sandbox);
FuzzTarget PackageListTarget();
FuzzTarget EntryNameTarget();
FuzzTarget ZipTarget(const std::wstring& sandbox);

std::vector<FuzzTarget> AllTargets(const std::wstring& sandbox);

// Files and folders below `folder`, relative to it; folders end in '\'.
std::vector<std::string> FolderTree(const std::wstring& folder);

}  // namespace svt::fuzz
