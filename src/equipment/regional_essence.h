#pragma once
// Regional essences: a family of soul currencies. Field kills drop the essence of the stage's area
// (or, less often, another colour), time away accrues Pale Essence, and Pale Essence exchanges for a
// chosen regional essence. The game state keeps one runtime for its life; its rules come from
// "data/economy/regional_essence.json", read and checked once with the content database.

#include "base/files.h"
#include "base/json.h"
#include "base/runtime_slot.h"
#include "base/save_check.h"
#include "combat/fight_payouts.h"
#include "game/content_documents.h"
#include "game/feature_kit.h"
#include "game/features.h"
#include "game/saved_state.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;

class RegionalEssence {
public:
    static constexpr RuntimeSlot RUNTIME_SLOT{1, "regional essence"};
    static constexpr std::string_view PATH = "data/economy/regional_essence.json";
    static constexpr int64_t LIMIT = 1'000'000'000'000;
    // The exchange targets, and the drop colours in their order.
    static constexpr std::string_view TARGETS[] = {"essence_ember", "essence_grave", "essence_shadow"};
    static constexpr std::string_view COLOURS[] = {"essence_grave", "essence_shadow", "essence_ember"};

    struct Area {
        std::string type;
        int64_t weight = 1;
        double base = 0.0;
    };
    struct Tier {
        int64_t stage = 0;
        int64_t units = 1;
    };
    struct Rules {
        Dict names; // wallet id -> display name
        std::map<std::string, std::string, std::less<>> region_types;
        int64_t unlock_stage = 1;
        std::map<std::string, int64_t, std::less<>> channel_unlock; // "exchange", "offline", "online"
        std::vector<Area> areas;
        int64_t area_stages = 20;
        double drop_chance = 0.0;
        std::vector<Tier> tiers;
        int64_t drops_per_unit = 1;
        int64_t seconds_per_pale = 1;
        int64_t pale_cost = 1;
        int64_t regional_credit = 1;
        std::vector<std::string> errors;
    };
    // Reads and checks a rules document; problems land in `errors`.
    static Rules parse(const Value *document);

    // Takes the rules of the database (null: none); without rules every area is empty and nothing
    // accrues. The rules live as long as the database.
    void configure(const std::shared_ptr<const ContentDB> &db);
    void configure(std::shared_ptr<const Rules> rules) { rules_ = std::move(rules); }
    const Rules &rules() const { return *rules_; }
    // A missing rules document (the content database reports a broken one).
    const std::vector<std::string> &content_errors() const { return rules_->errors; }

    // Adds the sub-state when missing and normalises it: a whole wallet entry for every essence, whole
    // counters, and a carry below one Pale Essence's worth (a smaller unit after a content change must
    // not strand an old save).
    // For a plain record or the saved state, whose entries it stamps.
    template <class State> void ensure(State &state) const;
    // True without the sub-state; otherwise `version` 1, wallet entries whole in 0..LIMIT, whole
    // `revision`, `offline_carry` and `offline_anchor` of at least 0. Only reads, so the save thread
    // may call it.
    bool valid(const Dict &state, SaveCheck &check) const;

    // Queries.
    std::string local_type(std::string_view region) const;
    bool unlocked(const Dict &state, std::string_view channel) const;
    Dict snapshot(const Dict &state, std::string_view region) const;
    const Area &area_row(int64_t stage) const;
    std::string stage_type(int64_t stage) const;
    int64_t drop_amount(int64_t stage, double bonus = 0.0) const;
    std::string drop_type(int64_t stage, double roll) const;
    int64_t offline_units_per_period(const Dict &state) const;

    // The essence part of a field kill: two draws from the game's generator once the "online" channel
    // is open, none before.
    void award_death(GameState &game) const;
    // Accrues Pale Essence for the time from `last` to `now`, at most `remaining` seconds; moves the
    // anchor to now. {amount, seconds}.
    Dict accrue_offline(Dict &state, int64_t now, int64_t last, int64_t remaining) const;
    // Pale Essence for a regional essence, in a path transaction. {ok, message, debit, credit, target}.
    Dict exchange(GameState &game, std::string_view target, int64_t amount, int64_t expected_revision) const;

private:
    std::shared_ptr<const Rules> rules_ = std::make_shared<const Rules>();
};

namespace regional_essence {
// Its content document, read and checked once with the content database.
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{RegionalEssence::PATH, load, nullptr};
// Its saved sub-state, judged by the game state's runtime.
bool valid_saved(const Dict &state, SaveCheck &check);
inline constexpr SavedFeature SAVED{"regional_essence", valid_saved};
// A loaded state gets the sub-state when it has none.
void ensure_loaded(GameState &game, Dict &state);
inline constexpr LoadStep LOAD_STEP{ensure_loaded};

// What the fight asks of it (src/combat/fight_payouts.h): a counted kill's essence, through the game
// state's runtime.
void pay_kill(GameState &game, int64_t stage);
inline constexpr KillPayout KILL_PAYOUT{pay_kill, "rd_essence"};
// A new character starts with it the same way.
inline constexpr LoadStep NEW_CHARACTER{ensure_loaded};

// Everything the game registers of the feature, for the feature list.
inline constexpr FeaturePayouts FEATURE_PAYOUTS{
    .kill_after_drops = placed<20, KILL_PAYOUT>,
};

// The runtime the game state keeps: the essence rules read from the content database.
std::unique_ptr<RegionalEssence> make_runtime(GameState &game);
inline constexpr FeatureRuntime RUNTIME =
    feature_kit::owned_runtime<RegionalEssence, make_runtime, &RegionalEssence::content_errors>(60);

// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "regional_essence",
    .saved = SAVED,
    .load_steps = placed<20, LOAD_STEP>,
    .new_character = placed<10, NEW_CHARACTER>,
    .content = placed<130, CONTENT>,
    .runtimes = placed<20, RUNTIME>,
    .payouts = &FEATURE_PAYOUTS,
};

} // namespace regional_essence
