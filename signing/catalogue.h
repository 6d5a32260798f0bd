// The signed catalogue of a patch set: every file the patcher may fetch, with its size and
// SHA-256, and the client version the set brings. Plain C++: the publishing side writes it with
// the same code the patcher reads it with.
//
//   svt-catalogue 1
//   version 6003
//   published 1786000000    (seconds since 1970 UTC; absent from catalogues of before, read as 0)
//   <size> <sha256, 64 lower-case hex digits> <path below svtpatch/sorvanta/, "/" between folders>
//
// UTF-8, "\n" line ends, one file a line, ordered by path. The signature covers the text's exact
// bytes and lies beside it (kCatalogueSignatureName).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "signing/digest.h"

namespace svt {

inline constexpr char kCatalogueName[] = "Catalogue.txt";
inline constexpr char kCatalogueSignatureName[] = "Catalogue.sig";

struct CatalogueEntry {
    std::uint64_t size = 0;
    Sha256Digest sha256{};
};

struct Catalogue {
    std::uint32_t version = 0;
    // When the set was published: tells apart two publishes of one version, so that the older
    // cannot be replayed once the newer was accepted.
    std::uint32_t published = 0;
    std::map<std::string, CatalogueEntry> files;  // by path

    // The entry of a remote name as the patcher asks for it ("patcher\patcher.zip",
    // "package\DATA\x.pak"); null when the catalogue does not list it.
    const CatalogueEntry* Find(std::string_view remoteName) const;
};

// The catalogue's form of a remote name: "/" between folders.
std::string CataloguePath(std::string_view remoteName);

std::string FormatCatalogue(const Catalogue& catalogue);

// Nothing unless the text has exactly the form FormatCatalogue writes.
std::optional<Catalogue> ParseCatalogue(std::string_view text);

}  // namespace svt
