/*
 * Gets one file's listing entry from the connection's current folder by asking the server for a
 * listing of that name alone. It then scans the returned entries for an exact match.
 */
#include "download/ftp_file_find.h"

#include "download/inet_handle.h"
#include "framework/text.h"

namespace svt {
namespace {

constexpr DWORD_PTR kRequestContext = 1;

FtpEntry EntryOf(const WIN32_FIND_DATAW& data) {
    // The high and low size halves are joined, so sizes at or above 4 GiB keep their full value.
    return {Narrow(data.cFileName),
            (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
            data.ftLastWriteTime};
}

}  // namespace

std::optional<FtpEntry> FTPFileFind::FindRemoteFile(const std::string& name) const {
    if (!connection_) return std::nullopt;
    WIN32_FIND_DATAW data{};
    // INTERNET_FLAG_RELOAD makes the platform ask the server again instead of using a cached
    // listing.
    const InetHandle listing(FtpFindFirstFileW(connection_, Widen(name).c_str(), &data,
                                               INTERNET_FLAG_RELOAD, kRequestContext));
    if (!listing) return std::nullopt;
    do {
        // The server may list more than the exact name, for example other letter cases, so each
        // entry is compared before it is taken.
        FtpEntry entry = EntryOf(data);
        if (entry.name == name) return entry;
    } while (InternetFindNextFileW(listing.get(), &data));
    return std::nullopt;
}

}  // namespace svt
