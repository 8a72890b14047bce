// The legendary skill visuals: the content file's all-or-nothing readiness, the art sets and their
// prefetch, the bindings (one per key, one giant per cast, a cap that spares blizzard fields),
// stormfall's aim and strikes, the pale beam's ray, the blizzard's fragments and tint, the draw
// pass's echoes, anchors and wash, and on the software renderer the guarantee that the third-
// generation art, the wash and the blizzard never change a pixel inside the hero's clear rectangle
// or a visible HUD widget.

#include "packed_fight.h"

#include "combat/combat_events.h"
#include "engine/canvas_item.h"
#include "engine/control.h"
#include "engine/render_backend.h"
#include "support/combat_content.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace atlas_test;
using presentation_test::PackFolder;
using Fx = LegendSkillView;

namespace {

const std::string DIR = "assets/presentation/legend_fx/";

// Lays n frames side by side from x 0: giant_rects(4) gives x 0, 64, 128 and 192, which just fills
// the 256-pixel width of the scene's sheets.
List giant_rects(int n, int w = 64, int h = 64) {
    List out;
    for (int i = 0; i < n; ++i)
        out.push_back(numbers({double(i * w), 0, double(w), double(h)}));
    return out;
}

// Without a giant the row has nothing but a path and a colour, which is enough for the module to
// be ready. The giant's ground line at 56 and front at 32 are pixels inside a 64 by 64 frame.
Dict classic_row(const std::string &id, bool giant) {
    Dict r{{"path", DIR + id + "_main.png"}, {"color", "#ff8040"}};
    if (giant) {
        r["giant_path"] = DIR + id + "_giant.png";
        r["duration"] = 0.9;
        r["giant_world_size"] = 120.0;
        r["giant_rects"] = giant_rects(4);
        r["giant_fps"] = 10.0;
        r["giant_ground_y"] = 56.0;
        r["giant_front_x"] = 32.0;
    }
    return r;
}

// The same fields as a classic row with a giant, marked as third generation and shorter: 0.6 s
// instead of 0.9.
Dict v3_row(const std::string &id) {
    Dict r = classic_row(id, true);
    r["morvane_v3"] = true;
    r["duration"] = 0.6;
    return r;
}

// The smallest document that reaches each kind of visual tested below. A fresh copy is built per
// call, so a test can edit its own without touching the others.
Dict content_doc() {
    Dict skills;
    skills["skill_01"] = classic_row("skill_01", true);
    skills["skill_02"] = classic_row("skill_02", false);
    skills["skill_11"] = classic_row("skill_11", true);
    skills["skill_22"] = classic_row("skill_22", false);
    Dict blizzard = v3_row("skill_23");
    blizzard["duration"] = 4.0;
    blizzard["giant_world_size"] = 200.0;
    blizzard["curtain_path"] = DIR + "skill_23_curtain.png";
    blizzard["natural_fragment_v1"] = true;
    // Two fragment shapes in the top 24 pixel rows; the curtain frame below starts at row 32, so
    // the rectangles don't overlap on their shared sheet.
    blizzard["natural_fragment_rects"] = List{numbers({0, 0, 16, 24}), numbers({16, 0, 16, 24})};
    blizzard["curtain_rects"] = List{numbers({0, 32, 64, 32})};
    blizzard["curtain_visible_span"] = 64.0;
    skills["skill_23"] = blizzard;
    Dict beam = v3_row("skill_24");
    beam["beam_corridor_v4"] = true;
    // One frame 256 wide whose ray runs from x 16 to x 240, so 224 source pixels stand for the
    // beam's range and the rest lies outside it.
    beam["giant_rects"] = List{numbers({0, 0, 256, 32})};
    beam["beam_source_start"] = numbers({16, 24});
    beam["beam_source_end"] = numbers({240, 24});
    beam["giant_ground_y"] = 24.0;
    beam["contact_rects"] = List{numbers({0, 0, 96, 96})};
    beam["contact_fps"] = 10.0;
    beam["contact_ground_y"] = 88.0;
    skills["skill_24"] = beam;
    Dict storm = v3_row("skill_25");
    storm["prepare_path"] = DIR + "skill_25_prepare.png";
    storm["prepare_rects"] = List{numbers({0, 0, 128, 32}), numbers({0, 32, 128, 32})};
    // 100 of the frame's 128 pixels stand for the storm's diameter, so the whole frame is drawn
    // 1.28 diameters wide.
    storm["prepare_source_span_x"] = 100.0;
    storm["prepare_origin_x"] = 64.0;
    storm["prepare_ground_y"] = 24.0;
    storm["strike_path"] = DIR + "skill_25_strike.png";
    storm["strike_rects"] = giant_rects(2, 32, 96);
    storm["strike_fps"] = 10.0;
    storm["strike_world_size"] = 100.0;
    storm["strike_origin_x"] = 16.0;
    storm["strike_ground_y_by_frame"] = numbers({90, 90});
    storm["strike_duration"] = 0.45;
    skills["skill_25"] = storm;
    return Dict{{"enabled", true}, {"skills", skills}, {"variants", Dict{}}};
}

// Every sheet the document names, opaque, in its own colour.
std::vector<std::string> sheet_paths(const Dict &doc) {
    // Rows leave out the keys they don't use, and those are skipped. A sheet under a key not
    // listed here is neither put into the scene's folder nor checked by the shipped-file test.
    std::vector<std::string> out;
    for (const char *table : {"skills", "variants"})
        for (const auto &[id, row] : json::rec(doc, table))
            for (const char *key : {"path", "giant_path", "curtain_path", "strike_path", "prepare_path"})
                if (std::string p = json::text(row.get_object(), key); !p.empty())
                    out.push_back(p);
    return out;
}

// A view over a pack with the content file and its sheets, showing a running fight.
struct Scene : PackedFight {
    // The scene's own list, from which both the game's enemies and the view's snapshot are filled.
    // After editing it, call snapshot() for the view to see the change.
    std::vector<SnapshotEnemy> foes;

    explicit Scene(Dict doc = content_doc(),
                   std::vector<SnapshotEnemy> enemies = {view_probe::foe("e1", 220.0)},
                   Vec2 size = {360, 240}) {
        // The content file and its sheets must be in the folder before open(), since the view
        // reads its content from there.
        folder.put(Fx::PATH, json::print(Value(doc)).text);
        for (const std::string &p : sheet_paths(doc))
            folder.put_image(p, Image(256, 128, Color(0.2f, 0.9f, 1.0f, 1.0f)));
        GameState &g = game();
        g.combat().stage = 3;
        g.combat().wave = 1;
        g.combat().elapsed = 2.0;
        g.combat().start_fight();
        g.combat().hero_hp = 100.0;
        // Fills foes before open(), which builds the first snapshot from them.
        set_foes(std::move(enemies));
        open(size, fight(foes, true));
        view()._frame(0.0);
    }
    Fx &fx() { return view().legend_fx; }
    // Updates the game's combat state but not the view's snapshot; that takes a call to
    // snapshot().
    void set_foes(std::vector<SnapshotEnemy> enemies) {
        foes = std::move(enemies);
        cg.g().combat().enemies.clear();
        for (const SnapshotEnemy &f : foes)
            cg.g().combat().enemies.push_back(f.enemy);
    }
    // Rebuilds the snapshot from foes, and is also how a test switches low effects on.
    void snapshot(bool low = false) {
        BattleSnapshot s = fight(foes, true);
        s.low_effects = low;
        view().set_snapshot(s);
    }
    void at(double elapsed) { cg.g().combat().elapsed = elapsed; }
    // Marks a skill use as still running in the game. Storm aims and the ice tint look for this
    // entry, so without it they end or never start. The 3 and 1 equal the stage and wave set by
    // the constructor.
    void pending(const std::string &id, const std::string &uid, Point center = {220, 160}) {
        cg.g().combat().classic_effects.push_back(ClassicEffect{id, uid, 3, 1, Point{90, 160}, center});
    }
};

// By default aims at (220, 160), where the default scene has its enemy e1.
SkillEvent cast_event(const std::string &id, const std::string &uid, Point target = {220, 160},
                      const std::string &target_uid = "e1") {
    SkillEvent e;
    e.id = id;
    e.skill_action_uid = uid;
    e.position = Point{90, 160};
    e.target_position = target;
    e.target_uid = target_uid;
    return e;
}

// The action is the cast's uid with a suffix, such as "skill_1:a": the part before the suffix ties
// hits to one cast, and the suffix tells them apart.
HitEvent hit_event(const std::string &skill, const std::string &action, const std::string &target = "e1",
                   Point at = {220, 160}) {
    HitEvent h;
    h.skill_id = skill;
    h.skill_action_uid = action;
    h.target_uid = target;
    h.position = at;
    h.amount = 12.0;
    return h;
}

// A classic skill's phased proc of use `action` at `at`.
SkillProcEvent phased_proc(const std::string &id, const std::string &phase, const std::string &action,
                           Point at) {
    SkillProcEvent p;
    p.id = id;
    p.phase = phase;
    p.skill_action_uid = action;
    p.passive = false;
    p.position = at;
    return p;
}

// The texture draws of the overlay's picture, in overlay pixels.
std::vector<RecordingBackend::Call> overlay_draws(Scene &scene) {
    // Drawing also refreshes the bindings' target positions, so some tests call this for that
    // effect and ignore the result.
    scene.fx().draw(scene.view());
    return texture_draws(*scene.fx().overlay());
}

// A null texture counts as zero draws instead of being dereferenced.
size_t draws_of(const std::vector<RecordingBackend::Call> &calls, const TextureRef &t) {
    return size_t(std::count_if(calls.begin(), calls.end(), [&](const RecordingBackend::Call &c) {
        return t && c.texture_id == t->id();
    }));
}

} // namespace

// Each case edits a fresh document. Faults are placed in later rows such as skill_02 and skill_11,
// so a reader that stopped after the first row would be caught.
TEST(LegendContent, OneBadRowTurnsTheWholeModuleOff) {
    // The fault names the table, the row and the field; switched off is no fault.
    struct Row {
        const char *name;
        std::function<void(Dict &)> edit;
        bool ready;
        std::string fault;
    };
    const Row rows[] = {
        {"as authored", [](Dict &) {}, true, ""},
        {"switched off", [](Dict &d) { d["enabled"] = false; }, false, ""},
        {"a switch that is no flag", [](Dict &d) { d["enabled"] = "yes"; }, false,
         "enabled: not true or false"},
        {"no skills", [](Dict &d) { d["skills"] = Dict{}; }, false, "skills: missing or empty"},
        {"a second row without its path file",
         [](Dict &d) { json::rec_mut(json::rec_mut(d, "skills"), "skill_02")["path"] = DIR + "none.png"; },
         false, "skills[skill_02].path: missing or not packaged"},
        {"a second row with no path",
         [](Dict &d) { json::rec_mut(json::rec_mut(d, "skills"), "skill_02").erase("path"); }, false,
         "skills[skill_02].path: missing or not packaged"},
        {"a named giant sheet that is missing",
         [](Dict &d) {
             json::rec_mut(json::rec_mut(d, "skills"), "skill_11")["giant_path"] = DIR + "none.png";
         },
         false, "skills[skill_11].giant_path: missing or not packaged"},
        {"a row without colour",
         [](Dict &d) { json::rec_mut(json::rec_mut(d, "skills"), "skill_02").erase("color"); }, false,
         "skills[skill_02].color: missing or not a colour"},
        {"a duration that is a text",
         [](Dict &d) { json::rec_mut(json::rec_mut(d, "skills"), "skill_11")["duration"] = "long"; }, false,
         "skills[skill_11].duration: not a usable number"},
        {"giant frames that are no rectangles",
         [](Dict &d) {
             json::rec_mut(json::rec_mut(d, "skills"), "skill_11")["giant_rects"] = List{numbers({1, 2})};
         },
         false, "skills[skill_11].giant_rects: not a list of [x, y, w, h]"},
        {"a missing optional curtain sheet is only ignored",
         [](Dict &d) {
             json::rec_mut(json::rec_mut(d, "skills"), "skill_23")["curtain_path"] = DIR + "none.png";
         },
         true, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Dict doc = content_doc();
        row.edit(doc);
        // The list comes from the unedited document, so a path changed to none.png counts as not
        // packaged.
        const std::vector<std::string> present = sheet_paths(content_doc());
        const Fx::Content c = Fx::read_content(doc, [&](const std::string &p) {
            return std::find(present.begin(), present.end(), p) != present.end();
        });
        EXPECT_EQ(c.ready, row.ready) << c.fault;
        EXPECT_EQ(c.fault, row.fault);
    }
}

// The variant's main sheet is packaged but its row names no giant sheet. That drops the variant
// without switching the module off, and an ice hit of skill_01 is then drawn with skill_02's art.
TEST(LegendContent, AVariantWithoutItsGiantSheetIsIgnoredAndIceFallsBackToSkill02) {
    Dict doc = content_doc();
    json::rec_mut(doc, "variants")[Fx::ICE_VARIANT] =
        Dict{{"path", DIR + "ice_main.png"}, {"color", "#80d0ff"}};
    Scene scene(doc);
    Fx &fx = scene.fx();
    ASSERT_TRUE(fx.ready);
    EXPECT_TRUE(fx.content().variants.empty());
    EXPECT_EQ(fx._art_ids("skill_01"), (std::vector<std::string>{"skill_01", "skill_02"}));
    HitEvent hit = hit_event("skill_01", "skill_1:a");
    hit.element = "ice";
    fx.hit(scene.view(), hit);
    ASSERT_EQ(fx.bindings().size(), 1u);
    EXPECT_EQ(fx.bindings()[0].art_id, "skill_02");
}

TEST(LegendArt, WantPrefetchesAdoptsOnlyWholeSetsAndEvictsWhatNoBindingUses) {
    Scene scene;
    Fx &fx = scene.fx();
    ASSERT_TRUE(fx.ready);
    std::vector<std::string> requested;
    std::set<std::string> finished;
    fx.headless = false;
    fx.request_file = [&](const std::string &p) {
        requested.push_back(p);
        return true;
    };
    // Reads the set by reference, so files added to it later count as finished at the next want().
    fx.file_ready = [&](const std::string &p) { return finished.contains(p); };

    fx.want({"skill_23"});
    // Asking for skill_23 also brings in skill_02's main sheet, which the blizzard uses for its
    // glint.
    EXPECT_EQ(requested,
              (std::vector<std::string>{DIR + "skill_02_main.png", DIR + "skill_23_main.png",
                                        DIR + "skill_23_giant.png", DIR + "skill_23_curtain.png"}));
    EXPECT_EQ(fx.pending().size(), 4u);
    // The same slots again: a set is taken only once all its files finished.
    finished = {DIR + "skill_23_main.png", DIR + "skill_23_giant.png", DIR + "skill_02_main.png"};
    // skill_02 is complete with its single sheet and is taken. skill_23 still lacks its curtain,
    // so none of its textures may appear yet.
    fx.want({"skill_23"});
    EXPECT_TRUE(fx.has_texture("skill_02"));
    EXPECT_FALSE(fx.has_texture("skill_23"));
    finished.insert(DIR + "skill_23_curtain.png");
    fx.want({"skill_23"});
    EXPECT_TRUE(fx.has_texture("skill_23"));
    EXPECT_TRUE(fx.sheet("curtain", "skill_23"));
    EXPECT_TRUE(fx.pending().empty());
    EXPECT_EQ(requested.size(), 4u) << "nothing is asked twice";

    // A live binding keeps its art through a change of slots; without one the art goes.
    fx.hit(scene.view(), hit_event("skill_02", "skill_4:a"));
    fx.want({"skill_11"});
    EXPECT_FALSE(fx.has_texture("skill_23"));
    EXPECT_TRUE(fx.has_texture("skill_02"));
    fx.clear();
    fx.want({});
    EXPECT_FALSE(fx.has_texture("skill_02"));

    // Headless: nothing in the background; art comes at first need.
    requested.clear();
    // In headless mode want() requests nothing, and the cast itself must load the art before it
    // can be drawn.
    fx.headless = true;
    fx.want({"skill_25"});
    EXPECT_TRUE(requested.empty());
    fx.cast(scene.view(), cast_event("skill_25", "skill_9"));
    EXPECT_TRUE(fx.has_texture("skill_25"));
}

// Three rules in turn, with clear() between them so that bindings and living giants of one part
// don't count in the next.
TEST(LegendBindings, OneVisualPerKeyOneGiantPerCastAndACapThatSparesFields) {
    Scene scene;
    Fx &fx = scene.fx();
    Atlas &v = scene.view();
    fx.hit(v, hit_event("skill_01", "skill_1:a"));
    fx.hit(v, hit_event("skill_01", "skill_1:a"));
    ASSERT_EQ(fx.bindings().size(), 1u) << "the same hit twice";
    EXPECT_TRUE(fx.bindings()[0].giant);
    // Same cast skill_1, other suffix: the key is new, so there is a second binding, but the cast
    // already has its giant.
    fx.hit(v, hit_event("skill_01", "skill_1:b"));
    ASSERT_EQ(fx.bindings().size(), 2u) << "another hit of the same cast";
    EXPECT_FALSE(fx.bindings()[1].giant) << "while the first giant lives";

    fx.clear();
    // One cast makes two bindings, a mark on the enemy and a passive one on the hero. Their giant
    // flags add up to one, so the limit holds across both.
    fx.cast(v, cast_event("skill_11", "skill_2"));
    ASSERT_EQ(fx.bindings().size(), 2u);
    EXPECT_EQ(fx.bindings()[0].key, "skill_2:mark");
    EXPECT_EQ(fx.bindings()[0].target_uid, "e1");
    EXPECT_TRUE(fx.bindings()[1].passive);
    EXPECT_TRUE(fx.bindings()[1].hero);
    EXPECT_EQ(int(fx.bindings()[0].giant) + int(fx.bindings()[1].giant), 1);

    fx.clear();
    fx.cast(v, cast_event("skill_23", "skill_3"));
    // The field and 23 hits reach the cap of 24. The next hit must remove something: the field at
    // index 0 is spared and skill_5:0 goes, which moves skill_5:1 up to index 1.
    for (int i = 0; i < 23; ++i)
        fx.hit(v, hit_event("skill_02", "skill_5:" + std::to_string(i)));
    ASSERT_EQ(fx.bindings().size(), 24u);
    fx.hit(v, hit_event("skill_02", "skill_6:x"));
    ASSERT_EQ(fx.bindings().size(), 24u);
    EXPECT_TRUE(fx.bindings()[0].blizzard_field()) << "the field stays";
    EXPECT_EQ(fx.bindings()[1].key, "skill_5:1:e1:skill_02") << "the oldest other binding went";
    EXPECT_EQ(fx.bindings().back().key, "skill_6:x:e1:skill_02");
}

// Each case spoils one property of a hit that would otherwise be drawn. The scene is shared, so a
// binding made by one case would also fail those after it.
TEST(LegendBindings, HitsThatDrawNothing) {
    Scene scene;
    Fx &fx = scene.fx();
    struct Row {
        const char *name;
        std::function<void(HitEvent &)> edit;
    };
    const Row rows[] = {
        {"no skill", [](HitEvent &h) { h.skill_id = ""; }},
        {"on the hero", [](HitEvent &h) { h.origin = HitEvent::Origin::Hero; }},
        {"no damage", [](HitEvent &h) { h.amount = 0.0; }},
        {"a skill without a row", [](HitEvent &h) { h.skill_id = "skill_77"; }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        HitEvent h = hit_event("skill_02", "skill_1:a");
        row.edit(h);
        fx.hit(scene.view(), h);
        EXPECT_TRUE(fx.bindings().empty());
    }
}

// The aim lives as long as the game lists the storm as pending, not for a fixed time; the strikes
// come from the hits, one for each enemy.
TEST(LegendStorm, TheAimLastsWhileTheStormIsPendingAndEachHitStrikesItsEnemy) {
    Scene scene(content_doc(),
                {view_probe::foe("e1", 200.0), view_probe::foe("e2", 240.0), view_probe::foe("e3", 260.0)});
    Fx &fx = scene.fx();
    Atlas &v = scene.view();
    scene.pending("skill_25", "skill_7");
    fx.cast(v, cast_event("skill_25", "skill_7"));
    ASSERT_EQ(fx.bindings().size(), 1u);
    EXPECT_TRUE(fx.bindings()[0].prepare);
    EXPECT_FALSE(fx.bindings()[0].giant);
    fx.prune(v._rime_clock());
    EXPECT_EQ(fx.bindings().size(), 1u) << "pending";

    // A storm with no enemy in range: the aim alone.
    const auto calls = overlay_draws(scene);
    EXPECT_GE(draws_of(calls, fx.sheet("prepare", "skill_25")), 1u);
    EXPECT_EQ(draws_of(calls, fx.sheet("strike", "skill_25")), 0u);

    scene.game().combat().classic_effects.clear();
    for (const char *uid : {"e1", "e2", "e3"})
        fx.hit(v, hit_event("skill_25", "skill_7:storm", uid));
    // The clock hasn't moved since the earlier prune(). The aim goes now because the pending entry
    // was cleared, which leaves the three strikes.
    fx.prune(v._rime_clock());
    ASSERT_EQ(fx.bindings().size(), 3u) << "the aim went with the storm";
    for (const auto &b : fx.bindings())
        EXPECT_TRUE(b.stormfall_api);
    // The proc adds nothing while the strike sheet is there.
    fx.proc(v, phased_proc("skill_25", "storm_contact", "skill_7", Point{220, 160}));
    EXPECT_EQ(fx.bindings().size(), 3u);

    // Each strike follows its enemy while the snapshot holds it, and stays once it has gone.
    EXPECT_GE(draws_of(overlay_draws(scene), fx.sheet("strike", "skill_25")), 3u);
    // Moving the foe shows in the binding only after snapshot() and a draw. Binding 0 is e1's, as
    // its hit came first.
    scene.foes[0].enemy.position.x += 30.0;
    scene.snapshot();
    overlay_draws(scene);
    const float moved = fx.bindings()[0].target.x;
    EXPECT_FLOAT_EQ(moved, v._render_position("enemy:e1", v._map_position(scene.foes[0].enemy.position)).x);
    // With e1 gone from the snapshot there is nothing to follow, and the strike must keep its last
    // place instead of jumping back to where the hit landed.
    scene.foes.erase(scene.foes.begin());
    scene.snapshot();
    overlay_draws(scene);
    EXPECT_FLOAT_EQ(fx.bindings()[0].target.x, moved);
}

// The union of the drawn pieces of one sheet, in overlay pixels.
static Rect2 drawn_bounds(const std::vector<RecordingBackend::Call> &calls, const TextureRef &t) {
    Rect2 out;
    // The first piece replaces the empty rectangle instead of being merged with it, as a merge
    // would stretch the bounds to the origin.
    bool first = true;
    for (const auto &c : calls)
        if (t && c.texture_id == t->id()) {
            out = first ? c.rect : out.merged(c.rect);
            first = false;
        }
    return out;
}

// Run at two view sizes, so that a width right for just one screen scale fails.
TEST(LegendStorm, TheDrawnAimWidthIsTheStormDiameterOnScreen) {
    for (const Vec2 size : {Vec2(360, 240), Vec2(720, 480)}) {
        SCOPED_TRACE(size.x);
        Scene scene(content_doc(), {view_probe::foe("e1", 220.0)}, size);
        Fx &fx = scene.fx();
        Atlas &v = scene.view();
        scene.pending("skill_25", "skill_7", {200, 160});
        fx.cast(v, cast_event("skill_25", "skill_7", {200, 160}));
        ASSERT_EQ(fx.bindings().size(), 1u);
        const Fx::Binding &b = fx.bindings()[0];
        const auto calls = overlay_draws(scene);
        const Rect2 drawn = drawn_bounds(calls, fx.sheet("prepare", "skill_25"));
        ASSERT_FALSE(drawn.empty());
        // The radius is in world units: both edges are mapped into the arena and their distance is
        // multiplied by the view's scale to get overlay pixels.
        const double diameter = std::abs(v._map_position(Point{200 + b.prepare_world_radius, 160}).x -
                                         v._map_position(Point{200 - b.prepare_world_radius, 160}).x) *
                                v.scale();
        const Fx::Row &row = *fx.row_of("skill_25");
        // The frame's span of source pixels stands for the diameter: the 128-pixel frame is drawn at
        // diameter / span pixels per source pixel.
        EXPECT_NEAR(drawn.size.x, 128.0 * diameter / row.prepare_source_span_x, 0.05);
    }
}

// The cast makes no binding but records where it started. The contact proc turns that record into
// the ray and uses it up.
TEST(LegendStorm, TheRayStartsAtTheCastOriginAndShowsWithoutHits) {
    Scene scene;
    Fx &fx = scene.fx();
    Atlas &v = scene.view();
    SkillEvent beam_cast = cast_event("skill_24", "skill_8");
    // Differs from the proc's x of 300 below, so the test can tell which of the two points the ray
    // starts from.
    beam_cast.position = Point{250, 160};
    fx.cast(v, beam_cast);
    EXPECT_TRUE(fx.bindings().empty()) << "the beam shows nothing until it fires";
    ASSERT_TRUE(fx.beam_casts().contains("skill_8"));
    // The hero stands elsewhere by contact time; the ray keeps the cast origin. Nobody was hit.
    fx.proc(v, phased_proc("skill_24", "beam_contact", "skill_8", Point{300, 160}));
    ASSERT_EQ(fx.bindings().size(), 1u);
    ASSERT_TRUE(fx.bindings()[0].beam_origin);
    EXPECT_EQ(*fx.bindings()[0].beam_origin, (Point{250, 160}));
    EXPECT_TRUE(fx.beam_casts().empty());
    const auto calls = overlay_draws(scene);
    const Rect2 drawn = drawn_bounds(calls, fx.sheet("giant", "skill_24"));
    ASSERT_FALSE(drawn.empty());
    const Fx::Row &row = *fx.row_of("skill_24");
    // Overlay pixels per source pixel: the beam's range on screen divided by the 224 pixels
    // between the ray's start and end in the sheet.
    const double scale = std::abs(v._map_position(Point{250 + fx.bindings()[0].beam_range, 160}).x -
                                  v._map_position(Point{250, 160}).x) *
                         v.scale() / double(row.beam_source_end.x - row.beam_source_start.x);
    // The cast origin in overlay pixels. The frame's left edge lies 16 source pixels before it, so
    // that offset is added back to the drawn position in the check.
    const Vec2 first =
        v.origin() + v._map_position(Point{250, 160}) * float(v.scale()) - fx.overlay()->position();
    EXPECT_NEAR(drawn.position.x + row.beam_source_start.x * scale, first.x, 0.05);

    // Without its cast record the ray is centred on the proc.
    fx.clear();
    // skill_9 was never cast here, so there is no record. The ray then starts half its range left
    // of the proc at 300, which puts the proc in its middle.
    fx.proc(v, phased_proc("skill_24", "beam_contact", "skill_9", Point{300, 160}));
    ASSERT_EQ(fx.bindings().size(), 1u);
    EXPECT_NEAR(fx.bindings()[0].beam_origin->x, 300.0 - fx.bindings()[0].beam_range / 2.0, 1e-9);
}

// A fragment follows from its number, the interval, the end time and the number of shapes, with no
// stored state, so the same call must give the same birth time again.
TEST(LegendBlizzard, FragmentsArePureFunctionsOfTheirNumber) {
    for (const bool low : {false, true}) {
        SCOPED_TRACE(low);
        const double interval = Fx::emission_interval(low);
        EXPECT_DOUBLE_EQ(interval, low ? 0.023 : 0.013);
        const double end = 3.0;
        // Numbers start at 0, hence the 1 added: 3.0 / 0.013 gives 231 fragments, and 3.0 / 0.023
        // with low effects gives 131.
        const size_t count = size_t(std::floor(end / interval)) + 1;
        for (size_t i = 0; i < count; ++i) {
            const Fx::Fragment f = Fx::fragment(i, interval, end, 5);
            EXPECT_EQ(f.born, Fx::fragment(i, interval, end, 5).born);
            // Fragment i is born at its slot or up to 0.015 s later, but not after the end of the
            // storm.
            EXPECT_GE(f.born, std::min(end, double(i) * interval));
            EXPECT_LE(f.born, std::min(end, double(i) * interval + 0.015));
            EXPECT_GE(f.life, 0.6);
            EXPECT_LT(f.life, 0.82);
            // Stepping by 7 modulo 5 runs through all the shapes before repeating: 0, 2, 4, 1, 3.
            EXPECT_EQ(f.shape, (7 * i) % 5);
        }
    }
    EXPECT_EQ(Fx::impact_fragments(false), 7);
    EXPECT_EQ(Fx::impact_fragments(true), 4);
}

TEST(LegendBlizzard, ImpactsDrawSevenFragmentsOrFourWithLowEffects) {
    for (const bool low : {false, true}) {
        SCOPED_TRACE(low);
        Scene scene;
        Fx &fx = scene.fx();
        scene.snapshot(low);
        scene.pending("skill_23", "skill_3");
        fx.cast(scene.view(), cast_event("skill_23", "skill_3"));
        // Removes the field's binding, whose own fragments use the same sheet and would be counted
        // too. The pending entry in the game stays.
        fx.bindings_mut().clear(); // the impact alone
        fx.hit(scene.view(), hit_event("skill_23", "skill_3:snow:1"));
        ASSERT_EQ(fx.bindings().size(), 1u);
        const auto calls = overlay_draws(scene);
        // Impact fragments are only cut, never dropped, with no HUD and the hero far away.
        EXPECT_GE(draws_of(calls, fx.sheet("curtain", "skill_23")), size_t(low ? 4 : 7));
        EXPECT_EQ(draws_of(calls, fx.sheet("main", "skill_02")), 1u) << "the cold glint";
    }
}

TEST(LegendBlizzard, TheStormEmitsFasterWithoutLowEffects) {
    std::map<bool, size_t> drawn;
    for (const bool low : {false, true}) {
        Scene scene;
        Fx &fx = scene.fx();
        scene.snapshot(low);
        scene.pending("skill_23", "skill_3");
        fx.cast(scene.view(), cast_event("skill_23", "skill_3"));
        // The cast was at 2.0, so the field is 1.5 s old and has fragments that were born, and
        // others that have already ended.
        scene.at(3.5); // fragments alive from 0.9 s to 1.5 s of the field's life
        drawn[low] = draws_of(overlay_draws(scene), fx.sheet("curtain", "skill_23"));
    }
    EXPECT_GT(drawn[false], 0u);
    // The intervals alone give a ratio of 0.023 / 0.013, about 1.77; the bound of 1.5 leaves room
    // for random lifetimes and for pieces that are cut.
    EXPECT_GT(double(drawn[false]), 1.5 * double(drawn[true]));
}

// First the colour curve on its own, then the record behind it: made by a hit in a living field,
// dropped when the enemy leaves or the time is over.
TEST(LegendBlizzard, TheTintFlashesColdThenWhiteAndEndsWhenTheEnemyLeaves) {
    struct Row {
        double age;
        Color want;
    };
    const Row rows[] = {{0.0, Color(1.05f, 1.2f, 2.8f)}, {0.2, Color(0.43f, 0.79f, 2.55f)}, {0.56, WHITE}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.age);
        const Color c = Fx::ice_tint_at(row.age, false);
        EXPECT_NEAR(c.r, row.want.r, 1e-4);
        EXPECT_NEAR(c.g, row.want.g, 1e-4);
        EXPECT_NEAR(c.b, row.want.b, 1e-4);
    }
    // Low effects weaken the flash: blue is 2.1 here against 2.55 at the same age.
    EXPECT_NEAR(Fx::ice_tint_at(0.2, true).b, 2.1f, 1e-4);

    Scene scene;
    Fx &fx = scene.fx();
    Atlas &v = scene.view();
    // A hit after its field ended records nothing.
    fx.hit(v, hit_event("skill_23", "skill_3:snow:1"));
    EXPECT_TRUE(fx.ice_feedback().empty());
    // With the field now pending, the next hit is recorded. Its suffix differs from the first
    // one's, so it isn't taken for the same hit.
    scene.pending("skill_23", "skill_3");
    fx.hit(v, hit_event("skill_23", "skill_3:snow:2"));
    ASSERT_TRUE(fx.ice_feedback().contains("e1"));
    const SnapshotEnemy &e1 = scene.foes[0];
    EXPECT_NE(fx.blizzard_tint_for(&scene.game(), e1, v._rime_clock(), false), WHITE);
    // Without a game there is no field to look up, so the tint is plain white even though the
    // record exists.
    EXPECT_EQ(fx.blizzard_tint_for(nullptr, e1, v._rime_clock(), false), WHITE);
    // The enemy walks out of the field: the tint ends at once.
    scene.game().combat().enemies[0].position.x += 500.0;
    EXPECT_EQ(fx.blizzard_tint_for(&scene.game(), e1, v._rime_clock(), false), WHITE);
    fx.prune(v._rime_clock());
    EXPECT_TRUE(fx.ice_feedback().empty());
    // And through the view, the enemy tint follows it.
    scene.game().combat().enemies[0].position.x -= 500.0;
    fx.hit(v, hit_event("skill_23", "skill_3:snow:3"));
    // The enemy is back inside and the field still pending, so this time nothing but the record's
    // age can end it.
    scene.at(2.0 + Fx::ICE_TINT_SECONDS);
    fx.prune(v._rime_clock());
    EXPECT_TRUE(fx.ice_feedback().empty()) << "its end passed";
}

// Both fields come from the same skill, so a pulse can find its own only by the action uid.
TEST(LegendBlizzard, TwoFieldsKeepTheirOwnPulses) {
    Scene scene;
    Fx &fx = scene.fx();
    Atlas &v = scene.view();
    fx.cast(v, cast_event("skill_23", "skill_3", {200, 160}));
    fx.cast(v, cast_event("skill_23", "skill_4", {260, 160}));
    ASSERT_EQ(fx.bindings().size(), 2u);
    EXPECT_TRUE(fx.bindings()[0].blizzard_field());
    EXPECT_TRUE(fx.bindings()[1].blizzard_field());
    SkillProcEvent pulse = phased_proc("skill_23", "blizzard_pulse", "skill_4", Point{});
    pulse.passive = true;
    // Lies 5 beyond the centre of the cast at 260, so the check below shows that the second field
    // took the pulse's centre while the first kept 200.
    pulse.center = Point{265, 160};
    pulse.pulse = 2;
    pulse.eligible_targets = {{"e1", Point{220, 160}}};
    fx.proc(v, pulse);
    EXPECT_FALSE(fx.bindings()[0].pulsed);
    EXPECT_EQ(fx.bindings()[0].canonical_center, (Point{200, 160}));
    ASSERT_TRUE(fx.bindings()[1].pulsed);
    EXPECT_EQ(fx.bindings()[1].pulse_index, 2);
    EXPECT_EQ(fx.bindings()[1].canonical_center, (Point{265, 160}));
    ASSERT_EQ(fx.bindings()[1].pulse_targets.size(), 1u);
    EXPECT_EQ(fx.bindings()[1].pulse_targets[0].uid, "e1");
}

// Counts the draws of the giant sheet: the giant itself plus the echoes that have started by the
// given age.
TEST(LegendDraw, EchoesFollowAtTheirDelaysAndNotWithLowEffects) {
    struct Row {
        double age;
        bool low;
        size_t giant_draws;
    };
    // At 0.05 s the giant is alone, by 0.13 s one echo has joined and by 0.25 s a second. With low
    // effects the count stays at one at that same age.
    const Row rows[] = {{0.05, false, 1}, {0.13, false, 2}, {0.25, false, 3}, {0.25, true, 1}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.age);
        SCOPED_TRACE(row.low);
        Scene scene;
        Fx &fx = scene.fx();
        scene.snapshot(row.low);
        fx.hit(scene.view(), hit_event("skill_01", "skill_1:a"));
        ASSERT_TRUE(fx.bindings()[0].giant);
        scene.at(2.0 + row.age);
        EXPECT_EQ(draws_of(overlay_draws(scene), fx.sheet("giant", "skill_01")), row.giant_draws);
    }
}

// Asks _anchors() for the foot position directly, without drawing, and compares differences
// between ages, so the starting offset drops out.
TEST(LegendDraw, AProjectileTravelsAtItsSpeedUntilItsRange) {
    Scene scene;
    Fx &fx = scene.fx();
    Atlas &v = scene.view();
    fx.cast(v, cast_event("skill_22", "skill_5"));
    ASSERT_EQ(fx.bindings().size(), 1u);
    const Fx::Binding &b = fx.bindings()[0];
    ASSERT_TRUE(b.travel_from);
    Fx::Pass pass;
    pass.view = &v;
    pass.overlay_at = fx.overlay()->position();
    auto foot_at = [&](double age) {
        // Sets the age through the pass, leaving the fight clock alone.
        pass.now = b.born + age;
        return fx._anchors(pass, b).foot.x;
    };
    const float s = float(v.scale());
    const Point from = *b.travel_from;
    // What 0.1 s of flight covers on screen: the distance in world units, mapped into the arena
    // and multiplied by the view's scale.
    const double step =
        (v._map_position(Point{from.x + 0.1 * b.travel_speed, from.y}).x - v._map_position(from).x) * s;
    EXPECT_GT(step, 0.0);
    EXPECT_NEAR(foot_at(0.1) - foot_at(0.0), step, 0.01);
    // At an age of 100 s the foot is where it was at range / speed seconds, so the travel is
    // capped at the range.
    EXPECT_NEAR(foot_at(100.0), foot_at(b.travel_range / b.travel_speed), 0.01) << "it stops at its range";
}

// The enemies stand at y 150 and 170, so their feet differ in height and the floor can be tied to
// one of them.
TEST(LegendDraw, TheWashIsFainterAfterAProcFadesWithinItsTimeAndStopsAtTheHighestFoot) {
    EXPECT_DOUBLE_EQ(Fx::wash_amount(0.0, 1.0), 1.0);
    EXPECT_DOUBLE_EQ(Fx::wash_amount(Fx::WASH_SECONDS, 1.0), 0.0);
    EXPECT_GT(Fx::wash_amount(0.5, 1.0), Fx::wash_amount(1.0, 1.0));

    Scene scene(content_doc(), {view_probe::foe("e1", 200.0, 150.0), view_probe::foe("e2", 260.0, 170.0)});
    Fx &fx = scene.fx();
    Atlas &v = scene.view();
    // The proc comes before the hit because the hit raises the strength from 0.35 to 1.0; in the
    // other order the weaker value couldn't be seen.
    fx.proc(v, std::get<SkillProcEvent>(combat_events::skill_passive("skill_02", Point{200, 150}, "e1", "")));
    EXPECT_DOUBLE_EQ(fx.pulse_strength(), 0.35);
    fx.hit(v, hit_event("skill_02", "skill_1:a", "e2", {260, 170}));
    EXPECT_DOUBLE_EQ(fx.pulse_strength(), 1.0);
    // The draw works out the floor from the bindings' anchors, so it must run before pulse_floor()
    // is read.
    overlay_draws(scene);
    Fx::Pass pass;
    pass.view = &v;
    pass.overlay_at = fx.overlay()->position();
    pass.now = v._rime_clock();
    // Screen y grows downwards, so the highest foot is the smaller of the two values.
    const double highest =
        std::min(fx._anchors(pass, fx.bindings()[0]).foot.y, fx._anchors(pass, fx.bindings()[1]).foot.y);
    EXPECT_NEAR(fx.pulse_floor(), highest, 1e-3);
    // Its last binding has ended, yet the wash fades on to its end.
    scene.at(2.0 + 1.0);
    fx.prune(v._rime_clock());
    EXPECT_TRUE(fx.bindings().empty());
    EXPECT_NEAR(fx.pulse_floor(), highest, 1e-3) << "keeps its last floor";
}

// Compares two software-rendered pictures pixel by pixel for the hero, then checks the recorded
// draw rectangles for the HUD widget.
TEST(LegendPicture, NothingThirdGenerationTouchesTheHeroOrAVisibleHudWidget) {
    const Vec2i size{480, 320};
    // Enemies right at the hero, so the storm and the contacts cross the hero's rectangle.
    Scene scene(content_doc(), {view_probe::foe("e1", 100.0), view_probe::foe("e2", 140.0)},
                Vec2(size.x, size.y));
    auto *gauge = scene.stage->tree.root().make_child<Control>("FieldProgress");
    // Reaches from x 150 to 270 and y 150 to 190, close to the blizzard's centre at (110, 160), so
    // pieces would cross it if they weren't cut.
    gauge->set_position(Vec2(150, 150));
    gauge->set_size(Vec2(120, 40));
    Atlas &v = scene.view();
    Fx &fx = scene.fx();
    view_probe::shoot(scene.stage->tree, size);
    // Draws with no bindings, so that both pictures are taken right after an fx.draw() and differ
    // by the visuals added in between.
    fx.draw(v);
    const Image before = view_probe::shoot(scene.stage->tree, size);
    ASSERT_FALSE(before.empty()) << "no software renderer";
    scene.pending("skill_23", "skill_3", {110, 160});
    fx.cast(v, cast_event("skill_23", "skill_3", {110, 160}));
    fx.hit(v, hit_event("skill_23", "skill_3:snow:1", "e1", {100, 160}));
    fx.hit(v, hit_event("skill_25", "skill_4:storm", "e2", {140, 160}));
    scene.at(2.3);
    fx.draw(v);
    const Image after = view_probe::shoot(scene.stage->tree, size);
    ASSERT_EQ(after.width(), size.x);
    const float s = float(v.scale());
    const Vec2 hero_foot = v.origin() + v._render_position("hero", v._hero_position(v.snapshot().hero)) * s;
    const double box_w = 40.0 * v._arena_body_scale() * s;
    const double box_h = v._body_height(v._appearance_actor(v.snapshot().hero), Enemy{}) * s;
    // The clear rectangle is centred on the foot and ends 3 pixels above it, in the same screen
    // pixels as the picture.
    const Rect2 hero(float(hero_foot.x - box_w / 2), float(hero_foot.y - 3 - box_h), float(box_w),
                     float(box_h));
    int changed = 0, forbidden = 0;
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            if (before.get_rgba(x, y) == after.get_rgba(x, y))
                continue;
            ++changed;
            // Tests the pixel's centre, so a pixel counts as inside when its middle is, not when
            // its corner merely touches the edge.
            if (hero.contains(Vec2(x + 0.5f, y + 0.5f)))
                ++forbidden;
        }
    // Without this, a picture in which nothing was drawn would pass the check for forbidden
    // pixels.
    EXPECT_GT(changed, 0) << "the visuals show";
    EXPECT_EQ(forbidden, 0);
    EXPECT_GT(fx.last_blizzard_pieces(), 0u);

    // The blizzard's pieces keep off the visible HUD widget (the page draws it over the arena).
    const auto calls = overlay_draws(scene);
    Rect2 hud = gauge->global_rect();
    // The recorded calls are in overlay pixels, so the widget's global rectangle is moved into the
    // same space before they are compared.
    hud.position -= fx.overlay()->global_rect().position;
    size_t storm = 0;
    for (const auto &c : calls) {
        // Keeps the sheets the blizzard draws with, its curtain and skill_02's glint; the strike
        // of skill_25 is left out of this check.
        if (c.texture_id != fx.sheet("curtain", "skill_23")->id() &&
            c.texture_id != fx.sheet("main", "skill_02")->id())
            continue;
        ++storm;
        EXPECT_FALSE(c.rect.intersects(hud)) << c.describe();
    }
    // Makes sure the loop checked at least one piece.
    EXPECT_GT(storm, 0u);
}

// Runs the real content file through the same reader as the small document, with files looked up
// in the packaged folder.
TEST(LegendShipped, TheShippedFileLeavesTheModuleReadyWithEveryPathPackaged) {
    const std::filesystem::path root(DRAVIK_PACK_DIR);
    std::ifstream in(root / Fx::PATH);
    std::stringstream text;
    text << in.rdbuf();
    const json::Parsed doc = json::parse_object(text.str());
    ASSERT_TRUE(doc.ok());
    const Dict &d = doc.value.get_object();
    const Fx::Content c =
        Fx::read_content(d, [&](const std::string &p) { return std::filesystem::exists(root / p); });
    EXPECT_TRUE(c.ready) << c.fault;
    EXPECT_TRUE(c.variants.contains(Fx::ICE_VARIANT));
    // Goes further than ready does: a missing optional sheet, such as a curtain, is ignored by the
    // reader, but here it fails the test.
    for (const std::string &p : sheet_paths(d))
        EXPECT_TRUE(std::filesystem::exists(root / p)) << p;
    for (const char *id : {"skill_01", "skill_02", "skill_11", "skill_23", "skill_24", "skill_25"})
        EXPECT_TRUE(c.rows.contains(id)) << id;
    // The third-generation visuals depend on these fields, and a row could load without them, so
    // they are checked one by one.
    EXPECT_TRUE(c.rows.at("skill_23").morvane_v3);
    EXPECT_TRUE(c.rows.at("skill_24").beam_corridor_v4);
    EXPECT_FALSE(c.rows.at("skill_25").strike_rects.empty());
}
