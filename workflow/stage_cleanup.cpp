#include "workflow/stage_cleanup.h"

#include <windows.h>

#include "archive/stage_sweep.h"
#include "framework/unique_handle.h"
#include "version/registry_values.h"

namespace svt {

namespace {

// Set once the folders below the game folder were swept for the stage files of older versions.
constexpr wchar_t kTreeSweptValue[] = L"StageTreeSwept";

}  // namespace

StageCleanup::StageCleanup(std::wstring gameFolder, std::wstring registryPath, RunLog& log)
    : folder_(std::move(gameFolder)),
      registryPath_(std::move(registryPath)),
      log_(log),
      worker_([this] { Sweep(); }) {}

StageCleanup::~StageCleanup() {
    stop_ = true;
    if (worker_.joinable()) worker_.join();
}

void StageCleanup::Sweep() {
    // Below the normal priority: the window and the run's own work go first.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
    std::size_t removed = SweepStageRoot(folder_);
    if (!FolderTreeSwept()) {
        removed += SweepStageFiles(folder_, &stop_);
        if (!stop_) MarkFolderTreeSwept();
    }
    if (removed > 0)
        log_.Line("removed " + std::to_string(removed) + " stage files left by a killed run");
}

bool StageCleanup::FolderTreeSwept() const {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, registryPath_.c_str(), 0, KEY_QUERY_VALUE, &opened) !=
        ERROR_SUCCESS)
        return false;
    const RegKey key(opened);
    return QueryNumberValue(key.get(), kTreeSweptValue).value_or(0) != 0;
}

void StageCleanup::MarkFolderTreeSwept() const {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, registryPath_.c_str(), 0, KEY_SET_VALUE, &opened) !=
        ERROR_SUCCESS)
        return;
    const RegKey key(opened);
    SetNumberValue(key.get(), kTreeSweptValue, 1);
}

}  // namespace svt
