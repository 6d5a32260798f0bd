// The native svt-publish on the host: what only the native build does (file names through the
// POSIX layer, CP949 through iconv, signing in the same step), checked with unzip, iconv and
// openssl as independent readers.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/publish/publish_command.h"

namespace svt::publish {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The command's output, or "FAILED" when it exits with an error.
std::string Shell(const std::string& command) {
    std::string output;
    FILE* pipe = popen(("(" + command + ") 2>/dev/null").c_str(), "r");
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    return pclose(pipe) == 0 ? output : "FAILED";
}

struct Result {
    int code;
    std::string out, err;
};

// Two builds of a client with Korean names, below the test's working folder (the build tree).
class NativePublishTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        dir_ = fs::current_path() / "publish-native-test" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        WriteFile(In("6000/Sorvanta.exe"), "game 1");
        WriteFile(In("6000/DATA/맵/초원.map"), "field 1");
        WriteFile(In("6001/Sorvanta.exe"), "game 1");
        WriteFile(In("6001/DATA/맵/초원.map"), "field 2");
        WriteFile(In("6001/SOUND/배경음.ogg"), std::string(100000, 's'));
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path In(const std::string& name) const { return dir_ / "builds" / fs::u8path(name); }
    fs::path Served(const std::string& name) const {
        return dir_ / "web" / "svtpatch" / "sorvanta" / fs::u8path(name);
    }
    std::string Quoted(const fs::path& path) const { return "'" + path.string() + "'"; }

    Result Publish(std::vector<std::string> extra = {}) const {
        extra.insert(extra.end(),
                     {"--output", (dir_ / "web").string(), (dir_ / "builds").string()});
        Result result{};
        result.code = PublishMain(extra, &result.out, &result.err);
        return result;
    }

    std::string MakeKey(const char* algorithm) const {
        const fs::path key = dir_ / (std::string(algorithm) + ".pem");
        EXPECT_NE(Shell("openssl genpkey -algorithm " + std::string(algorithm) +
                        (std::string(algorithm) == "RSA" ? " -pkeyopt rsa_keygen_bits:2048" : "") +
                        " -out " + Quoted(key)),
                  "FAILED");
        return key.string();
    }

    fs::path dir_;
};

TEST_F(NativePublishTest, PublishesArchivesAndTheKoreanFileList) {
    const Result run = Publish();
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Shell("LC_ALL=C.UTF-8 unzip -Z1 " + Quoted(Served("SORVANTA06001.zip")) + " | sort"),
              "DATA/맵/초원.map\nSOUND/배경음.ogg\n");
    EXPECT_EQ(Shell("unzip -p " + Quoted(Served("SORVANTA06001.zip")) + " DATA/맵/초원.map"),
              "field 2");
    // The list's names are CP949 bytes with backslashes, as the patcher reads them.
    EXPECT_EQ(Shell("iconv -f CP949 -t UTF-8 " + Quoted(Served("package/PackageInfo.txt"))),
              "6001,6000\r\n\\DATA\\맵\\초원.map,7,6001\r\n\\Sorvanta.exe,6,6000\r\n"
              "\\SOUND\\배경음.ogg,100000,6001\r\n");
    EXPECT_EQ(ReadFile(Served("package/SOUND/배경음.ogg")).size(), 100000u);
    EXPECT_EQ(ReadFile(Served("Sorvanta.exe")), "game 1");
}

TEST_F(NativePublishTest, RefusesNamesTheFileListCannotCarry) {
    for (const char* name : {"DATA/😀.map", "DATA/a,b.map", "DATA/Ab.map|DATA/aB.map"}) {
        SCOPED_TRACE(name);
        std::string names = name;
        for (size_t cut; (cut = names.find('|')) != std::string::npos;) {
            WriteFile(In("6001/" + names.substr(0, cut)), "x");
            names.erase(0, cut + 1);
        }
        WriteFile(In("6001/" + names), "x");
        const Result run = Publish();
        EXPECT_EQ(run.code, 1);
        EXPECT_FALSE(fs::exists(Served("Update.ini")));
        fs::remove_all(In("6001/DATA"));
    }
}

TEST_F(NativePublishTest, SignsTheTreeInTheSameStepAndOpensslVerifiesIt) {
    const std::string key = MakeKey("RSA");
    const Result run = Publish({"--sign", key});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string catalogue = ReadFile(Served("Catalogue.txt"));
    EXPECT_NE(catalogue.find(" SORVANTA06001.zip\n"), std::string::npos) << catalogue;
    EXPECT_NE(catalogue.find(" package/SOUND/배경음.ogg\n"), std::string::npos) << catalogue;
    EXPECT_NE(
        Shell("openssl pkey -in '" + key + "' -pubout -out " + Quoted(dir_ / "pub.pem") +
              " && openssl dgst -sha256 -verify " + Quoted(dir_ / "pub.pem") + " -signature " +
              Quoted(Served("Catalogue.sig")) + " " + Quoted(Served("Catalogue.txt"))),
        "FAILED");
}

// An unusable key is found before anything is written: an earlier tree stays as it was, and a
// first publish leaves no tree at all.
TEST_F(NativePublishTest, AnUnusableKeyWritesNothing) {
    WriteFile(dir_ / "garbage.pem", "-----BEGIN PRIVATE KEY-----\nnot a key\n");
    WriteFile(dir_ / "empty.pem", "");
    const struct {
        const char* what;
        std::string key;
    } cases[] = {
        {"missing", (dir_ / "absent.pem").string()},
        {"a folder", dir_.string()},
        {"not a key", (dir_ / "garbage.pem").string()},
        {"empty", (dir_ / "empty.pem").string()},
        {"not RSA", MakeKey("EC -pkeyopt ec_paramgen_curve:P-256")},
    };
    for (const bool earlierTree : {false, true}) {
        fs::remove_all(dir_ / "web");
        if (earlierTree) {
            ASSERT_EQ(Publish().code, 0);
        }
        const std::string before = ReadFile(Served("Update.ini"));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (earlierTree ? ", over a tree" : ", first publish"));
            const Result run = Publish({"--sign", c.key});
            EXPECT_EQ(run.code, 1);
            EXPECT_NE(run.err.find("nothing was written"), std::string::npos) << run.err;
            EXPECT_EQ(fs::exists(dir_ / "web"), earlierTree);
            EXPECT_EQ(ReadFile(Served("Update.ini")), before);
            EXPECT_FALSE(fs::exists(Served("Catalogue.txt")));
        }
    }
}

}  // namespace
}  // namespace svt::publish
