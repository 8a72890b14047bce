#pragma once
// The draw economy: weapons, talismans and relics sold for diamonds, the free first weapon, the
// equipment piece a normal field kill may drop, relic enhancement and bonuses, and the ledger of all
// draws (`economy_balance_v2`). The game state keeps one for its life as `proposed`; the summon
// screens reach it through the game state's draw operations, the stat recalculation reads the relic
// bonuses, the field kills call `award_normal` and the saved-state check calls `valid`.
//
// The balance document and the level rows are read once with the content database and shared by every
// instance (a preview probe makes a game state, so an instance must cost nothing to make); problems
// with them are start-up errors, told by each instance. The instance itself holds only the preview memo.
//
// Every draw takes the saved `sequence` its screen showed, rolls from the game's shared generator and
// commits as one path transaction; a refused or unsaved draw leaves the state, the wallet and the
// generator as they were.
//
// Threads: `valid` runs on the save thread and reads only the shared content and the candidate;
// everything else runs on the main thread.

#include "base/files.h"
#include "base/json.h"
#include "base/runtime_slot.h"
#include "base/save_check.h"
#include "combat/fight_payouts.h"
#include "game/content_documents.h"
#include "game/feature_kit.h"
#include "game/features.h"
#include "game/saved_state.h"
#include "game/stat_hooks.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;

class ProposedEconomy {
public:
    static constexpr RuntimeSlot RUNTIME_SLOT{0, "proposed economy"};
    static constexpr std::string_view KEY = "economy_balance_v2";
    static constexpr std::string_view PATH = "data/economy/economy_balance_v2.json";
    static constexpr int64_t CAP = 1'000'000'000'000;
    static constexpr std::string_view FREE_FIRST_WEAPON = "weapon_rare_g4";
    static constexpr int64_t FREE_FIRST_MAX_STAGE = 5;

    // The documents of `db` (none without one: every draw is then refused and saved ledgers fail the
    // check).
    explicit ProposedEconomy(const ContentDB *db = nullptr);
    ~ProposedEconomy();
    ProposedEconomy(const ProposedEconomy &) = delete;
    ProposedEconomy &operator=(const ProposedEconomy &) = delete;

    // Problems with the balance document and the level rows. The content database takes them once
    // both documents are there; `untold_errors` are those it did not take, which the game tells.
    const std::vector<std::string> &content_errors() const;
    const std::vector<std::string> &untold_errors() const;
    // The balance document as read: screens take the relic ids and definitions from it.
    const Dict &rules() const;

    // The ledger.
    // Creates or completes the ledger; a player who already drew weapons or passed stage 5 never gets
    // the free first draw.
    // For a plain record or the saved state, whose entries it stamps.
    template <class State> void ensure(State &state) const;
    // First, even without the ledger, the summon milestones record and the field cycle's paid amounts;
    // then the ledger's counters and relic rows. Only reads.
    bool valid(const Dict &state, SaveCheck &check) const;

    // Summon levels (from 0) and their odds.
    int64_t summon_level(int64_t draws) const;
    // The level progress record of the level rows.
    Dict summon_progress(int64_t draws) const;
    // The percent of each id at a level (clamped into the rows), in id order.
    std::vector<double> level_odds(int64_t level) const;
    // The id index two rolls of 0..1 pick at a level.
    int64_t roll_equipment(int64_t level, double rarity_roll, double grade_roll) const;

    // Previews (draw quotes with what the screens show) and draws, each answering a draw result.
    Dict weapon_preview(GameState &game, int64_t count, std::string_view category = "weapon") const;
    Dict relic_preview(GameState &game, int64_t count) const;
    Dict draw_weapon(GameState &game, int64_t count, int64_t sequence, std::string_view category = "weapon",
                     bool free = false) const;
    Dict draw_relic(GameState &game, int64_t count, int64_t sequence, bool free = false) const;
    bool free_first_available(Dict &state) const;
    Dict draw_free_first(GameState &game) const;
    // The equipment piece of one normal field kill: nothing is emitted or saved here.
    void award_normal(GameState &game) const;

    // Relics.
    std::string relic_name(std::string_view id) const;
    double relic_value(std::string_view id, int64_t level) const;
    // The enhancement chance in percent at a level.
    double relic_success(int64_t level) const;
    // One enhancement attempt paid with a spare copy; the game state's result record with
    // {success, rate}.
    Dict relic_enhance(GameState &game, std::string_view id) const;
    Dict relic_catalog_row(GameState &game, std::string_view id) const;
    // Effect name to summed value; always holds the bonuses the stat recalculation reads.
    Dict relic_bonuses(const Dict &state) const;
    // A relic percent with one decimal (from 0.1, and 0), two (from 0.01) or three.
    static std::string _relic_pct(double p);

    // Other balance figures.
    int64_t training_cost_for_rank(int64_t rank) const;
    // {gold_per_second, iron_per_second, xp_per_second, source, stage}.
    Dict offline_reference(int64_t stage, double rate_factor = 0.65, const Dict &profile = {}) const;
    int64_t offline_cubes_per_minute(const Dict &stage_row, double cubes_per_kill, double rate_factor) const;

    struct Content;

private:
    struct Memo;
    const Dict &_quote_ledger(const Dict &state) const;
    Dict _draw_quote(GameState &game, int64_t count, int64_t unlock, int64_t unit_cost,
                     const Dict &bundles) const;
    Dict _weapon_identity(GameState &game, std::string_view id) const;
    List _weapon_results(GameState &game, const std::vector<std::string> &ids) const;
    List _relic_results(GameState &game, const std::vector<std::string> &ids,
                        const std::vector<int64_t> &added) const;
    List _outcomes(GameState &game, std::string_view category, int64_t level) const;

    const ContentDB *db_ = nullptr;
    const Content *content_ = nullptr; // the content database's, which outlives the game's parts
    std::unique_ptr<Memo> memo_;
};

namespace proposed_economy {
// The balance document with the level rows, read once with the content database.
std::shared_ptr<const void> load_content(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{ProposedEconomy::PATH, load_content, nullptr};
// Its saved sub-state, judged by the game state's runtime.
bool valid_saved(const Dict &state, SaveCheck &check);
inline constexpr SavedFeature SAVED{ProposedEconomy::KEY, valid_saved};

// What the fight asks of it (src/combat/fight_payouts.h): a counted kill's normal award, through the
// game state's runtime.
void pay_kill(GameState &game, int64_t stage);
inline constexpr KillPayout KILL_PAYOUT{pay_kill, "rd_award_normal"};

// Everything the game registers of the feature, for the feature list.
inline constexpr FeaturePayouts FEATURE_PAYOUTS{
    .kill_after_xp = placed<10, KILL_PAYOUT>,
};

// The runtime the game state keeps: the economy rules read from the content database.
std::unique_ptr<ProposedEconomy> make_runtime(GameState &game);
inline constexpr FeatureRuntime RUNTIME =
    feature_kit::owned_runtime<ProposedEconomy, make_runtime, &ProposedEconomy::untold_errors>(10);

// The totals it gives the hero stat recalculation.
Dict stat_reading(const GameState &game);
inline constexpr Placed<StatReader> STAT_READERS[] = {
    {60, {StatInput::Relics, stat_reading}},
};

// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "proposed_economy",
    .saved = SAVED,
    .stat_readers = STAT_READERS,
    .content = placed<560, CONTENT>,
    .runtimes = placed<10, RUNTIME>,
    .payouts = &FEATURE_PAYOUTS,
};

} // namespace proposed_economy
