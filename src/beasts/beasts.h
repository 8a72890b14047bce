#pragma once
// Beasts: the tamed beasts with their affection levels, awakening and spare copies, the beast wallet
// (whistles, Beast Tokens, fruits and lures, apart from the shared wallets), the partner that
// accompanies the hero and the one or two mounts it rides. Owned beasts raise Combat ATK and HP, mounts
// add their mounted effects and an always-on partner its skill; a triggered partner counts the fight's
// events and grants a timed buff, and a Rift partner strikes the Mourning Rift's guardian.
//
// The stat rules and the queries are here (beasts.cpp), the fight's hooks in beasts_battle.cpp and the
// operations in beasts_operations.cpp. The content document is read and checked once with the content
// database; every rule takes it, so a test may hand in its own.

#include "base/json.h"
#include "base/save_check.h"
#include "combat/combat_state.h"
#include "combat/fight_payouts.h"
#include "combat/strike_hooks.h"
#include "game/content_documents.h"
#include "game/features.h"
#include "game/hero_stat_record.h"
#include "game/stat_hooks.h"
#include "hero/build_fingerprint.h"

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

namespace beasts {

inline constexpr std::string_view KEY = "beasts";
inline constexpr std::string_view PATH = "data/progression/beasts_v1.json";
// Bounds the validator holds every count to; credits stop at them.
inline constexpr int64_t COUNT_CAP = 1'000'000'000;
inline constexpr int64_t MAX_INDEX = 1'000'000;

// The beast wallet's ids, in the order the screens show them.
inline constexpr std::array<std::string_view, 10> WALLETS{
    "whistles",  "beast_tokens", "bubble_fruit", "heart_fruit", "star_fruit",
    "lure_wolf", "lure_boar",    "lure_bat",     "lure_golem",  "lure_wyrm",
};
bool is_wallet(std::string_view id);

// The content document.
struct Beast {
    int64_t index = 0;
    std::string name;
    std::string icon;
    std::string kind;
    int64_t grade = 1;
    std::string family;
    double owned_factor = 0.0;
    // Mounted effect ids ("mounted_attack", "mounted_move_speed", "mounted_affection") and their
    // factors, one per effect; empty for a beast that cannot be ridden.
    std::vector<std::string> mount;
    std::vector<double> mount_factor;
    std::string trigger;
    double condition = 1.0;
    std::string effect;
    double seconds = 0.0;
    double value = 0.0;
    double skill_factor = 0.0;
    double stun_seconds = 0.0;
    double stun_chance = 1.0;
    int64_t dup_tokens = 0;
    int64_t dup_tokens_full = 0;
    bool rideable() const { return !mount.empty(); }
};
struct LevelRow {
    int64_t exp = 0;
    double atk = 1.0;
    double mount = 1.0;
    int64_t awaken = 0;
};
struct AwakenRow {
    double atk = 1.0;
    double mount = 1.0;
    double skill = 0.0;
    int64_t need = 0;
};
struct Config {
    int64_t mount_slot_stage = 1;
    int64_t call_whistles = 1;
    std::map<std::string, int64_t, std::less<>> fruit_exp;
    int64_t preset_count = 1;
    int64_t preset_count_expanded = 1;
    int64_t preset_expand_condition = 0;
    int64_t scout_slots = 0;
    double scout_bonus_percent = 0.0;
    double scout_awaken_percent = 0.0;
};
// A call draw: a beast (`index` above 0) or a number of Beast Tokens.
struct PoolRow {
    int64_t index = 0;
    int64_t tokens = 0;
};
struct ShopRow {
    int64_t id = 0;
    std::string period;
    int64_t limit = 0;
    std::string pay;
    int64_t cost = 0;
    std::string item;
    int64_t beast = 0;
    int64_t amount = 0;
};
struct Scout {
    int64_t id = 0;
    int64_t seconds = 0;
    int64_t count = 1;
    std::vector<int64_t> beasts;
    std::vector<int64_t> bonus;
    int64_t fruit = 0;
};
struct Content {
    // The document was there and read; without it no beast exists and no saved beast is judged.
    bool loaded = false;
    // In collection order.
    std::vector<Beast> beasts;
    std::vector<LevelRow> levels;
    std::vector<AwakenRow> awaken;
    Config config;
    std::vector<PoolRow> call_pool;
    std::vector<ShopRow> shop;
    std::vector<Scout> scouts;

    const Beast *beast(int64_t index) const;
    // The rows of a level and of an awakening step, clamped to the tables (a neutral row when empty).
    const LevelRow &level_row(int64_t level) const;
    const AwakenRow &awaken_row(int64_t step) const;
    // The last shop row with `id`, and the scout with `id`.
    const ShopRow *shop_row(int64_t id) const;
    const Scout *scout(int64_t id) const;

    std::map<int64_t, size_t> at;
};
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
// A parsed document's content; each problem names the document, the row and the field.
Content read_content(const Dict &doc, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
const Content &content(const ContentDB &db);
const Content &content(const GameState &game);

// The saved sub-state and its records (`state` is the saved state; a missing sub-state is empty).
Dict empty();
Dict view(const Dict &state);
// The beast record, or an empty map when not owned.
Dict owned(const Dict &state, int64_t index);
int64_t wallet(const Dict &state, std::string_view id);

// Percentages of one beast record and of every owned beast.
double owned_percent(const Content &c, int64_t index, const Dict &record);
double mount_percent(const Content &c, int64_t index, const Dict &record, size_t effect = 0);
double skill_value(const Content &c, int64_t index, const Dict &record);
double total_owned_percent(const Content &c, const Dict &state);
// The highest affection level the record's awakening allows.
int64_t level_cap(const Content &c, const Dict &record);

// Mount slots (1 or 2) and the effective mounts at `stage`; below 0 the highest stage cleared.
int64_t mount_slots(const Content &c, const Dict &state, int64_t stage = -1);
std::vector<int64_t> mounts(const Content &c, const Dict &state, int64_t stage = -1);
// The first effective mount, 0 for none: what the hero's battle snapshot rides.
int64_t first_mount(const GameState &game);
// Whether the beast's skill is a permanent partner effect (a counting trigger at condition 0 or less).
bool always_on(const Content &c, int64_t index);

// Fractions (0.1 = 10 %): the hero's walking bonus with the fight's running buff, and the mounts'
// affection gain.
double move_speed_bonus(const Content &c, const Dict &state, const CombatState *combat = nullptr);
double affection_bonus(const Content &c, const Dict &state);

// Preset room and the current set {partner, mount, mount2}.
int64_t preset_count(const Content &c, const Dict &state);
Dict preset_of(const Dict &state);

// The owned beasts, mounts and always-on partner on the hero's stats, judged at `stage`; the guild's
// beast bonus (percent) raises attack only.
void apply_to_stats(const Content &c, HeroStats &stats, const Dict &state, int64_t stage,
                    double guild_pct = 0.0);
// A running triggered buff.
void apply_buff(HeroStats &stats, const CombatState &combat);

// The fight's hooks (beasts_battle.cpp): one trigger event ("kills", "hits_taken", "skill_casts"), and
// the beasts' step of a fighting step (the beast clock, the buff's end and the Rift strike).
void on_trigger(GameState &game, std::string_view kind);
void tick(GameState &game, double dt);

// The operations (beasts_operations.cpp). Each answers the result record; a refusal changes nothing.
Dict summon(GameState &game, int64_t count = 1, std::string_view lure = "");
// `fruits`: fruit wallet id to count.
Dict feed(GameState &game, int64_t index, const Dict &fruits);
// The feeding arithmetic `feed` and the feeder share. The experience fruits worth `fruit_exp` give
// (floored once, after the mounts' affection `bonus`); the experience a record still takes up to its
// level cap's full bar; and the least count of `fruit`, at most the owned count, that with the other
// fruits of `picks` fills that gap (0 when they fill it already).
int64_t feed_gain(double fruit_exp, double bonus);
int64_t open_exp(const Content &c, const Dict &record);
int64_t feed_max(const Content &c, const Dict &state, int64_t index, const Dict &picks,
                 std::string_view fruit);
Dict awaken(GameState &game, int64_t index);
Dict set_partner(GameState &game, int64_t index);
Dict set_mount(GameState &game, int64_t index, int64_t slot = 0);
Dict save_preset(GameState &game, int64_t i);
Dict load_preset(GameState &game, int64_t i);
Dict buy(GameState &game, int64_t id);
Dict scout_start(GameState &game, int64_t slot, const std::vector<int64_t> &team);
Dict scout_claim(GameState &game, int64_t slot);

// The shop's period key of a row period on a UTC day ("d%d", "w%d", "m%d-%d", "once", "any").
std::string period_key(std::string_view period, int64_t day);
// Scouting at `now` (server seconds): today's offer ids, the live runs by slot text, and whether a run
// is a done marker (the slot rests until tomorrow).
std::vector<int64_t> scout_offers(const Content &c, const Dict &state, int64_t now);
Dict scout_runs(const Content &c, const Dict &state, int64_t now);
bool scout_done(const Dict &run);
// Whether the lair asks for the player at `now` (server seconds): with the sub-state, a free shop row
// has buys left this period, a scouting run is ready to collect, or an owned beast can awaken.
bool attention(const Content &c, const Dict &state, int64_t now);
bool attention(const GameState &game);
// Puts a stored set on the sub-state of `state` in place and raises its revision, with no commit.
void wear_into_state(const Content &c, Dict &state, const Dict &set);

// True without the sub-state; otherwise its layout, and (while the document loaded) owned beasts of
// the content and rideable mounts. The call generator, the shop counts and scouting are not judged.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// Its steps in the hero stat recalculation: the owned beasts, and later the fight's beast buff.
void apply_to_hero(GameState &game, HeroStats &stats);
void apply_buff_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep STAT_STEP{"beasts", StatPoint::Bonuses, nullptr, apply_to_hero, 160};
inline constexpr StatStep BUFF_STAT_STEP{"beast_buff", StatPoint::Bonuses, nullptr, apply_buff_to_hero, 200};

// What the fight asks of it (src/combat/fight_payouts.h): the beasts' step.
inline constexpr TickStep TICK_STEP{tick};

// What the fight asks of the beasts: the partner's triggers and the walking speed.
double walk_bonus(const GameState &game);
inline constexpr FightTally FIGHT_TALLY{on_trigger};
inline constexpr MoveBonus MOVE_BONUS{walk_bonus};

// How a mounted beast is drawn, from the packaged ride art document. A clip is a sheet row of
// `frames` cells; the idle clip plays the frames of `order` at `fps`.
inline constexpr std::string_view RIDE_PATH = "data/presentation/beast_mounts_v1.json";
struct RideClip {
    int row = 0;
    int frames = 0;
    double fps = 6.0;
    std::vector<int> order;
};
struct RideRow {
    std::string sheet;
    double cell = 0.0;
    double scale = 1.0;
    RideClip idle, run, attack;
    double stride_world = 60.0;
    double seat_x = 0.0, seat_y = 0.0;
    double foot_y = 0.0;
    double shadow = 0.0;
    std::optional<double> front_px;
    // False for a beast without ride art.
    bool present() const { return !sheet.empty() && cell > 0.0; }
};
// The ride art of every beast that has it, by beast index. The document is optional (without it no
// beast is drawn mounted) and is read and checked once with the content database; a row with a
// problem is left out.
struct Rides {
    std::map<int64_t, RideRow> rows;
    // The row of a beast index; null for a beast without ride art.
    const RideRow *find(int64_t index) const;
};
// The rows of a parsed ride art document; each problem names the document, the row and the field.
Rides read_rides(const Dict &doc, std::vector<std::string> &errors);
std::shared_ptr<const void> load_rides(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument RIDES_CONTENT{RIDE_PATH, load_rides, nullptr};
const Rides &rides(const ContentDB &db);

// Everything the game registers of the feature, for the feature list.
inline constexpr Placed<ContentDocument> FEATURE_CONTENT[] = {{360, CONTENT}, {370, RIDES_CONTENT}};
inline constexpr FeatureStrikes FEATURE_STRIKES{
    .tallies = placed<10, FIGHT_TALLY>,
    .move_bonuses = placed<10, MOVE_BONUS>,
};
inline constexpr FeaturePayouts FEATURE_PAYOUTS{
    .tick_after_skills = placed<20, TICK_STEP>,
};

// Its part of the build fingerprint (src/hero/build_fingerprint.h).
inline constexpr FeatureBuild FEATURE_BUILD{
    .mount = first_mount,
};

inline constexpr Feature FEATURE{
    .name = "beasts",
    .saved = SAVED,
    .stat_steps = {&STAT_STEP, &BUFF_STAT_STEP},
    .content = FEATURE_CONTENT,
    .strikes = &FEATURE_STRIKES,
    .payouts = &FEATURE_PAYOUTS,
    .build = &FEATURE_BUILD,
};

} // namespace beasts
