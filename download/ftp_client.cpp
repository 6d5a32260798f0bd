#include "download/ftp_client.h"

#include <vector>

#include "download/ftp_file_find.h"
#include "framework/staged_file.h"
#include "framework/text.h"

namespace svt {
namespace {

constexpr DWORD_PTR kRequestContext = 1;

std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

InetHandle OpenRemoteFile(HINTERNET connection, const std::string& name) {
    return InetHandle(FtpOpenFileW(connection, Widen(name).c_str(), GENERIC_READ,
                                   FTP_TRANSFER_TYPE_BINARY, kRequestContext));
}

}  // namespace

bool FTPClient::Connect(const std::string& server, const std::string& user,
                        const std::string& password, std::uint16_t port) {
    if (connected() || !session_) return false;
    const std::string name = LowerAscii(user);
    const bool anonymous = name == "anonymous";
    const std::wstring wideName = Widen(name);
    const std::wstring widePassword = Widen(password);
    // Flags 0: active mode, the server connects back for every transfer.
    connection_.reset(InternetConnectW(
        session_.get(), Widen(server).c_str(), port, anonymous ? nullptr : wideName.c_str(),
        anonymous ? nullptr : widePassword.c_str(), INTERNET_SERVICE_FTP, 0, kRequestContext));
    return connected();
}

bool FTPClient::SetCurrentFolder(const std::string& folder) {
    if (!connected()) return false;
    return FtpSetCurrentDirectoryW(connection_.get(), Widen(folder).c_str()) != FALSE;
}

bool FTPClient::StartTransfer(const std::string& remote, const std::string& localPath, HWND window,
                              std::shared_ptr<TransferObserver> observer, bool resumable) {
    if (!connected()) return false;
    const auto entry = FTPFileFind(connection_.get()).FindRemoteFile(remote);
    if (!entry) return false;
    InetHandle file = OpenRemoteFile(connection_.get(), remote);
    if (!file) return false;
    auto record = NewTransferRecord();
    if (!record) return false;
    record->remote = remote;
    record->localPath = localPath;
    record->expectedSize = static_cast<std::uint32_t>(entry->size);
    record->window = window;
    record->remoteFile = std::move(file);
    record->chunkSize = kChunkSize;
    record->createFolders = false;
    record->observer = std::move(observer);
    record->resumable = resumable;
    ApplyRetryPolicy(*record);
    return StartWorker(std::move(record));
}

bool FTPClient::FetchNow(const std::string& remote, const std::string& localPath) {
    if (!connected()) return false;
    const auto entry = FTPFileFind(connection_.get()).FindRemoteFile(remote);
    if (!entry) return false;
    const std::uint32_t size = static_cast<std::uint32_t>(entry->size);
    InetHandle file = OpenRemoteFile(connection_.get(), remote);
    if (!file) return false;
    StagedFile staged(Widen(localPath));
    if (!staged.ok()) return false;

    std::vector<char> buffer(kFetchBufferSize);
    std::uint32_t total = 0;
    while (total < size) {
        DWORD read = 0;
        if (!InternetReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read))
            return false;
        if (read == 0) return false;  // the server ended the file early
        if (!staged.Write(buffer.data(), read)) return false;
        total += read;
    }
    return staged.Commit();
}

}  // namespace svt
