// A signed patch set's files are judged by the digest of the bytes their transfer wrote: that
// digest must be the file's own, and a body other than the listed one must not match.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "signing/catalogue.h"
#include "signing/sha256.h"
#include "signing/signed_catalogue.h"
#include "tests/download/http_job_fixture.h"
#include "workflow/transfer_digest.h"

namespace svt {
namespace {

// Runs a real download job with a shared TransferDigest observing the written bytes. Transfer
// returns nullopt unless the job starts, all its ends arrive, and the last notice is
// TRANSFER_DONE.
class TransferDigestTest : public test::HttpJobTest {
  protected:
    // Fetches the served name through a transfer hashed on the way; its digest, if any.
    std::optional<FileDigest> Transfer(const std::string& remote) {
        const auto digest = std::make_shared<TransferDigest>();
        // Clearing first makes notices().back() this transfer's own final notice, not one left
        // over from an earlier call in the same case.
        window_.Clear();
        if (!job_.DownloadObserved(remote, "got.bin", digest, false) || !window_.WaitForEnds() ||
            window_.notices().back().code != TRANSFER_DONE)
            return std::nullopt;
        return digest->Finish();
    }
};

TEST_F(TransferDigestTest, DigestOfATransferIsTheDigestOfTheFileItLeft) {
    const std::string name = test::CaseName(".bin");
    // Three whole chunks plus 999 bytes, so the last write is a partial chunk.
    test::Serve(Widen(name), test::PatternBytes(3 * HTTPClient::kChunkSize + 999, 51));
    const std::optional<FileDigest> written = Transfer(name);
    ASSERT_TRUE(written.has_value());
    const std::optional<FileDigest> read = DigestOfFile(work_ / L"got.bin");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(written->size, read->size);
    EXPECT_EQ(HexOf(written->sha256), HexOf(read->sha256));
}

TEST_F(TransferDigestTest, OnlyTheListedBodyMatchesTheCatalogue) {
    const std::string name = test::CaseName(".bin");
    const std::string listed = test::PatternBytes(2 * HTTPClient::kChunkSize + 5, 52);
    Catalogue catalogue;
    // The catalogue lists the name with the size and SHA-256 of the listed bytes only.
    catalogue.files[name] = CatalogueEntry{listed.size(), *Sha256Of(listed)};
    std::string flipped = listed;
    // Flipping the lowest bit of the middle byte keeps the size, so only the hash can reject this
    // body.
    flipped[flipped.size() / 2] ^= 0x01;
    struct Case {
        const char* what;
        std::string served;
        bool matches;
    } const cases[] = {
        {"the listed bytes", listed, true},
        {"one bit flipped", flipped, false},
        {"one byte more", listed + "x", false},
        {"the last byte missing", listed.substr(0, listed.size() - 1), false},
    };
    // Each case serves new bytes under the same name and fetches them again with the fixture's
    // job.
    for (const Case& c : cases) {
        test::Serve(Widen(name), c.served);
        const std::optional<FileDigest> written = Transfer(name);
        ASSERT_TRUE(written.has_value()) << c.what;
        EXPECT_EQ(DigestMatchesCatalogue(catalogue, name, written), c.matches) << c.what;
    }
}

TEST(TransferDigestUnitTest, HoldsWhatWasWrittenSinceTheLastRestartAndGivesItOnce) {
    TransferDigest digest;
    // Bytes written before any Restart are dropped, so Finish has nothing to give.
    digest.Written("never begun", 11);
    EXPECT_FALSE(digest.Finish().has_value())
        << "bytes before the transfer began count for nothing";
    // Each Restart discards the earlier attempt, so only "abc" makes up the result: size 3 and the
    // hash of "abc".
    digest.Restart();
    digest.Written("an attempt that broke off", 25);
    digest.Restart();
    digest.Written("ab", 2);
    digest.Written("c", 1);
    const std::optional<FileDigest> result = digest.Finish();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->size, 3u);
    EXPECT_EQ(result->sha256, *Sha256Of("abc"));
    // Finish hands out its result once. A second call returns nullopt.
    EXPECT_FALSE(digest.Finish().has_value());
}

// The worker's writes reach the hash through a short queue of pieces: however the bytes are cut,
// exactly they, in their order, make the digest.
TEST(TransferDigestUnitTest, DigestIsTheSameHoweverTheWritesAreCut) {
    // The cases sit around the queue bound: a write of exactly one queue, one of several queues,
    // and small writes after a large one.
    constexpr std::size_t kQueue = TransferDigest::kMaxQueuedBytes;
    struct Case {
        const char* what;
        std::vector<std::size_t> writes;  // the sizes of the worker's writes, in order
    } const cases[] = {
        {"many single bytes", std::vector<std::size_t>(5000, 1)},
        {"just under and over a megabyte", {(1u << 20) - 1, 1, (1u << 20) + 1, 3}},
        {"the worker's chunks", std::vector<std::size_t>(11, 1024000)},
        {"one write filling the queue exactly", {kQueue}},
        {"one write of several queues", {3 * kQueue + 7}},
        {"small after large", {2 * kQueue + 1, 1, 2, 100000}},
    };
    // Each case gets its own seed, so no two cases hash the same bytes.
    unsigned seed = 60;
    for (const Case& c : cases) {
        std::size_t total = 0;
        for (const std::size_t size : c.writes) total += size;
        const std::string bytes = test::PatternBytes(total, seed++);
        TransferDigest digest;
        // Restart must come first, or the writes are ignored, as the first unit test shows.
        digest.Restart();
        std::size_t at = 0;
        for (const std::size_t size : c.writes) {
            digest.Written(bytes.data() + at, size);
            at += size;
        }
        const std::optional<FileDigest> result = digest.Finish();
        ASSERT_TRUE(result.has_value()) << c.what;
        EXPECT_EQ(result->size, total) << c.what;
        EXPECT_EQ(HexOf(result->sha256), HexOf(*Sha256Of(bytes))) << c.what;
    }
}

TEST(TransferDigestUnitTest, RestartDropsEverythingQueuedByTheAttemptBefore) {
    const std::string attempt = test::PatternBytes(3 * TransferDigest::kMaxQueuedBytes, 70);
    TransferDigest digest;
    digest.Restart();
    digest.Written(attempt.data(), attempt.size());
    // Three queues' worth from the earlier attempt must leave no trace in the result.
    digest.Restart();
    digest.Written("abc", 3);
    const std::optional<FileDigest> result = digest.Finish();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->size, 3u);
    EXPECT_EQ(result->sha256, *Sha256Of("abc"));
}

// This case has no expectations. It only requires that destroying a digest with bytes still
// queued, and destroying one that was written to without a Restart, both return.
TEST(TransferDigestUnitTest, ADigestNobodyFinishesEndsWithBytesStillQueued) {
    // A cancelled transfer's worker drops the last share of its digest with a full queue.
    const std::string bytes = test::PatternBytes(2 * TransferDigest::kMaxQueuedBytes, 71);
    {
        TransferDigest digest;
        digest.Restart();
        digest.Written(bytes.data(), bytes.size());
    }
    TransferDigest unused;
    unused.Written("x", 1);
}

}  // namespace
}  // namespace svt
