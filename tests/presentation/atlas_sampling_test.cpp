// The atlas view's art cache and sampling: which cell a clip, an age and a rate give, cross-fades,
// held frames, texel-scaled sheets, clip scale and pivot, eviction over stage changes, pinned sheets,
// loads on headless and windowed displays, forced attack cues and the hit cue's fan-out.

#include "atlas_sheets.h"
#include "combat/combat_events.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace atlas_sheets;
using atlas_test::fight;
using atlas_test::numbers;

namespace {

constexpr const char *SHEET = "assets/presentation/actors/sheet.png";

// A looping clip wraps past its last frame and a non-looping one holds it, so 2.0 s at 10 fps on 6
// frames stays at frame 5.
Dict clip(int row, int count, double fps, bool loop) {
    return Dict{{"row", row}, {"count", count}, {"fps", fps}, {"loop", loop}};
}

// An actor of 48 by 64 cells on the shared test sheet.
Dict actor(Dict animations) {
    return Dict{{"file", SHEET},
                {"cell", numbers({48, 64})},
                {"pivot", numbers({24, 58})},
                {"animations", std::move(animations)}};
}

// A view over an empty root but for one sheet, with these actors in the shared manifest.
struct Sampler {
    // The order of these members matters: loads is built from folder, and members are destroyed in
    // reverse, so the tree goes before the loads and the loads before the folder.
    PackFolder folder;
    std::unique_ptr<Loads> loads;
    Tree tree;
    // Points at a child made under the tree's root; the fixture never deletes it itself.
    SheetView *view = nullptr;
    explicit Sampler(Dict actors) {
        // The image has to be in the folder before pack() hands it to the loads.
        folder.put_image(SHEET, sheet({48, 64}, 8, 8));
        loads = std::make_unique<Loads>(folder.pack());
        loads->attach(tree);
        view = tree.root().make_child<SheetView>();
        view->set_size({320, 200});
        actor_manifest::put(tree, Dict{{"actors", std::move(actors)}});
    }
    // Runs before any member is destroyed, so the loads are detached while both they and the tree
    // still exist.
    ~Sampler() { Loads::detach(tree); }
};

// Starting at 100 gives every index used here three digits, so the names sort in index order.
std::string name_of(int i) {
    return "actor_" + std::to_string(100 + i);
}

// The frame moves along x and the row along y: cell(3, 1) is the rectangle at (48, 192).
Rect2 cell(int row, int frame) {
    return Rect2(48.0f * float(frame), 64.0f * float(row), 48.0f, 64.0f);
}

} // namespace

TEST(AtlasSampling, FramesCrossFadesAndFallbacks) {
    Dict fading = clip(1, 4, 12, true);
    fading["crossfade"] = true;
    Dict anims{{"idle", clip(0, 4, 8, true)},
               {"fast", clip(1, 4, 12, true)},
               {"fast_fade", fading},
               {"once", clip(2, 6, 10, false)},
               {"attack", clip(3, 4, 10, false)}};
    Dict quiet = actor(anims);
    // This flag sits on the actor rather than on a clip and turns off the fade its 8 fps idle
    // would otherwise get.
    quiet["crossfade"] = false;
    Sampler s(Dict{{"hero", actor(anims)}, {"acolyte", actor(anims)}, {"quiet", quiet}});
    // An empty next means that no second frame may be offered; blend is then not compared.
    struct Row {
        const char *name;
        const char *actor;
        const char *action;
        double age;
        std::string used;
        int frame;
        std::optional<int> next;
        double blend;
    };
    // Age times rate gives a position in frames. For idle, 0.6 s at 8 fps is 4.8, which wraps over
    // 4 frames to 0.8: frame 0, already blending into frame 1. At 0.55 s the position is 0.4, too
    // early to fade. At 12 fps, 0.225 s is 2.7, so frame 2, and there only the clip's own flag
    // brings in frame 3.
    const std::vector<Row> rows = {
        {"slow loop late in a frame", "hero", "idle", 0.6, "idle", 0, 1, 0.5833},
        {"slow loop before the fade", "hero", "idle", 0.55, "idle", 0, std::nullopt, 0.0},
        {"fast loop without flags", "hero", "fast", 0.225, "fast", 2, std::nullopt, 0.0},
        {"fast loop with the clip flag", "hero", "fast_fade", 0.225, "fast_fade", 2, 3, 0.2593},
        {"the actor's flag off", "quiet", "idle", 0.6, "idle", 0, std::nullopt, 0.0},
        {"held last frame", "hero", "once", 2.0, "once", 5, std::nullopt, 0.0},
        {"the acolyte casts from its attack", "acolyte", "cast", 1.0, "attack", 1, std::nullopt, 0.0},
        {"no hurt clip: idle", "hero", "hurt", 0.05, "idle", 0, std::nullopt, 0.0},
        {"the loop wraps", "hero", "idle", 0.5, "idle", 0, std::nullopt, 0.0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const AtlasBattleView::Sample got = s.view->_sample(row.actor, row.action, row.age);
        // An empty sample ends the whole test here, because the checks below read its fields.
        ASSERT_TRUE(got);
        EXPECT_EQ(got.action, row.used);
        EXPECT_EQ(got.frame, row.frame);
        EXPECT_EQ(got.next_region.has_value(), row.next.has_value());
        if (row.next) {
            // The row comes from the clip that was used, not the action asked for, since the two
            // differ when a fallback applies. For fast_fade it is row 1, so next frame 3 is the
            // cell at (144, 64).
            const int clip_row =
                json::whole(json::rec(json::rec(actor(anims), "animations"), row.used), "row");
            EXPECT_EQ(*got.next_region, cell(clip_row, *row.next));
            EXPECT_NEAR(got.blend, row.blend, 1e-3);
        }
    }
    // The acolyte's cast is capped at 0.16 s: frame 1 of a 10 fps clip.
    EXPECT_EQ(s.view->_sample("acolyte", "cast", 1.0).region, cell(3, 1));
    // An actor that isn't in the manifest yields an empty sample, unlike a missing clip, which
    // falls back to idle.
    EXPECT_FALSE(s.view->_sample("nobody", "idle", 0.0));
}

TEST(AtlasSampling, SheetRegions) {
    const Dict scaled{{"cell", numbers({48, 48})}, {"texel_scale", 2}, {"columns", 4}};
    const Dict plain{{"cell", numbers({48, 48})}, {"columns", 4}};
    // With a texel scale of 2 a 48-pixel cell covers 96 pixels, and frames wrap at the column
    // count: frame 6 of 4 columns is column 2, one row further down, so row 2 and (192, 192).
    EXPECT_EQ(AtlasBattleView::sheet_region(scaled, 1, 6), Rect2(192, 192, 96, 96));
    // Without a texel scale the column count has no effect: frame 6 stays in row 1 at x = 6 * 48 =
    // 288.
    EXPECT_EQ(AtlasBattleView::sheet_region(plain, 1, 6), Rect2(288, 48, 48, 48));
    EXPECT_EQ(AtlasBattleView::sheet_region(scaled, 0, 3), Rect2(288, 0, 96, 96));
}

TEST(AtlasSampling, ClipScaleAndPivot) {
    Dict big = clip(0, 1, 1, true);
    big["scale"] = 1.5;
    big["pivot"] = numbers({10, 20});
    Dict pivot_only = clip(1, 1, 1, true);
    pivot_only["pivot"] = numbers({10, 20});
    Sampler s(
        Dict{{"hero", actor(Dict{{"idle", clip(0, 1, 1, true)}, {"big", big}, {"shifted", pivot_only}})}});
    const view_probe::Painted scaled = s.view->paint([&] { s.view->_paint_actor("hero", "big", 0.0); });
    ASSERT_EQ(sources(scaled).size(), 1u);
    // The clip's pivot is scaled with its cell: (10, 20) * 1.5 puts the corner at (-15, -30), and
    // 48 by 64 grows to 72 by 96.
    EXPECT_EQ(scaled.first(DrawKind::Texture)->rect, Rect2(-15, -30, 72, 96));
    const view_probe::Painted shifted = s.view->paint([&] { s.view->_paint_actor("hero", "shifted", 0.0); });
    // A clip pivot without a clip scale is ignored, so the actor's own (24, 58) places the corner.
    EXPECT_EQ(shifted.first(DrawKind::Texture)->rect, Rect2(-24, -58, 48, 64));
    // The counter adds up over separate paints, one draw for each of the two.
    EXPECT_EQ(s.view->raster_draws(), 2);
}

TEST(AtlasArtCache, EvictionKeepsRecentSheetsAndPinnedOnesForTenStages) {
    Dict actors;
    for (int i = 0; i < 20; ++i)
        actors[name_of(i)] = actor(Dict{{"idle", clip(0, 1, 1, true)}});
    // These two have the same description as the twenty others, so only their names can set them
    // apart as pinned.
    actors["hound"] = actor(Dict{{"idle", clip(0, 1, 1, true)}});
    actors["guardian"] = actor(Dict{{"idle", clip(0, 1, 1, true)}});
    Sampler s(std::move(actors));
    SheetView &v = *s.view;
    // Changing the stage through a new snapshot is what triggers eviction; the cache is checked
    // right after these calls.
    auto at_stage = [&](int64_t stage) {
        BattleSnapshot snap = fight({});
        snap.stage = stage;
        v.set_snapshot(std::move(snap));
    };
    at_stage(1);
    // Asking whether art is ready also loads it and records the current stage as its last use,
    // which the later stage distances count from.
    EXPECT_TRUE(v._art_ready("hound"));
    at_stage(2);
    EXPECT_TRUE(v._art_ready("guardian"));
    at_stage(7);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(v._art_ready(name_of(i)));
    at_stage(9);
    for (int i = 3; i < 20; ++i)
        EXPECT_TRUE(v._art_ready(name_of(i)));
    at_stage(10);
    // 20 evictable: the 3 from two stages back go, the 17 of the previous stage stay though 16 is the cap.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(v.art_textures().contains(name_of(i)), i >= 3) << i;
    EXPECT_TRUE(v.art_textures().contains("hound"));
    at_stage(12);
    // Pinned: last used 11 stages back goes, 10 back stays; neither is marked missing.
    EXPECT_FALSE(v.art_textures().contains("hound"));
    EXPECT_TRUE(v.art_textures().contains("guardian"));
    // Eviction must not look like a failed load, or the sheet could not be loaded again as the
    // next line does.
    EXPECT_FALSE(v.art_missing("hound"));
    EXPECT_TRUE(v._art_ready("hound"));
}

TEST(AtlasArtCache, HeadlessLoadsAtOnceAndAWindowOpensThreadedLoads) {
    BattleSnapshot snap = fight({atlas_test::enemy("e1", "skeleton")});
    {
        // The inner block destroys this stage before the windowed one is built.
        SheetStage headless(true, true, snap);
        EXPECT_EQ(headless.loads->table.open_count(), 0u);
        EXPECT_TRUE(headless.view->art_pending().empty());
        // Nothing is loaded up front; the paint below loads the sheet within the same call and
        // draws with it.
        EXPECT_FALSE(headless.view->art_textures().contains("skeleton"));
        headless.view->paint([&] { headless.view->_draw_enemy(Vec2(200, 156), snap.enemies[0]); });
        EXPECT_TRUE(headless.view->art_textures().contains("skeleton"));
        const Dict state = headless.view->debug_art_state();
        const List &loaded = json::list(state, "loaded_actors");
        EXPECT_NE(std::find(loaded.begin(), loaded.end(), Value("skeleton")), loaded.end());
        EXPECT_EQ(json::whole(state, "raster_draws"), 1);
        EXPECT_TRUE(json::rec(json::rec(state, "actor_clocks"), "enemy:e1").contains("age"));
    }
    SheetStage window(true, false, snap);
    SheetView &v = *window.view;
    // Taking the snapshot is enough to request art on a windowed display, before anything is
    // painted.
    EXPECT_TRUE(v.art_pending().contains("skeleton"));
    EXPECT_TRUE(v.art_pending().contains("ira"));
    EXPECT_TRUE(window.loads->table.is_open("assets/presentation/actors/skeleton.png"));
    // The first painter that needs it takes the load.
    EXPECT_TRUE(v._art_ready("skeleton"));
    // Taking the load clears it both from the view's pending set and from the table of open loads.
    EXPECT_FALSE(v.art_pending().contains("skeleton"));
    EXPECT_FALSE(window.loads->table.is_open("assets/presentation/actors/skeleton.png"));
    // A listed actor whose sheet is missing is marked once and never asked for again.
    actor_manifest::add_actor(
        window.tree, window.folder.pack(), "ghost",
        Dict{{"file", "assets/presentation/actors/ghost.png"}, {"cell", numbers({8, 8})}});
    EXPECT_FALSE(v._art_ready("ghost"));
    EXPECT_TRUE(v.art_missing("ghost"));
    // Once an actor is marked missing, a new request does nothing.
    v._art_request("ghost");
    EXPECT_FALSE(v.art_pending().contains("ghost"));
}

TEST(AtlasCues, ForcedAttacksRestartOnlyLateInTheirRun) {
    SheetStage stage(false);
    SheetView &v = *stage.view;
    v.play_enemy_attack("e9");
    ASSERT_TRUE(v._forced_enemy_actions.contains("enemy:e9"));
    // No sheet is available on this stage, so the attack gets the fixed 0.4 s length.
    EXPECT_DOUBLE_EQ(v._forced_enemy_actions.at("enemy:e9").duration, 0.4);
    // Ages are set by hand to probe the restart rule: 0.2 of 0.4 s is halfway and the cue is
    // ignored, while 0.35 is late enough to start again from 0.
    v._forced_enemy_actions.at("enemy:e9").age = 0.2;
    v.play_enemy_attack("e9");
    EXPECT_DOUBLE_EQ(v._forced_enemy_actions.at("enemy:e9").age, 0.2);
    v._forced_enemy_actions.at("enemy:e9").age = 0.35;
    v.play_enemy_attack("e9");
    EXPECT_DOUBLE_EQ(v._forced_enemy_actions.at("enemy:e9").age, 0.0);
    // With a sheet, the attack lasts its clip: 5 frames at 10 fps.
    SheetStage art(true, true, fight({atlas_test::enemy("e1", "skeleton")}));
    art.view->play_enemy_attack("e1");
    EXPECT_DOUBLE_EQ(art.view->_forced_enemy_actions.at("enemy:e1").duration, 0.5);
    // Reaching the full duration removes the entry, so a finished attack does not linger at its
    // last frame.
    art.view->_frame(0.5);
    EXPECT_FALSE(art.view->_forced_enemy_actions.contains("enemy:e1"));
}

TEST(AtlasCues, HitFanOut) {
    SheetStage stage(false, true, fight({atlas_test::enemy("e1", "skeleton")}));
    SheetView &v = *stage.view;
    auto hit = [](double amount, std::string skill = "") {
        HitEvent h;
        h.target_uid = "e1";
        h.amount = amount;
        h.skill_id = std::move(skill);
        return h;
    };
    // A hit for zero damage starts no hurt timer.
    v.show_hit(hit(0.0));
    EXPECT_TRUE(v._hurt_timers.empty());
    EXPECT_EQ(v.sparks().size(), 3u); // the base cue still ran
    v.show_hit(hit(5.0));
    EXPECT_DOUBLE_EQ(v._hurt_timers.at("enemy:e1"), 0.18);
    const size_t sparks = v.sparks().size();
    // This skill adds no sparks of its own, so the count taken just before must hold.
    v.show_hit(hit(5.0, "skill_08"));
    EXPECT_EQ(v.sparks().size(), sparks);
    v.show_hit(hit(5.0, "skill_02"));
    EXPECT_DOUBLE_EQ(v._rime_hurt_timers.at("enemy:e1"), 0.18);
    // A plain hit on the same enemy clears the rime timer left by the skill before it.
    v.show_hit(hit(5.0));
    EXPECT_FALSE(v._rime_hurt_timers.contains("enemy:e1"));
    HitEvent on_hero = hit(-1.0);
    on_hero.origin = HitEvent::Origin::Hero;
    v.show_hit(on_hero);
    EXPECT_FALSE(v._hurt_timers.contains("hero"));
    // A step of 0.2 s outlasts the 0.18 s timer, and expired entries are erased rather than kept
    // at zero.
    v._frame(0.2);
    EXPECT_TRUE(v._hurt_timers.empty());
}
