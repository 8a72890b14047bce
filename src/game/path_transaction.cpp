// The all-or-nothing wrapper of every state-changing operation: a snapshot before the first edit, then
// a commit that either lets the edit stand (saved, or queued for the deferred save) or puts the
// game's memory back as it was. The commits are the saver's (src/save/game_saver.cpp); the fight's
// record goes into the snapshot and back through the parts' kit.

#include "game/game_economy.h"
#include "game/game_parts.h"
#include "game/game_state.h"

namespace {

void take(Dict &from, std::string_view key, Dict &into) {
    if (Value *v = from.if_contains(key); v && v->is_object())
        into = std::move(v->get_object());
    else
        into = Dict{};
}

} // namespace

// The sample fingerprint and the effects stay as they are only after the debug failure.
void GameState::_put_back(Dict &previous, bool whole) {
    held_earns_.clear();
    take(previous, "state", state().edit());
    Dict record;
    take(previous, "combat", record);
    shipped_game_parts().put_back_combat(*fight_, record);
    Dict stats;
    take(previous, "stats", stats);
    _stats = hero_stats_if(stats);
    if (!whole)
        return;
    Dict effects;
    take(previous, "effects", effects);
    _effects = talent_effects_from(effects);
    economy().set_combat_snapshot_hash(json::text(previous, "sample_hash"));
}

Dict GameState::path_transaction_snapshot() {
    // A reward still being saved may yet roll back; settle it before anything new builds on it.
    _join_reward_save();
    Dict snapshot;
    snapshot["state"] = state();
    snapshot["combat"] = shipped_game_parts().combat_record(*fight_);
    snapshot["stats"] = to_json(_stats);
    snapshot["effects"] = to_json(_effects);
    snapshot["sample_hash"] = _combat_snapshot_hash;
    return snapshot;
}

void GameState::restore_path_snapshot(Dict previous) {
    _put_back(previous, true);
}

void GameState::rollback_transaction(Dict previous, uint64_t old_rng, int64_t old_uid, Dict pending_result,
                                     const std::string &message) {
    _put_back(previous, true);
    // The retry starts from the generator and id counter the first attempt had.
    rng().set_state(old_rng);
    _uid = old_uid;
    _discard_failed_save_temp();
    // An immediate save has no reward to hold back.
    if (!pending_result.empty())
        shipped_game_parts().hold_reward(*fight_, std::move(pending_result));
    if (!message.empty())
        event().emit(message);
    changed().emit();
}

bool GameState::save_now(Dict previous, bool update_clock) {
    if (debug_fail_next_commit() && development_build()) {
        set_debug_fail_next_commit(false);
        rollback_transaction(std::move(previous), rng().state(), _uid, {}, "");
        return false;
    }
    if (!auto_save_enabled() || save_path().empty()) {
        send_held_reports();
        return true;
    }
    // Deferral is for the commits that can wait; this one cannot.
    const bool deferred = defer_saves();
    set_defer_saves(false);
    const bool saved = _commit_save(update_clock);
    set_defer_saves(deferred);
    if (!saved) {
        rollback_transaction(std::move(previous), rng().state(), _uid, {}, "");
        return false;
    }
    send_held_reports();
    return true;
}

void GameState::hold_earn(std::string_view currency, int64_t amount, std::string_view reason) {
    if (amount > 0)
        held_earns_.push_back({std::string(currency), amount, std::string(reason)});
}

void GameState::send_held_reports() {
    std::vector<HeldEarn> held;
    held.swap(held_earns_);
    for (const HeldEarn &e : held)
        analytics().earn(e.currency, e.amount, e.reason);
}
