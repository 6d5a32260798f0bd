// Extracts the archives named on the command line into a folder and prints the time it took:
//   svt-bench-extract [--workers N] DEST ARCHIVE...
// With --workers, on that many threads (0: the calling thread alone) instead of the number the
// extractor picks.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <optional>

#include "archive/archive_extractor.h"
#include "framework/folder_path.h"

int wmain(int argc, wchar_t** argv) {
    int first = 1;
    std::optional<std::size_t> workers;
    if (argc > 2 && std::wcscmp(argv[1], L"--workers") == 0) {
        workers = static_cast<std::size_t>(std::wcstoul(argv[2], nullptr, 10));
        first = 3;
    }
    if (argc < first + 2) {
        std::fprintf(stderr, "usage: svt-bench-extract [--workers N] DEST ARCHIVE...\n");
        return 2;
    }
    CreateDirectoryW(argv[first], nullptr);
    const std::wstring root = svt::FullFolderPath(argv[first]);
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    bool complete = true;
    for (int i = first + 1; i < argc; ++i) {
        const svt::ArchiveResult result = workers
                                              ? svt::UnpackArchiveWith(*workers, argv[i], root, {})
                                              : svt::UnpackArchive(argv[i], root, {});
        complete = result == svt::ArchiveResult::kComplete && complete;
    }
    QueryPerformanceCounter(&end);
    const double seconds = static_cast<double>(end.QuadPart - start.QuadPart) /
                           static_cast<double>(frequency.QuadPart);
    std::printf("%.3f\n", seconds);
    return complete ? 0 : 1;
}
