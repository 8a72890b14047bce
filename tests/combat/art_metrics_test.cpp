// The actor tables: 138 rows in their authored order, looked up by name, with the defaults of a name
// outside them; and the leader actor lookup's rules.

#include "combat/art_metrics.h"
#include "combat/leader_actors.h"
#include "support/combat_content.h"

#include <gtest/gtest.h>

#include <set>

using namespace test_support;

// Pins positions as well as values: a row inserted between skeleton and wraith would push wraith
// from 6 to 7 and fail here, even if the new row is itself correct. Adding an actor therefore
// means updating the indexes after it and the counts of 138.
TEST(ArtMetrics, RowsKeepTheirOrderAndGroupEnds) {
    const auto &rows = art_metrics::ROWS();
    ASSERT_EQ(rows.size(), 138u);
    // First and last row of each group, at their places in the table.
    struct Row {
        size_t index;
        const char *name;
        double scale;
        double height;
    };
    // Neighbouring entries bound the groups, such as 2 to 6 or 86 to 137, and each group starts
    // right after the previous one ends.
    const std::vector<Row> ends = {
        {0, "arel", 0.75, 56},
        {1, "ira", 0.75, 56},
        {2, "skeleton", 0.73, 85},
        {6, "wraith", 1.2, 27},
        {7, "bell_devourer", 0.79, 118},
        {10, "iron_cantor", 0.75, 120},
        {11, "trial_ash_effigy", 0.62, 124},
        {25, "trial_the_unbroken", 0.9, 115},
        {26, "mire_reedgill", 0.54, 119},
        {45, "kilnlord", 0.95, 152},
        {46, "drill_dummy", 0.85, 97},
        {47, "drill_varn", 0.75, 106},
        {48, "rift_herald_of_ruin", 0.75, 239},
        {50, "rift_origin_of_chaos", 0.75, 243},
        {51, "wb_fire", 0.75, 234},
        {54, "wb_storm", 0.75, 231},
        {55, "gb_warlord", 0.75, 193},
        {57, "gb_lantern", 0.75, 214},
        {58, "slag_worker", 0.54, 116},
        {85, "chasm_starless_penitent", 0.54, 116},
        {86, "leader_furnace_hauler_overseer", 0.54, 124},
        {137, "leader_void_preacher_overseer", 0.54, 121},
    };
    for (const Row &row : ends) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(rows[row.index].name, row.name);
        EXPECT_DOUBLE_EQ(rows[row.index].scale, row.scale);
        EXPECT_DOUBLE_EQ(rows[row.index].body_height, row.height);
        // Stops the test before the pointer comparison if the name is unknown.
        ASSERT_NE(art_metrics::find(row.name), nullptr);
        // Compares addresses, not contents: find must return a pointer into the very table that
        // ROWS hands out, not into a copy.
        EXPECT_EQ(art_metrics::find(row.name), &rows[row.index]);
    }
    std::set<std::string_view> names;
    // The minimums start above and the maximums below the values expected, so the first row
    // replaces them.
    double least_scale = 9, most_scale = 0, least_height = 999, most_height = 0;
    for (const art_metrics::Row &row : rows) {
        names.insert(row.name);
        least_scale = std::min(least_scale, row.scale);
        most_scale = std::max(most_scale, row.scale);
        least_height = std::min(least_height, row.body_height);
        most_height = std::max(most_height, row.body_height);
    }
    // A set drops repeats, so 138 names here means that no name occurs twice. A repeated name
    // would make lookup by name ambiguous.
    EXPECT_EQ(names.size(), 138u);
    EXPECT_DOUBLE_EQ(least_scale, 0.46);
    EXPECT_DOUBLE_EQ(most_scale, 1.2);
    EXPECT_DOUBLE_EQ(least_height, 27);
    EXPECT_DOUBLE_EQ(most_height, 248);
    // The by-name tables the footprint rules read hold the same names.
    EXPECT_EQ(art_metrics::BODY_HEIGHTS().size(), 138u);
    // Sizes equal to the row count show that no row was lost when the tables were keyed by name.
    EXPECT_EQ(art_metrics::ACTOR_SCALES().size(), 138u);
    EXPECT_DOUBLE_EQ(art_metrics::BODY_HEIGHTS().at("marrow_elder"), 248);
}

// An unknown name is not an error: find gives null, while the two value lookups answer with usable
// defaults, so a caller that needs to tell the cases apart has to use find.
TEST(ArtMetrics, NameOutsideTheTablesScalesOneWithBodyFiftySix) {
    EXPECT_EQ(art_metrics::find("nobody"), nullptr);
    EXPECT_DOUBLE_EQ(art_metrics::actor_scale("nobody"), 1.0);
    EXPECT_DOUBLE_EQ(art_metrics::body_height("nobody"), 56.0);
    EXPECT_DOUBLE_EQ(art_metrics::actor_scale("hound"), 0.93);
    EXPECT_DOUBLE_EQ(art_metrics::body_height("hound"), 57.0);
}

// A terminal's own id is tried first, then the look of the enemy it names, and an empty text means
// no leader actor. An entry that exists but is blank counts as no entry, as t_blank shows.
TEST(LeaderActors, LookupByTerminalThenByOverseerLook) {
    CombatGame cg([](fixture::Root &root) {
        root.doc("data/presentation/leader_actors_v1.json") =
            Dict{{"terminals", Dict{{"t_named", "leader_gnawbone"}, {"t_blank", ""}}},
                 {"overseers", Dict{{"bone", "leader_throne_guard"}}}};
        List &enemies = root.doc("data/enemies.json")["enemies"].as_array();
        // The look is the enemy's visual_id, matched against the keys of "overseers".
        enemies[0].as_object()["visual_id"] = "bone";
    });
    const ContentDB &db = *cg.data;
    // The first enemy in the database has to be the row given the "bone" look above, or the look
    // rows would find nothing.
    const std::string enemy = json::text(db.enemies.begin()->value().as_object(), "id");
    struct Row {
        const char *name;
        Dict terminal;
        const char *actor;
    };
    // The boss row uses an id and an enemy that would both match, so its empty result can come
    // only from its kind.
    const std::vector<Row> rows = {
        {"a boss terminal never has one", Dict{{"kind", "boss"}, {"id", "t_named"}, {"enemy_id", enemy}}, ""},
        {"named by its id", Dict{{"kind", "leader"}, {"id", "t_named"}, {"enemy_id", enemy}},
         "leader_gnawbone"},
        {"an empty name falls to the look", Dict{{"kind", "leader"}, {"id", "t_blank"}, {"enemy_id", enemy}},
         "leader_throne_guard"},
        {"unknown id, by the look", Dict{{"kind", "leader"}, {"id", "t_other"}, {"enemy_id", enemy}},
         "leader_throne_guard"},
        {"no such enemy", Dict{{"kind", "leader"}, {"id", "t_other"}, {"enemy_id", "missing"}}, ""},
    };
    for (const Row &row : rows)
        EXPECT_EQ(leader_actors::actor(db, row.terminal), row.actor) << row.name;
}

TEST(LeaderActors, MissingSectionsOrDocumentReadAsEmpty) {
    for (const bool whole_document : {false, true}) {
        SCOPED_TRACE(whole_document);
        CombatGame cg([whole_document](fixture::Root &root) {
            // One pass replaces the whole document with null. The other gives "terminals" the
            // wrong shape, a list, and leaves "overseers" out.
            if (whole_document)
                root.files["data/presentation/leader_actors_v1.json"] = nullptr;
            else
                root.doc("data/presentation/leader_actors_v1.json") = Dict{{"terminals", List{1, 2}}};
        });
        const ContentDB &db = *cg.data;
        // The enemy is a real one, so the empty answer comes from the broken document and not from
        // a failed enemy lookup.
        const std::string enemy = json::text(db.enemies.begin()->value().as_object(), "id");
        EXPECT_EQ(leader_actors::actor(db, Dict{{"kind", "leader"}, {"id", "t1"}, {"enemy_id", enemy}}), "");
    }
}
