// The arena fighter of a loadout over a game with the skill catalogue, presets and familiars: the
// numbers come from the hero's stats, only skills that strike on their own are listed, a preset is put
// on a scratch copy (a stale skill leaves its slot empty, an empty or unknown preset means the current
// loadout), the familiars' strike appears only with a plan, and the player's game, stats and save
// file stay exactly as they were.

#include "base/log.h"
#include "combat/combat_state.h"
#include "companions/oath_inscriptions.h"
#include "presets/arena_snapshot.h"
#include "presets/battle_presets.h"
#include "progression/beasts_fixture.h"
#include "progression/familiars_fixture.h"
#include "save/save_paths.h"
#include "support/game_probe.h"
#include "support/skill_content.h"

#include <gtest/gtest.h>

using namespace test_support;
namespace bp = battle_presets;

namespace {

// The catalogue rows the fighter reads: a timed strike, one of three hits, a counted strike, an
// always-on buff and a ramp that needs no slot, with room for five slots.
struct ArenaGame : SkillGame {
    ArenaGame()
        : SkillGame([](fixture::Root &root) {
              root.files[std::string(beasts::PATH)] = beast_test::beasts_doc();
              root.files[std::string(familiars::PATH)] = familiars_test::familiars_doc();
              for (Value &v : root.doc("data/combat/catalogue_skills_v1.json")["skills"].as_array()) {
                  Dict &row = v.as_object();
                  if (row.at("id") == "skill_bolt")
                      row["hits"] = 3;
              }
          }) {
        learn_and_slot({"skill_a", "skill_count", "skill_might", "skill_bolt"});
        g().state()["active_slot_floor"] = 5;
        json::rec_mut(g().state(), "skill_ranks")["skill_delay"] = 1;
        json::rec_mut(g().state(), "skill_ranks")["skill_free"] = 1;
        json::rec_mut(g().state(), "skill_ranks")["skill_cap"] = 1;
        g().state()[oath_inscriptions::KEY] = oath_inscriptions::empty();
        g().recalculate();
    }
    void store_preset(int64_t i, Dict p, bool active = false) {
        Dict sub = g().state().contains(bp::KEY) ? Dict(bp::view(g().state())) : bp::empty();
        json::list_mut(sub, "presets")[size_t(i)] = std::move(p);
        if (active)
            sub["active"] = i;
        g().state()[bp::KEY] = std::move(sub);
    }
    void own_familiars() {
        g().state()[familiars::KEY] = familiars_test::record(
            Dict{{"fox:0", 1}, {"scythe:0", 1}}, Dict{{"battle", "fox:0"}, {"weapon", "scythe:0"}});
        g().recalculate();
    }
    std::string printed() { return json::print(Value(g().state().view())).text; }
};

std::vector<std::string> ids_of(const arena_client::Snapshot &s) {
    std::vector<std::string> out;
    for (const arena_client::Skill &skill : s.skills)
        out.push_back(skill.id);
    return out;
}

} // namespace

TEST(ArenaSnapshot, TheCurrentLoadoutsNumbersAndStrikingSkills) {
    ArenaGame ag;
    GameState &g = ag.g();
    const HeroStats stats = g.hero_stats();
    const arena_client::Snapshot s = arena_snapshot::build(g, arena_snapshot::CURRENT);
    EXPECT_EQ(s.attack, stats.attack);
    EXPECT_EQ(s.hp, stats.health);
    EXPECT_EQ(s.attack_speed, stats.attack_speed);
    EXPECT_EQ(s.crit, stats.crit_chance);
    EXPECT_EQ(s.crit_mult, stats.crit_multiplier);
    EXPECT_EQ(s.heal_per_s, stats.inscription_hp_regen);
    EXPECT_EQ(s.dmg_mult, 1.0);
    // The buff is passive and the ramp, learned without a slot, never strikes on its own.
    ASSERT_EQ(ids_of(s), (std::vector<std::string>{"skill_a", "skill_count", "skill_bolt"}));
    struct Want {
        double coef;
        int64_t hits;
        double cooldown;
        int64_t every;
    } const want[] = {{1.0, 1, 5.0, 0}, {2.0, 1, 0.0, 5}, {1.5, 3, 6.0, 0}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(s.skills[i].id);
        EXPECT_DOUBLE_EQ(s.skills[i].coef, want[i].coef);
        EXPECT_EQ(s.skills[i].hits, want[i].hits);
        EXPECT_DOUBLE_EQ(s.skills[i].cooldown, want[i].cooldown);
        EXPECT_EQ(s.skills[i].every, want[i].every);
    }
    // Without a familiar strike plan there is no familiar at all, on the wire either.
    EXPECT_FALSE(s.familiar.has_value());
    EXPECT_FALSE(arena_client::to_json(s).contains("familiar"));
}

TEST(ArenaSnapshot, APresetIsPutOnTheCopyAndAnEmptyOrUnknownOneMeansTheCurrentLoadout) {
    ArenaGame ag;
    GameState &g = ag.g();
    // Preset II is active but the hero wears something else now; preset IV names a skill long gone.
    ag.store_preset(1, Dict{{"skills", List{"skill_delay"}}, {"spirits", List{}}}, true);
    ag.store_preset(3, Dict{{"skills", List{"skill_gone", "skill_cap"}}, {"spirits", List{}}});
    const std::vector<std::string> current{"skill_a", "skill_count", "skill_bolt"};
    struct Case {
        int64_t index;
        std::vector<std::string> skills;
    } cases[] = {
        {-1, current}, {1, {"skill_delay"}}, {3, {"skill_cap"}}, {0, current},
        {4, current},  {5, current},         {-7, current},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(ids_of(arena_snapshot::build(g, c.index)), c.skills);
    }
    const arena_snapshot::Pair pair = arena_snapshot::pair(g, 3, -1);
    EXPECT_EQ(ids_of(pair.atk), (std::vector<std::string>{"skill_cap"}));
    EXPECT_EQ(ids_of(pair.def), current);
}

TEST(ArenaSnapshot, TheFamiliarsStrikeCarriesAllItsHits) {
    ArenaGame ag;
    ag.own_familiars();
    GameState &g = ag.g();
    const familiars::StrikePlan plan = familiars::strike_plan(familiars::doc(g), g.state());
    ASSERT_FALSE(plan.empty());
    ASSERT_EQ(plan.hits, 5);
    const arena_client::Snapshot s = arena_snapshot::build(g, arena_snapshot::CURRENT);
    ASSERT_TRUE(s.familiar.has_value());
    EXPECT_DOUBLE_EQ(s.familiar->coef, plan.percent / 100.0 * 5.0);
    EXPECT_DOUBLE_EQ(s.familiar->every_s, 10.0);
}

TEST(ArenaSnapshot, BuildingLeavesThePlayersGameAsItWas) {
    ArenaGame ag;
    ag.own_familiars();
    GameState &g = ag.g();
    ag.store_preset(2, Dict{{"skills", List{"skill_cap"}}, {"spirits", List{}}});
    ag.saving_on();
    ASSERT_TRUE(json::flag(g.save_game(true), "ok"));
    const std::string before = ag.printed();
    const std::string file_before = ag.f->faulty.read_text(GameState::SAVE_FILE_NAME).value_or("");
    const HeroStats stats = g.hero_stats();
    const FightPhase phase = g.combat().phase();
    const int writes = ag.f->faulty.calls(FaultyFileSystem::Op::Write);
    const int renames = ag.f->faulty.calls(FaultyFileSystem::Op::Rename);

    for (int64_t index : {int64_t(-1), int64_t(2), int64_t(3)})
        arena_snapshot::build(g, index);

    EXPECT_EQ(ag.printed(), before);
    EXPECT_EQ(ag.f->faulty.read_text(GameState::SAVE_FILE_NAME).value_or(""), file_before);
    EXPECT_EQ(ag.f->faulty.calls(FaultyFileSystem::Op::Write), writes);
    EXPECT_EQ(ag.f->faulty.calls(FaultyFileSystem::Op::Rename), renames);
    EXPECT_FALSE(ag.f->faulty.exists(arena_snapshot::SCRATCH_FILE));
    EXPECT_EQ(g.combat().phase(), phase);
    const HeroStats after = g.hero_stats();
    EXPECT_EQ(after.attack, stats.attack);
    EXPECT_EQ(after.health, stats.health);
    EXPECT_EQ(after.attack_speed, stats.attack_speed);
    EXPECT_EQ(g.save_path(), GameState::SAVE_FILE_NAME);
    EXPECT_EQ(json::list(g.state(), "skill_slots"),
              (List{"skill_a", "skill_count", "skill_might", "skill_bolt"}));
}

TEST(ArenaSnapshot, AHeroBeyondTheFighterBoundsIsPublishedClampedAndLogged) {
    ArenaGame ag;
    GameState &g = ag.g();
    // A stat step gone wrong elsewhere.
    GameProbe(g).stat_hooks().step("familiars")->apply = [](GameState &, HeroStats &s) {
        s.attack_speed = 1e9;
        s.crit_chance = 4.0;
    };
    g.recalculate();
    log_line::TestSink sink;
    const arena_client::Snapshot s = arena_snapshot::build(g, arena_snapshot::CURRENT);
    EXPECT_EQ(s.attack_speed, arena_client::MAX_ATTACK_SPEED);
    EXPECT_EQ(s.crit, 1.0);
    EXPECT_EQ(arena_client::fighter_error(arena_client::to_json(s)), "");
    EXPECT_TRUE(sink.contains("MORVANE_SOCIAL arena fighter clamped: attack_speed: out of range"));
}
