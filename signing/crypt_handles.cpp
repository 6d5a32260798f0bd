#include "signing/crypt_handles.h"

namespace svt {

CryptProvider OpenAesProvider() {
    CryptProvider provider;
    CryptAcquireContextW(provider.put(), nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT);
    return provider;
}

}  // namespace svt
