// Unpacking into a game folder whose DATA folder is another volume: the fixture mounts a tmpfs
// there. Stage files are made in the game folder, from where no rename reaches DATA's files.
#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>

#include "archive/archive_extractor.h"
#include "archive/stage_sweep.h"
#include "framework/text.h"
#include "tests/archive/zip_builder.h"
#include "tests/support/test_support.h"

namespace svt {
namespace {

using test::File;

std::set<std::wstring> Names(const std::wstring& folder) {
    const std::vector<std::wstring> names = test::FolderEntries(folder);
    return {names.begin(), names.end()};
}

class OtherVolumeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game_ = test::BuildPath(L"tests\\archive\\other-volume");
        data_ = game_ + L"\\DATA";
        ASSERT_TRUE(test::FileExists(data_)) << "the fixture mounts a volume there";
        Clear();
    }
    void TearDown() override { Clear(); }

    // Everything but the mount point itself.
    void Clear() const {
        for (const std::wstring& name : Names(data_)) test::RemoveTree(data_ + L"\\" + name);
        for (const std::wstring& name : Names(game_)) {
            if (name != L"DATA") test::RemoveTree(game_ + L"\\" + name);
        }
    }

    test::TempDir scratch_;
    std::wstring game_;
    std::wstring data_;
};

TEST_F(OtherVolumeTest, FilesThereAreReplacedWholeAndNoStageIsLeft) {
    test::WriteFileBytes(data_ + L"\\world.pak", "old world");
    test::WriteFileBytes(game_ + L"\\Config.ini", "old config");
    // Larger than one copy buffer, so that the copy takes several rounds.
    std::string world(700 * 1024, '\0');
    for (std::size_t i = 0; i < world.size(); ++i) world[i] = static_cast<char>(i * 7 + i / 1000);
    const std::wstring archive = scratch_ / L"patch.zip";
    ASSERT_TRUE(test::WriteZip(archive, {File("DATA/world.pak", world), File("DATA/new.pak", "new"),
                                         File("Config.ini", "new config")}));

    for (const std::size_t workers : {0u, 2u}) {
        SCOPED_TRACE(workers);
        ASSERT_EQ(UnpackArchiveWith(workers, archive, game_, {}), ArchiveResult::kComplete);
        EXPECT_EQ(test::ReadFileBytes(data_ + L"\\world.pak"), world);
        EXPECT_EQ(test::ReadFileBytes(data_ + L"\\new.pak"), "new");
        EXPECT_EQ(test::ReadFileBytes(game_ + L"\\Config.ini"), "new config");
        EXPECT_EQ(Names(data_), (std::set<std::wstring>{L"new.pak", L"world.pak"}));
        EXPECT_EQ(Names(game_), (std::set<std::wstring>{L"Config.ini", L"DATA"}));
    }
}

}  // namespace
}  // namespace svt
