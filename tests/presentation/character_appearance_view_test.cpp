// The portrait: fitting a look into the control, a turned weapon's bounds, opaque-pixel fitting of
// held poses, the body alone, and a control too small to paint.

#include "presentation/character_appearance_view.h"

#include "engine/canvas.h"
#include "engine/canvas_item.h"
#include "engine/render_backend.h"
#include "engine/tree.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

AppearanceRecord body(Vec2 size, Vec2 pivot) {
    AppearanceRecord r;
    r.actor = "ira";
    r.action = "idle";
    r.texture = Texture::create(Image(int(size.x), int(size.y), WHITE), true);
    r.region = Rect2(Vec2(), size);
    r.pivot = pivot;
    return r;
}

std::vector<RecordingBackend::Call> painted(CharacterAppearanceView &view) {
    RecordingBackend rec(Vec2i{400, 400});
    rec.begin_frame(BLACK);
    render_canvas(view, rec);
    return rec.calls();
}

void expect_rect(const Rect2 &got, const Rect2 &want) {
    EXPECT_NEAR(got.position.x, want.position.x, 1e-3);
    EXPECT_NEAR(got.position.y, want.position.y, 1e-3);
    EXPECT_NEAR(got.size.x, want.size.x, 1e-3);
    EXPECT_NEAR(got.size.y, want.size.y, 1e-3);
}

} // namespace

TEST(CharacterAppearanceView, FitsTheLookWithAMargin) {
    Tree tree;
    auto *view = tree.root().make_child<CharacterAppearanceView>();
    view->set_size({200, 280});
    view->set_appearance(body({50, 100}, {25, 100}));
    expect_rect(view->native_bounds(), Rect2(-25, -100, 50, 100));
    const auto calls = painted(*view);
    ASSERT_EQ(calls.size(), 1u);
    expect_rect(calls[0].rect, Rect2(38, 16, 124, 248));
    EXPECT_NEAR(json::num(view->draw_witness(), "scale"), 2.48, 1e-4);
    EXPECT_EQ(json::text(view->draw_witness(), "weapon_family"), "baked");

    for (Vec2 size : {Vec2(32, 280), Vec2(200, 32)}) {
        view->set_size(size);
        EXPECT_TRUE(painted(*view).empty());
        EXPECT_TRUE(view->draw_witness().empty());
    }
    view->set_size({200, 280});
    view->set_appearance(AppearanceRecord{});
    EXPECT_TRUE(painted(*view).empty());
}

TEST(CharacterAppearanceView, ATurnedWeaponWidensTheBoundsByItsTurnedSquare) {
    Tree tree;
    auto *view = tree.root().make_child<CharacterAppearanceView>();
    view->set_size({200, 280});
    AppearanceRecord r = body({48, 64}, {24, 58});
    r.socket = Vec2(6, -14);
    r.weapon.texture = Texture::create(Image(32, 32, WHITE), true);
    r.weapon.side = 40;
    r.weapon.grip = Vec2(10, 30);
    r.weapon.family = "sword";
    r.angle = std::numbers::pi / 2.0;
    view->set_appearance(r);
    // The square (-10, -30)..(30, 10) turned a quarter is (-10, -10)..(30, 30); at the hand (6, -14)
    // it reaches y 16 below the foot, where the unturned square stops at y -4, inside the body.
    expect_rect(view->native_bounds(), Rect2(-24, -58, 60, 74));
    r.angle = 0.0;
    view->set_appearance(r);
    expect_rect(view->native_bounds(), Rect2(-24, -58, 60, 64));
    const auto calls = painted(*view);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(json::text(view->draw_witness(), "weapon_family"), "sword");
}

TEST(CharacterAppearanceView, HeldPosesFitTheirOpaquePixels) {
    Tree tree;
    auto *view = tree.root().make_child<CharacterAppearanceView>();
    view->set_size({200, 280});
    Image img(40, 80);
    img.fill_rect(Rect2i{10, 20, 20, 60}, WHITE);
    AppearanceRecord r;
    r.action = "ready_hold";
    r.texture = Texture::create(img, true);
    r.region = Rect2(0, 0, 40, 80);
    r.pivot = Vec2(20, 80);
    view->set_appearance(r);
    ASSERT_TRUE(view->appearance().body_bounds);
    expect_rect(view->native_bounds(), Rect2(-10, -60, 20, 60));
    // An idle record is fitted by its whole region.
    r.action = "idle";
    view->set_appearance(r);
    expect_rect(view->native_bounds(), Rect2(-20, -80, 40, 80));
}

// A texture's pixels go once it is on the screen; the same look set again (a tap on a bearer card
// repaints both) keeps the fit it was measured at, body and weapon, instead of falling back to the
// whole cell and shrinking.
TEST(CharacterAppearanceView, TheSameLookSetAgainKeepsItsFitOnceItsPixelsAreGone) {
    Tree tree;
    auto *view = tree.root().make_child<CharacterAppearanceView>();
    view->set_size({200, 280});
    Image img(40, 80);
    img.fill_rect(Rect2i{10, 20, 20, 60}, WHITE);
    Image blade(32, 32);
    blade.fill_rect(Rect2i{8, 0, 4, 32}, WHITE);
    AppearanceRecord r;
    r.action = "ready_hold";
    r.texture = Texture::create(img);
    r.region = Rect2(0, 0, 40, 80);
    r.pivot = Vec2(20, 80);
    r.weapon.texture = Texture::create(blade);
    r.weapon.side = 32;
    r.weapon.family = "sword";
    view->set_appearance(r);
    const Rect2 fitted = view->native_bounds();
    ASSERT_TRUE(view->appearance().body_bounds && view->appearance().weapon.visible_bounds);
    // As the first draw uploads them.
    r.texture->mark_uploaded();
    r.weapon.texture->mark_uploaded();
    ASSERT_FALSE(r.texture->image() || r.weapon.texture->image());
    view->set_appearance(r);
    expect_rect(view->native_bounds(), fitted);
    // Another cell of the same sheet is measured on its own.
    r.region = Rect2(0, 0, 20, 80);
    view->set_appearance(r);
    EXPECT_FALSE(view->appearance().body_bounds);
}
