/*
 * Wraps a loaded private key in a TreeSigner, so the publisher can sign the served folder through
 * that interface alone. Loading returns null, leaving the reason that LoadPrivateKey gave in
 * error.
 */
#include "framework/text.h"
#include "tools/publish/tree_signer.h"
#include "tools/sign/key_pair.h"
#include "tools/sign/tree_signing.h"

namespace svt::publish {

namespace {

class OpenSslTreeSigner : public TreeSigner {
  public:
    explicit OpenSslTreeSigner(sign::Pkey key) : key_(std::move(key)) {}

    bool Sign(const std::wstring& served, std::string* log, std::string* error) override {
        const std::string utf8 = Narrow(served);
        // The UTF-8 text is passed as a u8string so the path is read as UTF-8 rather than in the
        // narrow system code page.
        const std::filesystem::path path(std::u8string(utf8.begin(), utf8.end()));
        std::string summary;
        if (!sign::SignServedFolder(key_.get(), path, &summary, error)) return false;
        *log += "  Catalogue.txt, Catalogue.sig: " + summary + "\n";
        return true;
    }

  private:
    sign::Pkey key_;
};

}  // namespace

std::unique_ptr<TreeSigner> LoadTreeSigner(const std::string& keyPath, std::string* error) {
    sign::Pkey key = sign::LoadPrivateKey(keyPath, error);
    if (!key) return nullptr;
    return std::make_unique<OpenSslTreeSigner>(std::move(key));
}

}  // namespace svt::publish
