// Hashes a file while a transfer is still writing it, so that the check at its end does not read
// the whole file once more.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "signing/sha256.h"

namespace svt {

class GrowingFileHash {
  public:
    explicit GrowingFileHash(std::wstring path);

    const std::wstring& path() const { return path_; }

    // Hashes what was appended since the last call; nothing while the file does not exist yet.
    // The file is open only during the call: a transfer may want to move a file over it.
    void CatchUp();

    // A transfer reports `bytes` more written; every few MB of them the hash catches up (a catch
    // up per report would open the file thousands of times for a large one).
    void Arrived(std::uint64_t bytes);

    // Size and digest of the file now at the path. When that is no longer the file that was
    // read (a transfer may move a finished file into place) or it changed size on the way, the
    // file is read anew.
    std::optional<FileDigest> Finish();

  private:
    struct FileId {
        DWORD volume, high, low;
        bool operator==(const FileId&) const = default;
    };

    // False when the path names another file than before.
    bool ReadNewBytes(HANDLE file);

    std::wstring path_;
    Sha256 hash_;
    std::uint64_t size_ = 0;
    std::uint64_t unread_ = 0;  // reported since the last catch-up
    std::optional<FileId> id_;
    bool failed_ = false;
};

}  // namespace svt
