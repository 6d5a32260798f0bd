/*
 * Names, writes, reads and sweeps the partial files and records of resumable transfers.
 * ResumePathsFor hashes a target's path into a 16-digit key, and that key is shared by the
 * target's partial, record and draft names. FormatResumeRecord and ParseResumeRecord turn a
 * ResumeRecord into its line-based text and back. ReadResumeRecord and WriteResumeRecord move that
 * text to and from the disk; a write goes to the draft first and is then renamed over the record.
 * SweepResumeFiles lists the folder's resume names, then deletes drafts, pairs whose record is
 * unreadable or refused by the caller, and partials left without a record, sparing any file held
 * open.
 */
#include "download/resume_files.h"

#include <windows.h>

#include <charconv>
#include <vector>

#include "framework/staged_file.h"
#include "framework/unique_handle.h"

namespace svt {
namespace {

constexpr std::wstring_view kPrefix = L"~svtresume-";
constexpr std::wstring_view kPartialSuffix = L".part";
constexpr std::wstring_view kRecordSuffix = L".rec";
constexpr std::wstring_view kDraftSuffix = L".rec.new";
// One hex digit per four bits of the 64-bit hash.
constexpr std::size_t kKeyLength = 16;
constexpr std::string_view kHeader = "svt-resume 1";
constexpr DWORD kMaxRecordBytes = 64 * 1024;

// Lower case only, as KeyOf writes them, so a name whose key is in upper case is not a resume
// file.
bool IsHexDigit(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'); }

// FNV-1a over the upper-cased path: the file system does not tell letter cases apart.
std::wstring KeyOf(const std::wstring& target) {
    std::wstring upper = target;
    // An empty path skips the call, since the buffer has no characters, and hashes to the starting
    // value.
    if (!upper.empty()) CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    std::uint64_t hash = 14695981039346656037ull;
    for (const wchar_t c : upper) {
        hash ^= static_cast<std::uint16_t>(c);
        hash *= 1099511628211ull;
    }
    wchar_t text[kKeyLength + 1] = {};
    for (std::size_t i = 0; i < kKeyLength; ++i)
        text[i] = L"0123456789abcdef"[(hash >> (60 - 4 * i)) & 0xF];
    return text;
}

// The key of a resume file's name, or empty when the name is not one.
std::wstring_view KeyOfName(std::wstring_view name, std::wstring_view* suffix) {
    if (name.size() < kPrefix.size() + kKeyLength || name.substr(0, kPrefix.size()) != kPrefix)
        return {};
    const std::wstring_view key = name.substr(kPrefix.size(), kKeyLength);
    for (const wchar_t c : key)
        if (!IsHexDigit(c)) return {};
    const std::wstring_view rest = name.substr(kPrefix.size() + kKeyLength);
    // Exact comparison, so ".rec.new" is never taken for ".rec" with something after it.
    if (rest != kPartialSuffix && rest != kRecordSuffix && rest != kDraftSuffix) return {};
    if (suffix) *suffix = rest;
    return key;
}

std::optional<std::uint32_t> ParseNumber(std::string_view text) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A sign, spaces, trailing text, an empty string or a value above 4294967295 all give none.
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// Deletes the file unless someone holds it open (a transfer writing its partial).
bool DeleteUnused(const std::wstring& path) {
    const FileHandle file(CreateFileW(path.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    return static_cast<bool>(file);
}

}  // namespace

bool IsResumeFileName(std::wstring_view name) { return !KeyOfName(name, nullptr).empty(); }

ResumePaths ResumePathsFor(const std::wstring& folder, const std::wstring& target) {
    const std::wstring base = folder + L"\\" + std::wstring(kPrefix) + KeyOf(target);
    return {base + std::wstring(kPartialSuffix), base + std::wstring(kRecordSuffix),
            base + std::wstring(kDraftSuffix)};
}

std::string FormatResumeRecord(const ResumeRecord& record) {
    return std::string(kHeader) + "\nremote " + record.remote + "\nlocal " + record.localPath +
           "\nvalidator " + record.validator + "\nsize " + std::to_string(record.fullSize) +
           "\ndurable " + std::to_string(record.durableBytes) + "\n";
}

std::optional<ResumeRecord> ParseResumeRecord(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) return std::nullopt;  // a record ends with its newline
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    static constexpr std::string_view kKeys[] = {"remote ", "local ", "validator ", "size ",
                                                 "durable "};
    // Exactly the header and then five keyed lines, in this order; an extra line or a missing one
    // gives none.
    if (lines.size() != 6 || lines[0] != kHeader) return std::nullopt;
    std::string_view values[5];
    for (std::size_t i = 0; i < 5; ++i) {
        if (lines[i + 1].substr(0, kKeys[i].size()) != kKeys[i]) return std::nullopt;
        values[i] = lines[i + 1].substr(kKeys[i].size());
    }
    const auto size = ParseNumber(values[3]);
    const auto durable = ParseNumber(values[4]);
    // The remote must not be empty, and durable must not exceed size: "size 3" with "durable 5"
    // gives none. The local path and the validator may be empty.
    if (!size || !durable || *durable > *size || values[0].empty()) return std::nullopt;
    return ResumeRecord{std::string(values[0]), std::string(values[1]), std::string(values[2]),
                        *size, *durable};
}

std::optional<ResumeRecord> ReadResumeRecord(const std::wstring& path) {
    const FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    std::string text(kMaxRecordBytes, '\0');
    DWORD read = 0;
    // A single read of at most 64 KiB: a longer file is parsed from its first 64 KiB only, and an
    // empty one gives none.
    if (!ReadFile(file.get(), text.data(), kMaxRecordBytes, &read, nullptr)) return std::nullopt;
    text.resize(read);
    return ParseResumeRecord(text);
}

bool WriteResumeRecord(const ResumePaths& paths, const ResumeRecord& record) {
    const std::string text = FormatResumeRecord(record);
    // Not written through: the bytes it names are on the disk already, and a record that a power
    // cut loses leaves the one before it (fewer bytes) or an unreadable one (none), never one that
    // claims more than the disk holds. Two flushes a MiB cost a fast line a third of its speed.
    {
        const FileHandle draft(CreateFileW(paths.recordDraft.c_str(), GENERIC_WRITE, 0, nullptr,
                                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        // The draft closes at the end of this block, before the move, because it was opened with
        // no sharing. A failed write leaves the draft behind for the next sweep.
        if (!draft || !WriteWhole(draft.get(), text.data(), text.size())) return false;
    }
    return MoveFileExW(paths.recordDraft.c_str(), paths.record.c_str(),
                       MOVEFILE_REPLACE_EXISTING) != FALSE;
}

std::size_t SweepResumeFiles(const std::wstring& folder,
                             const std::function<bool(const ResumeRecord&)>& keep) {
    std::wstring root = folder;
    while (!root.empty() && (root.back() == L'\\' || root.back() == L'/')) root.pop_back();
    WIN32_FIND_DATAW data;
    const FindHandle find(FindFirstFileExW((root + L"\\" + std::wstring(kPrefix) + L"*").c_str(),
                                           FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                           0));
    // No match or an unreadable folder: nothing is deleted.
    if (!find) return 0;
    std::vector<std::wstring> names;
    do {
        // Folders are skipped, and so are names that only share the prefix. The whole list is
        // gathered before any file is deleted.
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsResumeFileName(data.cFileName))
            names.push_back(data.cFileName);
    } while (FindNextFileW(find.get(), &data));

    std::size_t removed = 0;
    for (const std::wstring& name : names) {
        std::wstring_view suffix;
        const std::wstring base =
            root + L"\\" + std::wstring(kPrefix) + std::wstring(KeyOfName(name, &suffix));
        const std::wstring path = root + L"\\" + name;
        bool drop = false;
        if (suffix == kDraftSuffix) {
            drop = true;  // a record write that a kill interrupted
        } else if (suffix == kRecordSuffix) {
            const std::optional<ResumeRecord> record = ReadResumeRecord(path);
            drop = !record || !keep(*record);
            // A dropped record takes its partial with it, unless a transfer holds the partial
            // open.
            if (drop && DeleteUnused(base + std::wstring(kPartialSuffix))) ++removed;
        } else {
            // A partial stays while a file with its record's name exists, readable or not. If this
            // sweep already removed that record, the partial was tried at that point, and a file
            // that is already gone is not counted again.
            drop = GetFileAttributesW((base + std::wstring(kRecordSuffix)).c_str()) ==
                   INVALID_FILE_ATTRIBUTES;
        }
        // Only deletions that happened are counted, so a file held open is neither deleted nor
        // counted.
        if (drop && DeleteUnused(path)) ++removed;
    }
    return removed;
}

}  // namespace svt
