// A file written beside its target and moved over it only once it is complete, so that a damaged
// or interrupted write never replaces the file that was there.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/unique_handle.h"

namespace svt {

// Writes all `size` bytes to an open file, however many calls that takes; false when a write
// fails or writes nothing.
bool WriteWhole(HANDLE file, const void* data, std::size_t size);

// Beside a stage whose bytes are being copied beside its target on another volume: a note named
// after the stage plus this suffix, holding the target's folder (UTF-16), so that the copy can
// be found in the stage's folder after a kill.
inline constexpr wchar_t kStageNoteSuffix[] = L".dir";

// Moves an open file (opened with DELETE access) over `target` through its handle: no second open
// of it by name, as moving it by name would take.
bool RenameOpenFileOver(HANDLE file, const std::wstring& target);

class StagedFile {
  public:
    // Creates a fresh stage file in `stageFolder`, by default the target's folder (which must
    // exist). Where another folder turns out to be on another volume than the target, the commit
    // copies the stage beside the target first.
    explicit StagedFile(std::wstring target, std::wstring stageFolder = {});
    // A stage that was not committed is removed; the target stays as it was.
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    bool ok() const { return static_cast<bool>(file_); }
    // The stage's own path. Another thread may delete it while it is being written (it then
    // goes when the stage is closed, at the latest when the process ends).
    const std::wstring& path() const { return stage_; }
    bool Write(const void* data, std::size_t size);
    // Cuts the stage to its first `size` bytes; the next write goes after them.
    bool Truncate(std::uint64_t size);

    // Gives the file its access and modification time (when `modified` is given), closes it and
    // moves it over the target. A read-only target is made writable and replaced: a patch must be
    // able to replace read-only files.
    bool Commit(const FILETIME* modified = nullptr);

  private:
    bool ReplaceTarget();
    bool RenameOverTarget();
    bool CommitBesideTarget(const FILETIME* modified);
    bool CopyStageTo(StagedFile& other);

    std::wstring target_;
    std::wstring stage_;
    FileHandle file_;
    bool committed_ = false;
};

}  // namespace svt
