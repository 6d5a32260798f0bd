/*
 * POSIX implementations of the file_system.h helpers for the native build. Wide paths become UTF-8
 * on the way in, through SystemPath for std::filesystem and Narrow for the C calls, and come back
 * through WidePath. Creating, removing and copying go through std::filesystem with error codes
 * rather than exceptions. Listing, stat, rename and fopen use the C interfaces directly.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "framework/text.h"
#include "tools/publish/file_system.h"

namespace svt::publish {

namespace fs = std::filesystem;

namespace {

// Paths reach the system as UTF-8 whatever the locale says.
fs::path SystemPath(const std::wstring& path) {
    const std::string utf8 = Narrow(path);
    // Building from a u8string makes std::filesystem read the bytes as UTF-8 rather than in the
    // locale's narrow encoding.
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::wstring WidePath(const fs::path& path) {
    const std::u8string utf8 = path.u8string();
    return Widen(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

bool StatOf(const std::wstring& path, struct stat* status) {
    return ::stat(Narrow(path).c_str(), status) == 0;
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// In a DOS date the year since 1980 sits at bit 9 and up, the month at bits 5 to 8 and the day at
// bits 0 to 4; month 1 and day 1 give 1 << 5 | 1, moved into the upper 16 bits over a zero time.
constexpr unsigned long kEarliestDosDate = (1 << 5 | 1) << 16;  // 1980-01-01 00:00

}  // namespace

std::wstring FullPath(const std::wstring& path) {
    std::error_code failure;
    // lexically_normal drops "." and ".." parts without touching the disk, so the path need not
    // exist.
    const fs::path full = fs::absolute(SystemPath(path), failure).lexically_normal();
    if (failure) return path;
    std::wstring text = WidePath(full);
    while (text.size() > 1 && text.back() == kSeparator) text.pop_back();
    return text;
}

bool IsSameOrInside(const std::wstring& inner, const std::wstring& outer) {
    const std::wstring a = FullPath(inner);
    const std::wstring b = FullPath(outer);
    // The prefix compares exactly, case included.
    if (a.size() < b.size() || a.compare(0, b.size(), b) != 0) return false;
    // The separator test keeps /data/out2 from counting as inside /data/out.
    return a.size() == b.size() || a[b.size()] == kSeparator || b.back() == kSeparator;
}

bool IsFolder(const std::wstring& path) {
    struct stat status;
    return StatOf(path, &status) && S_ISDIR(status.st_mode);
}

bool IsFile(const std::wstring& path) {
    struct stat status;
    return StatOf(path, &status) && !S_ISDIR(status.st_mode);
}

bool ListFolder(const std::wstring& folder, std::vector<FolderEntry>* entries) {
    entries->clear();
    std::unique_ptr<DIR, DirCloser> dir(opendir(Narrow(folder).c_str()));
    if (!dir) return false;
    while (const dirent* item = readdir(dir.get())) {
        const std::string name = item->d_name;
        if (name == "." || name == "..") continue;
        FolderEntry entry;
        entry.name = Widen(name);
        struct stat status;
        // Each entry is stat'ed by its full path, so a link to a folder lists as a folder, and one
        // entry that cannot be stat'ed fails the whole listing.
        if (!StatOf(JoinPath(folder, entry.name), &status)) return false;
        entry.folder = S_ISDIR(status.st_mode);
        entry.size = static_cast<std::uint64_t>(status.st_size);
        entries->push_back(std::move(entry));
    }
    return true;
}

bool CreateFolders(const std::wstring& path) {
    std::error_code failure;
    fs::create_directories(SystemPath(path), failure);
    return !failure;
}

bool RemoveTree(const std::wstring& path) {
    std::error_code failure;
    // remove_all reports no error for a path that doesn't exist, which gives "true when nothing is
    // left".
    fs::remove_all(SystemPath(path), failure);
    return !failure;
}

bool MovePath(const std::wstring& from, const std::wstring& to) {
    // rename works within one file system; a move across mounts fails.
    return ::rename(Narrow(from).c_str(), Narrow(to).c_str()) == 0;
}

bool WriteWholeFile(const std::wstring& path, std::string_view bytes) {
    // The parent is split off the UTF-8 form and widened again for CreateFolders.
    if (!CreateFolders(WidePath(SystemPath(path).parent_path()))) return false;
    OwnedFile file(std::fopen(Narrow(path).c_str(), "wb"));
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    // fclose flushes buffered data, so its result counts too; release hands the FILE over, so the
    // deleter doesn't close it a second time.
    return std::fclose(file.release()) == 0 && written;
}

bool CopyFileTo(const std::wstring& source, const std::wstring& target) {
    const fs::path to = SystemPath(target);
    std::error_code failure;
    fs::create_directories(to.parent_path(), failure);
    if (failure) return false;
    // overwrite_existing replaces a target that is already there.
    fs::copy_file(SystemPath(source), to, fs::copy_options::overwrite_existing, failure);
    return !failure;
}

OwnedFile OpenForReading(const std::wstring& path) {
    return OwnedFile(std::fopen(Narrow(path).c_str(), "rb"));
}

bool ModifiedDosDate(const std::wstring& path, unsigned long* dosDate) {
    struct stat status;
    if (!StatOf(path, &status)) return false;
    std::tm local{};
    // A DOS date cannot hold a year before 1980, so such times, and any localtime_r failure, get
    // the earliest DOS date.
    if (!localtime_r(&status.st_mtime, &local) || local.tm_year < 80) {
        *dosDate = kEarliestDosDate;
        return true;
    }
    const unsigned long date = static_cast<unsigned long>(
        ((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    const unsigned long time = static_cast<unsigned long>((local.tm_hour << 11) |
                                                          (local.tm_min << 5) | (local.tm_sec / 2));
    *dosDate = (date << 16) | time;
    return true;
}

// Reads errno, so it must be called right after the failing call.
std::string LastErrorText() { return std::strerror(errno); }

}  // namespace svt::publish
