/*
 * Reads the patch server's manifest through the Windows INI profile functions: the VERSION
 * section's game code and numbers go into an UpdateManifest, and the versions whose five-digit
 * section marks an archive as present go into a set. ManifestSizeIsSane is meant to come first,
 * since every profile call reads the file anew. Missing keys read as 0 or empty, so an absent file
 * yields a manifest that the planner rejects.
 */
#include "version/update_manifest.h"

#include <windows.h>

#include <optional>
#include <vector>

#include "framework/text.h"

namespace svt {

namespace {

constexpr wchar_t kVersionSection[] = L"VERSION";

std::wstring ReadText(const std::wstring& file, const wchar_t* section, const wchar_t* key,
                      DWORD capacity) {
    std::wstring buffer(capacity, L'\0');
    // The call copies at most capacity - 1 characters plus a zero and returns how many it copied,
    // so the resize drops the unused tail; a missing key gives the empty default.
    const DWORD n =
        GetPrivateProfileStringW(section, key, L"", buffer.data(), capacity, file.c_str());
    buffer.resize(n);
    return buffer;
}

std::uint32_t ReadNumber(const std::wstring& file, const wchar_t* key) {
    // A missing key gives the default 0.
    return GetPrivateProfileIntW(kVersionSection, key, 0, file.c_str());
}

// The section names of an INI file, each ended by a zero, the list by a second one.
std::vector<std::wstring> SectionNames(const std::wstring& file) {
    std::vector<wchar_t> buffer(4096);
    for (;;) {
        const DWORD n = GetPrivateProfileSectionNamesW(
            buffer.data(), static_cast<DWORD>(buffer.size()), file.c_str());
        // A full buffer means the list was cut: try again with more room.
        if (n + 2 < buffer.size() || buffer.size() >= (1u << 24)) {
            std::vector<std::wstring> names;
            for (const wchar_t* name = buffer.data(); *name && name < buffer.data() + n;
                 name += wcslen(name) + 1) {
                names.emplace_back(name);
            }
            return names;
        }
        // 4096, then 16384, 65536 and so on by fours.
        buffer.resize(buffer.size() * 4);
    }
}

// "%05d" of a version: exactly five decimal digits.
std::optional<std::uint32_t> VersionOfSection(const std::wstring& name) {
    // Other sections such as VERSION, and numbers of other widths, are not archive sections;
    // "00123" gives 123.
    if (name.size() != 5) return std::nullopt;
    std::uint32_t version = 0;
    for (const wchar_t c : name) {
        if (c < L'0' || c > L'9') return std::nullopt;
        version = version * 10 + static_cast<std::uint32_t>(c - L'0');
    }
    return version;
}

}  // namespace

bool ManifestSizeIsSane(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    // A missing manifest reads as one without values: the plan finds it invalid.
    if (!GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data)) return true;
    const std::uint64_t size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    return size <= kLargestManifest;
}

UpdateManifest ReadUpdateManifest(const std::string& path) {
    const std::wstring file = Widen(path);
    UpdateManifest manifest;
    manifest.gameCode = Narrow(ReadText(file, kVersionSection, L"GAMECODE", 32));
    manifest.patcherVersion = ReadNumber(file, L"PATCHERVERSION");
    manifest.server.major = ReadNumber(file, L"MAJORVERSION");
    manifest.server.minor = ReadNumber(file, L"MINORVERSION");
    manifest.server.checkVersion = ReadNumber(file, L"CHECKVERSION");
    manifest.exeSize = ReadNumber(file, L"EXE_SIZE");
    return manifest;
}

std::set<std::uint32_t> ManifestArchiveVersions(const std::string& path) {
    const std::wstring file = Widen(path);
    std::set<std::uint32_t> versions;
    for (const std::wstring& section : SectionNames(file)) {
        const std::optional<std::uint32_t> version = VersionOfSection(section);
        if (version && ReadText(file, section.c_str(), L"EXISTENCE", 32) == L"TRUE") {
            versions.insert(*version);
        }
    }
    return versions;
}

bool ManifestHasArchive(const std::string& path, std::uint32_t version) {
    const std::wstring section = Widen(VersionSectionName(version));
    return ReadText(Widen(path), section.c_str(), L"EXISTENCE", 32) == L"TRUE";
}

}  // namespace svt
