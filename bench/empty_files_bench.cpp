// Making listed empty files in one folder, as the file check does for a list of size-0 lines: one
// name after another through the plain Win32 path (a query, then a create: the check's former
// way), beside the check's folder index. Under Wine the plain way reads the whole folder for
// every missing name, so its time grows with the square of the count; the index stays linear.
// Prints one line per way and count: seconds and microseconds per file.
//   svt-bench-empty-files FOLDER [COUNT...]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "framework/relative_path.h"
#include "workflow/folder_index.h"

namespace {

using svt::bench::Now;

// A short name, as a game's data files have: Wine hashes short names while it searches.
std::string Name(const std::string& folder, int i) {
    return folder + "\\f" + std::to_string(i) + ".dat";
}

void NameByName(const std::string& folder, int count) {
    for (int i = 0; i < count; ++i) {
        const std::wstring path = svt::RelativePath::Parse(Name(folder, i))->wide();
        WIN32_FILE_ATTRIBUTE_DATA data;
        GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
        CloseHandle(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    }
}

void ThroughIndex(const std::string& folder, int count) {
    svt::FolderIndex index;
    for (int i = 0; i < count; ++i) {
        const svt::RelativePath path = *svt::RelativePath::Parse(Name(folder, i));
        if (!index.Find(path)) index.MakeEmpty(path);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: svt-bench-empty-files FOLDER [COUNT...]\n");
        return 2;
    }
    CreateDirectoryW(argv[1], nullptr);
    if (!SetCurrentDirectoryW(argv[1])) return 1;
    std::vector<int> counts;
    for (int i = 2; i < argc; ++i) counts.push_back(_wtoi(argv[i]));
    if (counts.empty()) counts = {1000, 4000};
    for (const auto& [way, make] :
         {std::pair{"name by name", &NameByName}, std::pair{"folder index", &ThroughIndex}}) {
        for (const int count : counts) {
            const std::string folder =
                std::string(way[0] == 'n' ? "plain" : "index") + std::to_string(count);
            CreateDirectoryA(folder.c_str(), nullptr);
            const double start = Now();
            make(folder, count);
            const double seconds = Now() - start;
            std::printf("empty files: %-12s %7d files  %8.3f s  %8.1f us/file\n", way, count,
                        seconds, seconds * 1e6 / count);
        }
    }
    return 0;
}
