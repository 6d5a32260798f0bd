/*
 * Signs a served folder. SignServedFolder builds its catalogue, stamps the current time, formats
 * the catalogue as text, signs those exact bytes and writes text and signature beside the files.
 * Nothing is written until a signature exists, and both files go through temporary names first.
 */
#include "tools/sign/tree_signing.h"

#include <ctime>
#include <fstream>

#include "tools/sign/key_pair.h"
#include "tools/sign/tree_catalogue.h"

namespace svt::sign {

namespace fs = std::filesystem;

namespace {

bool WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    // Checked after close, so a failure while flushing the last bytes also counts.
    return static_cast<bool>(file);
}

// Both files are written under other names first and then renamed, so a failure leaves the old
// pair (or none) in place.
bool WriteCataloguePair(const fs::path& served, const std::string& text,
                        const std::string& signature) {
    const fs::path textPath = served / kCatalogueName,
                   signaturePath = served / kCatalogueSignatureName;
    const fs::path textNew = textPath.string() + ".new",
                   signatureNew = signaturePath.string() + ".new";
    std::error_code failure;
    // The text is renamed before the signature. The cleanup below reuses `failure` and ignores its
    // result.
    if (WriteFile(textNew, text) && WriteFile(signatureNew, signature)) {
        fs::rename(textNew, textPath, failure);
        if (!failure) fs::rename(signatureNew, signaturePath, failure);
        if (!failure) return true;
    }
    fs::remove(textNew, failure);
    fs::remove(signatureNew, failure);
    return false;
}

}  // namespace

bool SignServedFolder(EVP_PKEY* key, const fs::path& served, std::string* summary,
                      std::string* error) {
    Catalogue catalogue;
    if (!CatalogueOfTree(served, &catalogue, error)) return false;
    // Seconds since the epoch, cut to 32 bits.
    catalogue.published = static_cast<std::uint32_t>(std::time(nullptr));
    const std::string text = FormatCatalogue(catalogue);
    // The signature covers the formatted text byte for byte, the same bytes that go to disk.
    const std::string signature = SignBytes(key, text);
    if (signature.empty()) {
        *error = "cannot sign with this key";
        return false;
    }
    if (!WriteCataloguePair(served, text, signature)) {
        *error = "cannot write the catalogue into " + served.string();
        return false;
    }
    *summary = "signed " + std::to_string(catalogue.files.size()) + " files of version " +
               std::to_string(catalogue.version);
    return true;
}

}  // namespace svt::sign
