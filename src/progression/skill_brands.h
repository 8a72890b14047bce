#pragma once
// Skill brands: brands set on skills and their advert uses. For now only its saved-state check and the
// brands' pictures; the feature's rules grow this module.
//
// The brands document is optional and read once with the content database: without it no brand shows
// a picture.

#include "base/files.h"
#include "base/json.h"
#include "base/save_check.h"
#include "combat/strike_hooks.h"
#include "game/content_documents.h"
#include "game/features.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;
struct Enemy;

namespace skill_brands {

// A bleed brand's damage over time on `enemy`, dealt through the game's enemy damage.
void tick_enemy(GameState &game, Enemy &enemy, double dt);
// The thorns brand: a share of `taken` struck back at `source`.
void reflect(GameState &game, Enemy &source, double taken);
// The brand a catalogue skill carries into its cast, {kind, strength}; empty when it carries none.
Dict active(const GameState &game, std::string_view id);
// After one skill hit that took `dealt` from `enemy`.
void on_strike(GameState &game, const Dict &brand, Enemy &enemy, double dealt);
// Once per damage cast, with the uids of its last targets.
void on_cast(GameState &game, std::string_view id, const Dict &brand,
             const std::vector<std::string> &targets);

inline constexpr std::string_view KEY = "skill_brands";
inline constexpr std::string_view PATH = "data/progression/skill_brands_v1.json";

// What the brands read of their document: each brand's picture, a packaged path. A brand whose row
// names none has no entry.
struct Brands {
    std::map<std::string, std::string, std::less<>> icons;
};
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
const Brands &brands(const ContentDB &db);

// The brand set on a skill ("" for none) and a brand's picture ("" when its row names none, or the
// game has no content).
std::string brand_of(const Dict &state, std::string_view id);
std::string icon_of(const GameState &game, std::string_view brand);

// True without the sub-state; otherwise its rules (for now: it must be a record). The reason is the
// key alone.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// What the fight asks of the brands: thorns, bleeds and the brand a skill carries.
inline constexpr StrikeBack STRIKE_BACK{reflect};
inline constexpr EnemyStep ENEMY_STEP{tick_enemy};
inline constexpr SkillBrand BRAND{active, on_strike, on_cast};

} // namespace skill_brands
