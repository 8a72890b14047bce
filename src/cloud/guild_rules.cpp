/*
 * Answers guild questions from the header's constant tables and keeps nothing between calls, so
 * the functions can run in any order. Lookups by guild level clamp the level before indexing. Day
 * and period answers start from the social rules' calendar keys, while the purchase, name and
 * notice checks return the first reason that applies, or empty text when there is none.
 */
#include "cloud/guild_rules.h"

#include "base/digest.h"
#include "base/unicode.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

namespace guild_rules {

namespace {

// Level less one is a table index, so the level must stay within 1 to 30: 0 becomes 1 and 45
// becomes 30.
int guild_clamp_level(int level) {
    return std::clamp(level, 1, MAX_LEVEL);
}

bool guild_known_emblem(std::string_view id) {
    return std::find(EMBLEMS.begin(), EMBLEMS.end(), id) != EMBLEMS.end();
}

// The whole text must be a number: "12x" stops before the end and fails, while "05" gives 5.
bool guild_parse_int(std::string_view text, int &out) {
    if (text.empty())
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

bool guild_word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

uint32_t crest_hash(std::string_view guild_id) {
    const std::string hex = digest::sha256_hex(guild_id);
    uint32_t value = 0;
    // Eight hex digits fill exactly 32 bits, most significant first: "0000001a" gives 26.
    std::from_chars(hex.data(), hex.data() + 8, value, 16);
    return value;
}

// A hash of 26 with 21 emblems picks index 5, "boss_06". Reordering or resizing EMBLEMS would
// change the crest of guilds that rely on the hash.
std::string emblem_for(std::string_view guild_id, std::string_view stored) {
    if (guild_known_emblem(stored))
        return std::string(stored);
    if (guild_id.empty())
        return std::string(EMBLEMS[0]);
    return std::string(EMBLEMS[crest_hash(guild_id) % EMBLEMS.size()]);
}

std::string emblem_path(std::string_view guild_id, std::string_view stored) {
    return std::string(EMBLEM_DIR) + "/" + emblem_for(guild_id, stored) + ".png";
}

// Text that is not three whole numbers, or not a real date, gets the first boss.
std::string boss_id_for_day(std::string_view day_key) {
    std::array<int, 3> parts{};
    size_t count = 0, start = 0;
    bool ok = true;
    while (ok) {
        const size_t dash = day_key.find('-', start);
        const std::string_view piece =
            day_key.substr(start, dash == std::string_view::npos ? dash : dash - start);
        // The count is tested first, so a fourth piece ends the loop instead of being written past
        // the array.
        if (count == parts.size() || !guild_parse_int(piece, parts[count]))
            ok = false;
        ++count;
        if (dash == std::string_view::npos)
            break;
        start = dash + 1;
    }
    if (!ok || count != 3)
        return std::string(BOSS_IDS[0]);
    using namespace std::chrono;
    const year_month_day date{year{parts[0]}, month{static_cast<unsigned>(parts[1])},
                              day{static_cast<unsigned>(parts[2])}};
    // Catches numbers that parse but name no day, such as 2026-02-30.
    if (!date.ok())
        return std::string(BOSS_IDS[0]);
    const int64_t unix_day = sys_days{date}.time_since_epoch().count();
    const int64_t n = static_cast<int64_t>(BOSS_IDS.size());
    // The extra addition keeps days before the anchor in range: day 20777 gives index 1, and day
    // 20775 gives -1, then 2.
    return std::string(BOSS_IDS[static_cast<size_t>(((unix_day - BOSS_ANCHOR_DAY) % n + n) % n)]);
}

std::string boss_id_at(int64_t unix) {
    return boss_id_for_day(social_rules::istanbul_day(unix));
}

// Pays for each level in turn: 4000 EXP less 1000 and 2500 leaves 500 of the 3500 needed at level
// 3.
Level level_of(double exp) {
    // NaN and negative values count as 0; positive infinity survives every subtraction and reaches
    // the top level.
    double left = std::isfinite(exp) ? std::max(0.0, std::floor(exp)) : (exp > 0 ? INFINITY : 0.0);
    for (int level = 1; level < MAX_LEVEL; ++level) {
        const double need = static_cast<double>(NEXT_EXP[static_cast<size_t>(level - 1)]);
        if (left < need)
            return {level, left, need};
        left -= need;
    }
    // The top level drops any surplus and has a need of 0, so check it before dividing by it.
    return {MAX_LEVEL, 0, 0};
}

int cap_of(int level) {
    return CAPS[static_cast<size_t>(guild_clamp_level(level) - 1)];
}

Gain checkin_gain(int level) {
    const size_t i = static_cast<size_t>(guild_clamp_level(level) - 1);
    return {CHECKIN_EXP, CHECKIN_CONTRIB, CHECKIN_COINS[i], CHECKIN_BEAST[i]};
}

// Only the beast part depends on level: at level 4 it is 100 times 2, so 200.
Gain donate_gain(int level) {
    const size_t i = static_cast<size_t>(guild_clamp_level(level) - 1);
    return {DONATE_EXP, DONATE_CONTRIB, DONATE_COINS, CHECKIN_BEAST[i] * DONATE_BEAST_FACTOR};
}

// An unknown id gives an empty row, which can_buy answers with "unknown".
ShopItem shop_item(std::string_view id) {
    for (const ShopItem &item : SHOP)
        if (item.id == id)
            return item;
    return {};
}

std::string period_key(std::string_view period, int64_t unix) {
    const std::string day = social_rules::istanbul_day(unix);
    if (period == "day")
        return "d" + day;
    if (period == "week")
        return "w" + social_rules::istanbul_week(unix);
    // Any period other than "day" or "week" is treated as a month.
    return "m" + day.substr(0, 7);
}

// The order decides which reason is given: a guild below the item's level hears "locked" even when
// it also lacks coins.
std::string can_buy(const ShopItem &item, int guild_level, int64_t coins, int64_t bought) {
    if (item.empty())
        return "unknown";
    if (guild_level < item.level)
        return "locked";
    if (bought >= item.limit)
        return "limit";
    if (coins < item.price)
        return "coins";
    return "";
}

int64_t boss_attempts_left(const Dict &entry, int64_t unix) {
    if (json::text(entry, "day") != social_rules::istanbul_day(unix))
        return BOSS_ATTEMPTS;
    // Lost attempts are given back: 2 used with 1 lost counts as 1 spent, leaving 1. The clamp
    // stops a larger loss from granting extra attempts.
    const int64_t spent = std::max<int64_t>(0, json::whole(entry, "day_attempts", 0) -
                                                   social_rules::world_boss_lost_attempts(entry, unix));
    return std::max<int64_t>(0, BOSS_ATTEMPTS - spent);
}

int marks(double hp, double damage) {
    // Written as a negation so that a NaN hp is refused too.
    if (!(hp > 0) || std::isnan(damage))
        return 0;
    int count = 0;
    for (double threshold : social_rules::WORLD_BOSS_THRESHOLDS)
        if (damage >= hp * threshold)
            ++count;
    return count;
}

// Both tables must allow a level: 25000 beast EXP at guild level 6 gives 3, since beast level 4
// needs guild level 8.
int beast_level(double beast_exp, int guild_level) {
    if (guild_level < BEAST_UNLOCK_LEVEL)
        return 0;
    int level = 1;
    for (int b = 2; b <= BEAST_MAX; ++b)
        if (beast_exp >= static_cast<double>(BEAST_EXP[static_cast<size_t>(b)]) &&
            guild_level >= BEAST_GUILD_LEVEL[static_cast<size_t>(b)])
            level = b;
    return level;
}

double beast_bonus(double beast_exp, int guild_level, bool beast_on) {
    return beast_on ? beast_level(beast_exp, guild_level) * BEAST_PCT_PER_LEVEL : 0.0;
}

std::string name_error(std::string_view name, const social_rules::WordList &content) {
    const size_t length = utf8_length(name);
    if (length < NAME_MIN_LEN || length > NAME_MAX_LEN)
        return "name_length";
    // Words of letters, digits and "_", one space between words.
    bool after_space = true;
    // The flag starts true, so a leading space fails just as a double one does.
    for (char c : name) {
        if (c == ' ') {
            if (after_space)
                return "name_chars";
            after_space = true;
        } else if (guild_word_char(c)) {
            after_space = false;
        } else {
            return "name_chars";
        }
    }
    // Still true here means the name ended with a space.
    if (after_space)
        return "name_chars";
    // Reserved words are sought in lower case with the spaces removed, so splitting a word with
    // spaces does not hide it.
    std::string squeezed;
    std::string underscored(name);
    for (char c : name)
        if (c != ' ')
            squeezed += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    std::replace(underscored.begin(), underscored.end(), ' ', '_');
    for (std::string_view word : social_rules::RESERVED_WORDS)
        if (squeezed.find(word) != std::string::npos)
            return "name_blocked";
    if (social_rules::has_profanity(name, content) || social_rules::name_has_profanity(underscored, content))
        return "name_blocked";
    return "";
}

std::string notice_error(std::string_view notice, const social_rules::WordList &content) {
    if (utf8_length(notice) > NOTICE_MAX)
        return "notice_length";
    if (social_rules::has_profanity(notice, content))
        return "notice_blocked";
    return "";
}

bool kick_closed(int64_t unix) {
    const int64_t shifted = unix + social_rules::IST_OFFSET_S;
    // Rounds down for negative times as well: -1 gives day -1 and second 86399, not day 0.
    const int64_t days = shifted >= 0 ? shifted / 86400 : (shifted - 86399) / 86400;
    const int64_t second_of_day = shifted - days * 86400;
    // Unix day 0 was a Thursday; 0 here is Sunday.
    const int64_t weekday = ((days + 4) % 7 + 7) % 7;
    const int64_t minute = second_of_day / 60;
    // In shifted time the closure runs from minute 1380 of Sunday through minute 9 of Monday.
    if (weekday == 0)
        return minute >= 23 * 60;
    if (weekday == 1)
        return minute < 10;
    return false;
}

// Both bounds are inclusive: place 3 falls in the second tier, while 0 and 11 give an empty one.
RankTier rank_tier(int place) {
    for (const RankTier &tier : RANK_TIERS)
        if (tier.from <= place && place <= tier.to)
            return tier;
    return {};
}

} // namespace guild_rules
