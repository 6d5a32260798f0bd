/*
 * Runs PendingSizes's size queries on a worker thread of its own. Start gives the thread a
 * heap-held copy of the shared_ptr, so the object outlives a caller that lets go of it. Run asks
 * each URL in turn in a session of its own, and publishes its answers under the lock only if no
 * cancel came first. Cancel and the end of Run both end the work through MarkEnded; whichever
 * comes second changes nothing.
 */
#include "download/pending_sizes.h"

#include "download/remote_size.h"
#include "download/transfer_client.h"

namespace svt {
namespace {

DWORD WINAPI SizesWorker(void* parameter) {
    // The thread owns this extra shared_ptr and deletes it on return, which keeps the object alive
    // for the whole of Run even after the caller drops its own.
    const std::unique_ptr<std::shared_ptr<PendingSizes>> share(
        static_cast<std::shared_ptr<PendingSizes>*>(parameter));
    (*share)->Run();
    return 0;
}

}  // namespace

PendingSizes::PendingSizes() : ended_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

std::shared_ptr<PendingSizes> PendingSizes::Start(std::vector<std::string> urls,
                                                  DWORD stallLimitMs) {
    std::shared_ptr<PendingSizes> sizes(new PendingSizes);
    if (!sizes->ended_)
        return Finished({{std::nullopt, RequestFailure::System(ERROR_NOT_ENOUGH_MEMORY)}});
    sizes->urls_ = std::move(urls);
    sizes->stallLimitMs_ = stallLimitMs;
    auto* share = new std::shared_ptr<PendingSizes>(sizes);
    const KernelHandle worker(CreateThread(nullptr, 0, &SizesWorker, share, 0, nullptr));
    // No thread was made, so the extra share is deleted here because no worker will delete it. The
    // result is a finished object holding one failed answer.
    if (!worker) {
        const RequestFailure failure = RequestFailure::LastError();
        delete share;
        return Finished({{std::nullopt, failure}});
    }
    return sizes;
}

std::shared_ptr<PendingSizes> PendingSizes::Finished(std::vector<Answer> answers) {
    std::shared_ptr<PendingSizes> sizes(new PendingSizes);
    sizes->answers_ = std::move(answers);
    sizes->MarkEnded();
    return sizes;
}

bool PendingSizes::Cancelled() const {
    std::lock_guard guard(lock_);
    return cancelled_;
}

void PendingSizes::Cancel() {
    std::lock_guard guard(lock_);
    if (Ended()) return;
    cancelled_ = true;
    MarkEnded();
}

std::vector<PendingSizes::Answer> PendingSizes::Answers() const {
    std::lock_guard guard(lock_);
    return answers_;
}

void PendingSizes::MarkEnded() {
    endedFlag_ = true;
    if (ended_) SetEvent(ended_.get());
}

void PendingSizes::Run() {
    std::vector<Answer> answers;
    const InetHandle session = OpenInternetSession();
    // A session that cannot be opened gives a single answer carrying the error, and the loop then
    // asks no URL at all.
    if (!session) answers.push_back({std::nullopt, RequestFailure::LastError()});
    for (const std::string& url : urls_) {
        // Ended() is already true after a cancel, so the URLs still left are not asked.
        if (!session || Ended()) break;
        Answer answer;
        answer.size = QueryRemoteSize(session.get(), url, stallLimitMs_, &answer.failure);
        answers.push_back(answer);
        // The first URL without a size closes the list, so the answers end with it.
        if (!answer.size) break;
    }
    std::lock_guard guard(lock_);
    // A cancel came first: the caller has gone on without these answers.
    if (cancelled_) return;
    answers_ = std::move(answers);
    MarkEnded();
}

}  // namespace svt
