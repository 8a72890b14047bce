// The boss skill warnings in the running game, headless on the software renderer: a boss fight held
// still during a telegraph, shot with artgen's art (the balloon by the boss with its icon, name and
// pips, the vignette lighting the arena's edges) and again on a packaged root without that art (the
// drawn stand-ins). Every pattern of the shipped content has its icon and burst in the build.

#include "artgen_boss_fx.h"
#include "base/files.h"
#include "combat/combat_state.h"
#include "engine/image.h"
#include "game/game_state.h"
#include "game_run.h"
#include "presentation/atlas_battle_view.h"
#include "presentation/boss_skill_fx.h"
#include "shell/main_screen.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace game_run;
using namespace boss_skill_fx;
namespace fs = std::filesystem;

// Compares the colours channel by channel as bytes and takes a difference equal to the tolerance:
// with 8, a wanted channel of 100 accepts 92 to 108. Alpha is not compared.
bool near(Color got, Color want, int tolerance) {
    auto d = [&](float a, float b) {
        return std::abs(int(Color::to_byte(a)) - int(Color::to_byte(b))) <= tolerance;
    };
    return d(got.r, want.r) && d(got.g, want.g) && d(got.b, want.b);
}

// The rectangle's edges are cut to whole pixels, with left and top counted and right and bottom
// left out. The loops do not clamp to the image, so callers pass rectangles that lie within the
// shot.
int count_if(const Image &image, const Rect2 &r, const std::function<bool(Color)> &pick) {
    int n = 0;
    for (int y = int(r.top()); y < int(r.bottom()); ++y)
        for (int x = int(r.left()); x < int(r.right()); ++x)
            n += pick(image.get_pixel(x, y));
    return n;
}

// The mean red of a rectangle, read on every second row: a strip 6 wide and 80 tall gives 6 x 40 =
// 240 samples. An empty rectangle gives 0 instead of dividing by zero.
double red(const Image &image, const Rect2 &r) {
    double sum = 0;
    int n = 0;
    for (int y = int(r.top()); y < int(r.bottom()); y += 2)
        for (int x = int(r.left()); x < int(r.right()); ++x) {
            sum += image.get_pixel(x, y).r;
            ++n;
        }
    return n ? sum / n : 0.0;
}

// An over-bright ember: a lit pip through its multiplier.
bool ember(Color c) {
    // The green band does the sorting: white (1, 1, 1) fails for too much green and pure red (1,
    // 0, 0) for too little, while an orange such as (1, 0.6, 0.2) passes.
    return c.r > 0.8f && c.g > 0.3f && c.g < 0.8f && c.b < 0.5f;
}

// The build's packaged root without the warnings' art: every other file linked in place.
struct RootWithoutArt {
    // Holds the links, so it has to outlive any game that reads from this root.
    Scratch dir;
    RootWithoutArt() {
        const fs::path from = DRAVIK_PACK_DIR;
        // Nothing under data is left out, so one link covers it. The assets are walked entry by
        // entry because some of them are skipped.
        fs::create_directory_symlink(from / "data", dir.path / "data");
        const std::string skip[] = {"assets/presentation/boss_fx", WARNING_GLYPH, PIP_SKULL};
        for (auto it = fs::recursive_directory_iterator(from / "assets");
             it != fs::recursive_directory_iterator(); ++it) {
            // The path relative to the pack, with forward slashes, is what the skip list is
            // written in.
            const std::string rel = fs::relative(it->path(), from).generic_string();
            if (std::any_of(std::begin(skip), std::end(skip),
                            [&](const std::string &s) { return rel == s; })) {
                // Only the folder itself is named in the skip list. Without this call the walk
                // would go on to its files, whose longer paths match no entry, and try to link
                // them into a folder that was never made here.
                if (it->is_directory())
                    it.disable_recursion_pending();
                continue;
            }
            // Folders are made for real and only files are linked, since a linked folder would
            // bring the skipped files back. The walk meets a folder before its contents, so the
            // parent stands when its files are linked.
            if (it->is_directory())
                fs::create_directories(dir.path / rel);
            else
                fs::create_symlink(it->path(), dir.path / rel);
        }
    }
};

// A created character in a boss fight held still while its boss charges a pattern.
struct Telegraphing {
    // The scratch folder and the clock come before the run because the run is built from both and
    // must be destroyed before them.
    Scratch data;
    ManualClock clock;
    GameRun run;
    explicit Telegraphing(const std::string &pack = DRAVIK_PACK_DIR)
        : run(data.str(), pack, nullptr, &clock) {
        create(run);
    }
    GameState &game() { return run.game(); }
    // Checks before each frame and once more after the last, so a condition that already holds
    // costs no frame and one met by the final frame still counts.
    bool until(const std::function<bool()> &done, int limit = 900) {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            run.frames(1);
        }
        return done();
    }
    // The boss's uid once it stands in the arena.
    std::string boss_fight() {
        // An empty uid tells the caller that the challenge never became ready or that starting it
        // was refused.
        if (!until([&] { return game().boss_challenge_ready(); }) ||
            !json::flag(game().begin_stage_boss(), "ok"))
            return "";
        std::string uid;
        // The condition also does work: on each check it refills the boss and the hero to 1e12 hit
        // points, so neither falls while the encounter is still on its way to the terminal phase.
        until([&] {
            for (Enemy &e : game().combat().enemies)
                if ((e.boss || e.terminal) && e.alive()) {
                    e.hp = e.max_hp = 1e12;
                    uid = e.uid;
                }
            game().combat().hero_hp = game().combat().hero_max_hp = 1e12;
            return !uid.empty() && game().combat().encounter_phase() == EncounterPhase::Terminal;
        });
        return uid;
    }
    void charge(const std::string &uid) {
        // Clears whatever telegraph the fight had before writing a fixed one. The three times
        // agree with each other: 3 seconds long with 2 left is 1 second done, a progress of 1/3.
        BossTelegraph &t = game().combat().boss_telegraph;
        t = {};
        t.active = true;
        t.boss_uid = uid;
        t.pattern_id = "sentry_cleave";
        t.label = "Grave Cleave";
        t.duration = 3.0;
        t.remaining = 2.0;
        t.progress = 1.0 / 3.0;
        // Paused before the frames run, so that the warning gets built and drawn while the
        // telegraph stays at one third.
        game().combat().paused = true;
        run.frames(3);
    }
    Control *part(std::string_view name) { return run.find(name); }
};

} // namespace

TEST(BossSkillShots, TheBalloonStandsByTheBossWithItsIconNameAndPips) {
    Telegraphing r;
    const std::string uid = r.boss_fight();
    ASSERT_FALSE(uid.empty());
    // The first shot is held still as well, which leaves the warning as the main difference
    // between the two images compared below.
    r.game().combat().paused = true;
    r.run.frames(2);
    const Image before = r.run.shot("boss_skill_before");
    r.charge(uid);
    const Image shot = r.run.shot("boss_skill_plate");
    ASSERT_GT(shot.width(), 0);
    Control *plate = r.part("BossSkillWarning");
    ASSERT_TRUE(plate);

    auto *view = dynamic_cast<AtlasBattleView *>(r.run.screen().battle_view());
    ASSERT_TRUE(view);
    const Vec2 chest = view->enemy_global_point(uid, Point{});
    // The margin is taken from the boss's drawn body, so the allowed distance grows and shrinks
    // with the boss instead of being a fixed number of pixels.
    const float body = float(view->enemy_body_pixels(uid));
    EXPECT_TRUE(plate->global_rect().grown(body).contains(chest)) << "beside or over the boss";

    const Rect2 balloon = r.part("BossSkillBalloon")->global_rect();
    // More than a fifth of the balloon must show its plain fill. The rest is left to the rim,
    // icon, text and pips: a balloon of 200 x 100 needs over 4000 such pixels.
    EXPECT_GT(count_if(shot, balloon, [](Color c) { return near(c, artgen_boss_fx::BALLOON_FILL, 8); }),
              int(balloon.size.x * balloon.size.y * 0.2f));
    EXPECT_GT(count_if(shot, r.part("BossSkillName")->global_rect(),
                       [](Color c) { return near(c, NAME_COLOR, 30); }),
              20);
    EXPECT_GT(count_if(shot, r.part("BossSkillIcon")->global_rect(),
                       [](Color c) { return near(c, artgen_boss_fx::BALLOON_RIM, 30); }),
              30);
    EXPECT_GT(count_if(shot, r.part("BossSkillMark")->global_rect(),
                       [](Color c) { return near(c, artgen_boss_fx::GLYPH, 30); }),
              10);
    // The telegraph stands at one third, where the first pip is expected to glow and Pip2 to show
    // no ember pixel at all.
    EXPECT_GT(count_if(shot, r.part("Pip0")->global_rect(), ember), 10) << "a lit pip";
    EXPECT_EQ(count_if(shot, r.part("Pip2")->global_rect(), ember), 0) << "a burnt-out pip";

    // The vignette lights the arena's edges and leaves its middle.
    const Rect2 arena = r.run.screen().battle_space()->global_rect();
    // A strip 6 wide and 80 tall, centred on the arena's middle height: with the centre at 400 it
    // runs from 360 to 440.
    const Rect2 left_edge(arena.left(), arena.center().y - 40, 6, 80);
    // The arena may reach past the screen's right edge.
    const float right = std::min(arena.right(), float(shot.width()));
    const Rect2 right_edge(right - 6, arena.center().y - 40, 6, 80);
    // Measured against the same strip before the warning, because the arena's own backdrop already
    // holds some red.
    EXPECT_GT(red(shot, left_edge), red(before, left_edge) + 0.1);
    EXPECT_GT(red(shot, right_edge), red(before, right_edge) + 0.1);
}

TEST(BossSkillShots, WithoutTheArtThePlateIsDrawnWithStandIns) {
    // Declared before the run, so the links are removed only after the game that reads them is
    // gone.
    RootWithoutArt root;
    Telegraphing r(root.dir.str());
    const std::string uid = r.boss_fight();
    ASSERT_FALSE(uid.empty());
    r.charge(uid);
    const Image shot = r.run.shot("boss_skill_stand_ins");
    ASSERT_TRUE(r.part("BossSkillWarning"));
    // Without their art these two nodes are not created at all, while the balloon, tail, name and
    // pips remain and are drawn from plain shapes.
    EXPECT_FALSE(r.part("BossSkillIcon"));
    EXPECT_FALSE(r.part("BossSkillVignette"));
    const Rect2 balloon = r.part("BossSkillBalloon")->global_rect();
    EXPECT_GT(count_if(shot, balloon, [](Color c) { return near(c, STAND_IN_FILL, 8); }),
              int(balloon.size.x * balloon.size.y * 0.2f));
    EXPECT_GT(count_if(shot, balloon, [](Color c) { return near(c, STAND_IN_BORDER, 20); }), 100)
        << "its border";
    const Rect2 tail = r.part("BossSkillTail")->global_rect();
    // The strip starts 2 below the balloon so that the balloon's own fill cannot be counted as
    // tail. With the balloon ending at 100 and the tail at 120 it covers 102 to 120.
    EXPECT_GT(
        count_if(shot,
                 Rect2(tail.left(), balloon.bottom() + 2, tail.size.x, tail.bottom() - balloon.bottom() - 2),
                 [](Color c) { return near(c, STAND_IN_FILL, 8); }),
        50)
        << "the drawn tail below the balloon";
    EXPECT_GT(count_if(shot, r.part("Pip0")->global_rect(), ember), 5) << "a lit disc";
    EXPECT_GT(count_if(shot, r.part("BossSkillName")->global_rect(),
                       [](Color c) { return near(c, NAME_COLOR, 30); }),
              20);
}

TEST(BossSkillArt, EveryShippedPatternHasItsIconAndBurstInTheBuild) {
    // The ids come from the source data and the files are looked for in the pack, so a pattern
    // added to the data without its art fails here.
    RealFileSystem source(std::string(DRAVIK_SOURCE_DIR) + "/data");
    const std::optional<std::string> bosses = source.read_text("bosses.json");
    ASSERT_TRUE(bosses);
    const std::vector<std::string> patterns = artgen_boss_fx::pattern_ids(*bosses);
    ASSERT_FALSE(patterns.empty());
    const fs::path pack = DRAVIK_PACK_DIR;
    for (const std::string &id : patterns) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(fs::exists(pack / icon_path(id)));
        // A sheet path carries no extension because it names a pair, the picture and its
        // description, and both must be there.
        EXPECT_TRUE(fs::exists(pack / (sheet_path(id) + ".png")));
        EXPECT_TRUE(fs::exists(pack / (sheet_path(id) + ".json")));
    }
    for (std::string_view element : artgen_boss_fx::ELEMENTS)
        EXPECT_TRUE(fs::exists(pack / (std::string(COMPANION_STEM) + std::string(element) + ".png")))
            << element;
    for (const char *path : {BALLOON_BODY, BALLOON_TAIL, EDGE_VIGNETTE, WARNING_GLYPH, PIP_SKULL})
        EXPECT_TRUE(fs::exists(pack / path)) << path;
    EXPECT_TRUE(fs::exists(pack / (std::string(boss_knockback_fx::DUST) + ".json")));
}
