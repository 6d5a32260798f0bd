/*
 * Reads ZIP archives through minizip with buffered file functions. Open walks the central
 * directory once, keeping each entry's position and summing the uncompressed sizes of non-folder
 * entries; OpenAgain copies both, so a second reader on another thread can seek without walking
 * again. GoTo remembers the current index and Stat the last entry read. ExtractToFile streams an
 * entry's decoded data to an EntryOutput in 256 KiB pieces, checks its size and CRC-32, then
 * commits it, retrying while another program holds the target, and turns each failure into an
 * EntryWrite kind with a cause.
 */
#include "archive/zip_reader.h"

#include <windows.h>

#include "archive/buffered_archive_file.h"
#include "archive/entry_output.h"
#include "archive/held_file.h"
#include "framework/text.h"
#include "framework/unique_handle.h"

namespace svt {

namespace {

// Allocated on the first extract and reused for every later entry of this reader.
constexpr std::size_t kCopyBufferSize = 256 * 1024;

std::string DecodeEntryName(const std::string& raw, std::uint16_t flags) {
    // Names without the UTF-8 flag are converted from the Korean code page; flagged names pass
    // through unchanged.
    if (flags & kZipFlagUtf8Name) return raw;
    return FromCodePage(raw, kKoreanCodePage);
}

// ZIP times are local wall-clock times in MS-DOS form.
std::optional<FILETIME> FileTimeFromDos(std::uint32_t dosDateTime) {
    FILETIME local;
    FILETIME utc;
    // The high word is the date and the low word the time; invalid fields yield no time, and the
    // commit is then given a null time.
    if (!DosDateTimeToFileTime(HIWORD(dosDateTime), LOWORD(dosDateTime), &local) ||
        !LocalFileTimeToFileTime(&local, &utc)) {
        return std::nullopt;
    }
    return utc;
}

// Closes the entry opened for reading; tells whether the CRC-32 matched.
class OpenEntry {
  public:
    // open_ records whether the open succeeded, so the destructor closes only an entry that is
    // open.
    explicit OpenEntry(unzFile zip) : zip_(zip), open_(unzOpenCurrentFile(zip) == UNZ_OK) {}
    ~OpenEntry() {
        if (open_) unzCloseCurrentFile(zip_);
    }
    OpenEntry(const OpenEntry&) = delete;
    OpenEntry& operator=(const OpenEntry&) = delete;

    bool ok() const { return open_; }
    bool CloseVerified() {
        // Cleared first so the destructor never closes twice; minizip reports a CRC-32 mismatch on
        // this close once the whole entry has been read.
        open_ = false;
        return unzCloseCurrentFile(zip_) == UNZ_OK;
    }

  private:
    unzFile zip_;
    bool open_;
};

// Fills in why an entry failed; the thread's last error stays as it was.
EntryWrite Fail(EntryFailure* why, EntryWrite write, const char* cause, DWORD error) {
    if (why) *why = {cause, error};
    return write;
}

EntryWrite Fail(EntryFailure* why, const char* cause) {
    return Fail(why, EntryWrite::kFailed, cause, 0);
}

// A failed write or replace, told apart by the thread's last error.
EntryWrite WriteFailure(EntryFailure* why, const char* cause) {
    // Read at once, before anything else can change the thread's last error.
    const DWORD error = GetLastError();
    return IsOutOfSpaceError(error)
               ? Fail(why, EntryWrite::kOutOfSpace, "the volume is full", error)
               : Fail(why, EntryWrite::kFailed, cause, error);
}

// An archive without entries is its end record alone, at offset 0 (plus its comment). The
// reader's search takes a record found at offset 0 for "none found", so it is recognised here.
bool IsEmptyArchive(const std::wstring& path) {
    // The end record is 22 bytes, followed by a comment of at most 0xFFFF bytes, so the file size
    // must lie in [22, 22 + 0xFFFF].
    constexpr DWORD kEndRecordSize = 22;
    const FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart < kEndRecordSize ||
        size.QuadPart > kEndRecordSize + 0xFFFF)
        return false;
    unsigned char record[kEndRecordSize];
    DWORD read = 0;
    if (!ReadFile(file.get(), record, kEndRecordSize, &read, nullptr) || read != kEndRecordSize)
        return false;
    // Little-endian 16-bit field. Offsets 8 and 10 hold the entry counts and offset 20 the comment
    // length: a 30-byte file matches only with a comment length of 8.
    const auto word = [&](int at) { return record[at] | (record[at + 1] << 8); };
    return record[0] == 'P' && record[1] == 'K' && record[2] == 5 && record[3] == 6 &&
           word(8) == 0 && word(10) == 0 && word(20) == size.QuadPart - kEndRecordSize;
}

}  // namespace

bool IsOutOfSpaceError(unsigned long error) {
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
}

bool ZipEntry::IsDirectory() const {
    return (!name.empty() && name.back() == '/') || (externalAttributes & kZipDirectoryAttribute);
}

bool ZipEntry::IsSupported() const {
    return !(flags & kZipFlagEncrypted) &&
           (method == kZipMethodStored || method == kZipMethodDeflated);
}

bool ZipReader::Open(const std::wstring& path) {
    Close();
    zlib_filefunc64_def files;
    FillBufferedArchiveFileFuncs(&files);
    zip_.reset(unzOpen2_64(path.c_str(), &files));
    // An empty archive opens with no handle and no positions, so GoTo refuses every index.
    if (!zip_) return IsEmptyArchive(path);
    unz_global_info64 global;
    if (unzGetGlobalInfo64(zip_.get(), &global) != UNZ_OK) {
        Close();
        return false;
    }
    if (global.number_entry == 0) return true;  // the first-entry step fails on an empty one
    int status = unzGoToFirstFile(zip_.get());
    while (status == UNZ_OK) {
        unz64_file_pos position;
        // A break here leaves status at UNZ_OK, which is not the end of the list, so the whole
        // open fails.
        if (unzGetFilePos64(zip_.get(), &position) != UNZ_OK) break;
        positions_.push_back(position);
        if (!AddUnpackedSizeOfCurrent()) break;
        status = unzGoToNextFile(zip_.get());
    }
    if (status != UNZ_END_OF_LIST_OF_FILE) {
        Close();
        return false;
    }
    current_.reset();
    return true;
}

// Relies on `path` holding the same archive as `opened`, since the positions are copied rather
// than found again; a reader opened on an empty archive has no handle, so this fails.
bool ZipReader::OpenAgain(const std::wstring& path, const ZipReader& opened) {
    Close();
    if (!opened.zip_) return false;
    zlib_filefunc64_def files;
    FillBufferedArchiveFileFuncs(&files);
    zip_.reset(unzOpen2_64(path.c_str(), &files));
    if (!zip_) return false;
    positions_ = opened.positions_;
    unpackedSize_ = opened.unpackedSize_;
    return true;
}

bool ZipReader::AddUnpackedSizeOfCurrent() {
    // 64 KiB holds any name a 16-bit length field can state.
    if (nameBuffer_.empty()) nameBuffer_.resize(0x10000);
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip_.get(), &info, nameBuffer_.data(),
                                static_cast<uLong>(nameBuffer_.size()), nullptr, 0, nullptr,
                                0) != UNZ_OK) {
        return false;
    }
    // '/' is never the trail byte of a Korean character, so the raw name tells a folder apart.
    const bool folder = (info.size_filename > 0 && nameBuffer_[info.size_filename - 1] == '/') ||
                        (info.external_fa & kZipDirectoryAttribute);
    if (!folder) unpackedSize_ += info.uncompressed_size;
    return true;
}

void ZipReader::Close() {
    zip_.reset();
    positions_.clear();
    unpackedSize_ = 0;
    current_.reset();
    statIndex_.reset();
    statEntry_.reset();
}

bool ZipReader::GoTo(std::size_t index) {
    // Cleared before seeking so a failed seek leaves no stale index.
    if (current_ == index) return true;
    current_.reset();
    if (!zip_ || index >= positions_.size() ||
        unzGoToFilePos64(zip_.get(), &positions_[index]) != UNZ_OK) {
        return false;
    }
    current_ = index;
    return true;
}

std::optional<ZipEntry> ZipReader::Stat(std::size_t index) {
    // A failed read is cached too, so asking again for the same index returns nothing without
    // seeking.
    if (statIndex_ != index) {
        statIndex_ = index;
        statEntry_ = GoTo(index) ? ReadEntry() : std::nullopt;
    }
    return statEntry_;
}

std::optional<ZipEntry> ZipReader::ReadEntry() {
    // Room for the longest name a ZIP can store: a cut name would point somewhere else.
    if (nameBuffer_.empty()) nameBuffer_.resize(0x10000);
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip_.get(), &info, nameBuffer_.data(),
                                static_cast<uLong>(nameBuffer_.size()), nullptr, 0, nullptr,
                                0) != UNZ_OK) {
        return std::nullopt;
    }
    const std::string raw(nameBuffer_.data(), info.size_filename);

    ZipEntry entry;
    entry.flags = static_cast<std::uint16_t>(info.flag);
    entry.method = static_cast<std::uint16_t>(info.compression_method);
    entry.name = DecodeEntryName(raw, entry.flags);
    entry.crc = static_cast<std::uint32_t>(info.crc);
    entry.externalAttributes = static_cast<std::uint32_t>(info.external_fa);
    entry.dosDateTime = static_cast<std::uint32_t>(info.dosDate);
    entry.compressedSize = info.compressed_size;
    entry.size = info.uncompressed_size;
    return entry;
}

EntryWrite ZipReader::ExtractToFile(std::size_t index, const std::wstring& target,
                                    const GiveUp& giveUp, const std::wstring& stageFolder,
                                    EntryFailure* why) {
    const std::optional<ZipEntry> entry = Stat(index);
    // Stat may answer from its cache without moving, so GoTo is still needed to place minizip on
    // this entry.
    if (!GoTo(index) || !entry) return Fail(why, "its record cannot be read");
    if (entry->IsDirectory()) return Fail(why, "it is a folder");
    // The reader would hand out the raw bytes of a method it cannot decode, unchecked.
    if (!entry->IsSupported()) return Fail(why, "it is encrypted or of an unsupported method");

    OpenEntry reading(zip_.get());
    if (!reading.ok()) return Fail(why, "its data cannot be read");
    EntryOutput out(target, stageFolder);
    if (!out.ok()) return WriteFailure(why, "the file cannot be created");

    if (buffer_.empty()) buffer_.resize(kCopyBufferSize);
    std::uint64_t total = 0;
    for (;;) {
        const int n =
            unzReadCurrentFile(zip_.get(), buffer_.data(), static_cast<unsigned>(buffer_.size()));
        // minizip reports a CRC-32 mismatch from the read that reaches the entry's end.
        if (n == UNZ_CRCERROR) return Fail(why, "its data is damaged (CRC-32)");
        if (n < 0) return Fail(why, "its data is damaged");
        if (n == 0) break;
        // Asked after each piece is decoded and before it is written.
        if (giveUp && giveUp()) return Fail(why, kCauseStopped);
        // Asked before the stage file is removed, which may change the thread's last error.
        if (!out.Write(buffer_.data(), static_cast<std::size_t>(n)))
            return WriteFailure(why, "the file cannot be written");
        total += static_cast<std::uint64_t>(n);
    }
    // The CRC-32 is checked only once the declared size has been read in full.
    if (total != entry->size) return Fail(why, "its data is damaged (size)");
    if (!reading.CloseVerified()) return Fail(why, "its data is damaged (CRC-32)");

    const std::optional<FILETIME> modified = FileTimeFromDos(entry->dosDateTime);
    const FILETIME* time = modified ? &*modified : nullptr;
    // Pauses between commit attempts end early once giveUp says so.
    if (RetryWhileHeld(
            target, [&] { return out.Commit(time); }, giveUp))
        return EntryWrite::kWritten;
    // Saved because giveUp and the probe below may change the thread's last error.
    const DWORD error = GetLastError();
    // Asked first, so a stop is reported as stopped rather than as a held file.
    if (giveUp && giveUp()) return Fail(why, kCauseStopped);
    if (IsHeldByAnother(target, error))
        return Fail(why, EntryWrite::kHeld, "another program holds the file", error);
    // Restored so that WriteFailure classifies the commit's own error, for example a full volume.
    SetLastError(error);
    return WriteFailure(why, "the file cannot be replaced");
}

}  // namespace svt
