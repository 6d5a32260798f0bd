/*
 * Names the programs that hold one file open, as the Restart Manager reports them. ProgramsHolding
 * registers the single path in an RmSession and lists the holders through ListHolders. It names
 * each by its display name, or else by its executable's file name, and skips holders that have
 * neither. Every failure gives an empty list, and the session ends on each return.
 */
#include "framework/file_holders.h"

#include <windows.h>
#include <restartmanager.h>

#include "framework/unique_handle.h"

namespace svt {

namespace {

// Ends a Restart Manager session however the lookup leaves.
class RmSession {
  public:
    RmSession() {
        WCHAR key[CCH_RM_SESSION_KEY + 1] = {};
        // The key buffer is only for the call; open_ records success so that the destructor ends
        // only a session that actually began.
        open_ = RmStartSession(&handle_, 0, key) == ERROR_SUCCESS;
    }
    ~RmSession() {
        if (open_) RmEndSession(handle_);
    }
    RmSession(const RmSession&) = delete;
    RmSession& operator=(const RmSession&) = delete;

    bool ok() const { return open_; }
    DWORD handle() const { return handle_; }

  private:
    DWORD handle_ = 0;
    bool open_ = false;
};

std::vector<RM_PROCESS_INFO> ListHolders(const RmSession& session) {
    std::vector<RM_PROCESS_INFO> found;
    // The list may grow between the two calls: ask again with the room it needs.
    for (int attempt = 0; attempt < 4; ++attempt) {
        UINT needed = 0;
        UINT count = static_cast<UINT>(found.size());
        DWORD reasons = 0;
        const DWORD result = RmGetList(session.handle(), &needed, &count,
                                       found.empty() ? nullptr : found.data(), &reasons);
        if (result == ERROR_SUCCESS) {
            // On success count is the number filled, and it never grows the buffer.
            found.resize(count < found.size() ? count : found.size());
            return found;
        }
        // Any other error, or a "more data" that needs no room, gives an empty list, as do four
        // failed tries.
        if (result != ERROR_MORE_DATA || needed == 0) return {};
        found.resize(needed);
    }
    return {};
}

std::wstring ExecutableName(DWORD processId) {
    const KernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process) return {};
    wchar_t path[MAX_PATH];
    // length goes in as the buffer size and comes back as the characters written, without the
    // terminator.
    DWORD length = MAX_PATH;
    if (!QueryFullProcessImageNameW(process.get(), 0, path, &length)) return {};
    const std::wstring full(path, length);
    const std::size_t slash = full.find_last_of(L"\\/");
    return slash == std::wstring::npos ? full : full.substr(slash + 1);
}

std::wstring ProgramName(const RM_PROCESS_INFO& info) {
    if (info.strAppName[0] != 0) return info.strAppName;
    return ExecutableName(info.Process.dwProcessId);
}

}  // namespace

std::vector<std::wstring> ProgramsHolding(const std::wstring& path) {
    const RmSession session;
    if (!session.ok()) return {};
    LPCWSTR files[] = {path.c_str()};
    if (RmRegisterResources(session.handle(), 1, files, 0, nullptr, 0, nullptr) != ERROR_SUCCESS)
        return {};
    std::vector<std::wstring> names;
    for (const RM_PROCESS_INFO& info : ListHolders(session)) {
        std::wstring name = ProgramName(info);
        if (!name.empty()) names.push_back(std::move(name));
    }
    return names;
}

}  // namespace svt
