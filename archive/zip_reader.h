// Reading a ZIP archive entry by entry: its central directory, each entry's record, and each
// file entry streamed to disk with its CRC-32 and size checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <unzip.h>

#include "framework/unique_handle.h"

namespace svt {

struct UnzFileTraits {
    using Handle = unzFile;
    static Handle Invalid() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static void Close(Handle h) { unzClose(h); }
};
using UnzFileHandle = UniqueHandle<UnzFileTraits>;

inline constexpr std::uint32_t kZipDirectoryAttribute = 0x10;
inline constexpr std::uint16_t kZipFlagEncrypted = 0x0001;
inline constexpr std::uint16_t kZipFlagUtf8Name = 0x0800;
inline constexpr std::uint16_t kZipMethodStored = 0;
inline constexpr std::uint16_t kZipMethodDeflated = 8;

// What became of an entry written to disk. kHeld: another program kept the file it replaces open.
enum class EntryWrite { kWritten, kFailed, kOutOfSpace, kHeld };

// Why an entry was not written, for the run's log: a short cause and the Win32 error behind it
// (0 when the archive itself is at fault).
inline constexpr char kCauseStopped[] = "stopped";

struct EntryFailure {
    const char* cause = nullptr;
    unsigned long error = 0;
};

// Asked between the chunks of an entry being written: true gives the entry up, leaving nothing of
// it on disk.
using GiveUp = std::function<bool()>;

// The errors with which Windows refuses a write on a full volume.
bool IsOutOfSpaceError(unsigned long error);

struct ZipEntry {
    std::string name;  // UTF-8: stored as UTF-8 when flag bit 11 is set, as CP949 otherwise
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint32_t externalAttributes = 0;
    std::uint32_t dosDateTime = 0;  // date in the high word, time in the low word
    std::uint64_t compressedSize = 0;
    std::uint64_t size = 0;

    // A directory: a name ending in '/', or the directory attribute bit.
    bool IsDirectory() const;
    // Stored or deflated, not encrypted: the only entries this reader writes.
    bool IsSupported() const;
};

class ZipReader {
  public:
    // Opens the archive and reads its whole central directory; false when the file is missing,
    // not a ZIP archive, or its directory is damaged.
    bool Open(const std::wstring& path);
    // Opens the same archive as `opened` once more, for another thread, without reading its
    // directory again.
    bool OpenAgain(const std::wstring& path, const ZipReader& opened);
    void Close();
    bool IsOpen() const { return static_cast<bool>(zip_); }

    std::size_t EntryCount() const { return positions_.size(); }
    // The uncompressed sizes of the file entries, as the central directory states them.
    std::uint64_t UnpackedSize() const { return unpackedSize_; }
    std::optional<ZipEntry> Stat(std::size_t index);

    // Streams the entry into `target` (whose folder must exist). A new file is written in place
    // and removed again unless the CRC-32 and the size come out right; an existing one is
    // replaced by a stage file (made in `stageFolder`, by default beside the target) only after
    // they did. The file gets the entry's modification time.
    // A target that another program holds open is tried again for a few seconds (see
    // RetryWhileHeld). With the target as it was: kOutOfSpace when the volume is full, kHeld when
    // the target stayed held, kFailed for a directory, an unsupported or damaged entry, another
    // failed write, or when `giveUp` said so; `why` then tells the cause.
    EntryWrite ExtractToFile(std::size_t index, const std::wstring& target,
                             const GiveUp& giveUp = {}, const std::wstring& stageFolder = {},
                             EntryFailure* why = nullptr);

  private:
    bool GoTo(std::size_t index);
    bool AddUnpackedSizeOfCurrent();
    std::optional<ZipEntry> ReadEntry();

    UnzFileHandle zip_;
    std::vector<unz64_file_pos> positions_;
    std::uint64_t unpackedSize_ = 0;
    std::vector<char> buffer_;
    std::vector<char> nameBuffer_;
    std::optional<std::size_t> current_;  // the entry the library stands on
    // The record last read: extraction right after a look at the entry reads it only once.
    std::optional<std::size_t> statIndex_;
    std::optional<ZipEntry> statEntry_;
};

}  // namespace svt
