/*
 * Turns inscription bonuses into hero stats, keeps the saved sigil balance and reports the sigils
 * of a stage victory. apply adds its recovery percent to a running total, and
 * apply_recovery_percent scales health regeneration by that total in a separate, later step. With
 * bonuses empty, apply changes stats only through its limits and the fixed mana base.
 */
#include "progression/oath_inscriptions.h"
#include "base/format.h"
#include "base/validator_kit.h"
#include "game/game_state.h"

#include <algorithm>

Dict oath_inscriptions::bonuses(const Dict & /*state*/) {
    return {};
}

// Applied with the page's values (none until inscriptions exist), so every key it sets is present.
void oath_inscriptions::apply(HeroStats &stats, const Dict &state, const CombatState & /*combat*/) {
    const Dict b = bonuses(state);
    const double percent = json::num(b, "percent");
    // The upper bound keeps an overflowing product finite. With percent at 20, an attack of 50
    // becomes 60.
    for (double *stat : {&stats.attack, &stats.health})
        *stat = std::clamp(*stat * (1.0 + percent / 100.0), 0.0, 1e300);
    stats.crit_multiplier += json::num(b, "crit") / 100.0;
    // Assigned, not scaled: the earlier mana_max is replaced by a base of 100, so a 25 percent
    // bonus gives 125.
    stats.mana_max = 100.0 * (1.0 + json::num(b, "mana") / 100.0);
    stats.focus_regen *= 1.0 + json::num(b, "mana_regen") / 100.0;
    stats.inscription_recovery_percent += json::num(b, "recovery");
    stats.accuracy += json::num(b, "accuracy");
    stats.dodge += json::num(b, "dodge");
    // The cap applies after the addition: 0.55 plus 10 percent gives 0.6, not 0.65.
    stats.affliction_resist = std::min(0.6, stats.affliction_resist + json::num(b, "resist") / 100.0);
    stats.inscription_gold += json::num(b, "gold") / 100.0;
    stats.inscription_xp += json::num(b, "xp") / 100.0;
}

void oath_inscriptions::apply_recovery_percent(HeroStats &stats) {
    stats.inscription_hp_regen = std::clamp(
        stats.inscription_hp_regen * (1.0 + stats.inscription_recovery_percent / 100.0), 0.0, 1e300);
}

// No sigils are paid before the inscription pages exist.
int64_t oath_inscriptions::earn(SavedState & /*state*/, int64_t /*stage*/, std::string_view /*mode*/,
                                double /*now*/) {
    return 0;
}

int64_t oath_inscriptions::grant(Dict & /*state*/, int64_t /*amount*/) {
    return 0;
}

namespace oath_inscriptions {

int64_t balance(const Dict &state) {
    return std::clamp<int64_t>(json::whole(json::rec(state, KEY), "balance"), 0, GameState::CURRENCY_CAP);
}

void pay(SavedState &state, int64_t amount) {
    const int64_t held = balance(state);
    Dict &record = json::rec_mut(state, KEY);
    // Paying 80 out of 50 takes 50 and leaves 0 without telling the caller, so a full price has to
    // be compared with balance beforehand. A negative amount takes nothing.
    record["balance"] = held - std::clamp<int64_t>(amount, 0, held);
    // The revision rises even when the amount taken is 0, and stays at the cap once there.
    record["revision"] = std::clamp<int64_t>(json::whole(record, "revision") + 1, 0, REVISION_CAP);
}

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace oath_inscriptions

namespace oath_inscriptions {

void apply_to_hero(GameState &game, HeroStats &stats) {
    apply(stats, game.state(), game.combat());
}

void apply_recovery_to_hero(GameState & /*game*/, HeroStats &stats) {
    apply_recovery_percent(stats);
}

Value fingerprint_piece(const GameState &game) {
    // Built from the bonuses, not the saved record, so a new balance or revision alone leaves this
    // piece unchanged.
    return bonuses(game.state());
}

} // namespace oath_inscriptions

// Sigils come with a first clear; every victory's result says how many.
void oath_inscriptions::stage_clear_step(GameState &game, const StageClear &clear, StageClearReport &report) {
    // A repeat victory skips earn, reports 0 and adds no message.
    const int64_t sigils = clear.first ? earn(game.state(), clear.stage, text_of(clear.mode), clear.now) : 0;
    report.result["oath_sigils"] = sigils;
    if (sigils > 0)
        report.messages.push_back(fill("+%d Oath Sigils", {sigils}));
}
