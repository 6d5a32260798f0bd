/*
 * Builds the CP949 text of PackageInfo.txt. Each entry becomes a name, size and version line, but
 * only after checks that the patcher's reader can carry it. The whole list is a header line
 * followed by one CRLF-ended line per entry.
 */
#include "tools/publish/package_list.h"

#include "framework/text.h"

namespace svt::publish {

std::string ListName(const std::string& relativeName) {
    // Example: "DATA/map.dat" becomes "\DATA\map.dat"; forward slashes are turned into backslashes
    // too.
    std::string name = "\\" + relativeName;
    for (char& c : name) {
        if (c == '/') c = '\\';
    }
    return name;
}

bool FormatListLine(const ListEntry& entry, std::string* line, std::string* error) {
    const std::string name = ListName(entry.name);
    const std::string shown = "'" + entry.name + "'";
    // Commas separate the fields and CR or LF ends a line, so either one inside a name would split
    // the line when it is read back.
    if (name.find_first_of(",\r\n") != std::string::npos) {
        *error = "the file name " + shown +
                 " holds a comma or a line break, which the file check list cannot carry";
        return false;
    }
    std::string bytes;
    if (!ToKoreanBytes(name, &bytes)) {
        *error = "the file name " + shown +
                 " has characters outside the Korean code page (CP949) of the file check list";
        return false;
    }
    if (entry.size > 0xFFFFFFFFull) {
        *error =
            "the file " + shown + " is 4 GiB or larger; the file check list holds 32-bit sizes";
        return false;
    }
    *line = bytes + "," + std::to_string(entry.size) + "," + std::to_string(entry.version);
    // The length is counted in CP949 bytes after conversion, since that is what the reader counts.
    if (line->size() > kMaxListLineBytes) {
        *error = "the file name " + shown + " is too long for the file check list (a line holds " +
                 std::to_string(kMaxListLineBytes) + " bytes at most)";
        return false;
    }
    return true;
}

bool FormatPackageList(std::uint32_t serverVersion, std::uint32_t checkVersion,
                       const std::vector<ListEntry>& entries, std::string* bytes,
                       std::string* error) {
    std::string text = std::to_string(serverVersion) + "," + std::to_string(checkVersion) + "\r\n";
    for (const ListEntry& entry : entries) {
        std::string line;
        // One entry the list cannot carry refuses the whole list, and *bytes is left untouched.
        if (!FormatListLine(entry, &line, error)) return false;
        text += line + "\r\n";
    }
    *bytes = std::move(text);
    return true;
}

}  // namespace svt::publish
