#include "archive/entry_output.h"

namespace svt {

EntryOutput::EntryOutput(std::wstring target, const std::wstring& stageFolder)
    : target_(std::move(target)) {
    inPlace_.reset(CreateFileW(target_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (inPlace_) return;
    // Anything else than a plain "it exists" (a folder, a name the volume refuses, a full volume)
    // goes the staged way, which reports it as it always did.
    staged_.emplace(target_, stageFolder);
}

EntryOutput::~EntryOutput() {
    if (!inPlace_) return;
    inPlace_.reset();
    if (!committed_) DeleteFileW(target_.c_str());
}

bool EntryOutput::ok() const { return inPlace_ || (staged_ && staged_->ok()); }

bool EntryOutput::Write(const void* data, std::size_t size) {
    if (staged_) return staged_->Write(data, size);
    return size == 0 || (inPlace_ && WriteWhole(inPlace_.get(), data, size));
}

bool EntryOutput::Commit(const FILETIME* modified) {
    if (staged_) return staged_->Commit(modified);
    if (!inPlace_) return false;
    if (modified && !SetFileTime(inPlace_.get(), nullptr, modified, modified)) return false;
    // A close that fails may not have written everything.
    if (!CloseHandle(inPlace_.release())) {
        const DWORD error = GetLastError();  // the caller tells a full volume by it
        DeleteFileW(target_.c_str());
        SetLastError(error);
        return false;
    }
    committed_ = true;
    return true;
}

}  // namespace svt
