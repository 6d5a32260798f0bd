// The message a transfer worker posts to its window, and the codes it carries in wParam.
#pragma once

#include <windows.h>

namespace svt {

inline constexpr UINT WM_TRANSFER_NOTIFY = 0x801;

// lParam 0; always followed by TRANSFER_DONE with 0.
inline constexpr WPARAM TRANSFER_FILE_ERROR = 0;
// lParam: the bytes of this one chunk, not a running total.
inline constexpr WPARAM TRANSFER_PROGRESS = 1;
// lParam 0; the transfer's last message.
inline constexpr WPARAM TRANSFER_CANCELLED = 2;
// lParam: the bytes this transfer wrote; the sum of its progress values.
inline constexpr WPARAM TRANSFER_DONE = 3;
// lParam 0; the transfer ended early (the server stopped short, a read or a write failed).
inline constexpr WPARAM TRANSFER_FAILED = 4;
// lParam: the server's HTTP status, 0 when it gave none; the transfer's file could not be
// requested (the server does not have it, cannot be reached, or sends no headers in time). A
// batch ends there; the files before it have arrived.
inline constexpr WPARAM TRANSFER_NOT_STARTED = 5;
// lParam: the attempt about to be made (2..5); a network failure ended the last one and the
// worker pauses before the next. Does not end the transfer.
inline constexpr WPARAM TRANSFER_RETRY = 6;
// lParam: the bytes of this file kept from before that will not be fetched again; at most once
// per file, before its first TRANSFER_PROGRESS. Does not end the transfer.
inline constexpr WPARAM TRANSFER_RESUMED = 7;

}  // namespace svt
