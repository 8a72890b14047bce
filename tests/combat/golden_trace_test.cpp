// The golden trace: the combat catalogue's stage 1 played for a fixed number of steps from a fixed
// generator state, written as the sequence of combat events and one short state line per step, and
// compared line by line with the committed trace.
//
// When a rule change is meant to change the fight, rewrite the trace and review its diff:
//     scripts/rewrite-trace
// (it runs this test with DRAVIK_REWRITE_TRACE=1). Never edit the trace by hand.

#include "base/format.h"
#include "support/combat_content.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace test_support;

namespace {

constexpr int STEPS = 900;
const std::string TRACE_PATH = std::string(DRAVIK_FIXTURES) + "/combat/golden_trace.txt";

std::string state_line(int step, const GameState &g) {
    const CombatState &c = g.combat;
    std::string line = fill("%d %s/%s w%d x=%.3f q%d",
                            {step, std::string(text_of(c.phase())), std::string(text_of(c.encounter_phase())),
                             c.wave, c.hero_position.x, int64_t(g._spawn_queue.size())});
    for (const Enemy &e : c.enemies)
        line += fill(" %s@%.3f,%.3f:%.1f", {e.uid, e.position.x, e.position.y, e.hp});
    return line;
}

std::vector<std::string> play() {
    CombatGame cg;
    GameState &g = cg.g();
    std::vector<std::string> lines;
    auto connection = g.combat_event.connect([&](const std::string &kind, const Dict &payload) {
        lines.push_back("  " + kind + " " + json::print_sorted(Value(payload)).text);
    });
    g.begin_stage(1);
    lines.push_back(state_line(0, g));
    for (int step = 1; step <= STEPS; ++step) {
        g.tick(1.0 / 30.0);
        lines.push_back(state_line(step, g));
    }
    return lines;
}

} // namespace

TEST(GoldenTrace, StageOneFromAFixedGenerator) {
    const std::vector<std::string> lines = play();
    if (std::getenv("DRAVIK_REWRITE_TRACE")) {
        std::ofstream out(TRACE_PATH, std::ios::binary);
        for (const std::string &line : lines)
            out << line << "\n";
        GTEST_SKIP() << "trace rewritten: " << TRACE_PATH;
    }
    std::ifstream in(TRACE_PATH, std::ios::binary);
    ASSERT_TRUE(in) << "no committed trace at " << TRACE_PATH << "; run scripts/rewrite-trace";
    std::vector<std::string> expected;
    for (std::string line; std::getline(in, line);)
        expected.push_back(line);
    const size_t n = std::min(lines.size(), expected.size());
    for (size_t i = 0; i < n; ++i)
        ASSERT_EQ(lines[i], expected[i]) << "first difference at trace line " << i + 1;
    EXPECT_EQ(lines.size(), expected.size());
}

TEST(GoldenTrace, TheSameSeedPlaysTheSameFight) {
    EXPECT_EQ(play(), play());
}
