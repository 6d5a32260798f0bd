// A file written under a temporary name beside its target and put in the target's place only
// when complete, so that a failed download leaves the previous file as it was.
#pragma once

#include <windows.h>

#include <string>

#include "framework/unique_handle.h"

namespace svt {

class StagedFile {
  public:
    // The target's folder must exist; ok() is false otherwise.
    explicit StagedFile(const std::wstring& target);
    ~StagedFile();  // removes the temporary file unless committed
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    bool ok() const { return static_cast<bool>(file_); }
    bool Write(const void* data, DWORD size);
    // Closes the temporary file and replaces the target with it.
    bool Commit();

  private:
    std::wstring target_;
    std::wstring temporary_;
    FileHandle file_;
    bool committed_ = false;
};

}  // namespace svt
