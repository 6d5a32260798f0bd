// The Windows build signs nothing: signing takes OpenSSL, which only the native build carries.
#include "tools/publish/tree_signer.h"

namespace svt::publish {

std::unique_ptr<TreeSigner> LoadTreeSigner(const std::string&, std::string* error) {
    *error = "this build cannot sign; use the native svt-publish (or svt-sign) for --sign";
    return nullptr;
}

}  // namespace svt::publish
