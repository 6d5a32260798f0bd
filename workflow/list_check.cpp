#include "workflow/list_check.h"

#include <utility>

#include "framework/text.h"
#include "signing/catalogue.h"
#include "signing/sha256.h"
#include "signing/signed_catalogue.h"
#include "workflow/folder_index.h"

namespace svt {

namespace {

// The list's lines are at most 254 characters; anything much longer is not a list line, and
// is not kept whole in memory.
constexpr std::size_t kLongestLine = 4096;
constexpr std::size_t kChunk = 65536;
// Enough to tell what is wrong with a list; a hostile one must not fill the log.
constexpr std::size_t kMostNotes = 200;

}  // namespace

ListCheck::ListCheck(std::wstring listPath, const Catalogue* catalogue)
    : listPath_(std::move(listPath)), catalogue_(catalogue) {
    thread_.reset(CreateThread(nullptr, 0, &Main, this, 0, nullptr));
}

ListCheck::~ListCheck() {
    Stop();
    if (thread_) WaitForSingleObject(thread_.get(), INFINITE);
}

DWORD WINAPI ListCheck::Main(void* self) {
    static_cast<ListCheck*>(self)->Run();
    return 0;
}

void ListCheck::Note(std::string text) {
    if (outcome_.notes.size() < kMostNotes)
        outcome_.notes.push_back("file check: " + std::move(text));
    else
        ++outcome_.notesLeftOut;
}

void ListCheck::Run() {
    const FileHandle file(CreateFileW(listPath_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) {
        Note("the list could not be opened (Win32 error " + std::to_string(GetLastError()) + ")");
        return;
    }
    outcome_.opened = true;
    FolderIndex folders;
    std::string buffer(kChunk, '\0');
    std::string line;
    bool tooLong = false;
    bool header = true;
    std::uint64_t number = 0;
    const auto endLine = [&] {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (tooLong) {
            Note("skipped line " + std::to_string(number) + ": longer than " +
                 std::to_string(kLongestLine) + " characters");
        } else if (header) {
            outcome_.checkVersion = ReadListHeader(line);
        } else {
            CheckLine(line, folders);
        }
        header = false;
        tooLong = false;
        line.clear();
    };
    DWORD read = 0;
    while (!stop_ && ReadFile(file.get(), buffer.data(), kChunk, &read, nullptr) && read > 0) {
        std::string_view chunk(buffer.data(), read);
        while (!chunk.empty() && !stop_) {
            const std::size_t end = chunk.find('\n');
            const std::string_view part = chunk.substr(0, end);
            if (line.size() + part.size() > kLongestLine)
                tooLong = true;
            else
                line.append(part);
            if (end == std::string_view::npos) break;
            chunk.remove_prefix(end + 1);
            endLine();
        }
    }
    if (!stop_ && (!line.empty() || tooLong)) endLine();
    outcome_.stopped = stop_;
}

void ListCheck::CheckLine(std::string_view text, FolderIndex& folders) {
    ListLine line = ReadListLine(text);
    switch (line.kind) {
        case ListLine::Kind::kEntry:
            break;
        case ListLine::Kind::kTooFewFields:
            if (!text.empty())
                Note("skipped a line without a name and a size: " + std::string(text));
            return;
        case ListLine::Kind::kNotAFileName:
            Note("skipped " + line.name + ": not a file name");
            return;
        case ListLine::Kind::kBadSize:
            Note("skipped " + line.name + ": its size \"" + line.sizeText +
                 "\" is not a decimal number");
            return;
    }
    // The player's own settings: never repaired and never emptied, whatever the list says.
    if (line.name.find("Config.ini") != std::string::npos) return;
    const RelativePath& path = *line.path;
    const std::optional<LocalItem> item = folders.Find(path);
    // No download can replace a folder: the list is wrong, not the client.
    if (item && item->folder) {
        Note("skipped " + line.name + ": a folder");
        return;
    }
    // The server cannot tell an empty file's size apart from a failed query, and there is
    // nothing to fetch: the file is made empty here.
    if (line.size == 0) {
        if (!folders.MakeEmpty(path))
            Note(line.name + " could not be made empty (Win32 error " +
                 std::to_string(GetLastError()) + ")");
        return;
    }
    bool intact = item && item->sizeLow == line.size;
    if (intact && catalogue_) {
        const std::string remote = "package" + line.name;
        if (catalogue_->Find(remote))
            intact = DigestMatchesCatalogue(*catalogue_, remote, DigestOfFile(path.wide()));
        else
            Note(line.name + " is not in the catalogue: its content could not be compared");
    }
    if (intact) return;
    outcome_.repairs.push_back(std::move(line).Entry());
    ++repairsSoFar_;
}

}  // namespace svt
