/*
 * Writes a download under a temporary name in its target's folder and moves it over the target on
 * Commit; the destructor deletes the temporary file unless a commit succeeded.
 */
#include "download/staged_file.h"

#include <vector>

#include "download/write_all.h"

namespace svt {
namespace {

std::wstring FullPath(const std::wstring& path) {
    // The first call gives the size including the terminator and the second gives the length
    // without it: "a.txt" in C:\g gives 10, then 9.
    const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0) return {};
    std::vector<wchar_t> buffer(length);
    const DWORD written = GetFullPathNameW(path.c_str(), length, buffer.data(), nullptr);
    if (written == 0 || written >= length) return {};
    return std::wstring(buffer.data(), written);
}

std::wstring FolderOf(const std::wstring& fullPath) {
    const std::size_t separator = fullPath.find_last_of(L"\\/");
    // Keeps the trailing separator: C:\g\a.txt gives C:\g\.
    return separator == std::wstring::npos ? std::wstring() : fullPath.substr(0, separator + 1);
}

}  // namespace

StagedFile::StagedFile(const std::wstring& target) : target_(FullPath(target)) {
    const std::wstring folder = FolderOf(target_);
    if (folder.empty()) return;
    wchar_t name[MAX_PATH] = {};
    // Creates a new empty file with a unique name in the target's folder.
    if (GetTempFileNameW(folder.c_str(), L"svt", 0, name) == 0) return;
    temporary_ = name;
    // GetTempFileNameW has already created the file, so it is opened as an existing file.
    file_.reset(CreateFileW(temporary_.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
}

StagedFile::~StagedFile() {
    // The handle closes first: the file was opened without sharing, so it cannot be deleted while
    // open.
    file_.reset();
    if (!committed_ && !temporary_.empty()) DeleteFileW(temporary_.c_str());
}

bool StagedFile::Write(const void* data, DWORD size) { return WriteAll(file_.get(), data, size); }

bool StagedFile::Commit() {
    if (!file_) return false;
    file_.reset();
    // A failed move leaves committed_ false, so the destructor still deletes the temporary file.
    committed_ = MoveFileExW(temporary_.c_str(), target_.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
    return committed_;
}

}  // namespace svt
