#pragma once
// The catalogue skill runtime: every skill the hero can learn, slot and use is a row of the skill
// catalogue. The content database reads the catalogue once when it loads, checks it and merges its
// rows into the skills table; the game state, the casting code and the skill screens then ask this
// module for a skill's row, level, coefficient and effective values, for the skills acting in the
// fight and for the fight's battle record, and the hero stat recalculation reads the always-on,
// stacking and buff bonuses through it.

#include "base/files.h"
#include "base/json.h"
#include "base/runtime_slot.h"
#include "combat/catalogue_battle.h"
#include "game/saved_state.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;
struct Enemy;

namespace catalogue_skill_runtime {

inline constexpr std::string_view PATH = "data/combat/catalogue_skills_v1.json";
// Where a row without a packaged icon of its own finds one, by id.
inline constexpr std::string_view DEFAULT_ICON = "assets/presentation/icons/%s.png";

enum class Trigger { Cooldown, DelayedCooldown, AttackCount, AlwaysOn, TimeRamp, RecordRelease };
enum class Effect {
    Damage,
    BuffAttack,
    BuffAttackSpeed,
    BuffMoveSpeed,
    ManaRegen,
    HpRegen,
    Restore,
    Dodge,
    Recharge,
    RecordRelease,
    StatMultiplier,
};

// A control hold on hit enemies.
struct Control {
    double chance = 0.0;
    double seconds = 0.0;
};

// One catalogue row with the defaults of missing keys applied.
struct Row {
    std::string id;
    std::string name_en;
    std::string icon;
    std::string kind;
    std::string element;
    std::string rarity;
    double mp_cost = 0.0;
    Trigger trigger = Trigger::Cooldown;
    double trigger_value = 0.0;
    double initial_delay = 0.0;
    bool stacking = false;
    Effect effect = Effect::Damage;
    double base_percent = 0.0;
    double per_level_percent = 0.0;
    int64_t value_level_cap = 0;
    int64_t hits = 1;
    std::vector<double> ramp;
    double range = 0.0;
    std::string area = "count";
    int64_t targets = 1;
    std::string movement;
    std::string shake;
    double duration_seconds = 0.0;
    std::optional<Control> control;
    bool needs_slot = true;
    // The packaged icon it shows (its own when packaged, else the default path), and whether that
    // file is packaged; settled once when the catalogue loads.
    std::string icon_path;
    bool icon_packaged = false;
    // The row as written, for the screens and the other features.
    Dict raw;

    // Passive: always on, or stacking. Counted (a charge skill): strikes counted and not stacking.
    bool passive() const { return trigger == Trigger::AlwaysOn || stacking; }
    bool counted() const { return trigger == Trigger::AttackCount && !stacking; }
    // Seconds between fires of the triggers that have a cooldown, else 0.
    double cooldown_length() const;
};

struct Rules {
    int64_t level_cap = 130;
    double first_cast_wait = 0.0;
    double range_world_units_per_source = 48.0;
    int64_t strike_limit_per_target = 0;
    int64_t stack_cap = 10;
    double record_seconds = 5.0;
    double attack_speed_cap = 3.0;
};

// The catalogue as loaded: rows in file order, indexed by id, and its rules.
struct Catalogue {
    Dict doc;
    std::vector<Row> rows;
    std::map<std::string, size_t, SkillIdOrder> index;
    Rules rules;
    const Row *find(std::string_view id) const;
};

// Loading (the content database, once per load). Reads and checks the document and settles each
// row's icon; every fault is one line of `errors`. A missing or broken document gives no rows.
std::shared_ptr<const Catalogue> load(FileSystem &pack, std::vector<std::string> &errors);
// Merges the rows into the database's skills table: idempotent, and nothing without `skill_22`.
// Main thread, while the database is loading.
void inject(ContentDB &db);
// Both, as the database's load runs them; and whether the loaded catalogue holds `id`.
void merge_into(ContentDB &db);
bool has_skill(const ContentDB &db, std::string_view id);
// The recalculation's pre-step: the merge ran when the content loaded, so a game state has nothing
// to add; answers whether the database holds the merged rows.
bool inject(GameState &game);
// The skills-table fields of a row.
Dict catalogue_fields(const Row &row, const Rules &rules);

// Reading the catalogue (shared with the screens and the other features).
const Catalogue &catalogue(const GameState &game);
const Dict &doc(const GameState &game);
// Null when the catalogue has no such row.
const Row *find(const GameState &game, std::string_view id);
// The row as written; an empty record when none.
const Dict &row(const GameState &game, std::string_view id);
Value rule(const GameState &game, std::string_view key, const Value &fallback);
std::string icon_for(const GameState &game, std::string_view id);
bool enabled(const GameState &game);
bool is_counted(const GameState &game, std::string_view id);
bool is_passive(const GameState &game, std::string_view id);
double cooldown_length(const GameState &game, std::string_view id);

// Levels, coefficients and effective values.
int64_t level(const GameState &game, std::string_view id);
double coefficient_at(const Row &row, int64_t level);
double coefficient(const GameState &game, std::string_view id);
double eff_cooldown(const GameState &game, std::string_view id, double base);
int64_t eff_strikes(const GameState &game, std::string_view id, double base);
double eff_duration(const GameState &game, std::string_view id);
double eff_mana(const GameState &game, std::string_view id);
// The same for a row already found, as the casting code holds one.
double coefficient(const GameState &game, const Row &row);
double eff_duration(const GameState &game, const Row &row);
double eff_mana(const GameState &game, const Row &row);

// The skills acting in this fight: the slotted ones within the capacity, left to right, then the
// learned rows that need no slot, in file order.
std::vector<const Row *> equipped(const GameState &game);
// The same list without a copy, for readers in a fight step; it holds until the slots, the level or
// the learned skills change.
const std::vector<const Row *> &acting(const GameState &game);
// Strikes counted toward a skill in this fight; 0 without a battle record.
int64_t charge(const GameState &game, std::string_view id);

// The battle record, made new when it belongs to another stage or mode.
CatalogueBattle &_battle(GameState &game);
// Start of every automatic step: buffs run down, skills no longer acting lose their stacks and
// buffs, and their cooldowns keep running.
void _upkeep(GameState &game, CatalogueBattle &battle, double dt);
// The same with the acting list the step already holds.
void _upkeep(GameState &game, CatalogueBattle &battle, double dt, const std::vector<const Row *> &acting);
// End of every automatic step: the cooldowns go to the dock, and the stats follow changed buffs.
void _publish(GameState &game);

// Hooks of the fight.
// Every hit the hero's side lands, before it is cut to the enemy's health: recording windows keep it.
void on_damage(GameState &game, double amount);
// Sum of the running movement buffs, in percent.
double move_speed_bonus(const GameState &game);
// While an evasion runs every enemy hit misses.
bool evading(const GameState &game);
// One normal attack counted toward the charge skills.
void on_basic_attack(GameState &game);
// The stat hook: {attack_percent, speed_percent, speed_cap, health_multiplier} of the acting
// always-on and stacking skills and the running buffs; the recalculation applies them.
Dict stat_percents(const GameState &game);

// Casting (src/combat/skill_casting.cpp). Results are the game's result records.
// The runtime's answer to a tap that passed the dock's checks.
Dict manual(GameState &game, std::string_view id);
// Fires a skill once: spends its mana and acts by its effect; taps use it.
Dict fire(GameState &game, std::string_view id);
// How a cast went. The automatic triggers fire through `_fire`, which shows and announces what `fire`
// does but builds no result record: a due skill that is refused is tried again every step.
enum class CastOutcome { Cast, Locked, NoMana, NoTarget };
CastOutcome _fire(GameState &game, const Row &row);
// Living enemies ahead within the skill's reach, nearest first (equally near ones in list order),
// picked by its area.
std::vector<const Enemy *> targets_for(GameState &game, std::string_view id);
// The row's control hold on the living enemies of `targets` (uids).
void _control(GameState &game, const Row &row, const std::vector<std::string> &targets);
// Announces a cast at the enemies of `targets` (uids); answers its action uid.
std::string _emit(GameState &game, std::string_view id, const std::vector<std::string> &targets);
// Announces an always-on skill, for presentation only.
void _show(GameState &game, std::string_view id);
// Releases a recording on the skill's targets; a silent release answers a plain record.
Dict _release(GameState &game, std::string_view id, CatalogueRecording &entry, bool silent);
bool is_dash(const GameState &game, std::string_view id);
bool dash_room(GameState &game);
double _hero_reach(const GameState &game);
// The farthest point a dash may carry the hero: short of the nearest living or queued enemy ahead.
double _dash_limit(GameState &game);
// Moves the hero right by at most `step`; answers the distance moved.
double _dash_step(GameState &game, double step);

// Automatic casting (src/combat/skill_auto_policy.cpp).
// Automatic casting is on for the skill: the main switch and its own policy.
bool _auto(const GameState &game, std::string_view id);
bool _auto(const GameState &game, const Row &row);
// Time left of a cooldown skill; its first use in a fight waits where first casts wait.
double _wait_left(GameState &game, const CatalogueBattle &battle, std::string_view id, double value);
// One step of a recording skill.
void _tick_record(GameState &game, CatalogueBattle &battle, const Row &row, double dt, double cooldown);

// The automatic steps the tick runs: during a fight, after the hero, the enemies and the boss; while
// travelling, before the walk.
void tick(GameState &game, double dt);
void travel_tick(GameState &game, double dt);

} // namespace catalogue_skill_runtime

// What the acting list was last made from: the catalogue, the slots (an id, or "" with `text` false
// for an entry that is not text), the two saved inputs of the slot capacity, and which slotless rows
// were learned; with where each saved key stood, since the check runs several times a step.
struct ActingSkillsMemo {
    static constexpr RuntimeSlot RUNTIME_SLOT{18, "acting skills memo"};
    struct Slot {
        bool text = false;
        std::string id;
    };
    // Held, so that the rows below stay valid and a later catalogue is never mistaken for this one.
    std::shared_ptr<const catalogue_skill_runtime::Catalogue> catalogue;
    bool made = false;
    bool slots_listed = false;
    std::vector<Slot> slots;
    int64_t floor = 0;
    int64_t level = 0;
    // The rows that need no slot, in file order, and which of them were learned.
    std::vector<const catalogue_skill_runtime::Row *> free_rows;
    std::vector<bool> learned;
    std::vector<const catalogue_skill_runtime::Row *> acting;
    // The ids of `acting` in the cooldowns' order, so that the upkeep of every step walks both once.
    std::vector<std::string_view> acting_ids;
    SavedState::Kept at_slots, at_floor, at_level, at_ranks;
    // The stamps of those four entries at the last check, and whether they stood still over the one
    // before it.
    std::array<uint64_t, 4> stamps{};
    bool settled = false;
    // Mana prices while the saved entries they read stand still (see SkillTuning::mana_reads). A price
    // is made again once at its first use after a move, as the saver compares an entry once more.
    struct Price {
        const catalogue_skill_runtime::Row *row = nullptr;
        double mana = 0.0;
        bool settled = false;
    };
    std::vector<Price> prices;
    // The room of the copy of `acting` a step walks (see skill_auto_policy.cpp), kept for the next.
    std::vector<const catalogue_skill_runtime::Row *> walked;
    uint64_t prices_stamp = 0;
    std::vector<SavedState::Kept> at_mana_reads;
    // Where the Auto switch and the skills' own Auto choices stood for the check of every due skill.
    SavedState::Kept at_auto_on, at_auto_policies;
    // The state's revision the two below were made at: while it stands, no saved entry moved.
    uint64_t mana_stamp_at = 0;
    std::optional<uint64_t> mana_stamp;
    // The Auto answers of the acting rows while the two entries' stamps stand, checked once for each
    // revision of the state.
    uint64_t auto_at = 0;
    std::array<uint64_t, 2> auto_stamps{};
    bool auto_settled = false;
    std::vector<std::pair<const catalogue_skill_runtime::Row *, bool>> auto_answers;
};
