// The battle settings window in the running game, headless: opened by its developer scene over a
// saved hero and from the skills page's star, its active tab and spirit rings probed in the shot; the
// live loadout while the active preset is empty and the save that fills it; a spirit that left shows
// its ring alone; the skill tiles never below ten; the tabs re-applying and switching presets; the
// oath page tabs.

#include "companions/oath_inscriptions.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "presets/battle_presets.h"
#include "screens/presets/battle_presets_ui.h"
#include "shell/main_screen.h"
#include "ui/ally_menu_kit.h"

#include <gtest/gtest.h>

namespace {

using namespace game_run;
namespace ui = battle_presets_ui;
namespace bp = battle_presets;

struct Settings {
    Scratch data;
    GameRun run{data.str()};

    Settings() {
        create(run);
        game().state()[oath_inscriptions::KEY] = oath_inscriptions::empty();
        json::rec_mut(game().state(), "skill_ranks")["skill_s01"] = 1;
        game().state()["skill_slots"] = List{"skill_s01", "", ""};
    }
    // Preset I holds the skill and three spirit seats, none of them filled.
    void store_first() {
        Dict sub = bp::empty();
        json::list_mut(sub, "presets")[0] =
            Dict{{"skills", List{"skill_s01"}}, {"spirits", List{"", "", ""}}};
        game().state()[bp::KEY] = std::move(sub);
    }
    GameState &game() { return run.game(); }
    void open() {
        ui::show(run.screen());
        run.frames(2);
    }
    std::string toast() {
        Label *t = run.screen().toast();
        return t && t->is_visible() ? t->text() : std::string();
    }
    void press(std::string_view name) {
        auto *b = run.find<Button>(name);
        ASSERT_TRUE(b) << name;
        b->pressed.emit();
        run.frames(2);
    }
    const Dict &preset(int64_t i) {
        return json::list(bp::view(game().state()), "presets")[size_t(i)].as_object();
    }
    size_t children(std::string_view name) {
        Node *n = run.find(name);
        return n ? n->children().size() : 0;
    }
};

bool warm(Color c) {
    return c.r - c.b > 0.25f;
}

// The active tab on its ember plate, the others on iron, and a ring under each spirit holder.
void expect_tabs_and_rings(GameRun &run, const std::string &shot_name) {
    const Image shot = run.shot(shot_name);
    ASSERT_GT(shot.width(), 0);
    for (int64_t i = 0; i < bp::COUNT; ++i) {
        SCOPED_TRACE(i);
        auto *tab = run.find("Preset_" + std::to_string(i));
        ASSERT_TRUE(tab);
        const Rect2 r = tab->global_rect();
        // Between the caption and the plate's rim.
        const Color c =
            shot.get_pixel(int(r.position.x + r.size.x * 0.5f), int(r.position.y + r.size.y * 0.2f));
        EXPECT_EQ(warm(c), i == 0);
    }
    auto *spirits = run.find("PresetSpirits");
    ASSERT_TRUE(spirits);
    ASSERT_FALSE(spirits->children().empty());
    for (Node *holder : spirits->children()) {
        auto *ring = dynamic_cast<Control *>(holder->find("PresetSpiritRing"));
        ASSERT_TRUE(ring);
        const Rect2 r = ring->global_rect();
        const float radius = std::min(r.size.x, r.size.y) * 0.5f - 3.0f;
        const Color c =
            shot.get_pixel(int(r.position.x + r.size.x * 0.5f + radius), int(r.position.y + r.size.y * 0.5f));
        EXPECT_NEAR(c.r, ui::RING_COLOUR.r, 0.1f);
        EXPECT_NEAR(c.g, ui::RING_COLOUR.g, 0.1f);
        EXPECT_NEAR(c.b, ui::RING_COLOUR.b, 0.1f);
    }
}

} // namespace

TEST(BattleSettingsWindow, TheSceneOpensItOverASavedHero) {
    Settings s;
    s.store_first();
    ASSERT_TRUE(json::flag(s.game().save_game(true), "ok"));
    ASSERT_TRUE(s.run.app().tree().change_scene(ui::SCENE));
    for (int i = 0; i < 30 && !s.run.find(ui::NAME); ++i)
        s.run.frames(1);
    ASSERT_TRUE(s.run.find(ui::NAME));
    EXPECT_EQ(s.run.screen().modal_title_text()->text(), ui::TITLE);
    s.run.frames(2);
    expect_tabs_and_rings(s.run, "battle_settings_scene");
}

TEST(BattleSettingsWindow, TheSkillsPagesStarOpensIt) {
    Settings s;
    s.store_first();
    s.run.tap("Nav_SKILLS");
    s.run.frames(3);
    s.run.tap("SkillPresetSettings");
    s.run.frames(3);
    ASSERT_TRUE(s.run.find(ui::NAME));
    expect_tabs_and_rings(s.run, "battle_settings_from_skills");
}

TEST(BattleSettingsWindow, AnEmptyActivePresetShowsTheLiveLoadoutAndSaveFillsIt) {
    Settings s;
    ASSERT_FALSE(s.game().state().contains(bp::KEY));
    s.open();
    // The hero's slotted skill sits in its tile, the empty slots show empty tiles.
    auto *first = s.run.find("PresetSkill_0");
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->find("PresetSkillIcon"));
    EXPECT_FALSE(s.run.find("PresetSkill_1")->find("PresetSkillIcon"));
    EXPECT_EQ(s.children("PresetSkills"), size_t(ui::MIN_SKILL_TILES));
    EXPECT_EQ(s.children("PresetSpirits"), json::list(bp::current(s.game()), "spirits").size());
    EXPECT_EQ(s.children("PresetBeasts"), 3u);
    EXPECT_EQ(s.children("PresetWraithkin"), 3u);
    EXPECT_EQ(s.children("PresetOathLineList"), size_t(oath_inscriptions::LINES));
    auto *save = s.run.find<Button>("PresetSave");
    ASSERT_TRUE(save);
    EXPECT_EQ(save->text(), "SAVE · I");
    EXPECT_EQ(save->tooltip, "Save the current setup into preset I");

    s.press("PresetSave");
    EXPECT_EQ(s.toast(), "Preset I saved.");
    EXPECT_EQ(s.preset(0), bp::current(s.game()));
    EXPECT_TRUE(s.run.find(ui::NAME)) << "the window opens again";
}

TEST(BattleSettingsWindow, ASpiritThatLeftShowsItsRingAlone) {
    Settings s;
    Dict sub = bp::empty();
    json::list_mut(sub, "presets")[0] =
        Dict{{"skills", List{}}, {"spirits", List{"spirit_gone", "", ""}}, {"oath_page", "gold"}};
    s.game().state()[bp::KEY] = std::move(sub);
    s.open();
    ASSERT_EQ(s.children("PresetSpirits"), 3u);
    Node *holder = s.run.find("PresetSpirit_0");
    ASSERT_TRUE(holder);
    EXPECT_TRUE(holder->find("PresetSpiritRing"));
    EXPECT_FALSE(holder->find("PresetSpiritPortrait"));
    // The stored page is the one shown.
    auto *gold = s.run.find<Button>("PresetOathPage_gold");
    ASSERT_TRUE(gold);
    EXPECT_TRUE(gold->find(ally_menu_kit::TAB_UNDERLINE));
    EXPECT_EQ(s.children("PresetSkills"), size_t(ui::MIN_SKILL_TILES));
}

TEST(BattleSettingsWindow, TabsApplyPresetsAndThePageTabsSetThePage) {
    Settings s;
    s.open();
    // Tapping the active tab puts its preset on again.
    s.press("Preset_0");
    EXPECT_EQ(s.toast(), "Preset I saved.") << "an empty preset first takes the live loadout";
    s.press("Preset_0");
    EXPECT_EQ(s.toast(), "Preset I.");
    s.press("Preset_2");
    EXPECT_EQ(s.toast(), "Preset III saved.");
    EXPECT_EQ(bp::active(s.game().state()), 2);
    EXPECT_EQ(s.run.find<Button>("PresetSave")->text(), "SAVE · III");

    s.press("PresetOathPage_xp");
    EXPECT_EQ(json::text(s.preset(2), "oath_page"), "xp");
    EXPECT_EQ(json::text(json::rec(s.game().state(), oath_inscriptions::KEY), "active"), "xp");
    EXPECT_TRUE(s.run.find(ui::NAME));
}
