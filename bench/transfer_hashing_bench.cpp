// Fetches files from a patch server with the patcher's download manager, one asynchronous
// transfer after another as a patch run does, three ways in turn: without hashing, hashed on the
// transfer's worker between its writes, and through the transfer digest (a hashing thread of its
// own beside the worker). Each file counts from its start until its digest is in hand. Prints,
// for each way, the median and best seconds of the rounds for all files.
//   svt-bench-transfer-hashing.exe HOST[:PORT] OUT_FOLDER ROUNDS NAME...
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "bench/transfer_bench_support.h"
#include "download/download_manager.h"
#include "download/transfer_notify.h"
#include "framework/text.h"
#include "signing/sha256.h"
#include "workflow/transfer_digest.h"

namespace {

using svt::bench::Now;

// The baseline: every written piece hashed on the worker before it reads the next bytes.
class HashOnTheWorker final : public svt::TransferObserver {
  public:
    void Restart() override { hash_.emplace(); }
    void Written(const void* data, std::size_t size) override { hash_->Update(data, size); }
    std::optional<svt::Sha256Digest> Finish() { return hash_ ? hash_->Finish() : std::nullopt; }

  private:
    std::optional<svt::Sha256> hash_;
};

enum class Way { kNoHash, kOnTheWorker, kHashingThread };

// Seconds for all files the given way; nothing when a transfer or a digest failed.
std::optional<double> FetchAll(svt::DownloadManager& manager, const std::vector<std::string>& names,
                               Way way) {
    const double start = Now();
    for (const std::string& name : names) {
        std::shared_ptr<svt::TransferObserver> observer;
        auto worker = std::make_shared<HashOnTheWorker>();
        auto digest = std::make_shared<svt::TransferDigest>();
        if (way == Way::kOnTheWorker) observer = worker;
        if (way == Way::kHashingThread) observer = digest;
        if (!manager.DownloadObserved(name, name, observer, false) ||
            svt::bench::AwaitTransferEnd() != svt::TRANSFER_DONE)
            return std::nullopt;
        if (way == Way::kOnTheWorker && !worker->Finish()) return std::nullopt;
        if (way == Way::kHashingThread && !digest->Finish()) return std::nullopt;
    }
    return Now() - start;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: svt-bench-transfer-hashing HOST[:PORT] OUT ROUNDS NAME...\n");
        return 2;
    }
    CreateDirectoryW(argv[2], nullptr);
    SetCurrentDirectoryW(argv[2]);
    const int rounds = _wtoi(argv[3]);
    std::vector<std::string> names;
    for (int i = 4; i < argc; ++i) names.push_back(svt::Narrow(argv[i]));

    const HWND window = svt::bench::CreateMessageWindow();
    svt::DownloadManager manager;
    manager.SetUpStartState(window, svt::Narrow(argv[1]));
    if (!window || !manager.SwitchProtocol()) return 1;

    const struct {
        Way way;
        const char* label;
    } ways[] = {{Way::kNoHash, "no hashing"},
                {Way::kOnTheWorker, "hashed on the worker"},
                {Way::kHashingThread, "transfer digest, hashing thread"}};
    std::vector<std::vector<double>> times(std::size(ways));
    // The ways take turns within each round, so that a busy moment weighs on all of them.
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t w = 0; w < std::size(ways); ++w) {
            const std::size_t turn = (w + round) % std::size(ways);
            const std::optional<double> seconds = FetchAll(manager, names, ways[turn].way);
            if (!seconds) return 3;
            times[turn].push_back(*seconds);
        }
    }
    for (std::size_t w = 0; w < std::size(ways); ++w)
        std::printf("%s|%.3f|%.3f\n", ways[w].label, Median(times[w]),
                    *std::min_element(times[w].begin(), times[w].end()));
    return 0;
}
