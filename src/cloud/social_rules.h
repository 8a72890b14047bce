#pragma once
// The rules the online client and the in-process server share, so both answer the same way: the
// UTC+3 day and week keys, online names and renames, the chat filter, the chat send check, the stage
// board, the weekly rewards, the league table and the world boss attacks. Pure functions; the
// packaged word list is read once by whoever holds it and handed in (none: the built-in lists).
//
// Every length counts code points, and text of invalid UTF-8 loses its malformed bytes before any
// rule looks at it.

#include "base/json.h"

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace social_rules {

// Diamonds a change of the hero's body costs.
inline constexpr int64_t GENDER_CHANGE_COST = 5000;

// The UTC+3 calendar the online days and weeks are counted in.
inline constexpr int64_t IST_OFFSET_S = 3 * 3600;
// The UTC+3 date of whole Unix seconds as "2026-03-01": it turns at 21:00 UTC.
std::string istanbul_day(int64_t unix);
// The ISO week of that date as "2026-W09": it turns on Sunday at 21:00 UTC.
std::string istanbul_week(int64_t unix);
// The share of that week passed, 0 at Sunday 21:00 UTC and just under 1 a second before the next.
double week_fraction(int64_t unix);

// Online names.
inline constexpr size_t NAME_MIN_LEN = 3;
inline constexpr size_t NAME_MAX_LEN = 16;
inline constexpr std::string_view NAME_CHARS =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
inline constexpr std::string_view THEME_WORD = "Cinder";
inline constexpr std::array<std::string_view, 9> RESERVED_WORDS = {"admin",     "moderator",     "gamemaster",
                                                                   "official",  "support",       "staff",
                                                                   "developer", "morvanetolvar", "system"};
inline constexpr std::array<std::string_view, 4> RESERVED_PREFIX = {"gm", "dev", "mod", "cm"};
inline constexpr int64_t RENAME_COST = 10000;
inline constexpr int64_t RENAME_RUSH_COST = 20000;
inline constexpr int64_t RENAME_COOLDOWN_S = 604800;
// What a chat message may say of its sender's look; anything else is sent as "female".
inline constexpr std::array<std::string_view, 2> AVATARS = {"female", "male"};

// The packaged word list, normalised: single words, phrases padded with a space on each side, and
// lower-case fragments as written.
inline constexpr std::string_view WORDS_PATH = "data/social/profanity_v1.json";
struct WordList {
    std::set<std::u32string> words;
    std::vector<std::u32string> phrases;
    std::vector<std::u32string> substrings;
};
inline const WordList NO_WORDS{};
// The list of a document's `words` and `substrings`; entries that are no text are skipped.
WordList word_list(const Dict &doc);

// `value` trimmed and lower-cased: the unique key of a claimed name.
std::string key(std::string_view name);
// "" for a valid online name, else "3-16 characters", "Letters, numbers and _ only" or
// "Name not allowed".
std::string name_error(std::string_view value, const WordList &content = NO_WORDS);
// Whether a name reads as offensive, split by underscores, digits and capitals.
bool name_has_profanity(std::string_view value, const WordList &content = NO_WORDS);
// A draw from 0 to `bound` − 1.
using Draw = std::function<uint32_t(uint32_t bound)>;
// "Cinder" and four to six digits that pass `name_error`, drawn from `draw` (none: the system's
// random bytes).
std::string random_name(const Draw &draw = {});
int64_t rename_cost(int64_t name_changes, int64_t wait_s = 0);
int64_t rename_wait_s(int64_t last_at, int64_t now);
int64_t rename_wait_days(int64_t wait_s);

// The chat filter.
bool has_profanity(std::string_view text, const WordList &content = NO_WORDS);
// The text trimmed, on one line, cut to `CHAT_MAX` characters, with each offending span masked by
// as many "*".
std::string filter_text(std::string_view text, const WordList &content = NO_WORDS);

// Chat.
inline constexpr size_t CHAT_MAX = 120;
inline constexpr int64_t CHAT_GAP_MS = 3000;
inline constexpr int CHAT_PAGE = 50;
inline constexpr int CHAT_HISTORY = 30;
inline constexpr int64_t CHAT_HISTORY_S = 86400;
inline constexpr int64_t CHAT_RESUME_MARGIN_S = 60;
inline constexpr std::array<std::string_view, 2> CHANNELS = {"world", "system"};
struct StickerTab {
    std::string_view id;
    std::array<std::string_view, 8> stickers;
};
inline constexpr std::array<StickerTab, 2> STICKERS = {{
    {"bearer",
     {"bearer_wave", "bearer_laugh", "bearer_cry", "bearer_angry", "bearer_thumbs", "bearer_sleepy",
      "bearer_shock", "bearer_heart"}},
    {"grave",
     {"grave_skeleton_wave", "grave_ghost_wink", "grave_crow_coin", "grave_bat", "grave_candle",
      "grave_slime", "grave_skeleton_dance", "grave_ghost_thanks"}},
}};
inline constexpr std::string_view STICKER_DIR = "assets/presentation/icons/social/stickers/%s.png";
// The Unix second a channel listener asks from, given the messages held for it.
int64_t chat_since(const List &held, int64_t now);
// "empty", "too_long", "too_soon" or "".
std::string chat_error(std::string_view text, int64_t last_sent_ms, int64_t now_ms);
bool sticker_known(std::string_view id);
using Translate = std::function<std::string(std::string_view)>;
// One line of a message: "name: body", stickers and skill sets by their translated tags.
std::string preview(const Dict &message, const Translate &tr = {});

// The stage board.
inline constexpr int64_t SCORE_MUL = 10000000;
inline constexpr int BOARD_PAGE = 100;
inline constexpr int64_t BOARD_CACHE_S = 1800;
inline constexpr int BOARD_VIEW = 30;
inline constexpr int64_t PUBLISH_GAP_S = 60;
int64_t score(int64_t best_stage, int64_t level);
bool plausible(int64_t best_stage, int64_t level);
// The entry to publish from a save summary (`stage`, `level`, `rank`), never behind `published`.
Dict entry(std::string_view name, const Dict &summary, const Dict &published = {});

// Weekly stage board rewards, places `from` to `to`, amounts in `WEEKLY_WALLETS` order.
inline constexpr std::array<std::string_view, 3> WEEKLY_WALLETS = {"diamond", "skill_ticket", "hollow_jade"};
struct RewardTier {
    int64_t from, to;
    std::array<int64_t, 3> amounts;
};
inline constexpr std::array<RewardTier, 6> WEEKLY_TIERS = {{
    {1, 1, {25000, 20, 1500}},
    {2, 3, {18000, 15, 1000}},
    {4, 10, {12000, 10, 700}},
    {11, 50, {8000, 5, 400}},
    {51, 100, {5000, 3, 200}},
    {101, 1000, {2500, 1, 100}},
}};
Dict weekly_items(int64_t position);
int64_t weekly_reward(int64_t position);

// The weekly league.
inline constexpr std::array<std::string_view, 5> LEAGUE_TIERS = {"ash", "iron", "silver", "gold", "ember"};
inline constexpr size_t LEAGUE_GROUP_SIZE = 30;
inline constexpr int LEAGUE_PROMOTE = 5;
inline constexpr int LEAGUE_DEMOTE = 5;
inline constexpr std::array<int64_t, 5> LEAGUE_TIER_DIAMOND = {1000, 1500, 2000, 3000, 4000};
// The group's rows best first, empty seats filled by shadows grown to `fraction` of their finals.
List league_table(const List &seats, const List &shadow_finals, double fraction);

// The world boss.
inline constexpr int64_t WORLD_BOSS_ATTEMPTS = 3;
inline constexpr int64_t WORLD_BOSS_SECONDS = 30;
inline constexpr std::array<double, 4> WORLD_BOSS_THRESHOLDS = {0.25, 0.5, 0.75, 1};
inline constexpr std::array<std::string_view, 4> WORLD_BOSS_IDS = {"boss_wb_fire", "boss_wb_frost",
                                                                   "boss_wb_earth", "boss_wb_storm"};
// Paid to every attacker for each mark passed.
inline constexpr std::array<std::pair<std::string_view, int64_t>, 2> WORLD_BOSS_QUARTER = {
    {{"diamond", 1500}, {"hollow_jade", 150}}};
inline constexpr int64_t WORLD_BOSS_OPEN_S = 900;
inline constexpr int64_t WORLD_BOSS_CRASH_REFUNDS = 1;
struct BossRankTier {
    int64_t from, to;
    int64_t diamond, skill_ticket;
};
inline constexpr std::array<BossRankTier, 5> WORLD_BOSS_RANKS = {{
    {1, 1, 10000, 10},
    {2, 3, 7000, 6},
    {4, 10, 5000, 4},
    {11, 50, 3000, 2},
    {51, 100, 2000, 1},
}};
// Lost attacks handed back today, free attacks left today, and whether the day's advert attack is
// on offer, from the player's entry of the week.
int64_t world_boss_lost_attempts(const Dict &entry, int64_t unix);
int64_t world_boss_attempts_left(const Dict &entry, int64_t unix);
bool world_boss_ad_ready(const Dict &entry, int64_t unix);

} // namespace social_rules
