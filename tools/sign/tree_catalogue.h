// The catalogue of a published tree: every file below svtpatch/sorvanta, hashed as it is read.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "signing/catalogue.h"

namespace svt::sign {

// The folder the patcher fetches from, below a publish's output folder.
std::filesystem::path ServedFolder(const std::filesystem::path& output);

// The client version a manifest brings (MAJORVERSION * 1000 + MINORVERSION of section VERSION).
std::optional<std::uint32_t> ManifestVersion(const std::string& manifest);

// Lists every file of `served` but the catalogue and its signature; the version comes from its
// Update.ini.
bool CatalogueOfTree(const std::filesystem::path& served, Catalogue* catalogue, std::string* error);

}  // namespace svt::sign
