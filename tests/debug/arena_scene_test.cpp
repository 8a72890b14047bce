// The ARENA scenes: at every size players use, the window's tab bar, chips and rows stand on the
// screen, and a phone's shot shows each rival row edged in its band's colour and the open tab lit
// above the others.

#include "cloud/arena_client.h"
#include "engine/image.h"
#include "screens/cloud/arena_ui.h"
#include "sized_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using Opener = void (*)(ScreenHost &);
// One scene of the size test. `body` names a control that has to be found once `open` has run, so
// a scene that fails to build its content is caught by name as well as by its frame.
struct ArenaScene {
    const char *name;
    Opener open;
    const char *body;
};
constexpr ArenaScene ARENA_SCENES[] = {
    {"arena_fight", arena_ui::show_fight_sample, "ArenaRival_equal"},
    {"arena_shop", arena_ui::show_shop_sample, "ArenaShop_garb"},
    {"arena_ranking", arena_ui::show_ranking_sample, "ArenaRanking"},
};

Color arena_probe(const Image &shot, const Control &screen, Vec2 at) {
    const float scale = float(shot.width()) / screen.size().x;
    return shot.get_pixel(int(std::floor(at.x * scale)), int(std::floor(at.y * scale)));
}

// Sums the differences of red, green and blue and ignores alpha. A limit of 0.12 therefore allows,
// say, 0.04 on each channel.
float arena_gap(Color a, Color b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Runs four frames after opening, so callers measure rectangles and take shots of a window that
// has already been through some frames.
void arena_open(sized_run::Phone &phone, const ArenaScene &scene) {
    phone.make_character();
    arena_ui::reset(phone.screen());
    scene.open(phone.screen());
    phone.frames(4);
}

} // namespace

TEST(ArenaScenes, EachTabsWindowStandsOnTheScreenAtEverySize) {
    for (const Vec2i pixels : sized_run::PLAYER_SIZES)
        for (const ArenaScene &scene : ARENA_SCENES) {
            SCOPED_TRACE(std::string(scene.name) + " " + std::to_string(pixels.x) + "x" +
                         std::to_string(pixels.y));
            // Each size and scene pair gets its own phone, so no open window carries over to the
            // next.
            sized_run::Phone phone(pixels);
            arena_open(phone, scene);
            const Vec2 screen = phone.screen().size();
            for (const char *name : {"TabBar", "ArenaChips", scene.body}) {
                SCOPED_TRACE(name);
                Control *c = phone.find(name);
                ASSERT_TRUE(c);
                ASSERT_TRUE(c->is_visible_in_tree());
                const Rect2 r = c->global_rect();
                // Left, right and top are bounded with half a unit of slack: a control at x = -0.4
                // passes, one at -0.6 fails.
                EXPECT_GE(r.position.x, -0.5f);
                EXPECT_LE(r.position.x + r.size.x, screen.x + 0.5f);
                EXPECT_GE(r.position.y, -0.5f);
            }
        }
}

TEST(ArenaScenes, TheShotEdgesEachRivalInItsBandColourAndLightsTheOpenTab) {
    sized_run::Phone phone({720, 1280});
    // Entry 0 must stay the fight scene, since the rival rows and the lit Fight tab are looked up
    // below.
    arena_open(phone, ARENA_SCENES[0]);
    phone.frames(20);
    const Image shot = phone.shot("arena_fight_scene");
    ASSERT_FALSE(shot.empty());
    Control &screen = phone.screen();
    // The sample has to hold a rival for each band in the table; a band without its row stops the
    // test here.
    for (const arena_client::BandColor &band : arena_client::BAND_COLORS) {
        SCOPED_TRACE(std::string(band.band));
        Control *row = phone.find("ArenaRival_" + std::string(band.band));
        ASSERT_TRUE(row);
        const Rect2 r = row->global_rect();
        // The left edge, half way down, is the band's colour; the row's inside is not.
        const Color edge = arena_probe(shot, screen, {r.position.x + 1.5f, r.position.y + r.size.y * 0.5f});
        const Color want = Color::from_hex(band.color).value();
        EXPECT_LT(arena_gap(edge, want), 0.12f);
        const Color inside = arena_probe(shot, screen, {r.position.x + 60, r.position.y + 8});
        EXPECT_GT(arena_gap(inside, want), 0.3f);
    }
    Control *open = phone.find("ArenaTabFight");
    Control *closed = phone.find("ArenaTabShop");
    ASSERT_TRUE(open && closed);
    // Samples 6 units in from the tab's left edge at half its height, not its centre.
    const auto middle = [&](Control *tab) {
        const Rect2 r = tab->global_rect();
        return arena_probe(shot, screen, {r.position.x + 6, r.position.y + r.size.y * 0.5f});
    };
    EXPECT_GT(arena_gap(middle(open), middle(closed)), 0.1f) << "the open tab stands out";
}
