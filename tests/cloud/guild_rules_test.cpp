/*
 * Checks the pure guild rules by feeding them fixed inputs and comparing the answers, with no
 * store or server involved. Most tests walk a table of cases whose rows sit on both sides of a
 * threshold, so moving a limit by one unit fails a row. The checks inside those loops are EXPECT
 * ones that print the row's input, so one bad row does not hide the rest. Times are passed in as
 * Unix seconds, which keeps the results independent of the machine's clock, and the time rules
 * turn at midnight in UTC+3, which is 21:00 UTC.
 */
#include "cloud/guild_rules.h"

#include <gtest/gtest.h>

#include <numeric>
#include <set>
#include <string>

using namespace guild_rules;

namespace {

// Sunday 22 November 2026, 00:00 UTC.
constexpr int64_t SUNDAY = 1795305600;
constexpr int64_t HOUR = 3600;

// A list with one made-up word, so a hit on "zorblat" in the name and notice checks can come from
// this list alone.
social_rules::WordList invented_words() {
    return social_rules::word_list(json::parse_object(R"({"words": ["zorblat"]})").value.get_object());
}

} // namespace

TEST(GuildRules, LevelTableAddsUpToTheLastLevel) {
    // The int64_t start value also sets the type the sum is kept in. The total is the experience
    // at which the last level, 30, begins.
    EXPECT_EQ(std::accumulate(NEXT_EXP.begin(), NEXT_EXP.end(), int64_t{0}), 4162000);
    struct Case {
        double exp;
        int level;
        double into, need;
    };
    // Experience counts from zero and is split into a level and the whole points gained inside it:
    // 3499 is past the first 1000, so it is level 2 with 2499 of 2500. Fractions are dropped
    // (999.9 gives 999), negatives count as zero, and at level 30 both parts are 0 however large
    // the total.
    const Case cases[] = {
        {-50, 1, 0, 1000},     {0, 1, 0, 1000},    {999.9, 1, 999, 1000},         {1000, 2, 0, 2500},
        {3499, 2, 2499, 2500}, {3500, 3, 0, 3500}, {4161999, 29, 419999, 420000}, {4162000, 30, 0, 0},
        {1e12, 30, 0, 0},
    };
    for (const Case &c : cases) {
        const Level got = level_of(c.exp);
        EXPECT_EQ(got.level, c.level) << c.exp;
        EXPECT_DOUBLE_EQ(got.into, c.into) << c.exp;
        EXPECT_DOUBLE_EQ(got.need, c.need) << c.exp;
    }
}

TEST(GuildRules, CapsAndGainsClampTheLevel) {
    struct Case {
        int level, cap;
        int64_t checkin_coins, checkin_beast, donate_beast;
    };
    // Levels 0 and 31 must answer like 1 and 30, so a level out of range still gets a valid row.
    // The beast gain of a donation is twice that of a check-in at each level listed.
    const Case cases[] = {
        {0, 7, 50, 50, 100},     {1, 7, 50, 50, 100},    {2, 9, 50, 50, 100},     {4, 9, 55, 100, 200},
        {6, 11, 55, 100, 200},   {9, 14, 60, 200, 400},  {12, 14, 65, 300, 600},  {13, 17, 65, 300, 600},
        {16, 17, 70, 400, 800},  {17, 20, 70, 400, 800}, {19, 20, 75, 500, 1000}, {30, 20, 75, 500, 1000},
        {31, 20, 75, 500, 1000},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(cap_of(c.level), c.cap) << c.level;
        const Gain in = checkin_gain(c.level);
        EXPECT_EQ(in.exp, CHECKIN_EXP);
        EXPECT_EQ(in.contribution, CHECKIN_CONTRIB);
        EXPECT_EQ(in.coins, c.checkin_coins) << c.level;
        EXPECT_EQ(in.beast, c.checkin_beast) << c.level;
        const Gain don = donate_gain(c.level);
        EXPECT_EQ(don.exp, DONATE_EXP);
        EXPECT_EQ(don.contribution, DONATE_CONTRIB);
        EXPECT_EQ(don.coins, DONATE_COINS);
        EXPECT_EQ(don.beast, c.donate_beast) << c.level;
    }
}

TEST(GuildRules, BeastNeedsBothItsExpAndTheGuildLevel) {
    struct Case {
        double exp;
        int guild_level, beast;
    };
    // The lower of two limits wins. With 10000 experience the beast is 2 at guild level 5 but 3 at
    // guild level 6, and 1e9 experience still gives 0 at guild level 4.
    const Case cases[] = {
        {1e9, 4, 0},   {0, 5, 1},       {4999, 5, 1},     {5000, 5, 2},  {10000, 5, 2},
        {10000, 6, 3}, {200000, 19, 9}, {200000, 20, 10}, {1e9, 30, 10}, {34999, 30, 4},
    };
    for (const Case &c : cases)
        EXPECT_EQ(beast_level(c.exp, c.guild_level), c.beast) << c.exp << " at " << c.guild_level;
    // The same level 10 beast gives 0 or 5 depending on the last argument alone; a beast of level
    // 0 gives nothing even when it is true.
    EXPECT_DOUBLE_EQ(beast_bonus(200000, 20, false), 0.0);
    EXPECT_DOUBLE_EQ(beast_bonus(200000, 20, true), 5.0);
    EXPECT_DOUBLE_EQ(beast_bonus(0, 4, true), 0.0);
}

TEST(GuildRules, PeriodKeysTurnAtTheUtcPlusThreeDay) {
    // 4 March 2026 21:00 UTC is 5 March in UTC+3.
    const int64_t march_turn = 1772658000;
    struct Case {
        std::string period;
        int64_t unix;
        std::string key;
    };
    // A period other than "day" or "week", the empty one included, falls back to the month key.
    // The last two rows are one second apart: 21:00 UTC on Sunday is already Monday 23 November in
    // UTC+3, so week 47 becomes 48.
    const Case cases[] = {
        {"day", march_turn - 1, "d2026-03-04"},
        {"day", march_turn, "d2026-03-05"},
        {"week", march_turn, "w2026-W10"},
        {"month", march_turn, "m2026-03"},
        {"year", march_turn, "m2026-03"},
        {"", march_turn, "m2026-03"},
        {"week", SUNDAY + 21 * HOUR - 1, "w2026-W47"},
        {"week", SUNDAY + 21 * HOUR, "w2026-W48"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(period_key(c.period, c.unix), c.key) << c.period << " " << c.unix;
}

TEST(GuildRules, BuyingCheckAnswersInItsOrder) {
    const ShopItem ember = shop_item("ember_2");
    // The coin rows below sit at 999 and 1000, so they mean something only at this price; ASSERT
    // ends the test here if it changes.
    ASSERT_EQ(ember.price, 1000);
    struct Case {
        ShopItem item;
        int level;
        int64_t coins, bought;
        std::string reason;
    };
    // The first failing check names the reason. At level 10 with no coins and 5 bought, ember_2
    // fails on level, limit and coins, yet answers "locked"; at level 11 the same purchase answers
    // "limit". An empty reason means the purchase may go ahead, and a free item passes with 0
    // coins.
    const Case cases[] = {
        {shop_item("no_such_item"), 30, 1000000, 0, "unknown"},
        {ember, 10, 0, 5, "locked"},
        {ember, 11, 0, 5, "limit"},
        {ember, 11, 999, 4, "coins"},
        {ember, 11, 1000, 4, ""},
        {shop_item("jade_free"), 1, 0, 0, ""},
        {shop_item("jade_free"), 1, 0, 1, "limit"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(can_buy(c.item, c.level, c.coins, c.bought), c.reason) << c.item.id << " " << c.level;
    // insert reports false in second when the id is already in the set, so a duplicate id in SHOP
    // fails here.
    std::set<std::string_view> ids;
    for (const ShopItem &item : SHOP)
        EXPECT_TRUE(ids.insert(item.id).second) << item.id;
}

TEST(GuildRules, MarksCountTheQuartersReached) {
    struct Case {
        double hp, damage;
        int marks;
    };
    // A mark needs its full quarter: 249 of 1000 gives 0, 250 gives 1 and 999.99 still 3. Damage
    // beyond the total stays at 4, while zero or negative hp and NaN damage give 0.
    const Case cases[] = {
        {1000, 249, 0},  {1000, 250, 1}, {1000, 999.99, 3}, {1000, 1000, 4},
        {1000, 5000, 4}, {0, 5000, 0},   {-1, 5000, 0},     {1000, NAN, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(marks(c.hp, c.damage), c.marks) << c.hp << " " << c.damage;
}

TEST(GuildRules, KicksCloseForTheLastHourAndFirstMinutesOfTheWeek) {
    struct Case {
        int64_t unix;
        bool closed;
    };
    // The closed span runs from 20:00 up to, but not including, 21:10 UTC on Sunday, which is
    // 23:00 to 00:10 in UTC+3. It repeats weekly, and the same hour on Saturday or Monday stays
    // open.
    const Case cases[] = {
        {SUNDAY + 19 * HOUR + 59 * 60, false},
        {SUNDAY + 20 * HOUR, true},
        {SUNDAY + 21 * HOUR + 9 * 60 + 59, true},
        {SUNDAY + 21 * HOUR + 10 * 60, false},
        {SUNDAY - 7 * 24 * HOUR + 20 * HOUR + 30 * 60, true},
        {SUNDAY + 24 * HOUR + 20 * HOUR, false},
        {SUNDAY - 24 * HOUR + 20 * HOUR, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kick_closed(c.unix), c.closed) << c.unix;
}

TEST(GuildRules, RankTiersCoverPlacesOneToTen) {
    struct Case {
        int place;
        int64_t diamond, tickets;
    };
    const Case cases[] = {{0, 0, 0},   {1, 1500, 2}, {2, 1000, 1}, {3, 1000, 1},
                          {4, 500, 0}, {10, 500, 0}, {11, 0, 0},   {-1, 0, 0}};
    for (const Case &c : cases) {
        const RankTier tier = rank_tier(c.place);
        // Places outside 1 to 10 get an empty tier. Places 4 to 10 carry diamonds without tickets,
        // so a missing ticket alone does not make a tier empty.
        EXPECT_EQ(tier.empty(), c.diamond == 0) << c.place;
        EXPECT_EQ(tier.diamond, c.diamond) << c.place;
        EXPECT_EQ(tier.skill_ticket, c.tickets) << c.place;
    }
}

TEST(GuildRules, NamesAndNoticesAreChecked) {
    const social_rules::WordList words = invented_words();
    struct Case {
        std::string name, reason;
    };
    // Lengths of 3 to 16 pass. Spaces must be single and inside the name; an underscore is
    // allowed, a hyphen or a non-ASCII letter is not. Blocked words match regardless of case and
    // across spaces, which is how "Ad Min Club" is caught.
    const Case cases[] = {
        {"ab", "name_length"},
        {"abcdefghijklmnopq", "name_length"},
        {"Iron Wolves Club", ""},
        {"abc", ""},
        {"Iron  Wolves", "name_chars"},
        {" Iron Wolves", "name_chars"},
        {"Iron Wolves ", "name_chars"},
        {"Iron-Wolves", "name_chars"},
        {"Iron\xc3\xa9Wolf", "name_chars"},
        {"Ad Min Club", "name_blocked"},
        {"The Support", "name_blocked"},
        {"Big Zorblat", "name_blocked"},
        {"zorblat_clan", "name_blocked"},
        // Prefixes reserved for player names stay free for guilds.
        {"gm_hall", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(guild_rules::name_error(c.name, words), c.reason) << "'" << c.name << "'";
    EXPECT_EQ(guild_rules::notice_error(std::string(80, 'a'), words), "");
    EXPECT_EQ(guild_rules::notice_error(std::string(81, 'a'), words), "notice_length");
    EXPECT_EQ(guild_rules::notice_error("", words), "");
    EXPECT_EQ(guild_rules::notice_error("meet at the zorblat tonight", words), "notice_blocked");
}

TEST(GuildRules, BossRotatesFromTheAnchorDayAcrossTheWeekTurn) {
    struct DayCase {
        std::string day, boss;
    };
    // Three bosses take turns, counted in days from 2026-11-19. Days before it must wrap
    // backwards: 1970-01-01 is 20776 days earlier, and -20776 % 3 is -1 in C++, which has to
    // become index 2, the lantern. Text that is not a full date falls back to the anchor day's
    // boss.
    const DayCase days[] = {
        {"2026-11-19", "boss_gb_warlord"}, {"2026-11-20", "boss_gb_hydra"},
        {"2026-11-21", "boss_gb_lantern"}, {"2026-11-22", "boss_gb_warlord"},
        {"2026-11-18", "boss_gb_lantern"}, {"2026-11-17", "boss_gb_hydra"},
        {"1970-01-01", "boss_gb_lantern"}, {"2026-11", "boss_gb_warlord"},
        {"", "boss_gb_warlord"},           {"2026-11-19-1", "boss_gb_warlord"},
    };
    for (const DayCase &c : days)
        EXPECT_EQ(boss_id_for_day(c.day), c.boss) << c.day;
    // The boss and the guild week both change on Sunday at 21:00 UTC.
    EXPECT_EQ(boss_id_at(SUNDAY + 21 * HOUR - 1), "boss_gb_warlord");
    // In UTC+3 this is 23 November, four days after the anchor, and 4 % 3 picks the second boss.
    EXPECT_EQ(boss_id_at(SUNDAY + 21 * HOUR), "boss_gb_hydra");
    EXPECT_NE(period_key("week", SUNDAY + 21 * HOUR - 1), period_key("week", SUNDAY + 21 * HOUR));
}

TEST(GuildRules, BossAttemptsResetWithTheDay) {
    const int64_t now = SUNDAY + 12 * HOUR;
    const std::string today = social_rules::istanbul_day(now);
    const std::string yesterday = social_rules::istanbul_day(now - 24 * HOUR);
    struct Case {
        std::string day;
        int64_t used, left;
    };
    // A used count matters only if its day is today's UTC+3 day; another or empty day gives the
    // full 2 back. Counts above the limit, such as 5, leave 0 and never a negative number.
    const Case cases[] = {{yesterday, 2, 2}, {yesterday, 9, 2}, {today, 0, 2}, {today, 1, 1},
                          {today, 2, 0},     {today, 5, 0},     {"", 2, 2}};
    for (const Case &c : cases) {
        Dict entry;
        entry["day"] = c.day;
        entry["day_attempts"] = c.used;
        // Bare attempt ids never count as lost attempts.
        entry["open"] = List{Value("a1b2c3d4e5")};
        EXPECT_EQ(boss_attempts_left(entry, now), c.left) << c.day << " " << c.used;
    }
}

TEST(GuildRules, CrestsAreStableAndAlwaysOurs) {
    // A known crest is kept as chosen. Otherwise the guild id decides, and without an id the
    // answer is boss_01.
    EXPECT_EQ(emblem_for("g_any", "boss_kilnlord"), "boss_kilnlord");
    EXPECT_EQ(emblem_for("", ""), "boss_01");
    EXPECT_EQ(emblem_for("", "not_a_crest"), "boss_01");
    // Fixed digests: the crest of a guild never changes between runs, builds or devices.
    EXPECT_EQ(crest_hash("abc"), 0xba7816bfu);
    EXPECT_EQ(crest_hash(""), 0xe3b0c442u);
    // 0xba7816bf is 3128432319, which leaves 12 when divided by 21, so guild "abc" wears
    // EMBLEMS[12].
    EXPECT_EQ(emblem_for("abc", ""), EMBLEMS[0xba7816bfu % 21]);
    std::set<std::string> seen;
    // An unknown choice must never be passed through, so each result has to be a listed crest. The
    // count afterwards shows that ids spread over the list instead of gathering on a few entries.
    for (int i = 0; i < 200; ++i) {
        const std::string crest = emblem_for("guild_" + std::to_string(i), "bogus");
        EXPECT_NE(std::find(EMBLEMS.begin(), EMBLEMS.end(), crest), EMBLEMS.end());
        seen.insert(crest);
    }
    EXPECT_GT(seen.size(), 10u);
    EXPECT_EQ(emblem_path("g1", "boss_rime_herald"),
              "assets/presentation/boss_fx/sigils/boss_rime_herald.png");
}
