#include "tools/publish/zip_writer.h"

#include <windows.h>

#include <vector>

#include "framework/text.h"
#include "framework/unique_handle.h"
// zip.h first: iowin32.h relies on the macros it brings.
#include "zip.h"
#include "iowin32.h"

namespace svt::publish {

namespace {

constexpr unsigned long kUtf8NameFlag = 1 << 11;
// "Made by" Windows NTFS, ZIP 2.0: readers take the attributes as Windows ones and, unlike for
// MS-DOS, do not reinterpret the names in an OEM code page.
constexpr unsigned long kMadeByWindows = (10 << 8) | 20;
constexpr DWORD kReadChunk = 256 * 1024;
constexpr unsigned long kEarliestDosDate = (1 << 5 | 1) << 16;  // 1980-01-01 00:00

unsigned long DosDateOf(const FILETIME& utc) {
    FILETIME local;
    WORD date = 0, time = 0;
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToDosDateTime(&local, &date, &time))
        return kEarliestDosDate;
    return (static_cast<unsigned long>(date) << 16) | time;
}

std::string EntryNameOf(std::string name) {
    for (char& c : name) {
        if (c == '\\') c = '/';
    }
    return name;
}

zipFile AsZip(void* p) { return static_cast<zipFile>(p); }

}  // namespace

ZipWriter::~ZipWriter() {
    if (zip_) zipClose(AsZip(zip_), nullptr);
}

bool ZipWriter::Create(const std::wstring& path, std::string* error) {
    zlib_filefunc64_def io;
    fill_win32_filefunc64W(&io);
    zip_ = zipOpen2_64(path.c_str(), APPEND_STATUS_CREATE, nullptr, &io);
    path_ = path;
    if (!zip_) *error = "cannot create the archive " + Narrow(path);
    return zip_ != nullptr;
}

bool ZipWriter::AddFile(const std::wstring& source, const std::string& entryName,
                        std::string* error) {
    FileHandle file(CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    FILETIME modified{};
    LARGE_INTEGER size{};
    if (!file || !GetFileTime(file.get(), nullptr, nullptr, &modified) ||
        !GetFileSizeEx(file.get(), &size)) {
        *error = "cannot read " + Narrow(source);
        return false;
    }
    zip_fileinfo info{};
    info.dosDate = DosDateOf(modified);
    info.external_fa = FILE_ATTRIBUTE_ARCHIVE;
    const int zip64 = size.QuadPart >= 0xFFFFFFFFLL ? 1 : 0;
    const std::string name = EntryNameOf(entryName);
    if (zipOpenNewFileInZip4_64(AsZip(zip_), name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                Z_DEFAULT_STRATEGY, nullptr, 0, kMadeByWindows, kUtf8NameFlag,
                                zip64) != ZIP_OK) {
        *error = "cannot add " + name + " to " + Narrow(path_);
        return false;
    }
    std::vector<char> buffer(kReadChunk);
    DWORD got = 0;
    bool ok = true;
    while ((ok = ReadFile(file.get(), buffer.data(), kReadChunk, &got, nullptr) != 0) && got > 0) {
        if (zipWriteInFileInZip(AsZip(zip_), buffer.data(), got) != ZIP_OK) {
            ok = false;
            break;
        }
    }
    if (zipCloseFileInZip(AsZip(zip_)) != ZIP_OK) ok = false;
    if (!ok) *error = "cannot write " + name + " into " + Narrow(path_);
    return ok;
}

bool ZipWriter::Finish(std::string* error) {
    const int result = zipClose(AsZip(zip_), nullptr);
    zip_ = nullptr;
    if (result != ZIP_OK) *error = "cannot finish the archive " + Narrow(path_);
    return result == ZIP_OK;
}

}  // namespace svt::publish
