// A catalogue taken only with a valid signature, and the check of fetched files against it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "signing/catalogue.h"
#include "signing/sha256.h"

namespace svt {

// The catalogue when `signature` is the key's signature of `text` and the text is well formed.
std::optional<Catalogue> OpenSignedCatalogue(std::string_view publicKey, std::string_view text,
                                             std::string_view signature);

// True when the file at `localPath` is the one the catalogue lists under `remoteName`: listed,
// same size, same SHA-256.
bool FileMatchesCatalogue(const Catalogue& catalogue, std::string_view remoteName,
                          const std::wstring& localPath);

// The same for a file already hashed.
bool DigestMatchesCatalogue(const Catalogue& catalogue, std::string_view remoteName,
                            const std::optional<FileDigest>& digest);

}  // namespace svt
