// The file check against the server's list, and the repair of the files that differ.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "workflow/package_list.h"
#include "workflow/run_context.h"
#include "workflow/signed_fetch.h"
#include "workflow/transfer_queue.h"

namespace svt {

class FileCheck {
  public:
    FileCheck(RunContext& run, TransferQueue& transfers, SignedFetch& signedFetch)
        : run_(run), transfers_(transfers), signed_(signedFetch) {}

    // Compares the client's files with the server's list and starts the repair of those that
    // differ; without any, the client is ready.
    void RunFileCheck();
    // Starts the next repair transfer; false when none is left. A transfer that cannot start
    // ends the run.
    bool NextRepair();
    // The server could not give the current repair file: the run ends without the game.
    void RepairNotStarted();
    // Every repaired file has arrived.
    void RepairCompletion();

    // The check (or its repair) is under way.
    bool active() const { return active_; }
    // The last check had the server's list to compare with.
    bool listRead() const { return listRead_; }
    // The next check was asked for by the player, who is told its outcome.
    void SetUserCheck() { userCheck_ = true; }
    // The next check also compares contents where it can (a signed set's catalogue holds every
    // file's SHA-256): a client whose recorded version cannot be trusted may hold files of
    // another build that have the listed sizes.
    void CompareContents() { compareContents_ = true; }
    void ClearRepairList() { repairList_.clear(); }

  private:
    enum class ListRead { kRead, kNotRead, kStopped };
    // Compares the fetched list with the client's files, the window answering meanwhile.
    ListRead CheckAgainstList(bool compareContents);
    // Whether the fetched list may be read: the listed one in a signed set, of a sane size.
    bool ListAcceptable();
    void StartRepairDownloads();

    RunContext& run_;
    TransferQueue& transfers_;
    SignedFetch& signed_;
    std::vector<PackageEntry> repairList_;
    bool active_ = false;
    bool listRead_ = false;
    bool userCheck_ = false;
    bool compareContents_ = false;
};

}  // namespace svt
