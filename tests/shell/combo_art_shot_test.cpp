// The running game over the shipped data and artgen's art, a male sword hero fighting: the hero is
// drawn from the native frames (whose belt tab's colour tells the frame) and a field chest faces the
// viewer from the front mimic frames (whose corner tab tells the jaw frame).

#include "artgen_combo.h"
#include "game/game_state.h"
#include "game_run.h"
#include "presentation/reed_archer_battle_view.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace game_run;

namespace {

// `from` mirrored into `to` by links, leaving out `skip` (a path below `from`).
void link_all_but(const fs::path &from, const fs::path &to, const fs::path &skip) {
    fs::create_directories(to);
    for (const auto &entry : fs::directory_iterator(from)) {
        if (entry.path() == skip)
            continue;
        const std::string s = skip.string(), e = entry.path().string();
        if (s.rfind(e + "/", 0) == 0)
            link_all_but(entry.path(), to / entry.path().filename(), skip);
        else
            fs::create_symlink(entry.path(), to / entry.path().filename());
    }
}

// The shipped root without the paper-doll body manifests: the layer above would draw the sword
// hero as a paper doll, so the native frames show only without them.
struct RootWithoutPaperdoll {
    Scratch root;
    RootWithoutPaperdoll() {
        const fs::path pack(DRAVIK_PACK_DIR);
        link_all_but(pack, root.path, pack / "data" / "combat" / "paperdoll");
    }
};

Vec2 screen_of(const AtlasBattleView &view, Vec2 world) {
    return view.global_transform().apply(view.origin() + world * float(view.scale()));
}

} // namespace

TEST(ComboArtShots, AMaleSwordHeroInNativeFramesAndAFrontFacingChest) {
    RootWithoutPaperdoll pack;
    Scratch data;
    GameRun run(data.str(), pack.root.str());
    create(run);
    GameState &game = run.game();
    // The same bearer as a man, as the creation window would have made it.
    game.state()["gender"] = "male";
    json::rec_mut(game.state(), "character_identity")["gender"] = "male";
    auto *view = dynamic_cast<ReedArcherBattleView *>(run.screen().battle_view());
    ASSERT_TRUE(view);
    run.frames(90);
    ASSERT_FALSE(game.combat().enemies.empty());
    // A field chest standing in the lane behind the fight.
    Enemy chest = game.combat().enemies.front();
    chest.uid = "shot_chest";
    chest.field_chest = true;
    chest.boss = false;
    chest.terminal = false;
    chest.position.x += 40.0;
    game.combat().enemies.push_back(chest);
    run.frames(3);
    ASSERT_EQ(view->snapshot().hero.gender, "male");
    ASSERT_EQ(view->snapshot().hero.weapon_type, "sword");
    Image shot = run.shot("combo_fight");

    // The hero: its belt tab, the frame's own colour, at the foot it was drawn on.
    const Dict &attachment = view->attachment_witness();
    ASSERT_EQ(json::text(attachment, "body"), "arel");
    const bool attack_set = json::text(attachment, "action") != "move";
    const int frame = int(json::whole(attachment, "frame", -1));
    const List &foot_at = json::list(attachment, "foot");
    ASSERT_EQ(foot_at.size(), 2u);
    const Vec2 foot(float(foot_at[0].to_number<double>()), float(foot_at[1].to_number<double>()));
    const float s = float(json::num(attachment, "scale"));
    const Vec2 tab_centre =
        Vec2(float(artgen_combo::NATIVE_TAB_FROM_FOOT.x), float(artgen_combo::NATIVE_TAB_FROM_FOOT.y)) +
        Vec2(4.0f, 4.0f);
    const Vec2 hero_tab = screen_of(*view, foot + tab_centre * s);
    const Color at_hero = shot.get_pixel(int(hero_tab.x), int(hero_tab.y));
    EXPECT_EQ(artgen_combo::tab_index(at_hero), frame + (attack_set ? 8 : 0))
        << "hero tab at " << hero_tab.x << "," << hero_tab.y << " is " << at_hero.r << "," << at_hero.g << ","
        << at_hero.b;

    // The chest: the front mimic's first jaw frame, its tab on the box's front.
    const Dict &mimic = view->front_mimic_witness();
    ASSERT_FALSE(mimic.empty());
    EXPECT_EQ(json::whole(mimic, "frame"), 0);
    const List &at = json::list(mimic, "position");
    ASSERT_EQ(at.size(), 2u);
    const Vec2 chest_foot(float(at[0].to_number<double>()), float(at[1].to_number<double>()));
    const Vec2 corner = chest_foot - FrontMimicView::FRONT_PIVOT * float(FrontMimicView::FRONT_SCALE);
    const Vec2 tab_pixel =
        Vec2(std::floor(FrontMimicView::FRONT_PIVOT.x), FrontMimicView::FRONT_PIVOT.y) +
        Vec2(float(artgen_combo::MIMIC_TAB_FROM_FOOT.x), float(artgen_combo::MIMIC_TAB_FROM_FOOT.y)) +
        Vec2(3.0f, 3.0f);
    const Vec2 chest_tab = screen_of(*view, corner + tab_pixel * float(FrontMimicView::FRONT_SCALE));
    const Color at_chest = shot.get_pixel(int(chest_tab.x), int(chest_tab.y));
    EXPECT_EQ(artgen_combo::tab_index(at_chest), 0)
        << "chest tab at " << chest_tab.x << "," << chest_tab.y << " is " << at_chest.r << "," << at_chest.g
        << "," << at_chest.b;
}

TEST(ComboArtShots, EveryFrameCarriesItsOwnTab) {
    // Sixteen tab colours, each read back as its own index and no other.
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(artgen_combo::tab_index(artgen_combo::tab_colour(i)), i);
    }
    EXPECT_EQ(artgen_combo::tab_index(Color(0.5f, 0.5f, 0.5f)), -1);
    EXPECT_EQ(artgen_combo::tab_index(artgen_combo::tab_colour(3).with_alpha(0.2f)), -1);

    // Run frames tab 0 to 7 and attack frames 8 to 15 on the belt; each holds its foot and grips.
    for (int f = 0; f < ComboHeroView::NATIVE_FRAMES; ++f) {
        SCOPED_TRACE(f);
        for (bool attack : {false, true}) {
            const Image img = artgen_combo::native_frame(attack, f, true);
            const Vec2 foot = attack ? ComboHeroView::ATTACK_ROOT : ComboHeroView::RUN_ROOT;
            const Vec2 grip =
                attack ? ComboHeroView::ATTACK_GRIPS[size_t(f)] : ComboHeroView::RUN_GRIPS[size_t(f)];
            ASSERT_GT(img.width(), int(std::max(foot.x, grip.x)));
            ASSERT_GT(img.height(), int(std::max(foot.y, grip.y)));
            const Vec2i tab{int(foot.x) + artgen_combo::NATIVE_TAB_FROM_FOOT.x + 4,
                            int(foot.y) + artgen_combo::NATIVE_TAB_FROM_FOOT.y + 4};
            EXPECT_EQ(artgen_combo::tab_index(img.get_pixel(tab.x, tab.y)), f + (attack ? 8 : 0));
            // The hand is painted where the grip says.
            EXPECT_GT(img.get_pixel(int(grip.x), int(grip.y)).a, 0.9f);
        }
    }
    for (int f = 0; f < ArcSkillView::ARC_FRAME_COUNT; ++f)
        EXPECT_EQ(artgen_combo::tab_index(artgen_combo::arc_frame(f, true).get_pixel(3, 3)), f) << f;
    for (int jaw = 0; jaw < 4; ++jaw) {
        const Vec2i tab{62 + artgen_combo::MIMIC_TAB_FROM_FOOT.x + 3,
                        113 + artgen_combo::MIMIC_TAB_FROM_FOOT.y + 3};
        EXPECT_EQ(artgen_combo::tab_index(artgen_combo::mimic_frame(jaw, true).get_pixel(tab.x, tab.y)), jaw)
            << jaw;
    }
}
