// The shipped documents of the spirit pets, the region ambience and the sealstrike against the tests'
// packaged root (artgen's art, drawn with frame tabs), and pictures of each on the software renderer:
// the second region's spore rows, a sealstrike frame over a struck enemy, a pet beside the hero.

#include "packed_fight.h"

#include "artgen_ambient.h"
#include "presentation/battle_layer_documents.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace atlas_test;
namespace docs = battle_layer_documents;

namespace {

// The view is built at this size and the pictures are taken at the same size, so view coordinates
// and picture pixels match one to one. The pixel loops below rely on that.
constexpr Vec2i SHOT{640, 400};

// A file that can't be read fails the calling test here. Text that doesn't parse, or isn't an
// object, only comes back as an empty Dict, so callers must still check what the readers make of
// it.
Dict shipped(const char *path) {
    PackFileSystem pack(DRAVIK_PACK_DIR);
    const std::optional<std::string> text = pack.read_text(path);
    EXPECT_TRUE(text) << path;
    const json::Parsed doc = text ? json::parse_object(*text) : json::Parsed{};
    return doc.ok() && doc.value.is_object() ? doc.value.get_object() : Dict{};
}

BattleSnapshot mire(std::vector<SnapshotEnemy> foes = {}) {
    BattleSnapshot s = fight(std::move(foes), true);
    s.region_id = "region_02";
    s.stage = 21;
    return s;
}

// A view over the tests' packaged root.
struct Shipped {
    // Members are built in this order and destroyed in reverse: the cache is made from the pack
    // and the clock, and the stage is given the cache's address, so the cache has to outlive the
    // stage.
    PackFileSystem pack{DRAVIK_PACK_DIR};
    ManualClock clock;
    ResourceCache cache{pack, clock};
    Stage stage;
    explicit Shipped(BattleSnapshot first = mire()) : stage(Vec2(SHOT.x, SHOT.y), first, &cache) {
        // The region's scene comes in with the snapshot after start-up.
        stage.view->set_snapshot(first);
        // About 0.17 s of view time passes here. Tests that compare two views rely on both having
        // had these same ten steps.
        for (int i = 0; i < 10; ++i)
            stage.view->_frame(1.0 / 60.0);
    }
    Atlas &view() { return *stage.view; }
    Image shot(const std::string &name) {
        view().queue_redraw();
        return view_probe::shoot(stage.tree, SHOT, name);
    }
};

// Changed pixels, tab colours and the portrait are all judged through this one comparison, so they
// share one idea of equal colours.
bool same(Color a, Color b) {
    return view_probe::Painted::near(a, b);
}

int count_of(const Image &img, Color c) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += same(img.get_pixel(x, y), c);
    return n;
}

} // namespace

TEST(ShippedBattleLayers, TheDocumentsReadAndTheirSheetsMeasureTheirSize) {
    // The three reads share this list, so one check covers them all, and a fault is described with
    // an empty file name because the list doesn't say which document it came from.
    std::vector<docs::Fault> faults;
    const std::optional<docs::Sealstrike> seal = docs::read_sealstrike(shipped(docs::SEALSTRIKE), faults);
    const std::optional<docs::RegionAmbient> ambient =
        docs::read_region_ambient(shipped(docs::REGION_AMBIENT), faults);
    const std::optional<docs::SpiritPets> pets = docs::read_spirit_pets(shipped(docs::SPIRIT_PETS), faults);
    // The message is built only when the assertion fails, so front() is never called on an empty
    // list.
    ASSERT_TRUE(faults.empty()) << docs::describe("", faults.front());
    // A switched-off document reads as none without leaving a fault, so an empty fault list alone
    // would not prove that all three were read.
    ASSERT_TRUE(seal && ambient && pets);
    ASSERT_TRUE(ambient->regions.contains("region_02"));
    EXPECT_FALSE(ambient->regions.at("region_02").empty());

    Shipped s;
    EXPECT_TRUE(s.view().sealstrike_fx.ready);
    EXPECT_EQ(s.view().sealstrike_fx.sheet(false)->size(), Skill19ContactFx::SHEET_SIZE);
    EXPECT_EQ(s.view().sealstrike_fx.sheet(true)->size(), Skill19ContactFx::SHEET_SIZE);
    EXPECT_TRUE(s.view().region_ambient.active("region_02"));
    EXPECT_FALSE(s.view().region_ambient.active("region_01"));
    ASSERT_TRUE(s.view().region_ambient.rows("region_02"));
    // Equal counts mean that no shipped row was lost between the document and the view.
    EXPECT_EQ(s.view().region_ambient.rows("region_02")->size(), ambient->regions.at("region_02").size());
    EXPECT_TRUE(s.view().spirit_pets.ready());
}

TEST(ShippedBattleLayers, AShotOfTheMiresSporeRows) {
    // Two views of the same fight, one with its rows taken away; each is drawn once (a view's cached
    // pictures belong to the renderer that drew them first).
    Shipped s(mire({view_probe::foe("e1", 220.0)}));
    // The foe and its place are the same as in the first view, so the rows are the only intended
    // difference.
    Shipped bare(mire({view_probe::foe("e1", 220.0)}));
    Atlas &v = s.view();
    ASSERT_EQ(v._side_region, "region_02");
    bare.view().region_ambient = RegionAmbientFx{};
    v._frame(0.05);
    bare.view()._frame(0.05);
    // Age and rows are taken after the last step and before the picture, so the rectangles laid
    // out below are those of the drawn moment.
    const double age = v.region_ambient.age();
    const std::vector<RegionAmbientFx::Row> rows = *v.region_ambient.rows("region_02");
    const Image on = s.shot("region_02_spores");
    const Image off = bare.shot("region_02_no_spores");
    ASSERT_FALSE(on.empty());
    std::vector<Rect2> sprites;
    // Rows are laid in world units, so the view's width is divided by its scale here, and each
    // sprite is multiplied back into pixels below.
    const double width = v.size().x / v.scale();
    for (const RegionAmbientFx::Row &row : rows)
        for (const RegionAmbientFx::Sprite &sprite :
             RegionAmbientFx::lay(row.doc, age, 0.0, width, v.lane_offset()))
            sprites.push_back(Rect2(v.origin() + sprite.dest.position * float(v.scale()),
                                    sprite.dest.size * float(v.scale())));
    // A sprite between pixels blends into the pixel beside its edge.
    auto near_sprite = [&](Vec2 p) {
        return std::any_of(sprites.begin(), sprites.end(), [&](const Rect2 &r) {
            return Rect2(r.position - Vec2(1, 1), r.size + Vec2(2, 2)).contains(p);
        });
    };
    // With only a few sprites the counts below would prove little.
    ASSERT_GE(sprites.size(), 10u);
    int changed = 0, stray = 0;
    for (int y = 0; y < SHOT.y; ++y)
        for (int x = 0; x < SHOT.x; ++x) {
            if (same(on.get_pixel(x, y), off.get_pixel(x, y)))
                continue;
            ++changed;
            // The pixel is tested by its centre, half a pixel in from its corner.
            const Vec2 p(float(x) + 0.5f, float(y) + 0.5f);
            stray += !near_sprite(p);
        }
    // This is a total over the picture: ten sprites need more than 80 changed pixels. The centres
    // below look at the sprites one at a time.
    EXPECT_GT(changed, int(sprites.size()) * 8) << "every sprite shows";
    EXPECT_EQ(stray, 0) << "nothing but the rows changed";
    int centres = 0;
    for (const Rect2 &r : sprites) {
        const Vec2 c = r.center();
        // A sprite may hang over an edge with its centre outside the picture, where there is no
        // pixel to read. The two misses allowed below leave room for that.
        if (c.x >= 0 && c.y >= 0 && c.x < SHOT.x && c.y < SHOT.y)
            centres += !same(on.get_pixel(int(c.x), int(c.y)), off.get_pixel(int(c.x), int(c.y)));
    }
    EXPECT_GE(centres, int(sprites.size()) - 2) << "a spore at the heart of each place";
}

TEST(ShippedBattleLayers, AShotOfASealstrikeFrameOnACast) {
    Shipped plain(mire({view_probe::foe("e1", 200.0)}));
    Shipped struck(mire({view_probe::foe("e1", 200.0)}));
    ASSERT_TRUE(struck.view().sealstrike_fx.ready);
    SkillEvent cast;
    cast.id = "skill_19";
    cast.skill_action_uid = "seal-shot";
    cast.target_uid = "e1";
    cast.targets = {view_probe::foe("e1", 200.0).enemy};
    struck.view().play_skill(cast);
    ASSERT_EQ(struck.view().spell_effects().size(), 1u);
    EXPECT_TRUE(struck.view().spell_effects()[0].sealstrike_bound);
    // 0.12 s in: the third cell.
    for (int i = 0; i < 4; ++i) {
        // Four steps of 0.03 s at 50 ms a frame give 2.4 frames, so index 2. The age is well
        // inside the cell, so rounding in the sums can't move it to a neighbour.
        struck.view()._frame(0.03);
        plain.view()._frame(0.03);
    }
    ASSERT_EQ(Skill19ContactFx::frame_at(struck.view().spell_effects()[0].age), 2);
    // Read before the picture is taken, because taking it is what draws the effect.
    const int draws = struck.view().raster_fx_draws();
    const Image with = struck.shot("sealstrike_frame");
    const Image without = plain.shot("sealstrike_none");
    ASSERT_FALSE(with.empty());
    EXPECT_GT(struck.view().raster_fx_draws(), draws) << "a visible frame counts as an effect draw";
    using artgen_ambient::frame_tab;
    // The tab's colour may also occur elsewhere in the scene, so the count is compared with the
    // picture without a cast and not with zero.
    EXPECT_GT(count_of(with, frame_tab(2)), count_of(without, frame_tab(2))) << "the third cell's tab";
    for (int other : {0, 1, 3, 4, 8})
        EXPECT_EQ(count_of(with, frame_tab(other)), count_of(without, frame_tab(other))) << other;
}

TEST(ShippedBattleLayers, AShotOfAPetBesideTheHero) {
    // The packaged root has no spirit yet: a fixture pack holds the shipped document and one portrait.
    PackedFight scene;
    std::ifstream file(std::string(DRAVIK_SOURCE_DIR) + "/" + docs::SPIRIT_PETS);
    std::stringstream text;
    text << file.rdbuf();
    ASSERT_FALSE(text.str().empty());
    // The pack is filled and the saved record set before the scene opens.
    scene.folder.put(docs::SPIRIT_PETS, text.str());
    // Every pixel of this colour is later counted as part of the pet, so nothing else in the scene
    // may use it.
    const Color face = Color::bytes(0xff, 0x00, 0xff);
    scene.folder.put_image("assets/presentation/spirits/lantern_ash_e0.png", Image(24, 24, face));
    // The spirit's id and evolution stage together select the portrait: lantern_ash at stage 0 is
    // lantern_ash_e0.png.
    scene.game().state()["bound_lanterns"] =
        Dict{{"version", 2},
             {"slots", List{"a", "", ""}},
             {"instances", Dict{{"a", Dict{{"id", "lantern_ash"}, {"evolution_stage", 0}}}}}};
    scene.open(Vec2(SHOT.x, SHOT.y), fight({view_probe::foe("e1", 220.0)}, true));
    Atlas &v = scene.view();
    v._frame(1.0 / 30.0);
    ASSERT_EQ(v.spirit_pets.pets().size(), 1u);
    v.queue_redraw();
    const Image img = view_probe::shoot(scene.stage->tree, SHOT, "spirit_pet");
    ASSERT_FALSE(img.empty());
    // The hero's position is in world units and is turned into pixels here, to be compared with
    // the portrait's centre.
    const Vec2 foot =
        v.origin() + v._render_position("hero", v._hero_position(v.snapshot().hero)) * float(v.scale());
    int n = 0;
    Vec2 sum;
    for (int y = 0; y < SHOT.y; ++y)
        for (int x = 0; x < SHOT.x; ++x)
            if (same(img.get_pixel(x, y), face)) {
                ++n;
                sum += Vec2(float(x), float(y));
            }
    // The document's size times the scale is the side in pixels. A fifth of the area may be lost
    // to blended edges: a side of 32 needs more than 819 pixels.
    const float side = float(json::num(shipped(docs::SPIRIT_PETS), "size") * v.scale());
    EXPECT_GT(n, int(side * side * 0.8f)) << "the whole portrait shows";
    // The sum is divided by this count next.
    ASSERT_GT(n, 0);
    const Vec2 centre = sum / float(n);
    EXPECT_LT(centre.x, foot.x) << "behind the hero";
    EXPECT_GT(centre.x, foot.x - 60.0f * float(v.scale())) << "but close";
    EXPECT_LT(centre.y, foot.y) << "above the ground";
    EXPECT_GT(centre.y, foot.y - 80.0f * float(v.scale()));
}
