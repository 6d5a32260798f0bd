/*
 * Hashes a file step by step while another writer is still appending to it. Arrived adds up the
 * reported bytes and calls CatchUp at every 4 MB. CatchUp opens the file with full sharing, checks
 * that it is the same file, and feeds bytes from size_ onward into hash_. Finish catches up once
 * more. It falls back to DigestOfFile when the file was replaced, changed size or could not be
 * read.
 */
#include "signing/growing_file_hash.h"

#include <vector>

#include "framework/unique_handle.h"

namespace svt {

namespace {

constexpr DWORD kReadChunk = 1 << 20;
// 4 << 20 is 4,194,304 bytes.
constexpr std::uint64_t kCatchUpBytes = 4 << 20;

// Shared with the writer, who still has the file open for writing.
FileHandle OpenShared(const std::wstring& path) {
    return FileHandle(CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

}  // namespace

GrowingFileHash::GrowingFileHash(std::wstring path) : path_(std::move(path)) {}

bool GrowingFileHash::ReadNewBytes(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info)) return false;
    // The volume serial and file index identify the file itself. A different file moved to the
    // path gets a different id, and the hash is then given up.
    const FileId id{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    if (id_ && *id_ != id) return false;
    id_ = id;
    LARGE_INTEGER offset;
    // The read resumes after the bytes already hashed, so only appended bytes are hashed.
    offset.QuadPart = static_cast<LONGLONG>(size_);
    if (!SetFilePointerEx(file, offset, nullptr, FILE_BEGIN)) return false;
    std::vector<char> buffer(kReadChunk);
    DWORD got = 0;
    for (;;) {
        if (!ReadFile(file, buffer.data(), kReadChunk, &got, nullptr)) return false;
        // A read of zero bytes is the current end of what the writer has written.
        if (got == 0) return true;
        if (!hash_.Update(buffer.data(), got)) return false;
        size_ += got;
    }
}

void GrowingFileHash::CatchUp() {
    if (failed_) return;
    const FileHandle file = OpenShared(path_);
    // A file that does not exist yet gives an invalid handle and is not a failure.
    if (file && !ReadNewBytes(file.get())) failed_ = true;
}

void GrowingFileHash::Arrived(std::uint64_t bytes) {
    unread_ += bytes;
    // With reports of 64 KB each, the hash catches up after every 64 reports.
    if (unread_ < kCatchUpBytes) return;
    unread_ = 0;
    CatchUp();
}

std::optional<FileDigest> GrowingFileHash::Finish() {
    CatchUp();
    // Whatever is at the path now must be exactly what was hashed.
    WIN32_FILE_ATTRIBUTE_DATA data;
    const bool sameSize = GetFileAttributesExW(path_.c_str(), GetFileExInfoStandard, &data) &&
                          ((std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow) == size_;
    // The fallback reads the whole file anew.
    if (failed_ || !id_ || !sameSize) return DigestOfFile(path_);
    const std::optional<Sha256Digest> digest = hash_.Finish();
    if (!digest) return std::nullopt;
    return FileDigest{size_, *digest};
}

}  // namespace svt
