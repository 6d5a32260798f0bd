#include "signing/build_key.h"

namespace svt {

// SVT_PUBLIC_KEY comes from the build: the SVT_PUBLIC_KEY cache variable, or a test key.
std::string_view BuildPublicKey() { return SVT_PUBLIC_KEY; }

}  // namespace svt
