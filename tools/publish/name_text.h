// How the client's side sees a file name: folded for matching, and as CP949 bytes in its lists.
#pragma once

#include <string>

namespace svt::publish {

// The upper-case form under which a client's file system matches names.
std::wstring FoldName(const std::string& name);

// UTF-8 to CP949 without substitutions; false when a character has no CP949 form.
bool ToKoreanBytes(const std::string& utf8, std::string* bytes);

}  // namespace svt::publish
