/*
 * Tests how a stage number becomes an equipment drop: the table row gives a chance and an index,
 * the index picks a type id from the weapon or accessory list, and a buff may double the chance.
 * The result is a profile record, which roll_succeeds then judges against a roll from 0 to 1.
 * Three databases serve as input: a small fixture table, the shipped content, and an empty one
 * from a root that does not exist.
 */
#include "equipment/stage_equipment_drops.h"

#include "game/content_db.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sed = stage_equipment_drops;

namespace {

constexpr double DROPS_NAN = std::numeric_limits<double>::quiet_NaN();
constexpr double DROPS_INF = std::numeric_limits<double>::infinity();

// Twelve table rows: 0 % at stage 3, 60 % at stage 4, 100 % at stage 6, an index past the weapon
// list at stage 12. Only the drop documents are there, so the database reports the missing tables.
const ContentDB &drops_fixture() {
    static PackFileSystem files(std::string(DRAVIK_FIXTURES) + "/stage_drop_references");
    static const ContentDB db(files);
    return db;
}

const ContentDB &shipped() {
    static PackFileSystem files(DRAVIK_PACK_DIR);
    // Built once from the static above it. Statics are destroyed in reverse order, so the file
    // system outlives the database.
    static const ContentDB db(files);
    return db;
}

const ContentDB &nothing() {
    static PackFileSystem files(std::string(DRAVIK_FIXTURES) + "/no_such_root");
    static const ContentDB db(files);
    return db;
}

// For eligible profiles only; in the others this value is null and not a number.
double effective(const Dict &p) {
    return p.at("effective_probability").as_double();
}

} // namespace

// Each rarity takes four places, with grades running from 4 down to 1. Index 3 is the end of
// Common, 4 the start of Great and 8 the start of Rare. The last place is 23, so 24 falls back to
// it.
TEST(StageEquipmentDrops, ShippedWeaponListRunsCommonToMythicGradeFourFirst) {
    EXPECT_EQ(sed::type_for(shipped(), 0, "weapon"), "weapon_common_g4");
    EXPECT_EQ(sed::type_for(shipped(), 3, "weapon"), "weapon_common_g1");
    EXPECT_EQ(sed::type_for(shipped(), 4, "weapon"), "weapon_great_g4");
    EXPECT_EQ(sed::type_for(shipped(), 23, "weapon"), "weapon_mythic_g1");
    EXPECT_EQ(sed::type_for(shipped(), 24, "weapon"), "weapon_mythic_g1");
    EXPECT_EQ(sed::type_for(shipped(), 8, "accessory"), "accessory_rare_g4");
}

// An index below zero takes the first id and one past the end takes the last, up to the limits of
// the integer type. Inside the list, 10 is the third place of the third rarity, which gives Rare
// grade 2.
TEST(StageEquipmentDrops, TypeForClampsTheIndex) {
    struct Case {
        int64_t index;
        const char *category;
        const char *out;
    };
    const Case cases[] = {
        {-5, "weapon", "weapon_common_g4"},
        {std::numeric_limits<int64_t>::min(), "weapon", "weapon_common_g4"},
        {99, "weapon", "weapon_mythic_g1"},
        {std::numeric_limits<int64_t>::max(), "accessory", "accessory_mythic_g1"},
        {10, "accessory", "accessory_rare_g2"},
        {10, "something", "weapon_rare_g2"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sed::type_for(drops_fixture(), c.index, c.category), c.out) << c.index;
    // With no list to pick from, the result is empty text rather than a clamped id.
    EXPECT_EQ(sed::type_for(nothing(), 3, "weapon"), "");
}

// Stage 3 has a row with a chance of zero, and the other numbers are not stages at all, yet all of
// them must give the same kind of profile. Its texts are empty, its chances null, and the index
// and past_table keys are absent, so readers must look at "eligible" first.
TEST(StageEquipmentDrops, StagesWithoutAChanceAreNotEligible) {
    for (int number : {0, -1, -700, 3, std::numeric_limits<int>::min()}) {
        const Dict p = sed::profile(drops_fixture(), number, true);
        EXPECT_FALSE(p.at("eligible").as_bool()) << number;
        EXPECT_EQ(p.at("stage").as_int64(), number);
        EXPECT_EQ(p.at("source_status").as_string(), "unknown");
        EXPECT_EQ(p.at("denominator").as_string(), "normal_enemy_kill");
        EXPECT_EQ(p.at("category").as_string(), "");
        EXPECT_EQ(p.at("type_id").as_string(), "");
        EXPECT_EQ(p.at("rarity").as_string(), "");
        EXPECT_EQ(p.at("grade").as_int64(), 0);
        EXPECT_TRUE(p.at("base_probability").is_null());
        EXPECT_TRUE(p.at("effective_probability").is_null());
        EXPECT_FALSE(p.contains("equipment_index"));
        EXPECT_FALSE(p.contains("past_table"));
        EXPECT_TRUE(p.at("buff_supported").as_bool());
        // The buff fields describe the request and not the outcome, so they are set even though
        // nothing can drop.
        EXPECT_TRUE(p.at("buff_active").as_bool());
        EXPECT_EQ(p.at("buff_multiplier").as_int64(), 2);
    }
    // Without the documents nothing drops, whatever the stage.
    EXPECT_FALSE(sed::profile(nothing(), 4).at("eligible").as_bool());
    // The shipped drop table gives every stage a chance.
    EXPECT_TRUE(sed::profile(shipped(), 1).at("eligible").as_bool());
}

// Stages divisible by 5 drop accessories and the others weapons. Stage 10, for example, has index
// 9, the second place of Rare, which gives accessory_rare_g3.
TEST(StageEquipmentDrops, EveryFifthStageDropsAnAccessory) {
    struct Case {
        int number;
        const char *category;
        const char *type_id;
        const char *rarity;
        int64_t grade;
        int64_t index;
        double base;
        bool past_table;
    };
    const Case cases[] = {
        {1, "weapon", "weapon_common_g4", "Common", 4, 0, 0.015, false},
        {5, "accessory", "accessory_great_g4", "Great", 4, 4, 0.025, false},
        {10, "accessory", "accessory_rare_g3", "Rare", 3, 9, 0.04, false},
        {11, "weapon", "weapon_rare_g2", "Rare", 2, 10, 0.05, false},
        // An index past the weapon list takes its last id.
        {12, "weapon", "weapon_mythic_g1", "Mythic", 1, 99, 0.075, false},
        // Past the table the last row's chance and index hold.
        {13, "weapon", "weapon_mythic_g1", "Mythic", 1, 99, 0.075, true},
        {15, "accessory", "accessory_mythic_g1", "Mythic", 1, 99, 0.075, true},
    };
    for (const Case &c : cases) {
        const Dict p = sed::profile(drops_fixture(), c.number);
        // Stops the test at once, because the checks below read the chance as a number and an
        // ineligible profile holds null there.
        ASSERT_TRUE(p.at("eligible").as_bool()) << c.number;
        EXPECT_EQ(p.at("source_status").as_string(), "verified");
        EXPECT_EQ(p.at("stage").as_int64(), c.number);
        EXPECT_EQ(p.at("category").as_string(), c.category) << c.number;
        EXPECT_EQ(p.at("type_id").as_string(), c.type_id) << c.number;
        EXPECT_EQ(p.at("rarity").as_string(), c.rarity) << c.number;
        EXPECT_EQ(p.at("grade").as_int64(), c.grade) << c.number;
        // The index is reported as the table has it: 99 stays 99, although the type id was picked
        // from the last place of the list.
        EXPECT_EQ(p.at("equipment_index").as_int64(), c.index) << c.number;
        // An exact comparison, so the chance has to come through from the table without any
        // rounding.
        EXPECT_EQ(p.at("base_probability").as_double(), c.base) << c.number;
        EXPECT_EQ(effective(p), c.base) << c.number;
        EXPECT_EQ(p.at("past_table").as_bool(), c.past_table) << c.number;
        EXPECT_FALSE(p.at("buff_active").as_bool());
        EXPECT_EQ(p.at("buff_multiplier").as_int64(), 1);
        EXPECT_EQ(p.at("source_reference").as_string(), "fixture drop table");
        EXPECT_TRUE(p.at("formula_reference").is_string());
    }
}

// The doubled chance may exceed 1: 0.6 becomes 1.2, and a roll of exactly 1.0 then succeeds
// because it is below that.
TEST(StageEquipmentDrops, TheBuffDoublesWithoutACap) {
    const Dict sixty = sed::profile(drops_fixture(), 4, true);
    EXPECT_EQ(sixty.at("base_probability").as_double(), 0.6);
    EXPECT_EQ(effective(sixty), 1.2);
    EXPECT_EQ(sixty.at("buff_multiplier").as_int64(), 2);
    for (double roll : {0.0, 0.5, 0.999, 1.0})
        EXPECT_TRUE(sed::roll_succeeds(sixty, roll)) << roll;

    // Without the buff the chance is exactly 1.0. A roll must be below the chance, so 1.0 itself
    // still fails.
    const Dict full = sed::profile(drops_fixture(), 6);
    EXPECT_EQ(effective(full), 1.0);
    EXPECT_TRUE(sed::roll_succeeds(full, 0.999));
    EXPECT_FALSE(sed::roll_succeeds(full, 1.0));
    EXPECT_EQ(effective(sed::profile(drops_fixture(), 6, true)), 2.0);
}

TEST(StageEquipmentDrops, RollsOutsideTheUnitRangeAlwaysFail) {
    // The chance of 1.2 is chosen so that 1.0001 lies below it. That roll can only fail because it
    // is outside the range, not because of the chance.
    const Dict sixty = sed::profile(drops_fixture(), 4, true);
    for (double roll : {-0.0001, 1.0001, -DROPS_INF, DROPS_INF, DROPS_NAN})
        EXPECT_FALSE(sed::roll_succeeds(sixty, roll)) << roll;

    // The chance here is 0.015, and a roll equal to it already fails.
    const Dict low = sed::profile(drops_fixture(), 1);
    EXPECT_TRUE(sed::roll_succeeds(low, 0.0149));
    EXPECT_FALSE(sed::roll_succeeds(low, 0.015));

    // A preview that is not eligible, or lost its chance, never succeeds.
    EXPECT_FALSE(sed::roll_succeeds(sed::profile(drops_fixture(), 3, true), 0.0));
    // Each change starts from a profile that would accept any roll in range, and uses 0.0, the
    // easiest roll to win, so a failure can only come from the altered field.
    Dict tampered = sed::profile(drops_fixture(), 4, true);
    tampered["effective_probability"] = nullptr;
    EXPECT_FALSE(sed::roll_succeeds(tampered, 0.0));
    tampered.erase("effective_probability");
    EXPECT_FALSE(sed::roll_succeeds(tampered, 0.0));
    // A fresh profile is needed because the chance was erased above. Here the chance stays at 1.2
    // and the flag alone must stop the drop.
    tampered = sed::profile(drops_fixture(), 4, true);
    tampered["eligible"] = false;
    EXPECT_FALSE(sed::roll_succeeds(tampered, 0.0));
    // An empty record has neither key and must count as a failed roll.
    EXPECT_FALSE(sed::roll_succeeds(Dict{}, 0.0));
}
