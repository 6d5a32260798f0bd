// The input of a publish: one folder per client version, each holding a complete build.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/publish/client_build.h"

namespace svt::publish {

// The patcher refuses a server version above this, and the archive names hold two digits of
// major version.
inline constexpr std::uint32_t kMaxPublishedVersion = 80000;

// A version folder's name as a version: decimal digits only, at most kMaxPublishedVersion.
bool ParseVersionName(std::wstring_view name, std::uint32_t* version, std::string* error);

// Reads every subfolder of `input` as a version folder; the builds come oldest first. Plain
// files directly in `input` are not builds and are passed over.
bool LoadHistory(const std::wstring& input, std::vector<ClientBuild>* builds, std::string* error);

}  // namespace svt::publish
