// Writes ZIP archives for the tests, including damaged and hostile ones.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace svt::test {

struct ZipItem {
    std::string name;  // the bytes stored as the entry name
    std::string data;
    bool utf8Name = false;  // sets flag bit 11
    std::uint32_t externalAttributes = 0;
    int method = 8;  // 0 stored, 8 deflated; anything else is written raw
    std::uint16_t extraFlags = 0;
    // Written raw with these claims instead of the data's own CRC-32 and size.
    std::optional<std::uint32_t> claimedCrc;
    std::optional<std::uint64_t> claimedSize;
    std::uint32_t dosDateTime = 0x52642883;  // 2021-03-04 05:04:06
};

ZipItem File(std::string name, std::string data);
ZipItem Directory(std::string name, std::uint32_t attributes = 0);

// True when the archive was written.
bool WriteZip(const std::wstring& path, const std::vector<ZipItem>& items);

}  // namespace svt::test
