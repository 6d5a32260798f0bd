// The ZIP reader and the extraction of a whole archive below a folder.
#include <windows.h>

#include <algorithm>

#include "archive/archive_extractor.h"
#include "archive/stage_sweep.h"
#include "archive/zip_reader.h"
#include "framework/folder_path.h"
#include "framework/relative_path.h"
#include "framework/text.h"
#include "tests/archive/zip_builder.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/support/test_support.h"

namespace svt::fuzz {

namespace {

// Builds a real archive on disk, reads its bytes back and deletes the file, so the seed lives only
// in memory and the same path can be reused.
std::string SeedArchive(const std::wstring& path, const std::vector<test::ZipItem>& items) {
    test::WriteZip(path, items);
    const std::string bytes = test::ReadFileBytes(path);
    DeleteFileW(path.c_str());
    return bytes;
}

// All three seeds share one path, which works because SeedArchive deletes each file before the
// next is written.
std::vector<std::string> ZipSeeds(const std::wstring& folder) {
    const std::wstring path = folder + L"\\seed.zip";
    test::ZipItem stored = test::File("DATA/stored.txt", "stored text");
    stored.method = 0;
    // The name bytes are UTF-8 and utf8Name sets the archive's UTF-8 flag, so this seed exercises
    // that flag.
    test::ZipItem korean = test::File("\xEB\x8D\xB0\xEC\x9D\xB4\xED\x84\xB0.txt", "utf8");
    korean.utf8Name = true;
    return {SeedArchive(path, {test::File("Sorvanta.exe", std::string(300, 'x')), stored,
                               test::Directory("DATA/"), korean}),
            SeedArchive(path, {test::File("a/b/c/d.bin", "deep"), test::File("a/e.bin", "e")}),
            SeedArchive(path, {test::File("one.txt", "1")})};
}

// When the archive counts as applied, every file entry of it must be on disk.
std::string CheckEveryFileWritten(const std::wstring& archive, const std::wstring& root) {
    ZipReader reader;
    // Reopens the input archive independently of the extractor to list what it should have
    // written.
    if (!reader.Open(archive)) return "applied an archive that does not open";
    for (std::size_t i = 0; i < reader.EntryCount(); ++i) {
        const auto entry = reader.Stat(i);
        if (!entry) return "applied with an unreadable entry";
        if (entry->IsDirectory()) continue;
        // A name ResolveBelow refuses, in an archive that still counted as complete, is itself a
        // finding.
        const auto path = ResolveBelow(root, entry->name);
        if (!path) return "applied with a refused entry: " + entry->name;
        if (GetFileAttributesW(path->c_str()) == INVALID_FILE_ATTRIBUTES)
            return "applied but missing: " + entry->name;
    }
    return {};
}

std::string CheckTargetFolder(const std::wstring& target) {
    for (const std::string& name : FolderTree(target)) {
        // Takes the last path component; starting rfind at size - 2 skips a folder's trailing
        // backslash, so "a\b\" gives "b\" and "top.txt" (npos + 1 = 0) gives the whole name.
        const std::string file = name.substr(name.rfind('\\', name.size() - 2) + 1);
        if (IsStageFileName(Widen(file))) return "stage file left: " + name;
    }
    return {};
}

}  // namespace

FuzzTarget ZipTarget(const std::wstring& sandbox) {
    const std::wstring folder = sandbox + L"\\zip";
    // Both folders persist across runs; the return value is ignored, so an existing folder is
    // reused.
    CreateDirectoryW(folder.c_str(), nullptr);
    FuzzTarget target;
    target.name = "zip";
    target.seeds = ZipSeeds(folder);
    CreateDirectoryW((folder + L"\\target").c_str(), nullptr);
    // Each run overwrites input.zip and extracts into the same target folder, relying on the
    // cleanup below to start every run from the same tree.
    target.run = [folder](const std::string& input) -> std::string {
        const std::wstring archive = folder + L"\\input.zip";
        const std::wstring destination = folder + L"\\target";
        test::WriteFileBytes(archive, input);

        const std::wstring root = FullFolderPath(destination);
        // The empty options argument gives the extractor's defaults.
        const ArchiveResult result = UnpackArchive(archive, root, {});

        std::string finding;
        if (result == ArchiveResult::kOutOfSpace) finding = "out of space on an ordinary disk";
        // Checks run in order and only the first finding is kept.
        if (finding.empty() && result == ArchiveResult::kComplete)
            finding = CheckEveryFileWritten(archive, root);
        if (finding.empty()) finding = CheckTargetFolder(destination);
        // The expected tree after a run is just input.zip and an empty target folder; anything
        // else enters this branch.
        if (finding.empty() &&
            FolderTree(folder) != std::vector<std::string>{"input.zip", "target\\"}) {
            // Either something landed outside the target, or the target holds files: tell which.
            std::vector<std::string> outside = FolderTree(folder);
            outside.erase(
                std::remove_if(outside.begin(), outside.end(),
                               [](const std::string& n) { return n.rfind("target\\", 0) == 0; }),
                outside.end());
            // Files inside the target are allowed; only files anywhere else are reported.
            if (outside != std::vector<std::string>{"input.zip"})
                finding = "written outside the target folder";
            // Most inputs write nothing; only those that did cost a fresh folder.
            test::RemoveTree(destination);
            // Recreated empty so the next run starts from the same tree.
            CreateDirectoryW(destination.c_str(), nullptr);
        }
        return finding;
    };
    return target;
}

}  // namespace svt::fuzz
