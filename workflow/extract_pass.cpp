/*
 * Unpacks downloaded patch archives into the game folder and turns each unpacking's result into an
 * ArchiveOutcome for the log and the player. ExtractPendingArchives drains a queue on the calling
 * thread: it checks the whole queue's unpacked size against free space, stops at the first archive
 * not applied whole and skips the rest. ApplyArrivedArchive applies a single archive with its own
 * space check and a stop flag. Both unpack through UnpackArchive, and TakeResult fills in the
 * outcome. A thread-local flag makes a nested ExtractPendingArchives call from a message handler
 * return at once.
 */
#include "workflow/extract_pass.h"

#include <windows.h>

#include "archive/archive_extractor.h"
#include "framework/file_holders.h"
#include "framework/folder_path.h"
#include "archive/unpacked_size.h"
#include "framework/current_directory.h"
#include "framework/text.h"
#include "launch/message_table.h"

namespace svt {

namespace {

constexpr DWORD kPauseBetweenArchivesMs = 5;

// True only while ExtractPendingArchives runs on this thread, so a pass on another thread does not
// block this one.
thread_local bool passRunning = false;

// Clears the flag on every return path of ExtractPendingArchives, the early returns included.
class RunningPass {
  public:
    RunningPass() { passRunning = true; }
    ~RunningPass() { passRunning = false; }
    RunningPass(const RunningPass&) = delete;
    RunningPass& operator=(const RunningPass&) = delete;
};

// Queued names are relative to the game folder; a full path is taken as it stands.
std::wstring PathInGameFolder(const std::wstring& gameFolder, const std::string& name) {
    const std::wstring wide = Widen(name);
    // A drive letter ("C:\x" or "C:x") or a leading slash counts as absolute; "DATA\a.zip" with
    // folder C:\Game becomes C:\Game\DATA\a.zip.
    const bool absolute = (wide.size() >= 2 && wide[1] == L':') ||
                          (!wide.empty() && (wide[0] == L'\\' || wide[0] == L'/'));
    return absolute ? wide : gameFolder + L"\\" + wide;
}

void DeleteFileIfAny(const std::wstring& path) { DeleteFileW(path.c_str()); }

// The read-only attribute is cleared first because DeleteFileW fails on a read-only file; a
// missing file is left to fail quietly.
void DeleteReadOnlyToo(const std::wstring& path) {
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    DeleteFileW(path.c_str());
}

void DeleteThumbnailCaches(const std::wstring& gameFolder) {
    // A cache that is not there is ignored, since the delete's result is not checked.
    for (const std::string& name : ThumbnailCacheFiles()) {
        DeleteFileIfAny(PathInGameFolder(gameFolder, name));
    }
}

void Call(const std::function<void()>& hook) {
    if (hook) hook();
}

// The held file's path as the player knows it: below the game folder.
std::string GameRelative(const std::wstring& gameFolder, const std::wstring& path) {
    // A backslash must follow the folder prefix and at least one character must follow it: with
    // C:\Game, C:\Game\DATA\a.dat gives "DATA\a.dat", but C:\Gamer\x is returned whole.
    const bool below = path.size() > gameFolder.size() + 1 &&
                       path.compare(0, gameFolder.size(), gameFolder) == 0 &&
                       path[gameFolder.size()] == L'\\';
    return Narrow(below ? path.substr(gameFolder.size() + 1) : path);
}

std::string FaultLine(const EntryFault& fault) {
    std::string line = "  entry \"" + fault.entry + "\" left out: " + fault.cause;
    // An error of 0 means none was recorded, so the code part is left off.
    if (fault.error != 0) line += " (Win32 error " + std::to_string(fault.error) + ")";
    return line;
}

// Fills the outcome from an unpacking's result and report.
void TakeResult(ArchiveOutcome& outcome, ArchiveResult result, const UnpackReport& report,
                const std::wstring& gameFolder) {
    outcome.complete = result == ArchiveResult::kComplete;
    outcome.outOfSpace = result == ArchiveResult::kOutOfSpace;
    outcome.stopped = result == ArchiveResult::kStopped;
    outcome.held = result == ArchiveResult::kHeld;
    for (const EntryFault& fault : report.faults) outcome.details.push_back(FaultLine(fault));
    // The report may list fewer faults than it counted: with 12 counted and 10 listed, one line
    // adds "and 2 more entries left out".
    if (report.faultCount > report.faults.size())
        outcome.details.push_back("  and " +
                                  std::to_string(report.faultCount - report.faults.size()) +
                                  " more entries left out");
    // The held file and its holders are looked up only for a kHeld result.
    if (!outcome.held) return;
    outcome.heldFile = GameRelative(gameFolder, report.heldFile);
    for (const std::wstring& program : ProgramsHolding(report.heldFile))
        outcome.heldBy.push_back(Narrow(program));
    std::string holders;
    for (const std::string& program : outcome.heldBy)
        holders += (holders.empty() ? "" : ", ") + program;
    // With no holder named by the system, a generic phrase takes the list's place.
    outcome.details.push_back(
        "  \"" + outcome.heldFile + "\" is held by " +
        (holders.empty() ? std::string("a program the system does not name") : holders) +
        " (Win32 error " + std::to_string(report.heldError) + ")");
}

ArchiveOutcome ExtractQueuedArchive(const std::wstring& gameFolder, const std::string& name,
                                    const ExtractionHooks& hooks) {
    if (hooks.setStatus) hooks.setStatus(ExtractionStatusLine(name));
    const std::wstring archive = PathInGameFolder(gameFolder, name);
    UnpackReport report;
    // No stop flag is passed, so only the hooks can interrupt this unpacking, by running window
    // handlers.
    const ArchiveResult result = UnpackArchive(archive, gameFolder, hooks.deliverPendingMessages,
                                               hooks.showProgress, nullptr, &report);
    // The archive is deleted whatever the result, unlike in ApplyArrivedArchive.
    DeleteFileIfAny(archive);
    Sleep(kPauseBetweenArchivesMs);
    ArchiveOutcome outcome = NotApplied(name);
    TakeResult(outcome, result, report, gameFolder);
    return outcome;
}

bool FitsOnDisk(const std::wstring& gameFolder, std::uint64_t needed) {
    ULARGE_INTEGER available{};
    // A failed query counts as room enough, so an unreadable volume never blocks the pass.
    if (!GetDiskFreeSpaceExW((gameFolder + L"\\").c_str(), &available, nullptr, nullptr)) {
        return true;
    }
    return needed <= available.QuadPart;
}

// Whether the queued archives, unpacked, fit on the game folder's volume. A volume that cannot
// tell its free space is not held against the player; an archive that does not open needs none.
bool QueueFitsOnDisk(const std::wstring& gameFolder, const std::deque<std::string>& queue) {
    std::uint64_t needed = 0;
    for (const std::string& name : queue) {
        // An archive whose size cannot be read adds 0; the total covers every queued archive, not
        // each one alone.
        needed += UnpackedArchiveSize(PathInGameFolder(gameFolder, name)).value_or(0);
    }
    return FitsOnDisk(gameFolder, needed);
}

// Later archives build on an earlier one that was not applied: they go unapplied.
void SkipTheRest(const std::wstring& gameFolder, std::deque<std::string>& queue,
                 std::vector<ArchiveOutcome>& outcomes) {
    // Each remaining name is marked skipped and its archive deleted, so the queue ends empty.
    while (!queue.empty()) {
        ArchiveOutcome outcome = NotApplied(queue.front());
        outcome.skipped = true;
        queue.pop_front();
        DeleteFileIfAny(PathInGameFolder(gameFolder, outcome.name));
        outcomes.push_back(std::move(outcome));
    }
}

}  // namespace

std::wstring PassFolder() {
    const std::wstring folder = CurrentDirectoryPath();
    // An empty path stays empty so callers can test for an unreadable current directory.
    return folder.empty() ? folder : FullFolderPath(folder);
}

ArchiveOutcome ApplyArrivedArchive(const std::wstring& gameFolder, const std::string& name,
                                   const ProgressTick& progress, const StopFlag* stop) {
    const std::wstring archive = PathInGameFolder(gameFolder, name);
    ArchiveOutcome outcome = NotApplied(name);
    // An archive that does not open needs no room; the unpacking then says it is incomplete.
    if (!FitsOnDisk(gameFolder, UnpackedArchiveSize(archive).value_or(0))) {
        outcome.outOfSpace = true;
    } else {
        UnpackReport report;
        const ArchiveResult result =
            UnpackArchive(archive, gameFolder, {}, progress, stop, &report);
        TakeResult(outcome, result, report, gameFolder);
    }
    // One applied whole goes once the window has recorded its step (a kill in between leaves it
    // for the next run to apply again); a damaged one goes now.
    if (!outcome.complete && ArchiveIsSpent(outcome)) DeleteFileIfAny(archive);
    return outcome;
}

bool ArchiveIsSpent(const ArchiveOutcome& outcome) {
    // Held files, a full disk and a stop are no fault of the archive: applied again, whole, by
    // the next run.
    return outcome.complete ||
           !(outcome.held || outcome.outOfSpace || outcome.stopped || outcome.skipped);
}

void DeleteUnappliedArchive(const std::wstring& gameFolder, const std::string& name) {
    DeleteFileIfAny(PathInGameFolder(gameFolder, name));
}

std::vector<std::string> OutcomeLogLines(const ArchiveOutcome& outcome) {
    // The first flag that is set names the result; with none set (a damaged archive, say) the line
    // ends in plain "INCOMPLETE".
    std::vector<std::string> lines{"applied " + outcome.name +
                                   (outcome.complete     ? ": complete"
                                    : outcome.outOfSpace ? ": INCOMPLETE, out of space"
                                    : outcome.held       ? ": INCOMPLETE, a file is held"
                                    : outcome.stopped    ? ": INCOMPLETE, stopped"
                                    : outcome.skipped    ? ": INCOMPLETE, skipped"
                                                         : ": INCOMPLETE")};
    lines.insert(lines.end(), outcome.details.begin(), outcome.details.end());
    return lines;
}

std::string HeldFileText(const ArchiveOutcome& outcome) {
    // The holders' label and names are added only when at least one program is known.
    std::string text = "[" + outcome.heldFile + kTextHeldFileAfterName;
    if (!outcome.heldBy.empty()) {
        text += kTextHeldFileProgramsLabel;
        for (std::size_t i = 0; i < outcome.heldBy.size(); ++i)
            text += (i == 0 ? "" : ", ") + outcome.heldBy[i];
    }
    return text + kTextHeldFileAdvice;
}

std::string ExtractionStatusLine(const std::string& archiveName) {
    return "[" + archiveName + kTextExtractingAfterName;
}

const std::vector<std::string>& ThumbnailCacheFiles() {
    static const std::vector<std::string> files = {
        "ABM\\thumbs.db", "DATA\\thumbs.db", "SCRIPT\\thumbs.db", "SOUND\\thumbs.db", "thumbs.db"};
    return files;
}

std::vector<ArchiveOutcome> ExtractPendingArchives(std::deque<std::string>& queue,
                                                   bool planIsPatching,
                                                   const std::vector<std::string>& planArchives,
                                                   const ExtractionHooks& hooks) {
    // This is checked before the guard exists: a nested guard's destructor would clear the flag
    // while the outer pass still runs.
    if (passRunning) return {};
    RunningPass running;
    const std::wstring gameFolder = PassFolder();
    // Without it every relative name would land on the root of the drive.
    if (gameFolder.empty()) return {};
    // The caches go even when the plan is not patching and the queue is left alone.
    DeleteThumbnailCaches(gameFolder);
    if (!planIsPatching) return {};

    const std::vector<std::string> plan = planArchives;
    std::vector<ArchiveOutcome> outcomes;
    // Only the head is reported out of space and deleted; its outcome is not complete, so the loop
    // below does not run and SkipTheRest takes the rest.
    if (!queue.empty() && !QueueFitsOnDisk(gameFolder, queue)) {
        ArchiveOutcome outcome = NotApplied(queue.front());
        outcome.outOfSpace = true;
        DeleteFileIfAny(PathInGameFolder(gameFolder, queue.front()));
        queue.pop_front();
        outcomes.push_back(std::move(outcome));
    }
    // The queue is re-read on each turn because handlers may change it; with a, b and c queued and
    // b held, c is skipped.
    while (!queue.empty() && (outcomes.empty() || outcomes.back().complete)) {
        const std::string name = queue.front();
        queue.pop_front();
        outcomes.push_back(ExtractQueuedArchive(gameFolder, name, hooks));
    }
    SkipTheRest(gameFolder, queue, outcomes);
    // The plan's archives go after the queue is done, whatever the outcomes.
    for (const std::string& archive : plan) {
        DeleteReadOnlyToo(gameFolder + L"\\" + Widen(archive));
    }
    // The display is refreshed before the second cache deletion, which clears caches created while
    // the pass ran.
    Call(hooks.refreshDisplay);
    DeleteThumbnailCaches(gameFolder);
    return outcomes;
}

}  // namespace svt
