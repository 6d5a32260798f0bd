// Owners for the CryptoAPI handles the signing code uses.
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include "framework/unique_handle.h"

namespace svt {

struct CryptProviderTraits {
    using Handle = HCRYPTPROV;
    static Handle Invalid() { return 0; }
    static bool IsValid(Handle h) { return h != 0; }
    static void Close(Handle h) { CryptReleaseContext(h, 0); }
};
using CryptProvider = UniqueHandle<CryptProviderTraits>;

struct CryptKeyTraits {
    using Handle = HCRYPTKEY;
    static Handle Invalid() { return 0; }
    static bool IsValid(Handle h) { return h != 0; }
    static void Close(Handle h) { CryptDestroyKey(h); }
};
using CryptKey = UniqueHandle<CryptKeyTraits>;

struct CryptHashTraits {
    using Handle = HCRYPTHASH;
    static Handle Invalid() { return 0; }
    static bool IsValid(Handle h) { return h != 0; }
    static void Close(Handle h) { CryptDestroyHash(h); }
};
using CryptHash = UniqueHandle<CryptHashTraits>;

// A verify-only context of the provider that knows RSA and SHA-256.
CryptProvider OpenAesProvider();

// One such context for the whole process, opened at the first call and kept until the end; 0 when
// it cannot be opened. Opening one costs milliseconds under Wine (the provider is loaded anew
// whenever its last context closes), more than hashing a small file.
HCRYPTPROV SharedAesProvider();

}  // namespace svt
