#pragma once
// The arena's rules that the device and the server share: the week's constants and tables, bands,
// points, fights left, shop rows, reward tiers, the power rating, the fighter bounds, the cleaning of
// owned cosmetics and the repair of the stored preset pair (arena_client.cpp), and the fight
// simulation with its generator and the made-up rivals (arena_sim.cpp). The in-process server
// emulation calls these to settle fights; the arena screens call them to show the same numbers.
//
// A fighter snapshot arrives as JSON from a client that is not trusted: `fighter_error` names the
// first value outside the fighter bounds, and `read_snapshot` clamps every value into them, so a
// fight is bounded and no NaN or infinity reaches a health, a winner or a rating.
//
// The device's side of the arena (arena_calls.cpp): the four server calls through the online social
// node, the ranking through the board cache, the preset pair and the week's purchase tally in the
// cloud sync node's meta, and the advert credit and owned cosmetics the social node holds.

#include "base/json.h"
#include "cloud/call_codes.h"
#include "cloud/cloud_meta.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class OnlineSocial;

namespace arena_client {

// Fights, points and coins.
inline constexpr int64_t DAILY_FIGHTS = 5;
inline constexpr int64_t AD_FIGHTS = 5;
struct BandPoints {
    std::string_view band;
    int64_t points;
};
inline constexpr std::array<BandPoints, 3> WIN_POINTS = {{{"weaker", 20}, {"equal", 30}, {"stronger", 40}}};
inline constexpr int64_t LOSS_POINTS = -10;
inline constexpr int64_t WIN_COINS = 10;
inline constexpr int64_t LOSS_COINS = 3;
inline constexpr int64_t PARTICIPATION_DIAMOND = 1000;
inline constexpr int64_t BOARD_LIMIT = 100;
inline constexpr double SIM_SECONDS = 60.0;
inline constexpr double TICK = 0.1;
// The bands in the order an offer lists them; a band's index also spreads the bots' seeds.
inline constexpr std::array<std::string_view, 3> BANDS = {"weaker", "equal", "stronger"};

// Weekly reward tiers by final place, inclusive.
struct Tier {
    int64_t from, to;
    int64_t diamond, skill_ticket;
};
inline constexpr std::array<Tier, 4> TIERS = {{
    {1, 1, 8000, 5},
    {2, 3, 6000, 3},
    {4, 10, 4000, 2},
    {11, 50, 2500, 1},
}};

// The arena shop: a wallet row is delivered by mail, a cosmetic row is owned once for good.
struct ShopRow {
    std::string_view id;
    int64_t price;  // arena coins
    int64_t weekly; // purchases a week
    std::string_view wallet;
    int64_t amount;
    std::string_view cosmetic;
};
inline constexpr std::array<ShopRow, 8> SHOP = {{
    {"ticket", 150, 5, "skill_ticket", 1, ""},
    {"jade", 120, 5, "hollow_jade", 100, ""},
    {"mantle", 150, 5, "class_ticket", 1, ""},
    {"grove", 100, 3, "grove_ticket", 1, ""},
    {"diamond", 200, 3, "diamond", 500, ""},
    {"ember_key", 400, 2, "ember_key", 20, ""},
    {"frame", 2500, 1, "", 0, "arena_frame"},
    {"garb", 6000, 1, "", 0, "arena_garb"},
}};
inline constexpr std::array<std::string_view, 8> SHOWN_SHOP = {"ticket",  "jade",      "mantle", "grove",
                                                               "diamond", "ember_key", "frame",  "garb"};
inline constexpr std::string_view GARB_ICON = "assets/presentation/icons/wardens_garb_pd/arena";
inline constexpr std::string_view FRAME_ICON = "assets/presentation/ui/portrait_frames/arena";
struct CosmeticRow {
    std::string_view id, name, icon;
};
inline constexpr std::array<CosmeticRow, 2> COSMETIC_ROWS = {{
    {"arena_garb", "Ash Colosseum Garb", GARB_ICON},
    {"arena_frame", "Ash Colosseum Frame", FRAME_ICON},
}};
struct BandColor {
    std::string_view band, color;
};
inline constexpr std::array<BandColor, 3> BAND_COLORS = {
    {{"weaker", "#7fc66a"}, {"equal", "#d9b25f"}, {"stronger", "#e0644f"}}};

// The server's failure codes as the arena's error codes, and each error code's text for the player.
using call_codes::CodeRow;
using call_codes::ErrorRow;
using call_codes::FALLBACK_TEXT;
inline constexpr std::array<CodeRow, 7> CODES = {{
    {"RESOURCE_EXHAUSTED", "no_fights"},
    {"PERMISSION_DENIED", "untrusted"},
    {"FAILED_PRECONDITION", "not_ready"},
    {"ABORTED", "offer_expired"},
    {"INVALID_ARGUMENT", "invalid"},
    {"UNIMPLEMENTED", "off"},
    {"UNAUTHENTICATED", "signed_out"},
}};
inline constexpr std::array<ErrorRow, 6> ERRORS = {{
    {"no_fights", "No fights left today."},
    {"untrusted", "This account cannot join right now."},
    {"not_ready", "Play a little first: your progress is still uploading."},
    {"offer_expired", "New rivals: pick again."},
    {"off", "The Arena is closed."},
    {"signed_out", "Sign in to join the ranking."},
}};
// The text of an error code; every code without a row reads `FALLBACK_TEXT`.
std::string message(std::string_view code);

// The shared rules.
// "weaker", "equal" or "stronger": `theirs` against `mine`, within a span of max(50, 10 % of mine).
std::string_view band_of(double mine, double theirs);
// Points after a fight, never below 0; a band outside `BANDS` wins nothing.
int64_t points_after(int64_t points, bool won, std::string_view band);
struct FightsLeft {
    int64_t left = DAILY_FIGHTS;
    bool ad_ready = false;
};
// From the server's arena record (`day`, `used`, `ad`); counts of another day are spent.
FightsLeft fights_left(const Dict &record, std::string_view today);
// The tier holding `place`, none outside 1 to 50.
const Tier *tier_for(int64_t place);
// The shop row of `id`, none for an unknown id.
const ShopRow *shop_item(std::string_view id);

// The fighter snapshot. Defaults are those of a missing field.
struct Skill {
    std::string id;
    double coef = 0.0;
    int64_t hits = 1;
    double cooldown = 0.0; // seconds; 0: not timed
    int64_t every = 0;     // basic attacks per strike; 0: not counted
};
struct Familiar {
    double coef = 0.0;
    double every_s = 10.0;
};
struct Snapshot {
    double attack = 1.0;
    double hp = 1.0;
    double attack_speed = 1.0;
    double crit = 0.0;
    double crit_mult = 1.5;
    double dmg_mult = 1.0;
    double heal_per_s = 0.0;
    std::vector<Skill> skills;
    std::optional<Familiar> familiar;
};

// The fighter bounds: a snapshot outside them is refused as a publish or a fight, and read clamped
// into them by the simulation and the rating.
inline constexpr double MAX_HP = 1e300;
inline constexpr double MAX_ATTACK = 1e300;
inline constexpr double MAX_ATTACK_SPEED = 20.0;
inline constexpr double MIN_CRIT_MULT = 1.0;
inline constexpr double MAX_CRIT_MULT = 100.0;
inline constexpr double MAX_DMG_MULT = 1e6;
inline constexpr double MAX_HEAL_PER_S = 1e300;
inline constexpr size_t MAX_SKILLS = 10;
inline constexpr double MAX_COEF = 1e6;
inline constexpr int64_t MAX_HITS = 50;
inline constexpr double MIN_COOLDOWN = 0.1;
inline constexpr int64_t MAX_EVERY = 1000;
inline constexpr double MIN_EVERY_S = 0.1;
// "" for a snapshot inside the bounds, else the first breach, such as "skills[2].hits: out of range".
std::string fighter_error(const Dict &snap);
// The snapshot clamped into the bounds; a missing or unreadable value takes its default.
Snapshot read_snapshot(const Dict &snap);
// The wire form; `familiar` only when there is one.
Dict to_json(const Snapshot &snap);
// sqrt(damage per second × health), finite for every snapshot.
double rating(const Snapshot &snap);
double rating(const Dict &snap);

// Owned arena cosmetics: an account and the cosmetic ids it owns.
inline constexpr std::array<std::string_view, 2> COSMETICS = {"arena_frame", "arena_garb"};
struct Owned {
    std::string uid;
    std::vector<std::string> items;
};
// The cosmetic ids among `items`, first occurrence, in their order; anything else is dropped.
std::vector<std::string> clean_owned(const Value &items);
// The record the meta holds for its own account; another account's copy owns nothing.
Owned load_owned(const cloud_meta::Meta &meta);
bool owns_cosmetic(const Owned &owned, std::string_view id);
Dict to_json(const Owned &owned);

// The stored attack and defence pair, repaired: an entry stays when it is −1 (the current loadout) or
// a filled preset, else it takes the fallback (the active preset when filled, else −1); anything but a
// list of two gives the fallback twice.
using PresetFilled = std::function<bool(int64_t index)>;
std::array<int64_t, 2> presets_pair(const Value &stored, int64_t active, const PresetFilled &filled);

// The fight's generator, 32 bits: the device and the server draw alike. Never the game's `Rng`.
class Mulberry32 {
public:
    explicit Mulberry32(int64_t seed) : state_(static_cast<uint32_t>(seed)) {}
    // The next real in [0, 1).
    double operator()();

private:
    uint32_t state_;
};
Mulberry32 rng(int64_t seed);

// The fight log: one event per hit, in order.
struct FightEvent {
    double t = 0.0; // start of the step
    char by = 'a';  // 'a' the attacker, 'd' the defender
    std::string kind;
    double dmg = 0.0;
    bool crit = false;
    double hp_a = 0.0;
    double hp_d = 0.0;
};
inline constexpr size_t MAX_EVENTS = 2000;
struct FightLog {
    char winner = 'd';
    std::vector<FightEvent> events; // the first `MAX_EVENTS`
    double seconds = 0.0;
};
// `atk` (side "a") against `def` (side "d"), at most 600 steps.
FightLog simulate(const Snapshot &atk, const Snapshot &def, int64_t seed);
// {winner, events, seconds} with events as {t, by, kind, dmg, crit, hp_a, hp_d}.
Dict to_json(const FightLog &log);

// Made-up rivals.
inline constexpr std::array<std::string_view, 8> BOT_NAMES = {
    "Ash Sentinel", "Grave Warden", "Cinder Knight", "Hollow Duelist",
    "Ember Reaver", "Pale Lancer",  "Rust Paladin",  "Gloom Archer"};
struct BotBlades {
    std::string_view band;
    std::array<std::string_view, 2> rarities;
};
inline constexpr std::array<BotBlades, 3> BOT_BLADES = {{
    {"weaker", {"rare", "epic"}},
    {"equal", {"epic", "legendary"}},
    {"stronger", {"legendary", "mythic"}},
}};
struct Bot {
    std::string name;
    Snapshot snap;
    int64_t points_offset = 0;
};
// A rival of `band` scaled from the player's attack snapshot.
Bot bot_for(int64_t seed, const Snapshot &mine, std::string_view band);
// The look a rival of an offer is drawn with: a bot's from its name and band, anyone else's own.
Dict bot_look(const Dict &rival);

// What the arena keeps while the app runs, held by the online social node, never saved: one advert
// fight earned and not yet spent, and the owned cosmetics of the account served.
struct Held {
    bool ad_credit = false;
    Owned owned;
};

// The server calls. `done` is called exactly once: on success with a copy of the server's data and
// `ok` true (its counts read as bounded whole numbers), else with `ok` false and the `error_code`.
using Done = std::function<void(const Dict &result)>;
// A failed reply's error code: the `CODES` row of its `functions_code`, else its `error_code`, else
// "call_failed".
std::string failure_code(const Dict &reply);
// Signed out or without a node, "signed_out" at once and nothing is sent.
void _call(OnlineSocial *social, std::string_view name, const Dict &data, Done done);
// Both fighters and the look.
void publish(OnlineSocial *social, const Snapshot &atk, const Snapshot &def, const Dict &look, Done done);
// This week's offer of rivals.
void opponents(OnlineSocial *social, Done done);
// `publish`, then `opponents` with the publish's `rating_atk` and `rating_def` added; a failed publish
// ends it.
void refresh(OnlineSocial *social, const Snapshot &atk, const Snapshot &def, const Dict &look, Done done);
// One fight against a rival of the last offer; carries `ad` while the advert credit is set, which a
// success spends and a failure keeps.
void fight(OnlineSocial *social, std::string_view target, Done done);
void buy(OnlineSocial *social, std::string_view item, Done done);
// The week's ranking: `ok`, `rows`, `place` (1-based, 0 when absent), `error_code`.
void fetch_ranking(OnlineSocial *social, Done done);
// Re-reads the owned cosmetics from the server; `done` hears whether that worked.
void refresh_owned(OnlineSocial *social, std::function<void(bool)> done = {});

// Local operations.
bool enabled(const OnlineSocial *social);
std::string week(const OnlineSocial &social);
void set_ad_credit(OnlineSocial &social, bool credit);
bool ad_credit(OnlineSocial &social);
// The owned record takes the meta's copy of its own account (a sign-in, a meta load).
void load_owned(OnlineSocial &social, const cloud_meta::Meta &meta);
// The server's list for the account served; copied into the meta and saved.
void note_owned(OnlineSocial &social, const Value &items);
bool owns_cosmetic(OnlineSocial &social, std::string_view id);
// The preset pair in force, and a new pair stored in the meta.
std::array<int64_t, 2> presets(const OnlineSocial *social, int64_t active, const PresetFilled &filled);
void set_presets(OnlineSocial *social, int64_t atk, int64_t def);
// This week's purchases of a shop row by the tally (0 for a tally of another week), and the server's
// count recorded.
int64_t bought(const OnlineSocial *social, std::string_view item);
void note_bought(OnlineSocial *social, std::string_view item, int64_t n);

} // namespace arena_client
