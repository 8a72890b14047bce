#pragma once
// Writing the save file. A job is made on the main thread (a copy of the state or its finished text);
// writing it replaces the save file through `.tmp`, after reading `.tmp` back and validating it, and
// keeps the previous good file as `.bak`. Background saves run `_write_save_files` on the one save
// thread of a game state; everything the thread needs travels in the job, and all bookkeeping happens
// on the main thread when the thread is joined (GameSaver::wait_for_save).

#include "base/files.h"
#include "base/json.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class ContentDB;
class GameState;
class SavedState;

// The saved state as a background save hands it to the save thread: its top-level entries in the
// state's order, each shared with the snapshot before while it stays the same, so that a save copies
// only what changed since the last one. Nothing changes a piece once it is made.
struct StateSnapshot {
    struct Piece {
        std::string key;
        std::shared_ptr<const Value> value;
        // The entry's stamp when the piece was taken, and whether it had already stood there at the
        // save before: only a settled piece is trusted without comparing it.
        uint64_t stamp = 0;
        bool settled = false;
    };
    std::vector<Piece> pieces;
};

struct SaveJob {
    std::string text; // the envelope text, once encoded
    // Background saves: the state, encoded on the thread.
    std::shared_ptr<const StateSnapshot> snapshot;
    // A save on the main thread: the live state the text was printed from, while the job runs.
    const Dict *state = nullptr;
    // Parsing the text gives back the state printed (it held no text that is not UTF-8).
    bool prints_back = false;
    std::string encode_error; // a state that could not be printed (a non-finite number)
    int64_t generation = 0;
    std::string save_path;
    bool trusted_primary = false;
    // The save file the saver wrote and verified last, as it lay after the write (no length: none).
    std::string verified_path;
    int64_t verified_length = -1;
    int64_t verified_mtime = 0;
    bool deferred = false;
    std::function<void()> rollback; // reward saves only; runs on the main thread
    // What the writer reads besides the job.
    FileSystem *files = nullptr;
    std::shared_ptr<const ContentDB> data;
    const GameState *game = nullptr; // its runtimes judge their sub-states in the read-back
    bool read_only = false;
    // `.tmp` holds the loaded state and has not become the save file yet: it does so first.
    bool restored_tmp = false;
};

struct SaveResult {
    bool ok = false;
    std::string message;
    std::string reject_reason; // the read-back (or the encoding) refused the state
    // The step that refused it, as analytics name it: "validation" or "readback".
    std::string reject_kind;
    std::string path; // absolute path of the save file
    int64_t length = -1;
    int64_t mtime = -1;
    // A complete `.tmp` the disk failed to read back stays as the newest copy for the next load.
    bool keep_tmp = false;
    // The restored `.tmp` of the job became the save file.
    bool restored_tmp_replaced = false;
};

// One background save in flight.
struct SaveFlight {
    SaveJob job;
    SaveResult result;
    std::atomic<bool> done{false};
    std::thread thread;
};

namespace save_writer {
inline constexpr const char *FALLBACK_MESSAGE = "Progress could not be saved.";
inline constexpr const char *VERIFY_FAILED =
    "Temporary save verification failed. Your previous save is safe.";
inline constexpr const char *REJECT_WARNING =
    "Progress could not be saved. You can keep playing; we have been notified.";
inline constexpr const char *LAST_GENERATION =
    "This save has reached its last generation and cannot be saved again. Your previous save is safe.";

// Makes a verified `.tmp` the save file: first the save file becomes `.bak` when `primary_good` says it
// is a valid save, then the rename and the folder sync. A stale `.bak` part file goes first. Returns
// the failure, or success with the save file's absolute path, size and time.
SaveResult replace_with_tmp(FileSystem &files, const std::string &save_path, bool primary_good);
} // namespace save_writer

namespace save {
// The envelope text of a saved state: {checksum, generation, payload, version}, keys sorted. Returns
// the printer's complaint (naming the key) when the state holds a number that cannot be printed.
std::string _encode_job(SaveJob &job, const Dict &state);
std::string _encode_job(SaveJob &job, const StateSnapshot &snapshot);
// A snapshot of `state` that shares with `last` (when there is one) every piece identical to the
// state's own entry; a settled piece whose stamp did not move is known to be so without comparing.
std::shared_ptr<const StateSnapshot> _take_snapshot(const SavedState &state, const StateSnapshot *last);
// Whether the save file is still the job's verified write (same path, size and time): it may become
// `.bak` without being read again.
bool _is_verified_write(const SaveJob &job);
// Writes and verifies a job. Touches nothing but the job and the file system, so it may run on the
// save thread.
SaveResult _write_save_files(SaveJob &job);
} // namespace save
