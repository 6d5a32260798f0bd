/*
 * Turns a valid input into a fuzz case by applying one to four random edits. A xorshift64*
 * generator drives every choice, and its 64-bit state is the only thing carried between calls, so
 * a given seed always replays the same mutations. Mutate picks the number of passes and MutateOnce
 * picks one of seven edits and a position. SomeBytes supplies the spliced bytes: half the time a
 * token from kTokens, otherwise one to eight random bytes. The length cap is applied once, after
 * all passes.
 */
#include "tests/fuzz/mutator.h"

#include <algorithm>
#include <iterator>

namespace svt::fuzz {

namespace {

// Bytes and words at which the parsers make their decisions.
const std::string kTokens[] = {"..",
                               "\\",
                               "/",
                               ".",
                               ":",
                               ",",
                               "\r\n",
                               "\n",
                               "=",
                               "[",
                               "]",
                               "TRUE",
                               "999",
                               "1000",
                               "70000",
                               "4294967295",
                               "-1",
                               "0",
                               " ",
                               "CON",
                               "nul.txt",
                               "COM1",
                               "PK\x03\x04",
                               "PK\x01\x02",
                               "PK\x05\x06",
                               std::string(1, '\0'),
                               "\xFF\xFF\xFF\xFF",
                               "@KEP",
                               "[VERSION]",
                               "MINORVERSION=",
                               "EXISTENCE=",
                               "\xB0\xA1"};

}  // namespace

// The three xor-shifts map zero to zero and any non-zero state to a non-zero one, which is why the
// constructor never stores a zero seed.
std::uint64_t Mutator::Next() {
    // xorshift64*
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    // Only the returned value is multiplied; state_ keeps the shifted value for the next call.
    return state_ * 0x2545F4914F6CDD1Dull;
}

std::string Mutator::SomeBytes() {
    if (Below(2) == 0) return kTokens[Below(std::size(kTokens))];
    // Holds 1 to 8 bytes, each the low 8 bits of a fresh Next() value.
    std::string bytes(1 + Below(8), '\0');
    for (char& c : bytes) c = static_cast<char>(Next());
    return bytes;
}

void Mutator::MutateOnce(std::string& data) {
    // at ranges over 0..size inclusive, so an insertion can land after the last byte; at == size
    // turns delete, cut and repeat into no-ops.
    const std::size_t at = Below(data.size() + 1);
    switch (Below(7)) {
        case 0:  // flip a bit
            if (!data.empty()) data[Below(data.size())] ^= static_cast<char>(1 << Below(8));
            break;
        case 1:  // replace bytes
            if (!data.empty()) {
                const std::string bytes = SomeBytes();
                // The count is the new bytes' length, but replace clamps it to what remains, so
                // the string can grow: size 3, position 2, 4 bytes replaces 1 byte and leaves 6.
                data.replace(Below(data.size()), bytes.size(), bytes);
            }
            break;
        case 2:  // insert bytes
            data.insert(at, SomeBytes());
            break;
        case 3:  // delete a slice
            data.erase(at, 1 + Below(16));
            break;
        case 4:  // cut the end off
            data.resize(at);
            break;
        case 5: {  // repeat a slice
            // The slice is copied first, so all n insertions at the same spot use the original
            // bytes and leave n + 1 copies in a row; at == size gives an empty slice.
            const std::string slice = data.substr(at, 1 + Below(32));
            for (std::size_t n = 1 + Below(8); n > 0; --n) data.insert(at, slice);
            break;
        }
        default:  // a byte set to an edge value
            if (!data.empty()) {
                static const char kEdges[] = {0, 1, 0x7F, static_cast<char>(0x80),
                                              static_cast<char>(0xFF)};
                data[Below(data.size())] = kEdges[Below(std::size(kEdges))];
            }
            break;
    }
}

std::string Mutator::Mutate(std::string input) {
    for (std::size_t n = 1 + Below(4); n > 0; --n) MutateOnce(input);
    // A single pass can exceed kMaxInput (a repeat adds up to 32 × 8 = 256 bytes), so the tail is
    // cut only here.
    if (input.size() > kMaxInput) input.resize(kMaxInput);
    return input;
}

}  // namespace svt::fuzz
