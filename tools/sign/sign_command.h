// The signing tool as a function: arguments in, exit code and texts out.
#pragma once

#include <string>
#include <vector>

namespace svt::sign {

// `args` are the arguments after the program name. Returns 0 done (or help shown), 1 refused or
// failed, 2 a usage error.
int SignMain(const std::vector<std::string>& args, std::string* out, std::string* err);

}  // namespace svt::sign
