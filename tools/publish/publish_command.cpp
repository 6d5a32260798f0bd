/*
 * Runs one publish, from raw arguments to a written tree. The options are parsed first, then the
 * signing key is loaded if one was given, then the plan is prepared, and only after that is
 * anything written. Output and errors are appended to the caller's strings instead of being
 * printed, and each stage's failure becomes an exit code.
 */
#include "tools/publish/publish_command.h"

#include "framework/text.h"
#include "tools/publish/file_system.h"
#include "tools/publish/publish_options.h"
#include "tools/publish/publish_plan.h"
#include "tools/publish/tree_signer.h"
#include "tools/publish/tree_writer.h"

namespace svt::publish {

namespace {

constexpr int kPublished = 0;
constexpr int kRefused = 1;
constexpr int kUsageError = 2;

std::string Summary(const PublishPlan& plan, const std::wstring& output) {
    const ManifestValues& m = plan.manifest;
    return "published version " + std::to_string(m.serverVersion) + " (check version " +
           std::to_string(m.checkVersion) + ", patcher version " +
           std::to_string(m.patcherVersion) + ") from " + std::to_string(plan.builds.size()) +
           " builds into " + Narrow(JoinPath(output, L"svtpatch")) + "\n";
}

}  // namespace

int PublishMain(const std::vector<std::string>& args, std::string* out, std::string* err) {
    PublishOptions options;
    std::string error;
    if (!ParseOptions(args, &options, &error)) {
        *err += "svt-publish: " + error + "\n\n" + UsageText();
        return kUsageError;
    }
    if (options.help) {
        *out += UsageText();
        return kPublished;
    }
    std::unique_ptr<TreeSigner> signer;
    // The key is loaded before planning and writing, so an unusable key stops the run with nothing
    // written. Without --sign the signer stays null, and WritePublishedTree then skips signing.
    if (!options.signingKey.empty() && !(signer = LoadTreeSigner(options.signingKey, &error))) {
        *err += "svt-publish: refused: " + error + "; nothing was written\n";
        return kRefused;
    }
    PublishPlan plan;
    if (!PreparePublish(options, &plan, &error)) {
        *err += "svt-publish: refused: " + error + "\n";
        return kRefused;
    }
    std::string log;
    if (!WritePublishedTree(plan, options.output, signer.get(), &log, &error)) {
        *err += "svt-publish: failed: " + error + "\n";
        return kRefused;
    }
    *out += Summary(plan, options.output) + log;
    // Notes are printed only after a successful write.
    for (const std::string& note : plan.notes) *out += "note: " + note + "\n";
    return kPublished;
}

}  // namespace svt::publish
