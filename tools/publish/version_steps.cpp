/*
 * Works out, for each pair of consecutive builds, which files were added or altered and which were
 * dropped. ComputeSteps walks the oldest-first builds and calls StepBetween for each neighbour
 * pair. StepBetween reads file contents through SameContent only when the older build has a
 * same-named file of equal size.
 */
#include "tools/publish/version_steps.h"

#include <algorithm>
#include <vector>

#include "framework/text.h"
#include "tools/publish/file_system.h"

namespace svt::publish {

namespace {

constexpr size_t kCompareChunk = 1 << 20;

bool ReadChunk(FILE* file, std::vector<char>& buffer, size_t* got) {
    *got = std::fread(buffer.data(), 1, buffer.size(), file);
    // A short read still counts as success when it came from reaching the end rather than from a
    // stream error.
    return *got == buffer.size() || !std::ferror(file);
}

bool StepBetween(const ClientBuild& from, const ClientBuild& to, VersionStep* step,
                 std::string* error) {
    step->from = from.version;
    step->to = to.version;
    for (const ClientFile& file : to.files) {
        const ClientFile* before = FindFile(from, file.name);
        // Stays false when the name is new or the sizes differ, which puts the file in `changed`
        // without reading either file.
        bool same = false;
        if (before && before->size == file.size &&
            !SameContent(PathOf(from, *before), PathOf(to, file), &same, error)) {
            return false;
        }
        if (!same) step->changed.push_back(file);
    }
    for (const ClientFile& file : from.files) {
        if (!FindFile(to, file.name)) step->removed.push_back(file.name);
    }
    return true;
}

}  // namespace

bool SameContent(const std::wstring& a, const std::wstring& b, bool* same, std::string* error) {
    OwnedFile fa = OpenForReading(a);
    OwnedFile fb = OpenForReading(b);
    if (!fa || !fb) {
        *error = "cannot read " + Narrow(fa ? b : a);
        return false;
    }
    std::vector<char> bufferA(kCompareChunk), bufferB(kCompareChunk);
    for (;;) {
        size_t gotA = 0, gotB = 0;
        if (!ReadChunk(fa.get(), bufferA, &gotA) || !ReadChunk(fb.get(), bufferB, &gotB)) {
            *error = "cannot read " + Narrow(a) + " or " + Narrow(b);
            return false;
        }
        // Differing read counts mean one file ended first. Both returning zero means both ended
        // together after equal chunks.
        if (gotA != gotB ||
            !std::equal(bufferA.begin(), bufferA.begin() + static_cast<std::ptrdiff_t>(gotA),
                        bufferB.begin())) {
            *same = false;
            return true;
        }
        if (gotA == 0) {
            *same = true;
            return true;
        }
    }
}

bool ComputeSteps(const std::vector<ClientBuild>& builds, std::vector<VersionStep>* steps,
                  std::string* error) {
    steps->clear();
    // n builds give n - 1 steps, and a single build gives none.
    for (size_t i = 1; i < builds.size(); ++i) {
        VersionStep step;
        if (!StepBetween(builds[i - 1], builds[i], &step, error)) return false;
        steps->push_back(std::move(step));
    }
    return true;
}

}  // namespace svt::publish
