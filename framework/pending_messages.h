// Letting a window thread's pending messages through while it is busy with a long job.
#pragma once

namespace svt {

// Takes every message waiting in the calling thread's queue and sends it straight to its own
// window with its own parameters (no translation, no dispatch). A quit request is put back and
// ends the delivery, so the thread's message loop still sees it; other messages without a window
// have no one to receive them and are dropped.
void DeliverPendingMessages();

}  // namespace svt
