#pragma once
// Familiars, shown to the player as "wraithkin": collectible creatures of three kinds, one equip slot
// per kind. The attribute familiar raises the hero's damage of its element; the battle and weapon
// familiars together make the periodic familiar strike. Copies come from summons for diamonds and
// rise a level by combining copies of one level and kind, paid in Wraith Soul that field kills earn.
// The module is static: every rule takes the game or the saved state (and the content database).
//
// The content document is read once per packaged root with the content database (`CONTENT`); the
// extras (mastery, altar, crypt, covens, in familiar_extras.h) read the same document. The saved
// sub-state "familiars" counts copies under keys "id:level"; a new game has none, and the first
// operation that writes it makes it. The strike's side lives in familiars_strike.cpp.

#include "base/json.h"
#include "base/save_check.h"
#include "combat/fight_payouts.h"
#include "game/content_documents.h"
#include "game/content_loaders.h"
#include "game/features.h"
#include "game/hero_stat_record.h"
#include "game/stat_hooks.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ContentDB;
class GameState;

namespace familiars {

inline constexpr std::string_view KEY = "familiars";
inline constexpr std::string_view PATH = "data/progression/familiars_v1.json";
// The art of one familiar; the id fills the placeholder.
inline constexpr std::string_view ICON = "assets/presentation/familiars/fam_%s.png";
// The three slots, in the order of every slot loop, of `prime_name` and of the summon's id list. The
// attribute familiar's id is an element name.
inline constexpr std::string_view ATTRIBUTE = "attribute";
inline constexpr std::string_view BATTLE = "battle";
inline constexpr std::string_view WEAPON = "weapon";
inline constexpr std::array<std::string_view, 3> SLOTS = {ATTRIBUTE, BATTLE, WEAPON};
// Kinds per slot.
inline constexpr size_t KINDS = 4;
inline constexpr int64_t SOUL_CAP = 4'000'000'000'000'000'000;
// The Wraith Soul of one kill stays within these before it is cut to a whole number.
inline constexpr double SOUL_PER_KILL_MAX = 1e12;

// The content document.
struct SkillRow {
    // Element damage percent per attribute id, by column.
    std::array<double, KINDS> attribute{};
    // Per weapon id: reach steps, then damage percent of hero attack per hit.
    std::array<double, KINDS> range{};
    std::array<double, KINDS> percent{};
    // Hits per strike per battle id.
    std::array<int64_t, KINDS> hits{};
    int64_t grade = 0;
};
struct LevelRow {
    int64_t level = 0;
    double gacha = 0.0;
    // Percent each material copy adds to a combine of this level; 0 or less marks the top level.
    double upgrade_prob = 0.0;
    int64_t soul_cost = 0;
};
// A mastery level's bonuses, in percent.
struct MasteryBonus {
    double equip_atk = 0.0;
    double equip_hp = 0.0;
    double attribute = 0.0;
    double familiar_atk = 0.0;
    double player_atk = 0.0;
};
struct MasteryRow {
    // Points needed to leave this level.
    int64_t need = 0;
    MasteryBonus bonus;
};
struct AltarRow {
    int64_t need = 0; // collection stars
    double skill = 0.0;
    double soul = 0.0;
};
struct CryptRow {
    int64_t bonus_demon = 101;
    double orbs = 0.0;
    double minutes = 0.0;
};
struct Extras {
    int64_t presets_max = 0;
    int64_t presets_level = 0;
    int64_t presets = 0;
    int64_t presets_max_level = 0;
    int64_t sanctuary_level = 0;
    double sanctuary_bonus = 0.0;
};
struct Content {
    bool loaded = false;
    // Ids by slot (in SLOTS order) and column.
    std::array<std::array<std::string, KINDS>, SLOTS.size()> slots;
    // The attribute ids, then the battle ids, then the weapon ids: the summon's list.
    std::vector<std::string> ids;
    std::vector<SkillRow> skills;
    std::vector<LevelRow> levels;
    int64_t price1 = 0;
    int64_t price11 = 0;
    int64_t bonus_need = 1;
    int64_t bonus_level = 0;
    double min_prob = 0.0;
    int64_t max_material = 1;
    double cooldown = 0.0;
    double soul_growth = 1.0;
    std::map<std::string, std::string, std::less<>> names;
    Extras extras;
    // Per slot: the level rows and, built while the document is read, their running sums (entry i
    // adds the bonuses of rows 1 to i).
    std::array<std::vector<MasteryRow>, SLOTS.size()> mastery;
    std::array<std::vector<MasteryBonus>, SLOTS.size()> mastery_sums;
    // Points on success and on failure, by the combine's material level.
    std::vector<std::pair<int64_t, int64_t>> mastery_gain;
    std::vector<AltarRow> altar;
    std::vector<CryptRow> sanctuary;
    std::vector<double> level_soul;

    int64_t level_count() const { return int64_t(levels.size()); }
    // The slot index of an id (its first slot), -1 for an unknown one; its column in that slot.
    int slot_index(std::string_view id) const;
    int column(std::string_view id) const;
    // The display name, the id itself without one.
    std::string name(std::string_view id) const;
};

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
// The document of `db`; an unloaded one (`loaded` false, no ids) without.
inline constexpr content_loaders::Lookup<Content, CONTENT> doc{};

// Copy keys: the id, a colon and the level in plain decimal.
struct Copy {
    std::string id;
    int64_t level = 0;
};
std::string key(std::string_view id, int64_t level);
// An empty id and level 0 unless the text holds exactly one colon.
Copy parse(std::string_view k);
// Only a canonical key of a known id and a level below the level count.
bool valid_key(const Content &c, std::string_view k);

// The saved sub-state.
Dict empty();
// The stored record, or a fresh `empty` one that is not stored.
Dict view(const Dict &state);
// The slot name of an id, "" for an unknown one.
std::string slot_of(const Content &c, std::string_view id);
// The skills row of a level, clamped to the table; an empty row without one.
const SkillRow &skill(const Content &c, int64_t level);
// A slot's equipped id and level; an empty id and level -1 for an empty slot.
struct Equipped {
    std::string id;
    int64_t level = -1;
};
Equipped equipped(const Dict &state, std::string_view slot);
// The display names of the equipped familiars in slot order, run together; "" with none.
std::string prime_name(const Content &c, const Dict &state);
// The id of the equipped attribute familiar (an element name), or "".
std::string element(const Dict &state);
// Copies of `k` kept out of a combine: one for an equip slot holding it, one for the crypt's.
int64_t reserved(const Dict &state, std::string_view k);
// True without the sub-state; otherwise every field within its rules, keys judged by the content.
bool valid(const Dict &state, SaveCheck &check);
bool valid(const Content &c, const Dict &state);
inline constexpr SavedFeature SAVED{KEY, valid};

// Operations, each answering a result record; a refusal or a failed save changes nothing.
// x1, x11 or x33 draws; `got` lists the drawn keys, each pity extra right after its draw's key.
Dict summon(GameState &game, int64_t count, bool free = false);
// {ok, reason, level, chance, soul, group}; the reason says why a combine cannot run.
Dict combine_quote(const Content &c, const Dict &state, const std::vector<std::string> &picks);
// Uses every pick and the soul cost and gives one copy back: one level up on a win.
Dict combine(GameState &game, const std::vector<std::string> &picks);
Dict equip(GameState &game, std::string_view k);

// Wraith Soul income of one counted field kill on `stage`, computed from the stage number alone.
int64_t soul_per_kill(const Content &c, int64_t stage);
// Adds it to the live record (once the record exists), with no save and no revision of its own.
void on_kill(GameState &game);

// The attribute slot's element bonus, after the extras' stat bonuses.
void apply_to_stats(const Content &c, HeroStats &stats, const Dict &state);
void apply_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep STAT_STEP{"familiars", StatPoint::Bonuses, nullptr, apply_to_hero, 150};

// The strike (familiars_strike.cpp).
inline constexpr double TRIO_FINISHER = 2.0;
inline constexpr double HIT_GAP = 0.12;
inline constexpr double HIT_SPAN = 1.2;
inline constexpr double BOSS_SHARE_MIN = 0.0465;
inline constexpr double BOSS_SHARE_MAX = 0.058;
inline constexpr double PARTIAL_SHARE = 0.8;
// Empty unless a battle and a weapon familiar are equipped.
struct StrikePlan {
    double range = 0.0;   // reach steps
    double percent = 0.0; // of hero attack per hit
    int64_t hits = 0;
    std::string element;
    bool ready = false;
    bool empty() const { return !ready; }
};
StrikePlan strike_plan(const Content &c, const Dict &state);
// How far from the hero a strike reaches, in the battle world's horizontal units.
double reach(const StrikePlan &plan);
struct Trio {
    bool ready = false;
    bool full = false; // ready, with an attribute familiar
    StrikePlan plan;
    double finisher = 1.0;
};
Trio trio(const Content &c, const Dict &state);
// The spacing of a strike's hits on screen.
double hit_gap(int64_t hits);
// The mean level of the equipped familiars, 0 with none.
double mean_star(const Dict &state);
// The share of a challenge boss's maximum health one strike takes.
double boss_share(const Content &c, const Dict &state);
// Hits the enemies in reach, restarts the cooldown and emits "familiar_strike"; a refusal is a
// failed result with the player's reason.
Dict strike(GameState &game);
// Counts the cooldown down and strikes on its own while auto-skills are on.
void tick(GameState &game, double dt);
// A boss fight proper begins: the next strike comes one full cooldown later.
void on_boss_start(GameState &game);

// What the fight asks of it (src/combat/fight_payouts.h): a counted kill's soul, the strikes' step and
// the boss fight's cooldown.
inline constexpr KillPayout KILL_PAYOUT{[](GameState &game, int64_t) { on_kill(game); }, ""};
inline constexpr TickStep TICK_STEP{tick};
inline constexpr GameStep BOSS_START{on_boss_start};

// Everything the game registers of the feature, for the feature list.
inline constexpr FeaturePayouts FEATURE_PAYOUTS{
    .kill_before_drops = placed<10, KILL_PAYOUT>,
    .boss_fight_start = placed<10, BOSS_START>,
    .tick_after_skills = placed<10, TICK_STEP>,
};

// The tester panel's grants that edit only this feature (src/game/debug_grant.h).
// The familiars granted at this level, and how many of each.
inline constexpr int64_t DEBUG_WRAITHKIN_LEVEL = 5;
inline constexpr int64_t DEBUG_WRAITHKIN_COPIES = 2;
inline constexpr int64_t DEBUG_COUNT_MOST = 9'000'000'000'000'000;
debug_grants::Done debug_wraithkin(GameState &game);
// The sanctuary's harvest clock, and with `age` two and a half more periods passed.
debug_grants::Done debug_crypt_clock(GameState &game, bool age);
inline debug_grants::Done debug_aged_crypt_clock(GameState &game) {
    return debug_crypt_clock(game, true);
}
inline constexpr Placed<DebugGrant> DEBUG_GRANTS[] = {
    {190, {"Wraithkin Lv5", debug_wraithkin}},
    {210, {"Crypt clock", debug_aged_crypt_clock}},
};

inline constexpr Feature FEATURE{
    .name = "familiars",
    .saved = SAVED,
    .stat_steps = {&STAT_STEP},
    .content = placed<490, CONTENT>,
    .payouts = &FEATURE_PAYOUTS,
    .grants = DEBUG_GRANTS,
};

} // namespace familiars
