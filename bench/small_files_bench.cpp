// Fetches many small files from a patch server: one asynchronous transfer after another, each
// awaited through its window messages, once with a size query before every transfer (a HEAD, as
// the repair queued its files before) and once with the transfer alone; then all of them as one
// batch on one worker, as the file check's repair does now, each file's end awaited as a message.
// Prints the three times in seconds.
//   svt-bench-small.exe HOST[:PORT] OUT_FOLDER COUNT
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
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

std::string NameOf(int i) {
    char name[64];
    std::snprintf(name, sizeof name, "package/small/f%05d.bin", i);
    return name;
}

// False when a file could not be fetched.
bool FetchAll(svt::DownloadManager& manager, int count, bool querySizes) {
    for (int i = 0; i < count; ++i) {
        const std::string name = NameOf(i);
        char local[32];
        std::snprintf(local, sizeof local, "f%05d.bin", i);
        svt::UpdateFileInfo item;
        if (querySizes && manager.QueryFileSize(name, local, &item) == 0) return false;
        if (!manager.Download(name, local, true)) return false;
        if (svt::bench::AwaitTransferEnd() != svt::TRANSFER_DONE) return false;
    }
    return true;
}

// All files on one worker; false when one of them did not arrive.
bool FetchBatch(svt::DownloadManager& manager, int count) {
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < count; ++i) {
        char local[32];
        std::snprintf(local, sizeof local, "f%05d.bin", i);
        files.emplace_back(NameOf(i), local);
    }
    if (!manager.StartBatch(files)) return false;
    for (int i = 0; i < count; ++i)
        if (svt::bench::AwaitTransferEnd() != svt::TRANSFER_DONE) return false;
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: svt-bench-small HOST[:PORT] OUT_FOLDER COUNT\n");
        return 2;
    }
    const std::wstring out = argv[2];
    const int count = std::atoi(svt::Narrow(argv[3]).c_str());
    CreateDirectoryW(out.c_str(), nullptr);
    const HWND window = svt::bench::CreateMessageWindow();
    svt::DownloadManager manager;
    manager.SetUpStartState(window, svt::Narrow(argv[1]));
    if (!window || !manager.SwitchProtocol()) return 1;

    double seconds[3] = {};
    for (const bool querySizes : {true, false}) {
        const std::wstring folder = out + (querySizes ? L"\\queried" : L"\\direct");
        CreateDirectoryW(folder.c_str(), nullptr);
        SetCurrentDirectoryW(folder.c_str());
        const LARGE_INTEGER start = Now();
        if (!FetchAll(manager, count, querySizes)) return 3;
        seconds[querySizes ? 0 : 1] = Seconds(start, Now());
    }
    const std::wstring batchFolder = out + L"\\batch";
    CreateDirectoryW(batchFolder.c_str(), nullptr);
    SetCurrentDirectoryW(batchFolder.c_str());
    const LARGE_INTEGER start = Now();
    if (!FetchBatch(manager, count)) return 3;
    seconds[2] = Seconds(start, Now());
    std::printf("%.3f %.3f %.3f\n", seconds[0], seconds[1], seconds[2]);
    return 0;
}
