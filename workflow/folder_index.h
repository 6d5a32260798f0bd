// What stands in the folders below the current directory, each folder listed once. The file
// check asks about every listed name: under Wine a name that does not exist is looked for by
// reading its whole folder (and hashing each entry's short name), so asking name by name, and
// making missing files one by one in a folder that grows, costs the square of the list's length.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "framework/relative_path.h"
#include "workflow/local_files.h"

namespace svt {

class FolderIndex {
  public:
    // Below the current directory as it is now.
    FolderIndex();

    // What stands at the path, found case-insensitively as the file system does; nothing when it
    // does not exist (or its folder cannot be listed).
    std::optional<LocalItem> Find(const RelativePath& path);

    // Makes the file exist and be empty, its folders created; an empty file is left as it is.
    // False when it cannot be written.
    bool MakeEmpty(const RelativePath& path);

  private:
    struct Folder {
        bool listed = false;
        bool exists = false;
        // The folder as a path that is taken exactly as written, for making new files in it
        // without a search of the folder; empty where the system offers none.
        std::wstring exactPath;
        std::unordered_map<std::wstring, LocalItem> items;  // by upper-case name
    };
    Folder& FolderOf(const std::wstring& relativeFolder);
    void List(Folder& folder, const std::wstring& relativeFolder);
    std::wstring FullPath(const std::wstring& relative) const;

    std::wstring root_;
    std::unordered_map<std::wstring, Folder> folders_;  // by upper-case relative path
};

}  // namespace svt
