// The folder of the running executable.
#pragma once

#include <string>
#include <string_view>

namespace svt {

// The executable's full path cut before its last backslash (UTF-8). Paths of any length and
// with Korean folder names come out whole: the name is read as UTF-16, where no part of a
// character can pass for a backslash.
std::string GetModuleDirectory();

// `path` cut before its last backslash; a path without one is returned whole.
std::wstring DirectoryOfPath(std::wstring_view path);

}  // namespace svt
