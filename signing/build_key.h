// The public key the patcher checks patch sets with, fixed when the program is built; empty when
// the build takes unsigned patch sets.
#pragma once

#include <string_view>

namespace svt {

std::string_view BuildPublicKey();

}  // namespace svt
