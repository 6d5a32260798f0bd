#include "signing/crypt_handles.h"

namespace svt {

CryptProvider OpenAesProvider() {
    CryptProvider provider;
    CryptAcquireContextW(provider.put(), nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT);
    return provider;
}

HCRYPTPROV SharedAesProvider() {
    // Made once, whichever thread asks first; its hashes may be used on any thread.
    static const CryptProvider shared = OpenAesProvider();
    return shared.get();
}

}  // namespace svt
