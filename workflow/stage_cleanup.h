// Removing, at the start of a run, the stage files a killed patcher left in the game folder, on a
// thread of its own: the window shows and the run's requests go out meanwhile.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "workflow/run_log.h"

namespace svt {

class StageCleanup {
  public:
    // Sweeps the root of `gameFolder`, where this program stages, and once per client (marked in
    // the client key `registryPath` below HKEY_CURRENT_USER) every folder below it, where older
    // versions staged. What was removed goes to `log`, which must outlive this object.
    StageCleanup(std::wstring gameFolder, std::wstring registryPath, RunLog& log);
    // Stops the sweep between two folders and waits for it.
    ~StageCleanup();
    StageCleanup(const StageCleanup&) = delete;
    StageCleanup& operator=(const StageCleanup&) = delete;

  private:
    void Sweep();
    bool FolderTreeSwept() const;
    void MarkFolderTreeSwept() const;

    const std::wstring folder_;
    const std::wstring registryPath_;
    RunLog& log_;
    std::atomic<bool> stop_{false};
    std::thread worker_;  // last: starts once everything above is in place
};

}  // namespace svt
