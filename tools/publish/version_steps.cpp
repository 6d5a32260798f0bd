#include "tools/publish/version_steps.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "framework/text.h"
#include "framework/unique_handle.h"

namespace svt::publish {

namespace {

constexpr DWORD kCompareChunk = 1 << 20;

FileHandle OpenForReading(const std::wstring& path) {
    return FileHandle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

bool ReadChunk(HANDLE file, std::vector<char>& buffer, DWORD* got) {
    *got = 0;
    return ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), got, nullptr) != 0;
}

bool StepBetween(const ClientBuild& from, const ClientBuild& to, VersionStep* step,
                 std::string* error) {
    step->from = from.version;
    step->to = to.version;
    for (const ClientFile& file : to.files) {
        const ClientFile* before = FindFile(from, file.name);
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
    FileHandle fa = OpenForReading(a);
    FileHandle fb = OpenForReading(b);
    if (!fa || !fb) {
        *error = "cannot read " + Narrow(fa ? b : a);
        return false;
    }
    std::vector<char> bufferA(kCompareChunk), bufferB(kCompareChunk);
    for (;;) {
        DWORD gotA = 0, gotB = 0;
        if (!ReadChunk(fa.get(), bufferA, &gotA) || !ReadChunk(fb.get(), bufferB, &gotB)) {
            *error = "cannot read " + Narrow(a) + " or " + Narrow(b);
            return false;
        }
        if (gotA != gotB || !std::equal(bufferA.begin(), bufferA.begin() + gotA, bufferB.begin())) {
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
    for (size_t i = 1; i < builds.size(); ++i) {
        VersionStep step;
        if (!StepBetween(builds[i - 1], builds[i], &step, error)) return false;
        steps->push_back(std::move(step));
    }
    return true;
}

}  // namespace svt::publish
