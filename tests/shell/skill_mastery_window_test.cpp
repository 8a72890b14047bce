// The mastery windows in the running game on the shipped content, headless: reached from the skills
// page's "Mastery" entry, the tree window as a system screen with its grade row, its board probed for
// lit and unlit links and the rims of the node states, LEVEL UP answering a refused tap, and the pages
// window with its pips and AWAKEN.

#include "game/game_state.h"
#include "game_run.h"
#include "screens/skills/skill_mastery_ui.h"
#include "skills/skill_mastery.h"
#include "ui/help_sheet.h"
#include "ui/ui_kit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace game_run;
namespace ui = skill_mastery_ui;

// Compares red, green and blue, each to within about 15 steps of 255, and ignores alpha. This
// leaves room for blending in the rendered picture.
bool near(Color a, Color b) {
    return std::abs(a.r - b.r) < 0.06f && std::abs(a.g - b.g) < 0.06f && std::abs(a.b - b.b) < 0.06f;
}

// A started hero past the entry's gate at promotion rank `rank`, every catalogue skill at rank
// `skill_rank` and the mastery record `record` (none when empty), on the skills page.
struct Mastery {
    Scratch data;
    GameRun run{data.str()};
    // Writes the whole state first and only then walks to the tree through the page's own buttons,
    // so the skills page and the tree open on the prepared hero.
    explicit Mastery(int64_t rank, int64_t skill_rank = 0, Dict record = {}) {
        create(run);
        SavedState &s = run.game().state();
        s["highest_stage"] = 40;
        Dict &promotion = s.rec_mut("promotion");
        promotion["rank"] = rank;
        // A revision already in the promotion record is kept; only a record without one is given
        // 0.
        if (!promotion.contains("revision"))
            promotion["revision"] = 0;
        // A skill rank of 0 leaves the ranks as the new character has them. The tests rely on the
        // difference: heroes with rank 20 can pay for nodes and awakenings, those left at 0 are
        // refused for want of points.
        if (skill_rank > 0)
            for (const Value &id : List{"skill_s01", "skill_s02", "skill_s03", "skill_s04", "skill_s05",
                                        "skill_s06", "skill_s07", "skill_s08", "skill_s09"})
                s.rec_mut("skill_ranks")[id.get_string()] = skill_rank;
        // With an empty record the key is not written at all, which lets a test check that a
        // refused purchase does not create it.
        if (!record.empty())
            s[skill_mastery::KEY] = std::move(record);
        run.screen().clear_page_signature();
        run.tap("Nav_SKILLS");
        run.frames(3);
        run.tap("SkillsMastery");
        run.frames(3);
    }
    std::string text(std::string_view name) {
        auto *l = run.find<Label>(name);
        return l ? l->text() : std::string("<none>");
    }
    std::string toast() {
        Label *t = run.screen().toast();
        return t && t->is_visible() ? t->text() : std::string();
    }
    // Node numbers start at 1. The result is null when no such tile is on the board, for instance
    // when another grade is shown.
    Control *tile(int64_t i) { return run.find(ui::NODE_PREFIX + std::to_string(i)); }
};

// The fire page starts at step 1, so a record without nodes is still not empty and does get saved.
// The nodes map a node number, written as a string, to its level.
Dict nodes_record(Dict nodes) {
    return Dict{{"version", 1}, {"revision", 1}, {"pages", Dict{{"fire", 1}}}, {"nodes", std::move(nodes)}};
}

} // namespace

// Promotion rank 0 is below what mastery asks for. The tree still opens and its grades can be
// leafed through, but every tile of the first grade is marked closed.
TEST(SkillMasteryWindow, ClosedMasteryNamesItsRankAndMutesTheBoard) {
    Mastery m(0);
    Control *window = m.run.find(ui::TREE_NAME);
    ASSERT_TRUE(window) << "the Mastery entry opens the tree";
    EXPECT_TRUE(m.run.screen().system_screen());
    EXPECT_EQ(m.text("MasteryOpensAt"), "Opens at Vanguard I.");
    EXPECT_EQ(m.text("MasteryGradeTitle"), "GRADE 1");
    auto *title = m.run.find<Label>("MasteryGradeTitle");
    // Gold is the colour that must not appear here: a closed grade's title has to be muted.
    EXPECT_FALSE(near(title->theme_color("font_color"), ui_kit::GOLD));
    EXPECT_TRUE(m.run.find<Button>("MasteryTreePrev")->disabled());
    EXPECT_FALSE(m.run.find<Button>("MasteryTreeNext")->disabled());
    for (int64_t i = 1; i <= 8; ++i)
        EXPECT_EQ(m.tile(i)->get_meta("node_state"), Value("closed")) << i;

    // "?" opens the help page, whose back returns to the tree.
    m.run.tap("SkillMasteryHelp");
    m.run.frames(1);
    EXPECT_TRUE(m.run.find(help_sheet::NAME));
    m.run.back();
    m.run.frames(1);
    EXPECT_TRUE(m.run.find(ui::TREE_NAME));

    // The last grade disables ">"; "<" goes back and the tree remembers the grade it showed.
    const int64_t last = skill_mastery::grades(m.run.game().data().get());
    // Starting on grade 1, it takes last - 1 taps to reach the last grade: with three grades, two
    // taps.
    for (int64_t g = 1; g < last; ++g)
        m.run.tap("MasteryTreeNext");
    EXPECT_EQ(m.text("MasteryGradeTitle"), "GRADE " + std::to_string(last));
    EXPECT_TRUE(m.run.find<Button>("MasteryTreeNext")->disabled());
    m.run.screen()._close_modal();
    m.run.frames(1);
    // The window was closed and is opened here without naming a grade, so the grade it showed must
    // be remembered outside the window itself.
    ui::show(m.run.screen());
    m.run.frames(1);
    EXPECT_EQ(m.text("MasteryGradeTitle"), "GRADE " + std::to_string(last));
}

TEST(SkillMasteryWindow, TheBoardLightsLearnedLinksAndRimsEachState) {
    // Nodes 1 and 4 learned; node 7, linked from 4, is open and selected; node 2 is open.
    Mastery m(9, 20, nodes_record(Dict{{"1", 1}, {"4", 1}}));
    ASSERT_TRUE(m.run.find(ui::TREE_NAME));
    EXPECT_EQ(m.text("MasteryGradeTitle"), "GRADE 1");
    EXPECT_FALSE(m.run.find("MasteryOpensAt"));
    m.run.tap(ui::NODE_PREFIX + std::string("7"));
    m.run.frames(3);
    ASSERT_TRUE(m.tile(7));
    // Searched for inside tile 4, because the caption's name carries no node number and a search
    // from the screen could find another tile's.
    auto *seal = dynamic_cast<Label *>(m.tile(4)->find("MasteryNodeCaption"));
    ASSERT_TRUE(seal);
    EXPECT_EQ(seal->text(), "REWARD SEAL");
    EXPECT_EQ(
        m.text("MasteryInfoTitle"),
        ui::node_caption(m.run.game().data().get(), *skill_mastery::node(m.run.game().data().get(), 7)));

    const Image shot = m.run.shot("skill_mastery_tree");
    ASSERT_GT(shot.width(), 0);
    // Between two tiles, one above the other: the gap under the upper one carries the link.
    auto gap_under = [&](int64_t upper) {
        // The sample is taken at the tile's middle, half of TILE_GAP below its bottom edge, so it
        // falls on the link and on neither tile.
        const Rect2 r = m.tile(upper)->global_rect();
        return shot.get_pixel(int(r.position.x + r.size.x / 2),
                              int(r.position.y + r.size.y + ui::TILE_GAP / 2));
    };
    // The link's colour follows the upper node. The one from 4 to 7 is lit because 4 is learned,
    // though 7 is not; the one below 7 stays unlit.
    const Color lit = gap_under(4), unlit = gap_under(7);
    EXPECT_TRUE(near(lit, ui::LINK_LIT)) << lit.r << " " << lit.g << " " << lit.b;
    EXPECT_TRUE(near(unlit, ui::LINK_UNLIT)) << unlit.r << " " << unlit.g << " " << unlit.b;

    auto rim = [&](int64_t i) {
        auto *disc = dynamic_cast<Control *>(m.tile(i)->find("MasteryNodeDisc"));
        const Rect2 r = disc->global_rect();
        // The rim is probed to the right of the centre, 2.5 pixels inside a radius that is half
        // the shorter side less 6. For a disc 72 pixels across that radius is 30 and the sample
        // lies 27.5 pixels from the centre.
        const float radius = std::min(r.size.x, r.size.y) * 0.5f - 6;
        return shot.get_pixel(int(r.position.x + r.size.x / 2 + radius - 2.5f),
                              int(r.position.y + r.size.y / 2));
    };
    // Node 7 is both open and selected, and the gold of the selection must win over the open rim.
    // Node 2 is open without being selected, so it shows the plain open colour.
    const struct {
        int64_t node;
        Color rim;
    } rims[] = {{7, ui_kit::GOLD}, {1, ui::RIM_LEARNED}, {2, ui::RIM_OPEN}};
    for (const auto &r : rims) {
        SCOPED_TRACE(r.node);
        const Color got = rim(r.node);
        EXPECT_TRUE(near(got, r.rim)) << got.r << " " << got.g << " " << got.b;
    }
}

// The hero meets the promotion rank but has no raised skills and no mastery record, so points are
// the one thing missing.
TEST(SkillMasteryWindow, LevelUpOnAnUnaffordableNodeToastsTheRefusal) {
    Mastery m(9);
    ASSERT_TRUE(m.run.find(ui::TREE_NAME));
    auto *level_up = m.run.find<Button>("MasteryLevelUp");
    ASSERT_TRUE(level_up);
    // The button stays enabled for a node that cannot be paid for, so that the tap can answer with
    // the reason. The info panel and the toast must give the same sentence.
    EXPECT_FALSE(level_up->disabled());
    const skill_mastery::Node *first = skill_mastery::node(m.run.game().data().get(), 1);
    ASSERT_TRUE(first);
    const std::string why = "Requires " + std::to_string(first->cost) + " Mastery points.";
    EXPECT_EQ(m.text("MasteryInfoReason"), why);
    m.run.tap("MasteryLevelUp");
    m.run.frames(1);
    EXPECT_EQ(m.toast(), why);
    EXPECT_TRUE(m.run.find(ui::TREE_NAME)) << "the tree opens again";
    // A refused tap must leave the saved state alone, down to not creating an empty record.
    EXPECT_FALSE(m.run.game().state().contains(skill_mastery::KEY));
}

// Node 7 is reachable because node 4 is learned. After the purchase the level is read from the
// state and the tile from the new tree, so both the saving and the redrawing are checked.
TEST(SkillMasteryWindow, LevelUpBuysAndTheTreeOpensAgainOnItsGradeAndSelection) {
    Mastery m(9, 20, nodes_record(Dict{{"1", 1}, {"4", 1}}));
    m.run.tap(ui::NODE_PREFIX + std::string("7"));
    m.run.frames(2);
    m.run.tap("MasteryLevelUp");
    m.run.frames(2);
    const ContentDB *db = m.run.game().data().get();
    EXPECT_EQ(skill_mastery::node_level(db, m.run.game().state(), 7), 1);
    EXPECT_EQ(m.toast(), "Mastery node · Lv.1");
    ASSERT_TRUE(m.run.find(ui::TREE_NAME));
    EXPECT_EQ(m.text("MasteryGradeTitle"), "GRADE 1");
    // The info panel still describes node 7, so the selection has to outlive the rebuilding of the
    // window.
    EXPECT_EQ(m.text("MasteryInfoTitle"), ui::node_caption(db, *skill_mastery::node(db, 7)));
    EXPECT_EQ(m.tile(7)->get_meta("node_state"), Value("learned"));
}

TEST(SkillMasteryWindow, ThePagesWindowShowsPipsDamageAndAwaken) {
    Mastery m(9, 20, nodes_record(Dict{}));
    m.run.tap("SkillMasteryPages");
    m.run.frames(3);
    ASSERT_TRUE(m.run.find(ui::PAGES_NAME));
    const int64_t points = skill_mastery::points_available(m.run.game().data().get(), m.run.game().state());
    EXPECT_EQ(m.text("MasteryPagesPoints"), "POINTS  " + std::to_string(points));
    auto *fire = m.run.find("MasteryPage_fire");
    ASSERT_TRUE(fire);
    auto *awaken = dynamic_cast<Button *>(fire->find("MasteryAwaken_fire"));
    ASSERT_TRUE(awaken);
    EXPECT_FALSE(awaken->disabled());
    EXPECT_EQ(dynamic_cast<Label *>(awaken->find("MasteryAwakenCaption"))->text(), "AWAKEN");
    // Awakenings are indexed from 0 and a page's step counts those already done. Fire is at step
    // 1, so its next awakening, the second, is entry 1.
    const skill_mastery::Pages &pages = skill_mastery::doc(m.run.game().data().get());
    EXPECT_EQ(dynamic_cast<Label *>(awaken->find("MasteryAwakenCost"))->text(),
              std::to_string(pages.awakenings[1].cost) + " pts");

    auto *pips = dynamic_cast<Control *>(fire->find("MasteryPips_fire"));
    ASSERT_TRUE(pips);
    const Image shot = m.run.shot("skill_mastery_pages");
    const Rect2 r = pips->global_rect();
    // The first pip is filled in the page's colour, the second is not.
    const Color first = shot.get_pixel(int(r.position.x + 14), int(r.position.y + 12));
    const Color second = shot.get_pixel(int(r.position.x + 42), int(r.position.y + 12));
    EXPECT_TRUE(near(first, ui::element_color("fire")));
    EXPECT_FALSE(near(second, ui::element_color("fire")));

    m.run.tap("MasteryAwaken_fire");
    m.run.frames(2);
    // The purchase moves fire from step 1 to step 2, and the toast names the step reached, not the
    // one paid from.
    EXPECT_EQ(skill_mastery::step(m.run.game().data().get(), m.run.game().state(), "fire"), 2);
    EXPECT_EQ(m.toast(), "Fire mastery · Awakening 2");
    EXPECT_TRUE(m.run.find(ui::PAGES_NAME));
}

TEST(SkillMasteryWindow, AFamilyNodeShowsTheFactorItsFamilyReaches) {
    const ContentDB *db = nullptr;
    // Each pass builds its own hero and run, so the content pointer is fetched again inside the
    // loop.
    for (bool learned : {false, true}) {
        SCOPED_TRACE(learned);
        // Node 5 of grade 1 awakens family 1, as node 21 of grade 3 does: either brings it to step 1.
        // Unlearned, node 5 shows the step it would add; learned, the step it gave.
        Mastery m(9, 20, nodes_record(learned ? Dict{{"5", 1}} : Dict{{"21", 1}}));
        db = m.run.game().data().get();
        m.run.tap(ui::NODE_PREFIX + std::string("5"));
        m.run.frames(2);
        ASSERT_TRUE(m.run.find("MasteryFamilyRow"));
        // With node 5 learned, the family is at step 1 and that factor is shown. With node 21
        // learned instead, the family is at step 1 already, so node 5 would bring it to step 2 and
        // the factor of step 2 is shown.
        const double factor = skill_mastery::step_damage(db, learned ? 1 : 2);
        EXPECT_EQ(m.text("MasteryFamilyFactor"), "x" + ui::factor_text(factor));
        for (const std::string &id : skill_mastery::tree(db).family("1")->skills)
            EXPECT_TRUE(m.run.find("MasteryFamilySkill_" + id)) << id;
    }
}

// Water is at step 5, its last, while fire has no entry and so counts as step 0; its next cost is
// therefore entry 0 of the awakenings.
TEST(SkillMasteryWindow, AwakenExplainsARefusalAndAFullPageSaysSo) {
    const Dict record{{"version", 1}, {"revision", 1}, {"pages", Dict{{"water", 5}}}};
    Mastery m(9, 0, record);
    m.run.tap("SkillMasteryPages");
    m.run.frames(2);
    auto *fire = dynamic_cast<Button *>(m.run.find("MasteryAwaken_fire"));
    ASSERT_TRUE(fire);
    // Unlike LEVEL UP in the tree, an awakening that cannot be paid for has its button disabled,
    // and the reason is given in the tooltip.
    EXPECT_TRUE(fire->disabled());
    const int64_t cost = skill_mastery::doc(m.run.game().data().get()).awakenings[0].cost;
    EXPECT_EQ(fire->tooltip, "Requires " + std::to_string(cost) + " Mastery points.");
    auto *water = m.run.find("MasteryPage_water");
    ASSERT_TRUE(water);
    // A full page has no button at all, not a disabled one; the label of the last awakening takes
    // its place.
    EXPECT_FALSE(water->find("MasteryAwaken_water"));
    auto *full = dynamic_cast<Label *>(water->find("MasteryPageFull"));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->text(),
              "Fully awakened · " + skill_mastery::doc(m.run.game().data().get()).awakenings.back().label);
}

TEST(SkillMasteryWindow, StepLabelsGiveTheMultipliers) {
    EXPECT_EQ(ui::label_multiplier("Ember ×1.5"), "×1.5");
    // Only the first number with its sign is taken: the name before it and the strikes after it
    // are dropped. A label with no multiplier comes back whole, as "Blaze" does.
    EXPECT_EQ(ui::label_multiplier("Ember ×1.5 × 2 strikes"), "×1.5");
    EXPECT_EQ(ui::label_multiplier("Blaze"), "Blaze");
    EXPECT_EQ(ui::factor_text(2.0), "2");
    // Factors are shown to one decimal, and a whole number loses its decimal part. The half in
    // 1.25 goes up to 1.3; formatting it with a plain "%.1f" commonly gives 1.2, since 1.25 is
    // exact in binary and ties go to the even digit.
    EXPECT_EQ(ui::factor_text(1.25), "1.3");
}
