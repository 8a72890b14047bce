/*
 * Builds the task rows from the saved state and pays a ready one into the diamond wallet. A claim
 * rebuilds the rows, tests readiness, revision and wallet room in that order, and only then
 * changes the state, between taking a snapshot and committing it. The records it writes to are
 * completed by `ensure` first, which new characters and the chest count go through as well. The
 * revision in a row ties a claim to the state the player saw.
 */
#include "economy/quest_summon.h"

#include "base/format.h"
#include "base/validator_kit.h"
#include "cloud/game_analytics.h"
#include "game/game_state.h"

#include <algorithm>

namespace {

// An absent key stays absent; only a value already there is replaced by its whole number.
void make_whole(Dict &record, std::string_view key) {
    if (record.if_contains(key))
        record[key] = json::whole(record, key);
}

} // namespace

template <class State> void QuestSummon::ensure(State &state) const {
    // A value of the wrong kind is replaced like a missing one, so the `get_object` calls further
    // down always meet a record.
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

// The template's body is in this source file, so each state type that other files use must be
// instantiated here or the link fails.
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

List QuestSummon::rows(const Dict &state) const {
    const Dict &quests = json::rec(state, "quest_rewards");
    const int64_t revision = json::whole(quests, "revision");
    const List &claimed = json::list(quests, "claimed");
    const auto is_claimed = [&](std::string_view id) {
        return std::any_of(claimed.begin(), claimed.end(),
                           [&](const Value &v) { return v.is_string() && v.get_string() == id; });
    };
    const int64_t souls = int64_t(json::rec(json::rec(state, "soul_weapons"), "owned").size());
    // Progress stops at the target: three owned Soul weapons still show 1 of 1.
    const int64_t count = std::min<int64_t>(1, souls);
    const bool done = is_claimed("tutorial_first_soul");
    List rows;
    rows.emplace_back(Dict{{"id", "tutorial_first_soul"},
                           {"kind", "tutorial"},
                           {"title", "Craft your first Soul weapon"},
                           {"title_key", "quest.tutorial.first_soul"},
                           {"count", count},
                           {"target", 1},
                           {"reward", FIRST_SOUL_REWARD},
                           {"route", 1},
                           {"locked", false},
                           {"revision", revision},
                           {"claimed", done},
                           {"ready", !done && count >= 1}});
    return rows;
}

Dict QuestSummon::claim(GameState &game, std::string_view id, int64_t expected_revision) const {
    // The rows are a local copy, so `row` stays valid while the state changes below.
    const List rows = this->rows(game.state());
    const Dict *row = nullptr;
    for (const Value &r : rows)
        if (r.is_object() && json::text(r.get_object(), "id") == id)
            row = &r.get_object();
    // A second claim of the same task ends here, since a claimed row is never ready.
    if (!row || !json::flag(*row, "ready"))
        return game._result(false, UNAVAILABLE);
    if (expected_revision != json::whole(*row, "revision"))
        return game._result(false, CHANGED);
    const int64_t reward = json::whole(*row, "reward");
    const int64_t held = json::whole(json::rec(game.state(), "wallets"), "diamond");
    // Subtracting from the cap avoids overflow in the sum; a wallet exactly 100 below the cap
    // still takes the reward of 100 and ends at the cap.
    if (held > GameState::CURRENCY_CAP - reward)
        return game._result(false, WALLET_FULL);
    // Taken before `ensure`, so the snapshot predates the records it may add as well as the
    // payment.
    Dict snapshot = game._path_transaction_snapshot();
    ensure(game.state());
    game.state().rec_mut("wallets")["diamond"] = held + reward;
    Dict &quests = game.state().rec_mut("quest_rewards");
    json::list_mut(quests, "claimed").emplace_back(id);
    quests["revision"] = std::min(GameState::CURRENCY_CAP, json::whole(quests, "revision") + 1);
    if (!game._commit_path_transaction(std::move(snapshot)))
        return game._result(false, UNSAVED);
    // Reported only after the commit, so a reward that was not saved is not counted as earned.
    game.analytics().earn("diamond", reward, "quest");
    return game._result(true, fill(CLAIMED, {reward}));
}

namespace quest_summon {

bool valid_saved(const Dict &state, SaveCheck &check) {
    // Without a game there is no runtime to ask, and a null one is passed on.
    return runtime_valid(check.game ? &check.game->quest_summon() : nullptr, SAVED.key, state, check);
}

void ensure_new(GameState &game, Dict &state) {
    game.quest_summon().ensure(state);
}

void count_chest(GameState &game) {
    game.quest_summon().ensure(game.state());
    Dict &quests = json::rec_mut(game.state(), "quest_rewards");
    // A negative count starts from 0, so -5 becomes 1, and a count at the cap stays there.
    quests["chests"] =
        std::min(GameState::CURRENCY_CAP, std::max<int64_t>(0, json::whole(quests, "chests")) + 1);
}

} // namespace quest_summon
