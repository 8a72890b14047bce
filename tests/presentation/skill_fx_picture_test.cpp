// A catalogue cast drawn whole on the software renderer over the build's packaged root, with the
// shipped effects file and artgen's art: the same frame before the cast, after it, and after it
// with the glow layer hidden, saved as PNGs and probed at the target.

#include "atlas_fixture.h"
#include "view_probe.h"

#include "base/clock.h"
#include "base/files.h"
#include "combat/combat_events.h"
#include "engine/render_backend.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The summed channels of a square of pixels around a world point.
double light(const Image &img, const AtlasBattleView &v, Vec2 world, int half = 3) {
    const Vec2 p = v.origin() + world * float(v.scale());
    double sum = 0.0;
    for (int y = int(p.y) - half; y <= int(p.y) + half; ++y)
        for (int x = int(p.x) - half; x <= int(p.x) + half; ++x) {
            const Color c = img.get_pixel(x, y);
            sum += c.r + c.g + c.b;
        }
    return sum;
}

} // namespace

TEST(SkillFxPicture, ACatalogueCastShowsItsSheetAtTheTargetAndItsGlow) {
    PackFileSystem files{DRAVIK_PACK_DIR};
    ManualClock clock;
    ResourceCache cache{files, clock};
    const Vec2i size{720, 1280};
    BattleSnapshot s = atlas_test::fight({view_probe::foe("a", 220.0)}, true);
    s.screen_shake = false; // the probes look at fixed pixels
    atlas_test::Stage stage(Vec2(float(size.x), float(size.y)), s, &cache);
    atlas_test::Atlas &v = *stage.view;
    ASSERT_TRUE(v.skill_fx.ready);
    for (int i = 0; i < 6; ++i)
        v._frame(1.0 / 60.0);
    const Image before = view_probe::shoot(stage.tree, size, "skill_fx_before");
    ASSERT_FALSE(before.empty()) << "no software renderer";

    // The shipped tide burst stands at the target's feet; its first frame's disc is 4.7 units up.
    SkillEvent cast;
    cast.id = "skill_s11";
    cast.skill_action_uid = "skill_1";
    cast.element = "water";
    Enemy a;
    a.uid = "a";
    a.position = Point{220.0, 160.0};
    cast.targets = {a};
    v.play_skill(cast);
    ASSERT_EQ(v.skill_fx.impacts().size(), 1u);
    const CatalogueSkillFx::Impact &impact = v.skill_fx.impacts()[0];
    ASSERT_EQ(impact.sheet, "tide_burst");
    const Vec2 disc = impact.foot - Vec2(0.0f, 4.7f);
    const Vec2 halo = impact.foot - Vec2(0.0f, 24.0f);
    const Image glowing = view_probe::shoot(stage.tree, size, "skill_fx_cast");
    ASSERT_NE(v.glow_layer(), nullptr);
    v.glow_layer()->set_visible(false);
    const Image plain = view_probe::shoot(stage.tree, size, "skill_fx_cast_without_glow");

    EXPECT_GT(std::abs(light(plain, v, disc) - light(before, v, disc)), 1.0) << "the sheet at the target";
    // The glow only adds light, and plenty of it around the impact.
    EXPECT_GT(light(glowing, v, halo), light(plain, v, halo) + 3.0) << "the bloom";
    EXPECT_GE(light(glowing, v, disc), light(plain, v, disc));
    // Far from the impact the two frames are alike.
    const Vec2 far(20.0f, 20.0f);
    EXPECT_NEAR(light(glowing, v, far), light(plain, v, far), 0.05);
}
