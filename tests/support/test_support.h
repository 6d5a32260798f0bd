// Helpers shared by the test executables: scratch folders, child processes and their windows.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace svt::test {

// Paths of the build, as Windows paths.
std::wstring BuildPath(const std::wstring& relative);
std::wstring SourcePath(const std::wstring& relative);

// A fresh, empty folder below the system's temp folder, removed with its contents at the end.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::wstring& path() const { return path_; }
    std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

  private:
    std::wstring path_;
};

void WriteFileBytes(const std::wstring& path, const std::string& bytes);
std::string ReadFileBytes(const std::wstring& path);  // empty when missing
bool FileExists(const std::wstring& path);
void RemoveTree(const std::wstring& path);
// Calls `visit` with each entry of a folder but "." and "..", in the order the folder lists them.
void ForEachEntry(const std::wstring& folder,
                  const std::function<void(const WIN32_FIND_DATAW&)>& visit);
// The names in a folder, without "." and "..", in the order the folder lists them.
std::vector<std::wstring> FolderEntries(const std::wstring& folder);

// A child process started with a command line; killed if still running at destruction.
class ChildProcess {
  public:
    // `exe` is quoted; `args` is appended as it stands.
    ChildProcess(const std::wstring& exe, const std::wstring& args,
                 const std::wstring& workingDir = L"");
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return process_ != nullptr; }
    DWORD id() const { return id_; }
    // Waits for the end; returns the exit code, or STILL_ACTIVE on time-out.
    DWORD Wait(std::chrono::milliseconds timeout);
    bool Running() const;
    void Kill();

  private:
    HANDLE process_ = nullptr;
    DWORD id_ = 0;
};

// Top-level visible windows of a process, optionally of one window class ("#32770" for
// dialogs and message boxes).
std::vector<HWND> WindowsOfProcess(DWORD pid, const wchar_t* className = nullptr);

// Waits until the process shows a top-level window of the class; null on time-out.
HWND WaitForWindow(DWORD pid, const wchar_t* className, std::chrono::milliseconds timeout);

// A message box, as opposed to another dialog: it has the static control 0xFFFF.
bool IsMessageBox(HWND window);

// The text of a message box (its static control), UTF-8.
std::string MessageBoxText(HWND box);

// Presses a message box button (IDOK, IDYES, IDNO, ...).
void PressButton(HWND box, int id);

// Writes a 24-bit BMP file of one colour (0x00BBGGRR), the kind LoadImage reads.
void WriteBmpFile(const std::wstring& path, int width, int height, COLORREF colour);

// The pixels of an area of the screen, as the display shows them (0x00BBGGRR).
struct ScreenCapture {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;  // top row first

    COLORREF at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};
ScreenCapture CaptureScreen(const RECT& area);

// Saves a capture as a 24-bit BMP file; false when it cannot be written.
bool SaveCapture(const ScreenCapture& capture, const std::wstring& path);

}  // namespace svt::test
