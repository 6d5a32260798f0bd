/*
 * Serves one loopback socket on a background thread started by the constructor. Serve records each
 * path under the mutex, and paths() copies the list under the same mutex. The destructor closes
 * the listening socket to stop the thread, then joins it.
 */
#include "tests/ui/request_listener.h"

#include <ws2tcpip.h>

namespace svt::test {

RequestListener::RequestListener() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // sin_port stays 0, so the system picks a free port, which getsockname then reads back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    // Any failure returns before port_ is set, so host() stays empty and no thread runs.
    if (socket_ == INVALID_SOCKET ||
        bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(socket_, 8) != 0 ||
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

RequestListener::~RequestListener() {
    stopping_ = true;
    // The destructor closes the listening socket so the blocked accept fails and Serve returns
    // before the join.
    if (socket_ != INVALID_SOCKET) closesocket(socket_);  // ends the accept
    if (thread_.joinable()) thread_.join();
    WSACleanup();
}

std::string RequestListener::host() const {
    return port_ ? "127.0.0.1:" + std::to_string(port_) : std::string();
}

std::vector<std::string> RequestListener::paths() const {
    std::lock_guard<std::mutex> guard(lock_);
    return paths_;
}

void RequestListener::Serve() {
    while (!stopping_) {
        // Handles one client at a time, reading, recording and answering it before the next
        // accept.
        SOCKET client = accept(socket_, nullptr, nullptr);
        if (client == INVALID_SOCKET) return;
        std::string request;
        char buffer[2048];
        int got = 0;
        // Reads until the blank line ending the headers, or until the peer closes or errors.
        while (request.find("\r\n\r\n") == std::string::npos &&
               (got = recv(client, buffer, sizeof buffer, 0)) > 0)
            request.append(buffer, static_cast<size_t>(got));
        const size_t start = request.find(' ');
        // The path lies between the first two spaces: "GET /a HTTP/1.1" gives "/a". A request
        // without two spaces is answered but not recorded.
        const size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
        if (end != std::string::npos) {
            std::lock_guard<std::mutex> guard(lock_);
            paths_.push_back(request.substr(start + 1, end - start - 1));
        }
        // Content-Length 13 is the length of "<html></html>".
        static const char kAnswer[] =
            "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 13\r\n"
            "Connection: close\r\n\r\n<html></html>";
        // sizeof includes the terminating NUL, which is not sent.
        send(client, kAnswer, sizeof kAnswer - 1, 0);
        closesocket(client);
    }
}

}  // namespace svt::test
