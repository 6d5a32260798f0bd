// Writes a ZIP archive file by file, streaming each file from disk.
//
// Entry names are stored as UTF-8 with the UTF-8 flag (bit 11) and "/" between folders; each
// entry carries its file's modification time (local time, as ZIP keeps it).
#pragma once

#include <string>

namespace svt::publish {

class ZipWriter {
  public:
    ZipWriter() = default;
    ~ZipWriter();  // an archive that was not finished is closed as it stands
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Creates (or replaces) the archive file.
    bool Create(const std::wstring& path, std::string* error);

    // Adds one file as a compressed entry; `entryName` is relative, "\" or "/" between folders.
    bool AddFile(const std::wstring& source, const std::string& entryName, std::string* error);

    // Writes the central directory and closes the file.
    bool Finish(std::string* error);

  private:
    void* zip_ = nullptr;
    std::wstring path_;
};

}  // namespace svt::publish
