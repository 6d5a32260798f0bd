#include "workflow/file_check.h"

#include <windows.h>

#include <cstdio>

#include "download/download_manager.h"
#include "framework/text.h"
#include "framework/unique_handle.h"
#include "version/version_manager.h"
#include "workflow/answering_fetch.h"
#include "workflow/local_files.h"
#include "workflow/package_list.h"

namespace svt {

namespace {

constexpr char kListRemote[] = "package/PackageInfo.txt";
constexpr char kListLocal[] = "PackageInfo.txt";

std::string CounterText(int done, std::size_t count) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%2d / %2d", done, static_cast<int>(count));
    return buffer;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    const FileHandle file(CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    std::string content;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0)
        content.append(buffer, read);
    return content;
}

}  // namespace

void FileCheck::RunFileCheck() {
    ProgressDisplay& display = run_.display;
    display.downloadNumber = 0;
    display.texts.counter = CounterText(0, 0);
    Clear();
    active_ = true;
    display.texts.status = kTextCollectingDamaged;
    run_.Refresh();

    bool listRead = false;
    const FetchEnd fetched = FetchWhileAnswering(run_, kListRemote, kListLocal);
    // Closing: the check stays unfinished (its callers see it under way and stop too).
    if (fetched == FetchEnd::kStopped) return;
    if (fetched == FetchEnd::kFetched) {
        if (const std::optional<std::string> content = ReadWholeFile(kListLocal)) {
            listRead = true;
            const PackageList list = ParsePackageList(*content);
            if (list.checkVersion) run_.versions->checkVersion = *list.checkVersion;
            for (const std::string& name : list.refused)
                run_.log.Line("file check: skipped " + name + ": not a file name");
            for (const PackageEntry& entry : list.entries) {
                const std::string local = entry.path.Utf8();
                const std::optional<LocalItem> item = LocalItemAt(local);
                // No download can replace a folder: the list is wrong, not the client.
                if (item && item->folder) {
                    run_.log.Line("file check: skipped " + entry.name + ": a folder");
                    continue;
                }
                // The server cannot tell an empty file's size apart from a failed query, and
                // there is nothing to fetch: the file is made empty here.
                if (entry.size == 0) {
                    MakeEmptyFile(local);
                    continue;
                }
                const bool intact = (item ? item->sizeLow : 0u) == entry.size ||
                                    entry.name.find("Config.ini") != std::string::npos;
                if (intact) continue;
                repairList_.push_back(entry);
                display.texts.counter = CounterText(0, repairList_.size());
                run_.Refresh();
            }
        }
        DeleteFileW(Widen(kListLocal).c_str());
    }
    listRead_ = listRead;
    if (listRead)
        run_.log.Line("file check: " + std::to_string(repairList_.size()) + " to repair");
    else
        run_.log.Line("file check: the list could not be fetched");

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

void FileCheck::StartRepairDownloads() {
    run_.window.EnableButton(kIdStart, false);
    // The list states every size: the repair asks the server nothing before the transfers, each
    // of which is a single request (a file the server does not have ends the run then).
    std::uint32_t total = 0;
    for (const PackageEntry& entry : repairList_) {
        if (transfers_.QueueListed("package" + entry.name, entry.path.Utf8(), entry.size))
            total += entry.size;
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
    // The server cannot give the file (not found, not reachable): what a size query that finds
    // no size does.
    run_.runEnded = true;
    run_.Tell(run_.messages[kMsgDownloadFailed]);
    run_.window.ExitNow(1);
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
