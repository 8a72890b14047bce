// The two-hand paper-doll hero: manifests and their checks, which body and sword a snapshot gets,
// the texture cache and its release, the motion of the figure, its contacts, trails and sparks,
// and the painter's keyed swing, slashes, glints and discs.

#include "atlas_fixture.h"
#include "pack_fixture.h"
#include "presentation/paperdoll_discs.h"
#include "presentation/reed_archer_battle_view.h"

#include "base/digest.h"
#include "combat/combat_events.h"
#include "engine/platform.h"

#include <gtest/gtest.h>

#include <cmath>

using presentation_test::Loads;
using presentation_test::PackFolder;

namespace {

// The using lines lift three inherited members to public here, so a test can plant a hurt timer or
// fill the melee flashes directly, and can ask whether a contact note is still pending after a
// draw.
class Leaf : public view_probe::ProbeOf<ReedArcherBattleView> {
public:
    using AtlasBattleView::_hurt_timers;
    using ComboHeroView::_melee_flashes;
    using TwoHandView::_pending_contact;
};

// Besides holding the sword catalogue, this path serves the validation cases as a readable JSON
// file that has no frames list.
constexpr const char *SWORDS = "data/equipment/paperdoll_swords_v1.json";
const Vec2 FOOT(100.0f, 156.0f);

struct ClipShape {
    const char *name;
    int frames;
};
// Several expectations rest on these counts. The contact frame 3 must lie inside each combo and
// the release frame 2 inside death, while the four run frames split a stride of 40 into steps of
// 10 world units.
constexpr std::array<ClipShape, 7> CLIPS = {
    {{"ready", 3}, {"idle", 2}, {"run", 4}, {"death", 4}, {"combo1", 8}, {"combo2", 8}, {"combo3", 10}}};

// Both the manifest and the art writer build their paths here, so a file named by one is a file
// written by the other. Tests also compare a drawn or loaded body path with this result.
std::string body_path(const std::string &set, const std::string &clip, int frame) {
    return "assets/presentation/paperdoll/bodies/" + set + "/" + clip + "/" + std::to_string(frame) + ".png";
}

// A body frame whose grip pixel and foot pixel stand out, and each set its own colour.
Image body_image(Color colour) {
    // The filled block covers columns 100 to 155 and rows 60 to 239. The foot pivot (128, 240)
    // therefore sits directly under its middle, and the grip (150, 120) of a clip's first frame
    // falls inside it.
    Image img(TwoHandView::BODY_IMAGE_SIDE, TwoHandView::BODY_IMAGE_SIDE);
    for (int y = 60; y < 240; ++y)
        for (int x = 100; x < 156; ++x)
            img.set_pixel(x, y, colour);
    return img;
}

// A manifest as the content carries it, every frame pointing at the set's own images.
Dict manifest(const std::string &set, const std::string &gender) {
    // Clips are built from CLIPS and then given the extra keys their kind needs: a pace for
    // standing clips, a stride for the run, a release for death, and contact and trail data for
    // the combos.
    Dict clips;
    for (const ClipShape &shape : CLIPS) {
        List frames;
        for (int i = 0; i < shape.frames; ++i) {
            // The grip moves one pixel right and one up per frame, so frames can be told apart by
            // position. At frame 0 the right hand lies (22, -120) from the foot pivot, and the
            // drawing and preview tests derive their numbers from that offset.
            Dict f{{"body_noblade_png", body_path(set, shape.name, i)},
                   {"footPivotPx", List{128, 240}},
                   {"gripPx", List{150 + i, 120 - i}},
                   {"swordAngleDeg", -45 + 10 * i},
                   {"swordBehind", false},
                   {"rightHandGripPx", List{150 + i, 120 - i}},
                   {"leftHandGripPx", List{160 + i, 118 - i}}};
            // The frame is moved into the list, so nothing may read f after this line.
            frames.emplace_back(std::move(f));
        }
        Dict clip{{"frames", std::move(frames)}};
        const std::string_view n(shape.name);
        if (n == "ready" || n == "idle")
            clip["fps"] = 6;
        if (n == "run")
            clip["stride_world"] = 40;
        // Release frame 2 is a valid index among four death frames. The validation test moves it
        // to 4, the first index past the end, and expects a refusal.
        if (n == "death") {
            clip["fps"] = 10;
            clip["release_frame"] = 2;
        }
        // All three combos make contact at frame 3 although combo3 is longer. The trail has four
        // frames to match the four cells put_common writes, and it peaks at index 1.
        if (n.starts_with("combo")) {
            clip["contact_frame"] = 3;
            clip["fx"] = n == "combo2" ? "03-overhead" : "01-horizontal";
            clip["fx_frames"] = 4;
            clip["fx_peak_frame"] = 1;
            clip["fx_scale"] = 1.0;
        }
        clips[shape.name] = std::move(clip);
    }
    // Looping over REQUIRED_EFFECTS makes the manifest name every atlas that list asks for, so a
    // test that wants a missing atlas has to erase one itself.
    Dict effects;
    for (const char *name : TwoHandView::REQUIRED_EFFECTS)
        effects[name] =
            Dict{{"texture", std::string("assets/presentation/paperdoll/effects/") + name + ".png"},
                 {"metadata", std::string("assets/presentation/paperdoll/effects/") + name + ".json"}};
    // A world height of 64 over a nominal 128 pixels gives the figure a drawing scale of 0.5. A
    // hand offset of (22, -120) in the image thus becomes (11, -60) on screen.
    return Dict{{"paperdoll", true},
                {"schema_version", 2},
                {"acceptance", TwoHandView::ACCEPTED},
                {"gender", gender},
                {"actor_identity", "pd_" + set},
                {"body_height_world", 64},
                {"nominal_body_height_px", 128},
                {"clips", std::move(clips)},
                {"effects", std::move(effects)}};
}

// Each row is the same horizontal blade with its grip at x 64 and its tip at x 120, so the blade
// is 56 pixels long. Only the image path and the stated angle differ between rows.
Dict sword_row(const std::string &id, int rarity, int grade, const std::string &name) {
    Dict angles;
    const std::array<std::pair<const char *, int>, 5> rows = {
        {{"fwd", 0}, {"high", -45}, {"up", -90}, {"low", 45}, {"run", -30}}};
    // The angles are spread so that the nearest row is unambiguous in the tests: 15 degrees is
    // closer to 0 than to 45 and therefore picks "fwd".
    for (const auto &[key, deg] : rows)
        angles[key] = Dict{{"png", "assets/presentation/paperdoll/swords/" + id + "/" + key + ".png"},
                           {"grip", List{64, 64}},
                           {"tip", List{120, 64}},
                           {"angle_deg", deg}};
    return Dict{{"name", name}, {"angles", std::move(angles)}, {"rarity_row", rarity}, {"grade_col", grade}};
}

Dict swords_doc() {
    // Two swords are enough to see one replace the other in the caches. The common one is also
    // what a hero who names no sword ends up holding.
    Dict swords;
    swords["common_blade"] = sword_row("common_blade", 0, 3, "Iron Blade");
    swords["rare_blade"] = sword_row("rare_blade", 2, 1, "Rare Blade");
    return Dict{{"swords", std::move(swords)},
                {"slash", Dict{{"sheet", "assets/presentation/paperdoll/slash_sheet.png"},
                               {"cell", List{16, 16}},
                               {"columns", 3},
                               {"combos", Dict{{"combo1", Dict{{"start_frame", 1}}},
                                               {"combo2", Dict{{"start_frame", 2}, {"flip_v", true}}},
                                               {"combo3", Dict{{"start_frame", 1}}}}}}},
                {"glint", Dict{{"sheet", "assets/presentation/paperdoll/glint_sheet.png"},
                               {"cell", List{8, 8}},
                               {"columns", 3},
                               {"fps", 16},
                               {"frames", 8}}}};
}

void put_json(PackFolder &folder, const std::string &path, const Dict &doc) {
    // Tests call this for a path the stage has already filled, for example to swap the male base
    // manifest, and count on the later document being the one that is read.
    folder.put(path, json::print(Value(doc)).text);
}

void put_set(PackFolder &folder, const std::string &set, Color colour) {
    // One image serves every frame of the set, so colour tells sets apart but not frames. Each
    // path the manifest names must get a file here, or validation answers with a missing body.
    const Image img = body_image(colour);
    for (const ClipShape &shape : CLIPS)
        for (int i = 0; i < shape.frames; ++i)
            folder.put_image(body_path(set, shape.name, i), img);
}

// The art every fixture shares: the effect atlases, the sword art and the two sheets.
void put_common(PackFolder &folder) {
    // Every manifest names the same atlases and sheets, so they are written once, independent of
    // which body sets a test adds.
    for (const char *name : TwoHandView::REQUIRED_EFFECTS) {
        const std::string base = std::string("assets/presentation/paperdoll/effects/") + name;
        folder.put_image(base + ".png", Image(64, 32, WHITE));
        // Four cells of 16 by 32 fill the 64 by 32 atlas exactly. The pivot at (0.5, 1.0) is the
        // bottom centre of a cell.
        List frames;
        for (int i = 0; i < 4; ++i)
            frames.emplace_back(Dict{{"frame", Dict{{"x", 16 * i}, {"y", 0}, {"w", 16}, {"h", 32}}},
                                     {"pivot", Dict{{"x", 0.5}, {"y", 1.0}}}});
        put_json(folder, base + ".json", Dict{{"frames", std::move(frames)}});
    }
    // The image paths are read back out of the catalogue instead of being spelled again, so a
    // sword added to swords_doc gets its art without a change here.
    const Dict doc = swords_doc();
    for (const auto &sword : json::rec(doc, "swords"))
        for (const auto &row : json::rec(sword.value().as_object(), "angles"))
            folder.put_image(json::text(row.value().as_object(), "png"),
                             Image(TwoHandView::SWORD_IMAGE_SIDE, TwoHandView::SWORD_IMAGE_SIDE,
                                   Color(0.6f, 0.62f, 0.66f)));
    put_json(folder, SWORDS, doc);
    // With cells of 16 and three columns, this 48 by 48 sheet holds nine slash cells. The glint
    // sheet holds nine cells of 8, which covers the eight frames its entry declares.
    folder.put_image("assets/presentation/paperdoll/slash_sheet.png", Image(48, 48, WHITE));
    folder.put_image("assets/presentation/paperdoll/glint_sheet.png", Image(24, 24, WHITE));
}

// A swing's hit on `target` for 3 at (200, 160).
HitEvent swing_hit(const std::string &uid, const std::string &target, const std::string &weapon = "sword") {
    // The action uid and the target uid together make the hit's key, such as "a4:e1". Sending the
    // same pair twice is therefore the same hit again, while a new target or a new action is a new
    // one.
    HitEvent h;
    h.normal_action_uid = uid;
    h.target_uid = target;
    h.amount = 3;
    h.position = Point{200, 160};
    h.normal_weapon_type = weapon;
    return h;
}

} // namespace

// A pack with the male base set (and optionally more), and a leaf view in a headless tree over it.
struct PdStage {
    // Members are destroyed from the last to the first, so the tree, which holds the view, goes
    // down while the platform, the loads and the folder still exist. Keep this order when adding a
    // member.
    PackFolder folder;
    std::unique_ptr<Loads> loads;
    FixedPlatform platform;
    Tree tree;
    // A plain pointer into the tree: the child belongs to the root that made it, so it must not be
    // deleted here.
    Leaf *view = nullptr;

    explicit PdStage(const std::function<void(PackFolder &)> &extra = {}, bool male = true) {
        // The extra callback runs after the standard files are written and can therefore replace
        // any of them, including the male base manifest.
        put_common(folder);
        if (male) {
            put_set(folder, "male_base", Color(0.2f, 0.4f, 0.8f));
            put_json(folder, paperdoll_look::MALE_BASE, manifest("male_base", "male"));
        }
        if (extra)
            extra(folder);
        // The pack is opened only when the folder is complete. The platform and the loads are then
        // attached before the view is created, so the view finds them in the tree from the start.
        loads = std::make_unique<Loads>(folder.pack());
        platform.is_headless = true;
        tree.set_platform(&platform);
        loads->attach(tree);
        view = tree.root().make_child<Leaf>();
        // The documents must be in the view before the first snapshot, because taking a snapshot
        // is what chooses the body model.
        atlas_test::hand_paperdoll_documents(*view, folder.pack());
        view->set_size({320, 200});
        view->set_snapshot(hero_fight());
    }
    // The body of a destructor runs before any member is destroyed, so the tree being detached is
    // still whole.
    ~PdStage() { Loads::detach(tree); }

    // The baseline fight: a male sword hero and one enemy "e1". Tests copy it, change one or two
    // hero fields and hand it back, so each difference in the outcome comes from those fields.
    static BattleSnapshot hero_fight() {
        BattleSnapshot s = atlas_test::fight({atlas_test::enemy("e1", "skeleton", 200)});
        s.hero.gender = "male";
        s.hero.weapon_type = "sword";
        return s;
    }
    Leaf &v() { return *view; }
    view_probe::Painted draw_hero() {
        // The hero is drawn from the snapshot the view holds, so set_snapshot has to come first.
        // Drawing is not just a query: it fills the texture caches, records the last pose and the
        // witnesses, and uses up a pending contact note.
        return view->paint([&] { view->_draw_hero(FOOT, view->snapshot().hero); });
    }
};

// What the model cache does with a manifest: body images from the bladeless ones, the blade baked.
Dict as_candidate(Dict doc) {
    // The document arrives by value, so these marks are made on a copy and the caller's manifest
    // keeps the form it has on disk.
    doc["weapon_mode"] = "baked";
    for (auto &clip : json::rec_mut(doc, "clips"))
        for (Value &f : json::list_mut(clip.value().as_object(), "frames"))
            f.as_object()["body_png"] = json::text(f.as_object(), "body_noblade_png");
    return doc;
}

TEST(TwoHandModel, EachFaultHasItsOwnText) {
    // The outside image really exists, so the refusal of that path comes from the folder it lies
    // in and not from a file that cannot be found.
    PdStage stage(
        [](PackFolder &f) { f.put_image("assets/presentation/actors/outside.png", Image(4, 4, WHITE)); });
    Leaf &v = stage.v();
    // The message looks at the first error only when the list has one, since front() on an empty
    // vector is undefined.
    ASSERT_NE(v.two_hand(), nullptr) << (v.two_hand_errors().empty() ? "" : v.two_hand_errors().front());
    // The unedited candidate has to pass first. Otherwise an error in a case below could come from
    // the fixture instead of from its edit.
    EXPECT_TRUE(v.validate_two_hand(as_candidate(manifest("male_base", "male"))).empty());

    // The written return type matters: without it the lambda would return a copy of the Dict, and
    // the edits made through it would be lost.
    auto clip = [](Dict &d, const char *name) -> Dict & {
        return json::rec_mut(json::rec_mut(d, "clips"), name);
    };
    auto frame0 = [&](Dict &d, const char *name) -> Dict & {
        return json::list_mut(clip(d, name), "frames")[0].as_object();
    };
    struct Case {
        const char *name;
        std::function<void(Dict &)> edit;
        // An empty text stands for the outside-folder message, which is filled in by the loop
        // below.
        std::string expected;
        // Without the paper-doll mark its body folder is refused too.
        bool alone = true;
    };
    // The index cases probe both ends of the allowed range. A contact frame of 8 in combo1 is one
    // past its last index, and 0 would leave no frame before the blow. The fixture's own 3, and
    // death's release at 2 of 4, lie inside and pass.
    const std::vector<Case> cases = {
        {"schema", [](Dict &d) { d["schema_version"] = 1; }, "Two-hand schema 2 is required."},
        {"no acceptance, not paperdoll",
         [](Dict &d) {
             // Both marks go together, because this case is about a manifest that neither counts
             // as a paper doll nor carries an acceptance of its own.
             d.erase("paperdoll");
             d.erase("acceptance");
         },
         "Gameplay acceptance is required before enabling this actor.", false},
        {"missing clip", [&](Dict &d) { json::list_mut(clip(d, "combo2"), "frames").clear(); },
         "Missing clip: combo2"},
        {"missing body",
         [&](Dict &d) { frame0(d, "run")["body_png"] = "assets/presentation/paperdoll/bodies/none.png"; },
         "Missing body: assets/presentation/paperdoll/bodies/none.png"},
        {"body outside the body folders",
         [&](Dict &d) { frame0(d, "run")["body_png"] = "assets/presentation/actors/outside.png"; }, ""},
        {"anchor", [&](Dict &d) { frame0(d, "ready")["footPivotPx"] = List{1}; },
         "Invalid frame anchor: footPivotPx"},
        {"hand mask",
         [&](Dict &d) { frame0(d, "ready")["nearHandMaskPng"] = "assets/presentation/paperdoll/none.png"; },
         "Missing hand mask: assets/presentation/paperdoll/none.png"},
        {"contact at the frame count", [&](Dict &d) { clip(d, "combo1")["contact_frame"] = 8; },
         "Invalid contact frame: combo1"},
        {"contact at 0", [&](Dict &d) { clip(d, "combo3")["contact_frame"] = 0; },
         "Invalid contact frame: combo3"},
        {"stride", [&](Dict &d) { clip(d, "run")["stride_world"] = 0; }, "Invalid run stride."},
        {"death release", [&](Dict &d) { clip(d, "death")["release_frame"] = 4; }, "Invalid death release."},
        {"death fps", [&](Dict &d) { clip(d, "death").erase("fps"); }, "Invalid death release."},
        {"held weapon",
         [](Dict &d) {
             d["weapons"] = Dict{{"w", Dict{{"fixed_ratio", 1}}}};
         },
         "Invalid held weapon."},
        {"no spark atlas", [](Dict &d) { json::rec_mut(d, "effects").erase("contact-spark"); },
         "Missing effect atlas: contact-spark"},
        {"atlas without frames",
         [](Dict &d) {
             // The metadata now points at a file that exists and parses but has no frames, so the
             // check is shown to look inside the atlas description and not only for its presence.
             json::rec_mut(json::rec_mut(d, "effects"), "02-rising")["metadata"] = std::string(SWORDS);
         },
         "Missing effect atlas: 02-rising"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new manifest, so edits do not add up from one case to the next.
        Dict doc = as_candidate(manifest("male_base", "male"));
        c.edit(doc);
        // Unlike validate_two_hand, which only returns its errors, configuring with a faulty
        // document also takes the active figure away and stores the errors in the view.
        EXPECT_FALSE(v.configure_two_hand(doc));
        EXPECT_EQ(v.two_hand(), nullptr);
        ASSERT_FALSE(v.two_hand_errors().empty());
        // Comparing the two booleans checks both directions: exactly one error when the fault
        // stands alone, and some other number when it brings a second error with it.
        EXPECT_EQ(v.two_hand_errors().size() == 1, c.alone);
        const std::string expected =
            c.expected.empty() ? "Missing body: assets/presentation/actors/outside.png" : c.expected;
        EXPECT_EQ(v.two_hand_errors().front(), expected);
    }
    // A frame's anchors are all checked when the blade is held rather than baked.
    Dict held = as_candidate(manifest("male_base", "male"));
    // Dropping the mode takes the document out of the baked state, and the missing left-hand grip
    // then becomes the single error.
    held.erase("weapon_mode");
    frame0(held, "ready").erase("leftHandGripPx");
    EXPECT_EQ(v.validate_two_hand(held), std::vector<std::string>{"Invalid frame anchor: leftHandGripPx"});
}

TEST(TwoHandModel, CheckingAManifestLeavesTheActiveFigureAlone) {
    PdStage stage([](PackFolder &f) {
        // The broken manifest sits under rank 3 and reuses the male art, so the erased spark atlas
        // is its one fault.
        Dict broken = manifest("male_base", "male");
        json::rec_mut(broken, "effects").erase("contact-spark");
        put_json(f, "data/combat/paperdoll/hero_pd_3.json", broken);
        put_set(f, "female_base", Color(0.8f, 0.3f, 0.3f));
        put_json(f, paperdoll_look::FEMALE_BASE, manifest("female_base", "female"));
    });
    Leaf &v = stage.v();
    ASSERT_NE(v.two_hand(), nullptr);
    // An error list and effect table of its own, so a restore is seen.
    Dict odd = as_candidate(manifest("male_base", "male"));
    json::rec_mut(odd, "effects").erase("01-horizontal");
    v.configure_two_hand(as_candidate(manifest("male_base", "male")));
    // These are copies taken before any other model is loaded. Holding the pointer or a reference
    // instead would compare the state with itself.
    const std::string identity = v.two_hand()->actor_identity;
    const size_t effects = v.effect_table().size();
    const std::string gender = v.active_gender();

    // Loading a second model runs it through the same checks as the active one. A failure must
    // give a null entry and still leave the active figure, its effects and its empty error list as
    // they were.
    EXPECT_EQ(v._pd_model("data/combat/paperdoll/hero_pd_3.json"), nullptr);
    const TwoHandView::Entry *female = v._pd_model(paperdoll_look::FEMALE_BASE);
    ASSERT_NE(female, nullptr);
    EXPECT_EQ(female->model.gender, "female");
    // The female file carries neither a weapon mode nor a body_png, so both values seen here were
    // filled in while the model was loaded.
    EXPECT_EQ(female->model.weapon_mode, "baked");
    EXPECT_EQ(female->model.clip("ready")->frames[0].body_png, body_path("female_base", "ready", 0));
    ASSERT_NE(v.two_hand(), nullptr);
    EXPECT_EQ(v.two_hand()->actor_identity, identity);
    EXPECT_EQ(v.effect_table().size(), effects);
    EXPECT_TRUE(v.two_hand_errors().empty());
    EXPECT_EQ(v.active_gender(), gender);
    // The cache answers a failed file as none again without reading it.
    EXPECT_EQ(v._pd_model("data/combat/paperdoll/hero_pd_3.json"), nullptr);
    // A file that is no paper-doll manifest never becomes a model.
    Dict plain = manifest("male_base", "male");
    plain.erase("paperdoll");
    EXPECT_EQ(v._pd_model("data/combat/paperdoll/none.json"), nullptr);
}

TEST(TwoHandSelection, SwordHeroesOnlyAndBackToTheGarbWithMotionCleared) {
    PdStage stage([](PackFolder &f) {
        // Rank 4 gets a full set and a valid manifest. Rank 5 gets a manifest with a schema that
        // is refused, which makes it present but unusable.
        put_set(f, "male_g4", Color(0.3f, 0.7f, 0.3f));
        put_json(f, "data/combat/paperdoll/hero_pd_4.json", manifest("male_g4", "male"));
        // Rank 5 is broken: it falls back to the base, never to rank 4.
        Dict broken = manifest("male_g4", "male");
        broken["schema_version"] = 3;
        put_json(f, "data/combat/paperdoll/hero_pd_5.json", broken);
    });
    Leaf &v = stage.v();
    EXPECT_EQ(v.active_path(), paperdoll_look::MALE_BASE);
    BattleSnapshot s = PdStage::hero_fight();
    EXPECT_TRUE(v._uses_two_hand(s.hero));

    struct Case {
        const char *name;
        int64_t garb;
        std::string path;
    };
    // The rank 9 row names the file that is looked up, not the one that ends up active. The row
    // for 0 checks that the base is also reached with no garb at all.
    for (const Case &c : {Case{"own file", 4, "data/combat/paperdoll/hero_pd_4.json"},
                          Case{"a higher rank without a file", 9, "data/combat/paperdoll/hero_pd_5.json"},
                          Case{"base", 0, paperdoll_look::MALE_BASE}}) {
        SCOPED_TRACE(c.name);
        s.hero.worn_garb = c.garb;
        v.set_snapshot(s);
        // Rank 9 resolves to rank 5's file, which fails and gives the base.
        EXPECT_EQ(v.active_path(), c.garb == 9 ? std::string(paperdoll_look::MALE_BASE) : c.path);
    }

    // The hero returns to a working model and a hit is shown, so there is a hit key that the
    // change of weapon has to clear.
    s.hero.worn_garb = 4;
    v.set_snapshot(s);
    v.show_hit(swing_hit("a1", "e1", ""));
    ASSERT_EQ(v.hit_keys().size(), 1u);

    // A staff is not served by this layer: the active path becomes empty, and drawing the hero
    // leaves this layer's witness undrawn.
    s.hero.weapon_type = "staff";
    v.set_snapshot(s);
    EXPECT_FALSE(v._uses_two_hand(v.snapshot().hero));
    EXPECT_EQ(v.active_path(), "");
    stage.draw_hero();
    EXPECT_FALSE(v.two_hand_witness().drawn);

    // Taking the sword up again restores the rank 4 model but not the old hit key. A key kept
    // across the change could suppress a later hit with the same action and target.
    s.hero.weapon_type = "sword";
    v.set_snapshot(s);
    EXPECT_EQ(v.active_path(), "data/combat/paperdoll/hero_pd_4.json");
    EXPECT_TRUE(v.hit_keys().empty());
    stage.draw_hero();
    EXPECT_TRUE(v.two_hand_witness().drawn);
    // Searching backwards from position 0 can only match at the very start, so a result of 0 means
    // that the path begins with this folder.
    EXPECT_EQ(v.two_hand_witness().pose_path.rfind("assets/presentation/paperdoll/bodies/male_g4/", 0), 0u);
}

TEST(TwoHandSelection, AFemaleHeroWithOnlyMaleFilesIsLeftToTheLowerLayers) {
    PdStage stage;
    Leaf &v = stage.v();
    BattleSnapshot s = PdStage::hero_fight();
    // Only the hero's gender changes; the stage still holds nothing but the male base.
    s.hero.gender = "female";
    v.set_snapshot(s);
    EXPECT_FALSE(v._uses_two_hand(v.snapshot().hero));
    // This reports the gender of the loaded model, not of the hero. Here the two disagree, and the
    // figure is not used.
    EXPECT_EQ(v.active_gender(), "male");
    stage.draw_hero();
    EXPECT_FALSE(v.two_hand_witness().drawn);
    // Its hits keep the lower layer's contact flash and make no spark.
    v.show_hit(swing_hit("a1", "e1"));
    // The two counts belong together. The spark replaces the lower flash only when this layer
    // shows the hero, so here the flash must stay and no spark may be added.
    EXPECT_EQ(v.melee_flashes().size(), 1u);
    EXPECT_EQ(v.contact_spark_count(), 0u);
}

TEST(TwoHandSelection, AFemaleModelServesAFemaleHero) {
    PdStage stage([](PackFolder &f) {
        put_set(f, "female_base", Color(0.8f, 0.3f, 0.3f));
        put_json(f, paperdoll_look::FEMALE_BASE, manifest("female_base", "female"));
    });
    Leaf &v = stage.v();
    BattleSnapshot s = PdStage::hero_fight();
    s.hero.gender = "female";
    v.set_snapshot(s);
    EXPECT_EQ(v.active_gender(), "female");
    EXPECT_EQ(v.active_path(), paperdoll_look::FEMALE_BASE);
    stage.draw_hero();
    // The witness reports the manifest's actor_identity, which the fixture builds as "pd_"
    // followed by the set name.
    EXPECT_EQ(v.two_hand_witness().body, "pd_female_base");
}

TEST(TwoHandTextures, OneBodySetAndOneSwordStayCached) {
    PdStage stage([](PackFolder &f) {
        put_set(f, "male_g4", Color(0.3f, 0.7f, 0.3f));
        put_json(f, "data/combat/paperdoll/hero_pd_4.json", manifest("male_g4", "male"));
    });
    Leaf &v = stage.v();
    BattleSnapshot s = PdStage::hero_fight();
    // The hero starts with the rare sword so that the later change to the common one swaps both
    // the body set and the sword.
    s.hero.paperdoll_sword = "rare_blade";
    v.set_snapshot(s);
    // The draw is what brings textures into the caches, so each change of snapshot below is
    // followed by one before anything is counted.
    stage.draw_hero();
    auto cached_under = [&](const std::string &prefix) {
        int n = 0;
        // The comparison yields a bool that adds 0 or 1, so n counts the cached paths that begin
        // with the prefix.
        for (const auto &kv : v.texture_cache())
            n += kv.first.rfind(prefix, 0) == 0;
        return n;
    };
    const std::string base_bodies = "assets/presentation/paperdoll/bodies/male_base/";
    EXPECT_GT(cached_under(base_bodies), 0);
    EXPECT_GT(cached_under("assets/presentation/paperdoll/swords/rare_blade/"), 0);
    // Two caches are watched: the view's own texture table and the shared resource cache. Clearing
    // only the first would leave the image in memory through the second.
    EXPECT_TRUE(stage.loads->cache.in_memory(body_path("male_base", "idle", 0)));

    // Body and sword change in one snapshot, so a single pass must release both old folders and
    // load both new ones.
    s.hero.worn_garb = 4;
    s.hero.paperdoll_sword = "common_blade";
    v.set_snapshot(s);
    stage.draw_hero();
    EXPECT_EQ(cached_under(base_bodies), 0);
    EXPECT_FALSE(stage.loads->cache.in_memory(body_path("male_base", "idle", 0)));
    EXPECT_GT(cached_under("assets/presentation/paperdoll/bodies/male_g4/"), 0);
    EXPECT_EQ(cached_under("assets/presentation/paperdoll/swords/rare_blade/"), 0);
    EXPECT_GT(cached_under("assets/presentation/paperdoll/swords/common_blade/"), 0);

    // A sword an arena rival has drawn keeps its folder.
    v.rival_swords.insert("common_blade");
    // The change above showed that the previous sword is normally released. Here the common sword
    // is the previous one and stays only because it is listed among the rival swords.
    s.hero.paperdoll_sword = "rare_blade";
    v.set_snapshot(s);
    stage.draw_hero();
    EXPECT_GT(cached_under("assets/presentation/paperdoll/swords/common_blade/"), 0);
}

TEST(TwoHandTextures, ReleaseNeverDropsALoadInProgress) {
    PdStage stage;
    Leaf &v = stage.v();
    const std::string running = body_path("male_base", "run", 1);
    const std::string finished = body_path("male_base", "run", 2);
    const std::string outside = "assets/presentation/paperdoll/slash_sheet.png";
    // The order sets up the two states. This request is queued and run to its end before the next
    // ones are made, so those are still in progress when the release comes.
    ASSERT_TRUE(stage.loads->table.request(finished));
    stage.loads->loader.run_queued();
    ASSERT_TRUE(stage.loads->table.request(running));
    ASSERT_TRUE(stage.loads->table.request(outside));
    // Without this check the test could pass for the wrong reason, with the load already finished
    // when the release is called.
    ASSERT_EQ(stage.loads->table.status(running), LoadStatus::InProgress);

    // Under the folder, the finished load is closed and the running one is left open. The slash
    // sheet lies outside the folder and is not touched.
    v._pd_release("assets/presentation/paperdoll/bodies/male_base/");
    EXPECT_TRUE(stage.loads->table.is_open(running));
    EXPECT_FALSE(stage.loads->table.is_open(finished));
    EXPECT_TRUE(stage.loads->table.is_open(outside));
    // The load that survived is whole when it is taken.
    stage.loads->loader.run_queued();
    EXPECT_TRUE(stage.loads->table.take(running).texture);
    // Every path begins with the empty string, so an empty prefix taken literally would release
    // everything. It has to release nothing.
    v._pd_release("");
    EXPECT_TRUE(stage.loads->table.is_open(outside));
}

TEST(ResourceCacheRelease, ForgetsOnlyThePathsUnderThePrefix) {
    PackFolder folder;
    folder.put_image("assets/a/one.png", Image(2, 2, WHITE));
    folder.put_image("assets/a/two.png", Image(2, 2, WHITE));
    // This path shares the letters "assets/a" with the folder but not the slash after them, so it
    // shows that the whole prefix is compared.
    folder.put_image("assets/ab.png", Image(2, 2, WHITE));
    ManualClock clock;
    ResourceCache cache(folder.pack(), clock);
    // Holding the reference keeps the texture alive after the cache has let go of its own.
    const TextureRef held = cache.texture("assets/a/one.png");
    cache.texture("assets/a/two.png");
    cache.texture("assets/ab.png");
    EXPECT_EQ(cache.release_prefix(""), 0u);
    // The result is the number of entries dropped, here the two files in the folder.
    EXPECT_EQ(cache.release_prefix("assets/a/"), 2u);
    EXPECT_FALSE(cache.in_memory("assets/a/one.png"));
    EXPECT_TRUE(cache.in_memory("assets/ab.png"));
    // A holder keeps its texture; the cache reads the file again when asked.
    EXPECT_TRUE(held);
    EXPECT_TRUE(cache.texture("assets/a/one.png"));
    // After the reload the cache holds one.png and ab.png, two images of equal size. The byte
    // count must be twice one of them, so the released two.png no longer counts.
    EXPECT_EQ(cache.bytes(), cache.texture("assets/a/one.png")->byte_size() * 2);
}

TEST(TwoHandMotion, RigTimelineShrinksShortAttacks) {
    struct Case {
        double d, tc;
        TwoHandView::RigTimeline expected;
    };
    // In the half-second attack the five marks are all apart. In the 0.1 s attack the first two
    // both fall at 0.0275, which is 0.55 of the contact time 0.05, so nothing lies between raise
    // and strike. The fourth is 0.05 + 0.0208 = 0.0708, and the end stays at the attack's own 0.1.
    for (const Case &c : {Case{0.5, 0.2, {0.12, 0.13, 0.2, 0.3, 0.44}},
                          Case{0.1, 0.05, {0.0275, 0.0275, 0.05, 0.05 + 0.1 * 0.2083333, 0.1}}}) {
        SCOPED_TRACE(c.d);
        const TwoHandView::RigTimeline t = TwoHandView::rig_timeline(c.d, c.tc);
        EXPECT_NEAR(t.raise_end, c.expected.raise_end, 1e-6);
        EXPECT_NEAR(t.s0, c.expected.s0, 1e-6);
        EXPECT_NEAR(t.tc, c.expected.tc, 1e-6);
        EXPECT_NEAR(t.f1, c.expected.f1, 1e-6);
        EXPECT_NEAR(t.end, c.expected.end, 1e-6);
    }
}

namespace {

// With a contact ratio of 0.4, a 0.5 s action makes contact at 0.2 s. Age and the fired flag are
// set independently, so a test can also describe an action that is past its contact time but has
// not fired yet.
Dict action(const std::string &uid, double age, double duration, bool fired, int combo = 1) {
    return Dict{{"uid", uid},
                {"age", age},
                {"duration", duration},
                {"contact_ratio", 0.4},
                {"contact_fired", fired},
                {"combo_index", combo}};
}

} // namespace

TEST(TwoHandMotion, AttackFramesFollowTheAction) {
    PdStage stage;
    Leaf &v = stage.v();
    BattleSnapshot s = PdStage::hero_fight();
    struct Case {
        const char *name;
        double age;
        bool fired;
        int frame;
    };
    // combo1: 8 frames, contact at 3, contact ratio 0.4 of 0.5 s.
    for (const Case &c : {Case{"start", 0.0, false, 0}, Case{"half way to contact", 0.1, false, 1},
                          Case{"late contact holds before it", 0.3, false, 2},
                          Case{"just fired", 0.2, true, 3}, Case{"recovering", 0.4, true, 6}}) {
        SCOPED_TRACE(c.name);
        // Before contact, half of the 0.2 s covers half of three frames: 1.5, shown as 1. After
        // it, 0.4 s is two thirds of the way from 0.2 to 0.5, and two thirds of the five remaining
        // frames give 3 + 3.33, shown as 6. An unfired action stops at 2 however late it is.
        s.hero.normal_action = action("a1", c.age, 0.5, c.fired);
        v.set_snapshot(s);
        const TwoHandView::Sample sample = v._two_hand_sample(v.snapshot().hero);
        EXPECT_EQ(sample.action, "attack");
        EXPECT_EQ(sample.clip, "combo1");
        EXPECT_EQ(sample.frame, c.frame);
        ASSERT_TRUE(sample.progress);
    }
    // A shown hit holds the contact frame for a thirtieth of a second.
    v.show_hit(swing_hit("a1", "e1", ""));
    // The snapshot is still the last one from the table, at 0.4 s, whose own frame is 6. Seeing 3
    // therefore proves the hold, and stepping 0.05 s outlasts it.
    EXPECT_EQ(v._two_hand_sample(v.snapshot().hero).frame, 3);
    v._frame(0.05);
    EXPECT_EQ(v._two_hand_sample(v.snapshot().hero).frame, 6);

    // The trail (the only polygon of the figure) shows once contact fired, from its peak frame at
    // twice the clip's pace, and nothing past the atlas's four frames.
    struct Trail {
        double age;
        bool fired;
        int polygons;
    };
    for (const Trail &t :
         {Trail{0.1, false, 0}, Trail{0.2, true, 1}, Trail{0.3, true, 1}, Trail{0.4, true, 0}}) {
        SCOPED_TRACE(t.age);
        // A new uid keeps the hit shown for "a1" out of these samples. At 0.4 s the body is at
        // frame 6, three past contact, so the trail would stand at 1 + 2 * 3 = 7, beyond the
        // atlas's last index 3, and no polygon is drawn.
        s.hero.normal_action = action("a2", t.age, 0.5, t.fired);
        v.set_snapshot(s);
        EXPECT_EQ(stage.draw_hero().count(DrawKind::Polygon), t.polygons);
    }
}

TEST(TwoHandMotion, ACutOffAttackUnwindsOrCommits) {
    struct Case {
        const char *name;
        double duration;
        double age;
        bool fired;
        bool hit_first;
        double recovery;
        bool forward;
    };
    // An attack that has not struck takes a quarter of its duration to unwind, kept between 0.08
    // and 0.25: 0.5 s gives 0.125, 0.2 s would give 0.05, and 2.0 s would give 0.5. One that has
    // struck uses the time it had left, such as 0.5 - 0.3 = 0.2.
    for (const Case &c : {Case{"ordinary unwind", 0.5, 0.1, false, false, 0.125, false},
                          Case{"short unwind at least 0.08", 0.2, 0.05, false, false, 0.08, false},
                          Case{"long unwind at most 0.25", 2.0, 0.4, false, false, 0.25, false},
                          Case{"fired", 0.5, 0.3, true, false, 0.2, true},
                          Case{"hit before the snapshot shows it fired", 0.5, 0.1, false, true, 0.4, true}}) {
        SCOPED_TRACE(c.name);
        // Each case needs its own stage, since all of them use the uid "a1" and a hit or recovery
        // left from one would alter the next.
        PdStage stage;
        Leaf &v = stage.v();
        BattleSnapshot s = PdStage::hero_fight();
        s.hero.normal_action = action("a1", c.age, c.duration, c.fired);
        v.set_snapshot(s);
        if (c.hit_first)
            v.show_hit(swing_hit("a1", "e1", ""));
        // The draw records the pose that the recovery starts from, so it must come before the
        // action is taken away.
        stage.draw_hero();
        const int shown = v._two_hand_last_pose().frame;
        // An empty action in the next snapshot is the cut-off: the view sees that the attack it
        // was playing has gone.
        s.hero.normal_action = Dict{};
        v.set_snapshot(s);
        EXPECT_NEAR(v.recovery_duration(), c.recovery, 1e-9);
        // Unwinding runs back to frame 0; committing runs on to the clip's end (8 frames); both end
        // on the ready frame.
        const size_t expected = c.forward ? size_t(8 - std::max(3, shown)) + 1 : size_t(shown + 1) + 1;
        // An unwind shown at frame 1 plays 1 and 0 and then the ready frame, three in all. A
        // commit from contact plays 3 to 7 and then the ready frame, six in all. The maximum with
        // 3 keeps a committed attack from replaying frames before the blow.
        EXPECT_EQ(v.recovery_frames(), expected);
        TwoHandView::Sample first = v._two_hand_sample(v.snapshot().hero);
        EXPECT_EQ(first.action, "recover");
        // The extra hundredth of a second steps clearly past the end, so the result does not hang
        // on a comparison at the exact boundary.
        v._frame(c.recovery + 0.01);
        EXPECT_EQ(v._two_hand_sample(v.snapshot().hero).action, "ready");
    }
}

TEST(TwoHandMotion, OneSparkPerActionAndEnemyAndDelayedHitsWaitTheirTurn) {
    PdStage stage;
    Leaf &v = stage.v();
    auto hit = [](const char *uid, const char *target) { return swing_hit(uid, target); };
    v.show_hit(hit("a1", "e1"));
    // The same action and target again: the key is already known, so the count below stays at one.
    v.show_hit(hit("a1", "e1"));
    EXPECT_EQ(v.contact_spark_count(), 1u);
    // The spark stands in for the combo layer's contact flash.
    EXPECT_TRUE(v.melee_flashes().empty());
    v.show_hit(hit("a1", "e2"));
    EXPECT_EQ(v.contact_spark_count(), 2u);
    // No spark for a hit on the hero, without an action or without damage.
    HitEvent on_hero = hit("a2", "hero");
    // The origin marks a blow that lands on the hero, which is not the hero's own swing.
    on_hero.origin = HitEvent::Origin::Hero;
    HitEvent no_action = hit("", "e1");
    HitEvent no_damage = hit("a3", "e1");
    no_damage.amount = 0;
    for (const HitEvent &p : {on_hero, no_action, no_damage})
        v.show_hit(p);
    EXPECT_EQ(v.contact_spark_count(), 2u);
    // Going just past the spark's life empties the list, so the delayed hits below are counted
    // from zero.
    v._frame(TwoHandView::SPARK_LIFE_2H + 0.01);
    EXPECT_EQ(v.contact_spark_count(), 0u);

    // The delays are deliberately out of order of arrival: 0.12, 0.3 and then 0.05. The queue is
    // served from its front in arrival order and not sorted by delay.
    HitEvent late = hit("a4", "e1");
    late.display_delay = 0.12;
    HitEvent later = hit("a5", "e1");
    later.display_delay = 0.3;
    HitEvent soon = hit("a6", "e1");
    soon.display_delay = 0.05;
    v.show_hit(late);
    v.show_hit(later);
    v.show_hit(soon);
    EXPECT_EQ(v.delayed_hit_count(), 3u);
    // At 0.1 s the 0.05 s hit is already due, but the one in front still has 0.02 s to wait, so
    // nothing is shown.
    v._frame(0.1);
    EXPECT_EQ(v.contact_spark_count(), 0u);
    v._frame(0.03);
    // The 0.12 s hit is shown; the one behind it is due but waits behind the later one.
    EXPECT_EQ(v.contact_spark_count(), 1u);
    EXPECT_EQ(v.hit_keys().back(), "a4:e1");
    EXPECT_EQ(v.delayed_hit_count(), 2u);
    // The clock is now at 0.33 s. The 0.3 s hit is shown and no longer blocks the one behind it,
    // so both leave the queue.
    v._frame(0.2);
    EXPECT_EQ(v.delayed_hit_count(), 0u);
    // Shown, so the first one now counts: delivered again it makes no second spark.
    const size_t sparks = v.contact_spark_count();
    // The count is compared with the one read just before, not with a fixed number, because the
    // first spark has been ageing meanwhile.
    v.show_hit(hit("a4", "e1"));
    EXPECT_EQ(v.contact_spark_count(), sparks);
}

TEST(TwoHandMotion, TheComboLayersFlashesStayAsTheyWereWhenFull) {
    PdStage stage;
    Leaf &v = stage.v();
    // The list is filled to its limit, and each flash carries its index as its x position. That
    // makes visible at either end whether one was dropped or added.
    for (int i = 0; i < int(ComboHeroView::FLASH_MAX); ++i)
        v._melee_flashes.push_back(ComboHeroView::MeleeFlash{Vec2(float(i), 0.0f), Vec2(), 0.0f, 0.01});
    v.show_hit(swing_hit("a1", "e1"));
    EXPECT_EQ(v.contact_spark_count(), 1u);
    ASSERT_EQ(v.melee_flashes().size(), ComboHeroView::FLASH_MAX);
    EXPECT_EQ(v.melee_flashes().front().position, Vec2(0.0f, 0.0f));
    EXPECT_EQ(v.melee_flashes().back().position, Vec2(float(ComboHeroView::FLASH_MAX - 1), 0.0f));
}

TEST(TwoHandMotion, RunCycleRestartsWalkingBackOrOnANewStage) {
    PdStage stage;
    Leaf &v = stage.v();
    BattleSnapshot s = PdStage::hero_fight();
    s.hero.action = "move";
    // Each call moves the hero and takes one sample. The calls below form a single walk, so their
    // order matters: every result depends on where the cycle last started.
    auto frame_at = [&](double x, int64_t stage_id) {
        s.hero.position = Point{x, 160.0};
        s.stage = stage_id;
        v.set_snapshot(s);
        return v._two_hand_sample(v.snapshot().hero).frame;
    };
    // The first position starts the cycle, so x 90 is the zero point for the distances that
    // follow.
    EXPECT_EQ(frame_at(90, 3), 0);
    // Stride 40 world units over 4 frames.
    EXPECT_EQ(frame_at(115, 3), 2);
    // The hero is 35 units from the start, and 35 / 10 gives frame 3.
    EXPECT_EQ(frame_at(125, 3), 3);
    // Moving from 125 back to 100 restarts the cycle there, and the next call at 112 is measured
    // from 100: 12 units, frame 1.
    EXPECT_EQ(frame_at(100, 3), 0);
    EXPECT_EQ(frame_at(112, 3), 1);
    // On the same stage, 40 units from 100 would not tell a restart from a full cycle by frame
    // alone, since both give 0; the changed stage id is what this call adds.
    EXPECT_EQ(frame_at(140, 4), 0);
}

TEST(TwoHandMotion, AContactNoteShowsTheContactFrameOnceWhereTheHeroStood) {
    PdStage stage;
    Leaf &v = stage.v();
    NormalAttackContactEvent contact;
    contact.normal_action_uid = "a1";
    // An index beyond the third step is played as combo3 and does not wrap round to the first.
    contact.combo_index = 7;
    contact.position = Point{120, 160};
    // The snapshot holds no action here, so the pose drawn next comes from the note alone.
    v.note_normal_contact(contact);
    const view_probe::Painted p = stage.draw_hero();
    EXPECT_EQ(v._two_hand_last_pose().clip, "combo3");
    EXPECT_TRUE(v._two_hand_last_pose().contact_only);
    EXPECT_EQ(v._two_hand_last_pose().frame, 3);
    // The foot comes from the event's position mapped into the view, although draw_hero passes
    // FOOT.
    EXPECT_EQ(v.two_hand_witness().foot, v._map_position(Point{120, 160}));
    // The contact sample never draws a slash; its trail shows the peak frame.
    EXPECT_FALSE(v.pd_witness().slash);
    EXPECT_EQ(p.count(DrawKind::Polygon) > 0, true);
    // The first draw has used up the note, so the second one shows the hero's ordinary pose again.
    EXPECT_FALSE(v._pending_contact);
    stage.draw_hero();
    EXPECT_FALSE(v._two_hand_last_pose().contact_only);
}

TEST(TwoHandTrails, TheFloorClipDropsWhatLiesBelowTheFoot) {
    using CP = TwoHandView::ClipPoint;
    // Positions run from 0 to 10 and texture coordinates from 0 to 1 over the same square, so a
    // cut at any height has an easily checked coordinate. Larger y is lower on the screen.
    const std::array<CP, 4> quad = {CP{{0, 0}, {0, 0}}, CP{{10, 0}, {1, 0}}, CP{{10, 10}, {1, 1}},
                                    CP{{0, 10}, {0, 1}}};
    const std::vector<CP> half = TwoHandView::clip_below_floor(quad, 4.0);
    ASSERT_EQ(half.size(), 4u);
    for (const CP &p : half)
        EXPECT_LE(p.position.y, 4.0f);
    // The cut at y 4 lies four tenths down the right edge. The new corner takes 0.4 of the
    // texture's height, so the picture is cropped and not squeezed.
    EXPECT_FLOAT_EQ(half[2].uv.y, 0.4f);
    // A floor below the whole quad leaves its four points, and one above it leaves nothing to
    // draw.
    EXPECT_EQ(TwoHandView::clip_below_floor(quad, 20.0).size(), 4u);
    EXPECT_TRUE(TwoHandView::clip_below_floor(quad, -1.0).empty());
    // A turned quad cut across keeps five points.
    const std::array<CP, 4> diamond = {CP{{5, 0}, {0, 0}}, CP{{10, 5}, {1, 0}}, CP{{5, 10}, {1, 1}},
                                       CP{{0, 5}, {0, 1}}};
    // At 8 only the bottom corner goes and two cut points take its place, making five. At 2 only
    // the top corner is left with two cut points, making three. A caller has to accept any of
    // these counts.
    EXPECT_EQ(TwoHandView::clip_below_floor(diamond, 8.0).size(), 5u);
    EXPECT_EQ(TwoHandView::clip_below_floor(diamond, 2.0).size(), 3u);
}

TEST(TwoHandDrawing, TheKeyedSwingTurnsSquashesAndMirrors) {
    // Step 2 at contact: between the two "front" keys, 375 degrees, 15 after wrapping.
    const TwoHandView::SwingAt over = TwoHandView::swing_at(2, TwoHandView::swing_step(0.4, 0.4));
    ASSERT_TRUE(over.found);
    // The names are C strings, so they have to be compared by content and not by address.
    EXPECT_STREQ(over.first->name, "front");
    EXPECT_DOUBLE_EQ(over.value, 375.0);
    // Step 1 at the start: the run frame 2, the art mirrored.
    const TwoHandView::SwingAt start = TwoHandView::swing_at(1, 0.0);
    EXPECT_STREQ(start.first->clip, "run");
    EXPECT_EQ(start.first->frame, 2);
    EXPECT_DOUBLE_EQ(TwoHandView::sweep_scale(start.value), -1.0);
    // At step 200 the art is squashed to 0.18 and still mirrored.
    const TwoHandView::SwingAt mid = TwoHandView::swing_at(1, 200.0);
    // At 90 the width is 0.18 and not zero, so the art does not shrink to a line. By 100 the sign
    // has turned while the width stays the same.
    EXPECT_DOUBLE_EQ(mid.value, 100.0);
    EXPECT_DOUBLE_EQ(TwoHandView::sweep_scale(mid.value), -0.18);
    EXPECT_DOUBLE_EQ(TwoHandView::sweep_scale(90.0), 0.18);
    // Past the last key: the last key.
    EXPECT_DOUBLE_EQ(TwoHandView::swing_at(3, 700.0).value, 180.0);

    PdStage stage;
    Leaf &v = stage.v();
    BattleSnapshot s = PdStage::hero_fight();
    // Age 0.2 of 0.5 s is progress 0.4, the contact ratio, so the drawn figure is at the same
    // moment that swing_at was asked about above.
    s.hero.normal_action = action("a1", 0.2, 0.5, true, 2);
    v.set_snapshot(s);
    stage.draw_hero();
    EXPECT_EQ(v.pd_witness().swing, "over");
    // 15 degrees: the nearest row is "fwd" (0), turned by 15 degrees.
    EXPECT_EQ(v.pd_witness().angle_key, "fwd");
    EXPECT_NEAR(v.pd_witness().swing_turn, 15.0 * M_PI / 180.0, 1e-9);
    EXPECT_GT(v.pd_witness().fist_rows, 0);

    s.hero.normal_action = action("a2", 0.0, 0.5, false, 1);
    v.set_snapshot(s);
    stage.draw_hero();
    EXPECT_EQ(v.pd_witness().swing, "sweep");
    EXPECT_DOUBLE_EQ(v.pd_witness().swing_scale_x, -1.0);
    // The body comes from the swing's key and not from the combo1 clip, which is why an attack
    // shows a run frame here.
    EXPECT_EQ(v.pd_witness().body, body_path("male_base", "run", 2));
}

TEST(TwoHandDrawing, SlashStartsBeforeContactAndFades) {
    const Dict slash = json::rec(swords_doc(), "slash");
    // Duration 0.5 s, contact 0.4: starts 0.04 s (p 0.08) before contact, lasts 0.22 s.
    struct Case {
        double p;
        bool shown;
        int cell;
        double alpha;
    };
    // The slash lives from progress 0.32 to 0.76, since 0.22 s is 0.44 of the swing. Half way
    // through, cell 3 agrees with four cells counted from start_frame 1: 1 + 2. At 0.8 it is 1 + 3
    // = 4, already at half strength.
    for (const Case &c :
         {Case{0.3, false, 0, 1.0}, Case{0.3202, true, 1, 1.0}, Case{0.32 + 0.44 * 0.5, true, 3, 1.0},
          Case{0.32 + 0.44 * 0.8, true, 4, 0.5}, Case{0.32 + 0.44 + 0.001, false, 0, 1.0}}) {
        SCOPED_TRACE(c.p);
        const TwoHandView::SlashAt at = TwoHandView::swing_slash(slash, false, c.p, 0.4, 0.5);
        EXPECT_EQ(at.shown, c.shown);
        // Outside its life the slash has no cell or alpha worth comparing.
        if (!c.shown)
            continue;
        EXPECT_EQ(at.cell, c.cell);
        EXPECT_NEAR(at.alpha, c.alpha, 1e-6);
        EXPECT_FALSE(at.flip);
    }
    // The flag chooses the overhead swing, and in the fixture combo2 is the one entry that carries
    // flip_v.
    EXPECT_TRUE(TwoHandView::swing_slash(slash, true, 0.4, 0.4, 0.5).flip);
}

TEST(TwoHandDrawing, GlintPeriodsFollowRarityAndGrade) {
    const Dict glint = json::rec(swords_doc(), "glint");
    const Dict row{{"grip", List{64, 64}}, {"tip", List{120, 64}}};
    struct Case {
        const char *name;
        int rarity;
        int grade;
        double period;
    };
    for (const Case &c :
         {Case{"Common", 0, 0, 3.4}, Case{"Immortal", 6, 3, 0.88}, Case{"Epic", 3, 2, 2.25}}) {
        SCOPED_TRACE(c.name);
        const Dict sword{{"name", c.name}, {"rarity_row", c.rarity}, {"grade_col", c.grade}};
        // The hash of the name shifts each sword's clock by an amount below one period, so
        // different swords need not glint together. Subtracting it from ten whole periods gives a
        // positive time that falls on the start of a period.
        const double phase = std::fmod(double(digest::fnv1a32(c.name)) * 0.001, c.period);
        // A clock at the start of a period shows frame 0; past its half second nothing.
        const double start = 10.0 * c.period - phase + 1e-4;
        const TwoHandView::GlintCell first = TwoHandView::glint_cell(glint, sword, row, start);
        ASSERT_TRUE(first.found);
        EXPECT_EQ(first.frame, 0);
        // Eight frames at 16 per second last 0.5 s, so 0.6 is past the end. It is also below the
        // shortest period here, 0.88, so the next glint has not begun.
        EXPECT_FALSE(TwoHandView::glint_cell(glint, sword, row, start + 0.6).found);
        // One period later and 0.07 s in, 0.07 * 16 = 1.12 gives frame 1.
        const TwoHandView::GlintCell again =
            TwoHandView::glint_cell(glint, sword, row, start + c.period + 0.07);
        ASSERT_TRUE(again.found);
        EXPECT_EQ(again.frame, 1);
        // The glint stays between 0.45 and 0.95 of the 56 pixel blade measured from the grip, here
        // x 89.2 to 117.2.
        EXPECT_GE(again.at.x, 64.0f + 0.45f * 56.0f - 1e-3f);
        EXPECT_LE(again.at.x, 64.0f + 0.95f * 56.0f + 1e-3f);
    }
    // A row without a tip has no blade to place a glint on, and an empty glint entry has no
    // frames. Both answer as not found.
    EXPECT_FALSE(TwoHandView::glint_cell(glint, Dict{}, Dict{{"grip", List{1, 1}}}, 0.0).found);
    EXPECT_FALSE(TwoHandView::glint_cell(Dict{}, Dict{}, row, 0.0).found);
    const Color c = TwoHandView::glint_colour(Dict{{"slash_color", "#000000"}});
    // Black is first lifted to 0.45 and then brightened by 1.6, giving 0.72. Text that is no
    // colour counts as white and gives 1.6, so channels can exceed 1.
    EXPECT_NEAR(c.r, 0.45 * 1.6, 1e-6);
    EXPECT_NEAR(TwoHandView::glint_colour(Dict{{"slash_color", "nonsense"}}).g, 1.6, 1e-6);
}

TEST(TwoHandDrawing, TheSwordBehindTakesTheHandleDiscAndNoGlint) {
    PdStage stage([](PackFolder &f) {
        // Only the idle frames put the sword behind the body. The run frames keep it in front, so
        // one stage shows both orders.
        Dict doc = manifest("male_base", "male");
        for (auto &clip : json::rec_mut(doc, "clips"))
            for (Value &fr : json::list_mut(clip.value().as_object(), "frames"))
                fr.as_object()["swordBehind"] = clip.key() == "idle";
        put_json(f, paperdoll_look::MALE_BASE, doc);
    });
    Leaf &v = stage.v();
    // The baseline hero has no action, and the figure standing still uses the idle clip.
    stage.draw_hero();
    ASSERT_TRUE(v.two_hand_witness().drawn);
    EXPECT_TRUE(v.pd_witness().behind);
    EXPECT_GT(v.pd_witness().handle_rows, 0);
    EXPECT_EQ(v.pd_witness().fist_rows, 0);
    EXPECT_FALSE(v.pd_witness().glint);
    // The bare-hands sword: the common one of the catalogue.
    EXPECT_EQ(v.pd_witness().sword, "common_blade");

    BattleSnapshot s = PdStage::hero_fight();
    s.hero.action = "move";
    v.set_snapshot(s);
    stage.draw_hero();
    EXPECT_FALSE(v.pd_witness().behind);
    EXPECT_EQ(v.pd_witness().angle_key, "run");
    // Thirteen rows fit a disc that reaches six pixels above and six below its centre row.
    EXPECT_EQ(v.pd_witness().fist_rows, 13);
    EXPECT_EQ(v.pd_witness().handle_rows, 0);
}

TEST(TwoHandDrawing, TheHeroFrameRecordsAndFlashes) {
    PdStage stage;
    Leaf &v = stage.v();
    // The timer is planted directly, so the figure is drawn as hurt without a hit having to be
    // played.
    v._hurt_timers["hero"] = 0.1;
    const view_probe::Painted p = stage.draw_hero();
    bool flashed = false;
    // A red factor above 1.2 brightens the texture beyond its own colours, which an ordinary draw
    // does not need.
    for (const auto &call : p.calls)
        flashed |= call.kind == DrawKind::Texture && call.color.r > 1.2f;
    EXPECT_TRUE(flashed);
    const TwoHandView::Witness &w = v.two_hand_witness();
    EXPECT_DOUBLE_EQ(w.body_scale, 0.5);
    EXPECT_EQ(w.foot, FOOT);
    // The idle frame 0's right hand (150, 120) from its foot (128, 240), at half scale.
    EXPECT_EQ(w.right_hand_local, Vec2(11.0f, -60.0f));
    // The point where a skill attaches to the weapon is the foot plus the same scaled hand offset,
    // so effects stay on the drawn hand.
    EXPECT_EQ(v._skill_weapon_position(FOOT), FOOT + Vec2(11.0f, -60.0f));
    EXPECT_EQ(v._combo3_foreground_frame(), -1);
    EXPECT_DOUBLE_EQ(json::num(v.attachment_witness(), "scale"), 0.5);
}

TEST(TwoHandPreview, TheFirstReadyFrameWithTheBareHandsSword) {
    PdStage stage;
    Leaf &v = stage.v();
    SnapshotHero identity;
    identity.gender = "male";
    identity.weapon_type = "sword";
    const AppearanceRecord r = v.appearance_preview_data(identity);
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.actor, "pd_male_base");
    EXPECT_EQ(r.action, "ready_hold");
    EXPECT_EQ(r.pivot, Vec2(128, 240));
    // The right hand (150, 120) less the pivot (128, 240). The preview keeps image pixels, so this
    // is twice the offset seen in the battle drawing.
    EXPECT_EQ(r.socket, Vec2(22, -120));
    EXPECT_EQ(r.region, Rect2(0, 0, 256, 256));
    ASSERT_TRUE(r.weapon);
    EXPECT_EQ(r.weapon.family, "sword");
    EXPECT_DOUBLE_EQ(r.weapon.side, 128.0);
    EXPECT_EQ(r.weapon.grip, Vec2(64, 64));
    // Without a female model the lower layers answer.
    identity.gender = "female";
    EXPECT_NE(v.appearance_preview_data(identity).actor, "pd_male_base");
}

TEST(PaperdollDiscs, OnlyTheDiscsPixelsSurvive) {
    // The image is one solid colour, so any pixel that changes has been changed by the mask.
    Image img(32, 32, Color(1, 0, 0, 1));
    const Image fist = paperdoll_discs::fist_mask(img, {16, 16});
    EXPECT_EQ(fist.width(), 32);
    EXPECT_EQ(fist.get_pixel(16, 16), Color(1, 0, 0, 1));
    // Six pixels along the row are still inside. Five across and five down are about 7.07 away and
    // fall outside, which shows a round mask and not a square one.
    EXPECT_EQ(fist.get_pixel(16 + 6, 16), Color(1, 0, 0, 1));
    EXPECT_EQ(fist.get_pixel(16 + 5, 16 + 5).a, 0.0f);
    // The centre is the image's corner, so most of the disc lies outside the image and must be
    // clipped. The point (10, 10) is about 14.1 away and kept, while (12, 12) is about 17.0 away
    // and cleared.
    const Image handle = paperdoll_discs::handle_mask(img, {0, 0});
    EXPECT_EQ(handle.get_pixel(10, 10), Color(1, 0, 0, 1));
    EXPECT_EQ(handle.get_pixel(12, 12).a, 0.0f);
    EXPECT_TRUE(paperdoll_discs::disc_mask(Image(), {0, 0}, 3).empty());
}

// The shipped manifests against the packaged root artgen drew: both bases validate, every image
// they name is there, and the garbs fall back to nothing broken.
TEST(TwoHandShipped, BothBaseManifestsValidateWithTheirArt) {
    PackFileSystem pack(DRAVIK_PACK_DIR);
    ManualClock clock;
    ResourceCache cache(pack, clock);
    Tree tree;
    FixedPlatform platform;
    tree.set_platform(&platform);
    // Only the cache is offered as a service, without the loading table that PdStage attaches.
    tree.set_service<ResourceCache>(&cache);
    Leaf *v = tree.root().make_child<Leaf>();
    atlas_test::hand_paperdoll_documents(*v, pack);
    v->set_size({320, 200});
    for (const char *path :
         {paperdoll_look::MALE_BASE, paperdoll_look::FEMALE_BASE, "data/combat/paperdoll/hero_pd_4.json",
          "data/combat/paperdoll/hero_pd_f4.json"}) {
        SCOPED_TRACE(path);
        const std::optional<std::string> text = pack.read_text(path);
        ASSERT_TRUE(text);
        const json::Parsed parsed = json::parse_object(*text);
        ASSERT_TRUE(parsed.ok());
        const Dict &doc = parsed.value.get_object();
        // The file is checked once directly and once through the model cache below, so both the
        // rules and the loading path are covered.
        EXPECT_TRUE(v->validate_two_hand(as_candidate(doc)).empty());
        const TwoHandView::Entry *entry = v->_pd_model(path);
        ASSERT_NE(entry, nullptr);
        EXPECT_DOUBLE_EQ(entry->model.body_height_world, 56.0);
        for (const auto &clip : entry->model.clips)
            for (const TwoHandView::Frame &f : clip.second.frames) {
                // The fixture manifests leave the hand mask out, but each shipped frame must name
                // one that exists.
                EXPECT_TRUE(pack.exists(f.body_png)) << f.body_png;
                EXPECT_TRUE(pack.exists(f.near_hand_mask)) << f.near_hand_mask;
            }
        for (const auto &kv : json::rec(doc, "effects")) {
            EXPECT_TRUE(pack.exists(json::text(kv.value().as_object(), "texture")));
            EXPECT_TRUE(pack.exists(json::text(kv.value().as_object(), "metadata")));
        }
    }
    // The shipped male sword hero is drawn by this layer, with a ready sword.
    BattleSnapshot s = PdStage::hero_fight();
    v->set_snapshot(s);
    EXPECT_TRUE(v->_uses_two_hand(v->snapshot().hero));
    EXPECT_FALSE(v->_pd_sword_of(v->snapshot().hero).empty());
    // The tree holds the cache by pointer only, so the registration is taken back before the
    // locals are destroyed.
    tree.set_service<ResourceCache>(nullptr);
}

// An authored swing rig plays only for a baked figure whose held blade has greatsword art; its
// phases follow the rig timeline and its follow-through outlives the simulation's action.
TEST(TwoHandMotion, TheSwingRigFollowsItsTimeline) {
    // The inner lambda copies the flag, because it is returned and runs after this call has ended.
    auto rig_pack = [](bool art) {
        return [art](PackFolder &f) {
            Dict doc = manifest("male_base", "male");
            // The hilt's x is 10 for rest, 20 for raise, 30 for strike and 40 for follow, so a
            // single number tells which phase a sample is in.
            auto phase = [](const char *clip, int frame, int x) {
                return Dict{{"body", List{clip, frame}}, {"hilt", List{x, 100}}};
            };
            doc["swing_rig"] = Dict{{"rest", phase("ready", 0, 10)},
                                    {"types", Dict{{"combo1", Dict{{"raise", phase("combo1", 1, 20)},
                                                                   {"strike", phase("combo1", 4, 30)},
                                                                   {"follow", phase("combo1", 6, 40)}}}}}};
            put_json(f, paperdoll_look::MALE_BASE, doc);
            put_json(
                f, TwoHandView::GREATSWORD_ART,
                Dict{{"weapons", art ? Dict{{"weapon_common_g1", Dict{{"texture", "x.png"}}}} : Dict{}}});
        };
    };
    {
        // The rig is in the manifest here but the art file lists no weapon, so the attack is
        // sampled without the rig.
        PdStage stage(rig_pack(false));
        Leaf &v = stage.v();
        BattleSnapshot s = PdStage::hero_fight();
        s.hero.normal_action = action("a1", 0.05, 0.5, false, 3);
        v.set_snapshot(s);
        EXPECT_FALSE(v._two_hand_sample(v.snapshot().hero).rig);
    }
    PdStage stage(rig_pack(true));
    Leaf &v = stage.v();
    BattleSnapshot s = PdStage::hero_fight();
    struct Case {
        double age;
        float hilt;
        const char *action;
    };
    // d 0.5, contact 0.4: raise to 0.12 (the rest pose for its first eased 0.3), hold to 0.13,
    // strike to 0.2, follow to 0.3, return to 0.44; combo 3 has no rig of its own and takes combo1's.
    for (const Case &c : {Case{0.0, 10, "attack"}, Case{0.06, 20, "attack"}, Case{0.125, 20, "attack"},
                          Case{0.15, 30, "attack"}, Case{0.25, 40, "attack"}}) {
        SCOPED_TRACE(c.age);
        // The flag turns true at 0.2 s, the contact moment, so that the simulation and the rig's
        // timeline agree. The combo index 3 has no rig entry of its own.
        s.hero.normal_action = action("a1", c.age, 0.5, c.age >= 0.2, 3);
        v.set_snapshot(s);
        const TwoHandView::Sample sample = v._two_hand_sample(v.snapshot().hero);
        ASSERT_TRUE(sample.rig);
        EXPECT_EQ(sample.pose.grip.x, c.hilt);
        EXPECT_EQ(sample.action, c.action);
        EXPECT_EQ(sample.contact_fired, c.age >= 0.2);
    }
    // The action ends at 0.25 s: the return plays on the layer clock, then the rig lets go.
    s.hero.normal_action = Dict{};
    v.set_snapshot(s);
    // The last sample was at 0.25 s, so this step reaches 0.40, inside the return phase between
    // 0.3 and 0.44, and the hilt is back at its rest position of 10.
    v._frame(0.15);
    TwoHandView::Sample after = v._two_hand_sample(v.snapshot().hero);
    ASSERT_TRUE(after.rig);
    EXPECT_EQ(after.action, "recover");
    EXPECT_EQ(after.pose.grip.x, 10.0f);
    // The clock reaches 0.50, past the timeline's end at 0.44, and the ordinary clips take over
    // again.
    v._frame(0.1);
    EXPECT_FALSE(v._two_hand_sample(v.snapshot().hero).rig);
}
