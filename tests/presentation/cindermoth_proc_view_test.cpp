// The cinder moth's burn: the document and atlas checks that keep it off, which hits start a burn
// (one per plan and attempt, and only with a known body height), the attempt that ends them all,
// the held last frame, the burn that stays where its target fell, the low-effects opacity, the cut
// below the foot line and around the hero, and on the software renderer the guarantee that a burn
// never changes a pixel below its target's feet or inside the hero's body box.

#include "packed_fight.h"

#include "combat/combat_events.h"
#include "engine/canvas_item.h"
#include "engine/control.h"
#include "engine/render_backend.h"
#include "support/combat_content.h"

#include <gtest/gtest.h>

#include <limits>

#include <cmath>

using namespace atlas_test;
using presentation_test::PackFolder;
using Burn = CindermothProcView;

namespace {

constexpr const char *TEXTURE = "assets/presentation/ambient/burn_fixture.png";
constexpr Color FLAME = Color::bytes(0xff, 0x40, 0x10);

// Four 48 by 64 frames; the pivot sits high in the frame so that a burn reaches below the feet.
Dict burn_doc() {
    List rects;
    for (int i = 0; i < 4; ++i)
        rects.push_back(numbers({48.0 * i, 0, 48, 64}));
    return Dict{{"enabled", true},     {"texture", TEXTURE},         {"atlas_size", numbers({192, 64})},
                {"rects", rects},      {"pivot", numbers({24, 10})}, {"duration", 1.0},
                {"fps", 10.0},         {"uniform_world_scale", 0.5}, {"anchor_height_ratio", 0.45},
                {"alpha_normal", 0.9}, {"alpha_lowfx", 0.4}};
}

HitEvent burn_hit(const std::string &plan, const std::string &target = "e1", double x = 200.0) {
    combat_events::SpiritCut cut;
    cut.amount = 12.0;
    cut.target_uid = target;
    cut.position = Point{x, 160.0};
    cut.element = "fire";
    cut.spirit_id = Burn::SPIRIT_ID;
    cut.plan_uid = plan;
    return std::get<HitEvent>(combat_events::spirit_hit(cut));
}

Enemy live(const std::string &uid, double x) {
    Enemy e;
    e.uid = uid;
    e.id = "enemy_01";
    e.hp = e.max_hp = 10.0;
    e.position = Point{x, 160.0};
    return e;
}

// A view over a pack with the burn's document and atlas, showing a fight of the combat fixture.
struct Scene : PackedFight {
    explicit Scene(std::optional<Dict> doc = burn_doc(), Image atlas = Image(192, 64, FLAME),
                   std::vector<SnapshotEnemy> foes = {view_probe::foe("e1", 200.0)}, Vec2 size = {320, 200}) {
        if (doc)
            folder.put(Burn::PATH, json::print(Value(*doc)).text);
        folder.put_image(TEXTURE, atlas);
        GameState &g = game();
        g.combat().stage = 3;
        g.combat().wave = 1;
        g.combat().elapsed = 2.0;
        g.combat().enemies.clear();
        for (const SnapshotEnemy &f : foes)
            g.combat().enemies.push_back(f.enemy);
        open(size, fight(foes, true));
        // The view's first frame takes in the fight's attempt.
        view()._frame(0.0);
    }
    Burn &burn() { return view().cindermoth_proc; }
    void snapshot(std::vector<SnapshotEnemy> foes, bool low = false) {
        BattleSnapshot s = fight(std::move(foes), true);
        s.low_effects = low;
        view().set_snapshot(s);
    }
};

// The texture draws of the overlay's picture, in overlay pixels.
std::vector<RecordingBackend::Call> overlay_draws(Scene &scene) {
    return texture_draws(*scene.burn().overlay());
}

} // namespace

TEST(CindermothDocument, EachFaultKeepsTheBurnOff) {
    struct Row {
        const char *name;
        std::function<void(Dict &)> edit;
    };
    const Row rows[] = {
        {"switched off", [](Dict &d) { d["enabled"] = false; }},
        {"enabled is no flag", [](Dict &d) { d["enabled"] = "yes"; }},
        {"no pivot", [](Dict &d) { d.erase("pivot"); }},
        {"no alpha_lowfx", [](Dict &d) { d.erase("alpha_lowfx"); }},
        {"no texture", [](Dict &d) { d.erase("texture"); }},
        {"a path out of the root", [](Dict &d) { d["texture"] = "../secret.png"; }},
        {"atlas_size of three",
         [](Dict &d) {
             d["atlas_size"] = numbers({192, 64, 1});
         }},
        {"pivot no pair", [](Dict &d) { d["pivot"] = 3; }},
        {"no rects", [](Dict &d) { d["rects"] = List{}; }},
        {"a rect of three",
         [](Dict &d) {
             d["rects"] = List{numbers({0, 0, 48})};
         }},
        {"fps 0", [](Dict &d) { d["fps"] = 0; }},
        {"duration below 0", [](Dict &d) { d["duration"] = -1; }},
        {"duration a text", [](Dict &d) { d["duration"] = "1"; }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Dict doc = burn_doc();
        row.edit(doc);
        std::vector<std::string> faults;
        EXPECT_FALSE(Burn::read_config(doc, faults));
        EXPECT_FALSE(faults.empty());
    }
    std::vector<std::string> faults;
    const std::optional<Burn::Config> good = Burn::read_config(burn_doc(), faults);
    ASSERT_TRUE(good);
    EXPECT_TRUE(faults.empty());
    EXPECT_EQ(good->rects.size(), 4u);
    EXPECT_EQ(good->pivot, Vec2(24, 10));
}

TEST(CindermothDocument, TheAtlasMustMeasureItsSizeAndOffStaysOff) {
    struct Row {
        const char *name;
        std::optional<Dict> doc;
        Image atlas;
        bool ready;
    };
    Dict missing_texture = burn_doc();
    missing_texture["texture"] = "assets/presentation/ambient/none.png";
    const Row rows[] = {
        {"the shipped form", burn_doc(), Image(192, 64, FLAME), true},
        {"one pixel short", burn_doc(), Image(191, 64, FLAME), false},
        {"taller", burn_doc(), Image(192, 65, FLAME), false},
        {"no document", std::nullopt, Image(192, 64, FLAME), false},
        {"no picture", missing_texture, Image(192, 64, FLAME), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Scene scene(row.doc, row.atlas);
        EXPECT_EQ(scene.burn().ready, row.ready);
        ASSERT_NE(scene.burn().overlay(), nullptr);
        EXPECT_EQ(scene.burn().overlay()->name(), Burn::OVERLAY_NAME);
        // Attaching again makes no second overlay; an off view accepts nothing.
        scene.burn().attach(scene.view());
        int overlays = 0;
        for (int i = 0; i < scene.view().child_count(); ++i)
            overlays += scene.view().child(i)->name() == Burn::OVERLAY_NAME;
        EXPECT_EQ(overlays, 1);
        EXPECT_EQ(scene.burn().hit(scene.view(), burn_hit("p1")), row.ready);
    }
}

TEST(CindermothAcceptance, OnlyTheMothsOwnFireHitsOnEnemies) {
    struct Row {
        const char *name;
        std::function<void(HitEvent &)> edit;
        bool accepted;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Row rows[] = {
        {"the moth's burn", [](HitEvent &) {}, true},
        {"another spirit", [](HitEvent &d) { d.spirit_id = "lantern_frostwisp"; }, false},
        {"not a spirit's damage", [](HitEvent &d) { d.origin = HitEvent::Origin::Enemy; }, false},
        {"another element", [](HitEvent &d) { d.element = "ice"; }, false},
        {"on the hero", [](HitEvent &d) { d.origin = HitEvent::Origin::Hero; }, false},
        {"zero damage", [](HitEvent &d) { d.amount = 0.0; }, false},
        {"endless damage", [inf](HitEvent &d) { d.amount = inf; }, false},
        {"blank plan", [](HitEvent &d) { d.plan_uid = "  "; }, false},
        {"blank target", [](HitEvent &d) { d.target_uid = ""; }, false},
        {"a position off the map", [inf](HitEvent &d) { d.position.x = inf; }, false},
        {"a normal action's hit", [](HitEvent &d) { d.normal_action_uid = "normal_4"; }, false},
        {"a skill action's hit", [](HitEvent &d) { d.skill_action_uid = "skill_3"; }, false},
        {"a skill's hit", [](HitEvent &d) { d.skill_id = "skill_17"; }, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        HitEvent payload = burn_hit("p1");
        row.edit(payload);
        EXPECT_EQ(Burn::accepts(payload), row.accepted);
    }
    // Through the view's own hit handling, a refused hit starts nothing.
    Scene scene;
    HitEvent other = burn_hit("p1");
    other.spirit_id = "lantern_frostwisp";
    scene.view().show_hit(other);
    EXPECT_TRUE(scene.burn().bindings().empty());
    scene.view().show_hit(burn_hit("p1"));
    EXPECT_EQ(scene.burn().bindings().size(), 1u);
}

TEST(CindermothBindings, OnePlanOneBurnAndABodyHeightIsNeeded) {
    Scene scene;
    Atlas &v = scene.view();
    Burn &burn = scene.burn();
    EXPECT_TRUE(burn.hit(v, burn_hit("p1")));
    EXPECT_FALSE(burn.hit(v, burn_hit("p1")));
    EXPECT_EQ(burn.duplicates(), 1);
    ASSERT_EQ(burn.bindings().size(), 1u);
    const Burn::Binding &b = burn.bindings()[0];
    EXPECT_EQ(b.target_uid, "e1");
    EXPECT_DOUBLE_EQ(b.born, 2.0); // the fight's clock
    EXPECT_DOUBLE_EQ(b.amount, 12.0);
    EXPECT_EQ(b.target, v._render_position("enemy:e1", {}));
    EXPECT_GT(b.body_height, 0.0);

    // An enemy neither the fight nor the snapshot knows: nothing, and the plan stays open.
    EXPECT_FALSE(burn.hit(v, burn_hit("p2", "ghost")));
    EXPECT_FALSE(burn.seen().contains("p2"));
    scene.snapshot({view_probe::foe("e1", 200.0), view_probe::foe("ghost", 230.0)});
    EXPECT_TRUE(burn.hit(v, burn_hit("p2", "ghost")));
    // Known to the live fight alone is enough.
    scene.game().combat().enemies.push_back(live("late", 250.0));
    EXPECT_TRUE(burn.hit(v, burn_hit("p3", "late", 250.0)));
    EXPECT_EQ(burn.bindings().size(), 3u);
}

TEST(CindermothBindings, ANewAttemptEndsEveryBurn) {
    struct Row {
        const char *name;
        std::function<void(Scene &)> change;
        bool cleared;
    };
    test_support::CombatGame other;
    const Row rows[] = {
        {"the fight goes on", [](Scene &s) { s.game().combat().elapsed = 2.3; }, false},
        {"the next wave", [](Scene &s) { s.game().combat().wave = 2; }, true},
        {"another stage", [](Scene &s) { s.game().combat().stage = 4; }, true},
        {"the clock went back", [](Scene &s) { s.game().combat().elapsed = 1.5; }, true},
        {"another game", [&](Scene &s) { s.view().set_world(&other.g(), nullptr); }, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Scene scene;
        ASSERT_TRUE(scene.burn().hit(scene.view(), burn_hit("p1")));
        row.change(scene);
        scene.burn().step(scene.view());
        EXPECT_EQ(scene.burn().bindings().empty(), row.cleared);
        // A plan of an ended attempt may burn again in the new one.
        EXPECT_EQ(scene.burn().hit(scene.view(), burn_hit("p1")), row.cleared);
    }
    // An environment-only snapshot drops the burns but not what was seen.
    Scene scene;
    ASSERT_TRUE(scene.burn().hit(scene.view(), burn_hit("p1")));
    BattleSnapshot env = fight({view_probe::foe("e1", 200.0)}, true);
    env.environment_only = true;
    scene.view().set_snapshot(env);
    EXPECT_TRUE(scene.burn().bindings().empty());
    EXPECT_FALSE(scene.burn().hit(scene.view(), burn_hit("p1")));
}

TEST(CindermothFrames, TheLastFrameHoldsUntilTheBurnEnds) {
    Scene scene;
    Burn &burn = scene.burn();
    const struct {
        double age;
        int frame;
    } rows[] = {{0.0, 0}, {0.09, 0}, {0.1, 1}, {0.25, 2}, {0.3, 3}, {0.99, 3}, {-1.0, 0}};
    for (const auto &row : rows)
        EXPECT_EQ(burn.frame_at(row.age), row.frame) << row.age;

    ASSERT_TRUE(burn.hit(scene.view(), burn_hit("p1")));
    auto source_x = [&] {
        const auto draws = overlay_draws(scene);
        return draws.empty() ? -1.0f : draws.front().source.position.x;
    };
    scene.game().combat().elapsed = 2.35;
    burn.step(scene.view());
    EXPECT_FLOAT_EQ(source_x(), 144.0f); // frame 3 of 4
    scene.game().combat().elapsed = 2.99;
    burn.step(scene.view());
    EXPECT_FLOAT_EQ(source_x(), 144.0f);
    // The fight is paused: its clock stands, and so does the burn.
    scene.game().combat().paused = true;
    for (int i = 0; i < 30; ++i)
        scene.view()._frame(0.1);
    EXPECT_EQ(burn.bindings().size(), 1u);
    scene.game().combat().paused = false;
    scene.game().combat().elapsed = 3.0;
    burn.step(scene.view());
    EXPECT_TRUE(burn.bindings().empty());
    // The step after the last burn wipes it once; later steps leave the overlay alone.
    Control *overlay = burn.overlay();
    overlay->update_draw_list();
    EXPECT_TRUE(overlay_draws(scene).empty());
    burn.step(scene.view());
    EXPECT_FALSE(overlay->redraw_queued());
}

TEST(CindermothDraw, ABurnStaysWhereItsTargetFellAndFadesUnderLowEffects) {
    Scene scene;
    Burn &burn = scene.burn();
    Atlas &v = scene.view();
    ASSERT_TRUE(burn.hit(v, burn_hit("p1")));
    burn.step(v);
    const auto first = overlay_draws(scene);
    ASSERT_FALSE(first.empty());
    EXPECT_NEAR(first.front().color.a, 0.9f, 0.01f);

    // The target walks on: the burn follows it.
    scene.snapshot({view_probe::foe("e1", 230.0)});
    v._visual_positions.erase("enemy:e1");
    const Vec2 moved = v._render_position("enemy:e1", v._map_position(Point{230.0, 160.0}));
    burn.step(v);
    const auto following = overlay_draws(scene);
    ASSERT_FALSE(following.empty());
    EXPECT_GT(following.front().rect.position.x, first.front().rect.position.x);
    EXPECT_EQ(burn.bindings()[0].target, moved);

    // It dies and leaves the snapshot: the burn stays at its last place, now in low effects.
    scene.snapshot({}, true);
    scene.game().combat().enemies.clear();
    burn.step(v);
    const auto after = overlay_draws(scene);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.front().rect, following.front().rect);
    EXPECT_NEAR(after.front().color.a, 0.4f, 0.01f);
}

TEST(CindermothDraw, PiecesStayAboveTheFootLineAndAroundTheHero) {
    const Rect2 source(48, 0, 48, 64);
    struct Row {
        const char *name;
        Rect2 dest;
        double foot_y;
        Rect2 hero;
        std::vector<Rect2> pieces;
    };
    const Row rows[] = {
        {"whole", Rect2(10, 10, 48, 64), 200, Rect2(), {Rect2(10, 10, 48, 64)}},
        {"cut at the feet", Rect2(10, 10, 48, 64), 42, Rect2(), {Rect2(10, 10, 48, 32)}},
        {"feet above the top", Rect2(10, 10, 48, 64), -5, Rect2(), {}},
        {"past the overlay's edge", Rect2(-20, 10, 48, 64), 200, Rect2(), {Rect2(0, 10, 28, 64)}},
        {"hero elsewhere", Rect2(10, 10, 48, 64), 200, Rect2(100, 0, 20, 20), {Rect2(10, 10, 48, 64)}},
        {"hero box inside",
         Rect2(10, 10, 48, 64),
         200,
         Rect2(20, 30, 10, 20),
         {Rect2(10, 10, 48, 20), Rect2(10, 50, 48, 24), Rect2(10, 30, 10, 20), Rect2(30, 30, 28, 20)}},
        {"hero box over the right side",
         Rect2(10, 10, 48, 64),
         200,
         Rect2(40, 0, 100, 300),
         {Rect2(10, 10, 30, 64)}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto pieces = Burn::cut(row.dest, source, Vec2(100, 100), row.foot_y, row.hero);
        ASSERT_EQ(pieces.size(), row.pieces.size());
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i].dest, row.pieces[i]);
            // The source part keeps the same proportions of the frame (here one pixel per pixel
            // of a 48 by 64 destination).
            EXPECT_EQ(pieces[i].source.size, pieces[i].dest.size);
            EXPECT_EQ(pieces[i].source.position - source.position,
                      pieces[i].dest.position - row.dest.position);
        }
    }
}

TEST(CindermothPicture, ABurnNeverTouchesThePixelsBelowTheFeetOrInsideTheHero) {
    // An enemy standing right in front of the hero, so the burn crosses the hero's body box.
    const Vec2i size{640, 400};
    Scene scene(burn_doc(), Image(192, 64, FLAME), {view_probe::foe("e1", 100.0)}, Vec2(size.x, size.y));
    Atlas &v = scene.view();
    Burn &burn = scene.burn();
    burn.step(v);
    view_probe::shoot(scene.stage->tree, size); // the first frame settles the layout
    const Image before = view_probe::shoot(scene.stage->tree, size);
    ASSERT_FALSE(before.empty()) << "no software renderer";
    ASSERT_TRUE(burn.hit(v, burn_hit("p1", "e1", 100.0)));
    burn.step(v);
    const Image after = view_probe::shoot(scene.stage->tree, size);
    ASSERT_EQ(before.width(), size.x);
    ASSERT_EQ(after.width(), size.x);

    const float s = float(v.scale());
    const Vec2 foot = v.origin() + burn.bindings()[0].target * s;
    const Vec2 hero_foot = v.origin() + v._render_position("hero", v._hero_position(v.snapshot().hero)) * s;
    const double box_w = Burn::HERO_BOX_WIDTH * v._arena_body_scale() * s;
    const double box_h = v._body_height(v._appearance_actor(v.snapshot().hero), Enemy{}) * s;
    const Rect2 hero_box(float(hero_foot.x - box_w / 2), float(hero_foot.y - 3 - box_h), float(box_w),
                         float(box_h));
    int changed = 0, forbidden = 0;
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            if (before.get_rgba(x, y) == after.get_rgba(x, y))
                continue;
            ++changed;
            const Vec2 centre(x + 0.5f, y + 0.5f);
            if (centre.y >= foot.y || hero_box.contains(centre))
                ++forbidden;
        }
    EXPECT_GT(changed, 0) << "the burn shows";
    EXPECT_EQ(forbidden, 0);
}
