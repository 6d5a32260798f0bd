// Signed patch sets for in-process runs: this test program is built with a key of its own (empty
// unless a case sets it, so every other run takes unsigned sets), and a case signs the catalogue
// of what it published with the private half, made anew in each process.
#pragma once

#include <string>
#include <string_view>

namespace svt::test {

// The key the runs of this process check patch sets with; empty: unsigned sets.
void SetBuildPublicKey(std::string base64);

class TestSigner {
  public:
    // A fresh RSA key pair; ok() is false when the provider could not make one.
    TestSigner();
    bool ok() const { return !publicKey_.empty(); }
    // The public half as the build carries it: base64 of a DER SubjectPublicKeyInfo.
    const std::string& publicKey() const { return publicKey_; }
    // The PKCS #1 v1.5 signature over SHA-256 of `text`, most significant byte first, as the
    // publishing side writes it; empty on failure.
    std::string Sign(std::string_view text) const;

  private:
    std::string publicKey_;
};

}  // namespace svt::test
