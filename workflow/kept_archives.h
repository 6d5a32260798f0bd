// Patch archives that arrived whole stay in the game folder's root until a run applies them, and
// so do the partial transfers of the ones that did not: the next run uses them instead of
// fetching them again. What no plan can use any more is removed here.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>

namespace svt {

// "SORVANTA" followed by five digits and ".zip": the name of a patch archive.
bool IsPatchArchiveName(std::wstring_view name);

// Deletes, in the root of `gameFolder` only, the patch archives whose name is not in `planned`
// and the partial transfers whose remote name is not in it. Returns how many files went.
std::size_t SweepUnplannedFiles(const std::wstring& gameFolder,
                                const std::set<std::string>& planned);

}  // namespace svt
