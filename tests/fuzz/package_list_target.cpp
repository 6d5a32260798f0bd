// The file check list PackageInfo.txt.
#include "tests/fuzz/fuzz_target.h"
#include "workflow/package_list.h"

namespace svt::fuzz {

// Runs the package-list parser on the input and returns a finding, empty when both checks pass.
FuzzTarget PackageListTarget() {
    FuzzTarget target;
    target.name = "package-list";
    target.seeds = {
        "SORVANTA,6003\r\n\\Sorvanta.exe,1234,0\r\n\\DATA\\items.txt,77,0\r\n"
        "\\Config.ini,10,0\r\n",
        "header,6000\n\\\xC7\xD1\xB1\xDB\\a.txt,5,x\n\\SOUND\\b.wav,0,0"};
    target.run = [](const std::string& input) -> std::string {
        const PackageList list = ParsePackageList(input);
        std::size_t lines = 1;
        // Newline count plus one, so text without a newline is one line; no line may yield more
        // than one entry.
        for (const char c : input) lines += c == '\n';
        if (list.entries.size() > lines) return "more entries than lines";
        for (const PackageEntry& entry : list.entries) {
            // Each entry's name, resolved again by PathOfListedName, must succeed and give the
            // same wide path the parser stored.
            const auto path = PathOfListedName(entry.name);
            if (!path || path->wide() != entry.path.wide())
                return "unsafe name listed: " + entry.name;
        }
        return {};
    };
    return target;
}

}  // namespace svt::fuzz
