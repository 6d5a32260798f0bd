/*
 * Accepts catalogue text only when its signature verifies, and checks local files against the
 * catalogue's entries. FileMatchesCatalogue first compares the size from the file's attributes and
 * hashes the file only when that size agrees. DigestMatchesCatalogue performs the final listing,
 * size and digest comparison for both paths.
 */
#include "signing/signed_catalogue.h"

#include <windows.h>

#include "signing/sha256.h"
#include "signing/signature.h"

namespace svt {

std::optional<Catalogue> OpenSignedCatalogue(std::string_view publicKey, std::string_view text,
                                             std::string_view signature) {
    // The signature is checked first, so unverified text never reaches the parser.
    if (!SignatureIsValid(publicKey, text, signature)) return std::nullopt;
    return ParseCatalogue(text);
}

bool FileMatchesCatalogue(const Catalogue& catalogue, std::string_view remoteName,
                          const std::wstring& localPath) {
    const CatalogueEntry* entry = catalogue.Find(remoteName);
    if (!entry) return false;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(localPath.c_str(), GetFileExInfoStandard, &data)) return false;
    // The size first: a wrong size needs no hashing.
    const std::uint64_t size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    if (size != entry->size) return false;
    // A file that cannot be read gives nullopt here, and the comparison then returns false.
    return DigestMatchesCatalogue(catalogue, remoteName, DigestOfFile(localPath));
}

bool DigestMatchesCatalogue(const Catalogue& catalogue, std::string_view remoteName,
                            const std::optional<FileDigest>& digest) {
    const CatalogueEntry* entry = catalogue.Find(remoteName);
    return entry && digest && digest->size == entry->size && digest->sha256 == entry->sha256;
}

}  // namespace svt
