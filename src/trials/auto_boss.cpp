/*
 * Decides when a boss challenge may begin by itself, using a switch and a power threshold in the
 * saved settings. After a lost automatic attempt, `after_loss` calls `pause_after_loss`, which
 * turns the switch off and stores the power needed; `try_resume` later compares the hero with it
 * and turns the switch on again. `toggle` is the player's way in and the only function here that
 * saves.
 */
#include "trials/auto_boss.h"
#include "combat/combat_state.h"
#include "combat/game_fight.h"

#include "base/log.h"
#include "game/game_state.h"

#include <cmath>

namespace auto_boss {

namespace {

// Creates missing settings, but returns null when the entry is there and is not a record; callers
// then change nothing.
Dict *settings_of(Dict &state) {
    Value *s = state.if_contains("settings");
    if (!s)
        s = &(state["settings"] = Dict{});
    return s->if_object();
}

} // namespace

bool enabled(const Dict &state) {
    const Value *on = json::rec(state, "settings").if_contains(SWITCH_KEY);
    // A value that is not a boolean counts as on, like an absent one.
    return !on || !on->is_bool() || on->get_bool();
}

void set_enabled(Dict &state, bool on) {
    if (Dict *settings = settings_of(state))
        (*settings)[SWITCH_KEY] = on;
}

double power(const GameState &game) {
    const HeroStats &stats = game.fight().fight_stats();
    // Health of 0 or less counts as 1, so the product falls back to attack alone.
    const double health = stats.health > 0.0 ? stats.health : 1.0;
    return stats.attack * health;
}

bool retry_allowed(const std::optional<Loss> &lost, double current_power, double now) {
    if (!lost)
        return true;
    // After a loss at power 1000, a hero at 1150 may retry at once, while one at 1050 waits out
    // the 90 seconds.
    return current_power >= lost->power * STRONGER || now - lost->at >= WAIT_S;
}

bool field_cleared(const GameState &game) {
    if (!game.boss_challenge_ready())
        return false;
    const Value *ledger = game.state().if_contains("field_cycle");
    if (!ledger || !ledger->is_object())
        return false;
    const Dict &cycle = ledger->get_object();
    return json::whole(cycle, "stage", -1) == game.combat().stage && json::whole(cycle, "cycle") >= 1;
}

void pause_after_loss(Dict &state, double lost_power) {
    set_enabled(state, false);
    const double threshold = lost_power * STRONGER;
    // A saved infinity could never be written, so only a finite threshold is kept.
    if (Dict *settings = settings_of(state); settings && lost_power > 0.0 && std::isfinite(threshold))
        (*settings)[RESUME_KEY] = threshold;
}

void clear_resume(Dict &state) {
    if (Dict *settings = settings_of(state))
        json::erase_stable(*settings, RESUME_KEY);
}

bool try_resume(GameState &game) {
    if (enabled(game.state()))
        return false;
    Dict *settings = settings_of(game.state().edit());
    const Value *stored = settings ? settings->if_contains(RESUME_KEY) : nullptr;
    if (!stored)
        return false;
    const std::optional<double> threshold = json::number_of(*stored);
    if (!threshold || !std::isfinite(*threshold)) {
        // An unusable threshold is removed, and the switch stays off.
        json::erase_stable(*settings, RESUME_KEY);
        return false;
    }
    if (power(game) < *threshold)
        return false;
    json::erase_stable(*settings, RESUME_KEY);
    set_enabled(game.state().edit(), true);
    return true;
}

Dict toggle(GameState &game) {
    if (game.state().empty())
        return Dict{{"ok", false}, {"message", "No game is running."}, {"on", enabled(game.state())}};
    const bool on = !enabled(game.state());
    set_enabled(game.state().edit(), on);
    clear_resume(game.state().edit());
    const Dict saved = game.save_game();
    const bool ok = json::flag(saved, "ok");
    if (!ok)
        log_line::warn("MORVANE_SAVE",
                       "auto boss switch kept for the next save: " + json::text(saved, "message"));
    return Dict{{"ok", ok}, {"message", ok ? "" : json::text(saved, "message")}, {"on", on}};
}

void after_loss(GameState &game, double lost_power, bool automatic) {
    if (game.state().empty())
        return;
    // Written only when absent, so a switch the player turned off stays off after a loss.
    if (!json::rec(game.state(), "settings").contains(SWITCH_KEY))
        set_enabled(game.state().edit(), true);
    if (automatic)
        pause_after_loss(game.state().edit(), lost_power);
}

} // namespace auto_boss
