// The program's thirteen status and error texts, by index.
#pragma once

#include <array>
#include <string_view>

namespace svt {

inline constexpr int kMessageCount = 13;

// The caption of every message box the program shows.
inline constexpr wchar_t kMessageBoxCaption[] = L"Sorvanta";

enum MessageIndex : int {
    kMsgConnectFailed = 0,
    kMsgConnected = 1,
    kMsgDownloading = 2,
    kMsgConfirmCancel = 3,
    kMsgConnecting = 4,
    kMsgExtracting = 5,
    kMsgDiskFull = 6,
    kMsgDownloadFailed = 7,
    kMsgArchiveOpenFailed = 8,
    kMsgReadingPatchInfo = 9,
    kMsgRunError = 10,
    kMsgStartFailed = 11,
    kMsgInvalidLaunch = 12,
};

// The texts in index order (UTF-8).
extern const std::array<std::string_view, kMessageCount> kMessageTable;

inline std::string_view Message(int index) { return kMessageTable.at(static_cast<size_t>(index)); }

}  // namespace svt
