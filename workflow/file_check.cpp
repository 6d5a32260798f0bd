// The file check against the server's list, and the repair of what it finds.
#include <windows.h>

#include <cstdio>

#include "download/download_manager.h"
#include "framework/text.h"
#include "framework/unique_handle.h"
#include "version/version_manager.h"
#include "workflow/local_files.h"
#include "workflow/package_list.h"
#include "workflow/patch_run.h"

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

void PatchRun::ClearRepairList() { repairList_.clear(); }

void PatchRun::RunFileCheck() {
    display_.downloadNumber = 0;
    display_.texts.counter = CounterText(0, 0);
    ClearRepairList();
    fileCheckMode_ = true;
    display_.texts.status = "비정상 데이터를 수집합니다.";
    Refresh();
    CreateDesktopShortcut();

    bool listRead = false;
    if (downloads_->Download(kListRemote, kListLocal, false)) {
        if (const std::optional<std::string> content = ReadWholeFile(kListLocal)) {
            listRead = true;
            const PackageList list = ParsePackageList(*content);
            if (list.checkVersion) versions_->checkVersion = *list.checkVersion;
            for (const PackageEntry& entry : list.entries) {
                // The server cannot tell an empty file's size apart from a failed query, and
                // there is nothing to fetch: the file is made empty here.
                if (entry.size == 0) {
                    MakeEmptyFile(RelativePathOfListedName(entry.name));
                    continue;
                }
                const bool intact = LocalFileSize(entry.name) == entry.size ||
                                    entry.name.find("Config.ini") != std::string::npos;
                if (intact) continue;
                repairList_.push_back(entry.name);
                display_.texts.counter = CounterText(0, repairList_.size());
                Refresh();
            }
        }
        DeleteFileW(Widen(kListLocal).c_str());
    }

    if (!repairList_.empty()) {
        display_.texts.status = "비정상 데이터를 복구합니다.";
        Refresh();
        StartRepairDownloads();
        return;
    }

    display_.texts.status = "파일검사를 완료했습니다.";
    window_.EnableButton(kIdStart, true);
    gameReady_ = true;
    fileCheckMode_ = false;
    Refresh();
    display_.texts.counter.clear();
    if (userCheck_) {
        userCheck_ = false;
        Tell(listRead ? "파일 검사 결과 이상이 없습니다.\n최신 클라이언트 상태 입니다."
                      : "파일 검사를 할 수 없습니다.\n잠시 후 다시 시도해주세요.");
    }
}

void PatchRun::StartRepairDownloads() {
    window_.EnableButton(kIdStart, false);
    std::uint32_t total = 0;
    for (const std::string& name : repairList_) {
        total += QueueDownload("package" + name, RelativePathOfListedName(name));
        Refresh();
    }
    display_.RepairStart(total);
    if (PrepareTransfers(total)) NextDownload();
}

void PatchRun::RepairCompletion() {
    display_.texts.status = "복구 작업이 완료되었습니다.";
    if (PatcherIsCurrent()) versions_->StoreVersion();
    Refresh();
    fileCheckMode_ = false;
    window_.EnableButton(kIdStart, true);
    window_.EnableButton(kIdFileCheck, true);
    display_.texts.counter.clear();

    // Repairs the player asked for need a restart of the launcher: never the game now, even
    // with auto-start.
    if (userCheck_) {
        userCheck_ = false;
        gameReady_ = false;
        runEnded_ = true;
        Tell("파일검사가 완료되었습니다.\n파일 적용을 위하여 런처를 재시작 해주세요.");
        CloseWithoutLaunch();
        return;
    }
    gameReady_ = true;
    if (autoStart_ != 0) RequestClose();
}

void PatchRun::OnGameExecutable() {
    if (closed_ || !FetchGameExecutable()) return;
    gameReady_ = true;
    display_.texts.status.clear();
    display_.texts.timeLabel.clear();
    display_.texts.timeText.clear();
    Refresh();
    if (autoStart_ != 0) {
        RequestClose();
        return;
    }
    window_.EnableButton(kIdStart, true);
    window_.EnableButton(kIdFileCheck, true);
    RunFileCheck();
}

}  // namespace svt
