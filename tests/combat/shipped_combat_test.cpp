/*
 * Plays and checks the shipped content as a whole: leader actors, the waves of the first stage,
 * hero stats after kills, catalogue skills and a first save. Tests that only look at data load a
 * ContentDB from the pack, while those that play build a GameState on a GameFixture and turn
 * auto-save off before new_game. Fights are driven by setting the enemies' health to zero and then
 * calling tick, which does the work that follows a kill. The tests that loop over the classes load
 * the content once and share it, as const, between their games.
 */
#include "combat/catalogue_skill_runtime.h"
#include "combat/game_fight.h"
#include "combat/leader_actors.h"
#include "equipment/equipment_collection.h"
#include "game/content_db.h"
#include "save/game_saver.h"
#include "support/game_fixture.h"
#include "support/late_game.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace test_support;

TEST(ShippedCombat, EveryLeaderTerminalHasAnActor) {
    PackFileSystem pack(DRAVIK_PACK_DIR);
    ContentDB db(pack);
    ASSERT_TRUE(db.errors.empty()) << db.errors.front();
    int leaders = 0;
    for (const auto &[id, row] : db.stages) {
        const Dict &terminal = json::rec(row.as_object(), "terminal");
        // Generated stages are left out along with those that end in something other than a
        // leader. The count after the loop shows that the filter let something through.
        if (json::text(terminal, "kind") != "leader" || json::flag(row.as_object(), "generated"))
            continue;
        ++leaders;
        EXPECT_FALSE(leader_actors::actor(db, terminal).empty()) << id;
    }
    EXPECT_GT(leaders, 0);
}

TEST(ShippedCombat, TheFirstStagePlaysThroughItsWaves) {
    GameFixture f;
    GameState g(f.services, nullptr);
    g.set_save_path("");
    g.set_auto_save_enabled(false);
    ASSERT_TRUE(json::flag(g.new_game(), "ok"));
    ASSERT_TRUE(json::flag(g.begin_stage(1), "ok"));
    std::vector<std::string> kinds;
    auto connection =
        g.combat_event().connect([&](const CombatEvent &e) { kinds.push_back(std::string(kind_of(e))); });
    // At most 3000 steps of a thirtieth, 100 seconds of play. A fight that gets stuck ends the
    // loop and fails the phase check below instead of hanging the test.
    for (int i = 0; i < 3000 && text_of(g.combat().encounter_phase()) != "chest"; ++i) {
        // Done anew before each tick because later waves bring new enemies. The health is only set
        // here, and the tick finds them fallen.
        for (Enemy &e : g.combat().enemies)
            e.hp = 0.0;
        g.tick(1.0 / 30.0);
    }
    EXPECT_EQ(text_of(g.combat().encounter_phase()), "chest");
    // The expected number comes from the stage's own wave list, so a change of the content needs
    // no change here.
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "wave_clear"),
              int64_t(json::list(*g.fight().combat_stage(), "waves").size()));
}

// The kills of one step recalculate the hero's stats once, after the last of them: what every step
// leaves is what a full recalculation of its state gives, for each shipped class, new and far along
// (where the kills' drops change the build).
TEST(ShippedCombat, KillsLeaveTheStatsOfAFullRecalculation) {
    GameFixture f;
    const auto data = std::make_shared<const ContentDB>(f.pack);
    ASSERT_TRUE(data->errors.empty()) << data->errors.front();
    for (const auto &entry : data->classes) {
        for (const bool late : {false, true}) {
            SCOPED_TRACE(std::string(entry.key()) + (late ? " far along" : " new"));
            GameState g(f.services, data);
            g.set_save_path("");
            g.set_auto_save_enabled(false);
            // A fixed state makes the random draws the same on each run, so a failing step number
            // can be reproduced.
            g.rng().set_state(17);
            ASSERT_TRUE(json::flag(g.new_game("female", entry.key()), "ok"));
            if (late)
                late_game_with_skills(g);
            // Stage 1201, or the last stage when the content ends sooner: with a last stage of 900
            // it would be 900.
            ASSERT_TRUE(
                json::flag(g.begin_stage(late ? std::min<int64_t>(1201, data->max_stage()) : 1), "ok"));
            // The revision of the equipment collection serves as evidence that drops changed the
            // build. Without such a change the late case would not test what it is there for.
            auto revision = [&] {
                return json::whole(json::rec(g.state(), EquipmentCollection::KEY), "revision");
            };
            const int64_t first = revision();
            int64_t kills = 0;
            for (int i = 0; i < 1800; ++i) {
                for (Enemy &e : g.combat().enemies) {
                    // Counted before the health is cleared, and only when alive, so an enemy that
                    // lies fallen for several steps counts once.
                    kills += e.alive() ? 1 : 0;
                    e.hp = 0.0;
                }
                g.tick(1.0 / 30.0);
                // Copies, taken before recalculate works the same values out anew. References
                // would compare the new stats with themselves.
                const HeroStats left = g.fight().fight_stats();
                const double max_hp = g.combat().hero_max_hp;
                g.recalculate(true);
                ASSERT_EQ(g.fight().fight_stats(), left) << "step " << i;
                ASSERT_EQ(g.combat().hero_max_hp, max_hp) << "step " << i;
            }
            EXPECT_GT(kills, 10);
            if (late)
                EXPECT_GT(revision(), first) << "no kill changed the build";
        }
    }
}

TEST(ShippedSkills, EveryCatalogueRowHasItsEntryAndItsIcon) {
    PackFileSystem pack(DRAVIK_PACK_DIR);
    ContentDB db(pack);
    ASSERT_TRUE(db.errors.empty()) << db.errors.front();
    const catalogue_skill_runtime::Catalogue &catalogue = *db.catalogue_skills;
    EXPECT_GE(catalogue.rows.size(), 30u);
    for (const catalogue_skill_runtime::Row &row : catalogue.rows) {
        SCOPED_TRACE(row.id);
        EXPECT_TRUE(json::flag(json::rec(db.skills, row.id), "catalogue_entry"));
        EXPECT_TRUE(row.icon_packaged);
        // The flag on the row is only what the load recorded, so the pack itself is asked as well.
        EXPECT_TRUE(pack.exists(row.icon_path));
        EXPECT_EQ(json::text(json::rec(db.skills, row.id), "acquisition"), "card");
    }
    // The rows whose own rules the casting code keys on.
    for (const char *id : {"skill_s33", "skill_s40", "skill_s41", "skill_s43"})
        EXPECT_NE(catalogue.find(id), nullptr) << id;
}

TEST(ShippedSkills, EveryStartingClassBeginsWithItsSignatureSkill) {
    GameFixture f;
    const auto data = std::make_shared<const ContentDB>(f.pack);
    for (const auto &entry : data->classes) {
        const Dict &cls = entry.value().as_object();
        // The default of -1 skips a class that names no tier together with those of higher tiers.
        if (json::whole(cls, "tier", -1) != 0)
            continue;
        SCOPED_TRACE(std::string(entry.key()));
        GameState g(f.services, data);
        g.set_save_path("");
        g.set_auto_save_enabled(false);
        ASSERT_TRUE(json::flag(g.new_game("male", entry.key()), "ok"));
        const std::string signature = json::text(cls, "signature_skill_id");
        const std::vector<std::string> available = g.available_skills();
        EXPECT_NE(std::find(available.begin(), available.end(), signature), available.end());
        // The first repair of a new hero's empty row puts it into the first slot.
        g.fight().sync_skills();
        ASSERT_FALSE(json::list(g.state(), "skill_slots").empty());
        EXPECT_EQ(json::list(g.state(), "skill_slots")[0], Value(signature));
        // Exactly one skill is equipped: the repair fills the first slot and adds nothing else.
        EXPECT_EQ(catalogue_skill_runtime::equipped(g).size(), 1u);
    }
}

// The save check judges the policies by the merged skills table, which the content load made.
TEST(ShippedSkills, AFreshGamesFirstSaveMayCarryACataloguePolicy) {
    GameFixture f;
    GameState g(f.services, nullptr);
    // Off until the policy is in the state, so no automatic save of the new game comes before the
    // one checked below.
    g.set_auto_save_enabled(false);
    ASSERT_TRUE(json::flag(g.new_game(), "ok"));
    g.state()["skill_auto"] = Dict{{"skill_s04", Dict{{"enabled", false}, {"priority", 7}}}};
    g.set_auto_save_enabled(true);
    const Dict saved = g.save_game();
    EXPECT_TRUE(json::flag(saved, "ok"))
        << json::text(saved, "message") << " " << g.saver().last_reject_reason();
}
