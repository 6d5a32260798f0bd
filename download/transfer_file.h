// The local file an asynchronous transfer writes before it is put in place: a stage that goes
// when the transfer does not complete, or, for a resumable transfer, a partial file with a
// record beside it that a later attempt or run takes up again.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "download/resume_files.h"
#include "download/transfer_observer.h"
#include "framework/staged_file.h"
#include "framework/unique_handle.h"

namespace svt {

class TransferFile {
  public:
    // Stages for `target` in `stageFolder` (the game folder's root). A resumable file takes over
    // the partial that its record vouches for (the same remote, a validator, no more bytes than
    // the partial holds), cut to the bytes the record calls durable; otherwise it starts empty.
    // A partial held by another transfer is not shared: this one then stages as usual, once
    // Open is called.
    TransferFile(const std::wstring& target, const std::wstring& stageFolder, bool resumable,
                 const std::string& remote, const std::string& localPath);
    // Not committed: a stage is deleted; a partial is made durable and kept when its record can
    // say where it came from, deleted otherwise.
    ~TransferFile();
    TransferFile(const TransferFile&) = delete;
    TransferFile& operator=(const TransferFile&) = delete;

    // Makes the stage unless there is a file already: only once a body is there to fill it, so
    // that a transfer still waiting for the server has nothing to leave. False when the file
    // cannot be made.
    bool Open();
    bool resumable() const { return resumable_; }
    // What a cancel that does not wait for the worker may delete: a kept partial is not offered.
    std::wstring stagePath() const;
    std::uint32_t size() const { return size_; }
    // The validator that the bytes already held came with; empty when there are none.
    const std::string& validator() const { return record_.validator; }
    std::uint32_t fullSize() const { return record_.fullSize; }

    bool Write(const void* data, std::size_t size);
    // Drops every byte: the next write is the file's first.
    bool Restart();
    // Where the bytes written from now on come from.
    void SetSource(std::uint32_t fullSize, const std::string& validator);
    // Writes the bytes through to the disk and only then lets the record claim them.
    bool MakeDurable();
    std::uint32_t durableSize() const { return record_.durableBytes; }
    // Shows the file's first `count` bytes to the observer, read back from the disk.
    bool ReadBack(TransferObserver& observer, std::uint32_t count, std::vector<char>& buffer);
    // Moves the file over its target; a resumable file's record goes.
    bool Commit();

  private:
    void OpenPartial(const std::string& remote, const std::string& localPath);
    void DropRecord();
    HANDLE handle() const;

    std::wstring target_;
    std::wstring stageFolder_;
    std::optional<StagedFile> staged_;
    FileHandle partial_;
    ResumePaths paths_;
    ResumeRecord record_;
    std::uint32_t size_ = 0;
    bool resumable_ = false;
    bool committed_ = false;
};

}  // namespace svt
