// Hashes the same bytes with the platform provider's SHA-256 and with the patcher's own (the
// portable and, where the processor has them, the SHA-instruction block function); prints the
// seconds each took, one line each: "<name> <seconds>".
//   svt-bench-sha256.exe MEGABYTES
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "signing/crypt_handles.h"
#include "signing/sha256.h"
#include "signing/sha256_blocks.h"

namespace {

// Both the provider and the patcher's incremental hash are fed in pieces of this size; 256 MB
// gives 262 full pieces and a last piece of 147456 bytes.
constexpr std::size_t kPiece = 1024000;  // a transfer's chunk

// One call is timed on the steady clock, including any set-up inside the callable: the provider is
// opened and its hash created within the measured time.
template <typename Hash>
double Seconds(Hash hash) {
    const auto start = std::chrono::steady_clock::now();
    hash();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool ProviderHash(const std::vector<std::uint8_t>& bytes) {
    const svt::CryptProvider provider = svt::OpenAesProvider();
    svt::CryptHash hash;
    // A provider or hash that cannot be created makes wmain exit with 1 before any other way is
    // timed.
    if (!provider || !CryptCreateHash(provider.get(), CALG_SHA_256, 0, 0, hash.put())) return false;
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
        const DWORD size = static_cast<DWORD>(std::min(kPiece, bytes.size() - at));
        if (!CryptHashData(hash.get(), bytes.data() + at, size, 0)) return false;
    }
    return true;
}

// Only whole 64-byte blocks are processed (size / 64), so the raw block function is timed without
// padding or a final digest.
void BlockHash(svt::Sha256BlockFunction blocks, const std::vector<std::uint8_t>& bytes) {
    svt::Sha256State state = {};
    blocks(state, bytes.data(), bytes.size() / 64);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Without an argument, 256 MB are hashed; a non-numeric argument gives 0 and an empty buffer.
    const std::size_t megabytes = argc > 1 ? std::wcstoul(argv[1], nullptr, 10) : 256;
    // Shifting by 20 turns megabytes into bytes: 4 gives 4194304, always a whole number of 64-byte
    // blocks.
    std::vector<std::uint8_t> bytes(megabytes << 20);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 131 + (i >> 12));
    bool ok = true;
    std::printf("provider %.3f\n", Seconds([&] { ok = ProviderHash(bytes); }));
    if (!ok) return 1;
    std::printf("portable %.3f\n", Seconds([&] { BlockHash(&svt::Sha256BlocksPortable, bytes); }));
    // The SHA-instruction line is printed only on processors that have those instructions.
    if (svt::ProcessorHasShaInstructions())
        std::printf("instructions %.3f\n",
                    Seconds([&] { BlockHash(&svt::Sha256BlocksShaInstructions, bytes); }));
    svt::Sha256 hash;
    // Unlike the block-function lines, this time includes Finish, i.e. the padding and the last
    // block.
    std::printf("patcher %.3f\n", Seconds([&] {
                    for (std::size_t at = 0; at < bytes.size(); at += kPiece)
                        hash.Update(bytes.data() + at, std::min(kPiece, bytes.size() - at));
                    hash.Finish();
                }));
    return 0;
}
