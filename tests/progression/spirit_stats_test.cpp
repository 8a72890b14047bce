// The spirits' stat columns: the column lookup and its fallbacks, one spirit's percent with its form
// gates, level rows and the partner slot, and the hero recalculated with Legendary spirits slotted.
#include "combat/game_fight.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "spirits/bound_lanterns.h"
#include "spirits/spirit_stats.h"
#include "support/combat_content.h"
#include "support/game_content.h"
#include "support/spirit_party.h"

#include <gtest/gtest.h>

using namespace test_support;

namespace {

namespace ss = spirit_stats;

// Columns [0,0], [1,0], [3,0], [4,0], [4,3]; two level rows whose cells are 10·(column + 1) and
// 100·(column + 1).
ss::Table small_table() {
    ss::Table t;
    t.columns = {{0, 0}, {1, 0}, {3, 0}, {4, 0}, {4, 3}};
    for (double scale : {10.0, 100.0}) {
        std::vector<double> row;
        for (size_t c = 0; c < t.columns.size(); ++c)
            row.push_back(scale * double(c + 1));
        t.attack_hp.push_back(row);
        t.gold_exp.push_back(row);
    }
    t.abilities["spirit_x"] = {{"attack", 1.0}, {"gold", 2.0}, {"xp", 1.0}};
    return t;
}

Dict spirit(int64_t level) {
    return Dict{{"id", "spirit_x"}, {"normal_level", level}};
}

} // namespace

TEST(SpiritStatColumns, TheLookupTakesTheExactPairElseTheLastColumnOfAFormNotAbove) {
    const ss::Table t = small_table();
    struct Case {
        int64_t form, step;
        size_t column;
    };
    const Case cases[] = {{4, 0, 3}, {4, 3, 4}, {4, 2, 4}, {2, 0, 1}, {7, 0, 4}, {0, 5, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(ss::column(t, c.form, c.step), c.column) << c.form << ":" << c.step;
    ss::Table high = t;
    high.columns = {{3, 0}, {4, 0}};
    EXPECT_EQ(ss::column(high, 1, 0), 0u);
}

TEST(SpiritStatColumns, APercentFollowsTheFormGatesTheLevelRowAndThePartnerSlot) {
    const ss::Table t = small_table();
    // A Great spirit gives attack but no gold or XP; an Epic one all three; a preview shows them all.
    EXPECT_DOUBLE_EQ(ss::percent(t, spirit(0), "attack", false, 0.0, 1, 0), 20.0 / 20.0);
    EXPECT_DOUBLE_EQ(ss::percent(t, spirit(0), "gold", false, 0.0, 1, 0), 0.0);
    EXPECT_DOUBLE_EQ(ss::percent(t, spirit(0), "gold", false, 0.0, 1, 0, true), 20.0 * 2.0 / 20.0);
    // Form 2 has no column of its own: it reads the Great one.
    EXPECT_DOUBLE_EQ(ss::percent(t, spirit(0), "gold", false, 0.0, 2, 0), 20.0 * 2.0 / 20.0);
    EXPECT_DOUBLE_EQ(ss::percent(t, spirit(0), "xp", false, 0.0, 2, 0), 0.0);
    EXPECT_DOUBLE_EQ(ss::percent(t, spirit(0), "xp", false, 0.0, 3, 0), 30.0 / 20.0);
    // A stat the spirit lacks, or an unknown spirit, gives nothing.
    EXPECT_DOUBLE_EQ(ss::percent(t, spirit(0), "health", false, 0.0, 3, 0), 0.0);
    EXPECT_DOUBLE_EQ(ss::percent(t, Dict{{"id", "spirit_y"}}, "attack", false, 0.0, 3, 0), 0.0);
    // A level past the table reads its last row; the partner slot and a bond raise the value.
    EXPECT_DOUBLE_EQ(ss::percent(t, spirit(99), "attack", false, 0.0, 4, 3), 500.0 / 20.0);
    EXPECT_DOUBLE_EQ(ss::percent(t, spirit(1), "attack", true, 0.2, 4, 3), 500.0 / 20.0 * 1.1 * 1.2);
}

TEST(SpiritStatColumns, TheShippedFileLoadsAndABadCellOrAnUnknownSpiritIsNamed) {
    static PackFileSystem shipped(DRAVIK_PACK_DIR);
    const ContentDB db(shipped);
    ASSERT_TRUE(db.errors.empty());
    const ss::Table &t = ss::doc(&db);
    EXPECT_GE(t.columns.size(), 20u);
    EXPECT_EQ(t.attack_hp.size(), 601u);
    EXPECT_EQ(t.gold_exp.size(), 601u);
    EXPECT_DOUBLE_EQ(t.divisor, 20.0);
    EXPECT_DOUBLE_EQ(t.partner_effect, 1.1);

    Dict doc = json::parse_object(*shipped.read_text(ss::PATH)).value.as_object();
    doc["abilities"].as_object()["spirit_nobody"] = Dict{{"attack", 1}};
    doc["gold_exp"].as_array()[5].as_array()[1] = -3;
    fixture::Root root;
    root.doc(std::string(ss::PATH)) = doc;
    root.doc(std::string(bound_lanterns::DATA_PATH)) =
        json::parse_object(*shipped.read_text(bound_lanterns::DATA_PATH)).value.as_object();
    root.write();
    std::vector<std::string> errors;
    const std::shared_ptr<const void> loaded = ss::load(root.pack(), errors);
    const std::string path(ss::PATH);
    EXPECT_NE(std::find(errors.begin(), errors.end(),
                        path + ": abilities.spirit_nobody: not a spirit of the catalogue"),
              errors.end());
    EXPECT_NE(std::find(errors.begin(), errors.end(), path + ": gold_exp[5][1]: not a number from 0 to 1e9"),
              errors.end());
    // A bad file gives no bonus at all.
    EXPECT_TRUE(content_document::of<ss::Table>(loaded.get()).columns.empty());
}

namespace {
void stat_content(fixture::Root &root) {
    spirit_party_content(root);
    root.files[std::string(ss::PATH)] = shipped_document(std::string(ss::PATH).c_str());
}
} // namespace

TEST(SpiritStatColumns, ALegendaryPartyRaisesTheHerosFourStatsAndNoSpiritLeavesThemAlone) {
    CombatGame cg(stat_content);
    GameState &g = cg.g();
    g.recalculate();
    const HeroStats plain = g.fight().fight_stats();
    EXPECT_TRUE(plain.spirit_stats.empty());
    // Slotted but empty: still nothing.
    bind_spirits(g, List{}, [](Dict &d) { d["slots"] = List{"", "", ""}; });
    g.recalculate();
    EXPECT_TRUE(g.fight().fight_stats().spirit_stats.empty());
    EXPECT_DOUBLE_EQ(g.fight().fight_stats().attack, plain.attack);

    bind_spirits(g,
                 List{Dict{{"id", "spirit_gold_firefly"}, {"rarity", 5}},
                      Dict{{"id", "spirit_sage_candle"}, {"rarity", 5}}},
                 [](Dict &d) { d["slots"].as_array().resize(BoundLanterns::SLOT_COUNT, Value("")); });
    g.recalculate();
    const HeroStats &hero = g.fight().fight_stats();
    for (const char *stat : {"attack", "health", "gold", "xp"})
        EXPECT_GT(json::num(hero.spirit_stats, stat), 0.0) << stat;
    const ss::Totals t = ss::totals(g.part<BoundLanterns>(), g.state());
    EXPECT_DOUBLE_EQ(json::num(hero.spirit_stats, "attack"), t.attack);
    EXPECT_NEAR(hero.attack, plain.attack * (1.0 + t.attack / 100.0), 1e-9 * hero.attack);
    EXPECT_NEAR(hero.inscription_gold, plain.inscription_gold + t.gold / 100.0, 1e-12);
    EXPECT_GT(hero.health, plain.health);

    // A slotted spirit grown in place is summed again at the next recalculation.
    const std::string uid(json::list(json::rec(g.state(), "bound_lanterns"), "slots")[0].as_string());
    const double attack = json::num(hero.spirit_stats, "attack");
    json::rec_mut(g.state(), "bound_lanterns")["instances"].as_object()[uid].as_object()["normal_level"] = 10;
    g.recalculate();
    EXPECT_GT(json::num(g.fight().fight_stats().spirit_stats, "attack"), attack);
    EXPECT_DOUBLE_EQ(json::num(g.fight().fight_stats().spirit_stats, "attack"),
                     ss::totals(g.part<BoundLanterns>(), g.state()).attack);
}
