// Signed patch sets: with a public key built in, the run takes the patch server's files only when
// the signed catalogue lists them with their exact size and SHA-256. Without a key every step
// takes its files as they come.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "workflow/run_context.h"
#include "workflow/transfer_queue.h"

namespace svt {

struct Catalogue;

class SignedFetch {
  public:
    SignedFetch(RunContext& run, TransferQueue& transfers);
    ~SignedFetch();
    SignedFetch(const SignedFetch&) = delete;
    SignedFetch& operator=(const SignedFetch&) = delete;

    // Fetches and checks the catalogue once, before anything else is fetched; once it is
    // accepted, every transfer's bytes are hashed while they arrive.
    bool AcceptCatalogue();
    // Whether a fetched file is the listed one; one that is not is deleted. A transfer's file is
    // judged by the digest of the bytes it wrote, any other file is read whole.
    bool FetchedFileIsGenuine(const std::string& remote, const std::string& local);
    // The same, and a file that is not ends the run as a failed download.
    bool KeepFetchedFile(const std::string& remote, const std::string& local);
    // Whether a patch archive kept from an earlier run, hashed to `digest`, is the listed one
    // (always, without a catalogue). Leaves the file as it is.
    bool KeptFileIsGenuine(const std::string& remote,
                           const std::optional<FileDigest>& digest) const;
    // A catalogue was accepted: every fetched file is checked against it.
    bool ChecksFiles() const { return catalogue_ != nullptr; }
    // The accepted catalogue; null without one.
    const Catalogue* catalogue() const { return catalogue_.get(); }
    // The game-executable message's download; false when the run ended.
    bool FetchGameExecutable();

  private:
    RunContext& run_;
    TransferQueue& transfers_;
    std::unique_ptr<Catalogue> catalogue_;  // the accepted signed catalogue, if any
};

}  // namespace svt
