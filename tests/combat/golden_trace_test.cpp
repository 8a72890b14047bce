// The golden trace: the combat catalogue's stage 1, with two skills on Auto, played for a fixed number of
// steps from a fixed generator state, then a boss challenge on stage 10 (its intro, patterns, a knockback and
// the fight to its end), written as the sequence of combat events and one short state line per step, and
// compared line by line with the committed trace.
//
// When a rule change is meant to change the fight, rewrite the trace and review its diff:
//     scripts/rewrite-trace
// (it runs this test with DRAVIK_REWRITE_TRACE=1). Never edit the trace by hand.
//
// A second trace plays the same fight with the spirit party slotted (two support spirits and a rarity-5
// role spirit, tests/fixtures/combat/spirit_party.json), so the spirits' part of the fight is pinned too.
// A third plays it with the support's opening cut at 0.8 (so at its cap of a half): every regular enemy
// spawns with half its health and maximum, the stage boss with all of it. A fourth plays stage 1 alone with
// two role spirits slotted (the opening cut and the finisher), pinning the order of their cuts.

#include "base/format.h"
#include "combat/combat_state.h"
#include "combat/game_fight.h"
#include "support/game_probe.h"
#include "support/skill_content.h"
#include "support/spirit_party.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace test_support;

namespace {

constexpr int STEPS = 900;
constexpr int BOSS_STEPS = 1500;

// The fixture's boss made to hurt, so its knockback pattern throws the hero.
void boss_content(fixture::Root &root) {
    Dict &boss = root.doc("data/bosses.json")["bosses"].as_array()[0].as_object();
    auto pattern = [](const char *id, Dict effect) {
        return Dict{{"id", id}, {"name_en", id}, {"telegraph_seconds", 1.2}, {"effect", std::move(effect)}};
    };
    boss["patterns"] =
        List{pattern("p1", Dict{{"kind", "strike"}, {"attack_coefficient", 1.0}}),
             pattern("p2", Dict{{"kind", "volley"}, {"attack_coefficient", 0.4}, {"hits", 3}})};
    boss["initial_pattern_delay_seconds"] = 3.0;
    root.doc("data/combat/boss_knockback_v1.json") = Dict{{"distance_world_units", 120.0}};
}
const std::string TRACE_PATH = std::string(DRAVIK_FIXTURES) + "/combat/golden_trace.txt";
const std::string SPIRITS_TRACE_PATH = std::string(DRAVIK_FIXTURES) + "/combat/golden_trace_spirits.txt";
const std::string OPENING_TRACE_PATH = std::string(DRAVIK_FIXTURES) + "/combat/golden_trace_opening.txt";

std::string state_line(int step, const GameState &g) {
    const CombatState &c = g.combat();
    std::string line = fill("%d %s/%s w%d x=%.3f q%d",
                            {step, std::string(text_of(c.phase())), std::string(text_of(c.encounter_phase())),
                             c.wave, c.hero_position.x, int64_t(g.fight().spawn_queue().size())});
    for (const Enemy &e : c.enemies)
        line += fill(" %s@%.3f,%.3f:%.1f", {e.uid, e.position.x, e.position.y, e.hp});
    return line;
}

std::vector<std::string> play(bool spirits = false, bool opening_cut = false) {
    // Two catalogue skills on Auto: one on a cooldown, one counting normal attacks.
    SkillGame cg([spirits](fixture::Root &root) {
        boss_content(root);
        if (spirits)
            spirit_party_content(root);
    });
    cg.learn_and_slot({"skill_bolt", "skill_count"});
    GameState &g = cg.g();
    if (spirits)
        bind_spirit_party(g);
    if (opening_cut)
        GameProbe(g).stat_hooks().step("oath_companions")->apply = [](GameState &, HeroStats &stats) {
            stats.witness_opening_cut = 0.8;
        };
    g.state()["auto_skills"] = true;
    std::vector<std::string> lines;
    auto connection = g.combat_event().connect([&](const CombatEvent &e) {
        lines.push_back("  " + std::string(kind_of(e)) + " " + json::print_sorted(Value(to_json(e))).text);
    });
    g.begin_stage(1);
    lines.push_back(state_line(0, g));
    for (int step = 1; step <= STEPS; ++step) {
        g.tick(1.0 / 30.0);
        lines.push_back(state_line(step, g));
    }
    g.state()["highest_stage"] = 20;
    g.begin_stage(10);
    g.begin_stage_boss();
    for (int step = STEPS + 1; step <= STEPS + BOSS_STEPS && g.combat().phase() == FightPhase::Fighting;
         ++step) {
        g.tick(1.0 / 30.0);
        lines.push_back(state_line(step, g));
    }
    return lines;
}

void compare_with(const std::string &path, const std::vector<std::string> &lines) {
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "no committed trace at " << path << "; run scripts/rewrite-trace";
    std::vector<std::string> expected;
    for (std::string line; std::getline(in, line);)
        expected.push_back(line);
    const size_t n = std::min(lines.size(), expected.size());
    for (size_t i = 0; i < n; ++i)
        ASSERT_EQ(lines[i], expected[i]) << "first difference at trace line " << i + 1;
    EXPECT_EQ(lines.size(), expected.size());
}

// Writes the trace when asked to; true when it did.
bool rewrite(const std::string &path, const std::vector<std::string> &lines) {
    if (!std::getenv("DRAVIK_REWRITE_TRACE"))
        return false;
    std::ofstream out(path, std::ios::binary);
    for (const std::string &line : lines)
        out << line << "\n";
    return true;
}

} // namespace

TEST(GoldenTrace, StageOneFromAFixedGenerator) {
    const std::vector<std::string> lines = play();
    if (rewrite(TRACE_PATH, lines))
        GTEST_SKIP() << "trace rewritten: " << TRACE_PATH;
    compare_with(TRACE_PATH, lines);
}

TEST(GoldenTrace, StageOneWithTheSpiritPartySlotted) {
    const std::vector<std::string> lines = play(true);
    if (rewrite(SPIRITS_TRACE_PATH, lines))
        GTEST_SKIP() << "trace rewritten: " << SPIRITS_TRACE_PATH;
    compare_with(SPIRITS_TRACE_PATH, lines);
    // The support spirits act in it.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string &l) { return l.rfind("  lantern_proc ", 0) == 0; }));
}

TEST(GoldenTrace, TheSameSeedPlaysTheSameFight) {
    EXPECT_EQ(play(), play());
}

TEST(GoldenTrace, StageOneWithTheOpeningCut) {
    const std::vector<std::string> lines = play(false, true);
    if (rewrite(OPENING_TRACE_PATH, lines))
        GTEST_SKIP() << "trace rewritten: " << OPENING_TRACE_PATH;
    compare_with(OPENING_TRACE_PATH, lines);
    // The first enemy enters at half of the plain trace's health; the stage boss, the first enemy of
    // the boss fight, whole.
    const std::vector<std::string> plain = play();
    auto first_hp = [](const std::vector<std::string> &trace, int after_step) {
        for (const std::string &line : trace) {
            if (line.empty() || line[0] == ' ' || std::stoi(line) <= after_step)
                continue;
            if (const size_t at = line.find('@'); at != std::string::npos)
                return std::stod(line.substr(line.find(':', at) + 1));
        }
        return -1.0;
    };
    EXPECT_DOUBLE_EQ(first_hp(lines, 0), first_hp(plain, 0) / 2.0);
    EXPECT_GT(first_hp(plain, STEPS), 0.0);
    EXPECT_DOUBLE_EQ(first_hp(lines, STEPS), first_hp(plain, STEPS));
}

namespace {

const std::string ROLES_TRACE_PATH = std::string(DRAVIK_FIXTURES) + "/combat/golden_trace_roles.txt";
constexpr int ROLE_STEPS = 600;

// Stage 1 for a fixed number of steps with two Legendary role spirits slotted: the opening cut in the
// partner slot and the finisher beside it.
std::vector<std::string> play_roles() {
    SkillGame cg([](fixture::Root &root) { boss_content(root); });
    cg.learn_and_slot({"skill_bolt", "skill_count"});
    GameState &g = cg.g();
    bind_spirits(g,
                 List{Dict{{"id", "spirit_gale_feather"}, {"rarity", 5}},
                      Dict{{"id", "spirit_venom_lamp"}, {"rarity", 5}}},
                 [](Dict &d) { d["slots"].as_array().resize(BoundLanterns::SLOT_COUNT, Value("")); });
    g.state()["auto_skills"] = true;
    std::vector<std::string> lines;
    auto connection = g.combat_event().connect([&](const CombatEvent &e) {
        lines.push_back("  " + std::string(kind_of(e)) + " " + json::print_sorted(Value(to_json(e))).text);
    });
    g.begin_stage(1);
    lines.push_back(state_line(0, g));
    for (int step = 1; step <= ROLE_STEPS; ++step) {
        g.tick(1.0 / 30.0);
        lines.push_back(state_line(step, g));
    }
    return lines;
}

} // namespace

TEST(GoldenTrace, StageOneWithTwoRoleSpirits) {
    const std::vector<std::string> lines = play_roles();
    if (rewrite(ROLES_TRACE_PATH, lines))
        GTEST_SKIP() << "trace rewritten: " << ROLES_TRACE_PATH;
    compare_with(ROLES_TRACE_PATH, lines);
    // Both roles act in it.
    for (const char *role : {"\"role\":\"first_hit_hp_cut\"", "\"role\":\"normal_execute\""})
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [role](const std::string &l) {
            return l.rfind("  spirit_proc ", 0) == 0 && l.find(role) != std::string::npos;
        })) << role;
}
