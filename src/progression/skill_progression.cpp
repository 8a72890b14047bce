/*
 * Answers skill upgrades and summons, quotes included, with a failed result that carries the not
 * available text. Calls arrive through the GameState members defined at the end, which pass the
 * game itself on to the functions of the namespace.
 */
#include "progression/skill_progression.h"

#include "base/validator_kit.h"
#include "game/game_state.h"

namespace skill_progression {

// The empty record is the whole answer: no chest is earned and the game is not touched.
Dict earn_chest(GameState & /*game*/) {
    return {};
}

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace skill_progression

namespace skill_progression {

// The game is needed only to build the result; the id is not looked at, so an unknown skill gets
// the same answer.
Dict upgrade_quote(GameState &game, std::string_view /*id*/) {
    return game._result(false, GameState::NOT_AVAILABLE);
}

Dict upgrade(GameState &game, std::string_view /*id*/) {
    return game._result(false, GameState::NOT_AVAILABLE);
}

Dict summon_quote(GameState &game, int64_t /*count*/) {
    return game._result(false, GameState::NOT_AVAILABLE);
}

Dict summon(GameState &game, int64_t /*count*/, int64_t /*revision*/) {
    return game._result(false, GameState::NOT_AVAILABLE);
}

} // namespace skill_progression

// The facade's skill operations.

Dict GameState::skill_upgrade_quote(std::string_view id) {
    return skill_progression::upgrade_quote(*this, id);
}

Dict GameState::upgrade_skill(std::string_view id) {
    return skill_progression::upgrade(*this, id);
}

Dict GameState::skill_summon_quote(int64_t count) {
    return skill_progression::summon_quote(*this, count);
}

Dict GameState::summon_skill_cards(int64_t count, int64_t revision) {
    return skill_progression::summon(*this, count, revision);
}
