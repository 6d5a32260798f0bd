// Signing a published tree in the same step as publishing it. The key is loaded before anything
// is written, so an unusable key leaves the old tree in place.
#pragma once

#include <memory>
#include <string>

namespace svt::publish {

class TreeSigner {
  public:
    virtual ~TreeSigner() = default;
    // Writes the signed catalogue of the served folder `served` (svtpatch/sorvanta or the
    // folder about to replace it).
    virtual bool Sign(const std::wstring& served, std::string* log, std::string* error) = 0;
};

// A signer holding the private key of `keyPath`, or null with the reason in `error`.
std::unique_ptr<TreeSigner> LoadTreeSigner(const std::string& keyPath, std::string* error);

}  // namespace svt::publish
