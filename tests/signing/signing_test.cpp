// The patcher's checks against keys, signatures and digests made by the openssl command.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "signing/crypt_handles.h"
#include "signing/sha256.h"
#include "signing/signature.h"
#include "signing/signed_catalogue.h"
#include "tests/support/test_support.h"

namespace svt {
namespace {

// Reads a fixture made by the openssl command from tests\signing\openssl in the build tree.
std::string Vector(const wchar_t* name) {
    return test::ReadFileBytes(test::BuildPath(std::wstring(L"tests\\signing\\openssl\\") + name));
}

// Returns a copy with the low bit of one byte toggled; `at` must be inside the string.
std::string Flipped(std::string bytes, std::size_t at) {
    bytes[at] ^= 0x01;
    return bytes;
}

// Loads the openssl fixtures afresh for each test: the base64 public key, a catalogue, its
// signature and a data file.
class SigningTest : public ::testing::Test {
  protected:
    const std::string key_ = Vector(L"public.b64");
    const std::string catalogue_ = Vector(L"catalogue.txt");
    const std::string signature_ = Vector(L"catalogue.sig");
    const std::string data_ = Vector(L"data.bin");
};

// Checks two fixed digests, then checks a file's size and digest against the hex digest openssl
// wrote; a missing file yields no digest.
TEST_F(SigningTest, Sha256MatchesKnownDigestsAndOpensslsDigestOfAFile) {
    EXPECT_EQ(HexOf(*Sha256Of("")),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(HexOf(*Sha256Of("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const std::optional<FileDigest> file =
        DigestOfFile(test::BuildPath(L"tests\\signing\\openssl\\data.bin"));
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->size, data_.size());
    EXPECT_EQ(HexOf(file->sha256), Vector(L"data.sha256"));
    EXPECT_FALSE(DigestOfFile(test::BuildPath(L"tests\\signing\\openssl\\missing")).has_value());
}

TEST_F(SigningTest, OpensslsSignatureVerifiesAndOneFlippedBitAnywhereIsRefused) {
    // An empty key would make every refusal below pass for the wrong reason, so the fixture must
    // have loaded.
    ASSERT_FALSE(key_.empty());
    // The unchanged openssl fixtures must verify before any of the altered cases can mean
    // anything.
    EXPECT_TRUE(SignatureIsValid(key_, catalogue_, signature_));
    struct Case {
        const char* what;
        std::string key, message, signature;
    } const cases[] = {
        {"catalogue, first byte", key_, Flipped(catalogue_, 0), signature_},
        {"catalogue, middle", key_, Flipped(catalogue_, catalogue_.size() / 2), signature_},
        {"catalogue, last byte", key_, Flipped(catalogue_, catalogue_.size() - 1), signature_},
        {"catalogue, a byte more", key_, catalogue_ + "\n", signature_},
        {"signature, first byte", key_, catalogue_, Flipped(signature_, 0)},
        {"signature, last byte", key_, catalogue_, Flipped(signature_, signature_.size() - 1)},
        {"signature, cut short", key_, catalogue_, signature_.substr(1)},
        {"signature, empty", key_, catalogue_, ""},
        {"another RSA key", Vector(L"other.b64"), catalogue_, signature_},
        {"an EC key", Vector(L"ec.b64"), catalogue_, signature_},
        {"key, flipped bit", Flipped(key_, key_.size() / 2), catalogue_, signature_},
        {"no key", "", catalogue_, signature_},
        {"not a key", "bm90IGEga2V5", catalogue_, signature_},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(SignatureIsValid(c.key, c.message, c.signature)) << c.what;
}

// The catalogue opens only when the signature verifies and the text parses; the fixture lists
// data.bin at version 6003.
TEST_F(SigningTest, SignedCatalogueOpensOnlyWithItsSignature) {
    const std::optional<Catalogue> catalogue = OpenSignedCatalogue(key_, catalogue_, signature_);
    ASSERT_TRUE(catalogue.has_value());
    EXPECT_EQ(catalogue->version, 6003u);
    EXPECT_NE(catalogue->Find("data.bin"), nullptr);
    // A single flipped bit at byte 20 of the text is enough to refuse the whole catalogue.
    EXPECT_FALSE(OpenSignedCatalogue(key_, Flipped(catalogue_, 20), signature_).has_value());
    // Well signed but not a catalogue: refused as well.
    EXPECT_FALSE(OpenSignedCatalogue(key_, "", "").has_value());
}

// A file matches only when both its size and its SHA-256 equal the entry listed under the given
// name.
TEST_F(SigningTest, FetchedFileMatchesOnlyWithTheListedBytes) {
    const Catalogue catalogue = *OpenSignedCatalogue(key_, catalogue_, signature_);
    const test::TempDir dir;
    struct Case {
        const char* what;
        std::string bytes;
        bool matches;
    } const cases[] = {
        {"the listed bytes", data_, true},
        {"one flipped bit", Flipped(data_, data_.size() - 1000), false},
        {"one byte more", data_ + "x", false},
        {"one byte less", data_.substr(1), false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        test::WriteFileBytes(dir / L"data.bin", c.bytes);
        EXPECT_EQ(FileMatchesCatalogue(catalogue, "data.bin", dir / L"data.bin"), c.matches)
            << c.what;
    }
    test::WriteFileBytes(dir / L"data.bin", data_);
    // The same good bytes checked under a name the catalogue does not list: no match.
    EXPECT_FALSE(FileMatchesCatalogue(catalogue, "other.bin", dir / L"data.bin"));
    // A file that does not exist never matches.
    EXPECT_FALSE(FileMatchesCatalogue(catalogue, "data.bin", dir / L"missing.bin"));
}

// Hashes share one provider context: threads hashing at the same time must not mix their bytes.
TEST_F(SigningTest, HashesOnSeveralThreadsAtOnceKeepTheirOwnBytes) {
    // Each thread hashes 300000 + t copies of its own letter, so the four expected digests differ;
    // that is 74 updates of at most 4096 bytes each, the last one 992 + t bytes.
    constexpr int kThreads = 4, kRounds = 10;
    std::vector<std::string> inputs;
    std::vector<std::string> expected;
    for (int t = 0; t < kThreads; ++t) {
        inputs.push_back(std::string(300000 + t, static_cast<char>('a' + t)));
        expected.push_back(HexOf(*Sha256Of(inputs.back())));
    }
    // One result list per thread, so no thread writes into another thread's vector.
    std::vector<std::vector<std::string>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value so each thread keeps its own index; everything else is shared by
        // reference.
        threads.emplace_back([&, t] {
            for (int r = 0; r < kRounds; ++r) {
                Sha256 hash;
                // Small updates, so that the threads' calls interleave.
                for (std::size_t at = 0; at < inputs[t].size(); at += 4096)
                    hash.Update(inputs[t].data() + at,
                                std::min<std::size_t>(4096, inputs[t].size() - at));
                const std::optional<Sha256Digest> digest = hash.Finish();
                // A failed Finish is recorded as "none", so it shows up as a mismatch instead of
                // crashing on an empty optional.
                got[t].push_back(digest ? HexOf(*digest) : "none");
            }
        });
    }
    // All threads are joined before any result is read.
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t)
        for (const std::string& digest : got[t]) EXPECT_EQ(digest, expected[t]) << "thread " << t;
}

}  // namespace
}  // namespace svt
