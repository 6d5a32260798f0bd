// SHA-256 throughput of the platform's routes, side by side in one process: CryptoAPI's AES
// provider and CNG, in the chunk sizes the transfer workers write and in large chunks. Prints one
// line per route: MB/s (best of the rounds) and the digest, which must be the same for all.
// With a key, a message and its signature (as the signing tests keep them), it also says whether
// CNG verifies that RSA PKCS #1 v1.5 signature under this platform, with the key imported by
// crypt32 or as a CNG public-key blob.
//   svt-bench-hashing [MB [ROUNDS [KEY.b64 MESSAGE SIGNATURE]]]
#include <windows.h>
#include <bcrypt.h>
#include <wincrypt.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_clock.h"

namespace {

using svt::bench::Now;

// The HTTP worker's and the FTP worker's read sizes, a small one, and large ones.
constexpr std::size_t kChunks[] = {4096, 16 * 1024, 102400, 1024000, 4u << 20, 16u << 20};

// CNG's SHA-256 pseudo-handle; not in every SDK's headers.
const BCRYPT_ALG_HANDLE kSha256PseudoHandle = reinterpret_cast<BCRYPT_ALG_HANDLE>(0x41);

using Digest = std::vector<BYTE>;
// Hashes `total` bytes taken from `data` in calls of `chunk` bytes; empty when the route failed.
using Route = std::function<Digest(const std::vector<char>& data, std::size_t chunk)>;

template <typename Feed>
bool FeedInChunks(const std::vector<char>& data, std::size_t chunk, Feed feed) {
    for (std::size_t at = 0; at < data.size(); at += chunk) {
        const std::size_t part = std::min(chunk, data.size() - at);
        if (!feed(reinterpret_cast<const BYTE*>(data.data() + at), static_cast<ULONG>(part)))
            return false;
    }
    return true;
}

Digest CryptoApiRoute(const std::vector<char>& data, std::size_t chunk) {
    HCRYPTPROV provider = 0;
    HCRYPTHASH hash = 0;
    Digest digest(32);
    DWORD length = 32;
    bool ok =
        CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT) &&
        CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash);
    ok = ok && FeedInChunks(data, chunk, [&](const BYTE* p, ULONG n) {
             return CryptHashData(hash, p, n, 0) != FALSE;
         });
    ok = ok && CryptGetHashParam(hash, HP_HASHVAL, digest.data(), &length, 0);
    if (hash) CryptDestroyHash(hash);
    if (provider) CryptReleaseContext(provider, 0);
    return ok ? digest : Digest{};
}

Digest CngWith(BCRYPT_ALG_HANDLE algorithm, const std::vector<char>& data, std::size_t chunk) {
    BCRYPT_HASH_HANDLE hash = nullptr;
    Digest digest(32);
    bool ok = BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0));
    ok = ok && FeedInChunks(data, chunk, [&](const BYTE* p, ULONG n) {
             return BCRYPT_SUCCESS(BCryptHashData(hash, const_cast<BYTE*>(p), n, 0));
         });
    ok = ok && BCRYPT_SUCCESS(BCryptFinishHash(hash, digest.data(), 32, 0));
    if (hash) BCryptDestroyHash(hash);
    return ok ? digest : Digest{};
}

Digest CngRoute(const std::vector<char>& data, std::size_t chunk) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (!BCRYPT_SUCCESS(
            BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
        return {};
    Digest digest = CngWith(algorithm, data, chunk);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    return digest;
}

Digest CngPseudoHandleRoute(const std::vector<char>& data, std::size_t chunk) {
    return CngWith(kSha256PseudoHandle, data, chunk);
}

// A hash object that a finish resets for the next file instead of being made anew.
Digest CngReusableRoute(const std::vector<char>& data, std::size_t chunk) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr,
                                                    BCRYPT_HASH_REUSABLE_FLAG)))
        return {};
    BCRYPT_HASH_HANDLE hash = nullptr;
    Digest digest(32);
    bool ok = BCRYPT_SUCCESS(
        BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, BCRYPT_HASH_REUSABLE_FLAG));
    ok = ok && FeedInChunks(data, chunk, [&](const BYTE* p, ULONG n) {
             return BCRYPT_SUCCESS(BCryptHashData(hash, const_cast<BYTE*>(p), n, 0));
         });
    ok = ok && BCRYPT_SUCCESS(BCryptFinishHash(hash, digest.data(), 32, 0));
    if (hash) BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    return ok ? digest : Digest{};
}

// crypt32's one-shot hash of a whole buffer (no chunks): what a reader of whole files could use.
Digest Crypt32OneShotRoute(const std::vector<char>& data, std::size_t) {
    Digest digest(32);
    DWORD length = 32;
    const BOOL ok = CryptHashCertificate2(BCRYPT_SHA256_ALGORITHM, 0, nullptr,
                                          reinterpret_cast<const BYTE*>(data.data()),
                                          static_cast<DWORD>(data.size()), digest.data(), &length);
    return ok ? digest : Digest{};
}

std::string Hex(const Digest& digest) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const BYTE b : digest) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex.empty() ? "(route failed)" : hex.substr(0, 16);
}

// This thread's processor time in seconds: what a route costs, whatever else the machine runs.
double ThreadSeconds() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    const auto seconds = [](const FILETIME& t) {
        return static_cast<double>(static_cast<std::uint64_t>(t.dwHighDateTime) << 32 |
                                   t.dwLowDateTime) /
               1e7;
    };
    return seconds(kernel) + seconds(user);
}

struct Run {
    double wall = 0;  // seconds
    double cpu = 0;   // seconds of this thread
};

// One run of the route over the data; nothing when it failed.
std::optional<Run> Measure(const Route& route, const std::vector<char>& data, std::size_t chunk,
                           Digest& digest) {
    const double start = Now(), startCpu = ThreadSeconds();
    digest = route(data, chunk);
    const Run run{Now() - start, ThreadSeconds() - startCpu};
    if (digest.empty()) return std::nullopt;
    return run;
}

std::string ReadBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<BYTE> DecodeBase64(const std::string& text) {
    DWORD size = 0;
    CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64, nullptr,
                         &size, nullptr, nullptr);
    std::vector<BYTE> bytes(size);
    if (!CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64,
                              bytes.data(), &size, nullptr, nullptr))
        return {};
    bytes.resize(size);
    return bytes;
}

// The key through crypt32 straight into CNG.
BCRYPT_KEY_HANDLE KeyThroughCrypt32(CERT_PUBLIC_KEY_INFO* info) {
    BCRYPT_KEY_HANDLE key = nullptr;
    return CryptImportPublicKeyInfoEx2(X509_ASN_ENCODING, info, 0, nullptr, &key) ? key : nullptr;
}

// The key decoded to CryptoAPI's blob (little-endian), turned into CNG's (big-endian) blob.
BCRYPT_KEY_HANDLE KeyThroughCngBlob(CERT_PUBLIC_KEY_INFO* info) {
    BYTE* capi = nullptr;
    DWORD size = 0;
    if (!CryptDecodeObjectEx(X509_ASN_ENCODING, RSA_CSP_PUBLICKEYBLOB, info->PublicKey.pbData,
                             info->PublicKey.cbData, CRYPT_DECODE_ALLOC_FLAG, nullptr, &capi,
                             &size))
        return nullptr;
    const auto* rsa = reinterpret_cast<const RSAPUBKEY*>(capi + sizeof(PUBLICKEYSTRUC));
    const BYTE* modulus = reinterpret_cast<const BYTE*>(rsa + 1);
    const ULONG modulusBytes = rsa->bitlen / 8;
    std::vector<BYTE> exponent;
    for (DWORD e = rsa->pubexp; e != 0; e >>= 8) exponent.insert(exponent.begin(), BYTE(e & 255));
    std::vector<BYTE> blob(sizeof(BCRYPT_RSAKEY_BLOB));
    auto* header = reinterpret_cast<BCRYPT_RSAKEY_BLOB*>(blob.data());
    header->Magic = BCRYPT_RSAPUBLIC_MAGIC;
    header->BitLength = rsa->bitlen;
    header->cbPublicExp = static_cast<ULONG>(exponent.size());
    header->cbModulus = modulusBytes;
    header->cbPrime1 = header->cbPrime2 = 0;
    blob.insert(blob.end(), exponent.begin(), exponent.end());
    for (ULONG i = modulusBytes; i > 0; --i) blob.push_back(modulus[i - 1]);
    LocalFree(capi);
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_KEY_HANDLE key = nullptr;
    if (BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_RSA_ALGORITHM, nullptr, 0))) {
        if (!BCRYPT_SUCCESS(BCryptImportKeyPair(algorithm, nullptr, BCRYPT_RSAPUBLIC_BLOB, &key,
                                                blob.data(), static_cast<ULONG>(blob.size()), 0)))
            key = nullptr;
        BCryptCloseAlgorithmProvider(algorithm, 0);
    }
    return key;
}

// "verifies", "refused" or what failed: BCryptVerifySignature's answer for the message.
std::string CngVerdict(BCRYPT_KEY_HANDLE key, const std::string& message, std::string signature) {
    if (!key) return "key not imported";
    Digest digest = CngRoute(std::vector<char>(message.begin(), message.end()), 1 << 20);
    BCRYPT_PKCS1_PADDING_INFO padding{BCRYPT_SHA256_ALGORITHM};
    const NTSTATUS status =
        BCryptVerifySignature(key, &padding, digest.data(), static_cast<ULONG>(digest.size()),
                              reinterpret_cast<BYTE*>(signature.data()),
                              static_cast<ULONG>(signature.size()), BCRYPT_PAD_PKCS1);
    if (BCRYPT_SUCCESS(status)) return "verifies";
    char text[32];
    std::snprintf(text, sizeof text, "refused (0x%08lx)", static_cast<unsigned long>(status));
    return text;
}

void ProbeCngVerification(const char* keyPath, const char* messagePath, const char* sigPath) {
    const std::vector<BYTE> der = DecodeBase64(ReadBytes(keyPath));
    const std::string message = ReadBytes(messagePath), signature = ReadBytes(sigPath);
    CERT_PUBLIC_KEY_INFO* info = nullptr;
    DWORD size = 0;
    if (der.empty() || !CryptDecodeObjectEx(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO, der.data(),
                                            static_cast<DWORD>(der.size()), CRYPT_DECODE_ALLOC_FLAG,
                                            nullptr, &info, &size)) {
        std::printf("hashing: CNG RSA check: the key cannot be decoded\n");
        return;
    }
    std::string flipped = signature;
    if (!flipped.empty()) flipped[flipped.size() / 2] ^= 1;
    const struct {
        const char* name;
        BCRYPT_KEY_HANDLE key;
    } routes[] = {{"crypt32 CryptImportPublicKeyInfoEx2", KeyThroughCrypt32(info)},
                  {"BCryptImportKeyPair RSAPUBLICBLOB", KeyThroughCngBlob(info)}};
    for (const auto& route : routes) {
        std::printf(
            "hashing: CNG RSA PKCS#1 v1.5 SHA-256, key by %s: signature %s, one bit"
            " flipped %s\n",
            route.name, CngVerdict(route.key, message, signature).c_str(),
            CngVerdict(route.key, message, flipped).c_str());
        if (route.key) BCryptDestroyKey(route.key);
    }
    LocalFree(info);
}

// What a file costs beside its bytes: each of `files` small files hashed from a fresh start.
struct PerFileCase {
    const char* name;
    Digest (*hashOne)(const std::vector<char>& data);
};

Digest CryptoApiNewContext(const std::vector<char>& data) { return CryptoApiRoute(data, 1 << 20); }

Digest CryptoApiSharedContext(const std::vector<char>& data) {
    static HCRYPTPROV provider = 0;
    if (!provider &&
        !CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT))
        return {};
    HCRYPTHASH hash = 0;
    Digest digest(32);
    DWORD length = 32;
    const bool ok = CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash) &&
                    CryptHashData(hash, reinterpret_cast<const BYTE*>(data.data()),
                                  static_cast<DWORD>(data.size()), 0) &&
                    CryptGetHashParam(hash, HP_HASHVAL, digest.data(), &length, 0);
    if (hash) CryptDestroyHash(hash);
    return ok ? digest : Digest{};
}

Digest CngNewProvider(const std::vector<char>& data) { return CngRoute(data, 1 << 20); }

Digest CngPseudoHandle(const std::vector<char>& data) {
    return CngPseudoHandleRoute(data, 1 << 20);
}

void MeasurePerFile(int files, std::size_t fileBytes) {
    const std::vector<char> data(fileBytes, 'x');
    const PerFileCase cases[] = {
        {"CryptoAPI, a context per file", CryptoApiNewContext},
        {"CryptoAPI, one context for all", CryptoApiSharedContext},
        {"CNG, a provider per file", CngNewProvider},
        {"CNG, BCRYPT_SHA256_ALG_HANDLE", CngPseudoHandle},
    };
    for (const PerFileCase& c : cases) {
        c.hashOne(data);  // loads what the route loads
        const double start = Now();
        bool ok = true;
        for (int i = 0; i < files; ++i) ok = !c.hashOne(data).empty() && ok;
        const double perFile = (Now() - start) / files * 1e3;
        std::printf("hashing: %-38s %d files of %zu bytes: %7.3f ms a file%s\n", c.name, files,
                    fileBytes, perFile, ok ? "" : " (route failed)");
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    std::vector<char> data(megabytes << 20);
    std::uint32_t state = 12345;
    for (char& c : data) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);

    struct Case {
        const char* name;
        Route route;
        bool chunked;
    } const cases[] = {
        {"CryptoAPI PROV_RSA_AES CryptHashData", CryptoApiRoute, true},
        {"CNG BCryptOpenAlgorithmProvider", CngRoute, true},
        {"CNG BCRYPT_SHA256_ALG_HANDLE", CngPseudoHandleRoute, true},
        {"CNG BCRYPT_HASH_REUSABLE_FLAG", CngReusableRoute, true},
        {"crypt32 CryptHashCertificate2", Crypt32OneShotRoute, false},
    };
    struct Line {
        const Case* of;
        std::size_t chunk;
        double bestWall = 0;  // MB/s of the fastest run
        double cpu = 0;       // processor seconds of all runs
        bool failed = false;
        Digest digest;
    };
    std::vector<Line> lines;
    for (const Case& c : cases)
        for (const std::size_t chunk : kChunks)
            if (c.chunked || chunk == kChunks[0]) lines.push_back({&c, chunk});
    // Round after round over every route, so that a busy moment of the machine hits them all
    // alike; the best run of each counts.
    for (int round = 0; round < rounds; ++round)
        for (Line& line : lines) {
            const std::optional<Run> run = Measure(line.of->route, data, line.chunk, line.digest);
            if (!run) {
                line.failed = true;
                continue;
            }
            line.bestWall = std::max(line.bestWall, megabytes * 1.048576 / run->wall);
            line.cpu += run->cpu;
        }
    std::printf(
        "hashing: %zu MiB per run, %d interleaved rounds; MB per processor second over"
        " all rounds, MB/s of the fastest run\n",
        megabytes, rounds);
    for (const Line& line : lines) {
        const std::string chunkText = line.of->chunked ? std::to_string(line.chunk) : "whole";
        const double perCpu = line.cpu > 0 ? rounds * megabytes * 1.048576 / line.cpu : 0;
        std::printf("hashing: %-38s chunk %9s  %7.1f MB/cpu-s  %7.1f MB/s  %s\n", line.of->name,
                    chunkText.c_str(), line.failed ? 0 : perCpu, line.failed ? 0 : line.bestWall,
                    line.failed ? "(route failed)" : Hex(line.digest).c_str());
    }
    MeasurePerFile(200, 64 * 1024);
    if (argc > 5) ProbeCngVerification(argv[3], argv[4], argv[5]);
    return 0;
}
