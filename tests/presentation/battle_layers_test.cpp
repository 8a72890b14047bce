// Three battle layers over fixture packs: their documents (each broken field named by file, row and
// field, and only that layer off), the sealstrike's frames and readiness, the region ambience's
// rows, clock and regions, and the spirit pets that follow the slotted spirits and lunge when their
// spirit strikes.

#include "packed_fight.h"

#include "combat/combat_events.h"
#include "presentation/battle_layer_documents.h"

#include <gtest/gtest.h>

#include <functional>

using namespace atlas_test;
namespace docs = battle_layer_documents;

namespace {

constexpr const char *SHEET = "assets/presentation/skill_fx/seal_fixture.png";
constexpr const char *SHEET_LOW = "assets/presentation/skill_fx/seal_fixture_low.png";
constexpr const char *SPORES = "assets/presentation/ambient/spores_fixture.png";
constexpr Color SEAL = Color::bytes(0xf0, 0xc0, 0x40);
constexpr Color SEAL_LOW = Color::bytes(0x40, 0x80, 0xf0);
constexpr Color SPORE = Color::bytes(0x80, 0xff, 0x80);

// Eight cells of 64 in three columns take three rows, hence the 192 by 192 sheets that Scene
// writes by default. The edits in the tests start from this document, which reads without faults.
Dict seal_doc() {
    return Dict{
        {"enabled", true}, {"cell", numbers({64, 64})}, {"frames", 8}, {"columns", 3}, {"frame_ms", 50},
        {"sheet", SHEET},  {"sheet_low", SHEET_LOW}};
}

// Four frames of 8 by 8 make a strip of 32 by 8, the size of the sheet Scene writes. A test can
// pass another texture path to get a row whose sheet doesn't exist.
Dict spore_row(const char *texture = SPORES) {
    return Dict{{"texture", texture},
                {"cell", numbers({8, 8})},
                {"frames", 4},
                {"fps", 10},
                {"y", 60},
                {"spacing", 40},
                {"drift", 10},
                {"alpha", 0.5}};
}

// Only region_02 has rows, so region_01 serves the tests as the region without ambience.
Dict ambient_doc(List rows = List{spore_row()}) {
    return Dict{{"enabled", true}, {"regions", Dict{{"region_02", std::move(rows)}}}};
}

// There is one offset for each of the three slots, measured from the hero's foot, with negative y
// upward. The lunge of 12 units in 0.2 s is what the strike test times its frames by.
Dict pets_doc() {
    return Dict{{"enabled", true},
                {"size", 16},
                {"offsets", List{numbers({-20, -30}), numbers({-34, -20}), numbers({-8, -46})}},
                {"bob", Dict{{"height", 2}, {"seconds", 1.0}}},
                {"lunge", Dict{{"distance", 12}, {"seconds", 0.2}}}};
}

std::string portrait(const std::string &id, int stage) {
    return "assets/presentation/spirits/" + id + "_e" + std::to_string(stage) + ".png";
}

// A saved bound lanterns record with these slots, each instance {uid: (id, stage)}.
Dict lanterns(List slots, Dict instances, int version = 2) {
    // Slots are read for pets in version 2. One test passes 1 and expects no pets from an
    // otherwise good record.
    return Dict{{"version", version},
                {"revision", 1},
                {"slots", std::move(slots)},
                {"instances", std::move(instances)}};
}

Dict instance(const char *id, int stage) {
    return Dict{{"id", id}, {"evolution_stage", stage}};
}

// A view over a pack holding the documents given, the sealstrike's two sheets, the spore sheet and
// two spirits' portraits, showing region_02 with one enemy.
struct Scene : PackedFight {
    // What a scene's pack holds. An empty optional leaves that document out of the pack, and a
    // sheet of zero width is not written, so tests can tell a missing file from a broken one.
    struct Setup {
        std::optional<Dict> seal = seal_doc();
        std::optional<Dict> ambient = ambient_doc();
        std::optional<Dict> pets = pets_doc();
        Vec2i sheet = {192, 192};
        Vec2i sheet_low = {192, 192};
        std::string region = "region_02";
    };
    Scene() : Scene(Setup{}) {}
    // The documents, images and combat state are all in place before the view opens, so a test has
    // to choose its setup first. Saved lanterns are different: tests set them on the open scene
    // and run a frame.
    explicit Scene(const Setup &s) {
        auto put = [&](const char *path, const std::optional<Dict> &doc) {
            if (doc)
                folder.put(path, json::print(Value(*doc)).text);
        };
        put(docs::SEALSTRIKE, s.seal);
        put(docs::REGION_AMBIENT, s.ambient);
        put(docs::SPIRIT_PETS, s.pets);
        // Only the width is tested, so {0, 0} means no file.
        if (s.sheet.x > 0)
            folder.put_image(SHEET, Image(s.sheet.x, s.sheet.y, SEAL));
        if (s.sheet_low.x > 0)
            folder.put_image(SHEET_LOW, Image(s.sheet_low.x, s.sheet_low.y, SEAL_LOW));
        folder.put_image(SPORES, Image(32, 8, SPORE));
        // These are the only portraits in the pack: lantern_ash at stages 0 and 1, and
        // lantern_moth at stage 2. Any other id or stage has no picture.
        folder.put_image(portrait("lantern_ash", 0), Image(20, 20, Color::bytes(0xff, 0x00, 0xff)));
        folder.put_image(portrait("lantern_ash", 1), Image(20, 20, Color::bytes(0x00, 0xff, 0xff)));
        folder.put_image(portrait("lantern_moth", 2), Image(20, 20, Color::bytes(0xff, 0xff, 0x00)));
        GameState &g = game();
        // The same stage as the snapshot gets below, so that game state and snapshot agree.
        g.combat().stage = 21;
        g.combat().elapsed = 2.0;
        BattleSnapshot first = fight({view_probe::foe("e1", 200.0)}, true);
        first.region_id = s.region;
        first.stage = 21;
        open(Vec2(320, 200), first);
        // A frame of no length updates the view without moving its clocks, so a test that then
        // advances the ambience by 0.05 finds it at exactly 0.05.
        view()._frame(0.0);
    }
    Skill19ContactFx &seal() { return view().sealstrike_fx; }
    RegionAmbientFx &ambient() { return view().region_ambient; }
    SpiritPetView &pets() { return view().spirit_pets; }
    // The result is in world units, the same as the pets' positions and offsets, and not in
    // pixels.
    Vec2 hero_foot() {
        return view()._render_position("hero", view()._hero_position(view().snapshot().hero));
    }
};

// Builds the event through the combat code's own function, so the view gets the same form of hit
// as in play. The plan uid tells one strike from another: a second hit with the same spirit and
// plan must not start a new lunge. std::get throws if the result is another kind of event.
HitEvent spirit_hit(const std::string &spirit, const std::string &plan, const std::string &target = "e1") {
    combat_events::SpiritCut cut;
    cut.amount = 5.0;
    cut.target_uid = target;
    cut.position = Point{200.0, 160.0};
    cut.element = "fire";
    cut.spirit_id = spirit;
    cut.plan_uid = plan;
    return std::get<HitEvent>(combat_events::spirit_hit(cut));
}

} // namespace

TEST(BattleLayerDocuments, EachBrokenFieldIsNamedByFileRowAndField) {
    using Edit = std::function<void(Dict &)>;
    // One edit to a good document and the first fault it must give. The edit runs on a fresh copy,
    // so faults can't carry over from row to row.
    struct Row {
        const char *name;
        const char *file;
        Edit edit;
        const char *fault; // "" when the document reads
    };
    // The sealstrike's frame count and frame time are accepted at one value each, which is why
    // their messages read "from 8 to 8" and "from 50 to 50". Fields of the other two documents
    // have real ranges.
    const Row rows[] = {
        {"the sealstrike as shipped reads", docs::SEALSTRIKE, [](Dict &) {}, ""},
        {"a sealstrike cell of another size", docs::SEALSTRIKE,
         [](Dict &d) {
             d["cell"] = numbers({32, 32});
         },
         "data/presentation/skill19_contact_v01.json cell: is not [64, 64]"},
        {"a sealstrike with nine frames", docs::SEALSTRIKE, [](Dict &d) { d["frames"] = 9; },
         "data/presentation/skill19_contact_v01.json frames: is not a number from 8 to 8"},
        {"a sealstrike frame time as text", docs::SEALSTRIKE, [](Dict &d) { d["frame_ms"] = "50"; },
         "data/presentation/skill19_contact_v01.json frame_ms: is not a number from 50 to 50"},
        {"a low sheet outside the root", docs::SEALSTRIKE, [](Dict &d) { d["sheet_low"] = "../low.png"; },
         "data/presentation/skill19_contact_v01.json sheet_low: is not a path inside the packaged root"},
        {"no sheet", docs::SEALSTRIKE, [](Dict &d) { d.erase("sheet"); },
         "data/presentation/skill19_contact_v01.json sheet: is missing"},
        {"enabled as text", docs::SEALSTRIKE, [](Dict &d) { d["enabled"] = "yes"; },
         "data/presentation/skill19_contact_v01.json enabled: is not true or false"},
        {"the ambience reads", docs::REGION_AMBIENT, [](Dict &) {}, ""},
        {"a row's alpha above 1", docs::REGION_AMBIENT,
         [](Dict &d) { json::rec_mut(d, "regions")["region_02"].get_array()[0].get_object()["alpha"] = 2; },
         "data/presentation/region_ambient_v1.json region_02[0] alpha: is not a number from 0 to 1"},
        {"a row without frames", docs::REGION_AMBIENT,
         [](Dict &d) {
             // Rows are named by region and index from zero, so the only row of region_02 is
             // region_02[0].
             json::rec_mut(d, "regions")["region_02"].get_array()[0].get_object().erase("frames");
         },
         "data/presentation/region_ambient_v1.json region_02[0] frames: is missing"},
        {"a row that is no record", docs::REGION_AMBIENT,
         [](Dict &d) { json::rec_mut(d, "regions")["region_02"].get_array().push_back(3); },
         "data/presentation/region_ambient_v1.json region_02[1]: is not a record"},
        {"a region that is no list", docs::REGION_AMBIENT,
         [](Dict &d) { json::rec_mut(d, "regions")["region_03"] = 1; },
         "data/presentation/region_ambient_v1.json region_03: is not a list of rows"},
        {"the pets read", docs::SPIRIT_PETS, [](Dict &) {}, ""},
        {"two offsets", docs::SPIRIT_PETS,
         [](Dict &d) {
             // Both pairs are well formed, so it is their number that is refused: each slot needs
             // its own offset.
             d["offsets"] = List{numbers({0, 0}), numbers({1, 1})};
         },
         "data/presentation/spirit_pet_view_v1.json offsets: is not a list of three pairs"},
        {"an offset of three numbers", docs::SPIRIT_PETS,
         [](Dict &d) {
             // The index in the message counts from zero, so this is the second offset.
             d["offsets"].get_array()[1] = numbers({1, 2, 3});
         },
         "data/presentation/spirit_pet_view_v1.json offsets[1]: is not a pair of numbers from -400 to 400"},
        {"a bob without seconds", docs::SPIRIT_PETS,
         [](Dict &d) { json::rec_mut(d, "bob").erase("seconds"); },
         "data/presentation/spirit_pet_view_v1.json bob seconds: is missing"},
        {"a lunge of no time", docs::SPIRIT_PETS, [](Dict &d) { json::rec_mut(d, "lunge")["seconds"] = 0; },
         "data/presentation/spirit_pet_view_v1.json lunge seconds: is not a number from 0.01 to 10"},
        {"a size of 0", docs::SPIRIT_PETS, [](Dict &d) { d["size"] = 0; },
         "data/presentation/spirit_pet_view_v1.json size: is not a number from 1 to 200"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Held as a string so that the comparisons below compare text and not the addresses of two
        // literals.
        const std::string file = row.file;
        Dict doc = file == docs::SEALSTRIKE       ? seal_doc()
                   : file == docs::REGION_AMBIENT ? ambient_doc()
                                                  : pets_doc();
        row.edit(doc);
        std::vector<docs::Fault> faults;
        bool read = false;
        if (file == docs::SEALSTRIKE)
            read = docs::read_sealstrike(doc, faults).has_value();
        else if (file == docs::REGION_AMBIENT)
            read = docs::read_region_ambient(doc, faults).has_value();
        else
            read = docs::read_spirit_pets(doc, faults).has_value();
        const std::string want = row.fault;
        // An empty fault text stands for a document that must read; any other text means that the
        // reader must return nothing.
        EXPECT_EQ(read, want.empty());
        if (want.empty()) {
            EXPECT_TRUE(faults.empty());
        } else {
            ASSERT_FALSE(faults.empty());
            // Only the first fault is compared, so a reader may report more after it, but their
            // order matters.
            EXPECT_EQ(docs::describe(row.file, faults.front()), want);
        }
    }
}

TEST(BattleLayerDocuments, ASwitchedOffDocumentReadsAsNoneWithoutFaults) {
    // The list is shared and never cleared, so the one check at the end covers all three readers.
    std::vector<docs::Fault> faults;
    Dict off = seal_doc();
    off["enabled"] = false;
    EXPECT_FALSE(docs::read_sealstrike(off, faults));
    off = ambient_doc();
    off["enabled"] = false;
    EXPECT_FALSE(docs::read_region_ambient(off, faults));
    off = pets_doc();
    off["enabled"] = false;
    EXPECT_FALSE(docs::read_spirit_pets(off, faults));
    EXPECT_TRUE(faults.empty());
}

TEST(BattleLayerDocuments, ABrokenDocumentTurnsOnlyItsOwnLayerOff) {
    Scene::Setup setup;
    // Only this document loses a field. The other two stay whole, which makes their layers the
    // control.
    setup.seal->erase("frames");
    Scene scene(setup);
    EXPECT_FALSE(scene.seal().ready);
    EXPECT_TRUE(scene.ambient().active("region_02"));
    EXPECT_TRUE(scene.pets().ready());
}

TEST(Sealstrike, FrameAndVisibilityFollowTheAge) {
    Scene scene;
    ASSERT_TRUE(scene.seal().ready);
    struct Row {
        double age;
        int frame;
        bool visible;
    };
    // The frame is the age divided by 0.05 s, rounded down and kept within 0 to 8: 0.17 gives 3, a
    // negative age gives 0 and 2.0 gives 8. The pairs 0.049 and 0.05, and 0.349 and 0.35, stand on
    // either side of a change. Frames 7 and 8 count as not visible.
    const Row rows[] = {{-1.0, 0, true},  {0.0, 0, true},  {0.049, 0, true},
                        {0.05, 1, true},  {0.17, 3, true}, {0.349, 6, true},
                        {0.35, 7, false}, {0.4, 8, false}, {2.0, 8, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.age);
        // Timing and placing must not depend on which sheet is used; only the texture changes.
        for (bool low : {false, true}) {
            Skill19ContactFx::Painted painted;
            const view_probe::Painted calls = scene.view().paint(
                [&] { painted = scene.seal().paint(scene.view(), row.age, low, Vec2(100, 80)); });
            EXPECT_EQ(painted.frame, row.frame);
            EXPECT_EQ(painted.visible, row.visible);
            // A texture call is expected for the rows that are not visible too, so the flag
            // doesn't mean that drawing was skipped.
            const RecordingBackend::Call *drawn = calls.first(DrawKind::Texture);
            ASSERT_TRUE(drawn);
            EXPECT_EQ(drawn->texture_id, scene.seal().sheet(low)->id());
            // Half a cell is 32, so the point (100, 80) puts the corner at (68, 48).
            EXPECT_EQ(drawn->rect, Rect2(68, 48, 64, 64)) << "centred on the point";
            // Cells run left to right in three columns: frame 7 is column 1 of row 2 and starts at
            // (64, 128).
            EXPECT_EQ(drawn->source,
                      Rect2(64.0f * float(row.frame % 3), 64.0f * float(row.frame / 3), 64, 64));
        }
    }
}

TEST(Sealstrike, NotReadyWithoutBothSheetsAtTheirSize) {
    struct Row {
        const char *name;
        std::function<void(Scene::Setup &)> edit;
        bool ready;
    };
    const Row rows[] = {
        {"both sheets at 192", [](Scene::Setup &) {}, true},
        {"no document", [](Scene::Setup &s) { s.seal.reset(); }, false},
        {"switched off", [](Scene::Setup &s) { (*s.seal)["enabled"] = false; }, false},
        {"no low sheet",
         [](Scene::Setup &s) {
             s.sheet_low = {0, 0};
         },
         false},
        {"no sheet",
         [](Scene::Setup &s) {
             s.sheet = {0, 0};
         },
         false},
        {"a sheet of 128",
         [](Scene::Setup &s) {
             // At 64 a cell this has only two columns and two rows, too few for eight frames in
             // three columns.
             s.sheet = {128, 128};
         },
         false},
        {"a low sheet one row short",
         [](Scene::Setup &s) {
             // The width is right, but two rows of three hold only six cells. Checking the width
             // alone would let this through.
             s.sheet_low = {192, 128};
         },
         false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Scene::Setup setup;
        row.edit(setup);
        Scene scene(setup);
        EXPECT_EQ(scene.seal().ready, row.ready);
        // The same cast goes to each scene. A layer that isn't ready must not swallow it: one
        // effect still starts, and only its binding to the sealstrike differs.
        SkillEvent cast;
        cast.id = "skill_19";
        cast.skill_action_uid = "seal-1";
        cast.target_uid = "e1";
        cast.targets = {view_probe::foe("e1", 200.0).enemy};
        scene.view().play_skill(cast);
        ASSERT_EQ(scene.view().spell_effects().size(), 1u) << "the base cue runs either way";
        EXPECT_EQ(scene.view().spell_effects()[0].sealstrike_bound, row.ready);
    }
}

TEST(RegionAmbience, RowsTileTheVisibleWorldAndDrift) {
    // The row is filled in directly, without a document or a sheet, because lay works from these
    // numbers alone.
    docs::AmbientRow row;
    row.cell = Vec2(8, 8);
    row.frames = 4;
    row.fps = 10;
    row.y = 60;
    row.spacing = 40;
    row.drift = 10;
    struct Case {
        const char *name;
        // The age in seconds, the left and right ends of the visible world, and the shift of the
        // ground line that is added to the row's y.
        double age, left, right, lane;
        std::vector<float> xs;
        // The first sprite's frame before it is wrapped into the four frames, so it may be
        // negative or far above 3.
        int first_frame;
    };
    // Sprites stand at whole multiples of the spacing plus drift times age, from the first that
    // still reaches into view to the right end, which is included. At 3.625 s the drift is 36.25,
    // so number -1 stands at -3.75 and, being 8 wide, still shows. Its frame is 36 steps of the
    // clock minus 1, so 35, which wraps to 3.
    const Case cases[] = {
        {"at rest over the fixed world", 0.0, 0, 320, 0, {0, 40, 80, 120, 160, 200, 240, 280, 320}, 0},
        {"drifted half a spacing", 2.0, 0, 320, 0, {20, 60, 100, 140, 180, 220, 260, 300}, 20},
        {"a sprite half out on the left still shows", 3.625, 0, 100, 0, {-3.75f, 36.25f, 76.25f}, 35},
        {"a wider world lays more",
         0.0,
         -40,
         360,
         0,
         {-40, 0, 40, 80, 120, 160, 200, 240, 280, 320, 360},
         -1},
        {"the ground line moves the row", 0.0, 0, 40, 12, {0, 40}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<RegionAmbientFx::Sprite> sprites =
            RegionAmbientFx::lay(row, c.age, c.left, c.right, c.lane);
        std::vector<float> xs;
        for (const auto &s : sprites) {
            xs.push_back(s.dest.position.x);
            // With the ground line at 12, the row at 60 is drawn at 72.
            EXPECT_EQ(s.dest.position.y, float(60 + c.lane));
            EXPECT_EQ(s.dest.size, Vec2(8, 8));
        }
        EXPECT_EQ(xs, c.xs);
        ASSERT_GE(sprites.size(), 2u);
        // In C++ the remainder keeps the sign, so -1 % 4 is -1. Adding 4 and taking the remainder
        // again gives 3.
        EXPECT_EQ(sprites[0].frame, ((c.first_frame % 4) + 4) % 4);
        EXPECT_NE(sprites[0].frame, sprites[1].frame) << "neighbours are out of step";
    }
    // A spacing of 1 over 4000 units would need thousands of sprites. The cap bounds what a dense
    // row can cost in one draw.
    row.spacing = 1;
    EXPECT_EQ(RegionAmbientFx::lay(row, 0, 0, 4000, 0).size(), size_t(RegionAmbientFx::MAX_SPRITES_PER_ROW));
}

TEST(RegionAmbience, TheClockCountsAtMostATenthPerStep) {
    struct Row {
        double delta;
        double age;
    };
    // A step longer than 0.1 counts as 0.1, so a long pause doesn't make the rows jump. Negative
    // and NaN steps count as nothing, and so does infinity, which is not cut to 0.1. A NaN let in
    // once would spoil every later age.
    const Row rows[] = {
        {0.05, 0.05}, {0.1, 0.1},  {0.25, 0.1},         {5.0, 0.1},
        {0.0, 0.0},   {-1.0, 0.0}, {std::nan(""), 0.0}, {std::numeric_limits<double>::infinity(), 0.0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.delta);
        RegionAmbientFx fx;
        fx.advance(row.delta);
        EXPECT_DOUBLE_EQ(fx.age(), row.age);
    }
    // The limit applies to each step and not to the total, so three long steps add up to 0.3. The
    // comparison has a tolerance because 0.1 has no exact binary form.
    RegionAmbientFx fx;
    for (int i = 0; i < 3; ++i)
        fx.advance(1.0);
    EXPECT_NEAR(fx.age(), 0.3, 1e-12);
}

TEST(RegionAmbience, ActiveOnlyWhereARowsSheetLoaded) {
    struct Row {
        const char *name;
        std::function<void(Scene::Setup &)> edit;
        // What is expected of region_02 and then of region_01, in that order.
        bool second, first;
    };
    const Row rows[] = {
        {"the mire's rows", [](Scene::Setup &) {}, true, false},
        {"no document", [](Scene::Setup &s) { s.ambient.reset(); }, false, false},
        {"switched off", [](Scene::Setup &s) { (*s.ambient)["enabled"] = false; }, false, false},
        {"a row whose sheet is missing",
         [](Scene::Setup &s) {
             s.ambient = ambient_doc(List{spore_row("assets/presentation/ambient/none.png")});
         },
         false, false},
        {"a sheet that is not cell x frames",
         [](Scene::Setup &s) {
             Dict row = spore_row();
             // Three frames of 8 need a strip 24 wide, but the sheet is 32 wide. The sheet exists
             // and is still refused.
             row["frames"] = 3;
             s.ambient = ambient_doc(List{row});
         },
         false, false},
        {"one good row of two is enough",
         [](Scene::Setup &s) {
             // The bad row comes first, so loading must go on past it to reach the good one.
             s.ambient = ambient_doc(List{spore_row("assets/presentation/ambient/none.png"), spore_row()});
         },
         true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Scene::Setup setup;
        row.edit(setup);
        Scene scene(setup);
        EXPECT_EQ(scene.ambient().active("region_02"), row.second);
        EXPECT_EQ(scene.ambient().active("region_01"), row.first);
        const view_probe::Painted calls =
            scene.view().paint([&] { scene.ambient().draw(scene.view(), "region_01"); });
        EXPECT_EQ(calls.count(DrawKind::Texture), 0) << "another region draws nothing";
    }
}

TEST(RegionAmbience, TheDrawPassLaysEveryRowAcrossTheView) {
    Scene scene;
    // The scene opened with a frame of no length, so the age is now 0.05, the value given to lay
    // below.
    scene.ambient().advance(0.05);
    const view_probe::Painted calls =
        scene.view().paint([&] { scene.ambient().draw(scene.view(), "region_02"); });
    const double width = scene.view().size().x / scene.view().scale();
    // The expected places come from the same function that the case table above checks with fixed
    // numbers, so this test is about the draw pass handing over the right age, width and ground
    // line.
    const auto want = RegionAmbientFx::lay(scene.ambient().rows("region_02")->front().doc, 0.05, 0.0, width,
                                           scene.view().lane_offset());
    ASSERT_EQ(calls.count(DrawKind::Texture), int(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
        // The calls are indexed from the start, so the layer must draw its sprites in the order of
        // lay, with nothing ahead of them.
        EXPECT_EQ(calls.calls[i].rect, want[i].dest);
        EXPECT_EQ(calls.calls[i].source, Rect2(8.0f * float(want[i].frame), 0, 8, 8));
        EXPECT_NEAR(calls.calls[i].color.a, 0.5f, 1e-3);
    }
}

TEST(SpiritPets, OnePetPerSlottedSpiritWithAPortrait) {
    struct Row {
        const char *name;
        Dict saved;
        std::vector<std::string> pets; // "slot id picture"
    };
    // A pet keeps the number of its slot when another slot gives none. In the first row the spirit
    // in slot 1 has no portrait, and the moth is still slot 2, which keeps it at its own offset.
    const Row rows[] = {
        {"three slots, one without a portrait",
         lanterns(List{"a", "b", "c"}, Dict{{"a", instance("lantern_ash", 1)},
                                            {"b", instance("lantern_none", 0)},
                                            {"c", instance("lantern_moth", 2)}}),
         {"0 lantern_ash " + portrait("lantern_ash", 1), "2 lantern_moth " + portrait("lantern_moth", 2)}},
        {"an empty slot keeps the others in theirs",
         lanterns(List{"", "a", ""}, Dict{{"a", instance("lantern_ash", 0)}}),
         {"1 lantern_ash " + portrait("lantern_ash", 0)}},
        {"a slot naming no instance", lanterns(List{"x", "", ""}, Dict{}), {}},
        {"the old form has no slots",
         lanterns(List{"a", "", ""}, Dict{{"a", instance("lantern_ash", 0)}}, 1),
         {}},
        {"no record", Dict{}, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Scene scene;
        // The empty record isn't stored, so that row runs on a game state that was given no
        // lanterns at all.
        if (!row.saved.empty())
            scene.game().state()["bound_lanterns"] = row.saved;
        // The pets are taken from the saved record during a frame, so the record has to be set
        // before this call.
        scene.view()._frame(1.0 / 30.0);
        std::vector<std::string> got;
        for (const SpiritPetView::Pet &pet : scene.pets().pets()) {
            got.push_back(std::to_string(pet.slot) + " " + pet.id + " " + pet.picture);
            EXPECT_TRUE(pet.texture);
        }
        EXPECT_EQ(got, row.pets);
        const view_probe::Painted calls = scene.view().paint([&] { scene.pets().paint(scene.view()); });
        EXPECT_EQ(calls.count(DrawKind::Texture), int(row.pets.size()));
    }
}

TEST(SpiritPets, PetsFollowTheHeroAndTakeANewPortraitWhenTheSpiritEvolves) {
    Scene scene;
    scene.game().state()["bound_lanterns"] =
        lanterns(List{"a", "", ""}, Dict{{"a", instance("lantern_ash", 0)}});
    scene.view()._frame(1.0 / 30.0);
    ASSERT_EQ(scene.pets().pets().size(), 1u);
    // The offset is that of slot 0. The comparison is exact, so a new pet must not glide in from
    // some other place.
    EXPECT_EQ(scene.pets().pets()[0].position, scene.hero_foot() + Vec2(-20, -30)) << "placed at once";
    // Another stage of the same spirit is another picture.
    json::rec_mut(json::rec_mut(json::rec_mut(scene.game().state(), "bound_lanterns"), "instances"),
                  "a")["evolution_stage"] = 1;
    // Only the stage in the saved record changed, so a plain frame has to notice it, without a new
    // snapshot or a reload.
    scene.view()._frame(1.0 / 30.0);
    ASSERT_EQ(scene.pets().pets().size(), 1u);
    EXPECT_EQ(scene.pets().pets()[0].picture, portrait("lantern_ash", 1));
    // With no documents there are no pets, whatever is slotted.
    Scene::Setup off;
    // The portraits stay in the pack, so it is the missing document alone that turns the layer
    // off.
    off.pets.reset();
    Scene without(off);
    without.game().state()["bound_lanterns"] =
        lanterns(List{"a", "", ""}, Dict{{"a", instance("lantern_ash", 0)}});
    without.view()._frame(1.0 / 30.0);
    EXPECT_FALSE(without.pets().ready());
    EXPECT_TRUE(without.pets().pets().empty());
}

TEST(SpiritPets, ASpiritsStrikeLungesItsPetOnceAndBriefly) {
    Scene scene;
    scene.game().state()["bound_lanterns"] = lanterns(
        List{"a", "b", ""}, Dict{{"a", instance("lantern_ash", 0)}, {"b", instance("lantern_moth", 2)}});
    scene.view()._frame(1.0 / 30.0);
    ASSERT_EQ(scene.pets().pets().size(), 2u);
    // The resting rectangle is kept from before any strike, as the mark the lunge is measured
    // against.
    const Rect2 rest = scene.pets().pet_rect(scene.pets().pets()[0]);
    struct Row {
        const char *name;
        HitEvent hit;
        bool ash_lunges;
    };
    // The hit names the ash spirit and differs from a real strike only in its origin, so the
    // origin alone must stop the lunge.
    HitEvent hero_hit = spirit_hit("lantern_ash", "p0");
    hero_hit.origin = HitEvent::Origin::Hero;
    // The rows run in order on one scene without a frame between them. The strike that starts the
    // ash pet's lunge must stay last, or the rows after it would find the pet already lunging.
    const Row rows[] = {
        {"the hero's own hit", hero_hit, false},
        {"another spirit's strike", spirit_hit("lantern_moth", "p1"), false},
        {"an unslotted spirit's strike", spirit_hit("lantern_wisp", "p2"), false},
        {"its spirit's strike", spirit_hit("lantern_ash", "p3"), true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        scene.view().show_hit(row.hit);
        // A negative age means that the pet is not lunging; a lunge starts at zero or above.
        EXPECT_EQ(scene.pets().pets()[0].lunge_age >= 0.0, row.ash_lunges);
    }
    EXPECT_GE(scene.pets().pets()[1].lunge_age, 0.0) << "the moth lunged for its own strike";
    // Halfway through, the pet is at its furthest, toward the enemy on the right.
    scene.view()._frame(0.1);
    // 0.1 s is half of the 0.2 s lunge, whose distance is 12. Asking for more than 8 leaves room
    // for the pet's other movement.
    const Rect2 mid = scene.pets().pet_rect(scene.pets().pets()[0]);
    EXPECT_GT(mid.position.x, rest.position.x + 8.0f);
    // With the 0.1 s already run, these two frames bring the total to 0.25 s. Going past 0.2 s
    // keeps the check off the exact end of the lunge.
    scene.view()._frame(0.1);
    scene.view()._frame(0.05);
    EXPECT_LT(scene.pets().pets()[0].lunge_age, 0.0) << "the lunge ended";
    // The same strike seen again does not lunge twice.
    scene.view().show_hit(spirit_hit("lantern_ash", "p3"));
    EXPECT_LT(scene.pets().pets()[0].lunge_age, 0.0);
    // A new plan uid is a new strike, so the pet lunges again. This lunge is still running when
    // the loop below starts, so the first clear has to stop both pets.
    scene.view().show_hit(spirit_hit("lantern_ash", "p4"));
    EXPECT_GE(scene.pets().pets()[0].lunge_age, 0.0);
    // Both ways of clearing must end the lunges and also empty the marks. The strike p5 is used in
    // both rounds.
    for (const auto &clear : {std::function<void()>([&] { scene.pets().clear_attempt(); }),
                              std::function<void()>([&] { scene.pets().clear_visuals(); })}) {
        scene.view().show_hit(spirit_hit("lantern_moth", "p5"));
        clear();
        for (const SpiritPetView::Pet &pet : scene.pets().pets())
            EXPECT_LT(pet.lunge_age, 0.0);
        EXPECT_TRUE(scene.pets().marks().empty());
    }
}
