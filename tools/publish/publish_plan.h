// Everything a publish decides before it writes a single file: the builds, the version steps,
// the manifest, the file check list. Every refusal happens here, so a refused publish leaves
// the output as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/publish/client_build.h"
#include "tools/publish/manifest_text.h"
#include "tools/publish/publish_options.h"
#include "tools/publish/version_steps.h"

namespace svt::publish {

inline constexpr char kGameExeName[] = "Sorvanta.exe";

struct PublishPlan {
    std::vector<ClientBuild> builds;  // oldest first
    std::vector<VersionStep> steps;   // steps without changes included (they get no archive)
    ManifestValues manifest;
    std::string packageList;         // PackageInfo.txt, CP949
    ClientFile gameExe;              // of the newest build
    std::wstring patcherExe;         // full path, or empty
    std::vector<std::string> notes;  // things the operator should know
};

// The oldest version a client may have and still be patched to `serverVersion`: the patcher
// plans archives of the client's own major version and the next one only.
std::uint32_t LowestPatchableVersion(std::uint32_t serverVersion);

bool PreparePublish(const PublishOptions& options, PublishPlan* plan, std::string* error);

}  // namespace svt::publish
