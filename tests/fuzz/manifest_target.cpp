// Update.ini read through the platform's INI reader, and the patch plan made from it.
#include <windows.h>

#include "framework/text.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/support/test_support.h"
#include "version/patch_planner.h"
#include "version/version_manager.h"

namespace svt::fuzz {

namespace {

// The client version handed to every manager; failed plans must leave it as it is, and the major
// checks are made against it.
constexpr std::uint32_t kClient = 6000;

// A plan counts as succeeded only in PLAN_PATCH or PLAN_LATEST, and ReadManifest's result must say
// the same.
std::string CheckPlan(const VersionManager& m, bool result) {
    const bool succeeded = m.planState == PLAN_PATCH || m.planState == PLAN_LATEST;
    if (result != succeeded) return "result and plan state disagree";
    if (!succeeded) {
        if (m.clientVersion != kClient) return "failed plan changed the client version";
        if (!m.patchPlan.empty()) return "failed plan holds archives";
        return {};
    }
    if (m.serverVersion > kMaxServerVersion) return "planned towards an impossible version";
    // Archives bridge to the next major at most.
    if (m.serverVersion / kMinorsPerMajor > kClient / kMinorsPerMajor + 1)
        return "planned beyond the next major";
    // Only a patch plan must have moved the client version up to the server's.
    if (m.planState == PLAN_PATCH && m.clientVersion != m.serverVersion)
        return "patch plan does not reach the server version";
    // A plan may hold at most two majors' worth of archives.
    if (m.patchPlan.size() > 2 * kMinorsPerMajor) return "more archives than version steps";
    std::string previous;
    // Names must be 17 characters long, like "SORVANTA01002.zip", start with SORVANTA, and rise
    // strictly, so a duplicate is also caught.
    for (const UpdateFileInfo& item : m.patchPlan) {
        if (item.name.size() != 17 || item.name.rfind("SORVANTA", 0) != 0 || item.name <= previous)
            return "archive name out of order or malformed: " + item.name;
        previous = item.name;
    }
    return {};
}

}  // namespace

FuzzTarget ManifestTarget(const std::wstring& sandbox) {
    const std::wstring game = sandbox + L"\\manifest";
    CreateDirectoryW(game.c_str(), nullptr);
    FuzzTarget target;
    target.name = "manifest";
    target.seeds = {
        "[VERSION]\r\nGAMECODE=SVT\r\nPATCHERVERSION=1\r\nMAJORVERSION=6\r\nMINORVERSION=3\r\n"
        "CHECKVERSION=5500\r\nEXE_SIZE=123\r\n[06001]\r\nEXISTENCE=TRUE\r\n[06003]\r\n"
        "EXISTENCE=TRUE\r\n",
        "[VERSION]\nMAJORVERSION=7\nMINORVERSION=2\n[06999]\nEXISTENCE=TRUE\n[07001]\n"
        "EXISTENCE=TRUE\n",
        "[VERSION]\r\nMAJORVERSION=6\r\nMINORVERSION=0\r\n"};
    // Each input becomes Update.ini in the target's own folder and is read by a fresh manager;
    // gameFolder needs the trailing backslash.
    target.run = [game](const std::string& input) -> std::string {
        test::WriteFileBytes(game + L"\\Update.ini", input);
        VersionManager manager;
        manager.gameFolder = Narrow(game) + "\\";
        manager.clientVersion = kClient;
        const bool result = manager.ReadManifest();
        std::string finding = CheckPlan(manager, result);
        // The tree must hold only Update.ini, so any file or folder made while the manifest is
        // read becomes a finding.
        if (finding.empty() && FolderTree(game) != std::vector<std::string>{"Update.ini"})
            finding = "something was written beside the manifest";
        return finding;
    };
    return target;
}

}  // namespace svt::fuzz
