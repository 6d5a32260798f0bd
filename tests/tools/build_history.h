// Test helper: a folder of client builds, one subfolder per version, and a web root beside it
// for svt-publish to write into.
#pragma once

#include <string>
#include <vector>

#include "framework/text.h"
#include "tests/support/test_support.h"
#include "tools/publish/file_system.h"
#include "tools/publish/publish_command.h"

namespace svt::publish {

// A folder of version folders and a web root beside it.
class History {
  public:
    std::wstring input() const { return temp_ / L"builds"; }
    std::wstring output() const { return temp_ / L"web"; }
    std::wstring Build(const std::wstring& version) const { return input() + L"\\" + version; }
    std::wstring Served(const std::wstring& name) const {
        return output() + L"\\svtpatch\\" + name;
    }

    std::wstring Add(const std::wstring& version, const std::wstring& name,
                     const std::string& bytes) const {
        const std::wstring path = Build(version) + L"\\" + name;
        CreateFolders(path.substr(0, path.find_last_of(L'\\')));
        test::WriteFileBytes(path, bytes);
        return path;
    }

    // svt-publish's arguments for this history, plus `extra`.
    std::vector<std::string> Args(std::vector<std::string> extra = {}) const {
        extra.insert(extra.end(), {"--output", Narrow(output()), Narrow(input())});
        return extra;
    }

  private:
    test::TempDir temp_;
};

struct Outcome {
    int code = -1;
    std::string out, err;
};

inline Outcome Publish(const std::vector<std::string>& args) {
    Outcome run;
    run.code = PublishMain(args, &run.out, &run.err);
    return run;
}

}  // namespace svt::publish
