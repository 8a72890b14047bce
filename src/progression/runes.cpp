#include "progression/runes.h"

#include "base/format.h"
#include "base/validator_kit.h"
#include "game/game_state.h"

void runes::apply(const GameState & /*game*/, HeroStats &stats) {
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

void runes::follow_blade(GameState & /*game*/, std::string_view /*from_id*/, std::string_view /*to_id*/) {}

std::string runes::drop_text(const Dict &drop) {
    std::string out;
    auto add = [&out](const std::string &part) {
        if (!out.empty())
            out += ", ";
        out += part;
    };
    for (const Value &id : json::list(drop, "runes"))
        if (id.is_string())
            add("+" + fill("%s rune", {std::string(id.get_string())}));
    if (const int64_t salt = json::whole(drop, "salt"); salt > 0)
        add("+" + fill("%d Grave Salt", {salt}));
    return out;
}

namespace runes {

void pay_kill(GameState &game, int64_t stage) {
    if (const Dict drop = on_kill(game, stage); !drop.empty())
        game.event.emit(drop_text(drop));
}

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace runes

namespace runes {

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

void apply_to_hero(GameState &game, HeroStats &stats) {
    apply(game, stats);
}

} // namespace runes
