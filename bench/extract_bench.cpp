// Extracts the archives named on the command line into a folder and prints the time it took:
//   svt-bench-extract DEST ARCHIVE...
#include <windows.h>

#include <cstdio>

#include "archive/archive_extractor.h"
#include "framework/text.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: svt-bench-extract DEST ARCHIVE...\n");
        return 2;
    }
    const std::string dest = svt::Narrow(argv[1]);
    CreateDirectoryW(argv[1], nullptr);
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    bool complete = true;
    for (int i = 2; i < argc; ++i) {
        complete = svt::ExtractArchive(svt::Narrow(argv[i]), dest) && complete;
    }
    QueryPerformanceCounter(&end);
    const double seconds =
        static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
    std::printf("%.3f\n", seconds);
    return complete ? 0 : 1;
}
