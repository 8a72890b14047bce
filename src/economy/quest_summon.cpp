#include "economy/quest_summon.h"

#include "base/validator_kit.h"
#include "game/game_state.h"

#include <algorithm>

namespace {

void make_whole(Dict &record, std::string_view key) {
    if (record.if_contains(key))
        record[key] = json::whole(record, key);
}

} // namespace

template <class State> void QuestSummon::ensure(State &state) const {
    if (!state.if_contains("wallets") || !state["wallets"].is_object()) {
        Dict wallets;
        wallets["diamond"] = 0;
        state["wallets"] = std::move(wallets);
    }
    if (!state.if_contains("quest_rewards") || !state["quest_rewards"].is_object()) {
        Dict q;
        q["version"] = 1;
        q["claimed"] = List{};
        q["chests"] = 0;
        q["repeat_claims"] = 0;
        q["revision"] = 0;
        state["quest_rewards"] = std::move(q);
    }
    if (!state.if_contains("weapon_summons") || !state["weapon_summons"].is_object()) {
        Dict w;
        w["version"] = 1;
        w["sequence"] = 0;
        w["draws"] = 0;
        w["pity"] = 0;
        w["history"] = List{};
        state["weapon_summons"] = std::move(w);
    }
    Dict &wallets = state["wallets"].get_object();
    if (!wallets.if_contains("diamond"))
        wallets["diamond"] = 0;
    make_whole(wallets, "diamond");
    Dict &quests = state["quest_rewards"].get_object();
    for (const char *key : {"version", "chests", "repeat_claims", "revision"})
        make_whole(quests, key);
    Dict &summons = state["weapon_summons"].get_object();
    for (const char *key : {"version", "sequence", "draws", "pity"})
        make_whole(summons, key);
}

template void QuestSummon::ensure(Dict &) const;
template void QuestSummon::ensure(SavedState &) const;

bool QuestSummon::valid(const Dict &state, SaveCheck &check) const {
    using namespace validator_kit;
    if (const Value *wallets = state.if_contains("wallets")) {
        const Dict *w = wallets->if_object();
        if (!w || !whole_in(w->if_contains("diamond"), 0.0, 1e12))
            return fail(check, "quest_summon",
                        "wallets.diamond must be a whole number from 0 to 1000000000000");
    }
    return record_or_absent(state, "quest_rewards", check) &&
           record_or_absent(state, "weapon_summons", check);
}

List QuestSummon::rows(const Dict & /*state*/) const {
    return {};
}

Dict QuestSummon::claim(GameState &game, std::string_view /*id*/, int64_t /*expected_revision*/) const {
    return game._result(false, GameState::NOT_AVAILABLE);
}

namespace quest_summon {

bool valid_saved(const Dict &state, SaveCheck &check) {
    return runtime_valid(check.game ? &check.game->quest_summon() : nullptr, SAVED.key, state, check);
}

void ensure_new(GameState &game, Dict &state) {
    game.quest_summon().ensure(state);
}

void count_chest(GameState &game) {
    game.quest_summon().ensure(game.state());
    Dict &quests = json::rec_mut(game.state(), "quest_rewards");
    quests["chests"] =
        std::min(GameState::CURRENCY_CAP, std::max<int64_t>(0, json::whole(quests, "chests")) + 1);
}

} // namespace quest_summon
