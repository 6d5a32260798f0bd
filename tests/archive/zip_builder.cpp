/*
 * Builds zip archives for tests with minizip, including deliberately wrong ones. Each ZipItem is
 * added in turn. Items that claim a CRC or size, or that use a method other than stored (0) or
 * deflate (8), are closed raw so that the caller's header values are written as given. Once the
 * archive is closed, the file is read back. The method field of every item with a foreign method
 * is then rewritten in both its local header and its central directory record.
 */
#include "tests/archive/zip_builder.h"

#include <windows.h>

#include <zip.h>
#include <zlib.h>

#include <iowin32.h>

#include "tests/support/test_support.h"

namespace svt::test {

namespace {

// minizip itself writes only methods 0 and 8; any other method is written as stored here and
// patched afterwards by PatchMethod.
bool HasOwnMethod(const ZipItem& item) { return item.method != 0 && item.method != 8; }

// Raw closing lets the header state a CRC and size that differ from the actual data.
bool IsRaw(const ZipItem& item) {
    return item.claimedCrc || item.claimedSize || (item.method != 0 && item.method != 8);
}

bool AddItem(zipFile zip, const ZipItem& item) {
    zip_fileinfo info{};
    info.dosDate = item.dosDateTime;
    info.external_fa = item.externalAttributes;
    const bool raw = IsRaw(item);
    // 0x0800 is the zip general-purpose flag for names encoded in UTF-8; extraFlags are ORed in on
    // top.
    const std::uint16_t flags = (item.utf8Name ? 0x0800 : 0) | item.extraFlags;
    // The writer knows no other methods: such an entry is stored and its method patched later.
    if (zipOpenNewFileInZip4_64(zip, item.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                HasOwnMethod(item) ? 0 : item.method, Z_DEFAULT_COMPRESSION,
                                raw ? 1 : 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr,
                                0, 0, flags, 0) != ZIP_OK) {
        return false;
    }
    // Items with empty data skip the write call.
    if (!item.data.empty() &&
        zipWriteInFileInZip(zip, item.data.data(), static_cast<unsigned>(item.data.size())) !=
            ZIP_OK) {
        return false;
    }
    // When nothing is claimed, minizip works out the CRC and sizes itself.
    if (!raw) return zipCloseFileInZip(zip) == ZIP_OK;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(item.data.data()),
                            static_cast<uInt>(item.data.size()));
    // Claimed values win; otherwise the real size and the CRC computed just above are written.
    return zipCloseFileInZipRaw64(zip, item.claimedSize.value_or(item.data.size()),
                                  item.claimedCrc.value_or(crc)) == ZIP_OK;
}

// Zip header fields are little-endian.
std::uint16_t Read16(const std::string& bytes, size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

void Write16(std::string& bytes, size_t at, int value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// Sets the method field of the named entry in its local header and its central directory record.
void PatchMethod(std::string& bytes, const std::string& name, int method) {
    struct Header {
        const char* signature;
        size_t methodAt, nameLengthAt, nameAt;
    };
    // Zip format offsets: a local header has its method at 8, name length at 26 and name at 30; a
    // central directory record has them at 10, 28 and 46.
    for (const Header& h : {Header{"PK\x03\x04", 8, 26, 30}, Header{"PK\x01\x02", 10, 28, 46}}) {
        for (size_t at = bytes.find(h.signature); at != std::string::npos;
             at = bytes.find(h.signature, at + 4)) {
            // Stops when a match lies too near the end to hold a full header.
            if (at + h.nameAt > bytes.size()) break;
            const size_t length = Read16(bytes, at + h.nameLengthAt);
            if (bytes.compare(at + h.nameAt, length, name) == 0 && length == name.size()) {
                Write16(bytes, at + h.methodAt, method);
            }
        }
    }
}

}  // namespace

ZipItem File(std::string name, std::string data) {
    ZipItem item;
    item.name = std::move(name);
    item.data = std::move(data);
    return item;
}

ZipItem Directory(std::string name, std::uint32_t attributes) {
    ZipItem item;
    item.name = std::move(name);
    item.externalAttributes = attributes;
    item.method = 0;
    return item;
}

bool WriteZip(const std::wstring& path, const std::vector<ZipItem>& items) {
    zlib_filefunc64_def files;
    fill_win32_filefunc64W(&files);
    zipFile zip = zipOpen2_64(path.c_str(), APPEND_STATUS_CREATE, nullptr, &files);
    if (!zip) return false;
    bool ok = true;
    // After the first failure the later items are skipped, but the archive is still closed, and
    // the call returns false.
    for (const ZipItem& item : items) ok = ok && AddItem(zip, item);
    if (zipClose(zip, nullptr) != ZIP_OK || !ok) return false;

    std::string bytes = ReadFileBytes(path);
    bool patched = false;
    for (const ZipItem& item : items) {
        if (!HasOwnMethod(item)) continue;
        PatchMethod(bytes, item.name, item.method);
        patched = true;
    }
    // The file is rewritten only when some item actually needed its method patched.
    if (patched) WriteFileBytes(path, bytes);
    return true;
}

}  // namespace svt::test
