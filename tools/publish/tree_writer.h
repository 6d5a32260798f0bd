// Writes a prepared publish into the web root.
//
// The folder svtpatch\sorvanta is built beside its old version and swapped in at the end, so a
// failed publish leaves the old tree in place and clients never see half of a new one. The
// news pages in svtpatch\Notice are written over; other files there stay.
#pragma once

#include <string>

#include "tools/publish/publish_plan.h"
#include "tools/publish/tree_signer.h"

namespace svt::publish {

// Lines for the operator about what was written go to `log`. With a `signer`, the new folder is
// signed before it is swapped in, so the served tree never goes without its catalogue.
bool WritePublishedTree(const PublishPlan& plan, const std::wstring& output, TreeSigner* signer,
                        std::string* log, std::string* error);

}  // namespace svt::publish
