// The publishing tool as a function: arguments in, exit code and texts out.
#pragma once

#include <string>
#include <vector>

namespace svt::publish {

// `args` are the arguments after the program name, UTF-8. Returns the exit code: 0 published
// (or help shown), 1 refused or failed, 2 a usage error.
int PublishMain(const std::vector<std::string>& args, std::string* out, std::string* err);

}  // namespace svt::publish
