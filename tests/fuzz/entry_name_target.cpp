// Entry names resolved below the game folder, straight from the bytes.
#include "framework/folder_path.h"
#include "framework/relative_path.h"
#include "framework/text.h"
#include "tests/fuzz/fuzz_target.h"

namespace svt::fuzz {

// The seeds are valid names, including a non-ASCII one given as raw UTF-8 bytes and one with dots
// inside its names.
FuzzTarget EntryNameTarget() {
    FuzzTarget target;
    target.name = "entry-name";
    target.seeds = {"Sorvanta.exe",
                    "DATA/map/a.bin",
                    "DATA\\map\\a.bin",
                    "./DATA//a.bin",
                    "\xEB\x8D\xB0\xEC\x9D\xB4\xED\x84\xB0/\xED\x8C\x8C\xEC\x9D\xBC.txt",
                    "a..b/..c/x"};
    // A refusal is no finding. An accepted name must stay inside the root, fit in kMaxPathLength,
    // and its last component must neither be empty nor end in '.' or ' ', endings Windows strips
    // when it opens a file.
    target.run = [](const std::string& input) -> std::string {
        const std::wstring root = L"C:\\Games\\Sorvanta";
        const auto resolved = ResolveBelow(root, input);
        if (!resolved) return {};
        if (!IsInsideFolder(root, *resolved)) return "resolved outside the root: " + input;
        if (resolved->size() > kMaxPathLength) return "resolved to an overlong path";
        // The resolved path has passed IsInsideFolder, so it contains a backslash and rfind finds
        // the last component.
        const std::wstring name = resolved->substr(resolved->rfind(L'\\') + 1);
        if (name.empty() || name.back() == L'.' || name.back() == L' ')
            return "resolved to a name Windows changes: " + Narrow(name);
        return {};
    };
    return target;
}

}  // namespace svt::fuzz
