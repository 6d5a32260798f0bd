/*
 * Finds FTP files on a logged-in control connection and copies them either now, on the calling
 * thread, or through a transfer worker. Connect stores the login in login_ so each worker attempt
 * can open a connection of its own. StartTransfer looks the file up, then packs host, login,
 * current folder, name, listed size and a size-and-time validator into an FtpSource. The worker's
 * opener lambda hands that FtpSource to OpenFtpBody. OpenFtpBody sends REST only when the held
 * bytes match that same listing. FetchNow reads on the client's own connection into a StagedFile
 * until the listed size has arrived.
 */
#include "download/ftp_client.h"

#include <vector>

#include "download/ftp_file_find.h"
#include "framework/staged_file.h"
#include "framework/text.h"

namespace svt {
namespace {

// The same context value goes to every platform call in this file; nothing here tells the calls
// apart by it.
constexpr DWORD_PTR kRequestContext = 1;

// Only the ASCII letters A to Z change, so bytes of multibyte text pass through untouched.
std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Opened in binary type, so the bytes arrive exactly as stored and FetchNow's count can match the
// listed size.
InetHandle OpenRemoteFile(HINTERNET connection, const std::string& name) {
    return InetHandle(FtpOpenFileW(connection, Widen(name).c_str(), GENERIC_READ,
                                   FTP_TRANSFER_TYPE_BINARY, kRequestContext));
}

// FTP has no tags: the listing's size and time stand for the file.
std::string ListingValidator(const FtpEntry& entry) {
    // The listing's FILETIME is joined into one 64-bit number, high half first, so any change in
    // the write time or the size gives a different validator text.
    const std::uint64_t time = (static_cast<std::uint64_t>(entry.lastWrite.dwHighDateTime) << 32) |
                               entry.lastWrite.dwLowDateTime;
    return "listed " + std::to_string(entry.size) + " " + std::to_string(time);
}

// Copied by value into the worker's opener, so every attempt reconnects from these fields alone
// and never touches the client's own connection or its current folder.
struct FtpSource {
    std::wstring host;
    std::uint16_t port = 0;
    std::wstring user;
    std::wstring password;
    std::wstring folder;
    std::wstring name;
    std::uint32_t size = 0;
    std::string validator;
};

// Must be built right after the failing platform call, before any other call can overwrite the
// thread's last error.
BodyOpen FailedOpen() {
    BodyOpen body;
    body.failure = RequestFailure::LastError();
    return body;
}

bool SendCommand(HINTERNET connection, const std::wstring& command) {
    return FtpCommandW(connection, FALSE, FTP_TRANSFER_TYPE_BINARY, command.c_str(),
                       kRequestContext, nullptr) != FALSE;
}

// REST asks the server to start the next RETR at the offset; a server that does not take it
// answers with an error, and the file starts over. The platform sends the command as it is,
// in the connection's current type, and servers refuse a restart in ASCII mode: binary first
// (opening the file sets it once more, which leaves the restart as it is).
bool RestartAt(HINTERNET connection, std::uint32_t offset) {
    return SendCommand(connection, L"TYPE I") &&
           SendCommand(connection, L"REST " + std::to_wstring(offset));
}

// Each call logs in again with an empty user meaning anonymous. It enters the folder recorded at
// start and opens the file on that new connection. On success the record owns both the connection
// and the file handle.
BodyOpen OpenFtpBody(THREADCALLBACK_ARGS& record, const FtpSource& source, const HeldBytes& held) {
    const bool anonymous = source.user.empty();
    InetHandle connection(InternetConnectW(record.session.get(), source.host.c_str(), source.port,
                                           anonymous ? nullptr : source.user.c_str(),
                                           anonymous ? nullptr : source.password.c_str(),
                                           INTERNET_SERVICE_FTP, 0, kRequestContext));
    if (!connection) return FailedOpen();
    if (!FtpSetCurrentDirectoryW(connection.get(), source.folder.c_str())) return FailedOpen();
    BodyOpen body;
    body.fullSize = source.size;
    body.validator = source.validator;
    // Resuming needs a partial held file that matches this listing. Example: 4000 of 10000 bytes
    // held with the same validator and full size 10000 sends REST 4000. A held file of 10000
    // bytes, or one whose listing changed, is read again from byte 0.
    const bool same = held.size > 0 && held.size < source.size &&
                      held.validator == source.validator && held.fullSize == source.size;
    // When the server refuses REST, offset stays 0 and the whole file is read over again.
    if (same && RestartAt(connection.get(), held.size)) {
        body.offset = held.size;
        body.endProvesOffset = true;
    }
    record.remoteFile.reset(FtpOpenFileW(connection.get(), source.name.c_str(), GENERIC_READ,
                                         FTP_TRANSFER_TYPE_BINARY, kRequestContext));
    if (!record.remoteFile) return FailedOpen();
    // The connection is moved into the record only after the file opened. On any earlier return
    // its handle closes as the function leaves.
    record.remoteConnection = std::move(connection);
    return body;
}

// Falls back to the root "/" when the server cannot report its folder. The buffer leaves room for
// a terminator beyond the MAX_PATH characters passed as its length.
std::wstring CurrentFolderOf(HINTERNET connection) {
    wchar_t folder[MAX_PATH + 1] = {};
    DWORD length = MAX_PATH;
    if (!FtpGetCurrentDirectoryW(connection, folder, &length)) return L"/";
    return folder;
}

}  // namespace

bool FTPClient::Connect(const std::string& server, const std::string& user,
                        const std::string& password, std::uint16_t port) {
    if (connected() || !session_) return false;
    // The name is lower-cased before the anonymous test, so "Anonymous" and "ANONYMOUS" also log
    // in anonymously.
    const std::string name = LowerAscii(user);
    const bool anonymous = name == "anonymous";
    const std::wstring wideName = Widen(name);
    const std::wstring widePassword = Widen(password);
    // Flags 0: active mode, the server connects back for every transfer.
    connection_.reset(InternetConnectW(
        session_.get(), Widen(server).c_str(), port, anonymous ? nullptr : wideName.c_str(),
        anonymous ? nullptr : widePassword.c_str(), INTERNET_SERVICE_FTP, 0, kRequestContext));
    // Stored even when the login failed. Every later transfer's worker logs in with exactly these
    // values.
    login_ = {Widen(server), port, anonymous ? std::wstring() : wideName,
              anonymous ? std::wstring() : widePassword};
    return connected();
}

bool FTPClient::SetCurrentFolder(const std::string& folder) {
    if (!connected()) return false;
    return FtpSetCurrentDirectoryW(connection_.get(), Widen(folder).c_str()) != FALSE;
}

bool FTPClient::StartTransfer(const std::string& remote, const std::string& localPath, HWND window,
                              std::shared_ptr<TransferObserver> observer, bool resumable) {
    if (!connected()) return false;
    // The lookup runs on the control connection before any worker exists, so a name that is not
    // listed gives false with nothing started.
    const auto entry = FTPFileFind(connection_.get()).FindRemoteFile(remote);
    if (!entry) return false;
    auto record = NewTransferRecord();
    if (!record) return false;
    // The folder is read now, so a SetCurrentFolder call made after this returns does not move the
    // running transfer.
    FtpSource source{login_.host,
                     login_.port,
                     login_.user,
                     login_.password,
                     CurrentFolderOf(connection_.get()),
                     Widen(remote),
                     static_cast<std::uint32_t>(entry->size),
                     ListingValidator(*entry)};
    record->remote = Narrow(source.folder) + "/" + remote;
    record->localPath = localPath;
    record->window = window;
    record->session = OpenInternetSession();
    // The lambda holds its own copy of source, which keeps it valid for retries after this method
    // has returned.
    record->opener = [source](THREADCALLBACK_ARGS& opening, const HeldBytes& held) {
        return OpenFtpBody(opening, source, held);
    };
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
    // Reads stop once the listed size has arrived; nothing past it is read. Example: 25000 bytes
    // with a 10240-byte buffer take reads of at most 10240 each, adding up to 25000. A listed size
    // of 0 reads nothing and commits an empty file.
    while (total < size) {
        DWORD read = 0;
        if (!InternetReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read))
            return false;
        if (read == 0) return false;  // the server ended the file early
        if (!staged.Write(buffer.data(), read)) return false;
        total += read;
    }
    // Only this commit puts the staged bytes in place of the local file. Any earlier return leaves
    // the previous file as it was.
    return staged.Commit();
}

}  // namespace svt
