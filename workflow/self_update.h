// Replacing the patcher itself when the manifest names a newer one.
#pragma once

#include "workflow/run_context.h"
#include "workflow/signed_fetch.h"

namespace svt {

class SelfUpdate {
  public:
    SelfUpdate(RunContext& run, SignedFetch& signedFetch) : run_(run), signed_(signedFetch) {}

    // Removes what an earlier replacement left: the parked executable and the archive.
    void RemoveLeftovers();
    // Parks the running executable, fetches and unpacks the new one, records its version, tells
    // the player to start again from the web site and ends the run.
    void UpdatePatcher();

  private:
    RunContext& run_;
    SignedFetch& signed_;
};

}  // namespace svt
