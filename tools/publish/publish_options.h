// The publishing tool's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace svt::publish {

struct PublishOptions {
    std::wstring input;                         // folder of version folders
    std::wstring output;                        // web root that receives svtpatch\...
    std::wstring patcherExe;                    // empty: no patcher archives
    std::optional<std::uint32_t> checkVersion;  // empty: decided from the builds
    std::uint32_t patcherVersion = 0;
    std::string gameCode = "SORVANTA";
    std::string signingKey;  // empty: no catalogue written
    bool help = false;
};

// `args` are the arguments after the program name, UTF-8.
bool ParseOptions(const std::vector<std::string>& args, PublishOptions* options,
                  std::string* error);

std::string UsageText();

}  // namespace svt::publish
