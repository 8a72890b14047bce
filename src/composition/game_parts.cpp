// The parts of a game state, made at the composition root: the feature runtimes in the order they read
// the packaged root, the fight and the saver, the features' checks of a packaged root, the steps of a
// new character and the hooks of leaving a trial for the field.

#include "game/game_parts.h"
#include "combat/combat_state.h"
#include "combat/game_fight.h"
#include "combat/trial_leave.h"
#include "composition/feature_list.h"
#include "game/game_economy.h"
#include "game/game_state.h"
#include "save/game_saver.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

namespace fl = feature_list;

// Every feature's runtime, made in the list's order and each put in its slot at once, so a later one
// may reach an earlier one; taken down in the reverse order.
class FeatureRuntimes {
public:
    FeatureRuntimes(GameState &game, RuntimeSlots &slots, const Dict &region_quests) {
        for (size_t i = 0; i < made_.size(); ++i) {
            made_[i] = fl::RUNTIMES.hooks[i].make(game, region_quests);
            fl::RUNTIMES.hooks[i].put(slots, made_[i]);
        }
    }
    ~FeatureRuntimes() {
        for (size_t i = made_.size(); i-- > 0;)
            fl::RUNTIMES.hooks[i].destroy(made_[i]);
    }
    FeatureRuntimes(const FeatureRuntimes &) = delete;
    FeatureRuntimes &operator=(const FeatureRuntimes &) = delete;

    void errors(std::vector<std::string> &out) const {
        for (size_t i : fl::RUNTIME_ERRORS)
            fl::RUNTIMES.hooks[i].errors(made_[i], out);
    }

private:
    std::array<void *, fl::RUNTIMES.hooks.size()> made_{};
};

} // namespace

// One block per game state. Its members are taken down in the reverse of their order: the saver first,
// so a save still running on its thread finishes before the runtimes it reads go.
struct GameParts {
    GameParts(GameState &game, const Dict &region_quests)
        : runtimes(game, game.slots_, region_quests), economy(game), fight(game), saver(game) {
        for (const RuntimeLink &link : fl::RUNTIME_LINKS.hooks)
            link.run(game);
        RuntimeSlots &slots = game.slots_;
        slots.check_complete();
        // A runtime that lost its slot would be read as another: nothing may start like that.
        if (!slots.problems().empty()) {
            for (const std::string &problem : slots.problems())
                std::fprintf(stderr, "%s\n", problem.c_str());
            std::abort();
        }
        game.fight_ = &fight;
        game.combat_ = &fight.combat();
        game.saver_ = &saver;
        game.economy_ = &economy;
    }

    FeatureRuntimes runtimes;
    GameEconomy economy;
    GameFight fight;
    GameSaver saver;
};

namespace {

GameParts *make_game_parts(GameState &game, const Dict &region_quests) {
    return new GameParts(game, region_quests);
}

void destroy_game_parts(GameParts *parts) {
    delete parts;
}

void game_parts_runtime_errors(const GameParts &parts, std::vector<std::string> &errors) {
    parts.runtimes.errors(errors);
}

Dict game_parts_combat_record(const GameFight &fight) {
    return to_json(fight.combat());
}

void game_parts_put_back_combat(GameFight &fight, const Dict &record) {
    fight.replace(combat_state_from(record));
}

void game_parts_hold_reward(GameFight &fight, Dict result) {
    fight.combat().hold_reward(!json::flag(result, "field_cycle"));
    fight.combat().last_result = std::move(result);
}

void game_parts_forget_offers(GameFight &fight) {
    fight.forget_offers();
}

constexpr GamePartsKit GAME_PARTS{
    make_game_parts,
    destroy_game_parts,
    game_parts_runtime_errors,
    game_parts_combat_record,
    game_parts_put_back_combat,
    game_parts_hold_reward,
    game_parts_forget_offers,
    feature_list::NEW_CHARACTER.hooks,
    feature_list::NEW_CHARACTER_AFTER_STORY.hooks,
};

namespace leave = feature_list::trial_leave;
constexpr TrialLeave TRIAL_LEAVE{leave::BOSS_ATTEMPT.answer, leave::BOSS_EVENT.answer,
                                 leave::ABANDON_HUNT.answer};

} // namespace

const GamePartsKit &shipped_game_parts() {
    return GAME_PARTS;
}

const TrialLeave &shipped_trial_leave() {
    return TRIAL_LEAVE;
}
