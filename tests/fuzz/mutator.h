// Mutations of valid inputs: bits flipped, bytes replaced, inserted and deleted, slices repeated,
// tokens the parsers care about spliced in, the end cut off.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace svt::fuzz {

class Mutator {
  public:
    explicit Mutator(std::uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}

    // One to four mutations of `input`, never longer than kMaxInput.
    std::string Mutate(std::string input);

    std::uint64_t Next();
    std::size_t Below(std::size_t n) { return n ? static_cast<std::size_t>(Next() % n) : 0; }

    static constexpr std::size_t kMaxInput = 64 * 1024;

  private:
    void MutateOnce(std::string& data);
    std::string SomeBytes();

    std::uint64_t state_;
};

}  // namespace svt::fuzz
