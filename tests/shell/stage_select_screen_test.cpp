// The stage map and the stage efficiency sheet in the running game, headless: opened from the
// battle page's controls, refused in a boss fight, paged, its cards' states and actions, the stage
// detail, the parked window, the efficiency window over saved cycles and the bar's caption, with
// shots probed where a picture is the point.

#include "base/big_number.h"
#include "base/format.h"
#include "combat/acc_dodge_pct.h"
#include "combat/combat_state.h"
#include "combat/game_fight.h"
#include "engine/containers.h"
#include "engine/input.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game/hero_stat_record.h"
#include "game_run.h"
#include "screens/trials/stage_efficiency_ui.h"
#include "screens/trials/stage_select_ui.h"
#include "shell/atlas_main.h"
#include "trials/stage_preview.h"
#include "ui/element_matchup_ui.h"
#include "ui/window_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace game_run;
namespace ss = stage_select_ui;
namespace se = stage_efficiency_ui;

// Compares red, green and blue as bytes and ignores alpha. The tolerance holds per channel and
// includes its limit: with 12, a wanted red of 0x8a (138) accepts 126 to 150.
bool close_to(Color got, Color want, int tolerance) {
    auto d = [&](float a, float b) {
        return std::abs(int(Color::to_byte(a)) - int(Color::to_byte(b))) <= tolerance;
    };
    return d(got.r, want.r) && d(got.g, want.g) && d(got.b, want.b);
}

// Some pixel of `r` in the colour `c`.
bool lit(const Image &image, const Rect2 &r, Color c, int tolerance = 12) {
    // Steps by one from the rectangle's own, possibly fractional, corner and truncates to a pixel:
    // a top of 10.5 and a height of 3 read rows 10, 11 and 12. The bottom and right edges are
    // excluded, so an empty rectangle is never lit.
    for (float y = r.top(); y < r.bottom(); y += 1)
        for (float x = r.left(); x < r.right(); x += 1)
            if (close_to(image.get_pixel(int(x), int(y)), c, tolerance))
                return true;
    return false;
}

// Some pixel of `r` away from the colour `ground`: something is drawn there.
bool drawn(const Image &image, const Rect2 &r, Color ground) {
    // One channel more than 40 steps from the ground is enough to count. An empty rectangle gives
    // false, so a control without a size fails a check that expects a picture.
    for (float y = r.top(); y < r.bottom(); y += 1)
        for (float x = r.left(); x < r.right(); x += 1)
            if (!close_to(image.get_pixel(int(x), int(y)), ground, 40))
                return true;
    return false;
}

// A dynamic_cast of null gives null, so an absent node and a node that is no label both return the
// placeholder. The comparison then fails with readable text instead of crashing.
std::string text_of(Node *node) {
    auto *label = dynamic_cast<Label *>(node);
    return label ? label->text() : "<no label>";
}

// Keeps the order in which find_all returns the nodes, and callers compare the whole vector, so
// order and count matter as well as text. A match that is no label still takes a place, as the
// placeholder; a null root gives an empty vector.
std::vector<std::string> texts_named(Node *root, std::string_view name) {
    std::vector<std::string> out;
    if (root)
        for (Node *n : root->find_all(name))
            out.push_back(text_of(n));
    return out;
}

std::string meta_text(const Node *node, std::string_view key) {
    const Value v = node ? node->get_meta(key) : Value();
    return v.is_string() ? std::string(v.as_string()) : "<none>";
}

// Returns -1 for a null node or a value that is no number, so it suits figures that cannot be -1
// themselves.
double meta_number(const Node *node, std::string_view key) {
    return node ? json::number_of(node->get_meta(key)).value_or(-1.0) : -1.0;
}

// A null node, a value that is no bool and a stored false all give false. Expecting true therefore
// proves that the flag was set, while expecting false would not prove that it was stored.
bool meta_flag(const Node *node, std::string_view key) {
    const Value v = node ? node->get_meta(key) : Value();
    return v.is_bool() && v.as_bool();
}

// Some label under `root` reads `text`.
bool shows_text(Node *root, std::string_view text) {
    if (!root)
        return false;
    // The whole text has to match, not a part of it, so a caption that gains a prefix or a number
    // is no longer found.
    for (Node *n : root->find_all("*"))
        if (auto *label = dynamic_cast<Label *>(n); label && label->text() == text)
            return true;
    return false;
}

// Ash Iron is fixed at 0, which the sheet test relies on when it expects no iron row. The build
// hash is the same for all samples, so they differ just in stage, time, gold and xp.
Dict cycle_sample(int64_t stage, double seconds, double gold, double xp) {
    return Dict{{"stage", stage}, {"seconds", seconds}, {"gold", gold},
                {"ash_iron", 0},  {"xp", xp},           {"build_hash", "b"}};
}

// A character that has cleared stage 12 and fights on stage 10.
struct Map {
    // The order of these members matters: run is built from the scratch path and the clock's
    // address, so both must be declared before it. Destruction goes the other way, so the game is
    // gone before the clock and the directory it uses.
    Scratch data;
    ManualClock clock;
    GameRun run{data.str(), DRAVIK_PACK_DIR, nullptr, &clock};
    Map() {
        create(run);
        // The best clear and the list of first clears are set to agree, both ending at 12, and
        // before begin_stage is asked for stage 10. Stage 13 is then the next one open and 14 the
        // first locked, which the card states depend on.
        game().state()["highest_stage"] = 12;
        List clears;
        for (int n = 1; n <= 12; ++n)
            clears.emplace_back(n);
        game().state()["first_clears"] = clears;
        const Dict begun = game().begin_stage(10);
        // EXPECT, because the ASSERT macros return from the function and cannot be used in a
        // constructor. A refused stage is recorded with the game's message, and the setup carries
        // on.
        EXPECT_TRUE(json::flag(begun, "ok")) << json::text(begun, "message");
        run.frames(2);
        // Stage 10 opens a story scene; these tests are about the map.
        run.screen()._finish_story_scene("skipped");
        run.frames(1);
    }
    // The cast to a reference throws std::bad_cast if the running screen is not an AtlasMain, so
    // no test goes on with the wrong screen.
    AtlasMain &screen() { return dynamic_cast<AtlasMain &>(run.screen()); }
    GameState &game() { return run.game(); }
    const ContentDB &db() { return *game().data(); }
    // Null when the stage's card is not in the tree, for instance while another region is shown;
    // the pager test uses this to see that the cards were replaced.
    Node *card(int number) { return run.find("StageRow" + std::to_string(number)); }
    // Names such as StageAction and StageGuardian repeat on the cards, so the search starts at one
    // card instead of the whole screen. Null if the card is absent or the node found is no
    // Control.
    Control *in(int number, std::string_view name) {
        Node *c = card(number);
        return c ? dynamic_cast<Control *>(c->find(name)) : nullptr;
    }
    void open_list() {
        screen()._show_stages();
        run.frames(2);
    }
    // A press at the middle of a control, as the finger gives it.
    void touch(Control &c) {
        // Sends real pointer events to the centre, so what lies there decides who receives the
        // tap: a control at (20, 40) sized 100 by 30 is touched at (70, 55). Tests of what a tap
        // reaches need this and not press().
        const Rect2 r = c.global_rect();
        const Vec2 at = r.position + r.size * 0.5f;
        run.input().pointer_down(at);
        run.input().pointer_up(at);
        run.frames(2);
    }
    void press(Button &b) {
        // Drives the button directly, whatever its place on the screen. The press may rebuild the
        // window that owns the button, so look the button up again afterwards, as the pager test
        // does, before using it further.
        b.press();
        b.release();
        run.frames(2);
    }
};

TEST(StageSelectScreen, TheStageMapButtonOpensTheListAndABossFightRefusesIt) {
    Map m;
    m.run.tap("StageMapButton");
    m.run.frames(2);
    ASSERT_TRUE(m.run.find("StageSelect")) << "the battle page's map button opens the list";
    EXPECT_EQ(m.screen().modal_title_text()->text(), "SELECT REGION");
    EXPECT_TRUE(m.card(10));
    // The list has to be closed first, or the check below for no overlay would find this window
    // and not the result of the refused call.
    m.screen()._close_modal();
    m.run.frames(1);

    // Just the mode is changed; no boss fight is started. That is enough for _show_stages to
    // refuse, and switching the same fight to Dungeon shows that the refusal belongs to the boss
    // mode and not to special fights in general.
    m.game().combat().mode = FightMode::Boss;
    m.screen()._show_stages();
    m.run.frames(1);
    EXPECT_FALSE(m.screen().overlay()) << "no list in a boss fight";
    EXPECT_EQ(m.screen().toast()->text(), "Finish this fight to choose another stage.");
    m.game().combat().mode = FightMode::Dungeon;
    m.open_list();
    EXPECT_TRUE(m.run.find("StageSelect")) << "a dungeon fight keeps the list";
}

TEST(StageSelectScreen, CardsShowHereMoveAndLockedByTheBestClear) {
    Map m;
    m.open_list();
    // The cases sit on the borders of the fixture: 10 is being fought, 12 is the best clear, 13
    // the next stage after it, 14 the first locked one, and 1 and 20 are the ends of the region.
    const struct {
        int number;
        const char *state;
        bool disabled;
        const char *caption;
    } cases[] = {{1, "move", false, "MOVE"},  {10, "here", true, "HERE"},     {12, "move", false, "MOVE"},
                 {13, "move", false, "MOVE"}, {14, "locked", true, "LOCKED"}, {20, "locked", true, "LOCKED"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        Node *row = m.card(c.number);
        ASSERT_TRUE(row);
        EXPECT_EQ(meta_text(row, "card_state"), c.state);
        auto *action = dynamic_cast<Button *>(m.in(c.number, "StageAction"));
        ASSERT_TRUE(action);
        EXPECT_EQ(action->disabled(), c.disabled);
        // The accessible name does not follow the caption on a locked card: stage 14 shows LOCKED
        // but is named MOVE, and its disabled state tells that it cannot be used.
        EXPECT_EQ(action->accessible_name, c.number == 10 ? "HERE" : "MOVE");
        EXPECT_EQ(text_of(action->find("ActionCaption")), c.caption);
        Control *tile = m.in(c.number, "StageGuardian");
        ASSERT_TRUE(tile);
        // Compares two truths, so it works in both directions: a locked tile must be dimmed below
        // half, and an open or current one must not be.
        EXPECT_EQ(tile->modulate().r < 0.5f, std::string(c.state) == "locked")
            << "locked guardians are greyed";
        EXPECT_EQ(text_of(tile->find("CornerBadge")), std::to_string(c.number));
    }
    // Every shipped stage ends with a terminal guardian (a leader, a boss), which wears the red rim.
    EXPECT_TRUE(meta_flag(m.in(10, "StageGuardian"), "boss_rim"));
    EXPECT_TRUE(meta_flag(m.in(1, "StageGuardian"), "boss_rim"));
    // One card per stage of the region, in number order.
    std::vector<std::string> order;
    for (Node *n : m.run.find("StageList")->children())
        order.push_back(n->name());
    ASSERT_EQ(order.size(), 20u);
    EXPECT_EQ(order.front(), "StageRow1");
    EXPECT_EQ(order.back(), "StageRow20");
}

TEST(StageSelectScreen, ChipsShowTheWaveSizeAndEveryListedDropWithItsRate) {
    Map m;
    m.open_list();
    // One open card, the current one and a locked one: the chips are expected whatever the card's
    // state.
    for (int number : {1, 10, 14}) {
        SCOPED_TRACE(number);
        // The expected texts are built from the same preview data the game's content gives, so a
        // change of balance in the content does not break the test, while a chip that shows
        // something else does.
        const Dict preview =
            stage_preview::for_stage(m.db(), number, m.game().stage_equipment_drop_preview(number));
        EXPECT_EQ(text_of(m.in(number, "WaveCount")),
                  fill("×%d", {json::whole(preview, "enemies_per_wave")}));
        EXPECT_EQ(m.in(number, "StageWaveChip")->tooltip, fill("%d waves", {json::whole(preview, "waves")}));
        std::vector<std::string> want;
        // Drops that listed() rejects get no chip. A drop with a rarity has its grade put before
        // the rate, so grade 2 reads "G2" and then the rate; one without a rarity shows the rate
        // alone.
        for (const Value &v : json::list(preview, "drops"))
            if (ss::listed(v.as_object()))
                want.push_back(json::text(v.as_object(), "rarity").empty()
                                   ? ss::rate_text(ss::rate_of(v.as_object()))
                                   : fill("G%d %s", {json::whole(v.as_object(), "grade"),
                                                     ss::rate_text(ss::rate_of(v.as_object()))}));
        // Without this, a stage with no listed drops would compare two empty vectors and pass
        // without testing a chip.
        EXPECT_FALSE(want.empty());
        EXPECT_EQ(texts_named(m.in(number, "StageRowChips"), "DropRate"), want);
    }
}

TEST(StageSelectScreen, MoveStartsThatStageAndShowsTheFight) {
    Map m;
    m.open_list();
    auto *move = dynamic_cast<Button *>(m.in(12, "StageAction"));
    ASSERT_TRUE(move);
    m.press(*move);
    EXPECT_EQ(m.game().combat().stage, 12);
    EXPECT_FALSE(m.screen().overlay()) << "the window closes";
    EXPECT_EQ(m.screen().page_index(), HostRoutes::ROUTE_BATTLE);
    // Read after the move, so the increase over the next ten frames belongs to the fight on stage
    // 12 and not to the one on stage 10.
    const double before = m.game().combat().elapsed;
    m.run.frames(10);
    EXPECT_GT(m.game().combat().elapsed, before) << "the new fight runs";

    // A number past the content's stages is refused before the game is asked.
    m.screen()._select_stage(m.db().max_stage() + 1);
    EXPECT_EQ(m.game().combat().stage, 12);
    EXPECT_EQ(m.screen().toast()->text(), "This stage is still locked.");
    // A locked stage is the game's own refusal, toasted.
    m.screen()._select_stage(30);
    EXPECT_EQ(m.game().combat().stage, 12);
    EXPECT_EQ(m.screen().toast()->text(), "This stage is still locked.");
}

TEST(StageSelectScreen, PagerWalksTheRegionsAndRebuildsTheCards) {
    Map m;
    m.open_list();
    auto *prev = m.run.find<Button>("StageRegionPrev");
    auto *next = m.run.find<Button>("StageRegionNext");
    ASSERT_TRUE(prev && next);
    EXPECT_TRUE(prev->disabled()) << "nothing before the first region";
    EXPECT_FALSE(next->disabled());
    EXPECT_EQ(text_of(m.run.find("StageRegionTitle")), json::text(m.db().region("region_01"), "name_en"));
    m.press(*next);
    // Stage 21 is the first of the second region. Finding it while card 1 is gone shows that the
    // list holds one region at a time and does not append the next.
    EXPECT_TRUE(m.card(21));
    EXPECT_FALSE(m.card(1));
    EXPECT_EQ(text_of(m.run.find("StageRegionTitle")), json::text(m.db().region("region_02"), "name_en"));
    EXPECT_FALSE(m.run.find<Button>("StageRegionPrev")->disabled());
    m.press(*m.run.find<Button>("StageRegionPrev"));
    EXPECT_TRUE(m.card(1));

    // The horizon's region is the last: "›" is off there.
    ss::show(m.screen(), ss::region_of_stage(m.db(), m.db().max_stage()));
    m.run.frames(2);
    EXPECT_TRUE(m.run.find<Button>("StageRegionNext")->disabled());
    EXPECT_FALSE(m.run.find<Button>("StageRegionPrev")->disabled());
    // A region that carries no stage opens nothing.
    m.screen()._close_modal();
    // The window was closed just before, so an overlay here could come from this call alone.
    ss::show(m.screen(), "region_rime");
    m.run.frames(1);
    EXPECT_FALSE(m.screen().overlay());
}

TEST(StageSelectScreen, TheRegionsElementsShowAsPills) {
    Map m;
    m.open_list();
    // The first region's foes are earth; its counters come from the element rules.
    Control *foe = m.run.find("RegionElementFoe");
    ASSERT_TRUE(foe);
    EXPECT_EQ(meta_text(foe, "element"), "earth");
    EXPECT_EQ(text_of(foe->find("PillText")), "Foes");
    for (const char *name : {"RegionElementStrong", "RegionElementWeak"}) {
        SCOPED_TRACE(name);
        Control *pill = m.run.find(name);
        ASSERT_TRUE(pill);
        // Just the multiplier sign is looked for, so the pills must carry a factor but its size
        // may change with the element rules.
        EXPECT_NE(text_of(pill->find("PillText")).find("×"), std::string::npos);
    }
}

TEST(StageSelectScreen, TappingACardOpensItsDetailWhoseBackReturnsToTheList) {
    Map m;
    m.open_list();
    // The title is a part of the card with no action of its own here; a tap on the card's
    // StageAction button would start the stage instead.
    Control *title = m.in(1, "StageRowTitle");
    ASSERT_TRUE(title);
    m.touch(*title);
    ASSERT_TRUE(m.run.find("StageDropInfo")) << "a tap on the card opens its detail";
    EXPECT_EQ(m.screen().modal_title_text()->text(),
              fill("%d · %s", {1, json::text(*m.db().stage(1), "name_en")}));
    m.run.back();
    m.run.frames(2);
    EXPECT_TRUE(m.run.find("StageSelect")) << "back returns to the list";
}

TEST(StageSelectScreen, ASoulSplinterChipOpensItsInspectionWhoseBackReturnsToTheList) {
    Map m;
    m.open_list();
    Control *chip = m.in(1, "StageDrop_soul_splinter");
    ASSERT_TRUE(chip);
    // The chip lies inside a card that opens the stage detail when tapped, so this checks that the
    // chip takes the touch and the card does not act on it as well.
    m.touch(*chip);
    ASSERT_TRUE(m.run.find("RewardInfoWindow")) << "the chip inspects the reward, not the stage";
    EXPECT_FALSE(m.run.find("StageDropInfo"));
    m.run.back();
    m.run.frames(2);
    EXPECT_TRUE(m.run.find("StageSelect"));
}

TEST(StageSelectScreen, DetailShowsRewardsFoeStatsWavesAndDrops) {
    Map m;
    m.screen()._show_stage_drop_info(10);
    m.run.frames(2);
    ASSERT_TRUE(m.run.find("StageDropInfo"));
    const Dict preview = stage_preview::for_stage(m.db(), 10, m.game().stage_equipment_drop_preview(10));
    // Stage 10 has many waves; the window still fits the screen.
    ASSERT_GT(json::list(preview, "wave_counts").size(), 6u);
    const Rect2 panel = m.screen().modal_panel()->global_rect();
    EXPECT_LE(panel.right(), m.run.app().tree().platform().view_size().x + 0.5f);
    EXPECT_GE(panel.left(), -0.5f);
    const Dict &per_kill = json::rec(preview, "per_kill");
    EXPECT_EQ(text_of(m.run.find("StageKillGold")->find("Value")),
              window_kit::fmt_num(json::num(per_kill, "gold")));
    EXPECT_EQ(text_of(m.run.find("StageKillXp")->find("Value")),
              window_kit::fmt_num(json::num(per_kill, "xp")));

    // The figures pair crosswise: the foe's dodge stands against the hero's accuracy and gives the
    // hit chance, and the foe's accuracy stands against the hero's dodge. The foe's side comes
    // from GameFight, so the window must agree with the fight's own rules.
    const HeroStats stats = m.game().hero_stats();
    const double evasion = GameFight::stage_evasion(10, false, false);
    const double accuracy = GameFight::stage_accuracy(10, false);
    EXPECT_EQ(text_of(m.run.find("StageFoeDodge")), "Foe Dodge " + ss::rating_text(evasion));
    EXPECT_EQ(text_of(m.run.find("StageFoeAccuracy")), "Foe Accuracy " + ss::rating_text(accuracy));
    EXPECT_EQ(text_of(m.run.find("StageFoeDodgeHero")),
              "Hit " + ss::chance_text(acc_dodge_pct::hit_at(stats.accuracy, 10)));
    EXPECT_EQ(text_of(m.run.find("StageFoeAccuracyHero")),
              "Dodge " + ss::chance_text(acc_dodge_pct::dodge_at(stats.dodge, 10)));
    Node *grid = m.run.find("StageFoeGrid");
    // The labels show formatted text; the grid's metadata carries the numbers behind it, so these
    // two checks catch a difference that formatting could hide.
    EXPECT_DOUBLE_EQ(meta_number(grid, "foe_accuracy"), accuracy);
    EXPECT_DOUBLE_EQ(meta_number(grid, "hit"), acc_dodge_pct::hit_at(stats.accuracy, 10));

    Node *waves = m.run.find("StageWaves");
    EXPECT_EQ(text_of(waves->find("SectionNote")), std::to_string(json::whole(preview, "waves")));
    std::vector<std::string> counts;
    for (const Value &c : json::list(preview, "wave_counts"))
        counts.push_back(fill("×%d", {json::whole(c)}));
    EXPECT_EQ(texts_named(waves, "WaveCount"), counts);

    std::vector<std::string> amounts;
    for (const Value &v : json::list(preview, "drops"))
        if (ss::listed(v.as_object()))
            amounts.push_back("×" + ss::amount_text(json::whole(v.as_object(), "amount_min"),
                                                    json::whole(v.as_object(), "amount_max")));
    EXPECT_EQ(texts_named(m.run.find("StageDrops"), "DropAmount"), amounts);

    // A stage without a preview opens nothing.
    m.screen()._close_modal();
    // Stage 0 lies below the first stage. The detail of stage 10 is closed first, since it would
    // otherwise still count as the overlay.
    m.screen()._show_stage_drop_info(0);
    m.run.frames(1);
    EXPECT_FALSE(m.screen().overlay());
}

TEST(StageSelectScreen, ReopeningTheSameMapReusesTheParkedWindow) {
    Map m;
    m.screen().window_park_minute = 7;
    m.open_list();
    // A NodeRef can tell whether its node is still alive, which a raw pointer cannot; comparing
    // addresses across a close and a reopening needs that.
    NodeRef first(m.screen().overlay());
    NodeRef list(m.run.find("StageList"));
    ASSERT_TRUE(first.alive());
    // Reopened at once: the play clock's keys move with every frame.
    m.screen()._close_modal();
    m.open_list();
    EXPECT_EQ(m.screen().overlay(), first.get());
    // The list inside is compared too, since a kept outer window with rebuilt contents would pass
    // the check on the overlay alone.
    EXPECT_EQ(m.run.find("StageList"), list.get()) << "no new nodes";
    m.screen()._close_modal();
    // Stage 11 can be begun because the fixture has cleared up to 12. The parked window marks
    // stage 10 as HERE, so reusing it now would show the wrong card as current.
    const Dict begun = m.game().begin_stage(11);
    ASSERT_TRUE(json::flag(begun, "ok"));
    m.open_list();
    EXPECT_NE(m.screen().overlay(), first.get()) << "another stage is another map";
    EXPECT_EQ(meta_text(m.card(11), "card_state"), "here");
}

TEST(StageSelectShot, TheGuardianTileAndTheElementPillAreDrawn) {
    Map m;
    m.open_list();
    m.run.frames(3);
    const Image shot = m.run.shot("stage_select_list");
    Control *tile = m.in(1, "StageGuardian");
    Control *art = m.in(1, "GuardianArt");
    ASSERT_TRUE(tile && art);
    EXPECT_TRUE(lit(shot, tile->global_rect(), Color::bytes(0x8a, 0x3a, 0x2a))) << "the guardian's red rim";
    // The art's own rectangle is probed, not the tile's: the red rim differs from the fill as well
    // and would make an empty tile look drawn.
    EXPECT_TRUE(drawn(shot, art->global_rect(), window_kit::TILE_FILL)) << "never an empty tile";
    auto *badge = dynamic_cast<element_matchup_ui::AffinityBadge *>(
        m.run.find("RegionElementFoe")->find("AffinityIcon"));
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->path(), element_matchup_ui::ICONS[2].path) << "the earth badge";
    EXPECT_TRUE(drawn(shot, badge->global_rect(), window_kit::TILE_FILL));

    m.screen()._show_stage_drop_info(10);
    m.run.frames(3);
    const Image detail = m.run.shot("stage_select_detail");
    // Searched from the detail window, because the list's cards use the name StageGuardian too.
    Control *boss = dynamic_cast<Control *>(m.run.find("StageDropInfo")->find("StageGuardian"));
    ASSERT_TRUE(boss);
    EXPECT_TRUE(lit(detail, boss->global_rect(), Color::bytes(0x8a, 0x3a, 0x2a))) << "the boss's red rim";
    Control *dodge = m.run.find("StageFoeDodge");
    EXPECT_TRUE(lit(detail, dodge->global_rect(), ui_kit::BONE, 30)) << "the foe dodge line is written";
}

TEST(StageEfficiencyScreen, TheBarOpensTheEmptySheetUntilACycleIsRecorded) {
    Map m;
    // The one sample is for stage 9 while the fight is on stage 10, so the sheet has data but none
    // that applies, a stricter case than an empty list.
    m.game().state()["samples"] = List{cycle_sample(9, 80, 100, 10)};
    Control *bar = m.run.find("FieldProgress");
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->accessible_description, "Stage efficiency");
    m.touch(*bar);
    ASSERT_TRUE(m.run.find("StageEfficiency")) << "the field progress bar opens the sheet";
    EXPECT_EQ(m.screen().modal_title_text()->text(), "STAGE EFFICIENCY");
    EXPECT_EQ(text_of(m.run.find("StageEffEmpty")), "Finish one stage cycle here to measure it.");
    EXPECT_FALSE(m.run.find("StageEffGold")) << "a sample of another stage measures nothing here";
    EXPECT_EQ(text_of(m.run.find("StageEffHead")),
              fill("%d · %s", {10, json::text(*m.db().stage(10), "name_en")}));
}

TEST(StageEfficiencyScreen, TheSheetShowsTheHourOfTheCurrentStagesCycles) {
    Map m;
    // Two samples belong to stage 10, at 80 and 100 seconds, so the mean cycle is 90 seconds,
    // shown as 1:30, and 3600 / 90 gives 40 cycles an hour. The samples of stages 8 and 9 lie
    // between and after them and must not count.
    m.game().state()["samples"] =
        List{cycle_sample(10, 80, 100, 40), cycle_sample(9, 50, 1, 1), cycle_sample(10, 100, 140, 0),
             cycle_sample(8, 70, 1, 1), cycle_sample(9, 60, 1, 1)};
    m.game().combat().field_elapsed = 75.4;
    m.screen()._show_stage_efficiency();
    m.run.frames(2);
    ASSERT_TRUE(m.run.find("StageEfficiency"));
    const se::Measured measured = se::measure(m.game());
    ASSERT_EQ(measured.cycles, 2);
    const se::PerHour hour = se::per_hour(m.game(), measured);
    // Use this for rows that exist, since the result of find is dereferenced at once; a row
    // expected to be absent is checked with find alone, as for StageEffIron.
    auto value = [&](const char *row) { return text_of(m.run.find(row)->find("Value")); };
    EXPECT_EQ(text_of(m.run.find("StageEffNow")), "This cycle 1:15");
    EXPECT_EQ(value("StageEffCycle"), "1:30");
    EXPECT_EQ(value("StageEffChests"), "40") << "3600 s over a 90 s cycle";
    EXPECT_EQ(value("StageEffGold"), BigNumber::short_text(hour.gold));
    // The measured kills are those of one cycle, so the hour's figure is that number times the 40
    // cycles.
    EXPECT_EQ(value("StageEffKills"), BigNumber::short_text(double(measured.kills) * 40));
    EXPECT_FALSE(m.run.find("StageEffIron")) << "no Ash Iron, no row";
    EXPECT_EQ(text_of(m.run.find("StageEffNote")), "From your last 2 cycles here.");
    EXPECT_TRUE(shows_text(m.run.find("StageEfficiency"), "IN ONE HOUR"));

    const Image shot = m.run.shot("stage_efficiency");
    auto *gold = dynamic_cast<Control *>(m.run.find("StageEffGold")->find("Value"));
    ASSERT_TRUE(gold);
    EXPECT_TRUE(lit(shot, gold->global_rect(), ui_kit::GOLD, 30)) << "the gold value is drawn";

    m.screen()._close_modal();
    // A single sample changes the wording: the note drops the number and uses the singular.
    m.game().state()["samples"] = List{cycle_sample(10, 90, 10, 1)};
    m.screen()._show_stage_efficiency();
    m.run.frames(1);
    EXPECT_EQ(text_of(m.run.find("StageEffNote")), "From your last cycle here.");
}

TEST(StageEfficiencyScreen, TheBarCaptionUsesTheSheetsClock) {
    Map m;
    // 59.6 rounds up to 60 seconds and has to carry into the minute, giving 1:00 and neither 0:59
    // nor 0:60.
    m.game().combat().field_elapsed = 59.6;
    // Called directly instead of running a frame, which could move field_elapsed on before the
    // caption is written.
    m.screen()._update_hud();
    const Dict field = m.game().field_cycle_snapshot();
    EXPECT_EQ(text_of(m.run.find("FieldCycleClock")),
              fill("%d/%d · %s", {json::whole(field, "kills"),
                                  std::max<int64_t>(1, json::whole(field, "target")), std::string("1:00")}))
        << "the clock rounds to the nearest second";
}

} // namespace
