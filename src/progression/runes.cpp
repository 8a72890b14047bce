/*
 * Holds the rune feature's entry points while runes are locked: drops come back empty, operations
 * answer with a refusal, and the hero's rune records are cleared. The `GameState` methods at the
 * end pass their arguments on unchanged to the functions of the namespace. The way out for a drop
 * is already laid: `pay_kill` emits its text as an event at once, while `stage_clear_step` puts it
 * into the victory report.
 */
#include "progression/runes.h"

#include "base/format.h"
#include "base/validator_kit.h"
#include "game/game_state.h"

int64_t runes::opening_rank(const ContentDB * /*db*/) {
    return OPENING_RANK;
}

void runes::apply(const GameState & /*game*/, HeroStats &stats) {
    // Both records are replaced, so nothing from an earlier calculation stays in `stats`.
    stats.rune_layers = Dict{};
    stats.rune_effects = Dict{};
}

// Runes stay locked until the rune rules arrive.
Dict runes::on_stage_clear(GameState & /*game*/, int64_t /*stage*/, bool /*first*/,
                           std::string_view /*terminal_kind*/, std::string_view /*boss_id*/) {
    return {};
}

// No blade holds sockets before the rune rules arrive, so there is nothing to move.
// Runes stay locked until their altar opens, and a locked altar drops nothing.
Dict runes::on_kill(GameState & /*game*/, int64_t /*stage*/) {
    return {};
}

Dict runes::on_mine(GameState & /*game*/) {
    return {};
}

void runes::follow_blade(GameState & /*game*/, std::string_view /*from_id*/, std::string_view /*to_id*/) {}

Dict runes::dungeon_drop(GameState & /*game*/, std::string_view /*dungeon_id*/, bool /*success*/) {
    return {};
}

// Builds one part for each rune id and one for the salt. Runes "a" and "b" with salt 3 give "+a
// rune, +b rune, +3 Grave Salt". The ids are shown as they are stored.
std::string runes::drop_text(const Dict &drop) {
    std::string out;
    auto add = [&out](const std::string &part) {
        // The comma goes in before every part but the first, so the text neither starts nor ends
        // with one.
        if (!out.empty())
            out += ", ";
        out += part;
    };
    // Ids that are not text are skipped without a word. A salt of 0 or less adds nothing either,
    // so a drop that is not empty can still give "".
    for (const Value &id : json::list(drop, "runes"))
        if (id.is_string())
            add("+" + fill("%s rune", {std::string(id.get_string())}));
    if (const int64_t salt = json::whole(drop, "salt"); salt > 0)
        add("+" + fill("%d Grave Salt", {salt}));
    return out;
}

namespace runes {

void pay_kill(GameState &game, int64_t stage) {
    // The record is tested, not its text, so an empty drop emits no event.
    if (const Dict drop = on_kill(game, stage); !drop.empty())
        game.event().emit(drop_text(drop));
}

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace runes

namespace runes {

// This and the eight operations below give the same refusal, and none of them reads its arguments
// or touches the saved state itself.
Dict socket(GameState &game, std::string_view, int64_t, std::string_view) {
    return game._result(false, GameState::NOT_AVAILABLE);
}
Dict carve_word(GameState &game, std::string_view) {
    return game._result(false, GameState::NOT_AVAILABLE);
}
Dict temper(GameState &game, std::string_view) {
    return game._result(false, GameState::NOT_AVAILABLE);
}
Dict combine(GameState &game, std::string_view) {
    return game._result(false, GameState::NOT_AVAILABLE);
}
Dict summon(GameState &game, int64_t, std::string_view) {
    return game._result(false, GameState::NOT_AVAILABLE);
}
Dict shatter(GameState &game, std::string_view, int64_t) {
    return game._result(false, GameState::NOT_AVAILABLE);
}
Dict transmute(GameState &game, std::string_view, std::string_view) {
    return game._result(false, GameState::NOT_AVAILABLE);
}
Dict reforge(GameState &game) {
    return game._result(false, GameState::NOT_AVAILABLE);
}
Dict resonate(GameState &game, std::string_view) {
    return game._result(false, GameState::NOT_AVAILABLE);
}

} // namespace runes

namespace runes {

// Adapts `apply`, which takes the game as const, to the signature that `STAT_STEP` is given.
void apply_to_hero(GameState &game, HeroStats &stats) {
    apply(game, stats);
}

} // namespace runes

// The facade's rune operations.

Dict GameState::rune_socket(std::string_view weapon_id, int64_t index, std::string_view rune_id) {
    // The facade adds no checks of its own, so any rule about the blade, index or rune belongs in
    // `runes::socket`; the methods below work the same way.
    return runes::socket(*this, weapon_id, index, rune_id);
}

Dict GameState::rune_carve_word(std::string_view word_id) {
    return runes::carve_word(*this, word_id);
}

Dict GameState::rune_temper(std::string_view rune_id) {
    return runes::temper(*this, rune_id);
}

Dict GameState::rune_combine(std::string_view rune_id) {
    return runes::combine(*this, rune_id);
}

Dict GameState::rune_summon(int64_t count, std::string_view funding) {
    return runes::summon(*this, count, funding);
}

Dict GameState::rune_shatter(std::string_view rune_id, int64_t count) {
    return runes::shatter(*this, rune_id, count);
}

Dict GameState::rune_transmute(std::string_view rune_id, std::string_view target_id) {
    return runes::transmute(*this, rune_id, target_id);
}

Dict GameState::rune_reforge() {
    return runes::reforge(*this);
}

Dict GameState::rune_resonate(std::string_view word_id) {
    return runes::resonate(*this, word_id);
}

// Every victory may drop runes; the drop is shown once the victory is saved.
void runes::stage_clear_step(GameState &game, const StageClear &clear, StageClearReport &report) {
    Dict drop = on_stage_clear(game, clear.stage, clear.first, clear.terminal_kind, clear.boss_id);
    // The text must be made before the drop is moved into the report, since `drop` may not be
    // relied on after that.
    if (!drop.empty())
        report.messages.push_back(drop_text(drop));
    // The "runes" entry is set for an empty drop too, so it is present after every call of this
    // step.
    report.shown["runes"] = std::move(drop);
}
