#include "tools/sign/sign_command.h"

#include <filesystem>
#include <fstream>

#include "tools/sign/key_pair.h"
#include "tools/sign/tree_catalogue.h"

namespace svt::sign {

namespace fs = std::filesystem;

namespace {

constexpr char kUsage[] =
    "usage: svt-sign --new-key KEYFILE\n"
    "       svt-sign --key KEYFILE OUTPUT\n"
    "\n"
    "--new-key   makes a key pair: the private key goes to KEYFILE (which must not exist yet),\n"
    "            the public key is printed for the patcher's build (-DSVT_PUBLIC_KEY=...)\n"
    "--key       signs the patch set that svt-publish wrote into OUTPUT: writes\n"
    "            svtpatch/sorvanta/Catalogue.txt (path, size and SHA-256 of every file there)\n"
    "            and its signature Catalogue.sig\n";

bool WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    return static_cast<bool>(file);
}

// Both files are written under other names first and then renamed, so a failure leaves the old
// pair (or none) in place.
bool WriteCataloguePair(const fs::path& served, const std::string& text,
                        const std::string& signature, std::string* err) {
    const fs::path textPath = served / kCatalogueName,
                   signaturePath = served / kCatalogueSignatureName;
    const fs::path textNew = textPath.string() + ".new",
                   signatureNew = signaturePath.string() + ".new";
    std::error_code failure;
    if (WriteFile(textNew, text) && WriteFile(signatureNew, signature)) {
        fs::rename(textNew, textPath, failure);
        if (!failure) fs::rename(signatureNew, signaturePath, failure);
        if (!failure) return true;
    }
    fs::remove(textNew, failure);
    fs::remove(signatureNew, failure);
    *err += "svt-sign: cannot write the catalogue into " + served.string() + "\n";
    return false;
}

int NewKey(const std::string& path, std::string* out, std::string* err) {
    std::string publicKey, error;
    if (!MakeKeyPair(path, &publicKey, &error)) {
        *err += "svt-sign: " + error + "\n";
        return 1;
    }
    *out += "private key written to " + path + " (keep it secret; it signs every patch set)\n";
    *out += "public key for the patcher's build:\n" + publicKey + "\n";
    return 0;
}

int SignTree(const std::string& keyPath, const fs::path& output, std::string* out,
             std::string* err) {
    std::string error;
    const Pkey key = LoadPrivateKey(keyPath, &error);
    Catalogue catalogue;
    const fs::path served = ServedFolder(output);
    if (!key || !CatalogueOfTree(served, &catalogue, &error)) {
        *err += "svt-sign: " + error + "; nothing was written\n";
        return 1;
    }
    const std::string text = FormatCatalogue(catalogue);
    const std::string signature = SignBytes(key.get(), text);
    if (signature.empty()) {
        *err += "svt-sign: cannot sign with the key of " + keyPath + "; nothing was written\n";
        return 1;
    }
    if (!WriteCataloguePair(served, text, signature, err)) return 1;
    *out += "signed " + std::to_string(catalogue.files.size()) + " files of version " +
            std::to_string(catalogue.version) + ": " + (served / kCatalogueName).string() + "\n";
    *out += "public key: " + PublicKeyText(key.get()) + "\n";
    return 0;
}

}  // namespace

int SignMain(const std::vector<std::string>& args, std::string* out, std::string* err) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        *out += kUsage;
        return 0;
    }
    if (args.size() == 2 && args[0] == "--new-key") return NewKey(args[1], out, err);
    if (args.size() == 3 && args[0] == "--key") return SignTree(args[1], args[2], out, err);
    *err += kUsage;
    return 2;
}

}  // namespace svt::sign
