// Removing the stage files that a killed patcher left behind.
//
// StagedFile writes each file as "~svt<process id>-<serial>.tmp" and moves it over its target once
// complete. A process killed meanwhile leaves the stage file for ever. This program stages in the
// game folder's root (unpacks and downloads alike); a target on another volume gets a copy of
// the stage beside it, which a note beside the stage names. Older versions staged beside every
// target, in whatever folder of the game it was.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

namespace svt {

// Whether a file name (without folder) is one StagedFile gives its stage files.
bool IsStageFileName(std::wstring_view name);

// Whether a file name is that of a note beside a stage (see kStageNoteSuffix).
bool IsStageNoteName(std::wstring_view name);

// Deletes the stage files below `folder`, its sub-folders included; folders that are links
// elsewhere are not entered, and no other file is touched. A stage file still open for writing
// cannot be deleted and stays, and so do the stage files of the calling process, which may be
// between their close and their move into place. Returns how many were deleted. Ends between two
// folders once `stop` is set. What older versions left: its cost grows with the game folder.
std::size_t SweepStageFiles(const std::wstring& folder, const std::atomic<bool>* stop = nullptr);

// The same for the game folder's root alone, where this program stages, and for the copies that
// the notes there name (then the notes too): no sub-folder is listed. Its cost does not grow
// with the game.
std::size_t SweepStageRoot(const std::wstring& folder);

}  // namespace svt
