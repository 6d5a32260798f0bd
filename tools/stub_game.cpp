// Sorvanta.exe, a stand-in for the game client: records how it was started and ends.
//
// It writes game_started.txt next to itself (UTF-8):
//   args=<the command line after the program name, exactly as given>
//   cwd=<the current folder>
#include <windows.h>

#include <string>

#include "framework/text.h"
#include "framework/unique_handle.h"

namespace {

// The command line's first token is the program, quoted or not; the arguments follow the blanks
// after it.
std::wstring ArgumentsOf(const wchar_t* commandLine) {
    const wchar_t* p = commandLine;
    if (*p == L'"') {
        ++p;
        while (*p && *p != L'"') ++p;
        if (*p == L'"') ++p;
    } else {
        while (*p && *p != L' ' && *p != L'\t') ++p;
    }
    while (*p == L' ' || *p == L'\t') ++p;
    return p;
}

std::wstring OwnFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L"\\/"));
}

std::wstring CurrentFolder() {
    const DWORD n = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(n, L'\0');
    folder.resize(GetCurrentDirectoryW(n, folder.data()));
    return folder;
}

bool WriteRecord(const std::wstring& path, const std::string& text) {
    svt::FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    return file &&
           WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const std::string record = "args=" + svt::Narrow(ArgumentsOf(GetCommandLineW())) +
                               "\ncwd=" + svt::Narrow(CurrentFolder()) + "\n";
    return WriteRecord(OwnFolder() + L"\\game_started.txt", record) ? 0 : 1;
}
