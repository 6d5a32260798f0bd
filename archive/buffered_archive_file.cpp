/*
 * Adapts minizip's file callbacks to a Win32 handle wrapped in an object that serves reads from
 * two 64 KiB windows. The reader's position is kept apart from the system's file pointer, so a
 * seek costs no system call. A read reaches the system only when neither window holds the bytes,
 * and the pointer is moved only when it stands elsewhere. A failure is remembered and reported
 * through the error callback.
 */
#include "archive/buffered_archive_file.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace svt {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

// Two windows on the file: the reader goes back and forth between the central directory and the
// entries' data, and each keeps its own window instead of refilling one for every entry.
class BufferedArchiveFile {
  public:
    explicit BufferedArchiveFile(HANDLE file) : file_(file) {}
    ~BufferedArchiveFile() { CloseHandle(file_); }
    BufferedArchiveFile(const BufferedArchiveFile&) = delete;
    BufferedArchiveFile& operator=(const BufferedArchiveFile&) = delete;

    std::size_t Read(void* out, std::size_t size) {
        auto* dest = static_cast<char*>(out);
        std::size_t done = 0;
        while (done < size) {
            if (const Window* window = WindowAt(position_)) {
                // The window covers position_, so the offset fits and at least one byte is copied.
                const std::size_t offset = static_cast<std::size_t>(position_ - window->start);
                const std::size_t n = std::min(size - done, window->length - offset);
                std::memcpy(dest + done, window->bytes.data() + offset, n);
                done += n;
                position_ += n;
                continue;
            }
            // Large reads (entry data) go straight to the caller's memory.
            if (size - done >= kBufferSize) {
                // Example: a 100 KiB read at a place no window holds goes straight into the
                // caller's memory in one pass; fewer bytes back mean end of file or failure.
                const std::size_t n = ReadAt(position_, dest + done, size - done);
                done += n;
                position_ += n;
                break;
            }
            // The window not used last is refilled, so the one just read from, say the central
            // directory, stays while entry data passes through the other.
            Window& refill = windows_[1 - lastUsed_];
            refill.bytes.resize(kBufferSize);
            refill.start = position_;
            refill.length = ReadAt(position_, refill.bytes.data(), kBufferSize);
            // A refill that brings nothing (end of file or a failed read) ends the read short, and
            // its length 0 keeps WindowAt from matching it.
            if (refill.length == 0) break;
        }
        return done;
    }

    bool Seek(std::uint64_t offset, int origin) {
        std::uint64_t base = 0;
        if (origin == ZLIB_FILEFUNC_SEEK_CUR) {
            base = position_;
        } else if (origin == ZLIB_FILEFUNC_SEEK_END) {
            LARGE_INTEGER size;
            if (!GetFileSizeEx(file_, &size)) return false;
            base = static_cast<std::uint64_t>(size.QuadPart);
        } else if (origin != ZLIB_FILEFUNC_SEEK_SET) {
            return false;
        }
        // Only the reader's position moves; a place past the end shows up as the next read coming
        // back short.
        position_ = base + offset;
        return true;
    }

    std::uint64_t Tell() const { return position_; }
    bool failed() const { return failed_; }

  private:
    std::size_t ReadAt(std::uint64_t at, char* dest, std::size_t size) {
        // Consecutive reads leave the system pointer where the next one starts, so they skip this
        // call.
        if (at != filePointer_) {
            LARGE_INTEGER to;
            to.QuadPart = static_cast<LONGLONG>(at);
            if (!SetFilePointerEx(file_, to, nullptr, FILE_BEGIN)) {
                failed_ = true;
                return 0;
            }
            filePointer_ = at;
        }
        std::size_t done = 0;
        while (done < size) {
            // ReadFile takes a DWORD count, so a very large read goes in pieces of at most 1 GiB.
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
            DWORD n = 0;
            if (!ReadFile(file_, dest + done, chunk, &n, nullptr)) {
                failed_ = true;
                break;
            }
            // Zero bytes read means end of file.
            if (n == 0) break;
            done += n;
        }
        filePointer_ += done;
        return done;
    }

    struct Window {
        std::vector<char> bytes;
        std::uint64_t start = 0;
        std::size_t length = 0;
    };

    // The window holding `at`, now the last used; null when neither does.
    const Window* WindowAt(std::uint64_t at) {
        for (int i = 0; i < 2; ++i) {
            const Window& window = windows_[i];
            if (at >= window.start && at < window.start + window.length) {
                lastUsed_ = i;
                return &window;
            }
        }
        return nullptr;
    }

    HANDLE file_;
    Window windows_[2];
    int lastUsed_ = 0;
    std::uint64_t position_ = 0;     // where the reader stands
    std::uint64_t filePointer_ = 0;  // where the system's file pointer stands
    bool failed_ = false;
};

BufferedArchiveFile* Cast(voidpf stream) { return static_cast<BufferedArchiveFile*>(stream); }

voidpf ZCALLBACK OpenFile(voidpf, const void* name, int mode) {
    // Only reading is offered; any other mode, or a missing name, fails the open.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ || !name) {
        return nullptr;
    }
    HANDLE file = CreateFileW(static_cast<const wchar_t*>(name), GENERIC_READ, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, FILE_FLAG_RANDOM_ACCESS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    // The object owns the handle from here on; CloseFile deletes the object, which closes the
    // handle.
    return new BufferedArchiveFile(file);
}

uLong ZCALLBACK ReadFileFunc(voidpf, voidpf stream, void* buf, uLong size) {
    return static_cast<uLong>(Cast(stream)->Read(buf, size));
}

// Nothing is written, and the count returned is 0.
uLong ZCALLBACK WriteFileFunc(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK TellFile(voidpf, voidpf stream) { return Cast(stream)->Tell(); }

long ZCALLBACK SeekFile(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    // Gives 0 for success and -1 for failure, the values minizip's seek callback uses.
    return Cast(stream)->Seek(offset, origin) ? 0 : -1;
}

int ZCALLBACK CloseFile(voidpf, voidpf stream) {
    delete Cast(stream);
    return 0;
}

// A failed pointer move or ReadFile stays reported for as long as the file is open.
int ZCALLBACK TestError(voidpf, voidpf stream) { return Cast(stream)->failed() ? -1 : 0; }

}  // namespace

void FillBufferedArchiveFileFuncs(zlib_filefunc64_def* files) {
    files->zopen64_file = OpenFile;
    files->zread_file = ReadFileFunc;
    files->zwrite_file = WriteFileFunc;
    files->ztell64_file = TellFile;
    files->zseek64_file = SeekFile;
    files->zclose_file = CloseFile;
    files->zerror_file = TestError;
    files->opaque = nullptr;
}

}  // namespace svt
