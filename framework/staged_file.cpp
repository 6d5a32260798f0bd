#include "framework/staged_file.h"

#include <atomic>
#include <limits>

namespace svt {

namespace {

std::wstring FolderOf(const std::wstring& path) {
    const size_t at = path.find_last_of(L"\\/");
    return at == std::wstring::npos ? std::wstring(L".") : path.substr(0, at);
}

std::wstring StageName(const std::wstring& folder, unsigned serial) {
    return folder + L"\\~svt" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(serial) + L".tmp";
}

}  // namespace

StagedFile::StagedFile(std::wstring target) : target_(std::move(target)) {
    static std::atomic<unsigned> serial{0};
    const std::wstring folder = FolderOf(target_);
    // A name left behind by an earlier, interrupted run is skipped, never reused.
    for (int attempt = 0; attempt < 64 && !file_; ++attempt) {
        stage_ = StageName(folder, serial++);
        file_.reset(CreateFileW(stage_.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN,
                                nullptr));
        if (!file_ && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (!file_) stage_.clear();
}

StagedFile::~StagedFile() {
    file_.reset();
    if (!committed_ && !stage_.empty()) DeleteFileW(stage_.c_str());
}

bool WriteWhole(HANDLE file, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const DWORD chunk = static_cast<DWORD>(
            size < std::numeric_limits<DWORD>::max() ? size : std::numeric_limits<DWORD>::max());
        DWORD written = 0;
        if (!WriteFile(file, bytes, chunk, &written, nullptr) || written == 0) return false;
        bytes += written;
        size -= written;
    }
    return true;
}

bool StagedFile::Write(const void* data, std::size_t size) {
    return size == 0 || (file_ && WriteWhole(file_.get(), data, size));
}

bool StagedFile::Commit(const FILETIME* modified) {
    if (!file_) return false;
    if (modified && !SetFileTime(file_.get(), nullptr, modified, modified)) return false;
    file_.reset();
    if (!ReplaceTarget()) return false;
    committed_ = true;
    return true;
}

bool StagedFile::ReplaceTarget() {
    const DWORD attributes = GetFileAttributesW(target_.c_str());
    const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES &&
                          (attributes & FILE_ATTRIBUTE_READONLY) &&
                          !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (readOnly) {
        const DWORD writable = attributes & ~FILE_ATTRIBUTE_READONLY;
        SetFileAttributesW(target_.c_str(), writable ? writable : FILE_ATTRIBUTE_NORMAL);
    }
    if (MoveFileExW(stage_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    if (readOnly) SetFileAttributesW(target_.c_str(), attributes);
    return false;
}

}  // namespace svt
