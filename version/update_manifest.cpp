#include "version/update_manifest.h"

#include <windows.h>

#include "framework/text.h"

namespace svt {

namespace {

constexpr wchar_t kVersionSection[] = L"VERSION";

std::wstring ReadText(const std::wstring& file, const wchar_t* section, const wchar_t* key,
                      DWORD capacity) {
    std::wstring buffer(capacity, L'\0');
    const DWORD n =
        GetPrivateProfileStringW(section, key, L"", buffer.data(), capacity, file.c_str());
    buffer.resize(n);
    return buffer;
}

std::uint32_t ReadNumber(const std::wstring& file, const wchar_t* key) {
    return GetPrivateProfileIntW(kVersionSection, key, 0, file.c_str());
}

}  // namespace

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

bool ManifestHasArchive(const std::string& path, std::uint32_t version) {
    const std::wstring section = Widen(VersionSectionName(version));
    return ReadText(Widen(path), section.c_str(), L"EXISTENCE", 32) == L"TRUE";
}

}  // namespace svt
