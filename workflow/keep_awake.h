// Asks the system not to sleep while the run fetches or applies, and lets it sleep again after.
// The request belongs to the thread that made it: the owner lives and acts on the window's thread.
#pragma once

namespace svt {

class KeepAwake {
  public:
    KeepAwake() = default;
    // A run that ends in any way lets the system sleep again.
    ~KeepAwake() { Release(); }
    KeepAwake(const KeepAwake&) = delete;
    KeepAwake& operator=(const KeepAwake&) = delete;

    // Holds the request while `wanted`, releases it otherwise; asks the system only on a change.
    void Want(bool wanted);
    void Release() { Want(false); }
    bool held() const { return held_; }

  private:
    bool held_ = false;
};

}  // namespace svt
