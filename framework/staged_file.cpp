/*
 * Writes a file under a fresh name in a stage folder and only then moves it over its target. The
 * constructor picks a name ~svt<process id>-<serial>.tmp that does not exist yet and keeps the
 * handle open; Write and Truncate change that file; Commit stamps its times and renames the open
 * handle over the target, clearing a read-only attribute first. When the rename fails with
 * ERROR_NOT_SAME_DEVICE, a second StagedFile beside the target receives a copy and is committed
 * instead, while a note file records the target's folder. A stage that was never committed is
 * deleted by the destructor.
 */
#include "framework/staged_file.h"

#include <atomic>
#include <cstring>
#include <limits>
#include <vector>

namespace svt {

namespace {

// Everything before the last backslash or slash: "C:\a\b.dat" gives "C:\a", and "b.dat" with no
// separator gives ".".
std::wstring FolderOf(const std::wstring& path) {
    const size_t at = path.find_last_of(L"\\/");
    return at == std::wstring::npos ? std::wstring(L".") : path.substr(0, at);
}

// With folder "C:\a", process 1234 and serial 7 the name is "C:\a\~svt1234-7.tmp"; the process id
// keeps stages of different processes apart, and the serial keeps stages of one process apart.
std::wstring StageName(const std::wstring& folder, unsigned serial) {
    return folder + L"\\~svt" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(serial) + L".tmp";
}

// The note of a stage whose copy is made beside its target; gone with the copy's end.
class CopyNote {
  public:
    // CREATE_ALWAYS overwrites a note left by an earlier run; the folder is written without a
    // terminator, and if the note cannot be created the copy still goes ahead without it.
    CopyNote(const std::wstring& stage, const std::wstring& targetFolder)
        : path_(stage + kStageNoteSuffix) {
        const FileHandle file(CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file)
            WriteWhole(file.get(), targetFolder.data(), targetFolder.size() * sizeof(wchar_t));
    }
    // Removed when the copying scope ends, whether the copy succeeded or failed.
    ~CopyNote() { DeleteFileW(path_.c_str()); }
    CopyNote(const CopyNote&) = delete;
    CopyNote& operator=(const CopyNote&) = delete;

  private:
    std::wstring path_;
};

}  // namespace

StagedFile::StagedFile(std::wstring target, std::wstring stageFolder) : target_(std::move(target)) {
    // One counter for every StagedFile in the process; being atomic, concurrent constructors never
    // draw the same serial.
    static std::atomic<unsigned> serial{0};
    const std::wstring folder = stageFolder.empty() ? FolderOf(target_) : std::move(stageFolder);
    // A name left behind by an earlier, interrupted run is skipped, never reused.
    for (int attempt = 0; attempt < 64 && !file_; ++attempt) {
        // Each attempt draws a new serial, so after 64 names that already exist the constructor
        // gives up with no file.
        stage_ = StageName(folder, serial++);
        // CREATE_NEW fails on an existing name; DELETE access is what the rename by handle needs,
        // and sharing only delete lets others remove the stage but not open it for reading or
        // writing.
        file_.reset(CreateFileW(stage_.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        // Only an existing name leads to another try; any other failure, such as a missing folder,
        // ends the loop with its error still in GetLastError.
        if (!file_ && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    // With no file there is no stage: path() returns empty and the destructor deletes nothing.
    if (!file_) stage_.clear();
}

StagedFile::~StagedFile() {
    // Our own handle is closed before the delete, so no handle of ours still holds the stage.
    file_.reset();
    // After a commit the stage name has been renamed onto the target, so it is left alone.
    if (!committed_ && !stage_.empty()) DeleteFileW(stage_.c_str());
}

bool WriteWhole(HANDLE file, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // WriteFile takes a DWORD length, so a 5 GiB buffer goes as one chunk of 4 GiB minus one
        // byte and then the remainder.
        const DWORD chunk = static_cast<DWORD>(
            size < std::numeric_limits<DWORD>::max() ? size : std::numeric_limits<DWORD>::max());
        DWORD written = 0;
        // A write that reports success with zero bytes would otherwise loop forever, so it counts
        // as a failure.
        if (!WriteFile(file, bytes, chunk, &written, nullptr) || written == 0) return false;
        bytes += written;
        size -= written;
    }
    return true;
}

bool StagedFile::Write(const void* data, std::size_t size) {
    // An empty write succeeds even without a file; any other write needs an open stage.
    return size == 0 || (file_ && WriteWhole(file_.get(), data, size));
}

bool StagedFile::Truncate(std::uint64_t size) {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(size);
    // SetEndOfFile cuts or extends the file at the pointer, which stays there for the next write.
    return file_ && SetFilePointerEx(file_.get(), at, nullptr, FILE_BEGIN) &&
           SetEndOfFile(file_.get());
}

bool StagedFile::Commit(const FILETIME* modified) {
    if (!file_) return false;
    // Set through the handle while it is still open, because the rename closes it; the access and
    // write times both get `modified`, and the creation time is left unchanged.
    if (modified && !SetFileTime(file_.get(), nullptr, modified, modified)) return false;
    // GetLastError is read right after ReplaceTarget, which restores the rename's error; only a
    // cross-volume failure falls back to the copy.
    if (!ReplaceTarget() &&
        (GetLastError() != ERROR_NOT_SAME_DEVICE || !CommitBesideTarget(modified)))
        return false;
    // Keeps the destructor from deleting anything.
    committed_ = true;
    return true;
}

// A stage in another folder than its target's may be on another volume (a folder below may be a
// mount point), where no rename reaches: its bytes go through a stage beside the target.
bool StagedFile::CommitBesideTarget(const FILETIME* modified) {
    DWORD error = 0;
    {
        // Lives for the whole copy and is deleted when the block ends.
        const CopyNote note(stage_, FolderOf(target_));
        // The default stage folder is the target's own, on the target's volume, so this commit is
        // a plain rename.
        StagedFile beside(target_);
        if (beside.ok() && CopyStageTo(beside) && beside.Commit(modified)) {
            // The target now holds the bytes, so this stage is closed and deleted; the caller
            // Commit sets committed_.
            file_.reset();
            DeleteFileW(stage_.c_str());
            return true;
        }
        // Taken before the block ends, since the destructors of `beside` and `note` call file
        // functions that can overwrite it.
        error = GetLastError();
    }
    SetLastError(error);  // a full volume is told by it; removing the second stage may change it
    return false;
}

bool StagedFile::CopyStageTo(StagedFile& other) {
    // After writing, the file position is at the end, so the copy starts by rewinding.
    if (SetFilePointer(file_.get(), 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
        return false;
    std::vector<char> buffer(256 * 1024);
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file_.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read,
                      nullptr))
            return false;
        // A read of zero bytes is the end of the file: the whole stage has been copied.
        if (read == 0) return true;
        if (!other.Write(buffer.data(), read)) return false;
    }
}

bool StagedFile::ReplaceTarget() {
    // A missing target gives INVALID_FILE_ATTRIBUTES and counts as not read-only; directories are
    // never touched.
    const DWORD attributes = GetFileAttributesW(target_.c_str());
    const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES &&
                          (attributes & FILE_ATTRIBUTE_READONLY) &&
                          !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (readOnly) {
        // A target whose only attribute is FILE_ATTRIBUTE_READONLY would be left with 0, so
        // FILE_ATTRIBUTE_NORMAL is set instead.
        const DWORD writable = attributes & ~FILE_ATTRIBUTE_READONLY;
        SetFileAttributesW(target_.c_str(), writable ? writable : FILE_ATTRIBUTE_NORMAL);
    }
    if (RenameOverTarget()) return true;
    // Saved because restoring the attributes may overwrite it, and Commit checks it for
    // ERROR_NOT_SAME_DEVICE.
    const DWORD error = GetLastError();
    if (readOnly) SetFileAttributesW(target_.c_str(), attributes);
    SetLastError(error);
    return false;
}

// FILE_RENAME_INFO ends in a variable-length name, so the buffer is the struct plus the name's
// bytes: a 6-character target adds 12 bytes. FileNameLength is in bytes, and a null RootDirectory
// makes the name a full path.
bool RenameOpenFileOver(HANDLE file, const std::wstring& target) {
    const std::size_t nameBytes = target.size() * sizeof(wchar_t);
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(info->FileName, target.c_str(), nameBytes);
    return SetFileInformationByHandle(file, FileRenameInfo, info,
                                      static_cast<DWORD>(buffer.size())) != FALSE;
}

bool StagedFile::RenameOverTarget() {
    // After a successful rename the handle belongs to the target's file, so closing it ends the
    // stage.
    if (!RenameOpenFileOver(file_.get(), target_)) return false;
    file_.reset();
    return true;
}

}  // namespace svt
