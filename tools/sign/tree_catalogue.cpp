/*
 * Builds the catalogue of a served folder: its client version plus the size and SHA-256 of each
 * regular file. CatalogueOfTree reads Update.ini through ReadText and ManifestVersion. It then
 * walks the folder and hashes each file except the catalogue pair with HashFile, keying entries by
 * their path relative to the folder, with forward slashes.
 */
#include "tools/sign/tree_catalogue.h"

#include <openssl/evp.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "tools/sign/openssl_owners.h"

namespace svt::sign {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kReadChunk = 1 << 20;

bool HashFile(const fs::path& path, CatalogueEntry* entry) {
    std::ifstream file(path, std::ios::binary);
    MdContext context(EVP_MD_CTX_new());
    if (!file || !context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return false;
    std::vector<char> buffer(kReadChunk);
    entry->size = 0;
    // The loop ends when a read comes up short. That read still counted its bytes through gcount,
    // and the eof check below tells a clean end apart from a read error.
    while (file) {
        file.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::size_t got = static_cast<std::size_t>(file.gcount());
        if (got > 0 && EVP_DigestUpdate(context.get(), buffer.data(), got) != 1) return false;
        entry->size += got;
    }
    if (!file.eof()) return false;
    unsigned int length = 0;
    return EVP_DigestFinal_ex(context.get(), entry->sha256.data(), &length) == 1 &&
           length == entry->sha256.size();
}

std::optional<std::uint32_t> Number(const std::string& text) {
    // Six digits at most keep stoul from overflowing and keep the major * 1000 product within 32
    // bits.
    if (text.empty() || text.size() > 6 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return static_cast<std::uint32_t>(std::stoul(text));
}

std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool IsCatalogueFile(const fs::path& relative) {
    return relative == kCatalogueName || relative == kCatalogueSignatureName;
}

}  // namespace

fs::path ServedFolder(const fs::path& output) { return output / "svtpatch" / "sorvanta"; }

std::optional<std::uint32_t> ManifestVersion(const std::string& manifest) {
    std::istringstream lines(manifest);
    std::string line, section;
    std::optional<std::uint32_t> major, minor;
    while (std::getline(lines, line)) {
        // Drops the carriage return of CRLF files. Keys are matched exactly, so "MAJORVERSION = 6"
        // is not read.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') section = line;
        if (section != "[VERSION]") continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
        if (key == "MAJORVERSION") major = Number(value);
        if (key == "MINORVERSION") minor = Number(value);
    }
    // MAJORVERSION=6 and MINORVERSION=1 give 6001. A minor above 999 would spill into the major
    // part and is refused. A key given twice keeps its last value.
    if (!major || !minor || *minor > 999) return std::nullopt;
    return *major * 1000 + *minor;
}

bool CatalogueOfTree(const fs::path& served, Catalogue* catalogue, std::string* error) {
    // A missing Update.ini reads as empty text, which yields no version and stops the catalogue
    // here.
    const std::optional<std::uint32_t> version = ManifestVersion(ReadText(served / "Update.ini"));
    if (!version) {
        *error = "no published patch set in " + served.string() + " (no readable Update.ini)";
        return false;
    }
    catalogue->version = *version;
    std::error_code failure;
    for (fs::recursive_directory_iterator it(served, failure), end; !failure && it != end;
         it.increment(failure)) {
        if (!it->is_regular_file()) continue;
        const fs::path relative = it->path().lexically_relative(served);
        // Only the top-level catalogue files are skipped, so signing again does not list the
        // previous catalogue or signature.
        if (IsCatalogueFile(relative)) continue;
        CatalogueEntry entry;
        if (!HashFile(it->path(), &entry)) {
            *error = "cannot read " + it->path().string();
            return false;
        }
        catalogue->files[relative.generic_string()] = entry;
    }
    if (failure) {
        *error = "cannot read the folder " + served.string() + ": " + failure.message();
        return false;
    }
    return true;
}

}  // namespace svt::sign
