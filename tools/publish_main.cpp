// svt-publish: turns a folder of client builds into the patch server's tree (see --help).
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/text.h"
#include "tools/publish/publish_command.h"

namespace {

// UTF-8 as it stands when redirected; a console gets the wide text.
void Write(FILE* stream, DWORD handleId, const std::string& text) {
    HANDLE handle = GetStdHandle(handleId);
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        const std::wstring wide = svt::Widen(text);
        DWORD written = 0;
        WriteConsoleW(handle, wide.c_str(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(svt::Narrow(argv[i]));
    std::string out, err;
    const int code = svt::publish::PublishMain(args, &out, &err);
    Write(stdout, STD_OUTPUT_HANDLE, out);
    Write(stderr, STD_ERROR_HANDLE, err);
    return code;
}
