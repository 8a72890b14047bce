#pragma once
// The saver of one game state: its save thread and the one save in flight on it, the generation of the
// last save written, what it knows of the save file it wrote last (so that file may become `.bak`
// without being read again), the deferred save and the autosave clocks, and the warnings of a failed or
// refused save. The game state owns one and hands it out as `saver()`; a save's bodies live in
// src/save/save_writer.cpp, a load's in src/save/loader.cpp. Every call happens on the main thread,
// and only the job travels to the save thread.

#include "base/json.h"
#include "save/save_writer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class GameState;
class GameProbe;

class GameSaver {
public:
    // `game` owns the saver and outlives it.
    explicit GameSaver(GameState &game);
    // A save still running finishes writing; its outcome is dropped with the game.
    ~GameSaver();
    GameSaver(const GameSaver &) = delete;
    GameSaver &operator=(const GameSaver &) = delete;

    // Saving now, on a change that must be kept, on a deferred change, and the one save of a frame.
    // `save_game` is the game state's own; a derived game state replaces it there.
    Dict save_game(bool update_clock);
    void persist(bool update_clock = true);
    bool commit_save(bool update_clock = true);
    bool flush_deferred_save();
    bool has_pending_save() const;
    // A change is waiting for the deferred save (none runs for it yet).
    bool save_pending() const { return _save_pending; }
    // A change waits for the deferred save, whose idle clock starts again.
    void mark_pending();

    // The save thread: one save at a time; the outcome is settled on the main thread when it is joined.
    void wait_for_save();
    void poll_save_thread();
    void save_async(bool update_clock, bool deferred, std::function<void()> rollback = nullptr);
    // State-changing entry points settle a reward save still on the thread first.
    void join_reward_save();
    // The tick's save timing: the deferred save and the 15-second autosave.
    void advance_save_timers(double dt);

    // The saver's part of a path transaction (src/game/path_transaction.cpp): whether a commit saves
    // now, waits for the deferred save or runs on the save thread, and what a failed save leaves on
    // disk. `commit_path_transaction` puts `previous` back after a failed save and answers false.
    bool commit_path_transaction(Dict previous);
    bool commit_transaction_save(std::function<void()> rollback);
    void discard_failed_save_temp();

    // Deletes the save file and every copy of it, and empties the saved state.
    void wipe_local_save();

    // Loading (src/save/loader.cpp): the best copy on disk becomes the live state. `load_game` is the
    // game state's own; a derived game state replaces it there.
    Dict load_game(bool calculate_offline, int64_t now);
    // Reading one save file and checking a document (src/save/save_reader.cpp). The check context
    // carries the game, so its feature runtimes and skill rules judge their parts; the main thread's
    // reads may extend the stage horizon first. `logged` carries the reasons already logged for this
    // file from one read to the next, so a file read again in the same load says each one once.
    Dict read_save(std::string_view path, bool allow_recovery = false,
                   std::vector<std::string> *logged = nullptr);
    bool valid_state(Dict &candidate, bool allow_identity_migration = false);
    // Raises the generation to that of the newest save file or copy on disk, so a new character's
    // first save is newer than all of them.
    void catch_up_save_generation();

    // What the last save or load left: the generation on disk, the message of the last failure, and
    // the read-back's or the reader's refusal.
    int64_t generation() const { return generation_; }
    const std::string &last_error() const { return last_error_; }
    void set_last_error(std::string message) { last_error_ = std::move(message); }
    bool last_save_rejected_by_validation() const { return last_save_rejected_by_validation_; }
    const std::string &last_reject_reason() const { return last_reject_reason_; }
    void set_reject_reason(std::string reason) { last_reject_reason_ = std::move(reason); }
    // Deferred saves written since the game was made.
    int64_t deferred_save_count() const { return deferred_save_count_; }

    // What a load found: the generation of the save it read, and whether the state came from a `.tmp`
    // that could not become the save file. The next save makes it so before it writes `.tmp`, and
    // nothing removes it meanwhile.
    void set_generation(int64_t generation) { generation_ = generation; }
    void set_tmp_is_restored_copy(bool restored) { _tmp_is_restored_copy = restored; }
    // The save file as the load found it good (its absolute path, size and time), or nothing: the next
    // save makes a trusted file `.bak` without reading it again.
    void trust_primary(std::string path, int64_t length, int64_t mtime) {
        _verified_primary_path = std::move(path);
        _verified_primary_length = length;
        _verified_primary_mtime = mtime;
    }
    bool tmp_is_restored_copy() const { return _tmp_is_restored_copy; }

private:
    // The steps of one save, and what a refused save leaves.
    SaveJob _prepare_save(bool update_clock);
    SaveJob _prepare_save_snapshot(bool update_clock);
    Dict _finish_save(const SaveResult &result);
    void _keep_after_validation_reject();
    bool _primary_is_our_verified_write();
    // True while a reward save runs on the thread.
    bool _reward_save_in_flight() const;
    // Tells the player a save failed in the game's words; the system's reason goes to the log, once
    // per kind until a save goes through.
    void _tell_failure(const std::string &message);
    void _keep_pre_migration_copy(std::string_view source, int64_t version);
    friend class GameProbe;
    friend class SaveProbe;

    GameState &game_;
    std::unique_ptr<SaveFlight> _save_flight;
    int64_t generation_ = 0;
    int64_t deferred_save_count_ = 0;
    // The save file this object wrote last, as it lay after the write.
    std::string _verified_primary_path;
    int64_t _verified_primary_length = -1;
    int64_t _verified_primary_mtime = 0;
    bool _tmp_is_restored_copy = false;
    // The state of the last background save, whose unchanged pieces the next one shares.
    std::shared_ptr<const StateSnapshot> _last_snapshot;
    // The clocks of the autosave and of the deferred save.
    double _save_timer = 0.0;
    bool _save_pending = false;
    double _save_idle = 0.0;
    double _save_pending_age = 0.0;
    // Warnings: a refused save warns the player at most once in REJECT_WARNING_MSEC.
    std::string last_error_;
    bool last_save_rejected_by_validation_ = false;
    double _reject_warned_msec = -1'000'000.0;
    std::string last_reject_reason_;
    // The kinds of background save failure logged since a save last went through.
    std::vector<std::string> _save_failures_logged;
};
