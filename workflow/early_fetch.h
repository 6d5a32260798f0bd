// The run's first whole-file fetch, started as soon as the launch ticket is accepted: the first
// request to the patch server need not wait for the window's controls, pictures and browser.
// The run takes it over when its own step asks for the same file from the same server into the
// same place, as if it had started it there; what the run never takes is ended when this object
// goes and leaves no file behind.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "download/pending_fetch.h"

namespace svt {

class EarlyFetch {
  public:
    // Starts the run's first fetch (the catalogue in a build with a public key, the manifest
    // otherwise) from `patchHost` into the game folder the client key below HKEY_CURRENT_USER
    // names. Nothing starts for a malformed host or a missing game folder: the run's own steps
    // tell the player. While it lives, the run's fetch can take it over.
    EarlyFetch(std::string_view patchHost, const std::wstring& registryPath, DWORD stallLimitMs);
    ~EarlyFetch();
    EarlyFetch(const EarlyFetch&) = delete;
    EarlyFetch& operator=(const EarlyFetch&) = delete;

    // How many fetches were started: one or none.
    std::size_t Started() const { return fetches_.size(); }

  private:
    friend std::shared_ptr<PendingFetch> TakeEarlyFetch(const std::string&, const std::string&,
                                                        const std::string&);
    struct Entry {
        std::string server;  // the server's address text
        std::string remote;
        std::string local;
        std::shared_ptr<PendingFetch> fetch;
    };
    std::vector<Entry> fetches_;
};

// The early fetch of `remote` from the server `serverText` into `local`, handed over once;
// null when none was started for exactly these. Called on the thread that made the EarlyFetch.
std::shared_ptr<PendingFetch> TakeEarlyFetch(const std::string& serverText,
                                             const std::string& remote, const std::string& local);

}  // namespace svt
