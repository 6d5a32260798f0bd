#include "workflow/early_fetch.h"

#include <optional>

#include "download/download_manager.h"
#include "framework/server_address.h"
#include "framework/text.h"
#include "signing/build_key.h"
#include "signing/catalogue.h"
#include "version/version_manager.h"

namespace svt {

namespace {

// The one object the run's fetches look in; set and cleared on the window's thread.
EarlyFetch* current = nullptr;

// The file the run fetches before any other. Only that one: the server sees the run's requests
// in the run's order.
std::string FirstFetchedName() {
    return BuildPublicKey().empty() ? std::string("Update.ini") : std::string(kCatalogueName);
}

}  // namespace

EarlyFetch::EarlyFetch(std::string_view patchHost, const std::wstring& registryPath,
                       DWORD stallLimitMs) {
    const std::optional<ServerAddress> server = ServerAddress::Parse(patchHost);
    VersionManager versions(registryPath);
    if (server && versions.ReadGameFolder()) {
        const std::string name = FirstFetchedName();
        const std::string local = versions.gameFolder + name;
        fetches_.push_back({server->Text(), name, local,
                            PendingFetch::Start(DownloadManager::HttpFileUrl(*server, name), local,
                                                stallLimitMs)});
    }
    current = this;
}

// A fetch that ended before the cancel has put its file in place: it goes too, as the run would
// have deleted it after reading.
EarlyFetch::~EarlyFetch() {
    if (current == this) current = nullptr;
    for (const Entry& entry : fetches_) {
        entry.fetch->Cancel();
        if (!entry.fetch->Cancelled() && entry.fetch->Fetched())
            DeleteFileW(Widen(entry.local).c_str());
    }
}

std::shared_ptr<PendingFetch> TakeEarlyFetch(const std::string& serverText,
                                             const std::string& remote, const std::string& local) {
    if (!current) return nullptr;
    std::vector<EarlyFetch::Entry>& fetches = current->fetches_;
    for (auto entry = fetches.begin(); entry != fetches.end(); ++entry) {
        if (entry->local != local) continue;
        const bool same = entry->server == serverText && entry->remote == remote;
        std::shared_ptr<PendingFetch> fetch = std::move(entry->fetch);
        fetches.erase(entry);
        if (same) return fetch;
        // Another file for the same place must not land over the one the caller fetches now.
        fetch->Cancel();
        return nullptr;
    }
    return nullptr;
}

}  // namespace svt
