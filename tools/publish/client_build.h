// One complete client build: the files of a version folder, named relative to that folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/publish/name_text.h"

namespace svt::publish {

struct ClientFile {
    std::string name;  // relative, backslash-separated, UTF-8: "DATA\\map\\a.dat"
    std::wstring key;  // the name folded to upper case: equal keys name one file on the client
    std::uint64_t size = 0;
};

struct ClientBuild {
    std::uint32_t version = 0;
    std::wstring folder;            // full path
    std::vector<ClientFile> files;  // ordered by key
};

// Lists every file below `folder` except thumbnail caches (Thumbs.db), ordered by key. Fails with
// `error` when a folder cannot be read or when two names differ only in case (a client could not
// hold both).
bool ScanBuildFolder(const std::wstring& folder, std::vector<ClientFile>* files,
                     std::string* error);

std::wstring PathOf(const ClientBuild& build, const ClientFile& file);

// The file of the build with this name (any case), or null.
const ClientFile* FindFile(const ClientBuild& build, const std::string& name);

}  // namespace svt::publish
