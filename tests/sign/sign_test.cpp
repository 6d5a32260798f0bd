// svt-sign on the host: key pairs, the catalogue of a published tree, and signatures that the
// openssl command (an independent implementation) accepts.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "signing/catalogue.h"
#include "tools/sign/sign_command.h"

namespace svt::sign {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Creates the parent folders first, so a test can write a deep path in one call.
void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The command's own redirections stay; what it prints besides is dropped.
bool Shell(const std::string& command) {
    // The subshell keeps redirections written inside the command, such as "> file", working; only
    // the remaining output is silenced. The result is true only for exit status 0.
    return std::system(("(" + command + ") >/dev/null 2>&1").c_str()) == 0;
}

// Exit code plus everything SignMain wrote to its output and error streams.
struct Result {
    int code;
    std::string out, err;
};

// Runs the command in-process through SignMain, capturing both streams instead of spawning the
// tool.
Result Sign(const std::vector<std::string>& args) {
    Result result{};
    result.code = SignMain(args, &result.out, &result.err);
    return result;
}

// A folder of its own below the test's working folder (the build tree), with a small published
// tree in it.
class SignTest : public ::testing::Test {
  protected:
    // A folder named after the test, so tests never share files; remove_all first clears anything
    // an earlier run left behind.
    void SetUp() override {
        dir_ = fs::current_path() / "sign-test" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        // The published tree that signing reads and that receives Catalogue.txt and Catalogue.sig.
        served_ = dir_ / "www" / "svtpatch" / "sorvanta";
        WriteFile(served_ / "Update.ini",
                  "[VERSION]\r\nMAJORVERSION=6\r\nMINORVERSION=3\r\nPATCHERVERSION=1\r\n");
        // 3 << 20 = 3145728 bytes, the size the archive's entry must report.
        WriteFile(served_ / "SORVANTA06003.zip", std::string(3 << 20, 'z'));
        WriteFile(served_ / "package" / "DATA" / "맵" / "초원 1.map", "field");
        WriteFile(served_ / "patcher" / "patcher.zip", "patcher");
        // Lies outside the published tree, so it must not appear in the catalogue's list of paths.
        WriteFile(dir_ / "www" / "svtpatch" / "Notice" / "rolling3img.html", "<html>");
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const char* name) const { return (dir_ / name).string(); }
    std::string Www() const { return (dir_ / "www").string(); }

    // A key made with the openssl command.
    std::string OpensslKey(const char* name, const char* algorithm) const {
        // The algorithm text is pasted in unquoted, so callers can append options such as
        // "-pkeyopt ..." to it.
        const std::string path = Path(name);
        EXPECT_TRUE(
            Shell(std::string("openssl genpkey -algorithm ") + algorithm + " -out '" + path + "'"));
        return path;
    }

    fs::path dir_, served_;
};

// --new-key writes a private key; signing with it must produce a signature that openssl verifies
// as SHA-256 over Catalogue.txt.
TEST_F(SignTest, NewKeySignsACatalogueThatOpensslVerifies) {
    const std::string key = Path("operator.pem");
    const Result made = Sign({"--new-key", key});
    ASSERT_EQ(made.code, 0) << made.err;
    // The new key file may be read and written only by its owner.
    EXPECT_EQ(fs::status(key).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    const Result signed_ = Sign({"--key", key, Www()});
    ASSERT_EQ(signed_.code, 0) << signed_.err;
    // The public key printed is the one openssl derives from the private key.
    ASSERT_TRUE(Shell("openssl pkey -in '" + key + "' -pubout -outform DER | base64 -w0 > '" +
                      Path("public.b64") + "'"));
    // The public key that --new-key prints must contain openssl's base64 DER form of that key.
    EXPECT_NE(made.out.find(ReadFile(Path("public.b64"))), std::string::npos);
    ASSERT_TRUE(Shell("openssl pkey -in '" + key + "' -pubout -out '" + Path("public.pem") + "'"));
    const std::string verify = "openssl dgst -sha256 -verify '" + Path("public.pem") +
                               "' -signature '" + (served_ / "Catalogue.sig").string() + "' '" +
                               (served_ / "Catalogue.txt").string() + "'";
    EXPECT_TRUE(Shell(verify));
    // One flipped bit in the catalogue and openssl refuses it too.
    std::string text = ReadFile(served_ / "Catalogue.txt");
    // Toggles the low bit of the middle byte, so the signature no longer matches the text.
    text[text.size() / 2] ^= 1;
    WriteFile(served_ / "Catalogue.txt", text);
    EXPECT_FALSE(Shell(verify));
}

// Every file under the published tree gets an entry, in the order shown, while the Notice file
// outside it does not.
TEST_F(SignTest, CatalogueListsEveryServedFileWithOpensslsDigest) {
    const std::string key = OpensslKey("rsa.pem", "RSA");
    ASSERT_EQ(Sign({"--key", key, Www()}).code, 0);
    const std::optional<Catalogue> catalogue = ParseCatalogue(ReadFile(served_ / "Catalogue.txt"));
    ASSERT_TRUE(catalogue.has_value());
    EXPECT_EQ(catalogue->version, 6003u);
    std::vector<std::string> paths;
    for (const auto& [path, entry] : catalogue->files) paths.push_back(path);
    EXPECT_EQ(paths,
              (std::vector<std::string>{"SORVANTA06003.zip", "Update.ini",
                                        "package/DATA/맵/초원 1.map", "patcher/patcher.zip"}));
    const CatalogueEntry* archive = catalogue->Find("SORVANTA06003.zip");
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->size, 3u << 20);
    ASSERT_TRUE(Shell("sha256sum '" + (served_ / "SORVANTA06003.zip").string() +
                      "' | cut -c1-64 | tr -d '\\n' > '" + Path("digest") + "'"));
    // Compares the catalogue's digest as lower-case hex with the first 64 characters of
    // sha256sum's output.
    EXPECT_EQ(HexOf(archive->sha256), ReadFile(Path("digest")));
    // Signing again replaces the pair and does not list it.
    ASSERT_EQ(Sign({"--key", key, Www()}).code, 0);
    // Still four entries after a second run, so an earlier Catalogue.txt and Catalogue.sig are
    // never listed.
    EXPECT_EQ(ParseCatalogue(ReadFile(served_ / "Catalogue.txt"))->files.size(), 4u);
}

// Every refusal leaves the tree without a catalogue.
TEST_F(SignTest, BadKeysAndTreesAreRefusedAndNothingIsWritten) {
    // The extra option after "EC" picks the P-256 curve, which works because OpensslKey leaves its
    // algorithm text unquoted.
    const std::string ecKey = OpensslKey("ec.pem", "EC -pkeyopt ec_paramgen_curve:P-256");
    const std::string rsaKey = OpensslKey("rsa.pem", "RSA");
    ASSERT_TRUE(
        Shell("openssl pkey -in '" + rsaKey + "' -pubout -out '" + Path("public.pem") + "'"));
    // A 1024-bit RSA key, which must be refused as "no RSA key".
    ASSERT_TRUE(Shell("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out '" +
                      Path("short.pem") + "'"));
    // A password-protected key, which must be refused as "holds no private key".
    ASSERT_TRUE(Shell("openssl genpkey -algorithm RSA -aes-128-cbc -pass pass:secret -out '" +
                      Path("protected.pem") + "'"));
    WriteFile(Path("garbage.pem"), "not a key");
    WriteFile(Path("unreadable.pem"), ReadFile(rsaKey));
    // No permissions at all, so a normal user cannot open the key.
    fs::permissions(Path("unreadable.pem"), fs::perms::none);
    struct Case {
        std::string key, output, why;
    } cases[] = {
        {Path("missing.pem"), Www(), "cannot read the key file"},
        {Path("garbage.pem"), Www(), "holds no private key"},
        {Path("public.pem"), Www(), "holds no private key"},
        {Path("protected.pem"), Www(), "holds no private key"},
        {ecKey, Www(), "holds no RSA key"},
        {Path("short.pem"), Www(), "holds no RSA key"},
        {rsaKey, Path("nothing-published"), "no published patch set"},
    };
    // Root reads any file: the unreadable key is only a case for other users.
    if (geteuid() != 0) cases[0] = {Path("unreadable.pem"), Www(), "cannot read the key file"};
    // For every bad key or folder: exit code 1, the reason text, the "nothing was written" note,
    // and no catalogue or signature left behind.
    for (const Case& c : cases) {
        const Result result = Sign({"--key", c.key, c.output});
        EXPECT_EQ(result.code, 1) << c.key;
        EXPECT_NE(result.err.find(c.why), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("nothing was written"), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(served_ / "Catalogue.txt")) << c.key;
        EXPECT_FALSE(fs::exists(served_ / "Catalogue.sig")) << c.key;
    }
}

// --new-key leaves an existing file untouched and fails with code 1; missing arguments and unknown
// options are usage errors with code 2; --help succeeds with 0.
TEST_F(SignTest, NewKeyNeverReplacesAnExistingFileAndBadArgumentsAreUsageErrors) {
    WriteFile(Path("operator.pem"), "the operator's key");
    const Result result = Sign({"--new-key", Path("operator.pem")});
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(ReadFile(Path("operator.pem")), "the operator's key");
    EXPECT_EQ(Sign({}).code, 2);
    EXPECT_EQ(Sign({"--key", Path("operator.pem")}).code, 2);
    EXPECT_EQ(Sign({"--sign", Path("operator.pem"), Www()}).code, 2);
    EXPECT_EQ(Sign({"--help"}).code, 0);
}

}  // namespace
}  // namespace svt::sign
