// The hero profile in the running game, headless: opened from the top bar, the rename through its
// confirmation, the body change reopening the profile, the wear buttons of the appearance and frame
// tabs, and a shot of the dais probed by its pixels.

#include "artgen_portraits.h"
#include "combat/paperdoll_look.h"
#include "companions/witness_support.h"
#include "engine/text_field.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "growth/portrait_frames.h"
#include "presentation/atlas_battle_view.h"
#include "presentation/hero_portrait.h"
#include "screens/equipment/hero_profile_ui.h"
#include "screens/equipment/look_preview_ui.h"
#include "shell/atlas_main.h"
#include "shell/main_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace game_run;

// The starting point of most profile tests: a game of its own with the hero profile already open.
// Members are built in declaration order, so data must stay above run, whose initialiser reads
// data.str(); destruction goes the other way, so the directory outlives the game using it.
struct Profile {
    Scratch data;
    GameRun run{data.str()};
    Profile() {
        create(run);
        run.tap("PlayerProfileButton");
        run.frames(1);
    }
    // With no modal open the title reads as an empty string, so a missing window fails a
    // comparison instead of dereferencing null.
    std::string title() {
        return run.screen().modal_title_text() ? run.screen().modal_title_text()->text() : "";
    }
    // Reads the record from the game state on each call, so a test can call it before and after a
    // tap and compare. Changes to the state go through json::rec_mut instead.
    Dict profile() { return json::rec(run.game().state(), "player_profile"); }
};

TEST(HeroProfile, OpensFromTheTopBarOnTheHerosDais) {
    Profile p;
    ASSERT_TRUE(p.run.find(hero_profile_ui::NAME));
    EXPECT_EQ(p.title(), "HERO PROFILE");
    EXPECT_TRUE(p.run.find("WardrobeDais"));
    EXPECT_TRUE(p.run.find("DaisHero"));
    // Compared with the nickname in the state, so the test does not depend on which name create
    // gave the hero.
    EXPECT_EQ(p.run.find<Label>("ProfileName")->text(), json::text(p.profile(), "nickname"));
}

TEST(HeroProfile, ARenameIsConfirmedThenSaved) {
    Profile p;
    // The text is put straight into the field, without key events; the tap that follows only asks
    // for the confirmation.
    p.run.find<TextField>("RenameField")->set_text("Ashwalker");
    p.run.tap("ProfileRename");
    ASSERT_TRUE(p.run.find("RenameConfirmOk"));
    EXPECT_EQ(json::text(p.profile(), "nickname") == "Ashwalker", false)
        << "nothing changes before the confirm";
    p.run.tap("RenameConfirmOk");
    EXPECT_EQ(json::text(p.profile(), "nickname"), "Ashwalker");
    // This has to hold before the label is read, because the lookup after it is dereferenced
    // unchecked. The label is also looked up afresh, since the confirmation came between the two
    // showings of the profile.
    ASSERT_TRUE(p.run.find(hero_profile_ui::NAME)) << "the profile comes back";
    EXPECT_EQ(p.run.find<Label>("ProfileName")->text(), "Ashwalker");
}

// Each joined companion stands in the actor the fight dresses it in, named by that look.
TEST(HeroProfile, CompanionsStandInTheLookTheyWear) {
    Profile p;
    // Before anyone has joined, the placeholder shows. This gives the check at the end, that it
    // has gone, something to differ from.
    EXPECT_TRUE(p.run.find("ProfileCompanionsNone"));
    SavedState &state = p.run.game().state();
    // The two companions join through different records: veyra by her entry among the witness
    // members, mara_bellwatch through the oath record, which carries no name.
    state["oath_companions"] = Dict{{"owned", true}, {"rank", 1}};
    state[witness_support::KEY] =
        Dict{{"version", 1}, {"revision", 1}, {"members", Dict{{"veyra", Dict{{"joined", true}}}}}};
    // The state was changed behind the open window, so the profile is shown again to build its
    // cells from the new records. The second argument picks the tab: 0 has the dais and the
    // companions, 2 the frames.
    hero_profile_ui::show(p.run.screen(), 0);
    p.run.frames(1);
    // battle_view() is cast to the type that holds the companion party. A null cast and a party
    // that is not ready both stop the test before worn_actor is asked.
    auto *view = dynamic_cast<AtlasBattleView *>(p.run.screen().battle_view());
    ASSERT_TRUE(view && view->companion_party.ready);
    struct Case {
        const char *id;
        const char *actor;
    };
    for (const Case &c : {Case{"mara_bellwatch", "mara_warden"}, Case{"veyra", "veyra_scout"}}) {
        // First the table is checked against the actor the battle would use, then the cell against
        // the table. A changed look therefore fails here, apart from a cell that shows the wrong
        // actor.
        ASSERT_EQ(view->companion_party.worn_actor(state, c.id), c.actor);
        auto *cell = p.run.find(std::string("ProfileCompanion_") + c.id);
        ASSERT_TRUE(cell) << c.id;
        EXPECT_EQ(cell->get_meta("actor").as_string(), c.actor);
        auto *name = dynamic_cast<Label *>(cell->find("CompanionName"));
        ASSERT_TRUE(name) << c.id;
        // The search is case-sensitive: a name containing "Veyra" passes, while one containing the
        // raw id "veyra" fails.
        EXPECT_EQ(name->text().find(c.id), std::string::npos) << "named by its look: " << name->text();
        auto *figure = dynamic_cast<TextureRect *>(cell->find("CompanionFigure"));
        ASSERT_TRUE(figure && figure->texture()) << c.id;
    }
    // neral was put in neither record, so a cell for it would mean that companions are listed
    // without having joined.
    EXPECT_FALSE(p.run.find("ProfileCompanion_neral"));
    EXPECT_FALSE(p.run.find("ProfileCompanionsNone"));
}

// The confirmation names the cost when the rename has one; CONFIRM runs the rename, CANCEL does not.
TEST(HeroProfile, TheRenameConfirmationShowsItsCost) {
    struct Case {
        int64_t cost;
        const char *message;
        const char *tap;
        // A count and not a flag, so a confirm that ran its callback twice would fail with 2
        // against 1.
        int commits;
    };
    for (const Case &c : {Case{0, "Rename to Ashwalker?", "RenameConfirmOk", 1},
                          Case{300, "Rename to Ashwalker for 300 Diamonds?", "RenameConfirmOk", 1},
                          Case{300, "Rename to Ashwalker for 300 Diamonds?", "RenameConfirmCancel", 0}}) {
        // A fresh game for each case, so no dialog is left over from the one before. The dialog is
        // called directly with a chosen cost and a callback that only counts, which keeps the test
        // apart from the price the game would ask.
        Profile p;
        int commits = 0;
        hero_profile_ui::_rename_confirm(p.run.screen(), "Ashwalker", c.cost, [&commits] { ++commits; });
        p.run.frames(1);
        ASSERT_TRUE(p.run.find<Label>("ConfirmMessage"));
        EXPECT_EQ(p.run.find<Label>("ConfirmMessage")->text(), c.message);
        p.run.tap(c.tap);
        EXPECT_EQ(commits, c.commits) << c.tap;
    }
}

TEST(HeroProfile, TheBodyChangeReopensTheProfile) {
    Profile p;
    // The old value is kept and compared for inequality, so the test works whichever body the new
    // hero starts with.
    const std::string before = json::text(p.run.game().state(), "gender");
    // Diamonds go into the wallet before the window is opened, so a lack of them cannot be the
    // reason the change fails.
    json::rec_mut(p.run.game().state(), "wallets")["diamond"] = 100000;
    p.run.tap("ProfileBody");
    ASSERT_TRUE(p.run.find("GenderChangeConfirm"));
    p.run.tap("GenderChangeConfirmButton");
    p.run.frames(1);
    EXPECT_NE(json::text(p.run.game().state(), "gender"), before);
    EXPECT_TRUE(p.run.find(hero_profile_ui::NAME));
}

TEST(HeroProfile, TheWearTabsWearThroughTheirOperations) {
    Profile p;
    p.run.tap("Tab1");
    ASSERT_TRUE(p.run.find("GarbGrid"));
    EXPECT_EQ(p.run.find<Button>("GarbWear_0")->text(), "Equipped") << "the plain look is worn";

    // Ownership is written straight into the state, after the window was built, so the profile has
    // to be shown again on tab 2 before the bronze frame has a button to tap.
    json::rec_mut(p.run.game().state(), "player_profile")["frames_owned"] = List{"frame_bronze"};
    hero_profile_ui::show(p.run.screen(), 2);
    p.run.frames(1);
    EXPECT_EQ(p.run.find<Button>("FrameWear_none")->text(), "Equipped");
    ASSERT_TRUE(p.run.find("FrameWear_frame_bronze"));
    p.run.tap("FrameWear_frame_bronze");
    // Both sides are checked: the state shows that the operation ran, and the button text that the
    // tab was redrawn after it.
    EXPECT_EQ(portrait_frames::worn(p.run.game().state()), "frame_bronze");
    EXPECT_EQ(p.run.find<Button>("FrameWear_frame_bronze")->text(), "Equipped");
    p.run.tap("FrameWear_none");
    // The "none" button has no frame id behind it: taking the frame off leaves an empty string,
    // not the word "none".
    EXPECT_EQ(portrait_frames::worn(p.run.game().state()), "");
}

TEST(HeroProfile, TheDaisIsDrawnUnderTheHero) {
    Profile p;
    // Tests that probe pixels run twenty frames before the shot, where those that only look up
    // nodes make do with one or two.
    p.run.frames(20);
    auto *stage = p.run.find("WardrobeDais");
    ASSERT_TRUE(stage);
    const Rect2 r = stage->global_rect();
    ASSERT_GT(r.size.y, 0);
    const Image shot = p.run.shot("hero_profile");
    // Without its picture the stage draws its own floor colour.
    const bool art = dynamic_cast<TextureRect *>(p.run.find("WardrobeStage")) != nullptr;
    // Four pixels in from the top-left corner, so the probe lands on the stage itself and clear of
    // its outer edge.
    const Color corner = shot.get_pixel(int(r.position.x + 4), int(r.position.y + 4));
    // The bytes are 42, 32 and 24. The tolerance of 0.03 is a little under 8 steps of 255, so a
    // red from 35 to 49 passes.
    const Color floor = Color::bytes(0x2a, 0x20, 0x18);
    // When the stage has its picture, the corner colour depends on that art, so nothing is claimed
    // about it and the test ends with the shot taken.
    if (!art)
        EXPECT_TRUE(std::abs(corner.r - floor.r) < 0.03f && std::abs(corner.g - floor.g) < 0.03f &&
                    std::abs(corner.b - floor.b) < 0.03f)
            << corner.r << " " << corner.g << " " << corner.b;
}

// The packaged bust, not an empty picture or a drawn stand-in: the skin colour shows at its face.
TEST(StatusSheet, ShowsTheBust) {
    Profile p;
    // The fixture leaves the profile open, so it is closed before the status window is asked for.
    p.run.screen()._close_modal();
    ASSERT_TRUE(p.run.screen().open_window("character_status"));
    p.run.frames(20);
    Node *holder = p.run.find("CharacterCard");
    ASSERT_TRUE(holder);
    auto *bust = dynamic_cast<TextureRect *>(holder->find("RowIconArt"));
    ASSERT_TRUE(bust && bust->texture());
    const Rect2 r = bust->global_rect();
    // The bust is taken as a square fitted to the shorter side and centred. In a rect of 100 by 60
    // the side is 60, and a face fraction of 0.6 across lands at 50 + 0.1 * 60 = 56.
    const float side = std::min(r.size.x, r.size.y);
    ASSERT_GT(side, 0);
    const Image shot = p.run.shot("hero_bust_status");
    const Color at =
        shot.get_pixel(int(r.position.x + r.size.x / 2 + (artgen_portraits::FACE_X - 0.5f) * side),
                       int(r.position.y + r.size.y / 2 + (artgen_portraits::FACE_Y - 0.5f) * side));
    const Color skin = artgen_portraits::skin();
    EXPECT_TRUE(std::abs(at.r - skin.r) < 0.04f && std::abs(at.g - skin.g) < 0.04f &&
                std::abs(at.b - skin.b) < 0.04f)
        << at.r << " " << at.g << " " << at.b;
}

// The dais shows the whole armed hero painted for this window: the shot shows the painted
// picture's own pixels where the figure stands, and each body paints its own picture.
TEST(HeroProfile, TheDaisShowsTheWholeArmedHero) {
    struct Case {
        const char *gender;
    };
    for (const Case &c : {Case{"male"}, Case{"female"}}) {
        SCOPED_TRACE(c.gender);
        Profile p;
        // The body is set in the state first and the profile shown again after it, because the
        // window the fixture opened was painted for the body the hero had then.
        p.run.game().state()["gender"] = c.gender;
        hero_profile_ui::show(p.run.screen(), 0);
        p.run.frames(20);
        auto *hero = p.run.find<TextureRect>("DaisHero");
        ASSERT_TRUE(hero && hero->texture());
        EXPECT_EQ(hero->get_meta("figure").as_string(), "body") << "the armed body, not the bust";
        // Kept until the end of the case, where the picture of the reopened window is compared
        // with it.
        const TextureRef painted = hero->texture();
        const Image *pixels = painted->image();
        ASSERT_TRUE(pixels);
        // The 0.9 threshold keeps faint edge pixels out of the bounds, so the shape and foot
        // checks measure the solid figure.
        const Rect2i used = pixels->opaque_bounds(0.9f);
        ASSERT_GT(used.w, 0);
        EXPECT_GT(used.h, used.w) << "a standing figure, taller than wide";
        EXPECT_GE(used.y + used.h, pixels->height() - 2) << "its feet on the picture's bottom";
        // The first solid pixel on the figure's middle row, as the screen shows it.
        const int row = used.y + used.h / 2;
        // Three solid pixels in a row are wanted and the middle one is taken, so blending with its
        // neighbours when the picture is scaled does not mix in the background. A run starting at
        // 40 gives column 41. If the row has no such run, column stays -1 and the assert ends the
        // test.
        int column = -1;
        for (int x = used.x; x < used.x + used.w && column < 0; ++x)
            if (pixels->get_pixel(x, row).a > 0.99f && pixels->get_pixel(x + 1, row).a > 0.99f &&
                pixels->get_pixel(x + 2, row).a > 0.99f)
                column = x + 1;
        ASSERT_GE(column, 0);
        const Rect2 r = hero->global_rect();
        // The picture keeps its proportions and is centred in the rect. A 200 by 400 picture in a
        // 300 by 400 rect gets scale min(1.5, 1) = 1 and starts 50 pixels in from the left.
        const float scale = std::min(r.size.x / float(pixels->width()), r.size.y / float(pixels->height()));
        const Vec2 origin =
            r.position + (r.size - Vec2(float(pixels->width()), float(pixels->height())) * scale) / 2;
        const Image shot = p.run.shot(std::string("hero_dais_") + c.gender);
        const Color want = pixels->get_pixel(column, row);
        // The added half aims at the middle of the scaled pixel. With an origin of 50 and a scale
        // of 2, column 41 covers 132 to 134 and the probe reads 133.
        const Color at = shot.get_pixel(int(origin.x + (float(column) + 0.5f) * scale),
                                        int(origin.y + (float(row) + 0.5f) * scale));
        EXPECT_TRUE(std::abs(at.r - want.r) < 0.05f && std::abs(at.g - want.g) < 0.05f &&
                    std::abs(at.b - want.b) < 0.05f)
            << at.r << " " << at.g << " " << at.b << " against " << want.r << " " << want.g << " " << want.b;
        hero_profile_ui::show(p.run.screen(), 0);
        p.run.frames(1);
        EXPECT_NE(p.run.find<TextureRect>("DaisHero")->texture(), painted) << "painted for each window";
    }
}

// The game's pack without the hero's body art (actor sheets and paper-doll looks); the busts and
// everything else linked in place.
struct BodilessPack {
    Scratch root;
    BodilessPack() {
        const fs::path pack(DRAVIK_PACK_DIR);
        // Entries are linked whole except assets, which must be a real directory here so that some
        // of its children can be left out. The same is done one level down for presentation.
        for (const auto &entry : fs::directory_iterator(pack))
            if (entry.path().filename() != "assets")
                fs::create_symlink(entry.path(), fs::path(root.str()) / entry.path().filename());
        for (const auto &entry : fs::directory_iterator(pack / "assets"))
            if (entry.path().filename() != "presentation")
                link_into("assets", entry.path());
        for (const auto &entry : fs::directory_iterator(pack / "assets/presentation")) {
            const std::string name = entry.path().filename().string();
            // The entries are left out by exact name. Body art kept under a further name would
            // have to be added here, or the dais would find it and the bust would not be shown.
            if (name != "actors" && name != "paperdoll" && name != "mimic_front" && name != "mimic_v2" &&
                name != "approved_arc")
                link_into("assets/presentation", entry.path());
        }
    }
    // Creating a directory that already exists is no error, so this can be called for each entry.
    // A link whose name is taken throws. The links lead into the real pack, so nothing may be
    // written through them.
    void link_into(const char *dir, const fs::path &target) {
        fs::create_directories(fs::path(root.str()) / dir);
        fs::create_symlink(target, fs::path(root.str()) / dir / target.filename());
    }
};

TEST(HeroProfile, WithoutTheBodysArtTheDaisShowsTheBust) {
    // Declared before the run, and so destroyed after it: the game reads its pack from this
    // directory for as long as it lives.
    BodilessPack pack;
    Scratch data;
    GameRun run(data.str(), pack.root.str());
    create(run);
    hero_profile_ui::show(run.screen(), 0);
    run.frames(20);
    auto *hero = run.find<TextureRect>("DaisHero");
    ASSERT_TRUE(hero && hero->texture());
    // The "figure" mark is set to "body" on the armed hero. Its absence shows that the bust was
    // chosen, and the face probe below that it was drawn.
    EXPECT_FALSE(hero->has_meta("figure"));
    const Rect2 r = hero->global_rect();
    const float side = std::min(r.size.x, r.size.y);
    const Image shot = run.shot("hero_dais_bust");
    const Color at =
        shot.get_pixel(int(r.position.x + r.size.x / 2 + (artgen_portraits::FACE_X - 0.5f) * side),
                       int(r.position.y + r.size.y / 2 + (artgen_portraits::FACE_Y - 0.5f) * side));
    const Color skin = artgen_portraits::skin();
    EXPECT_TRUE(std::abs(at.r - skin.r) < 0.04f && std::abs(at.g - skin.g) < 0.04f &&
                std::abs(at.b - skin.b) < 0.04f)
        << at.r << " " << at.g << " " << at.b;
}

TEST(LookPreview, AReadySwordLookIsShownOnTheArmedHero) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    const Dict &ready = paperdoll_look::swords(paperdoll_look::look(run.screen().db()));
    look_preview_ui::show(run.screen(), "no_such_look");
    run.frames(1);
    EXPECT_FALSE(run.find("LookPreviewBody")) << "a look that is not ready is described instead";
    // Which swords are ready depends on the pack. With none there is nothing to preview, and the
    // test rests on the unknown id alone.
    if (ready.empty())
        return;
    const std::string id(ready.begin()->key());
    look_preview_ui::show(run.screen(), id);
    run.frames(1);
    auto *body = run.find<hero_portrait::ArmedBody>("LookPreviewBody");
    ASSERT_TRUE(body);
    EXPECT_EQ(body->pd_sword, id);
    EXPECT_FALSE(body->appearance().empty()) << "posed by the battle view";
}

TEST(HeroPortrait, ACardLookNamesOnlyWhatTheCardCarries) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    // A card with neither garb nor sword gives an empty look, not one filled with defaults.
    EXPECT_TRUE(hero_portrait::card_look(run.screen(), Dict{{"name", "x"}}, "male").empty());
    // Unknown values fall back one by one: garb 120 becomes 0, and the sword "nope" becomes the
    // default art with no sword_id. The known garb 3 below is kept.
    const Dict look = hero_portrait::card_look(run.screen(), Dict{{"garb", 120}, {"sword", "nope"}}, "male");
    EXPECT_EQ(json::whole(look, "garb"), 0) << "an unknown garb number";
    EXPECT_EQ(json::text(look, "art_key"), hero_portrait::DEFAULT_SWORD);
    EXPECT_FALSE(look.contains("sword_id"));
    EXPECT_EQ(json::whole(hero_portrait::card_look(run.screen(), Dict{{"garb", 3}}, "male"), "garb"), 3);
    EXPECT_EQ(hero_portrait::gender_of(Dict{{"gender", "female"}}), "female");
    EXPECT_EQ(hero_portrait::gender_of(Dict{{"gender", "other"}}), "male");
}

TEST(StatusSheet, TheHerosStatsStandInTheirGroups) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    ASSERT_TRUE(run.screen().open_window("character_status"));
    run.frames(1);
    ASSERT_TRUE(run.find("CharacterStatusStats"));
    // Searched for inside the stats node, so a group placed elsewhere in the window does not
    // count.
    for (const char *group : {"StatGroup_Attack", "StatGroup_Defense", "StatGrid_Attack", "StatGrid_Defense"})
        EXPECT_TRUE(run.find("CharacterStatusStats")->find(group)) << group;
    EXPECT_TRUE(run.find("CharacterCard"));
}

TEST(HeroPage, TheSectionTabsChooseTheSectionBuilt) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    // A cast to a reference throws if the screen is of another type, so there is no null to check.
    auto &atlas = dynamic_cast<AtlasMain &>(run.screen());
    // Set before navigating, so the page is built with Enhance chosen, index 0; Growth is index 1.
    atlas._character_tab = 0;
    run.screen()._navigate(5);
    run.frames(2);
    ASSERT_TRUE(run.find("CharacterSections"));
    EXPECT_TRUE(run.find<Button>("CharacterSection_Enhance")->is_pressed());
    run.tap("CharacterSection_Growth");
    run.frames(2);
    EXPECT_EQ(atlas._character_tab, 1);
    EXPECT_TRUE(run.find<Button>("CharacterSection_Growth")->is_pressed());
    EXPECT_FALSE(run.find<Button>("CharacterSection_Enhance")->is_pressed());
    EXPECT_EQ(run.find("CharacterSectionPanel")->get_meta("section").as_string(), "Growth");
}

// The strip ends in the panel battle's own expand control, which expands and collapses the panel
// from the hero page and stays in the strip, 48 square, across the rebuilds that follow and when
// the page comes back from the cache.
TEST(HeroPage, TheTabStripsExpandControlExpandsThePanelBattle) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    auto &screen = run.screen();
    screen._navigate(5);
    run.frames(2);
    struct Step {
        const char *what;
        bool revisit; // away to the battle page and back first
        const char *tooltip;
        // The route whose panel is expanded after the tap: 5 for the hero page, -1 for none.
        int expanded_after;
    };
    // The steps share one game and depend on their order. The first tap expands and the second
    // collapses, so the third comes back to a collapsed panel and must again offer to expand it.
    for (const Step &step : {Step{"first visit", false, "Expand catalogue", 5},
                             Step{"expanded", false, "Collapse catalogue", -1},
                             Step{"back from the battle page", true, "Expand catalogue", 5}}) {
        SCOPED_TRACE(step.what);
        if (step.revisit) {
            screen._navigate(0);
            run.frames(2);
            screen._navigate(5);
            run.frames(2);
        }
        // Looked up anew in each step, as the page may have been rebuilt since, and inside the
        // strip, because the panel battle's chrome is searched for the same name below.
        auto *expand = dynamic_cast<Button *>(run.find("CharacterSections")->find_child("ExpandPanelBattle"));
        ASSERT_TRUE(expand);
        EXPECT_EQ(expand->tooltip, step.tooltip);
        EXPECT_EQ(expand->global_rect().size, Vec2(48, 48));
        // Fails only if the chrome is visible and also holds the control; a hidden chrome, or one
        // without it, passes.
        EXPECT_FALSE(screen.panel_battle_chrome()->is_visible_in_tree() &&
                     screen.panel_battle_chrome()->find_child("ExpandPanelBattle"))
            << "one control shows";
        // The strip's control, under the finger where it shows.
        const Vec2 at = expand->global_rect().position + expand->global_rect().size * 0.5f;
        // Pressed by position and not by name, so the control has to receive the pointer where it
        // is drawn.
        run.input().pointer_down(at);
        run.input().pointer_up(at);
        run.frames(2);
        EXPECT_EQ(screen.expanded_panel_route(), step.expanded_after);
    }
}

} // namespace
