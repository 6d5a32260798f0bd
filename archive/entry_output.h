// Where an archive entry's bytes go while it is being written.
//
// A file that does not exist yet is written in place and removed again if the entry fails its
// check: nothing good can be lost, and it saves the stage file's create and move, the dearest
// calls per file under Wine. An existing file is written to a stage file and replaced only once
// the whole entry checked out. The stage goes into a folder the caller chooses (the unpacking
// root): Wine looks up a name that does not exist yet by reading its whole folder, which in a
// folder of a few hundred files cost more than writing the file.
#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>

#include "framework/staged_file.h"
#include "framework/unique_handle.h"

namespace svt {

class EntryOutput {
  public:
    // Opens the target itself when nothing stands at its path, otherwise a stage file in
    // `stageFolder` (the target's own folder when empty). The target's folder must exist.
    EntryOutput(std::wstring target, const std::wstring& stageFolder);
    // An output that was not committed leaves nothing behind: a new target is removed, a stage
    // is removed and the existing target stays as it was.
    ~EntryOutput();
    EntryOutput(const EntryOutput&) = delete;
    EntryOutput& operator=(const EntryOutput&) = delete;

    bool ok() const;
    bool Write(const void* data, std::size_t size);
    // Gives the file its modification time (when given) through the open handle and closes it;
    // a staged file then replaces the target.
    bool Commit(const FILETIME* modified);

  private:
    std::wstring target_;
    FileHandle inPlace_;
    std::optional<StagedFile> staged_;
    bool committed_ = false;
};

}  // namespace svt
