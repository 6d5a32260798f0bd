// Removing the stage files that a killed patcher left behind.
//
// StagedFile writes each file as "~svt<process id>-<serial>.tmp" beside its target (an unpack: in
// the game folder) and moves it over the target once complete. A process killed meanwhile leaves
// the stage file for ever, in whatever folder of the game it was writing to.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace svt {

// Whether a file name (without folder) is one StagedFile gives its stage files.
bool IsStageFileName(std::wstring_view name);

// Deletes the stage files below `folder`, its sub-folders included; folders that are links
// elsewhere are not entered, and no other file is touched. A stage file still open for writing
// cannot be deleted and stays, and so do the stage files of the calling process, which may be
// between their close and their move into place. Returns how many were deleted. Meant for the start
// of a run, before anything of ours is written.
std::size_t SweepStageFiles(const std::wstring& folder);

}  // namespace svt
