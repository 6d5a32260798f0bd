/*
 * Streams files from disk into a minizip archive. Create opens the archive and keeps its path for
 * messages. Each AddFile opens one deflated entry, copies the source in chunks and closes the
 * entry. Finish writes the archive's end, and the destructor closes an archive that Finish never
 * reached.
 */
#include "tools/publish/zip_writer.h"

#include <cstdint>
#include <vector>

#include "framework/text.h"
#include "tools/publish/file_system.h"
// zip.h first: iowin32.h relies on the macros it brings.
#include "zip.h"
#ifdef _WIN32
#include "iowin32.h"
#endif

namespace svt::publish {

namespace {

constexpr unsigned long kUtf8NameFlag = 1 << 11;
// "Made by" Windows NTFS, ZIP 2.0: readers take the attributes as Windows ones and, unlike for
// MS-DOS, do not reinterpret the names in an OEM code page.
constexpr unsigned long kMadeByWindows = (10 << 8) | 20;
constexpr unsigned long kArchiveAttribute = 0x20;  // FILE_ATTRIBUTE_ARCHIVE
constexpr size_t kReadChunk = 256 * 1024;

// The archive file opened by its wide name on Windows, by its UTF-8 name natively.
zipFile OpenArchive(const std::wstring& path) {
    zlib_filefunc64_def io;
#ifdef _WIN32
    fill_win32_filefunc64W(&io);
    return zipOpen2_64(path.c_str(), APPEND_STATUS_CREATE, nullptr, &io);
#else
    fill_fopen64_filefunc(&io);
    return zipOpen2_64(Narrow(path).c_str(), APPEND_STATUS_CREATE, nullptr, &io);
#endif
}

// Seeks to the end for the length, then rewinds so the caller's reads start at the first byte. A
// negative position reports failure.
bool SizeOf(FILE* file, std::uint64_t* size) {
#ifdef _WIN32
    if (_fseeki64(file, 0, SEEK_END) != 0) return false;
    const long long end = _ftelli64(file);
#else
    if (fseeko(file, 0, SEEK_END) != 0) return false;
    const long long end = ftello(file);
#endif
    std::rewind(file);
    *size = static_cast<std::uint64_t>(end);
    return end >= 0;
}

// Backslashes become forward slashes, so maps\town.bin is stored as maps/town.bin.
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
    zip_ = OpenArchive(path);
    path_ = path;
    if (!zip_) *error = "cannot create the archive " + Narrow(path);
    return zip_ != nullptr;
}

bool ZipWriter::AddFile(const std::wstring& source, const std::string& entryName,
                        std::string* error) {
    OwnedFile file = OpenForReading(source);
    unsigned long dosDate = 0;
    std::uint64_t size = 0;
    if (!file || !ModifiedDosDate(source, &dosDate) || !SizeOf(file.get(), &size)) {
        *error = "cannot read " + Narrow(source);
        return false;
    }
    zip_fileinfo info{};
    info.dosDate = dosDate;
    info.external_fa = kArchiveAttribute;
    // Sizes from 0xFFFFFFFF up do not fit the 32-bit size fields, so such a file, say one of 5 GB,
    // gets a zip64 entry.
    const int zip64 = size >= 0xFFFFFFFFull ? 1 : 0;
    const std::string name = EntryNameOf(entryName);
    // The negative window bits give a raw deflate stream without a zlib header, which is the form
    // ZIP entries carry.
    if (zipOpenNewFileInZip4_64(AsZip(zip_), name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                Z_DEFAULT_STRATEGY, nullptr, 0, kMadeByWindows, kUtf8NameFlag,
                                zip64) != ZIP_OK) {
        *error = "cannot add " + name + " to " + Narrow(path_);
        return false;
    }
    std::vector<char> buffer(kReadChunk);
    bool ok = true;
    // Copies until fread returns nothing or a write fails. The ferror check below then tells a
    // read error apart from the end of the file.
    for (size_t got; ok && (got = std::fread(buffer.data(), 1, kReadChunk, file.get())) > 0;)
        ok = zipWriteInFileInZip(AsZip(zip_), buffer.data(), static_cast<unsigned>(got)) == ZIP_OK;
    if (std::ferror(file.get())) ok = false;
    // Called on failure as well, so no entry is left open in the archive.
    if (zipCloseFileInZip(AsZip(zip_)) != ZIP_OK) ok = false;
    if (!ok) *error = "cannot write " + name + " into " + Narrow(path_);
    return ok;
}

bool ZipWriter::Finish(std::string* error) {
    const int result = zipClose(AsZip(zip_), nullptr);
    // Cleared whatever the result, so the destructor does not close the archive a second time.
    zip_ = nullptr;
    if (result != ZIP_OK) *error = "cannot finish the archive " + Narrow(path_);
    return result == ZIP_OK;
}

}  // namespace svt::publish
