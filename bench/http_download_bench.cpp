// Fetches files from a patch server with the patcher's own download manager, as a patch run
// does: switched to HTTP, one asynchronous transfer after another, each awaited through its
// window messages; then the same files again synchronously. Prints both times in seconds.
//   svt-bench-http.exe HOST[:PORT] OUT_FOLDER NAME...
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "download/download_manager.h"
#include "bench/transfer_bench_support.h"
#include "download/transfer_notify.h"
#include "framework/text.h"

namespace {

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) / frequency.QuadPart;
}

LARGE_INTEGER Now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: svt-bench-http HOST[:PORT] OUT_FOLDER NAME...\n");
        return 2;
    }
    const std::wstring out = argv[2];
    const std::wstring syncOut = out + L"\\sync";
    CreateDirectoryW(out.c_str(), nullptr);
    CreateDirectoryW(syncOut.c_str(), nullptr);
    std::vector<std::string> names;
    for (int i = 3; i < argc; ++i) names.push_back(svt::Narrow(argv[i]));

    const HWND window = svt::bench::CreateMessageWindow();
    svt::DownloadManager manager;
    manager.SetUpStartState(window, svt::Narrow(argv[1]));
    if (!window || !manager.SwitchProtocol()) return 1;

    SetCurrentDirectoryW(out.c_str());
    const LARGE_INTEGER asyncStart = Now();
    for (const std::string& name : names) {
        if (!manager.Download(name, name, true)) return 3;
        if (svt::bench::AwaitTransferEnd() != svt::TRANSFER_DONE) return 4;
    }
    const LARGE_INTEGER asyncEnd = Now();

    SetCurrentDirectoryW(syncOut.c_str());
    for (const std::string& name : names)
        if (!manager.Download(name, name, false)) return 5;
    const LARGE_INTEGER syncEnd = Now();

    std::printf("%.3f %.3f\n", Seconds(asyncStart, asyncEnd), Seconds(asyncEnd, syncEnd));
    return 0;
}
