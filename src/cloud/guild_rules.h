#pragma once
// The numbers of guilds, shared by the guild client, the guild screens and the in-process server so
// both sides apply the same ones: membership costs, waits and caps, the level curve, daily gains, the
// beast, the shop, the daily boss, the weekly marks and ranking, and the name and notice checks.
// Pure functions; calendar keys and the word filter come from the social rules.

#include "base/json.h"
#include "cloud/social_rules.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace guild_rules {

// Membership and naming.
inline constexpr int64_t CREATE_COST = 10000;
inline constexpr int CREATE_MIN_RANK = 3;
inline constexpr int64_t RENAME_COST = 10000;
inline constexpr int64_t RENAME_COOLDOWN_S = 604800;
inline constexpr int64_t NAME_HOLD_S = 604800;
inline constexpr int64_t LEAVE_WAIT_S = 300;
inline constexpr int64_t KICKED_REAPPLY_S = 86400;
inline constexpr int KICKS_PER_DAY = 3;
inline constexpr int MAX_APPLIES = 5;
inline constexpr int MAX_REQUESTS = 30;
inline constexpr int64_t APPLY_TTL_S = 172800;
inline constexpr int MAX_VICES = 3;
inline constexpr size_t NOTICE_MAX = 80;
// (POSIX claims NAME_MAX as a macro.)
inline constexpr size_t NAME_MIN_LEN = 3;
inline constexpr size_t NAME_MAX_LEN = 16;
inline constexpr int64_t FIRST_JOIN_COINS = 3000;
inline constexpr int MAX_LEVEL = 30;

// Daily gains.
inline constexpr int64_t CHECKIN_EXP = 100;
inline constexpr int64_t CHECKIN_CONTRIB = 100;
inline constexpr int DONATE_PER_DAY = 2;
inline constexpr int64_t DONATE_COST = 500;
inline constexpr int64_t DONATE_EXP = 200;
inline constexpr int64_t DONATE_CONTRIB = 200;
inline constexpr int64_t DONATE_COINS = 100;
inline constexpr int64_t DONATE_BEAST_FACTOR = 2;

// The daily boss.
inline constexpr int64_t BOSS_ATTEMPTS = 2;
inline constexpr int64_t BOSS_SECONDS = 30;
inline constexpr int64_t BOSS_MIN_ATTACKS = 2;
inline constexpr int64_t MARK_DIAMOND = 400;
inline constexpr int64_t MARK_COINS = 100;
inline constexpr int64_t MARK_GUILD_EXP = 500;
inline constexpr std::array<std::string_view, 3> BOSS_IDS = {"boss_gb_warlord", "boss_gb_hydra",
                                                             "boss_gb_lantern"};
// The Unix day (19 November 2026) that shows the first boss of the rotation.
inline constexpr int64_t BOSS_ANCHOR_DAY = 20776;

// The beast.
inline constexpr int BEAST_UNLOCK_LEVEL = 5;
inline constexpr int BEAST_MAX = 10;
inline constexpr double BEAST_PCT_PER_LEVEL = 0.5;

// Indexed by guild level less one; the last EXP entry is never read.
inline constexpr std::array<int64_t, 30> NEXT_EXP = {
    1000,   2500,   3500,   5000,   7500,   10000,  12500,  15000,  20000,  25000,
    40000,  75000,  90000,  105000, 120000, 135000, 150000, 165000, 180000, 200000,
    220000, 240000, 260000, 280000, 300000, 330000, 360000, 390000, 420000, 0};
inline constexpr std::array<int, 30> CAPS = {7,  9,  9,  9,  9,  11, 11, 11, 14, 14, 14, 14, 17, 17, 17,
                                             17, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20};
inline constexpr std::array<int64_t, 30> CHECKIN_COINS = {50, 50, 50, 55, 55, 55, 55, 60, 60, 60,
                                                          60, 65, 65, 65, 65, 70, 70, 70, 75, 75,
                                                          75, 75, 75, 75, 75, 75, 75, 75, 75, 75};
inline constexpr std::array<int64_t, 30> CHECKIN_BEAST = {50,  50,  50,  100, 100, 100, 100, 200, 200, 200,
                                                          200, 300, 300, 300, 300, 400, 400, 400, 500, 500,
                                                          500, 500, 500, 500, 500, 500, 500, 500, 500, 500};
// Indexed by beast level 0 to 10.
inline constexpr std::array<int64_t, 11> BEAST_EXP = {0,     0,     5000,   10000,  20000, 35000,
                                                      55000, 80000, 110000, 150000, 200000};
inline constexpr std::array<int, 11> BEAST_GUILD_LEVEL = {0, 5, 5, 6, 8, 10, 12, 14, 16, 18, 20};

struct ShopItem {
    std::string_view id;
    int level = 0;
    int64_t price = 0;
    int limit = 0;
    std::string_view period;
    std::string_view wallet;
    int64_t amount = 0;
    bool empty() const { return id.empty(); }
};
inline constexpr std::array<ShopItem, 12> SHOP = {{
    {"jade_free", 1, 0, 1, "day", "hollow_jade", 30},
    {"diamond_3000", 1, 1500, 1, "day", "diamond", 3000},
    {"grove_1", 1, 100, 1, "day", "grove_ticket", 1},
    {"jade_40", 1, 100, 1, "day", "hollow_jade", 40},
    {"jade_100", 3, 250, 5, "week", "hollow_jade", 100},
    {"ember_1", 3, 400, 2, "week", "ember_key", 15},
    {"skill_10", 7, 700, 5, "week", "skill_ticket", 10},
    {"class_10", 7, 700, 5, "week", "class_ticket", 10},
    {"jade_150", 11, 350, 10, "week", "hollow_jade", 150},
    {"ember_2", 11, 1000, 5, "week", "ember_key", 50},
    {"grove_2", 14, 500, 5, "week", "grove_ticket", 5},
    {"diamond_2000", 18, 800, 5, "month", "diamond", 2000},
}};

struct RankTier {
    int from = 0, to = 0;
    int64_t diamond = 0, skill_ticket = 0;
    bool empty() const { return from == 0; }
};
inline constexpr std::array<RankTier, 3> RANK_TIERS = {{{1, 1, 1500, 2}, {2, 3, 1000, 1}, {4, 10, 500, 0}}};

inline constexpr std::array<std::string_view, 21> EMBLEMS = {"boss_01",
                                                             "boss_02",
                                                             "boss_03",
                                                             "boss_04",
                                                             "boss_05",
                                                             "boss_06",
                                                             "boss_07",
                                                             "boss_crypt_sentry",
                                                             "boss_iron_cantor",
                                                             "boss_kilnlord",
                                                             "boss_mire_gloamtoad",
                                                             "boss_mire_hexmother",
                                                             "boss_ossuary_marshal",
                                                             "boss_reed_matron",
                                                             "boss_rift_herald_of_ruin",
                                                             "boss_rift_lord_of_greed",
                                                             "boss_rift_origin_of_chaos",
                                                             "boss_rime_frostfang",
                                                             "boss_rime_herald",
                                                             "boss_rime_stitchgut",
                                                             "boss_unslain_ember"};
inline constexpr std::string_view EMBLEM_DIR = "assets/presentation/boss_fx/sigils";

// The stored crest when it is one of ours, else one picked by a stable hash of the guild id.
std::string emblem_for(std::string_view guild_id, std::string_view stored);
std::string emblem_path(std::string_view guild_id, std::string_view stored);
// The 32-bit hash that picks the crest: the first four bytes of the id's SHA-256, so every device
// and build agrees.
uint32_t crest_hash(std::string_view guild_id);

// The boss of a "YYYY-MM-DD" day, and of the UTC+3 day holding a moment.
std::string boss_id_for_day(std::string_view day_key);
std::string boss_id_at(int64_t unix);

struct Level {
    int level = 1;
    double into = 0;
    double need = 0;
};
Level level_of(double exp);
int cap_of(int level);

struct Gain {
    int64_t exp = 0, contribution = 0, coins = 0, beast = 0;
};
Gain checkin_gain(int level);
Gain donate_gain(int level);

// The row, or an empty one.
ShopItem shop_item(std::string_view id);
// "d2026-03-05", "w2026-W10" or "m2026-03".
std::string period_key(std::string_view period, int64_t unix);
// "unknown", "locked", "limit", "coins" or "".
std::string can_buy(const ShopItem &item, int guild_level, int64_t coins, int64_t bought);

int64_t boss_attempts_left(const Dict &entry, int64_t unix);
int marks(double hp, double damage);

int beast_level(double beast_exp, int guild_level);
double beast_bonus(double beast_exp, int guild_level, bool beast_on);

// "name_length", "name_chars", "name_blocked" or "" for a trimmed guild name.
std::string name_error(std::string_view name, const social_rules::WordList &content = social_rules::NO_WORDS);
// "notice_length", "notice_blocked" or "".
std::string notice_error(std::string_view notice,
                         const social_rules::WordList &content = social_rules::NO_WORDS);

// True from Sunday 20:00 to 21:10 UTC: the last hour of the guild week and the first minutes of the next.
bool kick_closed(int64_t unix);

RankTier rank_tier(int place);

} // namespace guild_rules
