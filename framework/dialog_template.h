// Reading and rewriting the font of an extended dialog template (DLGTEMPLATEEX), so that a
// dialog whose face is missing can be made with another one.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace svt {

// The template's font face; empty when it is not an extended template or names no font.
std::wstring TemplateFontFace(std::span<const std::byte> dialogTemplate);

// A copy of the template with `face` as its font face, the rest unchanged; empty when the
// template has no font to replace.
std::vector<std::byte> WithTemplateFontFace(std::span<const std::byte> dialogTemplate,
                                            const std::wstring& face);

}  // namespace svt
