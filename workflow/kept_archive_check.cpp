/*
 * Hashes the given files in order on a worker thread that the constructor starts, adding one
 * digest per file, then sets ended and posts the window's message. The destructor raises the stop
 * flag and waits, so a stopped run neither ends nor posts.
 */
#include "workflow/kept_archive_check.h"

#include <utility>

namespace svt {

KeptArchiveCheck::KeptArchiveCheck(std::vector<std::wstring> paths, HWND window, UINT message,
                                   WPARAM step)
    : paths_(std::move(paths)), window_(window), message_(message), step_(step) {
    thread_.reset(CreateThread(nullptr, 0, &Main, this, 0, nullptr));
    // With no thread, the files are hashed here before the constructor returns.
    if (!thread_) Run();
}

KeptArchiveCheck::~KeptArchiveCheck() {
    stop_ = true;
    if (thread_) WaitForSingleObject(thread_.get(), INFINITE);
}

DWORD WINAPI KeptArchiveCheck::Main(void* self) {
    static_cast<KeptArchiveCheck*>(self)->Run();
    return 0;
}

void KeptArchiveCheck::Run() {
    for (const std::wstring& path : paths_) {
        if (stop_) return;
        digests_.push_back(DigestOfFile(path, &stop_));
    }
    // Stopped in the last file: its digest says nothing of it.
    if (stop_) return;
    ended_ = true;
    PostMessageW(window_, message_, step_, 0);
}

}  // namespace svt
