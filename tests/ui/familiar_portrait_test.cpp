// The familiar portrait: its pure rules, then the widget on the running game headless (which scene
// shows it, the cooldown sweep probed by pixels, taps, and the strike effect driven frame by frame).

#include "screens/companions/familiar_portrait.h"

#include "base/clock.h"
#include "combat/combat_state.h"
#include "engine/image.h"
#include "game/game_state.h"
#include "game_run.h"
#include "presentation/spirit_proc_fx.h"
#include "screens/companions/familiars_ui.h"
#include "shell/main_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace game_run;
namespace fp = familiar_portrait;
namespace fs = std::filesystem;

// Odd-even rule over a polygon.
bool inside(const std::vector<Vec2> &poly, Vec2 p) {
    // Flips once for each edge crossed by a ray running from p towards larger x, so an odd number
    // of crossings means inside. j trails i and starts at the last vertex, which brings in the
    // closing edge. Edges whose two ends lie on the same side of p.y are skipped first, so the
    // division never meets a horizontal edge. An empty polygon skips the loop and gives false.
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
            p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            in = !in;
    return in;
}

TEST(FamiliarPortraitRules, CaptionRatioAndSecondsShown) {
    EXPECT_EQ(fp::strike_caption({}), "");
    EXPECT_EQ(fp::strike_caption({4.0, 120, 6, "fire", true}), "6×120%");
    struct Row {
        double left, cooldown, ratio;
        int64_t seconds;
    };
    // The ratio is clamped to 0..1: 40 s left of 30 gives 1, and -1 gives 0. A cooldown of 0 with
    // time still left counts as 1. Seconds round up, so 14.2 shows 15 and the number reaches 0
    // only when no time is left.
    const Row rows[] = {
        {0.0, 30.0, 0.0, 0},   {15.0, 30.0, 0.5, 15}, {14.2, 30.0, 14.2 / 30.0, 15},
        {40.0, 30.0, 1.0, 40}, {-1.0, 30.0, 0.0, 0},  {1.0, 0.0, 1.0, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.left);
        EXPECT_DOUBLE_EQ(fp::cooldown_ratio(row.left, row.cooldown), row.ratio);
        EXPECT_EQ(fp::seconds_shown(row.left), row.seconds);
    }
}

TEST(FamiliarPortraitRules, TheSweepCoversTheRatioEndingAtTwelve) {
    const Rect2 square(0, 0, 84, 84);
    // Close to either end the polygon snaps: up to 0.02 nothing is shaded, and from 0.98 the whole
    // square is, as its four plain corners.
    EXPECT_TRUE(fp::shade_polygon(square, 0.01).empty());
    EXPECT_TRUE(fp::shade_polygon(square, 0.02).empty());
    EXPECT_EQ(fp::shade_polygon(square, 0.98).size(), 4u);
    EXPECT_EQ(fp::shade_polygon(square, 0.99).size(), 4u);
    const std::vector<Vec2> half = fp::shade_polygon(square, 0.5);
    // The centre is (42, 42), so these four probes sit one in each quarter. The shade is the time
    // still left and its far end stays at twelve, so at one half the right side has cleared and
    // the left is still dark.
    EXPECT_TRUE(inside(half, {20, 20}));
    EXPECT_TRUE(inside(half, {20, 70}));
    EXPECT_FALSE(inside(half, {64, 20}));
    EXPECT_FALSE(inside(half, {64, 70}));
    // A quarter is the top-left quarter: the last quarter turn before twelve.
    const std::vector<Vec2> quarter = fp::shade_polygon(square, 0.25);
    EXPECT_TRUE(inside(quarter, {20, 20}));
    EXPECT_FALSE(inside(quarter, {20, 64}));
    EXPECT_FALSE(inside(quarter, {64, 20}));
}

TEST(FamiliarPortraitRules, SheetsFallBackByElement) {
    // Stands in for the file lookup, with one path present at most. The returned lambda holds only
    // a view of the path, and the temporary string behind it lives until the end of the full
    // expression, so the lambda must not be kept after the fx_sheet call.
    auto only = [](std::string_view present) {
        return [present](std::string_view path) { return path == present; };
    };
    const std::string dir(fp::FX_DIR);
    EXPECT_EQ(fp::fx_sheet("fire", only(dir + "familiar_strike_fire.png")), "familiar_strike_fire");
    EXPECT_EQ(fp::fx_sheet("fire", only("")), "impact_fire");
    // An element with no sheet of its own borrows the void strike sheet before falling back to
    // ruin_burst, while fire falls back to impact_fire.
    EXPECT_EQ(fp::fx_sheet("physical", only(dir + "familiar_strike_void.png")), "familiar_strike_void");
    EXPECT_EQ(fp::fx_sheet("physical", only("")), "ruin_burst");
    // An element that names no file never becomes part of a path.
    EXPECT_EQ(fp::fx_sheet("../x", only("")), "ruin_burst");
}

TEST(FamiliarPortraitRules, EachHidingConditionHidesIt) {
    // The baseline meets all the conditions at once. Each row below breaks exactly one of them, so
    // a failure points to the condition named in its trace.
    const fp::Scene open{Rect2(0, 100, 720, 600), false, true, true};
    EXPECT_TRUE(fp::shown(open));
    struct Row {
        const char *what;
        std::function<void(fp::Scene &)> change;
    };
    const Row rows[] = {
        {"no arena", [](fp::Scene &s) { s.arena.reset(); }},
        {"an arena 379 px high", [](fp::Scene &s) { s.arena->size.y = 379; }},
        {"a window open", [](fp::Scene &s) { s.window_open = true; }},
        {"the gate closed", [](fp::Scene &s) { s.gate_open = false; }},
        {"no battle familiar", [](fp::Scene &s) { s.battle_equipped = false; }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh copy per row keeps one row's change from hiding the portrait in the next.
        fp::Scene scene = open;
        row.change(scene);
        EXPECT_FALSE(fp::shown(scene));
    }
    // 380 px is the lowest height that still shows it; the 379 px row above is the first that does
    // not.
    fp::Scene tall = open;
    tall.arena->size.y = 380;
    EXPECT_TRUE(fp::shown(tall));
}

TEST(FamiliarPortraitRules, PlacementAndBurstTiming) {
    // The 84 px square keeps 8 px from the arena's right edge and 6 px from its bottom. The arena
    // ends at y = 100 + 600 = 700, which gives (628, 610). In the second case it would end at
    // 1500, so the screen's 1280 is used and y becomes 1190.
    EXPECT_EQ(fp::place(Rect2(0, 0, 720, 1280), Rect2(0, 100, 720, 600)), Vec2(720 - 8 - 84, 700 - 6 - 84));
    // An arena reaching below the screen keeps the portrait on it.
    EXPECT_EQ(fp::place(Rect2(0, 0, 720, 1280), Rect2(0, 900, 720, 600)), Vec2(628, 1280 - 90));
    // Thirty hits are cut to 12 bursts spaced 0.1 apart, while zero hits still plan one landed hit
    // and one burst, so a strike is never planned empty.
    const fp::BurstPlan many = fp::burst_plan(30);
    EXPECT_EQ(many.count, 12);
    EXPECT_NEAR(many.gap, 0.1, 1e-12);
    const fp::BurstPlan none = fp::burst_plan(0);
    EXPECT_EQ(none.landed, 1);
    EXPECT_EQ(none.count, 1);
    // The side is held between a fifth and a half of the 720 px width: 100 rises to 144 and 1000
    // drops to 360. With the flag set, 200 grows by half to 300, which lies inside those bounds.
    EXPECT_FLOAT_EQ(fp::aimed_side(100, 720, false), 0.2f * 720);
    EXPECT_FLOAT_EQ(fp::aimed_side(200, 720, true), 300.0f);
    EXPECT_FLOAT_EQ(fp::aimed_side(1000, 720, false), 360.0f);
}

// A packaged root of the build's files without its familiar strike sheets, so a test brings its own.
struct RootWithExtras {
    Scratch dir;
    RootWithExtras() {
        // The data folder can be one link because nothing is written into it. The assets are
        // rebuilt as real folders holding one link per file: with a single link for the whole
        // tree, strike_sheet would write its files into the build's own pack.
        const fs::path from = DRAVIK_PACK_DIR;
        fs::create_directory_symlink(from / "data", dir.path / "data");
        for (auto it = fs::recursive_directory_iterator(from / "assets");
             it != fs::recursive_directory_iterator(); ++it) {
            // The path is taken relative to the pack root, so it keeps its assets/ prefix under
            // the new root. The iterator yields a folder before its contents, so the folder exists
            // by the time its files are linked.
            const std::string rel = fs::relative(it->path(), from).generic_string();
            if (it->is_directory())
                fs::create_directories(dir.path / rel);
            else if (rel.find("/familiar_strike_") == std::string::npos)
                fs::create_symlink(it->path(), dir.path / rel);
        }
    }
    // A strike sheet of four 32 px frames.
    void strike_sheet(const std::string &element) {
        // The picture and its frame list share this base name and differ only in extension. The
        // 128 by 32 image holds the four frames at x = 0, 32, 64 and 96. A failed ASSERT leaves
        // only this helper, not the test that called it.
        const fs::path base = dir.path / "assets/presentation/skill_fx" / ("familiar_strike_" + element);
        ASSERT_TRUE(Image(128, 32, Color(1, 0.8f, 0.2f, 1)).save_png(base.string() + ".png"));
        std::ofstream(base.string() + ".json")
            << R"({"frames":[{"frame":{"x":0,"y":0,"w":32,"h":32},"duration":50},)"
            << R"({"frame":{"x":32,"y":0,"w":32,"h":32}},{"frame":{"x":64,"y":0,"w":32,"h":32}},)"
            << R"({"frame":{"x":96,"y":0,"w":32,"h":32}}]})";
    }
};

// The shipped fox at level 4 hits 6 times; the scythe at level 4 strikes for 120 %.
Dict equipped(std::string_view battle, std::string_view weapon, std::string_view attribute) {
    // An empty name means an empty slot: it is left out of the owned counts but still written
    // under equipped, so the document keeps the same three slots.
    Dict owned;
    for (std::string_view k : {battle, weapon, attribute})
        if (!k.empty())
            owned[k] = 1;
    return Dict{{"version", 1},
                {"owned", owned},
                {"equipped", Dict{{"battle", battle}, {"weapon", weapon}, {"attribute", attribute}}}};
}

// A created character on the battle page with the wraithkin gate open and familiars equipped; the
// screen's clock runs by hand, so the HUD gate's half second passes only when a test says so.
struct Portrait {
    // The order of these members matters. run is built from the folder's path and the clock's
    // address, so both must exist before it, and being destroyed in reverse order they also
    // outlive it.
    Scratch data;
    ManualClock clock;
    GameRun run;
    explicit Portrait(const std::string &pack = DRAVIK_PACK_DIR,
                      Dict familiars = equipped("fox:4", "scythe:4", "fire:4"))
        : run(data.str(), pack, nullptr, &clock) {
        // The character has to exist before its state is overwritten. Level 30 and stage 60 open
        // the gate; a test that wants it closed sets the level back to 1. The closing settle lets
        // the portrait react before the test's first check.
        create(run);
        GameState &g = run.game();
        g.state()["level"] = 30;
        g.state()["highest_stage"] = 60;
        g.state()["familiars"] = std::move(familiars);
        settle();
    }
    GameState &game() { return run.game(); }
    FamiliarPortrait *widget() { return run.find<FamiliarPortrait>("FamiliarPortrait"); }
    // Worked out afresh from the current state on each call, so it follows a change of equipment.
    double reach() {
        return familiars::reach(familiars::strike_plan(familiars::doc(game()), game().state()));
    }
    // Past the HUD gate's half second, and a frame for the layout.
    void settle(int frames = 2) {
        // The clock moves first and the frames run after it, since the widget can notice the
        // elapsed time only while a frame runs. A change to the state therefore needs a settle
        // before its effect on visibility is checked.
        clock.advance_ms(600);
        run.frames(frames);
    }
    bool shows() {
        FamiliarPortrait *w = widget();
        return w && w->is_visible_in_tree();
    }
    // Keeps every enemy alive through a strike.
    void sturdy() {
        // Reaches only the enemies present now; later arrivals keep their own health. Call it
        // after enemy_in_reach, when the target is on the field.
        for (Enemy &e : game().combat().enemies)
            e.hp = e.max_hp = 1e12;
    }
    bool enemy_in_reach() {
        // Lets the fight run until a living enemy is close enough, giving up after 600 frames.
        // Only the horizontal distance counts. The 0.8 leaves a margin, so the enemy is still in
        // reach if it or the hero moves a little before the tap.
        for (int i = 0; i < 600; ++i) {
            const CombatState &c = game().combat();
            for (const Enemy &e : c.enemies)
                if (e.alive() && std::abs(e.position.x - c.hero_position.x) <= reach() * 0.8)
                    return true;
            run.frames(1);
        }
        return false;
    }
    // Builds the event by hand, so playing it spends no cooldown and takes no health from an
    // enemy.
    FamiliarStrikeEvent strike(int64_t hits, std::string element = "fire") {
        FamiliarStrikeEvent e;
        e.hits = hits;
        e.element = std::move(element);
        e.damage = 12345;
        // Adds one point per hit for each living enemy, then cuts the list back to the number of
        // hits. With two enemies and 6 hits, 12 points become the first 6, all on the first enemy.
        // With nobody alive the list stays empty.
        for (const Enemy &enemy : game().combat().enemies)
            if (enemy.alive())
                for (int64_t i = 0; i < hits; ++i)
                    e.points.push_back({enemy.uid, enemy.position});
        if (!e.points.empty())
            e.points.resize(size_t(hits));
        return e;
    }
    // A band under the arena that leaves it `height` high.
    void squeeze(float height) {
        // The band's minimum height takes up the difference: an arena of 700 px squeezed to 600
        // gets a band of 100. The last check confirms that the layout really gave way. The band
        // stays in the box, so a second call would add another.
        Control *arena = run.find("CombatArena");
        auto *box = run.find("BattlePageBox");
        ASSERT_TRUE(arena && box);
        auto *band = box->make_child<Control>("SqueezeBand");
        band->set_custom_minimum_size({0, arena->size().y - height});
        settle(3);
        ASSERT_FLOAT_EQ(arena->size().y, height);
    }
    // Matches by prefix, so "Burst" counts Burst0, Burst1 and so on. Nodes waiting to be freed are
    // still in the tree and are not counted, though the walk does go on into their children.
    int count(std::string_view prefix) {
        int n = 0;
        // Held in a std::function because the lambda calls itself by name, which an auto variable
        // cannot do in its own initializer.
        std::function<void(Node &)> walk = [&](Node &node) {
            if (node.name().starts_with(prefix) && !node.queued_for_freeing())
                ++n;
            for (Node *c : node.children())
                walk(*c);
        };
        walk(run.screen());
        return n;
    }
};

TEST(FamiliarPortraitScreen, ShowsOverTheFightWhileEveryConditionHolds) {
    Portrait p;
    ASSERT_TRUE(p.widget());
    EXPECT_TRUE(p.shows());
    EXPECT_TRUE(p.run.find("FamiliarArt"));
    EXPECT_EQ(p.run.find<Label>("FamiliarHits")->text(), "6×120%");
    EXPECT_EQ(p.widget()->accessible_name, "Wraithkin strike");
    EXPECT_EQ(p.widget()->tooltip, "Each strike: 6 hits, each 120% of ATK.");
    const Rect2 arena = p.run.find("CombatArena")->global_rect();
    const Rect2 at = p.widget()->global_rect();
    // The portrait stands 6 px above whichever comes first, the arena's bottom or the end of the
    // 1280 px screen.
    EXPECT_FLOAT_EQ(at.bottom(), std::min(arena.bottom(), 1280.0f) - 6);
    EXPECT_FLOAT_EQ(at.size.x, 84);
    p.run.shot("familiar_portrait_battle");

    struct Row {
        const char *what;
        std::function<void(Portrait &)> hide;
    };
    // These repeat three of the pure rules on the live game, changing the saved state or opening a
    // real window, to show that the widget reads its scene from there.
    const Row rows[] = {
        {"no battle familiar",
         [](Portrait &q) { q.game().state()["familiars"] = equipped("", "scythe:4", ""); }},
        {"the gate closed", [](Portrait &q) { q.game().state()["level"] = 1; }},
        {"a window open", [](Portrait &q) { q.run.screen()._modal("Window"); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // A new game per row, checked as visible first, so that the later hiding can only come
        // from this row's change.
        Portrait q;
        ASSERT_TRUE(q.shows());
        row.hide(q);
        q.settle();
        EXPECT_FALSE(q.shows());
    }

    // Over another page the fight's strip is the arena: the portrait stands at its bottom right.
    Portrait s;
    s.run.screen()._navigate(2);
    s.settle();
    const Control *strip = s.run.screen().context_arena();
    ASSERT_TRUE(strip && strip->is_visible_in_tree());
    // Checked before visibility, so a strip that is too low fails here and is not mistaken for a
    // portrait that fails to show.
    ASSERT_GE(strip->global_rect().size.y, familiar_portrait::MIN_ARENA_H);
    ASSERT_TRUE(s.shows());
    EXPECT_FLOAT_EQ(s.widget()->global_rect().bottom(), std::min(strip->global_rect().bottom(), 1280.0f) - 6);
}

TEST(FamiliarPortraitScreen, ANewCharacterWithoutFamiliarsShowsNone) {
    Scratch data;
    // Built without the Portrait fixture, so the level, stage and familiars stay as character
    // creation leaves them. The widget still exists in the tree; it is only hidden.
    GameRun run(data.str());
    create(run);
    run.frames(30);
    auto *w = run.find<FamiliarPortrait>("FamiliarPortrait");
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->is_visible_in_tree());
}

TEST(FamiliarPortraitScreen, ABattleFamiliarWithoutAWeaponShowsWithoutCaptionAndOpensTheScreen) {
    Portrait p(DRAVIK_PACK_DIR, equipped("fox:4", "", ""));
    ASSERT_TRUE(p.shows());
    EXPECT_EQ(p.run.find<Label>("FamiliarHits")->text(), "");
    EXPECT_EQ(p.widget()->tooltip, "");
    p.run.tap("FamiliarPortrait");
    p.run.frames(1);
    EXPECT_TRUE(p.run.find(familiars_ui::WINDOW_NAME)) << "the tap opens the wraithkin window";
    // This asks whether the optional holds a value, not whether it is zero: the tap opened the
    // window and started no cooldown.
    EXPECT_FALSE(p.game().combat().familiar_cd);
}

TEST(FamiliarPortraitScreen, TheSweepDarkensTheSquareByTheRatioAndShowsTheSecondsLeft) {
    // Without the familiars' pictures the plain disc stands behind the probes.
    Scratch root;
    mirror_pack(DRAVIK_PACK_DIR, root.path, {"assets/presentation/familiars"});
    Portrait p(root.str());
    ASSERT_TRUE(p.shows());
    const Rect2 r = p.widget()->global_rect();
    // Probes off the middle (the seconds) and the bottom (the caption), clear of the rim.
    const Vec2 left = r.position + Vec2(r.size.x * 0.2f, r.size.y * 0.3f);
    // Both probes sit at the same height on either side of the middle, so at one half the left one
    // is shaded and the right one is not.
    const Vec2 right = r.position + Vec2(r.size.x * 0.8f, r.size.y * 0.3f);
    // A plain sum of the channels from 0 to 3 is enough here, because each probe is compared only
    // with its own unshaded reading.
    auto luma = [](Color c) { return c.r + c.g + c.b; };
    auto probe = [&](double ratio, const char *name) {
        // Sets the time left directly as a share of the cooldown, then takes the picture, so no
        // strike is needed to reach a given ratio.
        p.game().combat().familiar_cd = ratio * familiars::doc(p.game()).cooldown;
        const Image shot = p.run.shot(name);
        return std::pair<float, float>(luma(shot.get_pixel(int(left.x), int(left.y))),
                                       luma(shot.get_pixel(int(right.x), int(right.y))));
    };
    const auto ready = probe(0.0, "familiar_sweep_ready");
    // A black background would make the comparisons below meaningless, since 40% of nothing is
    // still nothing.
    ASSERT_GT(ready.first, 0.1f) << "the disc stands behind the probes";
    ASSERT_GT(ready.second, 0.1f);
    const auto half = probe(0.5, "familiar_sweep_half");
    // The shade leaves 40% of the brightness. The looser tolerance is for shaded pixels; unshaded
    // ones must match the ready picture within 0.02.
    EXPECT_NEAR(half.first, ready.first * 0.4f, 0.05f);
    EXPECT_NEAR(half.second, ready.second, 0.02f);
    const auto full = probe(0.98, "familiar_sweep_full");
    EXPECT_NEAR(full.first, ready.first * 0.4f, 0.05f);
    EXPECT_NEAR(full.second, ready.second * 0.4f, 0.05f);
    // At 0.01 the shade is already gone but time is still left, so the seconds must stay visible.
    // They disappear only at zero.
    const auto none = probe(0.01, "familiar_sweep_none");
    EXPECT_NEAR(none.first, ready.first, 0.02f);
    EXPECT_NEAR(none.second, ready.second, 0.02f);
    auto *seconds = p.run.find<Label>("FamiliarSeconds");
    ASSERT_TRUE(seconds);
    EXPECT_TRUE(seconds->is_visible_in_tree());
    // Rounding up keeps the number above zero to the end: with a 30 s cooldown, 0.3 s left shows
    // as 1.
    EXPECT_EQ(seconds->text(), std::to_string(int64_t(std::ceil(0.01 * familiars::doc(p.game()).cooldown))));
    p.game().combat().familiar_cd = 0.0;
    p.run.frames(1);
    EXPECT_FALSE(seconds->is_visible_in_tree());
}

TEST(FamiliarPortraitScreen, ATapStrikesWhenReadyAndNeitherWhileCoolingNorOutOfReach) {
    Portrait p;
    ASSERT_TRUE(p.enemy_in_reach());
    p.sturdy();
    int strikes = 0;
    // The connection lasts as long as this variable, so it has to be named and kept. It is
    // declared after the counter it captures and is therefore destroyed before it.
    ScopedConnection watch = p.game().combat_event().connect(
        [&](const CombatEvent &e) { strikes += std::holds_alternative<FamiliarStrikeEvent>(e); });
    // The fight's own step counts a full cooldown from the stage's start.
    p.game().combat().familiar_cd = 0.0;
    p.run.tap("FamiliarPortrait");
    EXPECT_EQ(strikes, 1);
    // The tap may let some fight time pass, so the check accepts up to a second less than the full
    // cooldown.
    const double cooling = p.game().combat().familiar_cd.value_or(0.0);
    EXPECT_GT(cooling, familiars::doc(p.game()).cooldown - 1.0);

    p.run.tap("FamiliarPortrait");
    EXPECT_EQ(strikes, 1) << "a tap while cooling down does nothing";
    // A tap that restarted the cooldown would raise this value; cooling on can only lower it.
    EXPECT_LE(p.game().combat().familiar_cd, cooling);

    // The cooldown is cleared again so that distance is the only reason left to refuse the strike.
    p.game().combat().familiar_cd = 0.0;
    for (Enemy &e : p.game().combat().enemies)
        e.position.x = p.game().combat().hero_position.x + 100000.0;
    // The refusal answers the tap on the toast, though the fight's own casts keep this text quiet.
    p.run.tap("FamiliarPortrait");
    EXPECT_EQ(strikes, 1);
    // A refused strike costs nothing: the portrait stays ready.
    EXPECT_EQ(p.game().combat().familiar_cd, 0.0);
    ASSERT_TRUE(p.run.screen().toast());
    EXPECT_TRUE(p.run.screen().toast()->is_visible_in_tree());
    EXPECT_EQ(p.run.screen().toast()->text(), "The enemy is too far away");
}

TEST(FamiliarPortraitScreen, AStrikePlaysAtMostTwelveBurstsWithSheetsAndNoneWithout) {
    // Both roots outlive the games started from them in the loop. Only the first gets a fire
    // sheet; the bare one shows that the silhouette and caption play even without bursts.
    RootWithExtras root, bare;
    root.strike_sheet("fire");
    struct Row {
        const char *what;
        std::string pack;
        int64_t hits;
        int bursts;
    };
    const Row rows[] = {
        {"thirty hits with a sheet", root.dir.str(), 30, 12},
        {"three hits with a sheet", root.dir.str(), 3, 3},
        {"no sheet", bare.dir.str(), 30, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Portrait p(row.pack);
        ASSERT_TRUE(p.enemy_in_reach());
        p.sturdy();
        // Goes through the game's combat signal, the route of a real strike, instead of calling
        // the widget directly.
        p.game().emit_combat(CombatEvent(p.strike(row.hits)));
        p.run.frames(1);
        // The full number is expected after a single frame, so the burst nodes are all made at the
        // start of the strike, not one by one as their turns come.
        EXPECT_EQ(p.count("Burst"), row.bursts);
        EXPECT_EQ(p.count("StrikeSilhouette"), 1);
        auto *caption = p.run.find<Label>("StrikeCaption");
        ASSERT_TRUE(caption);
        EXPECT_FALSE(caption->text().empty());
        // Each burst shows one square frame of its sheet.
        auto *burst = p.run.find<TextureRect>("Burst0");
        if (row.bursts > 0) {
            ASSERT_TRUE(burst);
            EXPECT_EQ(burst->region().size, Vec2(32, 32));
            EXPECT_FLOAT_EQ(burst->size().x, burst->size().y);
        }
        if (row.bursts == 12)
            p.run.shot("familiar_strike_bursts");
        // The whole strike ends on its own and frees its root.
        p.run.frames(240);
        // Checks both the tree and the widget's own tally, so a root that is freed but still
        // tracked would be noticed.
        EXPECT_EQ(p.count("FamiliarStrikeFx"), 0);
        EXPECT_EQ(p.widget()->live_roots(), 0u);
    }
}

TEST(FamiliarPortraitScreen, AStrikeOfNoDamageShowsNoNumberAndTwoStrikesShareTheSilhouette) {
    Portrait p;
    FamiliarStrikeEvent e = p.strike(2);
    e.damage = 0;
    Control *first = p.widget()->play_strike_fx(e);
    ASSERT_TRUE(first);
    EXPECT_EQ(p.run.find<Label>("StrikeCaption")->text(), "");
    // This pointer is held across the second strike, which works only because the node is moved to
    // the new root and not freed with the old one.
    Node *silhouette = p.run.find("StrikeSilhouette");
    ASSERT_TRUE(silhouette);
    p.run.frames(1);
    Control *second = p.widget()->play_strike_fx(p.strike(2));
    ASSERT_TRUE(second);
    EXPECT_EQ(silhouette->parent(), second) << "the cached silhouette moves into the new strike";
    EXPECT_EQ(p.count("StrikeSilhouette"), 1);
}

TEST(FamiliarPortraitScreen, ALayoutChangeFreesTheOldEffectRoots) {
    Portrait p;
    ASSERT_TRUE(p.widget()->play_strike_fx(p.strike(4)));
    p.run.frames(1);
    EXPECT_EQ(p.count("FamiliarStrikeFx"), 1);
    // 600 px is well above the 380 px limit, so the portrait stays visible and the roots go
    // because the layout changed, not because the widget was hidden.
    p.squeeze(600);
    EXPECT_EQ(p.count("FamiliarStrikeFx"), 0);
    EXPECT_EQ(p.widget()->live_roots(), 0u);
    EXPECT_TRUE(p.shows());
}

TEST(FamiliarPortraitScreen, AnArenaUnder380PxHidesItAndDrawsNoStrike) {
    Portrait p;
    p.squeeze(379);
    EXPECT_FALSE(p.shows());
    // Both routes are tried: the direct call returns null, and the combat event that follows must
    // add nothing to the tree either.
    EXPECT_EQ(p.widget()->play_strike_fx(p.strike(4)), nullptr);
    p.game().emit_combat(CombatEvent(p.strike(4)));
    p.run.frames(1);
    EXPECT_EQ(p.count("FamiliarStrikeFx"), 0);
    EXPECT_EQ(p.count("StrikeSilhouette"), 0);
}

TEST(FamiliarPortraitScreen, SetupTwiceLeavesOneOfEachBattleLayer) {
    Portrait p;
    // The game has already set the layers up once, so the member and the free function each repeat
    // the work on a screen that has them.
    p.widget()->setup(p.run.screen());
    familiar_portrait::setup(p.run.screen());
    p.run.frames(2);
    // Looks only at the screen's direct children and compares whole names, unlike Portrait::count,
    // which walks the whole tree by prefix.
    auto count_children = [&](std::string_view name) {
        int n = 0;
        for (Node *c : p.run.screen().children())
            n += c->name() == name;
        return n;
    };
    EXPECT_EQ(count_children("SpiritProcFx"), 1);
    EXPECT_EQ(count_children("BossSkillFx"), 1);
    EXPECT_EQ(count_children("FamiliarPortrait"), 1);
    EXPECT_TRUE(dynamic_cast<SpiritProcFx *>(p.run.screen().find_child("SpiritProcFx")));
}

} // namespace
