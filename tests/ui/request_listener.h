// A loopback HTTP listener for tests: records the request line of each connection it accepts
// and answers with an empty page.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace svt::test {

class RequestListener {
  public:
    RequestListener();
    ~RequestListener();
    RequestListener(const RequestListener&) = delete;
    RequestListener& operator=(const RequestListener&) = delete;

    // "127.0.0.1:PORT"; empty when the listener could not start.
    std::string host() const;
    // The paths requested so far ("/svtpatch/Notice/rolling3img.html").
    std::vector<std::string> paths() const;

  private:
    void Serve();

    SOCKET socket_ = INVALID_SOCKET;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex lock_;
    std::vector<std::string> paths_;
    std::thread thread_;
};

}  // namespace svt::test
