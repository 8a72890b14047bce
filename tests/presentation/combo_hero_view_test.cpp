// The combo hero layer: the frame of a normal action, the native run, attack, cast and ready frames
// with the weapon at their grips, approved combo clips, the third step's foreground sword, the atlas
// fallback, the melee trail, the contact flashes and the skill weapon origin.

#include "chain_stage.h"

#include "combat/combat_events.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

using namespace atlas_sheets;
using atlas_test::fight;
using chain_test::ChainStage;
using chain_test::LeafView;
using V = ComboHeroView;

namespace {

// The foot point the tests hand straight to _draw_hero, in the view's world units. Expected hands
// and the health bar corner are worked out from it, so moving it moves both sides of those checks
// together.
const Vec2 COMBO_FOOT(100.0f, 156.0f);

// Run frame i is (170 + i) pixels square and attack frame i (180 + i), so a drawn texture's source
// tells which frame it was; weapons are the fixture's 32-pixel icons.
void native_frames(PackFolder &f, bool run = true, bool attack = true) {
    // The two size ranges, 170 to 177 and 180 to 187, must not meet, because native_of reads set
    // and frame number back from the size alone. A test that needs an incomplete set overwrites
    // one file after this call.
    for (int i = 0; i < V::NATIVE_FRAMES; ++i) {
        if (run)
            f.put_image(V::run_frame_path(i), Image(170 + i, 170 + i, WHITE));
        if (attack)
            f.put_image(V::attack_frame_path(i), Image(180 + i, 180 + i, WHITE));
    }
    // Both effect sheets are two cells by two: 68 by 64 gives trail cells of 34 by 32, and 46 by
    // 42 gives contact cells of 23 by 21. The tests find these effects by cell size, so no other
    // picture here may share it.
    f.put_image(V::MELEE_TRAIL_SHEET, Image(68, 64, WHITE));
    f.put_image(V::MELEE_CONTACT_SHEET, Image(46, 42, WHITE));
}

// The fixture manifest with a male body: the female sheet under the male actor's name.
void male_actor(PackFolder &f) {
    // Gives the male actor atlas rows of his own, for the tests where a male hero falls back to
    // the atlas instead of the native frames. The rest of the manifest stays as it was.
    json::Parsed doc = json::parse_object(fixture_text("manifest.json"));
    Dict manifest = doc.value.get_object();
    json::rec_mut(manifest, "actors")["arel"] = json::rec(json::rec(manifest, "actors"), "ira");
    f.put(std::string(actor_manifest::PATH), json::print(manifest).text);
}

// The index isn't limited to the eight real frames: clip_frame(1, 9) gives a well-formed name in
// the right folder with no picture behind it, which the clip rules test uses.
std::string clip_frame(int step, int i) {
    return std::string(V::APPROVED_COMBO_FOLDER) + "step" + std::to_string(step) + "_" + std::to_string(i) +
           ".png";
}

// The round brackets matter: List(8, v) holds eight copies of v, while List{8, v} would be a list
// of just two values.
List eight_of(const Value &v) {
    return List(8, v);
}

// A valid clip entry for a step: frames of 150 pixels, foot (70, 140), the weapon behind on frame 1.
Dict clip_entry(int step, const std::string &id) {
    // One grip, angle and behind flag goes with each of the eight frames. The grip moves a pixel
    // right and down per frame, so frame 3 has (83, 63) and a mix-up between frames gives a
    // different hand.
    List frames, grips, behind;
    for (int i = 0; i < 8; ++i) {
        frames.emplace_back(clip_frame(step, i));
        grips.emplace_back(List{80 + i, 60 + i});
        behind.emplace_back(i == 1);
    }
    return Dict{{"combo_index", step},     {"id", id},
                {"frames", frames},        {"grips", grips},
                {"angles", eight_of(0.1)}, {"foot_pivot", List{70, 140}},
                {"weapon_behind", behind}, {"guard_weapon_brightness", 1.2}};
}

// The header holds the values a manifest must have to be read at all; ApprovedClipRules changes
// them one at a time.
Dict clip_manifest(List clips) {
    return Dict{
        {"schema_version", 1}, {"actor", "arel"}, {"weapon_type", "sword"}, {"clips", std::move(clips)}};
}

// The pictures are 150 pixels square, outside both native size ranges, so a drawn body shows
// whether it came from the clip or the native set. Only this step's pictures are written, whatever
// entries the manifest lists.
void clip_files(PackFolder &f, int step, const List &clips) {
    for (int i = 0; i < 8; ++i)
        f.put_image(clip_frame(step, i), Image(150, 150, Color::bytes(10 * i, 80, 80)));
    f.put(V::APPROVED_COMBO_MANIFEST, json::print(clip_manifest(clips)).text);
}

// With the defaults, contact falls at 0.4 of one second, so ages below 0.4 normally go with fired
// false and later ages with true. Some tests break that pairing on purpose, to show a late contact
// or a trail asked for too early.
Dict swing(double age, bool fired, int64_t step = 1, std::optional<double> ratio = 0.4, double duration = 1.0,
           const char *weapon = "sword") {
    Dict a{{"uid", "normal_7"},      {"target_uid", "e1"},  {"age", age},           {"duration", duration},
           {"contact_fired", fired}, {"combo_index", step}, {"weapon_type", weapon}};
    // An empty ratio leaves the key out altogether, which is how the sample's own default of 0.35
    // is reached; writing 0 instead would take the 0.01 limit.
    if (ratio)
        a["contact_ratio"] = *ratio;
    return a;
}

// The one enemy is e1, the target that swing names. An empty action dictionary stands for a hero
// who isn't attacking. The hero's weapon and the action's weapon are set apart, so a test can make
// them disagree.
BattleSnapshot hero_fight(const char *gender, const char *weapon, Dict action = {},
                          const char *hero_action = "idle") {
    BattleSnapshot s = fight({atlas_test::enemy("e1", "skeleton")});
    s.hero.gender = gender;
    s.hero.weapon_type = weapon;
    s.hero.normal_action = std::move(action);
    s.hero.action = hero_action;
    return s;
}

// Weapons are told by their 32-pixel source. No other texture in these packs may have that source
// size, or the weapon counts and draw order checks would go wrong.
bool is_weapon(const RecordingBackend::Call &c) {
    return c.kind == DrawKind::Texture && c.source.size == Vec2(32.0f, 32.0f) && c.pass == 0;
}

// The native frame a call drew: "run 3", "attack 5", or "".
std::string native_of(const RecordingBackend::Call &c) {
    if (c.kind != DrawKind::Texture || c.pass != 0)
        return "";
    // The source width carries the answer: 173 gives "run 3" and 185 gives "attack 5". Widths
    // outside the two ranges, such as a clip's 150 or an atlas cell's 48, give an empty text.
    const int side = int(c.source.size.x);
    if (side >= 170 && side < 178)
        return "run " + std::to_string(side - 170);
    if (side >= 180 && side < 188)
        return "attack " + std::to_string(side - 180);
    return "";
}

// Keeps draw order and repeats, so comparing the result with a list of one name also proves that
// the native body was drawn exactly once.
std::vector<std::string> natives(const view_probe::Painted &p) {
    std::vector<std::string> out;
    for (const auto &c : p.calls)
        if (std::string n = native_of(c); !n.empty())
            out.push_back(n);
    return out;
}

int weapons(const view_probe::Painted &p) {
    int n = 0;
    for (const auto &c : p.calls)
        n += is_weapon(c);
    return n;
}

// The length of the quad's first edge as drawn. Rotation doesn't change it, so swords held at
// different angles can be compared for scale. The call must have at least two vertices.
float side_of(const RecordingBackend::Call &c) {
    return std::hypot(c.vertices[1].pos.x - c.vertices[0].pos.x, c.vertices[1].pos.y - c.vertices[0].pos.y);
}

} // namespace

TEST(ComboHero, SamplesOfANormalAction) {
    ChainStage<LeafView> stage(hero_fight("male", "sword"), false, false,
                               [](PackFolder &f) { native_frames(f); });
    LeafView &v = *stage.view;
    struct Case {
        const char *name;
        const char *gender;
        const char *weapon;
        Dict action;
        bool native;
        int frame;
        const char *phase;
    };
    // With contact at 0.4 s the native swing has frames 0 and 1 before it and 2 to 7 after: age
    // 0.2 is halfway through the windup and gives frame 1, while 0.55 is a quarter into the
    // remaining 0.6 s and gives frame 3. The atlas swing has frames 0 to 2 before and 3 to 5
    // after. The phase is "contact" on the first frame after the hit, and "recover" later.
    const Case cases[] = {
        {"windup", "male", "sword", swing(0.05, false), true, 0, "windup"},
        {"raised", "male", "sword", swing(0.2, false), true, 1, "windup"},
        // A late contact holds the raised frame however late, then jumps to the contact frame.
        {"late contact held", "male", "sword", swing(0.9, false), true, 1, "windup"},
        {"contact", "male", "sword", swing(0.45, true), true, 2, "contact"},
        {"recover", "male", "sword", swing(0.55, true), true, 3, "recover"},
        {"ready", "male", "sword", swing(0.99, true), true, 7, "recover"},
        {"ratio 0 reads 0.01, before", "male", "sword", swing(0.004, false, 1, 0.0), true, 0, "windup"},
        {"ratio 0 reads 0.01, after", "male", "sword", swing(0.005, false, 1, 0.0), true, 1, "windup"},
        {"ratio 1 reads 0.99", "male", "sword", swing(0.995, true, 1, 1.0), true, 5, "recover"},
        {"duration 0 reads 0.01", "male", "sword", swing(0.005, false, 1, 0.4, 0.0), true, 1, "windup"},
        {"no ratio reads 0.35", "male", "sword", swing(0.15, false, 1, std::nullopt), true, 0, "windup"},
        {"an age that is no number reads 0", "male", "sword", swing(NAN, false), true, 0, "windup"},
        {"female", "female", "sword", swing(0.1, false), false, 0, "windup"},
        {"female later", "female", "sword", swing(0.3, false), false, 2, "windup"},
        {"female held", "female", "sword", swing(0.9, false), false, 2, "windup"},
        {"female contact", "female", "sword", swing(0.45, true), false, 3, "contact"},
        {"female recover", "female", "sword", swing(0.95, true), false, 5, "recover"},
        {"staff", "male", "staff", swing(0.45, true, 1, 0.4, 1.0, "staff"), false, 3, "contact"},
        {"axe swing of a sword hero", "male", "sword", swing(0.45, true, 1, 0.4, 1.0, "axe"), false, 3,
         "contact"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The hero is passed in directly and the view's snapshot is never changed, so each row
        // depends on its argument alone. An empty dictionary means no sample, which is why that is
        // ruled out before the fields are read.
        const Dict sample = v.sample_normal_frame(hero_fight(c.gender, c.weapon, c.action).hero);
        ASSERT_FALSE(sample.empty());
        EXPECT_EQ(json::flag(sample, "native"), c.native);
        EXPECT_EQ(json::whole(sample, "frame", -1), c.frame);
        EXPECT_EQ(json::text(sample, "phase"), c.phase);
        EXPECT_EQ(json::text(sample, "normal_action_uid"), "normal_7");
        EXPECT_EQ(json::text(sample, "clip"), c.native ? V::ATTACK_CLIP : "");
    }
    // The swing itself is valid at this age, so the empty result comes from the missing health.
    // The next check covers the other way to get no sample, a living hero without an action.
    SnapshotHero dead = hero_fight("male", "sword", swing(0.5, true)).hero;
    dead.hp = 0.0;
    EXPECT_TRUE(v.sample_normal_frame(dead).empty());
    EXPECT_TRUE(v.sample_normal_frame(hero_fight("male", "sword").hero).empty());

    // Without all eight attack frames a sword hero's swing is the atlas one.
    ChainStage<LeafView> partial(hero_fight("male", "sword"), false, false, [](PackFolder &f) {
        // All the frames go in first and then frame 4 is replaced with text that can't be read as
        // a picture. The sample asked for is at contact, which would show frame 2, so one bad file
        // turns off the whole native set and not just its own moment.
        native_frames(f);
        f.put(V::attack_frame_path(4), "not a picture");
    });
    EXPECT_FALSE(json::flag(
        partial.view->sample_normal_frame(hero_fight("male", "sword", swing(0.45, true)).hero), "native"));
}

TEST(ComboHero, ApprovedClipRules) {
    std::map<std::string, Vec2i> sizes;
    for (int i = 0; i < 8; ++i) {
        sizes[clip_frame(1, i)] = {150, 150};
        sizes[clip_frame(2, i)] = {150, 150};
    }
    // One frame of step 2 is a pixel taller than the rest. An entry that borrows these frames
    // finds every picture and still has to fail, for their sizes differ.
    sizes[clip_frame(2, 5)] = {150, 151};
    // Stands in for the pack, so the clip rules run without files. A path that isn't in the table
    // gives null, as for frame 9 below.
    auto texture = [&](const std::string &path) -> TextureRef {
        auto it = sizes.find(path);
        return it == sizes.end() ? nullptr : Texture::create(Image(it->second.x, it->second.y, WHITE));
    };
    // Starts from a valid entry and spoils one thing, so each refusal has a single cause. The
    // entries keep step 1 unless the step is what is spoiled; one wrongly accepted would replace
    // "kept", because a later valid entry wins, and the id check would show it.
    auto broken = [](auto change) {
        Dict e = clip_entry(1, "broken");
        change(e);
        return e;
    };
    const List entries{
        clip_entry(1, "kept"),
        broken([](Dict &e) { e["id"] = ""; }),
        broken([](Dict &e) { json::list_mut(e, "frames").pop_back(); }),
        broken([](Dict &e) { json::list_mut(e, "frames")[0] = "assets/presentation/actors/native/x.png"; }),
        broken([](Dict &e) { json::list_mut(e, "frames")[3] = clip_frame(1, 9); }),
        broken([](Dict &e) { e["frames"] = clip_entry(2, "").at("frames"); }), // one frame of another size
        broken([](Dict &e) {
            // A frame 150 pixels wide has columns 0 to 149, so x 150 is the first one outside the
            // picture; the next entry tests the other side with -1.
            e["foot_pivot"] = List{150, 20};
        }),
        broken([](Dict &e) {
            e["foot_pivot"] = List{-1, 20};
        }),
        broken([](Dict &e) { json::list_mut(e, "grips")[2] = "x"; }),
        broken([](Dict &e) { json::list_mut(e, "angles")[7] = Value(); }),
        broken([](Dict &e) { json::list_mut(e, "weapon_behind")[0] = 1; }),
        broken([](Dict &e) { e["guard_weapon_brightness"] = 1.4; }),
        broken([](Dict &e) { e["guard_weapon_brightness"] = 0.9; }),
        broken([](Dict &e) { e["combo_index"] = 4; }),
        broken([](Dict &e) { e["combo_index"] = 1.5; }),
        "not an entry",
    };
    // The entries go in together, so one bad entry must neither end the reading nor remove the
    // good one before it. The size check catches an accepted step 4, and the id catches a bad
    // entry taken as step 1, such as 1.5 cut down to 1.
    const std::map<int, V::ApprovedClip> clips = V::approved_clips(clip_manifest(entries), texture);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips.at(1).id, "kept");
    EXPECT_DOUBLE_EQ(clips.at(1).guard_brightness, 1.2);
    EXPECT_EQ(clips.at(1).root, Vec2(70.0f, 140.0f));
    EXPECT_TRUE(clips.at(1).behind[1]);
    // A later valid entry replaces an earlier one of its step; without the key the guard is 1.
    Dict late = clip_entry(1, "late");
    late.erase("guard_weapon_brightness");
    const auto replaced = V::approved_clips(clip_manifest(List{clip_entry(1, "kept"), late}), texture);
    EXPECT_EQ(replaced.at(1).id, "late");
    EXPECT_DOUBLE_EQ(replaced.at(1).guard_brightness, 1.0);

    // The whole document is passed over unless it is the arel sword clips of schema 1.
    const std::pair<const char *, Value> documents[] = {
        {"schema_version", 2}, {"actor", "ira"}, {"weapon_type", "axe"}, {"clips", Dict{}}};
    // Each round starts from a manifest with one valid clip and changes a single header field, so
    // an empty result can only come from that field. The last row makes clips a dictionary instead
    // of a list.
    for (const auto &[key, value] : documents) {
        SCOPED_TRACE(key);
        Dict doc = clip_manifest(List{clip_entry(1, "kept")});
        doc[key] = value;
        EXPECT_TRUE(V::approved_clips(doc, texture).empty());
    }
}

TEST(ComboHero, AnApprovedClipServesItsStepOnly) {
    const List clips{clip_entry(2, "step_two")};
    ChainStage<LeafView> stage(hero_fight("male", "sword"), false, false, [&](PackFolder &f) {
        native_frames(f);
        clip_files(f, 2, clips);
    });
    LeafView &v = *stage.view;
    // Age 0.3 is three quarters of the way to contact, so both the native swing and the clip show
    // frame 1. Step 3 has no clip here, so it uses the native frames and has no foreground sword
    // either.
    for (int64_t step : {1, 2, 3}) {
        SCOPED_TRACE(step);
        v.set_snapshot(hero_fight("male", "sword", swing(0.3, false, step)));
        const Dict sample = v.sample_normal_frame(v.snapshot().hero);
        EXPECT_EQ(json::flag(sample, "approved_combo"), step == 2);
        EXPECT_EQ(json::text(sample, "clip"), step == 2 ? "step_two" : V::ATTACK_CLIP);
        EXPECT_EQ(v._combo3_foreground_frame(), -1);
        // Frame 1: the attack set's weapon goes behind the body, and so does the clip's by its flag.
        const view_probe::Painted p = v.paint([&] { v._draw_hero(COMBO_FOOT, v.snapshot().hero); });
        ASSERT_GE(p.calls.size(), 2u);
        // Both indexes keep the first match, and -1 means none was found. A lower index was drawn
        // earlier and so lies underneath, which is how the order check reads "behind".
        int body = -1, weapon = -1;
        for (size_t i = 0; i < p.calls.size(); ++i) {
            const auto &c = p.calls[i];
            if (c.kind == DrawKind::Texture && c.pass == 0 &&
                (c.source.size.x == 150.0f || native_of(c) != ""))
                body = body < 0 ? int(i) : body;
            if (is_weapon(c))
                weapon = weapon < 0 ? int(i) : weapon;
        }
        ASSERT_GE(body, 0);
        ASSERT_GE(weapon, 0);
        EXPECT_LT(weapon, body);
        // The witness describes the latest draw, so it has to be read after the paint above and
        // before the next step's snapshot is drawn.
        EXPECT_EQ(json::text(v.attachment_witness(), "clip"), step == 2 ? "step_two" : V::ATTACK_CLIP);
        // The guard brightness of the clip's frame 1 lights its weapon beyond white.
        EXPECT_EQ(p.calls[size_t(weapon)].color.r > 1.1f, step == 2);
    }
    // The clip's own grip: the hand minus its foot pixel.
    const List &grip = json::list(v.attachment_witness(), "grip");
    ASSERT_EQ(grip.size(), 2u);
}

TEST(ComboHero, TheThirdStepsSwordIsDrawnOverTheScene) {
    const List clips{clip_entry(3, "step_three")};
    ChainStage<LeafView> stage(hero_fight("male", "sword"), false, false, [&](PackFolder &f) {
        native_frames(f);
        clip_files(f, 3, clips);
    });
    LeafView &v = *stage.view;
    // Ages that give each frame with a contact at 0.4 of one second.
    const double ages[8] = {0.05, 0.3, 0.448, 0.55, 0.646, 0.736, 0.838, 0.94};
    float body_side = 0.0f;
    for (int frame = 0; frame < 8; ++frame) {
        SCOPED_TRACE(frame);
        v.set_snapshot(hero_fight("male", "sword", swing(ages[frame], frame >= 2, 3)));
        ASSERT_EQ(json::whole(v.sample_normal_frame(v.snapshot().hero), "frame"), frame);
        const bool front = frame >= 1 && frame <= 6;
        EXPECT_EQ(v._combo3_foreground_frame(), front ? frame : -1);
        // Drawing the hero alone must leave the sword out on frames 1 to 6, or the full draw below
        // would show it twice. That full draw then has to hold exactly one weapon on each frame,
        // so it is neither lost nor doubled.
        EXPECT_EQ(weapons(v.paint([&] { v._draw_hero(COMBO_FOOT, v.snapshot().hero); })), front ? 0 : 1);
        const view_probe::Painted whole = v.paint([&] { v.draw(*v._canvas); });
        ASSERT_EQ(weapons(whole), 1);
        // In front, the sword comes after the hero's health bar, the last of the body pass.
        int weapon = -1, bar = -1;
        for (size_t i = 0; i < whole.calls.size(); ++i) {
            const auto &c = whole.calls[i];
            if (is_weapon(c))
                weapon = int(i);
            if (c.kind == DrawKind::Rect && view_probe::Painted::near(c.color, BattleView::HERO_HEALTH))
                bar = int(i);
        }
        ASSERT_GE(bar, 0);
        EXPECT_EQ(weapon > bar, front);
        const float side = side_of(whole.calls[size_t(weapon)]);
        // Frame 0 must come first, because its sword is the measure for the later ones. Its side
        // already includes the factor 1.2, so the expected ratio divides by it: frame 5 gives 1.5
        // / 1.2 = 1.25, and frame 7 gives 1.
        if (frame == 0)
            body_side = side; // drawn at 1.2 times the body
        const double grow = !front ? 1.2 : frame <= 4 ? 1.8 : frame == 5 ? 1.5 : 1.25;
        EXPECT_NEAR(side / body_side, grow / 1.2, 0.01);
    }
}

TEST(ComboHero, NativeRunCastAndReadyPoses) {
    ChainStage<LeafView> stage(hero_fight("male", "sword"), false, false,
                               [](PackFolder &f) { native_frames(f); });
    LeafView &v = *stage.view;
    // Sets the snapshot and paints at once, because the witnesses checked after each call are
    // filled in by drawing. An empty result means no native frame was drawn, though another layer
    // may have drawn the hero.
    auto drawn = [&](const BattleSnapshot &s) {
        v.set_snapshot(s);
        return natives(v.paint([&] { v._draw_hero(COMBO_FOOT, v.snapshot().hero); }));
    };
    // The run frame follows the walked distance in spans of 15 x the body scale / 1.5.
    v._gait_native_distance = 3.0 * 15.0 * V::NATIVE_BODY_SCALE / 1.5 + 0.1;
    EXPECT_EQ(drawn(hero_fight("male", "sword", {}, "move")), std::vector<std::string>{"run 3"});
    EXPECT_EQ(json::whole(v.run_frame_witness(), "frame"), 3);
    EXPECT_EQ(json::text(v.run_frame_witness(), "clip"), V::RUN_CLIP);
    EXPECT_EQ(json::text(v.attachment_witness(), "clip"), V::RUN_CLIP);
    EXPECT_TRUE(v.normal_frame_witness().empty());
    // Eight spans are one full cycle, so the frame returns to 0. The extra 0.1 keeps the distance
    // clear of the border between two frames, where rounding could give either one.
    v._gait_native_distance = 8.0 * 15.0 * V::NATIVE_BODY_SCALE / 1.5 + 0.1;
    EXPECT_EQ(drawn(hero_fight("male", "sword", {}, "move")), std::vector<std::string>{"run 0"});

    struct Pose {
        const char *action;
        double elapsed;
        const char *frame;
        const char *named;
    };
    // The snapshot's own action is idle in each row, so the frames come from the view's pose.
    // Casting shows attack frames 2 and 3, then falls back to the ready frame 7 by 0.35 s; idle
    // and hurt go straight to it and are recorded as "ready".
    const Pose poses[] = {{"cast", 0.1, "attack 2", "cast"},
                          {"cast", 0.2, "attack 3", "cast"},
                          {"cast", 0.35, "attack 7", "ready"},
                          {"idle", 0.0, "attack 7", "ready"},
                          {"hurt", 0.05, "attack 7", "ready"}};
    for (const Pose &p : poses) {
        SCOPED_TRACE(std::string(p.action) + " " + std::to_string(p.elapsed));
        v.pose(p.action, 0.6, p.elapsed);
        EXPECT_EQ(drawn(hero_fight("male", "sword")), std::vector<std::string>{p.frame});
        EXPECT_EQ(json::text(v.attachment_witness(), "action"), p.named);
        EXPECT_TRUE(v.run_frame_witness().empty());
    }
    // Clears the cast and hurt poses, so that the swing below is drawn from the normal action
    // alone.
    v.pose("idle", 0.0, 0.0);

    // A sword swing in native frames records its sample with the foot, scale and body.
    EXPECT_EQ(drawn(hero_fight("male", "sword", swing(0.55, true))), std::vector<std::string>{"attack 3"});
    const Dict witness = v.normal_frame_witness();
    EXPECT_EQ(json::text(witness, "body"), "arel");
    EXPECT_NEAR(json::num(witness, "scale"), V::NATIVE_BODY_SCALE * v._arena_body_scale(), 1e-9);
    EXPECT_EQ(json::text(v.attachment_witness(), "normal_action_uid"), "normal_7");
    EXPECT_EQ(json::whole(v.attachment_witness(), "combo_index"), 1);

    // A dead hero is the layer below's, even mid-swing.
    BattleSnapshot dead = hero_fight("male", "sword", swing(0.55, true));
    dead.hero.hp = 0.0;
    EXPECT_TRUE(drawn(dead).empty());
    // So is a female hero between attacks.
    EXPECT_TRUE(drawn(hero_fight("female", "sword", {}, "move")).empty());
}

TEST(ComboHero, BarsShadowTintAndTheHealthBar) {
    ChainStage<LeafView> stage(hero_fight("male", "sword"), false, false, [](PackFolder &f) {
        native_frames(f);
        male_actor(f);
    });
    LeafView &v = *stage.view;
    // The bar is drawn in the view's world frame, 48 units wide at (-24, 12) from the foot.
    const float scale = float(v.scale());
    // World units become view pixels by scaling and then adding the view's origin. Here the corner
    // is (76, 168) in world units before that.
    const Vec2 corner = v.origin() + (COMBO_FOOT + Vec2(-24.0f, 12.0f)) * scale;
    auto health_bar = [&](const view_probe::Painted &p) {
        for (const auto &c : p.calls)
            if (c.kind == DrawKind::Rect && view_probe::Painted::near(c.color, BattleView::HERO_HEALTH) &&
                std::abs(c.rect.position.x - corner.x) < 0.01f &&
                std::abs(c.rect.position.y - corner.y) < 0.01f &&
                std::abs(c.rect.size.x - 48.0f * scale) < 0.01f)
                return true;
        return false;
    };
    // With a sword the male hero is drawn in native frames and the female hero from the atlas, so
    // the loop checks that both ways of drawing show the bar and obey the hide flag.
    for (const char *gender : {"male", "female"}) {
        SCOPED_TRACE(gender);
        for (bool hide : {false, true}) {
            BattleSnapshot s = hero_fight(gender, "sword", swing(0.45, true));
            s.hide_player_resource_bars = hide;
            v.set_snapshot(s);
            EXPECT_EQ(health_bar(v.paint([&] { v._draw_hero(COMBO_FOOT, v.snapshot().hero); })), !hide);
        }
    }
    // The hurt flash tints the native body.
    v.set_snapshot(hero_fight("male", "sword", swing(0.45, true)));
    // The timer is set after the snapshot and just before the paint. Age 0.45 shows attack frame
    // 2, and the loop looks for that frame only, so a missing body fails the test as well as an
    // untinted one.
    v._hurt_timers["hero"] = 0.1;
    const view_probe::Painted hurt = v.paint([&] { v._draw_hero(COMBO_FOOT, v.snapshot().hero); });
    bool tinted = false;
    for (const auto &c : hurt.calls)
        if (native_of(c) == "attack 2")
            tinted = view_probe::Painted::near(c.color, AtlasBattleView::HURT_TINT);
    EXPECT_TRUE(tinted);
}

TEST(ComboHero, TheAtlasSwingIsDrivenFrameByFrame) {
    ChainStage<LeafView> stage(hero_fight("female", "sword"), false, false, [](PackFolder &f) {
        native_frames(f);
        male_actor(f);
    });
    LeafView &v = *stage.view;
    // The fixture's attack clip is row 2 of 4 frames; a sampled frame beyond them holds the last.
    struct Case {
        const char *gender;
        const char *weapon;
        Dict action;
        int cell;
    };
    // The native frames are in the pack, so these rows use the atlas because of the hero's body or
    // weapon and not for want of files. Row 2 starts at y 128, so cell 3 is the source (144, 128).
    const Case cases[] = {{"female", "sword", swing(0.1, false), 0},
                          {"female", "sword", swing(0.3, false), 2},
                          {"female", "sword", swing(0.45, true), 3},
                          {"male", "staff", swing(0.3, false, 1, 0.4, 1.0, "staff"), 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.gender) + " " + c.weapon);
        v.set_snapshot(hero_fight(c.gender, c.weapon, c.action));
        const view_probe::Painted p = v.paint([&] { v._draw_hero(COMBO_FOOT, v.snapshot().hero); });
        const std::vector<Rect2> drawn = sources(p);
        ASSERT_FALSE(drawn.empty());
        EXPECT_EQ(drawn.front(), Rect2(48.0f * float(c.cell), 64.0f * 2.0f, 48.0f, 64.0f));
        EXPECT_TRUE(natives(p).empty());
        EXPECT_EQ(json::whole(v.normal_frame_witness(), "frame"), c.cell);
        EXPECT_FALSE(json::flag(v.normal_frame_witness(), "native"));
    }
    // A staff hero walks in native frames with the staff at the run grip, and its skills start at the
    // hand of the latest drawn frame.
    v._gait_native_distance = 0.0;
    v.set_snapshot(hero_fight("male", "staff", {}, "move"));
    const view_probe::Painted walk = v.paint([&] { v._draw_hero(COMBO_FOOT, v.snapshot().hero); });
    EXPECT_EQ(natives(walk), std::vector<std::string>{"run 0"});
    EXPECT_EQ(weapons(walk), 1);
    const double s = V::NATIVE_BODY_SCALE * v._arena_body_scale();
    // The hand is the grip's offset from the frame's root pixel, scaled like the body and added to
    // the foot. The walk has to be painted first, since the skill origin is taken from the frame
    // drawn last.
    const Vec2 hand = COMBO_FOOT + (V::RUN_GRIPS[0] - V::RUN_ROOT) * float(s);
    const Vec2 origin = v._skill_weapon_position(COMBO_FOOT);
    EXPECT_NEAR(origin.x, hand.x, 1e-3);
    EXPECT_NEAR(origin.y, hand.y, 1e-3);
}

TEST(ComboHero, SkillOriginAndTrail) {
    ChainStage<LeafView> stage(hero_fight("male", "sword"), false, false,
                               [](PackFolder &f) { native_frames(f); });
    LeafView &v = *stage.view;
    ASSERT_TRUE(v.attack_files_exist());
    // The contact frame's hand, whatever frame shows.
    const double s = V::NATIVE_BODY_SCALE * v._arena_body_scale();
    // Nothing has been painted yet, so the origin can't come from a drawn frame. It lies 47 frame
    // pixels to the right of the foot and 71 above it, times the body scale.
    const Vec2 origin = v._skill_weapon_position(COMBO_FOOT);
    EXPECT_NEAR(origin.x, COMBO_FOOT.x + 47.0 * s, 1e-3);
    EXPECT_NEAR(origin.y, COMBO_FOOT.y - 71.0 * s, 1e-3);

    // The trail's cell follows the time since contact, for a tenth of a second.
    auto trail_cell = [&](double age) -> std::optional<Rect2> {
        v.set_snapshot(hero_fight("male", "sword", swing(age, true)));
        for (const auto &c : v.paint([&] { v._draw_hero(COMBO_FOOT, v.snapshot().hero); }).calls)
            if (c.kind == DrawKind::Texture && c.source.size == Vec2(34.0f, 32.0f))
                return c.source;
        return std::nullopt;
    };
    // Contact is at 0.4 s, so these ages are 0.01, 0.04, 0.06 and 0.08 s after it and step through
    // the four cells row by row. At 0.51 the tenth of a second is over.
    EXPECT_EQ(trail_cell(0.41), Rect2(0, 0, 34, 32));
    EXPECT_EQ(trail_cell(0.44), Rect2(34, 0, 34, 32));
    EXPECT_EQ(trail_cell(0.46), Rect2(0, 32, 34, 32));
    EXPECT_EQ(trail_cell(0.48), Rect2(34, 32, 34, 32));
    EXPECT_EQ(trail_cell(0.51), std::nullopt);
    // The action says contact has fired, but its age is still before the contact time; no trail
    // may be drawn for a negative time since contact.
    EXPECT_EQ(trail_cell(0.39), std::nullopt);

    // Without the attack files, the layer below places skills.
    ChainStage<LeafView> bare(hero_fight("male", "sword"));
    EXPECT_FALSE(bare.view->attack_files_exist());
    EXPECT_EQ(bare.view->_skill_weapon_position(COMBO_FOOT),
              bare.view->AtlasBattleView::_skill_weapon_position(COMBO_FOOT));
}

TEST(ComboHero, ContactFlashes) {
    ChainStage<LeafView> stage(
        fight({atlas_test::enemy("e1", "skeleton"), atlas_test::enemy("e2", "skeleton", 240)}), false, false,
        [](PackFolder &f) { native_frames(f); });
    LeafView &v = *stage.view;
    auto hit = [](const std::string &action, const std::string &target) {
        HitEvent h;
        h.amount = 5;
        h.target_uid = target;
        h.normal_action_uid = action;
        h.normal_weapon_type = "sword";
        h.position = Point{200, 160};
        return h;
    };
    // A flash is remembered by action and target together: the repeated hit adds nothing, while
    // the same swing landing on e2 adds a second flash.
    v.show_hit(hit("n1", "e1"));
    v.show_hit(hit("n1", "e1"));
    EXPECT_EQ(v.melee_flashes().size(), 1u);
    v.show_hit(hit("n1", "e2"));
    EXPECT_EQ(v.melee_flashes().size(), 2u);
    struct Case {
        const char *name;
        std::function<void(HitEvent &)> edit;
    };
    const Case none[] = {{"on the hero", [](HitEvent &h) { h.origin = HitEvent::Origin::Hero; }},
                         {"no damage", [](HitEvent &h) { h.amount = 0; }},
                         {"an axe", [](HitEvent &h) { h.normal_weapon_type = "axe"; }},
                         {"no action", [](HitEvent &h) { h.normal_action_uid = ""; }},
                         {"no target", [](HitEvent &h) { h.target_uid = ""; }}};
    for (const Case &c : none) {
        SCOPED_TRACE(c.name);
        // The action n2 hasn't been seen before, so a refusal here comes from the edited field and
        // not from the memory of earlier hits.
        HitEvent h = hit("n2", "e1");
        c.edit(h);
        v.show_hit(h);
        EXPECT_EQ(v.melee_flashes().size(), 2u);
    }
    // At the mapped hit position, a body's chest above the foot.
    const Vec2 at = v.melee_flashes().front().position;
    EXPECT_NEAR(at.y, v._map_position(Point{200, 160}).y + v._body_offset(Vec2(0, -25), false, "e1").y, 1e-3);

    // The contact cell follows the flash's age; flashes go at 0.13 s.
    auto cells = [&] {
        std::vector<Rect2> out;
        for (const auto &c : v.paint([&] { v.draw(*v._canvas); }).calls)
            if (c.kind == DrawKind::Texture && c.source.size == Vec2(23.0f, 21.0f))
                out.push_back(c.source);
        return out;
    };
    EXPECT_EQ(cells(), (std::vector<Rect2>{Rect2(0, 0, 23, 21), Rect2(0, 0, 23, 21)}));
    v._frame(0.06);
    EXPECT_EQ(cells(), (std::vector<Rect2>{Rect2(0, 21, 23, 21), Rect2(0, 21, 23, 21)}));
    // The two frames add up to 0.14 s, just past the limit of 0.13 s. Both the list and the
    // picture must be empty, so an expired flash is removed and not merely left undrawn.
    v._frame(0.08);
    EXPECT_TRUE(v.melee_flashes().empty());
    EXPECT_TRUE(cells().empty());

    // At most eight flashes, the oldest going first; 64 remembered keys, the oldest forgotten first.
    for (int i = 0; i < 10; ++i)
        v.show_hit(hit("m" + std::to_string(i), "e1"));
    // Ten new hits without a frame between them: none has aged out, so the count of eight comes
    // from the limit alone.
    EXPECT_EQ(v.melee_flashes().size(), 8u);
    for (int i = 10; i < 70; ++i)
        v.show_hit(hit("m" + std::to_string(i), "e1"));
    // Removes the flashes by age but not the remembered keys. That is why the repeated m69 still
    // gives nothing although its own flash is gone.
    v._frame(0.2);
    v.show_hit(hit("m69", "e1"));
    EXPECT_TRUE(v.melee_flashes().empty());
    // The last 64 keys are m6 to m69, so n1 on e1 has been pushed out and may flash again.
    // Remembering it anew pushes out m6 at most, which leaves m10 in memory for the last check.
    v.show_hit(hit("n1", "e1")); // forgotten long ago
    EXPECT_EQ(v.melee_flashes().size(), 1u);
    v.show_hit(hit("m10", "e1")); // still remembered
    EXPECT_EQ(v.melee_flashes().size(), 1u);
}
