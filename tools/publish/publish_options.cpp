/*
 * Parses the publishing tool's arguments into PublishOptions. Each argument is tried against the
 * options that take a value, in either the "--name value" or the "--name=value" form, and its
 * value is checked and stored. What is left and does not start with "--" is the single input
 * folder. A help flag stops parsing at once, and the arguments after it are ignored.
 */
#include "tools/publish/publish_options.h"

#include <algorithm>

#include "framework/text.h"

namespace svt::publish {

namespace {

constexpr size_t kMaxGameCode = 31;

bool ParseNumber(const std::string& text, std::uint32_t* value) {
    // More than ten digits can never fit in 32 bits, and this bound keeps stoull away from values
    // it would reject by throwing. An empty text, a sign, a blank or a letter is refused.
    if (text.empty() || text.size() > 10) return false;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const unsigned long long n = std::stoull(text);
    // Example: "4294967295" is accepted; "4294967296" also has ten digits but exceeds 0xFFFFFFFF,
    // so it is refused.
    if (n > 0xFFFFFFFFull) return false;
    *value = static_cast<std::uint32_t>(n);
    return true;
}

bool IsFitGameCode(const std::string& code) {
    if (code.size() > kMaxGameCode) return false;
    // An empty code passes both checks. Blanks inside the code are allowed; only leading or
    // trailing blanks are refused.
    if (!code.empty() && (code.front() == ' ' || code.back() == ' ')) return false;
    // Only 0x20 through 0x7E are allowed, which excludes control characters and every byte of a
    // multi-byte UTF-8 character.
    return std::all_of(code.begin(), code.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

enum class Match { kOther, kValue, kMissingValue };

// "--name value" or "--name=value".
Match TakeValue(const std::string& name, const std::vector<std::string>& args, size_t* i,
                std::string* value) {
    const std::string& arg = args[*i];
    // rfind at position 0 is a prefix test. "--output=out" gives the value "out", and "--output="
    // gives an empty value.
    if (arg.rfind(name + "=", 0) == 0) {
        *value = arg.substr(name.size() + 1);
        return Match::kValue;
    }
    // An argument such as "--outputs" is neither the exact name nor name=, so it is left for the
    // other options.
    if (arg != name) return Match::kOther;
    if (*i + 1 >= args.size()) return Match::kMissingValue;
    *value = args[++*i];
    return Match::kValue;
}

bool ApplyOption(const std::string& name, const std::string& value, PublishOptions* options,
                 std::string* error) {
    std::uint32_t number = 0;
    if (name == "--output") {
        options->output = Widen(value);
    } else if (name == "--patcher") {
        options->patcherExe = Widen(value);
    } else if (name == "--sign") {
        options->signingKey = value;
    } else if (name == "--game-code") {
        if (!IsFitGameCode(value)) {
            *error =
                "the game code must be at most 31 printable ASCII characters, without "
                "blanks at either end";
            return false;
        }
        options->gameCode = value;
    } else if (!ParseNumber(value, &number)) {
        *error = "the option " + name + " needs a decimal number, not '" + value + "'";
        return false;
    } else if (name == "--check-version") {
        options->checkVersion = number;
    } else {
        options->patcherVersion = number;
    }
    return true;
}

}  // namespace

bool ParseOptions(const std::vector<std::string>& args, PublishOptions* options,
                  std::string* error) {
    static const char* const kValued[] = {"--output",        "--patcher",         "--game-code",
                                          "--check-version", "--patcher-version", "--sign"};
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h" || args[i] == "/?") {
            options->help = true;
            return true;
        }
        bool taken = false;
        // TakeValue may advance i, so after a match the loop breaks and the outer loop resumes
        // after the consumed value.
        for (const char* name : kValued) {
            std::string value;
            const Match match = TakeValue(name, args, &i, &value);
            if (match == Match::kOther) continue;
            if (match == Match::kMissingValue) {
                *error = std::string("the option ") + name + " needs a value";
                return false;
            }
            if (!ApplyOption(name, value, options, error)) return false;
            taken = true;
            break;
        }
        if (taken) continue;
        // A "--" argument that matched no valued option is refused rather than taken as a folder.
        // Other texts, such as "-x", become positional.
        if (args[i].rfind("--", 0) == 0) {
            *error = "unknown option " + args[i];
            return false;
        }
        positional.push_back(args[i]);
    }
    // Exactly one input folder is required. The required --output is checked after it, so a
    // missing input folder is reported first.
    if (positional.size() != 1) {
        *error = positional.empty() ? "no input folder given" : "more than one input folder given";
        return false;
    }
    options->input = Widen(positional.front());
    if (options->output.empty()) {
        *error = "no output folder given (--output DIR)";
        return false;
    }
    return true;
}

std::string UsageText() {
    return R"(usage: svt-publish --output DIR [options] INPUT

Turns a folder of complete client builds, one subfolder per version (INPUT\6000,
INPUT\6001, ...; a version is major * 1000 + minor, at most 80000), into the patch
server's tree below DIR:

  DIR\svtpatch\sorvanta\Update.ini            the update manifest
  DIR\svtpatch\sorvanta\SORVANTAmmnnn.zip     one archive per version step: the files
                                              added or changed since the previous build
  DIR\svtpatch\sorvanta\package\PackageInfo.txt and the newest build's files
  DIR\svtpatch\sorvanta\Sorvanta.exe          the newest build's game executable
  DIR\svtpatch\sorvanta\patcher\patcher.zip, patch4st.zip   (with --patcher)
  DIR\svtpatch\Notice\rolling3img*.html       the news pages of each channel

DIR\svtpatch\sorvanta is replaced as a whole once everything has been written.

options:
  --output DIR            the web root to publish into (required)
  --check-version N       oldest client version that patches may bring up to date
                          (default: the oldest build the patcher can still patch)
  --patcher-version N     the patcher version clients must have (default 0)
  --patcher FILE          the patcher.exe to serve for the self-update
                          (required when --patcher-version is above 0)
  --game-code TEXT        GAMECODE of the manifest (default SORVANTA)
  --sign KEYFILE          also write the signed catalogue (Catalogue.txt and .sig in
                          DIR/svtpatch/sorvanta) with the private key of svt-sign --new-key;
                          the key is read first: if it is unusable nothing is written
  --help                  this text

Files deleted from one build to the next cannot be expressed: a patch archive only
adds and replaces files, so patched clients keep them. The tool names such files.
File names must be representable in the Korean code page (CP949) and hold no comma.
)";
}

}  // namespace svt::publish
