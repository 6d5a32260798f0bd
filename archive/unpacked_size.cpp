/*
 * Opens the archive only to sum its file entries' uncompressed sizes; the UTF-8 overload widens
 * the path and delegates.
 */
#include "archive/unpacked_size.h"

#include "archive/zip_reader.h"
#include "framework/text.h"

namespace svt {

std::optional<std::uint64_t> UnpackedArchiveSize(const std::wstring& archivePath) {
    ZipReader reader;
    if (!reader.Open(archivePath)) return std::nullopt;
    return reader.UnpackedSize();
}

std::optional<std::uint64_t> UnpackedArchiveSize(const std::string& archivePath) {
    return UnpackedArchiveSize(Widen(archivePath));
}

}  // namespace svt
