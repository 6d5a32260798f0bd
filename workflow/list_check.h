// The file check's comparison of the server's list with the client's files, on a worker thread
// of its own: the list is read as a stream, line by line, and a list of millions of lines neither
// holds the window nor keeps it from closing.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/unique_handle.h"
#include "workflow/package_list.h"

namespace svt {

struct Catalogue;

struct ListCheckOutcome {
    bool opened = false;
    bool stopped = false;
    std::optional<std::uint32_t> checkVersion;
    std::vector<PackageEntry> repairs;
    // For the run's log: the cause of every line that was skipped or could not be dealt with.
    std::vector<std::string> notes;
    std::uint64_t notesLeftOut = 0;
};

class ListCheck {
  public:
    // Starts checking against the list file at `listPath`. With a catalogue, a file of the
    // listed size is also compared by content with the catalogue's entry of "package" + name.
    ListCheck(std::wstring listPath, const Catalogue* catalogue);
    // Stops the worker and waits for it.
    ~ListCheck();
    ListCheck(const ListCheck&) = delete;
    ListCheck& operator=(const ListCheck&) = delete;

    // False when the worker could not start (the outcome then says the list was not opened).
    bool Started() const { return static_cast<bool>(thread_); }
    HANDLE EndEvent() const { return thread_.get(); }
    // The worker stops after the line under way.
    void Stop() { stop_ = true; }
    std::size_t RepairsSoFar() const { return repairsSoFar_; }

    // Valid once the worker has ended.
    ListCheckOutcome& outcome() { return outcome_; }

  private:
    static DWORD WINAPI Main(void* self);
    void Run();
    void CheckLine(std::string_view line, class FolderIndex& folders);
    void Note(std::string text);

    std::wstring listPath_;
    const Catalogue* catalogue_;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> repairsSoFar_{0};
    ListCheckOutcome outcome_;
    KernelHandle thread_;
};

}  // namespace svt
