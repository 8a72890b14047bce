#pragma once
// Skill brands: one combat effect set on an attack skill (bleed, daze, thorns, leech or haste), paid in
// Oath Sigils by the skill's rarity or by a rewarded advert a few times a UTC day, removed for free.
// A brand acts only while its skill is on the bar with an open slot, and never in the arena.
//
// The rules, the sub-state and its check live in skill_brands.cpp; what a brand does in a fight (the
// strike, cast, enemy-step and hit-on-the-hero hooks) in skill_brand_fight.cpp. The document is read
// and checked once with the content database: each brand's combat fields are required (a missing one
// is a start-up error naming the brand and the field), and a missing document leaves no brands.

#include "base/files.h"
#include "base/json.h"
#include "base/save_check.h"
#include "combat/brand_marks.h"
#include "combat/strike_hooks.h"
#include "game/content_documents.h"
#include "game/features.h"
#include "shop/offer_hooks.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;
namespace ad_service {
class Host;
}
struct Enemy;

namespace skill_brands {

inline constexpr std::string_view KEY = "skill_brands";
inline constexpr std::string_view PATH = "data/progression/skill_brands_v1.json";
inline constexpr std::string_view ADVERT_PLACEMENT = "skill_brand";
// Where the revision and the advert day stop.
inline constexpr int64_t COUNT_CAP = 2'000'000'000;

// One brand of the document. The combat fields of the five known brands are all read; the others keep 0.
struct BrandRow {
    std::string id;
    BrandKind kind = BrandKind::Other;
    std::string name;
    std::string icon;
    std::string color = "ffffff";
    // bleed
    double per_stack_per_second = 0.0;
    int64_t max_stacks = 0;
    double seconds = 0.0;
    double boss_factor = 0.0;
    double tick = 0.5;
    // daze (and `seconds`)
    double chance = 0.0;
    double boss_seconds = 0.0;
    double immune_seconds = 0.0;
    // thorns (and `boss_factor`)
    double reflect = 0.0;
    double attack_cap = 0.0;
    // leech
    double heal = 0.0;
    double per_second_cap = 0.0;
    // haste (and `seconds`): a percent
    double attack_speed = 0.0;
};

// What the brands read of their document.
struct Brands {
    // The document was there and read; without it no brand exists and no saved brand is judged.
    bool loaded = false;
    // Each brand's picture, a packaged path; a brand whose row names none has no entry.
    std::map<std::string, std::string, std::less<>> icons;
    // In the document's order.
    std::vector<BrandRow> rows;
    std::vector<std::string> order;
    int64_t unlock_level = 40;
    std::map<std::string, int64_t, std::less<>> cost_by_rarity;
    int64_t ad_changes_per_day = 1;
    double repeat_strength = 0.5;
    // The position in `rows` of each known kind, by `BrandKind`; -1 where the document has none.
    std::array<int, 7> by_kind{-1, -1, -1, -1, -1, -1, -1};

    const BrandRow *row(std::string_view id) const;
    const BrandRow *of(BrandKind kind) const {
        const int at = by_kind[size_t(kind)];
        return at < 0 ? nullptr : &rows[size_t(at)];
    }
};
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
const Brands &brands(const ContentDB &db);
// The game's brands; none without content.
const Brands &brands(const GameState &game);

// The saved sub-state {version, revision, slots, ad_day, ad_used}: the stored record, or a fresh one.
Dict empty();
Dict view(const Dict &state);

// Reading the brands.
std::string brand_of(const Dict &state, std::string_view id);
// A brand's picture ("" when its row names none, or the game has no content), shown name (its id
// without a row name) and colour ("ffffff" without one).
std::string icon_of(const GameState &game, std::string_view brand);
std::string name_of(const GameState &game, std::string_view brand);
std::string color_of(const GameState &game, std::string_view brand);
const std::vector<std::string> &kinds(const GameState &game);
int64_t unlock_level(const GameState &game);

// Skills and prices.
// An attack skill: a catalogue skill whose effect is damage.
bool brandable(const GameState &game, std::string_view id);
// An attack skill that is learned and has reached the unlock level.
bool slot_open(const GameState &game, std::string_view id);
bool any_open(const GameState &game);
// Learned attack skills whose saved rank reaches the unlock level.
int64_t open_count(const GameState &game);
// The Oath Sigil price of a brand on the skill, by its rarity.
int64_t cost(const GameState &game, std::string_view id);
int64_t sigils(const Dict &state);
// The whole UTC day of the server clock, and the advert changes left on it.
int64_t today(const GameState &game);
int64_t ad_left(const GameState &game);

// Sets `brand` on skill `id` for Oath Sigils; one path transaction, paid and stored together.
Dict set_brand(GameState &game, std::string_view id, std::string_view brand);
// Plays a rewarded advert and, once it is earned, sets the brand as the day's free change; `done`
// gets that result; a refusal answers at once, before any advert.
void advert_brand(ad_service::Host &host, std::string_view id, std::string_view brand,
                  std::function<void(const Dict &)> done);
Dict clear_brand(GameState &game, std::string_view id);

// The fight (skill_brand_fight.cpp).
// The brand acting for the skill's cast; empty in the arena, without a brand or an open slot.
BrandRecord active(const GameState &game, std::string_view id);
// The combined strength of one brand over the bar: 1, then `repeat_strength` for each repeat.
double total(const GameState &game, BrandKind brand);
// After one skill hit that took `dealt` from `enemy`: bleed and leech.
void on_strike(GameState &game, const BrandRecord &brand, Enemy &enemy, double dealt);
// Once per damage cast, with the uids of its last targets: daze and haste.
void on_cast(GameState &game, std::string_view id, const BrandRecord &brand,
             const std::vector<std::string> &targets);
// A bleed's damage over time on `enemy`, paid through the game's enemy damage.
void tick_enemy(GameState &game, Enemy &enemy, double dt);
// The thorns brand: what a blow of `source` that took `taken` is answered with, and the answer.
double thorns_damage(const GameState &game, const Enemy &source, double taken);
void reflect(GameState &game, Enemy &source, double taken);

// True without the sub-state; otherwise its layout, and (while the document loaded) attack skills
// carrying known brands. A sub-state that is no record is refused with the key alone. Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// What the fight asks of the brands: thorns, bleeds and the brand a skill carries.
inline constexpr StrikeBack STRIKE_BACK{reflect};
inline constexpr EnemyStep ENEMY_STEP{tick_enemy};
inline constexpr SkillBrand BRAND{active, on_strike, on_cast};

// Everything the game registers of the feature, for the feature list.
inline constexpr FeatureStrikes FEATURE_STRIKES{
    .strike_backs = placed<10, STRIKE_BACK>,
    .enemy_steps = placed<10, ENEMY_STEP>,
    .brand = BRAND,
};
// What the offers ask of it (src/shop/offer_hooks.h).
inline constexpr FeatureOffers FEATURE_OFFERS{
    .brand_open_count = open_count,
};

inline constexpr Feature FEATURE{
    .name = "skill_brands",
    .saved = SAVED,
    .content = placed<320, CONTENT>,
    .strikes = &FEATURE_STRIKES,
    .offers = &FEATURE_OFFERS,
};

} // namespace skill_brands
