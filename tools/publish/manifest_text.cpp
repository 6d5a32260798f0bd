/*
 * Builds the Update.ini text and the archive names from a version number or a ManifestValues,
 * splitting a version into major = version / 1000 and minor = version % 1000.
 */
#include "tools/publish/manifest_text.h"

#include <cstdio>

namespace svt::publish {

namespace {

std::string Line(const std::string& key, const std::string& value) {
    return key + "=" + value + "\r\n";
}

std::string SectionName(std::uint32_t version) {
    char text[16];
    std::snprintf(text, sizeof text, "%05u", version);
    return text;
}

}  // namespace

std::string ArchiveName(std::uint32_t version) {
    char text[32];
    // Version 12034 gives SORVANTA12034.zip; a major above 99 prints more than two digits.
    std::snprintf(text, sizeof text, "SORVANTA%02u%03u.zip", version / 1000, version % 1000);
    return text;
}

std::string FormatManifest(const ManifestValues& values) {
    std::string text = "[VERSION]\r\n";
    text += Line("MAJORVERSION", std::to_string(values.serverVersion / 1000));
    text += Line("MINORVERSION", std::to_string(values.serverVersion % 1000));
    text += Line("CHECKVERSION", std::to_string(values.checkVersion));
    text += Line("PATCHERVERSION", std::to_string(values.patcherVersion));
    text += Line("GAMECODE", values.gameCode);
    text += Line("EXE_SIZE", std::to_string(values.exeSize));
    // archiveVersions is written in the order given, one section each.
    for (const std::uint32_t version : values.archiveVersions) {
        // The section name is the full version padded to five digits, e.g. 7 becomes [00007].
        text += "\r\n[" + SectionName(version) + "]\r\n";
        text += Line("EXISTENCE", "TRUE");
    }
    return text;
}

}  // namespace svt::publish
