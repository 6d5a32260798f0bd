// The extraction pass of a patch run: unpacks every downloaded patch archive of the extraction
// queue into the game folder (the process's current directory), then removes the archives.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive_extractor.h"

namespace svt {

struct ExtractionHooks {
    // Shows one status line; the caller then transfers its texts to the controls.
    std::function<void(const std::string& statusText)> setStatus;
    // Transfers the window's texts to their controls once the archives are done.
    std::function<void()> refreshDisplay;
    // Lets the window's pending messages through; called after every second entry.
    std::function<void()> deliverPendingMessages;
    // How far the archive of the last status line has come; called after every second entry and
    // after its last one, so that an archive of many entries shows movement.
    std::function<void(const ExtractProgress&)> showProgress;
};

struct ArchiveOutcome {
    std::string name;         // as queued
    bool complete = false;    // the archive opened and every file entry of it was written
    bool outOfSpace = false;  // the game folder's volume is too full for it (nothing more tried)
    bool skipped = false;     // not applied: an earlier archive was not applied completely
    bool stopped = false;     // a stop was asked for; the entries written before it are whole
    // Another program kept a file of it open through the retries: the file (relative to the game
    // folder) and the programs that hold it, as far as the system can tell.
    bool held = false;
    std::string heldFile;
    std::vector<std::string> heldBy;
    // The run's log lines about it beyond its result: each entry left out, with its cause.
    std::vector<std::string> details;
};

// The outcome of an archive before anything of it was applied.
inline ArchiveOutcome NotApplied(std::string name) {
    ArchiveOutcome outcome;
    outcome.name = std::move(name);
    return outcome;
}

// The log line of an archive's outcome ("applied NAME: complete"), then its details.
std::vector<std::string> OutcomeLogLines(const ArchiveOutcome& outcome);

// What the player is told when a file of an archive stayed held by another program.
std::string HeldFileText(const ArchiveOutcome& outcome);

// The game folder a pass works in: the current directory as a full folder path; empty when it
// cannot be read.
std::wstring PassFolder();

// Applies one archive that has arrived (its name relative to `gameFolder`, from PassFolder). A
// damaged one is deleted; one applied whole stays until the caller has recorded its step, and
// one stopped, held or short of space stays for the next run. Its
// unpacked size is held against the free space of the volume first: when it does not fit, nothing
// is written and the outcome says out of space. `stop` ends the unpacking at the next piece of an
// entry, and the pause of a retry for a held file. Touches no window: it may run on any thread,
// `progress` runs on that one.
ArchiveOutcome ApplyArrivedArchive(const std::wstring& gameFolder, const std::string& name,
                                   const ProgressTick& progress, const StopFlag* stop);

// An archive applied completely, or one that failed for its own fault (damaged): never applied
// again.
bool ArchiveIsSpent(const ArchiveOutcome& outcome);

// Deletes an archive that is not going to be applied.
void DeleteUnappliedArchive(const std::wstring& gameFolder, const std::string& name);

// The status line shown while an archive is unpacked.
std::string ExtractionStatusLine(const std::string& archiveName);

// The thumbnail-cache files that Windows leaves in the game's folders, relative to the game folder.
const std::vector<std::string>& ThumbnailCacheFiles();

// Deletes the thumbnail caches; when the plan is in its patching state, unpacks the queued
// archives in queue order (names relative to the game folder, taken from the head) and deletes
// each one, then deletes the plan's archive files, read-only ones too. In any other plan state
// (false also stands for "no version state") the queue keeps its names. Returns one outcome per
// archive taken from the queue.
//
// Each archive builds on the ones before it: the first archive that is not applied completely
// ends the unpacking, and the archives queued after it are taken from the queue, deleted and
// reported as skipped. Before anything is written, the queued archives' unpacked sizes are held
// against the free space of the game folder's volume: when they do not fit, the first archive is
// reported out of space and nothing is unpacked.
//
// Callers must keep `queue` alive for the whole call: `deliverPendingMessages` runs window
// handlers in the middle of the pass, and they may add names to the queue or take names from it
// (the pass re-reads it before each archive), but must not destroy it. The plan's archive names
// are copied at the start, so the plan itself may go away meanwhile. A call made while a pass is
// already running on the same thread (from one of those handlers) does nothing and returns no
// outcomes; the running pass goes on with the queue.
std::vector<ArchiveOutcome> ExtractPendingArchives(std::deque<std::string>& queue,
                                                   bool planIsPatching,
                                                   const std::vector<std::string>& planArchives,
                                                   const ExtractionHooks& hooks);

}  // namespace svt
