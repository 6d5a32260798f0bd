/*
 * Implements the helpers the download tests share: the test servers' ports, read from files in the
 * SVT_DOWNLOAD_SERVERS folder, files placed in its served "www" folder, plain WinINet GETs,
 * deterministic byte patterns, and the notification window and observers. NotifyWindow stores a
 * pointer to itself when its window is created and appends each WM_TRANSFER_NOTIFY to its notice
 * list as that message is dispatched on the creating thread, so notices only grow while Pump or
 * WaitForEnds runs. GateObserver blocks the transfer's worker in its first Written call on one
 * event after signalling another, which lets CancelInFirstWrite cancel at a known byte count.
 * KeptRecordAfterCancel then waits for the partial file and the record to appear before it reads
 * the record.
 */
#include "tests/download/download_test_support.h"

#include <wininet.h>

#include <fstream>
#include <optional>
#include <thread>
#include <utility>

#include "download/transfer_notify.h"
#include "framework/text.h"
#include "tests/download/http_job_fixture.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace svt::test {
namespace {

// The file holds a decimal port; when the file is missing or unreadable, port stays 0, which
// callers take as "server not running".
std::uint16_t ReadPort(const wchar_t* name) {
    std::ifstream in((std::wstring(SVT_DOWNLOAD_SERVERS) + L"\\" + name).c_str());
    unsigned port = 0;
    in >> port;
    return static_cast<std::uint16_t>(port);
}

// The search starts at index 3 to pass a drive prefix such as "C:\" without creating it; each
// prefix ending at a later backslash is created in turn, the last component (the file name) never,
// and a folder that already exists is left as it is.
void CreateFolders(const std::wstring& path) {
    for (std::size_t at = path.find(L'\\', 3); at != std::wstring::npos;
         at = path.find(L'\\', at + 1))
        CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
}

// One class name for the whole process; every NotifyWindow registers and uses it.
constexpr wchar_t kWindowClass[] = L"SvtTransferNotifyRecorder";

}  // namespace

std::uint16_t HttpTestPort() { return ReadPort(L"http.port"); }
std::uint16_t FtpTestPort() { return ReadPort(L"ftp.port"); }
std::string HttpTestHost() { return "127.0.0.1:" + std::to_string(HttpTestPort()); }
std::string FtpTestHost() { return "127.0.0.1:" + std::to_string(FtpTestPort()); }
std::string HttpTestBase() { return "http://" + HttpTestHost() + "/"; }

// Both servers serve the "www" folder below SVT_DOWNLOAD_SERVERS, so one relative path reaches a
// file for either server.
std::wstring ServedPath(const std::wstring& relative) {
    return std::wstring(SVT_DOWNLOAD_SERVERS) + L"\\www\\" + relative;
}

// The folders must exist before the file can be created in them, so CreateFolders runs first.
void Serve(const std::wstring& relative, const std::string& bytes) {
    const std::wstring path = ServedPath(relative);
    CreateFolders(path);
    WriteFileBytes(path, bytes);
}

namespace {

// A GET outside the code under test; the body, or none when the request fails.
std::optional<std::string> PlainGet(const std::string& path) {
    HINTERNET session = InternetOpenW(L"test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    if (!session) return std::nullopt;
    const std::wstring url = Widen(HttpTestBase() + path);
    // RELOAD and NO_CACHE_WRITE keep WinINet's cache from answering or keeping the response, so
    // each GET reaches the server, which the hit and release paths depend on.
    HINTERNET request = InternetOpenUrlW(session, url.c_str(), nullptr, 0,
                                         INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
    std::optional<std::string> body;
    if (request) {
        // The body exists once the request has opened, so an empty response gives an empty string
        // rather than nullopt, and a read that fails partway ends the loop with what has arrived.
        body.emplace();
        char buffer[256];
        DWORD read = 0;
        while (InternetReadFile(request, buffer, sizeof(buffer), &read) && read > 0)
            body->append(buffer, read);
        InternetCloseHandle(request);
    }
    InternetCloseHandle(session);
    return body;
}

}  // namespace

bool HttpTestGet(const std::string& path) { return PlainGet(path).has_value(); }

// A failed request and an empty body both give "" here; HttpTestGet tells them apart.
std::string HttpTestBody(const std::string& path) { return PlainGet(path).value_or(""); }

// A 32-bit linear congruential generator, started from a constant mixed with the seed, gives one
// byte per position from the top 8 bits of its state, whose low bits repeat with short periods;
// the same size and seed always give the same bytes.
std::string PatternBytes(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    std::uint32_t state = 2166136261u ^ seed;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = static_cast<char>(state >> 24);
    }
    return bytes;
}

// Parameterized suite and test names contain '/', which is replaced so the result is a single file
// name: "Servers/FtpResumeTest" and "CancelledTransferIsFinishedByTheNextRun/RestAccepted" give
// "Servers-FtpResumeTest-CancelledTransferIsFinishedByTheNextRun-RestAccepted" plus the suffix.
std::string CaseName(const std::string& suffix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name)
        if (c == '/' || c == '\\') c = '-';
    return name + suffix;
}

std::wstring CurrentFolder() {
    wchar_t buffer[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, buffer);
    return buffer;
}

void PrintTo(const Notice& notice, std::ostream* os) {
    // The array is indexed by the notice code, so its names must follow the TRANSFER_* values in
    // order; a code of 8 or above prints "?".
    static const char* const kNames[] = {"FILE_ERROR", "PROGRESS",    "CANCELLED", "DONE",
                                         "FAILED",     "NOT_STARTED", "RETRY",     "RESUMED"};
    *os << (notice.code < 8 ? kNames[notice.code] : "?") << "(" << notice.value << ")";
}

bool IsEnd(const Notice& notice) {
    return notice.code == TRANSFER_DONE || notice.code == TRANSFER_CANCELLED ||
           notice.code == TRANSFER_FAILED || notice.code == TRANSFER_NOT_STARTED;
}

// Sums the resumed and progress values, keeps each retry value in order and keeps the last end
// notice; with no end notice, end stays the zeroed Notice.
Tally TallyOf(const std::vector<Notice>& notices) {
    Tally tally;
    for (const Notice& notice : notices) {
        if (notice.code == TRANSFER_RESUMED) tally.resumed += notice.value;
        if (notice.code == TRANSFER_PROGRESS) tally.progress += notice.value;
        if (notice.code == TRANSFER_RETRY) tally.retries.push_back(notice.value);
        if (IsEnd(notice)) tally.end = notice;
    }
    return tally;
}

// Cancel is requested while the worker is blocked inside its first Written, and only then is the
// gate opened so the worker goes on to meet the cancel. The result is nullopt when the download
// does not start, the worker is not held within the bound, or no end notice arrives.
std::optional<std::string> CancelInFirstWrite(CDownload& job, NotifyWindow& window,
                                              const std::string& remote, const std::string& local) {
    const auto gate = std::make_shared<GateObserver>();
    if (!job.DownloadObserved(remote, local, gate, true) || !gate->WaitUntilHeld())
        return std::nullopt;
    job.Cancel(local);
    gate->Open();
    if (!window.WaitForEnds()) return std::nullopt;
    return gate->bytes();
}

std::optional<ResumeRecord> KeptRecordAfterCancel(const std::wstring& folder,
                                                  const std::wstring& local) {
    // The folder check takes names relative to folder; root skips the folder and its backslash, so
    // a folder such as "C:\t" of 4 characters gives root 5.
    const ResumePaths paths = ResumePathsFor(folder, folder + L"\\" + local);
    const std::size_t root = folder.size() + 1;
    if (!WaitForFolderEntries(folder, {paths.partial.substr(root), paths.record.substr(root)}))
        return std::nullopt;
    return ReadResumeRecord(paths.record);
}

// A restart clears the recorded bytes, so bytes() holds only what was written since the last
// restart; restarts_ counts how often that happened.
void RecordingObserver::Restart() {
    std::lock_guard guard(lock_);
    bytes_.clear();
    ++restarts_;
}

// Locked because Written runs on the transfer's worker while the test reads bytes() from its own
// thread.
void RecordingObserver::Written(const void* data, std::size_t size) {
    std::lock_guard guard(lock_);
    bytes_.append(static_cast<const char*>(data), size);
}

std::string RecordingObserver::bytes() {
    std::lock_guard guard(lock_);
    return bytes_;
}

int RecordingObserver::restarts() {
    std::lock_guard guard(lock_);
    return restarts_;
}

// Both are manual-reset events that start unsignalled; once set they stay set, so later waits on
// them return at once.
GateObserver::GateObserver()
    : held_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      open_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

void GateObserver::Written(const void* data, std::size_t size) {
    RecordingObserver::Written(data, size);
    // first_ is read and changed only here, so only the first call signals held_ and then blocks
    // until Open or two minutes pass; later calls only record.
    if (!std::exchange(first_, false)) return;
    SetEvent(held_.get());
    WaitForSingleObject(open_.get(), 120000);  // the bound only keeps a broken test from hanging
}

// WAIT_OBJECT_0 is 0, so a timeout or a failed wait gives false.
bool GateObserver::WaitUntilHeld() { return WaitForSingleObject(held_.get(), 120000) == 0; }

void GateObserver::Open() { SetEvent(open_.get()); }

// this is passed as the creation parameter so Procedure can find the object, and HWND_MESSAGE
// makes a message-only window that receives posted messages but is never shown.
NotifyWindow::NotifyWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassW(&windowClass);  // fails harmlessly when registered already
    hwnd_ = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            GetModuleHandleW(nullptr), this);
}

NotifyWindow::~NotifyWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
}

// WM_NCCREATE carries the creation parameters, so the pointer is stored here before any transfer
// notice can arrive; a message that comes before it finds no pointer and goes to the default
// procedure.
LRESULT CALLBACK NotifyWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<NotifyWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_TRANSFER_NOTIFY && self) {
        // The notice pairs wParam as its code with lParam as its value.
        self->notices_.push_back({wParam, lParam});
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Dispatches every message queued for the calling thread, not only this window's, which is how
// posted notices reach Procedure.
void NotifyWindow::Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Counts the end notices recorded since the last Clear.
std::size_t NotifyWindow::Ends() const {
    std::size_t ends = 0;
    for (const Notice& notice : notices_) ends += IsEnd(notice) ? 1 : 0;
    return ends;
}

// Pumps before the first check, so notices already queued count; each later round waits at most 50
// ms for new input, so the deadline can be overrun by about one wait.
bool NotifyWindow::WaitForEnds(std::size_t count, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        Pump();
        if (Ends() >= count) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
}

}  // namespace svt::test
