#include "combat/leader_actors.h"
#include "game/content_db.h"
#include "support/game_fixture.h"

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
    g.save_path = "";
    g.auto_save_enabled = false;
    ASSERT_TRUE(json::flag(g.new_game(), "ok"));
    ASSERT_TRUE(json::flag(g.begin_stage(1), "ok"));
    std::vector<std::string> kinds;
    auto connection =
        g.combat_event.connect([&](const std::string &kind, const Dict &) { kinds.push_back(kind); });
    for (int i = 0; i < 3000 && text_of(g.combat.encounter_phase()) != "chest"; ++i) {
        for (Enemy &e : g.combat.enemies)
            e.hp = 0.0;
        g.tick(1.0 / 30.0);
    }
    EXPECT_EQ(text_of(g.combat.encounter_phase()), "chest");
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "wave_clear"),
              int64_t(json::list(*g._combat_stage(), "waves").size()));
}
