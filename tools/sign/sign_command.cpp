/*
 * Reads the signing tool's arguments and runs one of two jobs. SignMain accepts only exact shapes:
 * help alone, --new-key with a path, or --key with a key path and an output folder; anything else
 * puts the usage text on `err`. NewKey makes a key pair and prints the public key. SignTree loads
 * the key, signs the served folder below OUTPUT and reports the catalogue path.
 */
#include "tools/sign/sign_command.h"

#include <filesystem>

#include "tools/sign/key_pair.h"
#include "tools/sign/tree_catalogue.h"
#include "tools/sign/tree_signing.h"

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
    std::string error, summary;
    const Pkey key = LoadPrivateKey(keyPath, &error);
    // A load failure short-circuits, so signing runs only with a key. Both failures share one
    // message, with the reason taken from `error`.
    if (!key || !SignServedFolder(key.get(), ServedFolder(output), &summary, &error)) {
        *err += "svt-sign: " + error + "; nothing was written\n";
        return 1;
    }
    *out += summary + ": " + (ServedFolder(output) / kCatalogueName).string() + "\n";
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
