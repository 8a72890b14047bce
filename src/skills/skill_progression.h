#pragma once
// Skill cards: a catalogue skill is learned with its first card and ranked up with further cards of
// it and Hollow Jade. Cards come from summons (tickets, else diamonds), from free summons an advert
// pays for, and one from every field chest. The game state's skill operations forward here, the
// field-cycle settlement calls `earn_chest` inside its own transaction, and the save validator calls
// `valid`. The module keeps one small sub-state under KEY; the cards themselves are the saved
// `skill_acquisition.cards` and the ranks `skill_ranks`.

#include "base/json.h"
#include "base/save_check.h"
#include "combat/fight_payouts.h"
#include "game/content_documents.h"
#include "game/features.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ContentDB;
class GameState;
namespace ad_service {
class Host;
}

namespace skill_progression {

inline constexpr std::string_view KEY = "skill_progression";
// Every counter of the sub-state stays below this.
inline constexpr int64_t CAP = 1'000'000'000'000;
inline constexpr int64_t CARD_CAP = 1'000'000;
inline constexpr int64_t PITY_MAX = 19;
inline constexpr int64_t DIAMONDS_PER_TICKET = 300;
inline constexpr int64_t LEAVES_PER_CHEST = 5;
// Draw points by tier, Common to Mythic, out of 10000; Immortal is never drawn.
inline constexpr std::array<int64_t, 6> WEIGHTS = {4000, 3000, 2000, 800, 100, 100};
// Cards per advert.
inline constexpr int64_t ADVERT_CARDS = 3;
inline constexpr std::string_view ADVERT_PLACEMENT = "skill_summon";

// The card and Hollow Jade prices and the lore rule, read from the catalogue's `rules` at start-up.
// Steps are {level threshold, value}; a step applies from its threshold on and the last match wins.
struct Rules {
    std::vector<std::pair<int64_t, std::array<int64_t, 6>>> card_steps;
    std::vector<int64_t> price_base{15, 30, 50, 70, 100, 150};
    std::vector<std::pair<int64_t, int64_t>> factor_steps;
    int64_t proficiency_points_per_level = 1;
    // The catalogue sells cards: then every drawable rarity must have a skill.
    bool prices_written = false;
};
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
void resolve(const ContentDB &db, const void *loaded, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{"data/combat/catalogue_skills_v1.json", load, resolve};
const Rules &rules(const ContentDB &db);

// The sub-state: a copy of the saved one, or `empty()` when there is none.
Dict empty();
Dict view(const Dict &state);
bool valid(const Dict &state, SaveCheck &check);
inline constexpr SavedFeature SAVED{KEY, valid};

// The summon table: no draw levels, fixed weights.
int64_t level(int64_t draws);
List weights(int64_t draws);
List next_weights(int64_t draws, int64_t pity);
// Skills of the skills table, in its order, whose catalogue rarity is that tier's name.
std::vector<std::string> pool(const GameState &game, int tier);

// Prices of raising `id` from `rank` to `rank` + 1.
int64_t card_cost(const GameState &game, std::string_view id, int64_t rank);
int64_t jade_cost(const GameState &game, std::string_view id, int64_t rank);

// Upgrades. The quote is a plain record and changes nothing; `upgrade` carries it out.
Dict quote(const GameState &game, std::string_view id);
Dict upgrade(GameState &game, std::string_view id);

// Summons. The quote is a plain record; `summon` compares the revision the screen showed. A free
// draw (the advert's) skips the price and pays nothing.
Dict summon_quote(const GameState &game, int64_t count, bool free = false);
Dict summon(GameState &game, int64_t count, int64_t revision, bool free = false);
// One roll from the shared generator onto `sub` (a sub-state copy): the drawn id, or "" when the
// rolled rarity has no skill. A counted draw raises `draws` and clears `pity`.
std::string sample(GameState &game, Dict &sub, bool track_draw = true);
// A rewarded advert for three free cards; `done` gets the summon's result once the advert paid.
void advert_summon(ad_service::Host &host, int64_t revision, std::function<void(const Dict &)> done = {});

// A field chest's skill reward, inside the settlement's transaction: {leaves, card, card_count,
// learned}, or an empty record when the counters are spent or the sub-state is broken.
Dict earn_chest(GameState &game);

// What the fight asks of it (src/combat/fight_payouts.h).
inline constexpr FeaturePayouts FEATURE_PAYOUTS{
    .chest_skill_reward = earn_chest,
};

// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "skill_progression",
    .saved = SAVED,
    .content = placed<310, CONTENT>,
    .payouts = &FEATURE_PAYOUTS,
};

} // namespace skill_progression
