// The liquid orbs and the resource row on the real game screen, headless: the texts and levels of
// health, focus and ward, the room the numbers keep, when the liquid moves, a sync that changes
// nothing, the two forms, and the developer scene's shot probed in the liquid and above it.

#include "debug/liquid_orbs_scene.h"
#include "draw_test_util.h"
#include "engine/canvas_item.h"
#include "engine/render_backend.h"
#include "engine/tree.h"
#include "game_run.h"
#include "shell/main_screen.h"
#include "ui/liquid_orbs/liquid_resource_row.h"
#include "ui/ui_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace game_run;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// There is no max_mana key here, so a row fed from this hero falls back to a focus maximum of 100.
// The "30 / 100" check depends on that.
Dict hero(double hp, double max_hp, double shield = 0) {
    return Dict{{"hp", hp}, {"max_hp", max_hp}, {"shield", shield}};
}

} // namespace

// Each test gets its own game. Members are destroyed in reverse order, so data_ must stay declared
// before run_: the game then goes before the scratch directory whose path it was given. row_ is a
// plain pointer, as ownership of the row passes to the screen.
class LiquidOrbs : public ::testing::Test {
protected:
    void SetUp() override {
        run_ = std::make_unique<GameRun>(data_.str());
        run_->frames(1);
    }
    MainScreen &host() { return run_->screen(); }
    // Builds the row on the first call and returns the same one afterwards. The first call also
    // runs a frame, so the row has been through one before a test reads it. The scene test never
    // calls this and finds its rows in the built scene.
    LiquidResourceRow &row() {
        if (!row_) {
            row_ = host().add(std::make_unique<LiquidResourceRow>());
            row_->configure_font(ui_kit::label_font(host()), LiquidResourceRow::BODY_SIZE);
            row_->set_position({20, 200});
            row_->set_size({680, 0});
            run_->frames(1);
        }
        return *row_;
    }

    Scratch data_;
    std::unique_ptr<GameRun> run_;
    LiquidResourceRow *row_ = nullptr;
};

// Digits past the tenths are dropped, not rounded: 12.56 gives 12.5, and -2.38 gives -2.3, towards
// zero. 2.3 is stored as a double slightly below 2.3, yet the cut must not turn it into 2.2. A
// small positive value reads "<0.1" so it can't be taken for 0, and 1e20 is beyond any 64-bit
// integer, so a plain cast would be undefined.
TEST_F(LiquidOrbs, ValueTextsCutToTenthsAndNeverCastWhatIsNotANumber) {
    struct Case {
        double value;
        const char *text;
    };
    const Case cases[] = {
        {120, "120"},
        {0, "0"},
        {12.56, "12.5"},
        {12.04, "12.0"},
        {2.3, "2.3"},
        {0.05, "<0.1"},
        {0.1, "0.1"},
        {NaN, "0"},
        {INF, "0"},
        {-INF, "0"},
        {1e20, "100000000000000000000"},
        {-2.38, "-2.3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(row()._value_text(c.value), c.text);
    }
}

TEST_F(LiquidOrbs, TheRowShowsHealthFocusAndAWardOnlyWhenPositiveAndFinite) {
    LiquidResourceRow &r = row();
    r.set_resources(hero(12.56, 120), 30);
    EXPECT_EQ(r.health()->value_label()->text(), "12.5 / 120");
    // The level comes from the uncut 12.56, although the text beside it says 12.5.
    EXPECT_NEAR(r.health()->resource_ratio(), 12.56 / 120, 1e-12);
    EXPECT_EQ(r.focus()->value_label()->text(), "30 / 100") << "a missing max_mana is 100";
    EXPECT_NEAR(r.focus()->resource_ratio(), 0.3, 1e-12);
    EXPECT_EQ(r.health()->caption()->text(), "HP");
    EXPECT_EQ(r.focus()->caption()->text(), "Mana");

    struct Ward {
        double shield;
        const char *text;
    };
    // NaN already fails a greater-than-zero comparison, but INF passes one, so the ward needs the
    // finite check as well. A shield of 0.05 is shown, through the same "<0.1" form as the other
    // values.
    for (const Ward &w : {Ward{35, "+35 Ward"}, Ward{0.05, "+<0.1 Ward"}, Ward{0, ""}, Ward{-5, ""},
                          Ward{NaN, ""}, Ward{INF, ""}}) {
        SCOPED_TRACE(w.shield);
        r.set_resources(hero(50, 120, w.shield), 30);
        EXPECT_EQ(r.ward()->text(), w.text);
    }

    // The orb's own text prints both numbers in full; its level holds inside the vessel.
    struct Level {
        double current, maximum, ratio;
        const char *text;
    };
    // Text and level part ways at the edges: 300 of 120 keeps its text while the level stops at 1.
    // A maximum of 0 gives level 0 instead of a division, and a NaN or infinite number counts as 0
    // in both text and level.
    const Level levels[] = {
        {12.56, 120, 12.56 / 120, "12.56 / 120"},
        {5, 0, 0, "5 / 0"},
        {300, 120, 1, "300 / 120"},
        {NaN, 120, 0, "0 / 120"},
        {60, INF, 0, "60 / 0"},
    };
    LiquidOrb &orb = *r.health();
    for (const Level &l : levels) {
        SCOPED_TRACE(l.text);
        orb.set_resource(l.current, l.maximum);
        EXPECT_EQ(orb.value_label()->text(), l.text);
        EXPECT_NEAR(orb.resource_ratio(), l.ratio, 1e-12);
    }
    orb.set_resource(1, 2, "given");
    EXPECT_EQ(orb.value_label()->text(), "given") << "a given text is shown as it is";
}

TEST_F(LiquidOrbs, TheNumbersKeepTheirRoomUntilTheMaximumGainsADigit) {
    LiquidOrb &orb = *row().health();
    orb.set_resource(10, 999);
    const float three = orb._reserved_numeric_width();
    EXPECT_GT(three, 0.0f);
    // The comparison is exact, so the width has to follow from the maximum and not from the text
    // on show: "0" and "998" reserve the same room under 999.
    for (double v : {0.0, 5.5, 998.0, 999.0}) {
        orb.set_resource(v, 999);
        EXPECT_EQ(orb._reserved_numeric_width(), three) << v;
    }
    orb.set_resource(999, 1000);
    const float four = orb._reserved_numeric_width();
    EXPECT_GT(four, three) << "one more digit, more room";
    for (double v : {1.0, 10.0, 1000.0}) {
        orb.set_resource(v, 1000);
        EXPECT_EQ(orb._reserved_numeric_width(), four) << "the value alone never narrows it: " << v;
    }
    // 1000 and 9999 both have four digits, so the room stays equal even though the digits differ.
    orb.set_resource(5, 9999);
    EXPECT_EQ(orb._reserved_numeric_width(), four);
}

TEST_F(LiquidOrbs, TheLiquidMovesOnlyWhileWantedAllowedAndOnScreen) {
    LiquidResourceRow &r = row();
    r.set_resources(hero(60, 120), 50);
    LiquidOrb &orb = *r.health();
    // Read straight after set_resources, with no frame between: the call itself settles the
    // motion. A new row is active, and leaving out the last two arguments allows movement.
    EXPECT_EQ(orb.last_motion(), 1.0f);
    EXPECT_TRUE(orb.is_processing());
    const double before = orb.fixed_time();
    run_->frames(3);
    EXPECT_GT(orb.fixed_time(), before) << "the wave moves";

    // Off the screen it stands, and moves again when it comes back.
    r.set_position({20, 5000});
    // The frames come before the clock is sampled, so parked holds the time of an orb that already
    // stands still.
    run_->frames(2);
    EXPECT_FALSE(orb.in_viewport());
    EXPECT_EQ(orb.last_motion(), 0.0f);
    const double parked = orb.fixed_time();
    run_->frames(3);
    EXPECT_EQ(orb.fixed_time(), parked);
    r.set_position({20, 200});
    run_->frames(2);
    EXPECT_EQ(orb.last_motion(), 1.0f);

    struct Case {
        const char *name;
        bool active, low, reduce;
        float motion;
    };
    // Each of the first three cases departs from the last in a single switch, so each is shown to
    // stop the liquid alone. The last case also proves that the stop is undone.
    const Case cases[] = {
        {"low effects", true, true, false, 0},
        {"reduced motion", true, false, true, 0},
        {"not active", false, false, false, 0},
        {"all allowed", true, false, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        r.set_active(c.active);
        r.set_resources(hero(60, 120), 50, c.low, c.reduce);
        for (LiquidOrb *o : {r.health(), r.focus()}) {
            EXPECT_EQ(o->last_motion(), c.motion);
            EXPECT_EQ(o->is_processing(), c.motion > 0) << "a standing orb has no per-frame work";
            // Reduced motion stills the liquid without turning on low effects, so the two are
            // checked separately.
            EXPECT_EQ(o->low_fx(), c.low);
        }
    }
}

TEST_F(LiquidOrbs, AnUnchangedSyncLaysOutAndDrawsNothing) {
    LiquidResourceRow &r = row();
    // An inactive row keeps its liquid still. A moving wave would change the picture by itself and
    // spoil the check for an empty redraw.
    r.set_active(false);
    r.set_resources(hero(60.02, 120, 10), 50);
    run_->frames(2);
    RecordingBackend backend({720, 1280});
    CanvasPainter painter;
    painter.paint(r, backend, Color(0, 0, 0, 1));
    // The first paint must record something, or the empty recording after the second sync would
    // prove nothing.
    ASSERT_FALSE(backend.calls().empty());
    const int health_layouts = r.health()->layouts(), focus_layouts = r.focus()->layouts();
    r.set_resources(hero(60.02, 120, 10), 50);
    run_->frames(1);
    EXPECT_EQ(r.health()->layouts(), health_layouts);
    EXPECT_EQ(r.focus()->layouts(), focus_layouts);
    backend.clear();
    painter.paint(r, backend, Color(0, 0, 0, 1));
    EXPECT_TRUE(painter.redrawn().empty());
    EXPECT_TRUE(backend.calls().empty());

    // A changed value that reads the same moves the liquid and lays nothing out.
    r.set_resources(hero(60.04, 120, 10), 50);
    EXPECT_EQ(r.health()->layouts(), health_layouts) << "60.04 reads 60.0 as 60.02 did";
    backend.clear();
    painter.paint(r, backend, Color(0, 0, 0, 1));
    // The level goes from 60.02 / 120, about 0.50017, to 60.04 / 120, about 0.50033, so the orb is
    // drawn again even with its text unchanged.
    EXPECT_FALSE(painter.redrawn().empty()) << "the level moved";
}

TEST_F(LiquidOrbs, CompactOrbsSitBesideTheirTextsAndFullOnesAboveThem) {
    LiquidResourceRow &r = row();
    ASSERT_TRUE(r.compact()) << "compact to begin with";
    run_->frames(1);
    for (LiquidOrb *o : {r.health(), r.focus()}) {
        EXPECT_EQ(o->well()->size(), Vec2(96, 96));
        EXPECT_EQ(o->caption()->position().x, 96.0f + 12) << "captions beside";
        EXPECT_EQ(o->rim()->rect(), o->well()->rect());
    }
    EXPECT_LT(r.health()->global_rect().position.x, r.focus()->global_rect().position.x);
    r.set_compact(false);
    // A frame runs after the switch of form, before the new sizes and positions are read.
    run_->frames(1);
    for (LiquidOrb *o : {r.health(), r.focus()}) {
        EXPECT_EQ(o->well()->size(), Vec2(128, 128));
        EXPECT_EQ(o->value_label()->position().y, 128.0f + 2) << "numbers under the vessel";
        EXPECT_GT(o->caption()->position().y, o->value_label()->position().y);
        EXPECT_GE(o->size().y, 128.0f + 2 * 32 + 6);
    }
    // The one pixel of slack lets the ward start right at the orb's lower edge.
    EXPECT_GT(r.ward()->global_rect().position.y, r.health()->global_rect().end().y - 1) << "the ward under";
}

TEST_F(LiquidOrbs, TheSceneShowsLiquidBelowTheWaveAndTheEmptyVesselAboveIt) {
    Control *body = liquid_orbs_scene::build(host());
    ASSERT_NE(body, nullptr);
    run_->frames(3);
    auto *full = dynamic_cast<LiquidResourceRow *>(body->find(liquid_orbs_scene::FULL_ROW));
    auto *edges = dynamic_cast<LiquidResourceRow *>(body->find(liquid_orbs_scene::EDGE_ROW));
    // A missing node and one of another type both end as null in the casts above, so this has to
    // stop the test before either pointer is used.
    ASSERT_TRUE(full && edges);
    EXPECT_FALSE(full->compact());
    EXPECT_TRUE(edges->compact());
    const Image shot = run_->shot("liquid_orbs");
    ASSERT_FALSE(shot.empty());
    // Turns layout units into image pixels, with the width's scale used for both axes. With a shot
    // half as wide as the screen, a point at y 400 is read at pixel 200.
    const float scale = float(shot.width()) / host().size().x;
    auto at = [&](Vec2 p) { return shot.get_pixel(int(p.x * scale), int(p.y * scale)); };
    struct Probe {
        const char *name;
        LiquidOrb *orb;
        // Positive is downwards, as y grows down the screen: 0.6 lies below the centre and -0.85
        // close to the top.
        float dy; // from the vessel's centre, in radii
        Color want;
    };
    // Taking the level as a share of the height, 75% puts the surface 0.5 radii above the centre
    // and 40% puts it 0.2 below. The probes keep well away from those heights, so the wave can't
    // carry the surface across them.
    const Probe probes[] = {
        {"health at 75%, low in the liquid", full->health(), 0.6f, LiquidOrb::HEALTH_LIQUID},
        {"health at 75%, near the top, over it", full->health(), -0.85f, LiquidOrb::EMPTY},
        {"focus at 40%, in the liquid", full->focus(), 0.7f, LiquidOrb::FOCUS_LIQUID},
        {"focus at 40%, above it", full->focus(), -0.4f, LiquidOrb::EMPTY},
        {"empty health", edges->health(), 0.7f, LiquidOrb::EMPTY},
        {"full focus, at the top", edges->focus(), -0.8f, LiquidOrb::FOCUS_LIQUID},
    };
    for (const Probe &p : probes) {
        SCOPED_TRACE(p.name);
        const Rect2 well = p.orb->well()->global_rect();
        const Vec2 centre = well.position + well.size * 0.5f;
        // Probes stay on the vessel's vertical middle line. In a 96-high vessel, 0.7 lands 0.7 *
        // 48 = 33.6 below the centre. The colour is matched with a tolerance of 12, not exactly.
        EXPECT_TRUE(draw_test::near_color(at(centre + Vec2(0, p.dy * well.size.y / 2)), p.want, 12));
    }
}
