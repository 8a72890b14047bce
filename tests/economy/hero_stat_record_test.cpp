// The hero stats' boundary: what the path transaction writes reads back as the same stats, a missing
// value reads as the neutral hero's, and a record that names no stat leaves them neutral.

#include "economy_fixture.h"
#include "game/hero_stat_record.h"

#include <gtest/gtest.h>

#include <functional>

using namespace economy_test;

namespace {

// Sorted keys let two records compare by content, whatever order their members were written in.
std::string record_sorted(const Value &v) {
    return json::print_sorted(v, json::Reals::Canonical).text;
}

TEST(HeroStatRecord, EveryHeroReadsBackFromItsRecord) {
    EconomyGame g;
    auto game = g.make();
    game->recalculate();
    ASSERT_TRUE(game->stats());
    struct Row {
        const char *name;
        std::function<void(HeroStats &)> make;
    };
    const std::vector<Row> rows = {
        {"neutral", [](HeroStats &) {}},
        {"a recalculated hero", [&](HeroStats &s) { s = *game->stats(); }},
        {"every kind of member set",
         [](HeroStats &s) {
             s.attack = 1234.5;
             s.crit_multiplier = 2.75;
             // Zero and the empty text below differ from the neutral 100 and "cloth". A reader
             // that took them for missing values would bring the neutral ones back and fail the
             // comparison.
             s.mana_max = 0.0;
             s.accuracy = 0.0;
             s.ad_gold = 2.0;
             s.witness_affinity.fire = 0.25;
             s.witness_affinity.earth = 0.5;
             s.orb_amplify.water = 0.125;
             s.weapon_type = "axe";
             s.armor_type = "";
             s.collection_weapon_bonus = Dict{{"total_percent", 19}, {"owned_types", List{"sword"}}};
             s.companions_v2 = Dict{{"board_bonus:essence_grave", 0.1}};
             s.rune_effects = Dict{{"layers", 2}};
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        HeroStats stats;
        row.make(stats);
        const Dict record = to_json(stats);
        EXPECT_EQ(hero_stats_from(record), stats);
        // Writing the read stats a second time compares the text as well, which shows a member
        // that changed its form on the way.
        EXPECT_EQ(record_sorted(to_json(hero_stats_from(record))), record_sorted(record));
        EXPECT_EQ(hero_stats_if(to_json(std::optional(stats))), stats);
    }
    // Absent stats must come back as nullopt, not as a neutral hero.
    EXPECT_EQ(hero_stats_if(to_json(std::optional<HeroStats>())), std::nullopt);
}

TEST(HeroStatRecord, MissingAndForeignKeysReadAsTheNeutralHero) {
    // The wrong kinds include text for a number, a number for text and a bare number where the
    // witness_affinity group belongs.
    const struct {
        const char *name;
        Dict record;
    } rows[] = {
        {"empty", Dict{}},
        {"keys that name no stat", Dict{{"attack_percent", 50.0}, {"banner", "x"}}},
        {"values of the wrong kind",
         Dict{{"mana_max", "many"}, {"weapon_type", 3}, {"witness_affinity", 0.5}, {"engraving", List{}}}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(hero_stats_from(row.record), HeroStats{});
    }
    // The rows above compare with HeroStats{} and would pass with any defaults, so the neutral
    // numbers themselves are pinned here.
    const HeroStats neutral;
    EXPECT_EQ(neutral.mana_max, 100.0);
    EXPECT_EQ(neutral.accuracy, 100.0);
    EXPECT_EQ(neutral.crit_multiplier, 1.0);
    EXPECT_EQ(neutral.weapon_type, "sword");
    EXPECT_EQ(neutral.armor_type, "cloth");
}

TEST(HeroStatRecord, TalentEffectsReadBackEmpty) {
    EXPECT_TRUE(to_json(TalentEffects{}).empty());
    // What the record holds makes no difference: even a "burn" of 1.0 gives the default effects,
    // in step with the empty record written above.
    EXPECT_EQ(talent_effects_from(Dict{{"burn", 1.0}}), TalentEffects{});
}

} // namespace
