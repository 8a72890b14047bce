#pragma once
// Class summons: Seal Mantles drawn from a fixed pool of 19 grades for Diamonds or Mantle Summon
// Tickets. The game state makes one runtime and configures it once from the content database; the
// class summon screen asks it for a quote, shows it, and hands that quote back to `draw`, which runs
// only while the quote still matches the saved state. Every draw comes from the feature's own stream,
// saved as decimal text with the sub-state, so a rolled-back summon replays the same mantles. A pity
// counter forces the top grade on the 3,000th draw without it; a x10 summon adds bonus draws; every
// summon leaves a receipt tying its results to the quote and the pool.
//
// Threads: `valid` is called by the save thread on the live runtime; it reads only the content.

#include "base/files.h"
#include "base/json.h"
#include "base/runtime_slot.h"
#include "base/save_check.h"
#include "game/content_documents.h"
#include "game/feature_kit.h"
#include "game/features.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;

namespace class_summons {

inline constexpr std::string_view KEY = "class_summons";
inline constexpr std::string_view DATA = "data/progression/class_summons.json";
// The ceiling of every counter, cost and wallet the feature judges.
inline constexpr int64_t LIMIT = 1'000'000'000'000;
// The draw made at pity PITY_LIMIT - 1 is forced to PITY_GRADE, which also resets pity.
inline constexpr int64_t PITY_LIMIT = 3000;
inline constexpr int64_t PITY_GRADE = 19;
inline constexpr int64_t DIAMOND_UNIT_COST = 300;
inline constexpr int64_t TICKET_UNIT_COST = 1;
inline constexpr int64_t WEIGHT_MAX = 10000;

// The seal mantles a class summon draws, in grade order: a mantle's grade is its place counted from 1.
inline constexpr std::array<std::string_view, 19> IDS{
    // clang-format off
    "mantle_ash_linen",            "mantle_cinderstitch_cape",  "mantle_bellbound_shroud",
    "mantle_ironveil_coat",        "mantle_bulwark_tabard",     "mantle_spearwake_mantle",
    "mantle_shatterhide",          "mantle_thornwalker_cloak",  "mantle_vowlight_surcoat",
    "mantle_arena_scar_harness",   "mantle_bloodsand_harness",  "mantle_pilgrims_pyre_mantle",
    "mantle_hundred_blade_mantle", "mantle_duskstalker_shroud", "mantle_laurel_of_cinders",
    "mantle_sepulchre_aegis",      "mantle_night_oath_plate",   "mantle_ruinlord_mantle",
    "mantle_ashstorm_shroud",
    // clang-format on
};

// Player-facing refusals.
inline constexpr const char *REVIEW = "Review the Mantle summon quote.";
inline constexpr const char *FUNDS = "Not enough Diamonds to summon.";
inline constexpr const char *CHANGED = "The Mantle summon quote changed. Review it again.";
inline constexpr const char *STORAGE_FULL = "Mantle copy storage is full. Nothing was spent.";
inline constexpr const char *UNVERIFIED = "The Mantle result could not be verified. Nothing was spent.";
inline constexpr const char *UNSAVED =
    "Mantle summon could not be saved. Your resources and result stream were kept.";

// The content once every rule of `content_problems` holds: the document, its digest and what the
// draws read of it. A missing file stays in `errors` for the game state to report.
struct Content {
    Dict document;
    std::string hash;
    bool loaded = false;
    bool enabled = false;
    std::vector<int64_t> weights;
    int64_t weight_total = 0;
    int64_t x10_bonus = 10;
    std::string pool_revision;
    std::vector<std::string> errors;
};

// Every rule the document breaks, each naming `path` and the field; empty for a sound one.
std::vector<std::string> content_problems(const Dict &document, std::string_view path);
std::shared_ptr<const void> load_content(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{DATA, load_content, nullptr};

// The digest of a record: SHA-256 in lower-case hex of its compact print with sorted keys.
std::string digest_of(const Dict &record);
// Non-empty, an optional minus and 1 to 19 digits within the signed 64-bit range, printed back the
// same (no leading zeros, no plus, no "-0").
bool canonical_decimal(std::string_view text);
// {grade, pity} for one roll, or {} for bad input: 19 weights of 0..10000, pity 0..2999 and a roll
// within the weights' sum.
Dict choose(int64_t roll, int64_t pity, const std::vector<int64_t> &weights);
// {version 1, revision 0, sequence 0, draws 0, pity 0, rng_state "", last_receipt {}}.
Dict empty();

// Its saved sub-state, judged by the game state's runtime.
bool valid_saved(const Dict &state, SaveCheck &check);
inline constexpr SavedFeature SAVED{KEY, valid_saved};

} // namespace class_summons

class ClassSummons {
public:
    static constexpr RuntimeSlot RUNTIME_SLOT{6, "class summons"};
    // Configuration: `configure` takes a document (null when it could not be read) when it meets the
    // content rules and answers whether it did; `configure_from` takes the one the database checked.
    bool configure(const Value *document, std::string_view name);
    void configure_from(const ContentDB *db);
    bool configured() const { return content_.loaded; }
    // Configured and switched on by the content.
    bool available() const { return content_.loaded && content_.enabled; }
    // Problems with the module's content, reported at start-up beside the content database's errors.
    const std::vector<std::string> &content_errors() const { return content_errors_; }
    // The accepted document and its digest; empty while refused.
    const Dict &content() const { return content_.document; }
    const std::string &content_hash() const { return content_.hash; }
    int64_t x10_bonus() const { return content_.x10_bonus; }

    // The wallets' ticket rule, then true without `class_summons`; a present sub-state cannot be
    // judged while the content did not load (start-up stops then, so no save becomes unloadable
    // because of it); otherwise every rule of the sub-state and its receipt. Only reads.
    bool valid(const Dict &state, SaveCheck &check) const;
    bool valid(const Dict &state) const;

    // {ok, enabled, sequence, draws, pity, pity_limit, diamond, class_ticket, receipt}; only ok and
    // enabled, both false, for a state that breaks the rules.
    Dict snapshot(const Dict &state) const;
    // What a summon of `count` (1 or 10) paid from `funding` ("diamond" or "class_ticket") would
    // take and give; `reason` says why it cannot run ("invalid", "disabled", "durability_required",
    // "locked", "record_cap", "funds"). Changes nothing.
    Dict quote(const GameState &game, int64_t count, std::string_view funding) const;
    // Runs the summon on the quote the screen showed, all or nothing; the result record carries the
    // receipt on success.
    Dict draw(GameState &game, const Dict &shown) const;

private:
    std::string problem(const Dict &state) const;
    std::string receipt_problem(const Dict &receipt, int64_t sequence) const;

    class_summons::Content content_;
    std::vector<std::string> content_errors_;
};

namespace class_summons {

// The runtime the game state keeps: configured once from the content database.
std::unique_ptr<ClassSummons> make_runtime(GameState &game);
inline constexpr FeatureRuntime RUNTIME =
    feature_kit::owned_runtime<ClassSummons, make_runtime, &ClassSummons::content_errors>(30);

// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "class_summons",
    .saved = SAVED,
    .content = placed<800, CONTENT>,
    .runtimes = placed<70, RUNTIME>,
};

} // namespace class_summons
