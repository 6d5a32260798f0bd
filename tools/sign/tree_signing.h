// Signs a tree that svt-publish wrote: its catalogue and the catalogue's signature go into the
// served folder.
#pragma once

#include <filesystem>
#include <string>

#include "tools/sign/openssl_owners.h"

namespace svt::sign {

// Writes Catalogue.txt and Catalogue.sig into `served` (a publish's svtpatch/sorvanta, or the
// folder that is about to become it); on failure the old pair (or none) stays. `summary`
// receives what was signed ("signed 12 files of version 6003").
bool SignServedFolder(EVP_PKEY* key, const std::filesystem::path& served, std::string* summary,
                      std::string* error);

}  // namespace svt::sign
