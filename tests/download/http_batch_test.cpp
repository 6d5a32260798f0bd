// A batch of files on one worker: each file is reported as a transfer of its own and in order,
// and the first file that cannot be fetched ends the batch with nothing of it or after it left.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/download/http_job_fixture.h"

namespace svt {
namespace {

struct BatchCase {
    const char* name;
    const char* secondMode;  // the test server's fault mode for the second file
    WPARAM secondEnd;
};

void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.name; }

class HttpBatchTest : public test::HttpJobTest, public ::testing::WithParamInterface<BatchCase> {};

// The notices split at each end message.
std::vector<std::vector<test::Notice>> PerTransfer(const std::vector<test::Notice>& notices) {
    std::vector<std::vector<test::Notice>> transfers(1);
    for (const test::Notice& notice : notices) {
        transfers.back().push_back(notice);
        if (test::IsEnd(notice)) transfers.emplace_back();
    }
    transfers.pop_back();
    return transfers;
}

TEST_P(HttpBatchTest, ReportsEachFileAndStopsAtTheFirstThatFails) {
    const BatchCase& c = GetParam();
    const std::string served = test::CaseName("");
    const std::vector<std::string> locals = {"b/one.bin", "b/two.bin", "b/three.bin"};
    std::vector<std::string> contents;
    std::vector<std::pair<std::string, std::string>> files;
    for (std::size_t i = 0; i < locals.size(); ++i) {
        contents.push_back(test::PatternBytes(3000 + 1500000 * i, static_cast<unsigned>(i)));
        const std::string name = served + "-" + std::to_string(i) + ".bin";
        test::Serve(Widen(name), contents.back());
        files.emplace_back((i == 1 ? c.secondMode : "") + name, locals[i]);
    }
    const bool allArrive = c.secondEnd == TRANSFER_DONE;

    ASSERT_TRUE(job_.StartBatch(files));
    ASSERT_TRUE(window_.WaitForEnds(allArrive ? 3 : 2));
    window_.Pump();

    const auto transfers = PerTransfer(window_.notices());
    ASSERT_EQ(transfers.size(), allArrive ? 3u : 2u);
    for (std::size_t i = 0; i < transfers.size(); ++i) {
        test::ExpectWellFormed(transfers[i], HTTPClient::kChunkSize);
        if (i == 1) {
            EXPECT_EQ(transfers[i].back().code, c.secondEnd);
        }
        if (transfers[i].back().code == TRANSFER_DONE) {
            EXPECT_EQ(transfers[i].back().value, static_cast<LPARAM>(contents[i].size()));
        }
    }
    EXPECT_EQ(job_.client().ActiveTransferCount(), 0u) << "the record is released";
    EXPECT_TRUE(Local(L"b\\one.bin") == contents[0]);
    std::vector<std::wstring> expected = {L"one.bin"};
    if (allArrive) {
        EXPECT_TRUE(Local(L"b\\two.bin") == contents[1]);
        EXPECT_TRUE(Local(L"b\\three.bin") == contents[2]);
        expected = {L"one.bin", L"three.bin", L"two.bin"};
    }
    // Neither the failed file nor a stage file is left, and nothing after it was fetched.
    EXPECT_TRUE(test::WaitForFolderEntries(work_ / L"b", expected));
}

INSTANTIATE_TEST_SUITE_P(
    Batches, HttpBatchTest,
    ::testing::Values(BatchCase{"AllThere", "", TRANSFER_DONE},
                      BatchCase{"SecondMissing", "status/404/", TRANSFER_NOT_STARTED},
                      BatchCase{"SecondCutShort", "cut/1000/", TRANSFER_FAILED}),
    [](const ::testing::TestParamInfo<BatchCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace svt
