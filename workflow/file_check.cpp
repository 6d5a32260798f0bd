#include "workflow/file_check.h"

#include <windows.h>

#include <cstdio>
#include <utility>

#include "download/download_manager.h"
#include "framework/pending_messages.h"
#include "framework/text.h"
#include "version/version_manager.h"
#include "workflow/answering_fetch.h"
#include "workflow/list_check.h"

namespace svt {

namespace {

constexpr char kListRemote[] = "package/PackageInfo.txt";
constexpr char kListLocal[] = "PackageInfo.txt";

std::string CounterText(int done, std::size_t count) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%2d / %2d", done, static_cast<int>(count));
    return buffer;
}

// Far above any real list (a client of 100,000 files lists about 5 MB); a larger one is not
// read, so that a server cannot make the check run for ever or fill the disk with empty files.
constexpr std::uint64_t kLargestList = 64ull << 20;

std::optional<std::uint64_t> SizeOfFile(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

}  // namespace

void FileCheck::RunFileCheck() {
    ProgressDisplay& display = run_.display;
    display.downloadNumber = 0;
    display.texts.counter = CounterText(0, 0);
    ClearRepairList();
    active_ = true;
    display.texts.status = kTextCollectingDamaged;
    run_.Refresh();
    const bool compareContents = std::exchange(compareContents_, false);

    ListRead read = ListRead::kNotRead;
    const FetchEnd fetched = FetchWhileAnswering(run_, kListRemote, kListLocal);
    // Closing: the check stays unfinished (its callers see it under way and stop too).
    if (fetched == FetchEnd::kStopped) return;
    if (fetched == FetchEnd::kFailed) {
        run_.log.Line("file check: the list could not be fetched: " + FetchFailureCause(run_));
    } else {
        // A list that is not the signed one could empty or replace any listed file: the run
        // ends as with any other file that is not the listed one.
        if (!signed_.KeepFetchedFile(kListRemote, kListLocal)) {
            run_.log.Line("file check: the list is not the one the catalogue lists: refused");
            return;
        }
        if (ListAcceptable()) read = CheckAgainstList(compareContents);
        DeleteFileW(Widen(kListLocal).c_str());
        if (read == ListRead::kStopped) return;
    }
    const bool listRead = read == ListRead::kRead;
    listRead_ = listRead;
    if (listRead) run_.log.Line("file check: " + std::to_string(repairList_.size()) + " to repair");

    if (!repairList_.empty()) {
        display.texts.status = kTextRepairingDamaged;
        run_.Refresh();
        StartRepairDownloads();
        return;
    }

    display.texts.status = kTextCheckDone;
    run_.window.EnableButton(kIdStart, true);
    run_.gameReady = true;
    active_ = false;
    run_.Refresh();
    display.texts.counter.clear();
    if (userCheck_) {
        userCheck_ = false;
        run_.Tell(listRead ? kTextNoDamage : kTextCheckImpossible);
    }
}

bool FileCheck::ListAcceptable() {
    const std::optional<std::uint64_t> size = SizeOfFile(Widen(kListLocal));
    if (!size) {
        run_.log.Failure("file check: the fetched list cannot be found");
        return false;
    }
    if (*size > kLargestList) {
        run_.log.Line("file check: the list has " + std::to_string(*size) +
                      " bytes, more than a list may have (" + std::to_string(kLargestList) +
                      "): not read");
        return false;
    }
    return true;
}

FileCheck::ListRead FileCheck::CheckAgainstList(bool compareContents) {
    const Catalogue* catalogue = compareContents ? signed_.catalogue() : nullptr;
    if (compareContents && !catalogue)
        run_.log.Line("file check: the set is not signed, so only sizes could be compared");
    ListCheck check(Widen(kListLocal), catalogue);
    if (!check.Started()) {
        run_.log.Failure("file check: the list's worker could not start");
        return ListRead::kNotRead;
    }
    const bool endedBefore = run_.runEnded;
    run_.listCheck = &check;
    std::size_t shown = 0;
    for (;;) {
        const HANDLE ended = check.EndEvent();
        const DWORD woke =
            MsgWaitForMultipleObjectsEx(1, &ended, 100, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woke == WAIT_OBJECT_0) break;
        if (woke == WAIT_OBJECT_0 + 1) DeliverPendingMessages();
        if (const std::size_t found = check.RepairsSoFar(); found != shown) {
            shown = found;
            run_.display.texts.counter = CounterText(0, found);
            run_.Refresh();
        }
    }
    run_.listCheck = nullptr;
    run_.ReleaseHeldMessages();

    ListCheckOutcome& outcome = check.outcome();
    for (const std::string& note : outcome.notes) run_.log.Line(note);
    if (outcome.notesLeftOut > 0)
        run_.log.Line("file check: " + std::to_string(outcome.notesLeftOut) +
                      " more lines skipped or failed");
    // A close, or a cancel the player confirmed, came meanwhile: nothing of the check is used.
    const bool closing = run_.closeDeferred;
    if (closing || outcome.stopped || (run_.runEnded && !endedBefore)) {
        run_.log.Line("file check: stopped by a close");
        run_.runEnded = true;
        if (closing) {
            run_.closeDeferred = false;
            PostMessageW(run_.window.Handle(), WM_CLOSE, 0, 0);
        }
        return ListRead::kStopped;
    }
    if (!outcome.opened) return ListRead::kNotRead;
    if (outcome.checkVersion) run_.versions->checkVersion = *outcome.checkVersion;
    repairList_ = std::move(outcome.repairs);
    run_.display.texts.counter = CounterText(0, repairList_.size());
    run_.Refresh();
    return ListRead::kRead;
}

void FileCheck::StartRepairDownloads() {
    run_.window.EnableButton(kIdStart, false);
    // The list states every size: the repair asks the server nothing before the transfers, each
    // of which is a single request (a file the server does not have ends the run then).
    std::uint32_t total = 0;
    for (const PackageEntry& entry : repairList_) {
        total +=
            transfers_.QueueDownload("package" + entry.name, entry.path.Utf8(), entry.size, false);
    }
    run_.display.RepairStart(total);
    if (transfers_.Prepare(total)) NextRepair();
}

bool FileCheck::NextRepair() {
    const std::size_t count = repairList_.size();
    // A signed set's files are checked one by one before the next is fetched, so they go singly.
    const TransferQueue::Next next = transfers_.batchRunning() ? transfers_.NextOfBatch(true, count)
                                     : signed_.ChecksFiles()   ? transfers_.StartNext(true, count)
                                                               : transfers_.StartBatch(true, count);
    switch (next) {
        case TransferQueue::Next::kStarted:
            return true;
        case TransferQueue::Next::kNoneLeft:
            return false;
        case TransferQueue::Next::kFailed:
            break;
    }
    RepairNotStarted();
    return true;
}

void FileCheck::RepairNotStarted() {
    // The server cannot give the file (not found, not reachable): the player is told, and the
    // closing sequence still runs (without the game), so the run's files are cleaned up.
    run_.FailRun(kMsgDownloadFailed);
}

void FileCheck::RepairCompletion() {
    ProgressDisplay& display = run_.display;
    run_.log.Line("repair complete");
    display.texts.status = kTextRepairDone;
    if (run_.PatcherIsCurrent()) run_.versions->StoreVersion();
    run_.Refresh();
    active_ = false;
    run_.window.EnableButton(kIdStart, true);
    run_.window.EnableButton(kIdFileCheck, true);
    display.texts.counter.clear();

    // Repairs the player asked for need a restart of the launcher: never the game now, even
    // with auto-start.
    if (userCheck_) {
        userCheck_ = false;
        run_.gameReady = false;
        run_.runEnded = true;
        run_.Tell(kTextRestartAfterRepair);
        run_.CloseWithoutLaunch();
        return;
    }
    run_.gameReady = true;
    if (run_.autoStart != 0) run_.RequestClose();
}

}  // namespace svt
