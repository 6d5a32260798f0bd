// What moving finished stage files over existing targets costs under Wine: the part of applying
// an archive that cannot begin before the archive is whole, when nothing may be replaced until
// then. COUNT targets of SIZE_KB each are spread over 40 folders; a stage of the same size is
// written beside each (untimed), then every stage is committed over its target (timed), on each
// of the given numbers of threads. Prints one line per thread count: seconds and microseconds
// per file.
//   svt-bench-replace-files FOLDER COUNT SIZE_KB THREADS...
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_clock.h"
#include "framework/staged_file.h"

namespace {

using svt::bench::Now;

constexpr int kFolders = 40;

std::wstring Target(const std::wstring& root, int i) {
    return root + L"\\d" + std::to_wstring(i % kFolders) + L"\\file" + std::to_wstring(i) + L".dat";
}

bool WriteTargets(const std::wstring& root, int count, const std::vector<char>& bytes) {
    for (int d = 0; d < kFolders; ++d)
        CreateDirectoryW((root + L"\\d" + std::to_wstring(d)).c_str(), nullptr);
    for (int i = 0; i < count; ++i) {
        const svt::FileHandle file(CreateFileW(Target(root, i).c_str(), GENERIC_WRITE, 0, nullptr,
                                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file || !svt::WriteWhole(file.get(), bytes.data(), bytes.size())) return false;
    }
    return true;
}

// Seconds to commit `count` written stages over their targets on `threads` threads; < 0 when
// one failed.
double CommitStages(const std::wstring& root, int count, int threads,
                    const std::vector<char>& bytes) {
    std::vector<std::unique_ptr<svt::StagedFile>> stages;
    for (int i = 0; i < count; ++i) {
        stages.push_back(std::make_unique<svt::StagedFile>(Target(root, i)));
        if (!stages.back()->ok() || !stages.back()->Write(bytes.data(), bytes.size())) return -1;
    }
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    const double start = Now();
    {
        std::vector<std::jthread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&] {
                for (int i = next++; i < count; i = next++)
                    if (!stages[i]->Commit()) failed = true;
            });
    }
    const double seconds = Now() - start;
    return failed ? -1 : seconds;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: svt-bench-replace-files FOLDER COUNT SIZE_KB THREADS...\n");
        return 2;
    }
    const std::wstring root = argv[1];
    const int count = _wtoi(argv[2]);
    const std::vector<char> bytes(static_cast<std::size_t>(_wtoi(argv[3])) * 1024, 'x');
    CreateDirectoryW(root.c_str(), nullptr);
    if (!WriteTargets(root, count, bytes)) return 1;
    for (int i = 4; i < argc; ++i) {
        const int threads = _wtoi(argv[i]);
        const double seconds = CommitStages(root, count, threads, bytes);
        if (seconds < 0) return 1;
        std::printf(
            "replace files: patcher's stages, %d thread(s)  %6d files  %7.3f s  %7.1f us/file\n",
            threads, count, seconds, seconds * 1e6 / count);
    }
    return 0;
}
