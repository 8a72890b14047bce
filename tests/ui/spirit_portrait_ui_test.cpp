// Spirit portraits over a packaged root of the test's own: staged art by evolution stage, the fixed
// art of the lumen lantern, pet forms and their checks, the caches, the portrait's size in density
// units and `add`.

#include "ui/spirit_portrait_ui.h"

#include "base/clock.h"
#include "base/files.h"
#include "engine/image.h"
#include "engine/platform.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "spirits/bound_lanterns.h"
#include "ui/spirit_aura.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
namespace sp = spirit_portrait_ui;

// The stored stage is written only when one is given, so a record without it differs from one
// holding 0. Most rows leave it out and so test the stage worked out from rarity and awakening.
Dict spirit(std::string id, int64_t rarity, int64_t awakening, std::optional<int64_t> stored = std::nullopt) {
    Dict d{{"id", id}, {"rarity", rarity}, {"awakening", awakening}};
    if (stored)
        d["evolution_stage"] = *stored;
    return d;
}

// Member order matters here. The pack is opened on dir and the cache is built from pack and clock,
// so those come first. The tree holds plain pointers to platform and art; being declared last, it
// is destroyed before them.
struct Root {
    fs::path dir;
    PackFileSystem pack;
    ManualClock clock;
    ResourceCache art;
    FixedPlatform platform;
    Tree tree;
    // A stretch of 1.0 gives a 720 by 1280 screen and 2.0 gives 1440 by 2560, which is how the
    // size test changes the pixels behind one density unit.
    explicit Root(double stretch = 1.0) : dir(make_dir()), pack(dir.string()), art(pack, clock) {
        // Stages 6 and 7 are the only ones with a picture for lantern_ash, so a record at a lower
        // stage stands for one without art.
        picture("assets/presentation/spirits/lantern_ash_e6.png", 40, 40);
        picture("assets/presentation/spirits/lantern_ash_e7.png", 40, 40);
        picture(std::string(sp::FIXED_ART), 24, 24);
        // The sheet holds two 32-pixel squares side by side. The form tests mostly ask for the
        // right one, at x 32, so a region that ignored its rect would be noticed.
        picture("assets/presentation/spirit_pets/moth.png", 64, 32);
        platform.pixels = {int(720 * stretch), int(1280 * stretch)};
        tree.set_platform(&platform);
        tree.set_service<ResourceCache>(&art);
    }
    // This body runs before the members are destroyed, so the directory goes while pack and art
    // still exist.
    ~Root() { fs::remove_all(dir); }
    static fs::path make_dir() {
        // The process id keeps parallel test processes apart, and the counter keeps several roots
        // in one process apart.
        static int n = 0;
        const fs::path p = fs::temp_directory_path() /
                           ("dravik_spirit_ui_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
        // A process that ended early may have left a directory under the same id; its old pictures
        // must not count as this root's.
        fs::remove_all(p);
        fs::create_directories(p);
        return p;
    }
    void picture(const std::string &rel, int w, int h) {
        fs::create_directories((dir / rel).parent_path());
        // A fatal assertion needs a function returning void, and it leaves only this function:
        // after a failed save the constructor still goes on to the next picture.
        ASSERT_TRUE(Image(w, h, Color(0.2f, 0.6f, 0.9f, 1)).save_png((dir / rel).string()));
    }
};

// The one rect is wrapped in a list, so a fault in it is reported under rects[0].
Dict form(int64_t visual, std::string texture, List size, List first) {
    return Dict{{"visual_evolution_stage", visual},
                {"texture", std::move(texture)},
                {"atlas_size", std::move(size)},
                {"rects", List{std::move(first)}}};
}

sp::PetForms forms_of(Dict forms) {
    return sp::parse_pet_forms(Dict{{"enabled", true}, {"forms", std::move(forms)}});
}

TEST(SpiritPortraitUi, TheEvolutionStageFollowsRarityAndAwakening) {
    struct Row {
        int64_t rarity, awakening, stage;
    };
    // Awakening does not lift a low rarity: 1 with 30 stays at stage 0. At rarity 5 the stage
    // starts at 4, and awakening 12 and 17 both give 6. A negative awakening counts like 0, and a
    // rarity of 9 does not carry the stage past 7.
    const Row rows[] = {{1, 30, 0}, {4, 0, 3},  {5, 0, 4},  {5, 12, 6},
                        {5, 17, 6}, {5, 30, 7}, {5, -4, 4}, {9, 18, 7}};
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.rarity) + "/" + std::to_string(row.awakening));
        EXPECT_EQ(bound_lanterns::evolution_of(spirit("s", row.rarity, row.awakening)), row.stage);
    }
}

TEST(SpiritPortraitUi, StagedArtByStageAndTheLumenLanternsFixedArt) {
    Root r;
    struct Row {
        const char *what;
        Dict record;
        std::string path; // "" for none
    };
    const Row rows[] = {
        {"awakening 12: stage 6", spirit("lantern_ash", 5, 12),
         "assets/presentation/spirits/lantern_ash_e6.png"},
        {"awakening 30: stage 7", spirit("lantern_ash", 5, 30),
         "assets/presentation/spirits/lantern_ash_e7.png"},
        {"a stage without art", spirit("lantern_ash", 2, 0), ""},
        {"the lumen lantern at stage 0", spirit("lantern_lumen_01", 1, 0), std::string(sp::FIXED_ART)},
        {"the lumen lantern at stage 7", spirit("lantern_lumen_01", 5, 30), std::string(sp::FIXED_ART)},
        {"an id that names no file", spirit("../ash", 5, 12), ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const TextureRef staged = sp::stage_texture(r.art, row.record);
        // A null texture is read as an empty path, so a row without art compares normally instead
        // of dereferencing null.
        EXPECT_EQ(staged ? staged->path() : std::string(), row.path);
        // With no pet forms given, the frame has to come from the staged or fixed art, so it must
        // be present exactly when the path is.
        const TextureRegion framed = sp::frame(r.art, sp::PetForms{}, row.record);
        EXPECT_EQ(bool(framed), !row.path.empty());
    }
}

TEST(SpiritPortraitUi, APetFormsDocumentWithAFaultLeavesEveryFormOff) {
    const Dict good = form(2, "assets/presentation/spirit_pets/moth.png", List{64, 32}, List{0, 0, 32, 32});
    EXPECT_TRUE(forms_of(Dict{{"moth:e2", good}}).errors.empty());
    EXPECT_EQ(forms_of(Dict{{"moth:e2", good}}).forms.size(), 1u);
    EXPECT_TRUE(
        sp::parse_pet_forms(Dict{{"enabled", false}, {"forms", Dict{{"moth:e2", good}}}}).forms.empty());
    struct Row {
        const char *what;
        Dict doc;
        // Text looked for in the first error; null marks the row whose stage is spoilt inside the
        // loop.
        const char *names;
    };
    // Each row carries one fault. In the row outside the atlas, x 40 plus width 32 reaches 72,
    // past the atlas width of 64.
    const Row rows[] = {
        {"enabled is no truth value", Dict{{"enabled", "yes"}}, "spirit_pets_v1.json: enabled:"},
        {"forms is no record", Dict{{"enabled", true}, {"forms", List{}}}, "forms:"},
        {"an absolute texture",
         Dict{{"enabled", true},
              {"forms", Dict{{"m:e1", form(1, "/etc/moth.png", List{64, 32}, List{0, 0, 32, 32})}}}},
         "forms[m:e1].texture"},
        {"a texture out of the root",
         Dict{{"enabled", true},
              {"forms", Dict{{"m:e1", form(1, "assets/../../moth.png", List{64, 32}, List{0, 0, 32, 32})}}}},
         "forms[m:e1].texture"},
        {"a fractional stage",
         Dict{{"enabled", true},
              {"forms", Dict{{"m:e1", form(1, "a.png", List{64, 32}, List{0, 0, 32, 32})}}}},
         nullptr},
        {"a rect outside the atlas",
         Dict{{"enabled", true},
              {"forms", Dict{{"m:e1", form(1, "a.png", List{64, 32}, List{40, 0, 32, 32})}}}},
         "forms[m:e1].rects[0]: outside the atlas"},
        {"an empty rect",
         Dict{{"enabled", true},
              {"forms", Dict{{"m:e1", form(1, "a.png", List{64, 32}, List{0, 0, 0, 32})}}}},
         "forms[m:e1].rects[0]"},
        {"an atlas size of one entry",
         Dict{{"enabled", true}, {"forms", Dict{{"m:e1", form(1, "a.png", List{64}, List{0, 0, 8, 8})}}}},
         "forms[m:e1].atlas_size"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Dict doc = row.doc;
        // form() takes a whole number, so 1.5 has to be put in afterwards, into the copy, since
        // the rows are const.
        if (!row.names) // the one row written with a good value, spoilt here
            doc["forms"].as_object()["m:e1"].as_object()["visual_evolution_stage"] = 1.5;
        const sp::PetForms forms = sp::parse_pet_forms(doc);
        // Fatal, because front() on an empty list below would be undefined.
        ASSERT_FALSE(forms.errors.empty());
        EXPECT_NE(forms.errors.front().find(row.names ? row.names : "visual_evolution_stage"),
                  std::string::npos)
            << forms.errors.front();
        EXPECT_FALSE(forms.enabled);
        EXPECT_TRUE(forms.forms.empty());
    }
}

TEST(SpiritPortraitUi, APetFormGivesItsRegionOnlyWhenItAgreesWithItsImage) {
    const std::string moth = "assets/presentation/spirit_pets/moth.png";
    struct Row {
        const char *what;
        Dict form;
        bool shown;
    };
    const Row rows[] = {
        {"a form that agrees", form(2, moth, List{64, 32}, List{32, 0, 32, 32}), true},
        {"another visual stage", form(3, moth, List{64, 32}, List{32, 0, 32, 32}), false},
        {"an atlas size unlike the image's", form(2, moth, List{128, 32}, List{32, 0, 32, 32}), false},
        {"a missing image",
         form(2, "assets/presentation/spirit_pets/none.png", List{64, 32}, List{0, 0, 8, 8}), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Every row uses the key moth:e2, so each needs its own root; otherwise the answer kept
        // for one row could serve the next.
        Root r;
        const sp::PetForms forms = forms_of(Dict{{"moth:e2", row.form}});
        // The parser accepts all these forms, even those that disagree with the record or the
        // image. The disagreement shows only when frame() is asked.
        ASSERT_TRUE(forms.errors.empty()) << forms.errors.front();
        // The stored stage 2 agrees with the key moth:e2, so the form with visual stage 3 is found
        // under the right key and still refused.
        const Dict record = spirit("moth", 3, 0, 2);
        const TextureRegion first = sp::frame(r.art, forms, record);
        EXPECT_EQ(bool(first), row.shown);
        if (row.shown)
            EXPECT_EQ(first.region, Rect2(32, 0, 32, 32));
        // The answer is kept, a failure too: the same key asks no file again.
        const size_t asks = sp::caches(r.art).asks;
        EXPECT_EQ(bool(sp::frame(r.art, forms, record)), row.shown);
        EXPECT_EQ(sp::caches(r.art).asks, asks);
    }
    Root r;
    // This root has no staged picture for moth, so with the forms off there is nothing else to
    // show.
    const Dict record = spirit("moth", 3, 0, 2);
    const Dict good{{"moth:e2", form(2, moth, List{64, 32}, List{32, 0, 32, 32})}};
    EXPECT_FALSE(sp::frame(r.art, sp::parse_pet_forms(Dict{{"enabled", false}, {"forms", good}}), record));
    EXPECT_FALSE(sp::frame(r.art, sp::PetForms{}, record)) << "no document";
}

TEST(SpiritPortraitUi, AMissingImageIsAskedForOnce) {
    Root r;
    const Dict record = spirit("lantern_reed", 5, 6);
    EXPECT_FALSE(sp::frame(r.art, sp::PetForms{}, record));
    const size_t asks = sp::caches(r.art).asks;
    // The failed lookup counts as one ask, and the three repeats below must leave the count there.
    EXPECT_EQ(asks, 1u);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(sp::frame(r.art, sp::PetForms{}, record));
    EXPECT_EQ(sp::caches(r.art).asks, asks);
}

TEST(SpiritPortraitUi, ThePortraitShows112DensityUnitsAtEveryStretch) {
    struct Row {
        double stretch;
        float canvas_scale;
        float side; // in the portrait's own units
    };
    // The side is divided by the canvas scale but not by the stretch. In the last row 56 units
    // times canvas scale 2 times stretch 2 make 224 pixels, the same as 112 units at stretch 2 in
    // the row before.
    const Row rows[] = {{1.0, 1.0f, 112}, {2.0, 1.0f, 112}, {2.0, 2.0f, 56}};
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.stretch) + " x" + std::to_string(row.canvas_scale));
        Root r(row.stretch);
        auto *holder = r.tree.root().make_child<Control>("Holder");
        // The scale is set before add() runs, so the portrait is sized under a holder that is
        // already scaled.
        holder->set_scale({row.canvas_scale, row.canvas_scale});
        ASSERT_TRUE(sp::add(*holder, r.art, sp::PetForms{}, spirit("lantern_ash", 5, 12)));
        auto *portrait = dynamic_cast<sp::Portrait *>(holder->find_child("SpiritPortrait"));
        ASSERT_TRUE(portrait);
        EXPECT_FLOAT_EQ(portrait->custom_minimum_size().x, row.side);
        EXPECT_FLOAT_EQ(portrait->custom_minimum_size().y, row.side);
        // On screen: 112 dp, one dp being the stretch's pixels.
        EXPECT_NEAR(portrait->custom_minimum_size().x * portrait->screen_scale().x, 112.0 * row.stretch,
                    0.01);
    }
}

TEST(SpiritPortraitUi, AddGivesThePortraitItsMetasAndAura) {
    Root r;
    auto *parent = r.tree.root().make_child<Control>("Cards");
    // The stored stage 6 is set against a computed 7 on purpose: the metas, form key and aura
    // below follow the computed stage, while the accessible name gives the stored one.
    ASSERT_TRUE(sp::add(*parent, r.art, sp::PetForms{}, spirit("lantern_ash", 5, 30, 6)));
    auto *portrait = dynamic_cast<sp::Portrait *>(parent->find_child("SpiritPortrait"));
    ASSERT_TRUE(portrait);
    EXPECT_EQ(json::text(portrait->meta(), "spirit_id"), "lantern_ash");
    EXPECT_EQ(json::whole(portrait->meta(), "evolution_stage"), 7);
    EXPECT_EQ(json::text(portrait->meta(), "form_key"), "lantern_ash:e7");
    EXPECT_EQ(portrait->accessible_name, "lantern_ash · evolution 6 artwork preview");
    EXPECT_EQ(json::whole(portrait->meta(), spirit_aura::AURA_META), 7);
    // The portrait must not take pointer input meant for the control it lies on.
    EXPECT_EQ(portrait->mouse_filter(), MouseFilter::Ignore);

    ASSERT_TRUE(sp::add(*parent, r.art, sp::PetForms{}, spirit("lantern_ash", 5, 12)));
    // Both portraits share one parent, so the second is reached by its index rather than by name.
    EXPECT_FALSE(parent->child(1)->has_meta(spirit_aura::AURA_META)) << "no aura before stage 7";

    // Without art add() returns false and must leave no empty child behind, so the count stays at
    // 2.
    EXPECT_FALSE(sp::add(*parent, r.art, sp::PetForms{}, spirit("lantern_reed", 5, 12)));
    EXPECT_EQ(parent->child_count(), 2);
}

} // namespace

TEST(SpiritAttackClips, ABadRowNamesItsFieldAndOnlyThatClipIsOff) {
    const Dict good{{"texture", "assets/presentation/spirits/attack/moth.png"}, {"cell", 64}, {"frames", 6}};
    // Copies the good row and replaces one field, so each case differs from a valid clip in a
    // single place.
    auto with = [&good](std::string_view field, Value v) {
        Dict row = good;
        row[std::string(field)] = std::move(v);
        return row;
    };
    struct Case {
        std::string key;
        // A Value rather than a Dict, because one case puts plain text where a record belongs.
        Value row;
        std::string field;
    };
    // The last three cases keep a good row and spoil the key instead: a path in the id, no stage
    // suffix, and a suffix that is no number.
    const Case cases[] = {
        {"moth_e9", with("texture", "../secrets/moth.png"), "clips[moth_e9].texture"},
        {"moth_e9", with("texture", "/etc/moth.png"), "clips[moth_e9].texture"},
        {"moth_e9", with("texture", "data/presentation/moth.png"), "clips[moth_e9].texture"},
        {"moth_e9", with("cell", 0), "clips[moth_e9].cell"},
        {"moth_e9", with("cell", 2.5), "clips[moth_e9].cell"},
        {"moth_e9", with("frames", -1), "clips[moth_e9].frames"},
        {"moth_e9", with("frames", "six"), "clips[moth_e9].frames"},
        {"moth_e9", Value("moth.png"), "clips[moth_e9]"},
        {"../moth_e4", good, "clips[../moth_e4]"},
        {"moth", good, "clips[moth]"},
        {"moth_ex", good, "clips[moth_ex]"},
    };
    // Unlike the pet forms, where one fault turns every form off, the good moth_e4 beside the bad
    // row must survive.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key + " " + c.field);
        const sp::AttackClips clips =
            sp::parse_attack_clips(Dict{{"clips", Dict{{"moth_e4", good}, {c.key, c.row}}}});
        ASSERT_EQ(clips.errors.size(), 1u);
        // rfind from position 0 tests for a prefix. The closing colon makes the field exact: an
        // error on clips[moth_e9].cell does not pass for one on clips[moth_e9].
        EXPECT_EQ(clips.errors[0].rfind(std::string(sp::ATTACK_PATH) + ": " + c.field + ":", 0), 0u)
            << clips.errors[0];
        EXPECT_EQ(clips.clips.size(), 1u);
        ASSERT_TRUE(clips.clips.contains("moth_e4"));
        EXPECT_EQ(clips.clips.at("moth_e4").frames, 6);
    }
    EXPECT_EQ(sp::parse_attack_clips(Dict{}).errors.size(), 1u) << "no clips record";
    EXPECT_EQ(sp::clip_key("spirit_ember_moth", 4), "spirit_ember_moth_e4");
}

TEST(SpiritAttackClips, TheShippedClipsLoadCleanAndNameArtOnly) {
    // This reads the real packaged root named by the build, not a temporary one, so it fails when
    // shipped data and art drift apart.
    PackFileSystem pack(DRAVIK_PACK_DIR);
    const sp::AttackClips clips = sp::load_attack_clips(pack);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(clips.errors.empty()) << clips.errors.front();
    // Without this check an empty document would pass, as the loop below would have nothing to
    // test.
    EXPECT_FALSE(clips.clips.empty());
    for (const auto &[key, clip] : clips.clips) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(pack.exists(clip.texture)) << clip.texture;
    }
}
