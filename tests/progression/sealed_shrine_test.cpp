// The sealed shrine over a small table: the chance and price of the next prayer by the day's count, the
// open conditions and refusals, each currency spent in its owner's record, the release by the draw or
// by the progress limit, the day boundary, a failed save, the bonuses into the hero's stats and the
// validator; then the shipped table, whose marks the shipped systems can reach.

#include "economy/economy_fixture.h"

#include "companions/familiar_extras.h"
#include "companions/familiars.h"
#include "equipment/engraving.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "growth/growth_points.h"
#include "growth/sealed_shrine.h"
#include "growth/wyrmblood.h"
#include "growth/wyrmblood_awakening.h"
#include "relics/sealed_shrine_prayer.h"
#include "relics/umbral_orb.h"
#include "support/game_content.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

namespace ss = sealed_shrine;

// The cost is a Value so that a row can hold a number or numeric text such as "50" or "12.5", both
// of which the shrine must price alike. A row left with option 0 grants nothing.
Dict level_row(int64_t open, double prob, Value cost, int64_t max, int64_t option = 0, double value = 0) {
    return Dict{{"open", open}, {"prob", prob},     {"cost", std::move(cost)},
                {"max", max},   {"option", option}, {"value", value}};
}

// warden: Chaos Ash, chaos level; veiled: Umbral Mana, orb level; fiend: Wraith Soul, familiar stars;
// ashwyrm: Wyrmheart Ash, awakening. Three levels each.
Dict small_shrine() {
    // The type says whose mark opens the effigy's levels: 5 the chaos level, 6 the orb level, 7
    // the familiar stars, 8 the awakening.
    auto statue = [](const char *id, const char *currency, int64_t type) {
        return Dict{
            {"id", id}, {"name", std::string("The ") + id}, {"currency", currency}, {"open_type", type}};
    };
    // The current level's row gives the chance, the price and the progress limit, while the mark
    // comes from the row of the level being opened. The warden at level 1 thus pays 100 at 10 %,
    // but needs the chaos level 1 written in its second row. A factor counts in tenths, so 15
    // makes that price 150, while its success of 1.5 makes the chance 15 %. Several rows are odd
    // on purpose: the warden's first row names option 9, which has no definition, option 3 has no
    // label and option 99 has no stat.
    return Dict{
        {"statues", List{statue("warden", "chaos_ash", 5), statue("veiled", "umbral_mana", 6),
                         statue("fiend", "wraith_soul", 7), statue("ashwyrm", "wyrmheart_ash", 8)}},
        {"levels", Dict{{"warden", List{level_row(0, 10, 100, 3, 9, 50), level_row(1, 20, "50", 1, 1, 5),
                                        level_row(2, 0, 0, 1, 2, 7)}},
                        {"veiled", List{level_row(0, 50, "12.5", 4), level_row(2, 0, 1, 1, 10, 4),
                                        level_row(3, 0, 1, 1, 4, 3)}},
                        {"fiend", List{level_row(0, 0, 10, 2), level_row(4, 0, 10, 2, 5, 10),
                                       level_row(5, 0, 1, 1, 3, 20)}},
                        {"ashwyrm", List{level_row(0, 100, 5, 5), level_row(1, 100, 5, 5, 99, 2),
                                         level_row(2, 0, 1, 1, 0, 9)}}}},
        {"factors", List{Dict{{"success", 1.0}, {"factor", 10}}, Dict{{"success", 1.5}, {"factor", 15}},
                         Dict{{"success", 2.0}, {"factor", 20}}}},
        {"options", Dict{{"1", Dict{{"stat", "character_atk"}, {"label", "ATK"}}},
                         {"2", Dict{{"stat", "character_hp"}, {"label", "HP"}}},
                         {"3", Dict{{"stat", "soul_weapon_atk"}}},
                         {"4", Dict{{"stat", "amplify_skill"}, {"label", "Skill"}}},
                         {"5", Dict{{"stat", "growth_str"}, {"label", "STR Growth"}}},
                         {"10", Dict{{"stat", "amplify_fire"}, {"label", "Fire"}}},
                         {"99", Dict{{"label", "Whisper"}}}}}};
}

struct ShrineGame {
    // The edit changes the table before the content is loaded, so a test sees what the loader
    // makes of the changed document. Without an edit the small table is used as it stands.
    explicit ShrineGame(std::function<void(Dict &)> edit = nullptr)
        : economy(false, [edit](fixture::Root &root) {
              Dict doc = small_shrine();
              if (edit)
                  edit(doc);
              root.files[std::string(ss::PATH)] = doc;
          }) {
        game = economy.make();
    }
    GameState &g() { return *game; }
    const ContentDB *db() const { return economy.data.get(); }
    const Dict &state() const { return game->state(); }
    // Read from the game's clock at every call, so the number moves on when a test advances the
    // clock. A test that needs the earlier day must keep it in a variable first.
    int64_t day() const { return ss::today(*game); }
    // An owner's record made from its empty one with `fields` over it.
    void put(std::string_view key, Dict record, const Dict &fields) {
        // The fields replace those of the record passed in, and the result replaces whatever the
        // state held under the key. Two calls for one owner therefore do not add up: the second
        // drops the fields of the first.
        for (const auto &kv : fields)
            record[kv.key()] = kv.value();
        game->state()[key] = std::move(record);
    }
    void entry(std::string_view id, Dict fields) {
        // Starts from the view, which gives the empty record while the state has none, so entries
        // written earlier for other effigies stay. The entry goes straight into the state, past
        // the marks, the price and the save.
        Dict r = ss::view(state());
        json::rec_mut(r, "statues")[id] = std::move(fields);
        game->state()[ss::KEY] = std::move(r);
    }
    // Enough of every currency and every mark for the next two levels.
    void rich() {
        // Chaos level 1 opens the warden's level 2 and no more. The refusal for a short chaos
        // level relies on this: it calls rich() and then puts the warden at level 2, whose next
        // row asks for chaos level 2.
        put(engraving::KEY, engraving::empty(), Dict{{"chaos", 1000}, {"chaos_level", 1}});
        // Orb level 3 meets both veiled marks, 2 and 3. The mana is written as a real number
        // because this currency can hold fractions, unlike the whole chaos, soul and ash.
        put(umbral_orb::KEY, umbral_orb::empty(), Dict{{"mana", 1000.0}, {"level", 3}});
        // A single familiar at five stars meets the fiend's marks of 4 and 5.
        put(familiars::KEY, familiars::empty(), Dict{{"soul", 1000}, {"owned", Dict{{"fox:5", 1}}}});
        // Four pages open the awakening, whose first grade is 1.
        const Dict page{{"str", 1}, {"hp", 1}, {"vit", 1}, {"cri", 1}, {"luk", 1}};
        put(wyrmblood::KEY, wyrmblood::empty(),
            Dict{{"ash", 1000}, {"earned", 1000}, {"pages", List{page, page, page, page}}});
    }
    void fail_saves() {
        // The fault hits the write of the temporary file, so a save fails before the real save
        // file is replaced. Call it after the setup, since saves from then on meet the fault.
        economy.f->faulty.fail_on(FaultyFileSystem::Op::Write,
                                  std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    }
    // Declared before the game because the game is made from it and must go first: members are
    // destroyed in reverse order.
    economy_test::EconomyGame economy;
    std::unique_ptr<GameState> game;
};

std::string said(const Dict &r) {
    return json::text(r, "message");
}

// The prefix ends with a colon after the field, so an error about "levels.fiend[0].cost" does not
// pass for one about "levels.fiend". The wording after the field is left free.
bool names(const std::vector<std::string> &errors, const std::string &field) {
    const std::string prefix = std::string(ss::PATH) + ": " + field + ": ";
    return std::any_of(errors.begin(), errors.end(),
                       [&](const std::string &e) { return e.starts_with(prefix); });
}

} // namespace

TEST(SealedShrineContent, ABrokenTableStopsTheLoadNamingTheField) {
    struct Case {
        const char *field;
        std::function<void(Dict &)> edit;
    };
    // A numeric text is a sound cost, but "fifty" and the empty text are not. For a repeated id
    // the error names the second holder, statues[1], as the first one is still unique when it is
    // read. An option's key must be a number, because level rows refer to options by number.
    const std::vector<Case> cases = {
        {"levels.warden[1].cost",
         [](Dict &d) {
             json::list_mut(json::rec_mut(d, "levels"), "warden")[1].as_object()["cost"] = "fifty";
         }},
        {"levels.warden[1].cost",
         [](Dict &d) { json::list_mut(json::rec_mut(d, "levels"), "warden")[1].as_object()["cost"] = ""; }},
        {"statues[0].currency",
         [](Dict &d) { json::list_mut(d, "statues")[0].as_object()["currency"] = "gold_dust"; }},
        {"statues[1].id", [](Dict &d) { json::list_mut(d, "statues")[1].as_object()["id"] = "warden"; }},
        {"levels.fiend", [](Dict &d) { json::rec_mut(d, "levels").erase("fiend"); }},
        {"factors", [](Dict &d) { d["factors"] = List{}; }},
        {"options.x1",
         [](Dict &d) {
             json::rec_mut(d, "options")["x1"] = Dict{{"stat", "character_atk"}};
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        ShrineGame t(c.edit);
        // One matching error is enough here; a broken field may bring others with it.
        EXPECT_TRUE(names(t.economy.data->errors, c.field));
        // One bad field is enough to leave the whole table unloaded.
        EXPECT_FALSE(ss::doc(t.db()).loaded);
    }
}

// The day's count picks the factor row: count 0 takes the first, 1 the second, and anything past
// the end stays on the last. The chance is the level's chance times the success, and the price is
// the level's cost times the factor over ten.
TEST(SealedShrineRules, ChanceAndCostFollowTheDaysCountAndANumericTextCostPricesAlike) {
    ShrineGame t;
    struct Case {
        const char *id;
        int64_t count;
        int64_t day_offset; // 0: today, −1: yesterday
        double chance, bonus, cost;
    };
    // The veiled row at count 2 shows when the rounding happens: 12.5 × 20 / 10 is 25, while
    // rounding the cost to 12 first would give 24.
    const std::vector<Case> cases = {
        {"warden", 0, 0, 10, 0, 100},  {"warden", 1, 0, 15, 5, 150},
        {"warden", 2, 0, 20, 10, 200}, {"warden", 9, 0, 20, 10, 200}, // past the end: the last row
        {"warden", 2, -1, 10, 0, 100},                                // yesterday's count reads as 0
        {"veiled", 0, 0, 50, 0, 12},                                  // "12.5" × 10 / 10, rounded down
        {"veiled", 1, 0, 75, 25, 18},                                 // 12.5 × 15 / 10 = 18.75
        {"veiled", 2, 0, 100, 50, 25},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.id) + " count " + std::to_string(c.count));
        t.entry(c.id,
                Dict{{"level", 1}, {"progress", 0}, {"count", c.count}, {"day", t.day() + c.day_offset}});
        EXPECT_DOUBLE_EQ(ss::chance(t.g(), c.id), c.chance);
        // The bonus is what the day's count adds to the level's own chance, so 15 % from a base of
        // 10 % reads as 5.
        EXPECT_DOUBLE_EQ(ss::chance_bonus(t.g(), c.id), c.bonus);
        EXPECT_DOUBLE_EQ(ss::cost(t.g(), c.id), c.cost);
    }
    // A text cost at level 2 of the warden prices as the number.
    t.entry("warden", Dict{{"level", 2}, {"progress", 0}, {"count", 0}, {"day", -1}});
    // The price comes from the row of the level the effigy stands at, here the second one with its
    // cost written as "50".
    EXPECT_DOUBLE_EQ(ss::cost(t.g(), "warden"), 50);
}

TEST(SealedShrineRules, AnEffigyWithoutEntryReadsAsLevelOneAndTheHallReadsTheTable) {
    ShrineGame t;
    const ss::Entry e = ss::statue(t.state(), "fiend", t.day());
    EXPECT_EQ(e.level, 1);
    EXPECT_EQ(e.progress, 0);
    EXPECT_EQ(e.count, 0);
    // Day −1 marks an effigy that has not been prayed at, which no real day number can match, so
    // its count reads as 0.
    EXPECT_EQ(e.day, -1);
    EXPECT_EQ(ss::ids(t.db()), (std::vector<std::string>{"warden", "veiled", "fiend", "ashwyrm"}));
    EXPECT_EQ(ss::max_level(t.db(), "warden"), 3);
    EXPECT_EQ(ss::row(t.db(), "warden", 99).open, 2); // clamped to the last row
    // An unknown id gives a definition with an empty id instead of failing, so callers test the id
    // to tell the two apart.
    EXPECT_TRUE(ss::def(t.db(), "nobody").id.empty());
    // Reading an effigy must not create the record; the view hands out the empty one without
    // storing it.
    EXPECT_FALSE(t.state().contains(ss::KEY));
    EXPECT_EQ(ss::view(t.state()), ss::empty());

    struct Currency {
        const char *id, *name;
        bool icon;
    };
    // The unknown id gets an empty name, no icon and a balance of 0, so a screen can ask without
    // checking first. The fiend's currency has a name but no icon.
    for (const Currency &c : {Currency{"warden", "Chaos Ash", true}, Currency{"veiled", "Umbral Mana", true},
                              Currency{"fiend", "Wraith Soul", false},
                              Currency{"ashwyrm", "Wyrmheart Ash", true}, Currency{"nobody", "", false}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(ss::currency_name(t.db(), c.id), c.name);
        EXPECT_EQ(!ss::currency_icon(t.db(), c.id).empty(), c.icon);
        EXPECT_EQ(ss::balance(t.g(), c.id), 0.0); // no owner records yet
    }
}

// Hours round up so that a running day never shows 0 hours left: one second still reads as 1, and
// 3,601 seconds as 2.
TEST(SealedShrineRules, TheResetCountsWholeHoursUpAndTheDayEndsAtMidnightUtc) {
    struct Case {
        int64_t seconds, hours;
    };
    for (const Case &c : {Case{1, 1}, Case{3'600, 1}, Case{3'601, 2}, Case{86'399, 24}, Case{86'400, 24}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(ss::reset_hours(c.seconds), c.hours);
    }
    ShrineGame t;
    // Day numbers count whole days since the Unix epoch, so the next midnight is the next day's
    // number times 86,400 seconds.
    const double midnight = double(t.day() + 1) * 86'400.0;
    t.economy.f->clock.set_unix_ms((midnight - 1.0) * 1000.0);
    EXPECT_EQ(ss::seconds_to_reset(t.g()), 1);
    t.economy.f->clock.set_unix_ms(midnight * 1000.0);
    // At midnight itself the new day has already begun, so a full day remains and not 0 seconds.
    EXPECT_EQ(ss::seconds_to_reset(t.g()), 86'400);
}

// The reasons are tried in a fixed order: unknown effigy, fully released, the mark, then the
// wallet. The order decides which message a player with several things missing gets to see.
TEST(SealedShrinePray, RefusalsChangeNothing) {
    struct Case {
        const char *name;
        const char *id;
        std::function<void(ShrineGame &)> setup;
        std::string message;
    };
    // The purses are filled so that the message can come from one cause. 99 mana would pay the
    // veiled price of 12, so the refusal must be the orb level; the short wallet has its mark met
    // and 99 against a price of 100. With no engraving at all both are missing, and the mark is
    // named first.
    const std::vector<Case> cases = {
        {"unknown", "nobody", nullptr, "Unknown effigy."},
        {"fully released, currency to spare", "warden",
         [](ShrineGame &t) {
             t.rich();
             t.entry("warden", Dict{{"level", 3}, {"progress", 0}, {"count", 0}, {"day", -1}});
         },
         "Fully released."},
        {"no engraving yet", "warden", nullptr, "Chaos Level Lv.1 Required"},
        {"chaos level short", "warden",
         [](ShrineGame &t) {
             t.rich();
             t.entry("warden", Dict{{"level", 2}, {"progress", 0}, {"count", 0}, {"day", -1}});
         },
         "Chaos Level Lv.2 Required"},
        {"orb level short", "veiled",
         [](ShrineGame &t) {
             t.put(umbral_orb::KEY, umbral_orb::empty(), Dict{{"mana", 99.0}});
         },
         "Umbral Orb Lv.2 Required"},
        {"familiar stars short", "fiend",
         [](ShrineGame &t) {
             t.put(familiars::KEY, familiars::empty(), Dict{{"soul", 99}, {"owned", Dict{{"fox:3", 1}}}});
         },
         "Altar 4 Stars Required"},
        {"awakening not unlocked", "ashwyrm",
         [](ShrineGame &t) {
             t.put(wyrmblood::KEY, wyrmblood::empty(), Dict{{"ash", 99}});
         },
         "Wyrmblood Awakening 1 Required"},
        {"short wallet", "warden",
         [](ShrineGame &t) {
             t.put(engraving::KEY, engraving::empty(), Dict{{"chaos", 99}, {"chaos_level", 1}});
         },
         "Not enough Chaos Ash."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShrineGame t;
        if (c.setup)
            c.setup(t);
        const Dict before = t.state();
        // The generator's state is compared too, because a refusal has to come before the draw.
        // Otherwise a refused tap would shift the results of later prayers.
        const uint64_t rng = t.g().rng().state();
        const Dict r = ss::pray(t.g(), c.id);
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(said(r), c.message);
        EXPECT_EQ(t.state(), before);
        EXPECT_EQ(t.g().rng().state(), rng);
    }
}

TEST(SealedShrinePray, EachCurrencyIsSpentInItsOwnersRecord) {
    struct Case {
        const char *id;
        const char *owner;
        const char *field;
        double held, left;
    };
    // What is left follows from the first prices of the day: 100, 12 (12.5 rounded down), 10 and
    // 5. So 30.5 mana leaves 18.5, keeping the fraction already held.
    const std::vector<Case> cases = {
        {"warden", "engraving", "chaos", 100, 0}, // exactly the price leaves 0
        {"veiled", "umbral_orb", "mana", 30.5, 18.5},
        {"fiend", "familiars", "soul", 25, 15},
        {"ashwyrm", "wyrmblood", "ash", 7, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        ShrineGame t;
        t.rich();
        // Edits a copy of the owner's record that rich() made, so the marks stored beside the
        // currency stay met.
        Dict owner = json::rec(t.state(), c.owner);
        owner[c.field] = c.held;
        // The payment must raise the owner's revision by one, from 4 to 5, as any other change of
        // that record would. The shrine's own record counts separately and goes from 0 to 1.
        owner["revision"] = 4;
        t.g().state()[c.owner] = owner;
        ASSERT_DOUBLE_EQ(ss::balance(t.g(), c.id), c.held);
        const Dict r = ss::pray(t.g(), c.id);
        ASSERT_TRUE(json::flag(r, "ok")) << said(r);
        EXPECT_DOUBLE_EQ(json::num(json::rec(t.state(), c.owner), c.field), c.left);
        EXPECT_EQ(json::whole(json::rec(t.state(), c.owner), "revision"), 5);
        EXPECT_DOUBLE_EQ(json::num(r, "cost"), c.held - c.left);
        EXPECT_EQ(json::whole(ss::view(t.state()), "revision"), 1);
        // The count and the day are written whether the draw released the seal or not, so these
        // checks hold for any random state.
        const ss::Entry e = ss::statue(t.state(), c.id, t.day());
        EXPECT_EQ(e.count, 1);
        EXPECT_EQ(e.day, t.day());
    }
    // Mana stays a real number.
    ShrineGame t;
    t.rich();
    ss::pray(t.g(), "veiled");
    // 1000 − 12 is a whole number, which makes this the case where the type could slip to an
    // integer.
    EXPECT_TRUE(json::rec(t.state(), "umbral_orb").at("mana").is_double());
}

TEST(SealedShrinePray, ADrawAtTheChanceKeepsTheSealAndTheProgressLimitReleases) {
    // The draw is compared with the chance: equal keeps the seal, just below releases.
    {
        ShrineGame t;
        t.rich();
        // A copy of the generator shows the next draw without using it up, and the factor of 100
        // puts it on the same scale as the chances in percent.
        Rng ahead = t.g().rng();
        const double draw = ahead.randf() * 100.0;
        // A level whose chance is exactly that draw.
        ShrineGame exact([draw](Dict &d) {
            json::list_mut(json::rec_mut(d, "levels"), "veiled")[0].as_object()["prob"] = draw;
        });
        exact.rich();
        // Both games take over the untouched generator, so their prayers draw the very number read
        // ahead.
        exact.g().rng() = t.g().rng();
        Dict r = ss::pray(exact.g(), "veiled");
        EXPECT_FALSE(json::flag(r, "released"));
        EXPECT_EQ(ss::statue(exact.state(), "veiled", exact.day()).progress, 1);

        ShrineGame above([draw](Dict &d) {
            json::list_mut(json::rec_mut(d, "levels"), "veiled")[0].as_object()["prob"] =
                std::nextafter(draw, 1e9);
        });
        above.rich();
        above.g().rng() = t.g().rng();
        r = ss::pray(above.g(), "veiled");
        EXPECT_TRUE(json::flag(r, "released"));
        EXPECT_EQ(said(r), "Released! Lv.2");
    }
    // The fiend never releases by chance; its second prayer reaches max 2 and releases.
    ShrineGame t;
    t.rich();
    // A prayer that keeps the seal is still a success: ok is true, the price is paid, and the
    // message is empty because there is nothing to announce.
    Dict r = ss::pray(t.g(), "fiend");
    EXPECT_TRUE(json::flag(r, "ok"));
    EXPECT_FALSE(json::flag(r, "released"));
    EXPECT_EQ(said(r), "");
    EXPECT_EQ(ss::statue(t.state(), "fiend", t.day()).progress, 1);
    r = ss::pray(t.g(), "fiend");
    EXPECT_TRUE(json::flag(r, "released"));
    EXPECT_EQ(json::whole(r, "level"), 2);
    EXPECT_EQ(said(r), "Released! Lv.2");
    const ss::Entry e = ss::statue(t.state(), "fiend", t.day());
    EXPECT_EQ(e.level, 2);
    EXPECT_EQ(e.progress, 0);
    // A release clears the progress but keeps the day's count, so the next prayer at the new level
    // is still priced as the third of the day.
    EXPECT_EQ(e.count, 2);
    // With max 1 every prayer at that level releases.
    t.entry("warden", Dict{{"level", 1}, {"progress", 2}, {"count", 0}, {"day", -1}});
    // The warden's first row has a limit of 3, and a progress of 2 makes this the third prayer, so
    // the seal gives way whatever is drawn.
    EXPECT_TRUE(json::flag(ss::pray(t.g(), "warden"), "released"));
}

TEST(SealedShrinePray, TheDaysCountStartsAgainAtTheDayBoundary) {
    ShrineGame t;
    t.rich();
    ss::pray(t.g(), "fiend");
    EXPECT_EQ(ss::statue(t.state(), "fiend", t.day()).count, 1);
    EXPECT_DOUBLE_EQ(ss::cost(t.g(), "fiend"), 15);
    const int64_t first_day = t.day();
    // Moves the clock by just the time left, to the first moment of the new day.
    t.economy.f->clock.advance_seconds(double(ss::seconds_to_reset(t.g())));
    EXPECT_EQ(t.day(), first_day + 1);
    // Nothing has been written since the first prayer. The stored count is still 1, but its day no
    // longer matches today, so it reads as 0 and the price falls back from 15 to 10.
    EXPECT_EQ(ss::statue(t.state(), "fiend", t.day()).count, 0);
    EXPECT_DOUBLE_EQ(ss::cost(t.g(), "fiend"), 10);
    // Taken after the first prayer, so the difference shows the price of the new day's first
    // prayer alone.
    const int64_t soul = json::whole(json::rec(t.state(), "familiars"), "soul");
    ss::pray(t.g(), "fiend");
    EXPECT_EQ(json::whole(json::rec(t.state(), "familiars"), "soul"), soul - 10);
    const ss::Entry e = ss::statue(t.state(), "fiend", t.day());
    EXPECT_EQ(e.count, 1);
    EXPECT_EQ(e.day, first_day + 1);
}

// The price, the shrine's entry and the save stand or fall together. The draw comes before the
// save and is not put back, so trying again after a failure uses the next random number.
TEST(SealedShrinePray, AFailedSaveSpendsNothingButTheDrawIsGone) {
    ShrineGame t;
    t.rich();
    const Dict before = t.state();
    const uint64_t rng = t.g().rng().state();
    t.fail_saves();
    const Dict r = ss::pray(t.g(), "ashwyrm");
    EXPECT_FALSE(json::flag(r, "ok"));
    EXPECT_EQ(said(r), ss::SAVE_FAILED);
    // Compares the whole state, which covers both the wyrmblood record that paid and the shrine's
    // own record.
    EXPECT_EQ(t.state(), before);
    EXPECT_NE(t.g().rng().state(), rng);
}

TEST(SealedShrineBonuses, LevelsPastTheFirstAddTheirOptionsAndTheTotalsReachTheHero) {
    ShrineGame t;
    const ContentDB *db = t.db();
    // Row 1's option never counts; an option without a stat is listed; option 0 is listed nowhere.
    EXPECT_TRUE(ss::options_at(db, "warden", 1).empty());
    // Counting starts at the second row, so level 2 brings the warden option 1 with 5, and level 3
    // adds option 2 with 7. A level of 9 is past the end and reads as 3.
    EXPECT_EQ(ss::options_at(db, "warden", 2), (Dict{{"1", 5.0}}));
    EXPECT_EQ(ss::options_at(db, "warden", 9), (Dict{{"1", 5.0}, {"2", 7.0}}));
    EXPECT_EQ(ss::options_at(db, "ashwyrm", 3), (Dict{{"99", 2.0}}));
    EXPECT_EQ(ss::option_label(db, 1), "ATK");
    // Option 3 has no label, so its number stands in as the text.
    EXPECT_EQ(ss::option_label(db, 3), "3");

    // Without the record: nothing, and the stats stay as they are.
    EXPECT_TRUE(ss::totals(db, t.state()).empty());
    EXPECT_EQ(ss::bonus(db, t.state(), "character_atk"), 0.0);
    // A value that differs from the default shows that the stats are left alone and not reset.
    HeroStats untouched;
    untouched.witness_skill_damage = 0.5;
    HeroStats same = untouched;
    ss::apply_to_stats(same, db, t.state());
    EXPECT_EQ(same, untouched);

    t.g().recalculate();
    // A copy, because the stats are calculated again below and the comparison needs the old
    // values.
    const HeroStats plain = (*t.g().stats());
    const double str_factor = growth_points::shrine_factor(db, t.state(), "str");
    EXPECT_DOUBLE_EQ(str_factor, 1.0);

    for (const char *id : {"warden", "veiled", "fiend", "ashwyrm"})
        t.entry(id, Dict{{"level", 3}, {"progress", 0}, {"count", 0}, {"day", -1}});
    // Option 99 has no stat, so it is missing here although options_at lists it. The totals are
    // keyed by stat and stay in percent.
    EXPECT_EQ(ss::totals(db, t.state()), (Dict{{"character_atk", 5.0},
                                               {"character_hp", 7.0},
                                               {"amplify_fire", 4.0},
                                               {"amplify_skill", 3.0},
                                               {"growth_str", 10.0},
                                               {"soul_weapon_atk", 20.0}}));
    t.g().recalculate();
    const HeroStats &shrined = (*t.g().stats());
    EXPECT_GT(shrined.attack, plain.attack);
    EXPECT_GT(shrined.health, plain.health);
    // Percent becomes a fraction on the way into the stats: 4 adds 0.04, to fire alone. The skill
    // amplification of 3 adds 0.03 in the same way.
    EXPECT_DOUBLE_EQ(shrined.orb_amplify.fire, plain.orb_amplify.fire + 0.04);
    EXPECT_DOUBLE_EQ(shrined.orb_amplify.water, plain.orb_amplify.water);
    EXPECT_DOUBLE_EQ(shrined.witness_skill_damage, plain.witness_skill_damage + 0.03);
    EXPECT_DOUBLE_EQ(json::num(shrined.sealed_shrine, "character_atk"), 5.0);
    // A growth bonus does not pass through the hero's stats here but is read as a factor: 10 %
    // gives 1 + 10 / 100.
    EXPECT_DOUBLE_EQ(growth_points::shrine_factor(db, t.state(), "str"), 1.1);
}

TEST(SealedShrineBonuses, TheShrinesPercentsJoinTheItemPercentsBeforeTheyMultiply) {
    ShrineGame t;
    t.g().recalculate();
    const double base_hp = (*t.g().stats()).health;
    // character_hp 7 at the warden's level 3; nothing else of the shrine touches health.
    t.entry("warden", Dict{{"level", 3}, {"progress", 0}, {"count", 0}, {"day", -1}});
    t.g().recalculate();
    const double with = (*t.g().stats()).health;
    // The shrine's 7 % adds to the same percentage as the items, so the gain is at most 7 % of the
    // health before the percentages and more than nothing.
    EXPECT_GT(with, base_hp);
    // With item percentages of 50 %, for instance, 7 more raise the factor from 1.50 to 1.57, a
    // gain of about 4.7 %. The full 7 % is reached when the items add nothing; the small margin is
    // for rounding.
    EXPECT_LE(with, base_hp * 1.07 + 1e-6);
}

TEST(SealedShrineValidator, TheRecordAndItsEntriesKeepTheirBounds) {
    struct Case {
        const char *name;
        std::function<void(Dict &)> edit;
        bool ok;
    };
    // The base is a sound entry, so each case fails for the one field it changes.
    auto entry = [](Dict fields) {
        Dict e{{"level", 2}, {"progress", 0}, {"count", 3}, {"day", 19'000}};
        for (const auto &kv : fields)
            e[kv.key()] = kv.value();
        return e;
    };
    auto with = [entry](const char *id, Dict fields) {
        return [=](Dict &r) { json::rec_mut(r, "statues")[id] = entry(fields); };
    };
    // The limits depend on the table: at level 2 the fiend's progress limit is 2, so a stored 1 is
    // sound and a 2 should already have released. Its highest level is 3. An entry for an effigy
    // the table does not have passes whatever it holds, so that taking an effigy out of the table
    // does not spoil old saves.
    const std::vector<Case> cases = {
        {"empty record", [](Dict &) {}, true},
        {"a sound entry", with("fiend", {}), true},
        {"progress just under the limit", with("fiend", Dict{{"progress", 1}}), true},
        {"progress at the limit", with("fiend", Dict{{"progress", 2}}), false},
        {"level 0", with("fiend", Dict{{"level", 0}}), false},
        {"past the highest level", with("fiend", Dict{{"level", 4}}), false},
        {"a fractional count", with("fiend", Dict{{"count", 1.5}}), false},
        {"a count past 1e9", with("fiend", Dict{{"count", 1e9 + 1}}), false},
        {"day -1", with("fiend", Dict{{"day", -1}}), true},
        {"day -2", with("fiend", Dict{{"day", -2}}), false},
        {"an effigy the table lacks is kept", [](Dict &r) { json::rec_mut(r, "statues")["gone"] = 5; }, true},
        {"an entry that is no record", [](Dict &r) { json::rec_mut(r, "statues")["warden"] = 5; }, false},
        {"version 2", [](Dict &r) { r["version"] = 2; }, false},
        {"negative revision", [](Dict &r) { r["revision"] = -1; }, false},
        {"statues a list", [](Dict &r) { r["statues"] = List{}; }, false},
    };
    ShrineGame t;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case works on its own copy of the state, so one game serves them all.
        Dict state = t.state();
        Dict record = ss::empty();
        c.edit(record);
        state[ss::KEY] = record;
        // The check carries the content, from which the level and progress limits are read.
        SaveCheck check;
        check.data = t.db();
        EXPECT_EQ(ss::valid(state, check), c.ok);
    }
    Dict state = t.state();
    SaveCheck check;
    check.data = t.db();
    // A save from before the first prayer has no record, and that is sound; a record that is not a
    // dictionary is not.
    EXPECT_TRUE(ss::valid(state, check)); // absent
    state[ss::KEY] = 3;
    EXPECT_FALSE(ss::valid(state, check));
}

TEST(SealedShrineShipped, EveryMarkIsReachableAndEveryPriceIsANumber) {
    economy_test::EconomyGame economy;
    const ContentDB *db = economy.data.get();
    const ss::Content &c = ss::doc(db);
    ASSERT_TRUE(c.loaded) << (db->errors.empty() ? "" : db->errors.front());
    EXPECT_EQ(ss::ids(db), (std::vector<std::string>{"warden", "veiled", "fiend", "ashwyrm"}));
    EXPECT_GE(c.factors.size(), 5u);
    EXPECT_LE(c.factors.size(), 10u);
    EXPECT_GE(c.options.size(), 10u);
    EXPECT_LE(c.options.size(), 15u);

    // The highest mark each shipped system reaches.
    const Value engraving_table = test_support::shipped_document("data/economy/engraving_v1.json");
    const int64_t chaos_top = int64_t(json::list(engraving_table.get_object(), "chaos_levels").size());
    const familiars::Content &fam = familiars::doc(db);
    int64_t awaken_top = 0;
    // Takes the highest grade over all rows and does not rely on their order.
    for (const wyrmblood_awakening::Row &row : wyrmblood_awakening::doc(db).rows)
        awaken_top = std::max(awaken_top, int64_t(row[wyrmblood_awakening::GRADE]));
    // Indexed by the effigy's type, so the order of the entries matters. The first five are
    // fillers, as the types run from 5 to 8. The familiar entry is every familiar at its highest
    // level.
    const int64_t top[] = {0,
                           0,
                           0,
                           0,
                           0,
                           chaos_top,
                           umbral_orb::doc(db).levels(),
                           int64_t(fam.names.size()) * int64_t(fam.levels.size()),
                           awaken_top};
    for (const ss::Statue &s : c.statues) {
        SCOPED_TRACE(s.id);
        // These must stop the test and not just report, because the type is used as an index
        // below.
        ASSERT_GE(s.open_type, 5);
        ASSERT_LE(s.open_type, 8);
        const std::vector<ss::Row> &levels = ss::rows(db, s.id);
        EXPECT_GE(levels.size(), 15u);
        EXPECT_LE(levels.size(), 30u);
        // Starts at the second row: the first level is where an effigy begins, so its mark and
        // option are not used. Marks may repeat from one level to the next but not fall, or a
        // later level would open before an earlier one.
        for (size_t i = 1; i < levels.size(); ++i) {
            EXPECT_LE(levels[i].open, top[s.open_type]) << "level " << i + 1;
            EXPECT_GE(levels[i].open, levels[i - 1].open);
            EXPECT_TRUE(c.options.contains(levels[i].option)) << "level " << i + 1;
        }
    }
}
