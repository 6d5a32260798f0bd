/*
 * Deletes the patch archives and partial transfers in the game folder's root that no plan names. A
 * wildcard search finds candidates, and IsPatchArchiveName keeps only names made of the prefix,
 * five digits and ".zip". Each archive stays when its UTF-8 name is in the planned set, and resume
 * records are then swept by their local path against the same set.
 */
#include "workflow/kept_archives.h"

#include <windows.h>

#include "download/resume_files.h"
#include "framework/text.h"
#include "framework/unique_handle.h"

namespace svt {

namespace {

constexpr std::wstring_view kArchivePrefix = L"SORVANTA";
constexpr std::wstring_view kArchiveSuffix = L".zip";
constexpr std::size_t kArchiveDigits = 5;

bool SameIgnoringCase(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() &&
           CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

std::wstring WithSeparator(std::wstring folder) {
    // Names are appended directly to the root, so it must end in a separator.
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    return folder;
}

std::size_t SweepUnplannedArchives(const std::wstring& root, const std::set<std::string>& planned) {
    WIN32_FIND_DATAW data;
    const FindHandle find(FindFirstFileExW((root + L"SORVANTA*.zip").c_str(), FindExInfoBasic,
                                           &data, FindExSearchNameMatch, nullptr, 0));
    if (!find) return 0;
    std::size_t removed = 0;
    do {
        // The wildcard also matches names such as "SORVANTA_old.zip", and the strict check leaves
        // those alone.
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            !IsPatchArchiveName(data.cFileName))
            continue;
        // The set is compared with the name as spelled on disk, case included.
        if (planned.count(Narrow(data.cFileName)) > 0) continue;
        if (DeleteFileW((root + data.cFileName).c_str())) ++removed;
    } while (FindNextFileW(find.get(), &data));
    return removed;
}

}  // namespace

bool IsPatchArchiveName(std::wstring_view name) {
    // A name must be exactly 17 characters: 8 of prefix, 5 digits and 4 of suffix.
    // "sorvanta00012.ZIP" passes, while "SORVANTA0001a.zip" fails on the digit.
    if (name.size() != kArchivePrefix.size() + kArchiveDigits + kArchiveSuffix.size()) return false;
    if (!SameIgnoringCase(name.substr(0, kArchivePrefix.size()), kArchivePrefix) ||
        !SameIgnoringCase(name.substr(name.size() - kArchiveSuffix.size()), kArchiveSuffix))
        return false;
    for (const wchar_t c : name.substr(kArchivePrefix.size(), kArchiveDigits))
        if (c < L'0' || c > L'9') return false;
    return true;
}

std::size_t SweepUnplannedFiles(const std::wstring& gameFolder,
                                const std::set<std::string>& planned) {
    if (gameFolder.empty()) return 0;
    const std::wstring root = WithSeparator(gameFolder);
    std::size_t removed = SweepUnplannedArchives(root, planned);
    removed += SweepResumeFiles(root, [&planned](const ResumeRecord& record) {
        return planned.count(record.localPath) > 0;
    });
    return removed;
}

}  // namespace svt
