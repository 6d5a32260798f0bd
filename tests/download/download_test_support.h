// What the download tests share: the loopback test servers of the download_servers fixture,
// a message-only window that records transfer notifications, and test file contents.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "download/download.h"
#include "download/resume_files.h"
#include "download/transfer_observer.h"
#include "framework/unique_handle.h"

namespace svt::test {

// --- The servers ----------------------------------------------------------------------------

std::uint16_t HttpTestPort();  // 0 when the fixture did not start the server
std::uint16_t FtpTestPort();
std::string HttpTestHost();  // "127.0.0.1:<port>"
std::string FtpTestHost();
std::string HttpTestBase();  // "http://127.0.0.1:<port>/"

// A path in the folder both servers serve ("SORVANTA\..." for the FTP job's files).
std::wstring ServedPath(const std::wstring& relative);
// Writes a file into the served folder, creating its folders.
void Serve(const std::wstring& relative, const std::string& bytes);

// A GET on the HTTP test server outside the code under test (for /release/<key>).
bool HttpTestGet(const std::string& path);
// The body of such a GET (for /hits/<key>); empty when it fails.
std::string HttpTestBody(const std::string& path);

// --- Files ----------------------------------------------------------------------------------

// Deterministic bytes that differ from position to position and from seed to seed.
std::string PatternBytes(std::size_t size, unsigned seed);
// A name unique to the running test case, for files in shared folders.
std::string CaseName(const std::string& suffix);
std::wstring CurrentFolder();

// --- Notifications --------------------------------------------------------------------------

struct Notice {
    WPARAM code;
    LPARAM value;
    bool operator==(const Notice&) const = default;
};
void PrintTo(const Notice& notice, std::ostream* os);

// A message-only window on the calling thread that records WM_TRANSFER_NOTIFY.
class NotifyWindow {
  public:
    NotifyWindow();
    ~NotifyWindow();
    NotifyWindow(const NotifyWindow&) = delete;
    NotifyWindow& operator=(const NotifyWindow&) = delete;

    HWND hwnd() const { return hwnd_; }
    const std::vector<Notice>& notices() const { return notices_; }
    void Clear() { notices_.clear(); }

    // Handles what is queued now.
    void Pump();
    // Pumps until `count` transfers have ended (done, cancelled or failed). The bound only
    // keeps a broken build from hanging; false when it is reached.
    bool WaitForEnds(std::size_t count = 1,
                     std::chrono::milliseconds bound = std::chrono::seconds(120));
    std::size_t Ends() const;

  private:
    static LRESULT CALLBACK Procedure(HWND, UINT, WPARAM, LPARAM);
    HWND hwnd_ = nullptr;
    std::vector<Notice> notices_;
};

bool IsEnd(const Notice& notice);

// What the notices of one transfer add up to.
struct Tally {
    LPARAM resumed = 0;
    LPARAM progress = 0;
    std::vector<LPARAM> retries;
    Notice end{};
};
Tally TallyOf(const std::vector<Notice>& notices);

// --- Kept transfers -------------------------------------------------------------------------

// Starts a resumable transfer of `remote` to `local` that is held in its first write, cancels
// it there and lets it go: it keeps exactly that first read's bytes, which are returned once the
// transfer has ended; none when it did not start or end.
std::optional<std::string> CancelInFirstWrite(CDownload& job, NotifyWindow& window,
                                              const std::string& remote, const std::string& local);

// The record a cancelled transfer of `local` leaves in `folder` beside its partial, read once the
// folder holds just those two (the worker writes the record last, once it has let go of the
// partial); none when they do not appear or the record cannot be read.
std::optional<ResumeRecord> KeptRecordAfterCancel(const std::wstring& folder,
                                                  const std::wstring& local);

// --- Observers ------------------------------------------------------------------------------

// Keeps what the transfer shows it, as the final file's bytes.
class RecordingObserver : public TransferObserver {
  public:
    void Restart() override;
    void Written(const void* data, std::size_t size) override;
    std::string bytes();
    int restarts();

  private:
    std::mutex lock_;
    std::string bytes_;
    int restarts_ = 0;
};

// Holds the transfer's worker in its first Written call until Open: the bytes written so far are
// then exactly the first read's, whatever the speed of the link.
class GateObserver : public RecordingObserver {
  public:
    GateObserver();
    void Written(const void* data, std::size_t size) override;
    // Waits until the worker is held; false when the bound is reached.
    bool WaitUntilHeld();
    void Open();

  private:
    KernelHandle held_;
    KernelHandle open_;
    bool first_ = true;
};

}  // namespace svt::test
