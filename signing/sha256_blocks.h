// The SHA-256 compression function over whole 64-byte blocks. The platform's provider hashes
// at about 120 MB/s under Wine, slower than a patch arrives; the processor's SHA instructions,
// where it has them, hash ten times as fast.
#pragma once

#include <cstddef>
#include <cstdint>

namespace svt {

using Sha256State = std::uint32_t[8];
using Sha256BlockFunction = void (*)(Sha256State& state, const std::uint8_t* data,
                                     std::size_t blocks);

// Plain C++: runs on every processor.
void Sha256BlocksPortable(Sha256State& state, const std::uint8_t* data, std::size_t blocks);
// Only where ProcessorHasShaInstructions().
void Sha256BlocksShaInstructions(Sha256State& state, const std::uint8_t* data, std::size_t blocks);
bool ProcessorHasShaInstructions();

// The fastest of the two this processor runs.
Sha256BlockFunction FastestSha256Blocks();

}  // namespace svt
