// The warning plate's rules without a screen: how the pips burn out and the plate blinks over a
// telegraph, where the plate goes and how wide it is, where bursts stand and how large they are,
// which ids may name files, and how the effect sheets' frame lists are read.

#include "presentation/boss_knockback_fx.h"
#include "presentation/boss_skill_fx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

using namespace boss_skill_fx;

namespace {

// Only red, green and blue are compared, within a small tolerance for rounding; a tint that
// differs in alpha alone still passes here.
void expect_color(Color got, Color want) {
    EXPECT_NEAR(got.r, want.r, 1e-5);
    EXPECT_NEAR(got.g, want.g, 1e-5);
    EXPECT_NEAR(got.b, want.b, 1e-5);
}

void expect_rect(const Rect2 &got, const Rect2 &want) {
    EXPECT_NEAR(got.position.x, want.position.x, 0.01);
    EXPECT_NEAR(got.position.y, want.position.y, 0.01);
    EXPECT_NEAR(got.size.x, want.size.x, 0.01);
    EXPECT_NEAR(got.size.y, want.size.y, 0.01);
}

} // namespace

// Pips burn from the highest index down, each over its own third of the progress. At 2.6 s the
// progress is 0.867: pips 2 and 1 are spent and pip 0 is 0.6 of the way through its third, which
// leaves it a glow of 0.4.
TEST(BossSkillPlate, PipsBurnOutOneThirdAtATimeOverAThreeSecondTelegraph) {
    struct Row {
        double seconds;
        std::array<double, 3> glow;
    };
    const Row rows[] = {
        {0.0, {1, 1, 1}}, {0.5, {1, 1, 0.5}}, {1.0, {1, 1, 0}}, {1.5, {1, 0.5, 0}},
        {2.0, {1, 0, 0}}, {2.6, {0.4, 0, 0}}, {3.0, {0, 0, 0}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.seconds);
        const double progress = row.seconds / 3.0;
        // PIP_COUNT indexes the three-entry glow arrays of the table, so raising it above 3 means
        // widening every row as well.
        for (int i = 0; i < PIP_COUNT; ++i) {
            EXPECT_NEAR(pip_glow(progress, i), row.glow[size_t(i)], 1e-9) << "pip " << i;
            // The tint is pinned only at the two ends, fully lit and fully dark; the blend between
            // them is left free. The exact comparison works because the table holds literal ones
            // and zeros.
            if (row.glow[size_t(i)] == 1.0)
                expect_color(pip_tint(progress, i), PIP_LIT);
            if (row.glow[size_t(i)] == 0.0)
                expect_color(pip_tint(progress, i), PIP_DARK);
        }
    }
    // A progress outside 0..1 counts as its nearest end.
    EXPECT_EQ(pip_glow(-0.5, 2), 1.0);
    EXPECT_EQ(pip_glow(1.5, 0), 0.0);
}

TEST(BossSkillPlate, BlinksAtSixHertzOnlyInTheLastMoments) {
    // A 3 s telegraph: hot from 2.6 s on.
    EXPECT_FALSE(is_hot(3.0 - 2.5));
    // The argument is the time left, not the time elapsed. In floating point 3.0 - 2.6 falls a
    // hair under 0.4, so this passes whether or not the limit itself counts as hot; the blink
    // check at exactly 0.4 settles that.
    EXPECT_TRUE(is_hot(3.0 - 2.6));
    EXPECT_TRUE(is_hot(0.0));
    for (double clock : {0.0, 0.05, 0.1, 0.7})
        EXPECT_EQ(blink_tint(0.5, clock), WHITE) << clock;
    EXPECT_EQ(blink_tint(0.4, 0.0), HOT_TINT);
    // One blink cycle lasts 1/6 s and its first half, 1/12 s, is tinted. The extra millisecond
    // steps past the switch into the white half.
    EXPECT_EQ(blink_tint(0.4, 1.0 / 12.0 + 0.001), WHITE);
    // Over one second the plate turns tinted six times.
    int tinted = 0;
    Color last = WHITE;
    // Sampling 120 times a second gives 20 samples per cycle. The clock starts 15.6 cycles in, in
    // a white half, so the first tinted sample is a genuine switch. Without the 1e-4, samples such
    // as i = 8, exactly 16 cycles in, would sit on a switch and depend on rounding.
    for (int i = 0; i < 120; ++i) {
        const Color now = blink_tint(0.2, 2.6 + i / 120.0 + 1e-4);
        // Counts only the change from white to tinted, so a tinted stretch of several samples adds
        // one.
        tinted += now == HOT_TINT && last != HOT_TINT;
        last = now;
    }
    EXPECT_EQ(tinted, 6);
}

TEST(BossSkillPlate, VignetteBeatsFasterWhileHot) {
    constexpr double pi = std::numbers::pi;
    // Peaks and troughs of the two beats.
    EXPECT_NEAR(vignette_alpha(pi / 8.0, false), 1.0, 1e-9);
    // The beat is a sine of 4 radians per second, or 9 while hot, swinging between 0.45 and 1. It
    // peaks when the angle is pi/2, at pi/8 s or pi/18 s, and bottoms out at three times that.
    EXPECT_NEAR(vignette_alpha(3.0 * pi / 8.0, false), 0.45, 1e-9);
    EXPECT_NEAR(vignette_alpha(pi / 18.0, true), 1.0, 1e-9);
    EXPECT_NEAR(vignette_alpha(3.0 * pi / 18.0, true), 0.45, 1e-9);
    // One period of each.
    for (double clock : {0.3, 1.1, 2.7}) {
        EXPECT_NEAR(vignette_alpha(clock, false), vignette_alpha(clock + 2.0 * pi / 4.0, false), 1e-9);
        EXPECT_NEAR(vignette_alpha(clock, true), vignette_alpha(clock + 2.0 * pi / 9.0, true), 1e-9);
    }
}

TEST(BossSkillPlate, PlacementOverTheChestBesideTheBossOrBesideItsBody) {
    struct Row {
        const char *what;
        Vec2 chest;
        Rect2 arena;
        Rect2 body_rect;
        Vec2 position;
        float scale;
        double aim;
    };
    const Rect2 wide(0, 0, 720, 1000);
    // With a body of 200 and a 400 by 150 plate, the first row gives x = 400 - 200 = 200 and y =
    // 600 - 0.62 * 200 - 150 = 326. In the second, the same sum gives y = 26, above the floor at
    // 100, so the plate goes to 106 and to the side. In the third, the chest lies 0.99 along the
    // plate, but the aim stops at 0.85.
    const Row rows[] = {
        {"centred over the chest, its bottom 0.62 bodies above it",
         {400, 600},
         wide,
         {},
         {200, 326},
         1.0f,
         0.5},
        {"above the HUD floor: beside the boss, 6 px under the floor",
         {400, 300},
         wide,
         {},
         {16, 106},
         1.0f,
         0.85},
        {"kept 16 px inside the right edge, the tail aimed at the chest",
         {700, 600},
         wide,
         {},
         {304, 326},
         1.0f,
         0.85},
        {"over the body: moved to its left at full size",
         {500, 600},
         wide,
         {440, 450, 120, 220},
         {32, 326},
         1.0f,
         0.85},
        {"no room left of the body: shrunk, then dropped below the head",
         {258, 600},
         {0, 0, 500, 1000},
         {208, 300, 100, 300},
         {12, 396},
         0.7f,
         0.85},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // A row without a body rectangle leaves it empty, which turns off the rows' step of moving
        // the plate away from the body. In the fourth row the centred plate would cover 300 to 700
        // and meet the body, so it ends at 432, 8 px left of it.
        PlateInputs in;
        in.chest = row.chest;
        in.body = 200;
        in.body_rect = row.body_rect;
        in.arena = row.arena;
        in.hud_floor = 100;
        in.size = {400, 150};
        const PlatePlace place = place_plate(in);
        EXPECT_NEAR(place.position.x, row.position.x, 0.01);
        EXPECT_NEAR(place.position.y, row.position.y, 0.01);
        // The scale applies to the plate's size as well: at 0.7 the 400 by 150 plate covers 280 by
        // 105.
        EXPECT_NEAR(place.scale, row.scale, 1e-6);
        EXPECT_NEAR(place.aim, row.aim, 1e-9);
    }
}

TEST(BossSkillPlate, HudFloorIsTheLowestOverlappingPieceNeverAboveTheArena) {
    const Rect2 arena(0, 200, 720, 600);
    EXPECT_EQ(hud_floor(arena, {}), 200.0f);
    EXPECT_EQ(hud_floor(arena, {Rect2(10, 150, 100, 40)}), 200.0f) << "a piece above the arena";
    // The pieces end at 270 and 330, and the lower edge wins. The arena's own top, 200, is the
    // least value returned, and a piece must overlap the arena sideways to count.
    EXPECT_EQ(hud_floor(arena, {Rect2(10, 190, 100, 80), Rect2(400, 210, 100, 120)}), 330.0f);
    EXPECT_EQ(hud_floor(arena, {Rect2(800, 210, 100, 300)}), 200.0f) << "a piece beside the arena";
}

TEST(BossSkillPlate, NarrowArenasShrinkTheBalloonAndTheName) {
    EXPECT_EQ(balloon_room(720), BALLOON_W);
    EXPECT_EQ(balloon_room(592), BALLOON_W);
    // The balloon keeps 16 px free on each side: 591 - 32 = 559. From 592 up the room reaches
    // BALLOON_W and stays there.
    EXPECT_EQ(balloon_room(591), 559.0f);
    EXPECT_EQ(balloon_room(400), 368.0f);
    struct Sizes {
        float width;
        int name;
        float icon;
    };
    // At 600 the font and icon are 5% and 10% of the width. The same shares would give 20 and 40
    // at 400, and 50 and 100 at 1000, so the outer rows show the lower and upper limits.
    for (const Sizes &s : {Sizes{400, 26, 48}, Sizes{600, 30, 60}, Sizes{1000, 36, 72}}) {
        EXPECT_EQ(name_font_size(s.width), s.name) << s.width;
        EXPECT_EQ(icon_px(s.width), s.icon) << s.width;
    }
    // A row of an icon and a name whose characters are half the font size wide.
    auto row = [](int chars) { return [chars](int size) { return 48.0f + 12.0f + chars * size / 2.0f; }; };
    struct Fit {
        const char *what;
        int chars;
        float room;
        int size;
    };
    // At size 26 the 28-character row measures 60 + 364 = 424 and at 25 it measures 410. Both are
    // under 468, so fit_name keeps part of the room back. Sixty characters still need 600 at size
    // 18, where the search ends regardless.
    const Fit fits[] = {
        {"a short name keeps its size", 8, 468, 26},
        {"a longer one steps down until it fits", 28, 468, 25},
        {"a very long one stops at 18", 60, 468, 18},
        {"a name that never fits the room stops at 18", 10, 40, 18},
    };
    for (const Fit &f : fits) {
        SCOPED_TRACE(f.what);
        EXPECT_EQ(fit_name(26, f.room, row(f.chars)), f.size);
    }
}

TEST(BossSkillPlate, TailStaysFourteenPixelsInsideTheBalloon) {
    // The tail is 52 px wide and centred on the aim: 0.5 * 560 - 26 = 254. Its left edge is held
    // between 14 and width - 66, so at width 100 an aim of 0.9 gives 34 rather than 64.
    EXPECT_EQ(tail_x(560, 0.5), 254.0f);
    EXPECT_EQ(tail_x(560, 0.0), 14.0f);
    EXPECT_EQ(tail_x(560, 0.2), 86.0f);
    EXPECT_EQ(tail_x(560, 1.0), 560.0f - 66.0f);
    EXPECT_EQ(tail_x(100, 0.9), 34.0f);
}

TEST(BossSkillBurst, StandsAtItsAnchorSizedByBodyOrArena) {
    struct Row {
        const char *what;
        std::string_view anchor;
        float hud_floor;
        Rect2 rect;
    };
    // Hero foot (100, 800), boss chest (600, 700), body 200; square frames standing at 0.9.
    const Row rows[] = {
        {"summon: 62% of the way to the boss, on the hero's ground line", "field", 100,
         Rect2(410 - 122.4f, 800 - 220.32f, 244.8f, 244.8f)},
        {"barrier: 1.6 bodies wide under the chest", "boss", 100, Rect2(600 - 160, 790 - 288, 320, 320)},
        {"strike: at the hero, 36% of the arena", "hero", 100,
         Rect2(100 - 129.6f, 800 - 233.28f, 259.2f, 259.2f)},
        {"no head room under the HUD: as wide as fits", "boss", 650,
         Rect2(600 - 140 / 0.9f / 2, 790 - 140, 140 / 0.9f, 140 / 0.9f)},
        {"the head room rule needs more than 40 px", "boss", 760, Rect2(600 - 160, 790 - 288, 320, 320)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        BurstInputs in;
        in.anchor = row.anchor;
        in.boss = {600, 700};
        in.body = 200;
        in.hero_foot = {100, 800};
        in.arena = Rect2(0, 0, 720, 1000);
        in.hud_floor = row.hud_floor;
        in.aspect = 1.0;
        in.pivot = {0.5f, 0.9f};
        expect_rect(burst_rect(in), row.rect);
    }
}

TEST(BossSkillBurst, KindsAnchorOnTheBossTheFieldOrTheHero) {
    // The empty kind shows the fallback: a kind without an anchor of its own lands on the hero.
    for (auto [kind, anchor] :
         {std::pair{"barrier", "boss"}, std::pair{"enrage", "boss"}, std::pair{"summon", "field"},
          std::pair{"strike", "hero"}, std::pair{"volley", "hero"}, std::pair{"", "hero"}})
        EXPECT_EQ(anchor_for(kind), anchor) << kind;
}

TEST(BossSkillArt, OnlyPlainIdsNameFiles) {
    struct Row {
        std::string id;
        bool ok;
    };
    // Ids become part of a file path, so separators, dots and spaces are refused, and the length
    // limit is checked on both sides, at 48 and 49.
    const Row rows[] = {
        {"toad_slam", true},
        {"Hex_Open2", true},
        {std::string(48, 'a'), true},
        {std::string(49, 'a'), false},
        {"", false},
        {"../ui/boss", false},
        {"a/b", false},
        {"slam.png", false},
        {"slam ", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(valid_id(row.id), row.ok);
        // A refused id gives an empty path from both helpers, so callers can test for that instead
        // of checking the id first.
        EXPECT_EQ(sheet_path(row.id).empty(), !row.ok);
        EXPECT_EQ(icon_path(row.id).empty(), !row.ok);
    }
    EXPECT_EQ(sheet_path("toad_slam"), "assets/presentation/boss_fx/toad_slam");
    EXPECT_EQ(icon_path("toad_slam"), "assets/presentation/boss_fx/icons/toad_slam.png");

    const std::string stem(COMPANION_STEM);
    EXPECT_TRUE(valid_companion_sheet(stem + "fire"));
    EXPECT_FALSE(valid_companion_sheet(stem)) << "no element";
    // Starting with the stem is not enough: what follows must hold up as a plain name too, or the
    // path could leave the folder.
    EXPECT_FALSE(valid_companion_sheet(stem + "../../ui/boss_skull_v2")) << "climbs out";
    EXPECT_FALSE(valid_companion_sheet("assets/presentation/boss_fx/toad_slam")) << "another stem";
}

TEST(BossSkillArt, FrameListsTakeTheirDefaultsAndSkipBrokenFrames) {
    const auto sheet = boss_knockback_fx::parse_sheet(
        R"({"frames": [{"frame": {"x": 0, "y": 0, "w": 64, "h": 32}, "pivot": {"x": 0.25}},
                       {"frame": {"x": 64, "y": 0, "w": 0, "h": 32}},
                       "not a frame",
                       {"frame": {"x": 128, "y": 0, "w": 64, "h": 32}, "duration": 120,
                        "pivot": {"x": 0.9, "y": 0.1}}],
            "meta": {"ground_row": 24}})",
        Vec2(0.5f, 0.85f), 70.0);
    ASSERT_TRUE(sheet);
    // The zero-width frame and the bare string are dropped without failing the sheet, so index 1
    // below is the fourth entry of the list.
    ASSERT_EQ(sheet->frames.size(), 2u);
    EXPECT_EQ(sheet->frames[0].frame, Rect2(0, 0, 64, 32));
    // Each missing pivot coordinate is filled in separately: x comes from the sheet, y from the
    // default passed in.
    EXPECT_EQ(sheet->frames[0].pivot, Vec2(0.25f, 0.85f));
    // Durations are given in milliseconds and stored in seconds; the first frame has none and
    // takes the default of 70.
    EXPECT_NEAR(sheet->frames[0].seconds, 0.07, 1e-9);
    EXPECT_NEAR(sheet->frames[1].seconds, 0.12, 1e-9);
    EXPECT_EQ(sheet->frames[1].pivot, Vec2(0.25f, 0.85f)) << "only the first frame's pivot counts";
    // Ground row 24 in a frame 32 high gives 0.75, which takes precedence over the pivot's 0.85.
    EXPECT_NEAR(ground_share(*sheet), 0.75, 1e-9);

    const auto plain = boss_knockback_fx::parse_sheet(R"({"frames": [{"frame": {"w": 10, "h": 40}}]})",
                                                      Vec2(0.5f, 0.5f), 80.0);
    ASSERT_TRUE(plain);
    EXPECT_NEAR(ground_share(*plain), 0.5, 1e-9) << "without a ground row: the pivot";
    EXPECT_NEAR(plain->frames[0].seconds, 0.08, 1e-9);
    // Valid JSON of the wrong shape and text that does not parse both give an empty result rather
    // than a sheet without frames.
    EXPECT_FALSE(boss_knockback_fx::parse_sheet("[1, 2]", Vec2(), 80.0));
    EXPECT_FALSE(boss_knockback_fx::parse_sheet("{broken", Vec2(), 80.0));
}

TEST(KnockbackNotice, DodgeTextStaysFourPixelsInsideTheArena) {
    const Rect2 arena(20, 100, 600, 800);
    const Vec2 size(120, 40);
    struct Row {
        const char *what;
        Vec2 foot;
        Vec2 at;
    };
    // The arena spans 20 to 620 and 100 to 900. Centred, the text starts at 300 - 60 = 240 and 700
    // - 0.32 * 800 - 40 = 404. At the right edge x would be 550 and is pulled back to 496; near
    // the top y would be 54 and is pushed down to 104.
    const Row rows[] = {
        {"centred over the foot, 32% of the arena above it", {300, 700}, {240, 700 - 256 - 40}},
        {"at the right edge", {610, 700}, {620 - 120 - 4, 404}},
        {"at the left edge", {30, 700}, {24, 404}},
        {"near the top", {300, 350}, {240, 104}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(boss_knockback_fx::dodge_origin(row.foot, size, arena), row.at);
    }
    // With no view to ask, the foot falls back to a fixed spot, 30% across and 80% down the arena.
    EXPECT_EQ(boss_knockback_fx::hero_foot(nullptr, arena), Vec2(20 + 180, 100 + 640));
}
