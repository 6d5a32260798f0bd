#include "download/transfer_file.h"

namespace svt {
namespace {

std::uint32_t FileSizeOf(HANDLE file) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size) || size.QuadPart < 0 || size.QuadPart > 0xFFFFFFFFll) return 0;
    return static_cast<std::uint32_t>(size.QuadPart);
}

bool CutTo(HANDLE file, std::uint32_t size) {
    LARGE_INTEGER at;
    at.QuadPart = size;
    return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && SetEndOfFile(file);
}

// A read-only target is made writable: a patch must be able to replace it.
void MakeTargetWritable(const std::wstring& target) {
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        !(attributes & FILE_ATTRIBUTE_READONLY))
        return;
    const DWORD writable = attributes & ~FILE_ATTRIBUTE_READONLY;
    SetFileAttributesW(target.c_str(), writable ? writable : FILE_ATTRIBUTE_NORMAL);
}

}  // namespace

TransferFile::TransferFile(const std::wstring& target, const std::wstring& stageFolder,
                           bool resumable, const std::string& remote, const std::string& localPath)
    : target_(target), stageFolder_(stageFolder) {
    if (resumable && !stageFolder.empty()) {
        paths_ = ResumePathsFor(stageFolder, target);
        OpenPartial(remote, localPath);
    }
}

TransferFile::~TransferFile() {
    if (!partial_ || committed_) return;
    // Let go of the partial before the record names it: whoever finds the record may take it.
    if (!record_.validator.empty() && record_.fullSize > 0 && FlushFileBuffers(partial_.get())) {
        record_.durableBytes = size_;
        partial_.reset();
        if (WriteResumeRecord(paths_, record_)) return;
    }
    // Bytes whose origin no record can tell are of no use to a later run.
    partial_.reset();
    DeleteFileW(paths_.partial.c_str());
    DropRecord();
}

void TransferFile::OpenPartial(const std::string& remote, const std::string& localPath) {
    // Not shared: a second transfer of the same target stages on its own, and the start's sweep
    // leaves a partial alone while it is written.
    partial_.reset(CreateFileW(paths_.partial.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0,
                               nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!partial_) return;
    resumable_ = true;
    record_.remote = remote;
    record_.localPath = localPath;
    const std::optional<ResumeRecord> kept = ReadResumeRecord(paths_.record);
    const bool usable = kept && kept->remote == remote && !kept->validator.empty() &&
                        kept->durableBytes <= FileSizeOf(partial_.get());
    if (usable) {
        record_.validator = kept->validator;
        record_.fullSize = kept->fullSize;
        record_.durableBytes = kept->durableBytes;
    }
    // Bytes beyond what the record vouches for may not have reached the disk intact.
    if (!CutTo(partial_.get(), record_.durableBytes)) {
        partial_.reset();
        resumable_ = false;
        return;
    }
    size_ = record_.durableBytes;
    if (!usable) DropRecord();
}

bool TransferFile::Open() {
    if (partial_) return true;
    if (!staged_) staged_.emplace(target_, stageFolder_);
    return staged_->ok();
}

std::wstring TransferFile::stagePath() const {
    return staged_ && staged_->ok() ? staged_->path() : std::wstring();
}

HANDLE TransferFile::handle() const { return partial_.get(); }

bool TransferFile::Write(const void* data, std::size_t size) {
    const bool written =
        partial_ ? size == 0 || WriteWhole(partial_.get(), data, size) : staged_->Write(data, size);
    if (written) size_ += static_cast<std::uint32_t>(size);
    return written;
}

bool TransferFile::Restart() {
    if (partial_) {
        // The record stops vouching for the old bytes before they go.
        record_.durableBytes = 0;
        record_.validator.clear();
        DropRecord();
        if (!CutTo(partial_.get(), 0)) return false;
    } else if (!staged_->Truncate(0)) {
        return false;
    }
    size_ = 0;
    return true;
}

void TransferFile::SetSource(std::uint32_t fullSize, const std::string& validator) {
    record_.fullSize = fullSize;
    record_.validator = validator;
}

bool TransferFile::MakeDurable() {
    // Only what a later run may take up needs to reach the disk now.
    if (!partial_) return true;
    if (record_.validator.empty() || record_.fullSize == 0) {
        DropRecord();
        return false;
    }
    if (!FlushFileBuffers(partial_.get())) return false;
    record_.durableBytes = size_;
    return WriteResumeRecord(paths_, record_);
}

bool TransferFile::ReadBack(TransferObserver& observer, std::uint32_t count,
                            std::vector<char>& buffer) {
    const HANDLE file = handle();
    if (!file) return count == 0;
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return false;
    std::uint32_t left = count;
    while (left > 0) {
        DWORD read = 0;
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(left, buffer.size()));
        if (!ReadFile(file, buffer.data(), wanted, &read, nullptr) || read == 0) return false;
        observer.Written(buffer.data(), read);
        left -= read;
    }
    LARGE_INTEGER end;
    end.QuadPart = size_;
    return SetFilePointerEx(file, end, nullptr, FILE_BEGIN) != FALSE;
}

bool TransferFile::Commit() {
    if (!partial_) {
        committed_ = staged_ && staged_->Commit();
        return committed_;
    }
    // Its record goes with the move: a power cut must not leave a target of unwritten bytes.
    if (!FlushFileBuffers(partial_.get())) return false;
    MakeTargetWritable(target_);
    if (!RenameOpenFileOver(partial_.get(), target_)) {
        // Another volume (a folder below may be a mount point): the bytes are copied over.
        if (GetLastError() != ERROR_NOT_SAME_DEVICE) return false;
        partial_.reset();
        if (!MoveFileExW(
                paths_.partial.c_str(), target_.c_str(),
                MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH))
            return false;
    }
    partial_.reset();
    committed_ = true;
    DropRecord();
    return true;
}

void TransferFile::DropRecord() {
    DeleteFileW(paths_.record.c_str());
    DeleteFileW(paths_.recordDraft.c_str());
}

}  // namespace svt
