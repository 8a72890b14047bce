#include "save/save_writer.h"

#include "base/digest.h"
#include "base/format.h"
#include "base/log.h"
#include "cloud/game_analytics.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "save/game_saver.h"
#include "save/save_paths.h"
#include "save/save_reader.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <system_error>

namespace {

SaveResult failure(std::string message, std::string reason = "", std::string kind = "validation") {
    SaveResult r;
    r.ok = false;
    r.message = std::move(message);
    if (!reason.empty())
        r.reject_kind = std::move(kind);
    r.reject_reason = std::move(reason);
    return r;
}

} // namespace

namespace {

// The envelope of a printed state as the printer would print it, keys sorted, without a record made
// of it: that would copy the whole state's text twice.
std::string envelope_text(const std::string &payload, int64_t generation) {
    std::string out;
    out.reserve(payload.size() + payload.size() / 8 + 160);
    out += "{\"checksum\":";
    json::append_text(out, digest::sha256_hex(payload));
    out += ",\"generation\":";
    out += std::to_string(generation);
    out += ",\"payload\":";
    json::append_text(out, payload);
    out += ",\"version\":";
    out += std::to_string(GameState::SAVE_VERSION);
    out += '}';
    return out;
}

std::string encode_printed(SaveJob &job, json::Printed payload) {
    if (!payload.ok())
        return payload.error;
    job.text = envelope_text(payload.text, job.generation);
    job.prints_back = !payload.replaced;
    return "";
}

} // namespace

std::string save::_encode_job(SaveJob &job, const Dict &state) {
    return encode_printed(job, json::print_sorted(state));
}

std::string save::_encode_job(SaveJob &job, const StateSnapshot &snapshot) {
    std::vector<json::Entry> entries;
    entries.reserve(snapshot.pieces.size());
    for (const StateSnapshot::Piece &p : snapshot.pieces)
        entries.push_back({p.key, p.value.get()});
    return encode_printed(job, json::print_sorted(entries));
}

std::shared_ptr<const StateSnapshot> save::_take_snapshot(const SavedState &state,
                                                          const StateSnapshot *last) {
    auto out = std::make_shared<StateSnapshot>();
    out->pieces.reserve(state.size());
    size_t at = 0;
    size_t index = 0;
    for (const auto &kv : state) {
        const std::string_view key = kv.key();
        const uint64_t stamp = state.stamp_at(index++);
        const StateSnapshot::Piece *kept = nullptr;
        if (last) {
            // The state keeps its order from save to save: the piece is where the last one stopped.
            const auto &before = last->pieces;
            for (size_t n = 0; n < before.size() && !kept; ++n) {
                const StateSnapshot::Piece &p = before[(at + n) % before.size()];
                if (p.key == key) {
                    kept = &p;
                    at = size_t(&p - before.data()) + 1;
                }
            }
        }
        // A piece is trusted only a save after it was last written: an operation may still write
        // through the reference it took before its own save.
        if (kept && kept->settled && kept->stamp == stamp)
            out->pieces.push_back(*kept);
        else if (kept && json::identical(*kept->value, kv.value()))
            out->pieces.push_back({kept->key, kept->value, stamp, kept->stamp == stamp});
        else
            out->pieces.push_back(
                {std::string(key), std::make_shared<const Value>(kv.value()), stamp, false});
    }
    return out;
}

SaveResult save_writer::replace_with_tmp(FileSystem &files, const std::string &save_path, bool primary_good) {
    const SavePaths paths(save_path);
    const std::string tmp = paths.tmp();
    const std::string bak = paths.bak();
    // A process killed while keeping the backup left its part file beside it.
    if (const std::string part = copy_part_of(bak); files.exists(part))
        if (FileResult r = files.remove(part); !r)
            log_line::warn("MORVANE_SAVE", "Could not delete " + part + ": " + r.error);
    // An old file that does not read is not kept, so `.bak` keeps the last good one. A good one was
    // synced when it was written, so it becomes `.bak` as it lies, without a copy of its bytes.
    if (primary_good) {
        if (FileResult c = files.keep_as(save_path, bak); !c)
            return failure(fill("Could not write save backup: %s", {c.error}));
    }
    if (FileResult r = files.rename(tmp, save_path); !r)
        return failure(fill("Could not replace save: %s", {r.error}));
    // The new file is in place; a folder that cannot be synced only weakens its durability.
    if (FileResult s = files.sync_dir(paths.folder()); !s)
        log_line::warn("MORVANE_SAVE", "Save folder sync failed: " + s.error);

    SaveResult r;
    r.ok = true;
    r.path = files.absolute(save_path);
    r.length = files.size(save_path).value_or(-1);
    r.mtime = files.mtime(save_path).value_or(-1);
    return r;
}

namespace {

// The state a job printed, when it still has it and parsing its print would give it back.
std::optional<Dict> printed_state(const SaveJob &job) {
    if (!job.prints_back)
        return std::nullopt;
    if (job.state)
        return Dict(*job.state);
    if (!job.snapshot)
        return std::nullopt;
    Dict state;
    state.reserve(job.snapshot->pieces.size());
    for (const StateSnapshot::Piece &p : job.snapshot->pieces)
        state.emplace(p.key, *p.value);
    return state;
}

// The read-back of `.tmp`. Bytes that are exactly the text written are the state the job printed,
// which is checked as the file's state would be once parsed and without hashing it again; anything
// else is read and judged as any save file is.
// `same_bytes` tells whether the disk gave back exactly what was written.
Dict read_back(const SaveJob &job, const std::string &tmp, SaveCheck &check, bool &same_bytes) {
    const std::optional<std::string> raw = read_save_bytes(*job.files, tmp, check);
    if (!raw)
        return {};
    same_bytes = *raw == job.text;
    if (same_bytes)
        if (std::optional<Dict> state = printed_state(job))
            return check_saved_state(std::move(*state), job.generation, GameState::SAVE_VERSION, check);
    return read_save_payload(read_save_envelope(*raw, check), check);
}

// Whether the save file is there and a valid save, so it may become `.bak`.
bool primary_is_good(SaveJob &job) {
    if (!job.files->exists(job.save_path))
        return false;
    if (job.trusted_primary || save::_is_verified_write(job))
        return true;
    SaveCheck old;
    old.data = job.data.get();
    old.game = job.game;
    return !read_save_file(*job.files, job.save_path, old).empty();
}

} // namespace

SaveResult save::_write_save_files(SaveJob &job) {
    FileSystem &files = *job.files;
    if (job.read_only) {
        SaveResult r;
        r.ok = true;
        r.path = files.absolute(job.save_path);
        return r;
    }
    if (job.text.empty() && job.encode_error.empty() && job.snapshot)
        job.encode_error = save::_encode_job(job, *job.snapshot);
    if (!job.encode_error.empty())
        return failure(save_writer::VERIFY_FAILED, job.encode_error);
    // Above the last generation the reader refuses the file; nothing is written. The state is not at
    // fault, so this is no rejection of it: the player is told why, as for a full disk.
    if (job.generation > MAX_SAVE_GENERATION)
        return failure(save_writer::LAST_GENERATION);
    if (job.generation < 1)
        return failure(save_writer::VERIFY_FAILED,
                       fill("generation %s is below the first one", {std::to_string(job.generation)}));

    // The loaded copy is never the only one of the newest state while `.tmp` is overwritten.
    bool replaced = false;
    if (job.restored_tmp) {
        SaveResult r = save_writer::replace_with_tmp(files, job.save_path, primary_is_good(job));
        if (!r.ok) {
            r.keep_tmp = true;
            return r;
        }
        replaced = true;
    }
    auto finished = [&](SaveResult r) {
        r.restored_tmp_replaced = replaced;
        return r;
    };

    const std::string tmp = SavePaths(job.save_path).tmp();
    if (FileResult w = files.write_text(tmp, job.text); !w)
        return finished(failure(fill("Could not write save: %s", {w.error})));

    SaveCheck check;
    check.data = job.data.get();
    check.game = job.game;
    bool same_bytes = false;
    const bool verified = !read_back(job, tmp, check, same_bytes).empty();
    job.snapshot.reset();
    if (!verified) {
        if (!check.unreadable)
            return finished(failure(save_writer::VERIFY_FAILED,
                                    check.reason.empty() ? "read-back refused" : check.reason,
                                    same_bytes ? "validation" : "readback"));
        // The disk failed, not the state: the complete `.tmp` stays for the next load.
        log_line::warn("MORVANE_SAVE", "The written save could not be read back: " + check.reason);
        SaveResult r = failure(save_writer::FALLBACK_MESSAGE);
        r.keep_tmp = true;
        return finished(r);
    }
    return finished(save_writer::replace_with_tmp(files, job.save_path, primary_is_good(job)));
}

GameSaver::GameSaver(GameState &game) : game_(game) {}

GameSaver::~GameSaver() {
    if (_save_flight && _save_flight->thread.joinable())
        _save_flight->thread.join();
}

SaveJob GameSaver::_prepare_save_snapshot(bool update_clock) {
    SavedState &state = game_.state();
    const GameServices &services = game_.services();
    if (update_clock && services.server_clock)
        state["last_seen"] = json::saturate_int64(std::floor(services.server_clock->unix()));
    state["rng_state"] = game_.rng().state_text();
    state["uid_counter"] = game_._uid;
    // Never past the last generation plus one, which the writer refuses.
    const int64_t next = std::clamp<int64_t>(generation_, 0, MAX_SAVE_GENERATION) + 1;
    state["save_generation"] = next;
    // The check on the save thread only reads the stages; they are generated here, up to the best
    // stage being saved.
    if (game_.data()) {
        const double highest = json::num(state, "highest_stage", 0.0);
        if (std::isfinite(highest) && highest >= 0.0 && highest <= GameState::MAX_LOADABLE_STAGE)
            game_.data()->ensure_horizon(int(highest));
    }
    SaveJob job;
    job.generation = next;
    job.save_path = game_.save_path();
    // Whether the save file is still that write is asked of the disk where the job is written.
    job.verified_path = _verified_primary_path;
    job.verified_length = _verified_primary_length;
    job.verified_mtime = _verified_primary_mtime;
    job.files = services.files;
    job.data = game_.data();
    job.game = &game_;
    job.read_only = game_.read_only_session();
    job.restored_tmp = _tmp_is_restored_copy;
    return job;
}

SaveJob GameSaver::_prepare_save(bool update_clock) {
    SaveJob job = _prepare_save_snapshot(update_clock);
    job.encode_error = save::_encode_job(job, game_.state());
    return job;
}

bool GameSaver::_primary_is_our_verified_write() {
    SaveJob job;
    job.files = game_.services().files;
    job.save_path = game_.save_path();
    job.verified_path = _verified_primary_path;
    job.verified_length = _verified_primary_length;
    job.verified_mtime = _verified_primary_mtime;
    return save::_is_verified_write(job);
}

bool save::_is_verified_write(const SaveJob &job) {
    if (job.verified_length < 0 || !job.files)
        return false;
    FileSystem &files = *job.files;
    if (files.absolute(job.save_path) != job.verified_path || !files.exists(job.save_path))
        return false;
    return files.size(job.save_path) == job.verified_length &&
           files.mtime(job.save_path) == job.verified_mtime;
}

Dict GameSaver::_finish_save(const SaveResult &result) {
    if (result.restored_tmp_replaced)
        _tmp_is_restored_copy = false;
    last_save_rejected_by_validation_ = !result.ok && !result.reject_reason.empty();
    if (!result.ok) {
        last_error_ = result.message.empty() ? save_writer::FALLBACK_MESSAGE : result.message;
        if (!result.reject_reason.empty()) {
            log_line::warn("MORVANE_SAVE_REJECT", result.reject_reason);
            game_.analytics().save_rejected(result.reject_kind);
        }
        if (!result.keep_tmp)
            discard_failed_save_temp();
        Dict r;
        r["ok"] = false;
        r["message"] = last_error_;
        return r;
    }
    _verified_primary_path = result.path;
    _verified_primary_length = result.length;
    _verified_primary_mtime = result.mtime;
    generation_ += 1;
    last_error_.clear();
    _save_failures_logged.clear();
    _save_pending = false;
    _save_idle = 0.0;
    _save_pending_age = 0.0;
    Dict r;
    r["ok"] = true;
    r["message"] = "Game saved.";
    r["generation"] = generation_;
    return r;
}

void GameSaver::_keep_after_validation_reject() {
    mark_pending();
    const Clock *clock = game_.services().clock;
    const double now = clock ? clock->monotonic_ms() : 0.0;
    if (now - _reject_warned_msec > GameState::REJECT_WARNING_MSEC) {
        _reject_warned_msec = now;
        game_.event().emit(save_writer::REJECT_WARNING);
    }
}

Dict GameSaver::save_game(bool update_clock) {
    wait_for_save();
    if (game_.state().empty()) {
        Dict r;
        r["ok"] = false;
        r["message"] = "No character to save.";
        return r;
    }
    // A sandbox without a save path has no file of its own to write.
    if (game_.save_path().empty()) {
        Dict r;
        r["ok"] = false;
        r["message"] = save_writer::FALLBACK_MESSAGE;
        return r;
    }
    SaveJob job = _prepare_save(update_clock);
    // Written at once: the live state is the one printed until the job is done.
    job.state = &game_.state().view();
    return _finish_save(save::_write_save_files(job));
}

void GameSaver::persist(bool update_clock) {
    if (!game_.auto_save_enabled() || game_.state().empty())
        return;
    Dict r = game_.save_game(update_clock);
    if (!json::flag(r, "ok"))
        _tell_failure(json::text(r, "message", save_writer::FALLBACK_MESSAGE));
}

void GameSaver::_tell_failure(const std::string &message) {
    // A full disk fails every autosave alike: each kind is logged once until a save goes through.
    if (std::find(_save_failures_logged.begin(), _save_failures_logged.end(), message) ==
        _save_failures_logged.end()) {
        _save_failures_logged.push_back(message);
        log_line::warn("MORVANE_SAVE", "Background save failed: " + message);
    }
    // The writer's own failures carry the file system's words after "Could not ...: "; the player
    // reads the game's sentence instead.
    const bool system_words = message.starts_with("Could not ") && message.find(": ") != std::string::npos;
    game_.event().emit(system_words ? std::string(save_writer::FALLBACK_MESSAGE) : message);
}

bool GameSaver::commit_save(bool update_clock) {
    join_reward_save();
    if (game_.defer_saves()) {
        mark_pending();
        return true;
    }
    return json::flag(game_.save_game(update_clock), "ok");
}

void GameSaver::mark_pending() {
    _save_pending = true;
    _save_idle = 0.0;
}

bool GameSaver::flush_deferred_save() {
    wait_for_save();
    if (!_save_pending)
        return true;
    _save_idle = 0.0;
    Dict r = game_.save_game(true);
    if (json::flag(r, "ok")) {
        deferred_save_count_ += 1;
        return true;
    }
    _save_pending_age = 0.0;
    _save_pending = true;
    const std::string message = json::text(r, "message");
    _tell_failure(message.empty() ? std::string(save_writer::FALLBACK_MESSAGE) : message);
    return false;
}

bool GameSaver::has_pending_save() const {
    return _save_pending || _save_flight != nullptr;
}

bool GameSaver::_reward_save_in_flight() const {
    return _save_flight && static_cast<bool>(_save_flight->job.rollback);
}

void GameSaver::join_reward_save() {
    if (_reward_save_in_flight())
        wait_for_save();
}

void GameSaver::wait_for_save() {
    if (!_save_flight)
        return;
    if (_save_flight->thread.joinable())
        _save_flight->thread.join();
    std::unique_ptr<SaveFlight> flight = std::move(_save_flight);
    const bool dirty = _save_pending;
    Dict finished = _finish_save(flight->result);
    const bool rejected = last_save_rejected_by_validation_;
    if (json::flag(finished, "ok")) {
        if (flight->job.deferred)
            deferred_save_count_ += 1;
        _save_pending = dirty;
    } else if (flight->job.rollback && rejected) {
        _keep_after_validation_reject();
    } else if (flight->job.rollback) {
        _save_pending = false;
        flight->job.rollback();
    } else if (rejected) {
        _save_pending_age = 0.0;
        _keep_after_validation_reject();
    } else {
        _save_pending = dirty || flight->job.deferred;
        _save_pending_age = 0.0;
        _tell_failure(json::text(finished, "message", save_writer::FALLBACK_MESSAGE));
    }
}

void GameSaver::poll_save_thread() {
    if (!_save_flight)
        return;
    // A reward save carries a rollback: nothing may change the state until its outcome is known.
    if (_save_flight->done.load(std::memory_order_acquire) || _save_flight->job.rollback)
        wait_for_save();
}

void GameSaver::save_async(bool update_clock, bool deferred, std::function<void()> rollback) {
    wait_for_save();
    if (game_.state().empty() || game_.save_path().empty())
        return;
    auto flight = std::make_unique<SaveFlight>();
    flight->job = _prepare_save_snapshot(update_clock);
    // Only what changed since the last save is copied; the rest is shared with that save's snapshot.
    flight->job.snapshot = save::_take_snapshot(game_.state(), _last_snapshot.get());
    _last_snapshot = flight->job.snapshot;
    flight->job.deferred = deferred;
    flight->job.rollback = std::move(rollback);
    _save_pending = false;
    _save_idle = 0.0;
    SaveFlight *f = flight.get();
    _save_flight = std::move(flight);
    try {
        f->thread = std::thread([f] {
            try {
                f->result = save::_write_save_files(f->job);
            } catch (const std::exception &e) {
                f->result = SaveResult{};
                f->result.message = save_writer::FALLBACK_MESSAGE;
                log_line::error("MORVANE_SAVE", std::string("Save thread failed: ") + e.what());
            }
            f->done.store(true, std::memory_order_release);
        });
    } catch (const std::system_error &e) {
        // No thread could be started: the save counts as failed and is settled at the next join.
        f->result = SaveResult{};
        f->result.message = save_writer::FALLBACK_MESSAGE;
        f->done.store(true, std::memory_order_release);
        log_line::error("MORVANE_SAVE", std::string("Save thread could not start: ") + e.what());
    }
}

void GameSaver::advance_save_timers(double dt) {
    if (!std::isfinite(dt) || dt < 0.0)
        dt = 0.0;
    if (_save_pending) {
        _save_idle += dt;
        _save_pending_age += dt;
        if ((_save_idle >= GameState::DEFERRED_SAVE_IDLE ||
             _save_pending_age >= GameState::DEFERRED_SAVE_MAX) &&
            !_save_flight) {
            if (game_.auto_save_enabled())
                save_async(true, true);
            else
                flush_deferred_save();
        }
    }
    _save_timer += dt;
    // A due autosave waits for a tick without a running save rather than blocking the frame on it.
    if (_save_timer >= GameState::AUTOSAVE_PERIOD && !_save_flight) {
        _save_timer = 0.0;
        if (game_.auto_save_enabled() && !game_.state().empty())
            save_async(true, false);
    }
}

void GameSaver::wipe_local_save() {
    wait_for_save();
    _save_pending = false;
    _tmp_is_restored_copy = false;
    _last_snapshot.reset();
    FileSystem &files = *game_.services().files;
    const std::string &save_path = game_.save_path();
    if (!save_path.empty()) {
        auto drop = [&](const std::string &path) {
            if (files.exists(path))
                if (FileResult r = files.remove(path); !r)
                    log_line::warn("MORVANE_SAVE", "Could not delete " + path + ": " + r.error);
        };
        // Every copy, and the part file a copy into it leaves when the process dies.
        auto drop_copy = [&](const std::string &path) {
            drop(path);
            drop(copy_part_of(path));
        };
        const SavePaths paths(save_path);
        for (const std::string &path : paths.wiped())
            drop_copy(path);
        const std::string folder = paths.folder();
        if (auto names = files.list(folder)) {
            for (const std::string &name : *names) {
                const std::string part = copy_part_of("");
                std::string_view copy = name;
                if (copy.ends_with(part))
                    copy.remove_suffix(part.size());
                if (paths.is_pre_migration_copy(copy))
                    drop(folder.empty() ? name : folder + "/" + name);
            }
        }
    }
    game_.state() = Dict{};
}
