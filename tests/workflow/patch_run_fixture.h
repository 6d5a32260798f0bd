// A patch run driven in-process through the fake window, against a patch set that the case
// publishes on the loopback HTTP test server, with a client key and game folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/archive/zip_builder.h"
#include "tests/support/test_support.h"
#include "tests/workflow/fake_patch_window.h"
#include "workflow/patch_run.h"

namespace svt::test {

struct PublishedSet {
    std::uint32_t serverVersion = 6001;
    std::uint32_t checkVersion = 6000;
    std::uint32_t patcherVersion = 1;
    // Archive per version step; the manifest lists each of them.
    std::map<std::uint32_t, std::vector<ZipItem>> archives;
    // The file check list's lines after its header; none: no list on the server.
    std::optional<std::string> packageLines;
    // Client files below "package\".
    std::map<std::string, std::string> packageFiles;
    // The patcher's archive for a self-update.
    std::vector<ZipItem> patcherArchive;
    // The set comes with a signed catalogue of its files, and the run checks it.
    bool signedSet = false;
};

class PatchRunTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    void Publish(const PublishedSet& set);
    // A file of the published patch set, below "svtpatch\sorvanta\".
    void ServeFile(const std::wstring& relative, const std::string& bytes);
    void Unserve(const std::wstring& relative);
    // The bytes of a published archive, as a whole one kept from an earlier run holds them.
    std::string Published(const std::string& archive) const;
    // Signs what the case serves now: the run takes those files only.
    void SignServed(std::uint32_t version);

    void SetNumber(const wchar_t* name, DWORD value);
    std::optional<DWORD> Stored(const wchar_t* name) const;

    // Begins and starts the run as the main window's initialisation does, against the case's
    // patch set or the patch server `host` names.
    void StartRun(std::optional<std::string> host = std::nullopt);
    // The run waits for the player: the start button is on and nothing is queued.
    bool RunUntilReady(std::chrono::milliseconds bound = std::chrono::seconds(30));

    std::wstring Game(const std::wstring& relative) const { return game_ / relative; }
    // The run's log so far.
    std::string LogText() const;

    // A fault mode of the test server the run's requests go through ("stall/0/"), and the run's
    // stall limit.
    std::string serverMode_;
    DWORD stallLimitMs_ = kDefaultStallLimitMs;
    // The pause before a dropped transfer's next attempt: short, the cases wait for nothing.
    DWORD retryPauseMs_ = 20;

    std::string name_;
    std::wstring key_;
    std::wstring original_;
    TempDir game_;
    TempDir logs_;
    TicketParams ticket_;
    std::vector<std::string> gameStarts_;
    FakePatchWindow window_;
    std::unique_ptr<PatchRun> run_;
};

}  // namespace svt::test
