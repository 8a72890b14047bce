// The skill stones window in the running game, headless: reached from the gear page once its gate is
// open, the disc's sockets probed at their angles, the lock line and locked taps while the gate is
// shut, the page tabs, the worn row with the next stone to own, and the picker setting, refusing and
// removing a stone.

#include "base/format.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "presets/skill_stones.h"
#include "screens/presets/skill_stones_ui.h"
#include "shell/atlas_main.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace game_run;
namespace ui = skill_stones_ui;

struct Stones {
    Scratch data;
    GameRun run{data.str()};

    // `kept`: the gate stays open below its stage, as for a player who has pages saved.
    explicit Stones(int64_t stage = 50, bool kept = false) {
        create(run);
        game().state()["highest_stage"] = stage;
        if (kept)
            game().state()[skill_stones::KEY] = skill_stones::view(game());
    }
    GameState &game() { return run.game(); }
    void open(int64_t page = -1) {
        ui::show(run.screen(), page);
        run.frames(2);
    }
    std::string text(std::string_view name, Node *under = nullptr) {
        auto *l = dynamic_cast<Label *>(under ? under->find(name) : run.find(name));
        return l ? l->text() : std::string();
    }
    std::string toast() {
        Label *t = run.screen().toast();
        return t && t->is_visible() ? t->text() : std::string();
    }
    void press(std::string_view name) {
        auto *b = run.find<Button>(name);
        ASSERT_TRUE(b) << name;
        b->pressed.emit();
        run.frames(1);
    }
    // The first stone of a socket, by order.
    int64_t first(int64_t slot) { return skill_stones::stones_for_slot(game(), slot).at(0)->index; }
};

TEST(SkillStonesWindow, TheGearPageOpensTheDiscWithItsSocketsAtTheirAngles) {
    Stones s;
    for (int64_t slot = 0; slot < 3; ++slot)
        ASSERT_TRUE(json::flag(skill_stones::equip(s.game(), 0, slot, s.first(slot)), "ok"));
    s.run.screen().clear_page_signature();
    s.run.tap("Nav_GEAR");
    s.run.frames(3);
    s.run.tap("GearSkillStones");
    s.run.frames(2);
    ASSERT_TRUE(s.run.find(ui::NAME));
    EXPECT_EQ(s.run.screen().modal_title_text()->text(), "SKILL STONES");
    auto *disc = s.run.find("SkillStonesDisc");
    ASSERT_TRUE(disc);
    const Rect2 d = disc->global_rect();
    const Image shot = s.run.shot("skill_stones_window");
    ASSERT_GT(shot.width(), 0);
    // Each socket holds a fire stone, drawn as a fire-coloured tile while no stone art is packaged;
    // probed beside its grade letter.
    const Color fire = *Color::from_hex("d62828");
    for (int slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        const float a = ui::SOCKET_ANGLES[slot] * std::numbers::pi_v<float> / 180.0f;
        const Vec2 at =
            d.position + d.size * 0.5f + Vec2{std::cos(a), std::sin(a)} * (d.size.x * ui::SOCKET_RADIUS);
        const Color c = shot.get_pixel(int(at.x + 16), int(at.y + 16));
        EXPECT_NEAR(c.r, fire.r, 0.08f);
        EXPECT_NEAR(c.g, fire.g, 0.08f);
        EXPECT_NEAR(c.b, fire.b, 0.08f);
    }
}

TEST(SkillStonesWindow, TheGearPageKeptFromBeforeTheGateOpenedIsBuiltAgainWithTheEntry) {
    Stones s(10);
    auto &host = dynamic_cast<AtlasMain &>(s.run.screen());
    ASSERT_TRUE(host._collection_open);
    s.run.tap("Nav_GEAR");
    s.run.frames(3);
    EXPECT_FALSE(s.run.find("GearSkillStones"));
    // Away and back with nothing changed: the kept page comes back as it was.
    s.run.tap("Nav_BATTLE");
    s.run.frames(3);
    const int hits = host.page_cache_hits;
    s.run.tap("Nav_GEAR");
    s.run.frames(3);
    EXPECT_EQ(host.page_cache_hits, hits + 1);
    EXPECT_FALSE(s.run.find("GearSkillStones"));
    // The gate opens while the page is kept: the return builds it anew with the entry.
    s.run.tap("Nav_BATTLE");
    s.run.frames(3);
    s.game().state()["highest_stage"] = 50;
    ASSERT_TRUE(skill_stones::is_open(s.game()));
    const int before = host.page_cache_hits;
    s.run.tap("Nav_GEAR");
    s.run.frames(3);
    EXPECT_EQ(host.page_cache_hits, before);
    EXPECT_TRUE(s.run.find("GearSkillStones"));
}

TEST(SkillStonesWindow, AShutGateShowsTheLockAndRefusesEverySocket) {
    Stones s(1);
    s.open();
    ASSERT_TRUE(s.run.find(ui::NAME));
    EXPECT_TRUE(s.run.find("SkillStonesLocked"));
    EXPECT_TRUE(s.run.find("StoneRowLock"));
    s.press("SkillStoneSocket_0");
    EXPECT_FALSE(s.toast().empty());
    EXPECT_FALSE(s.run.find(ui::PICKER));
    EXPECT_TRUE(s.run.find(ui::NAME));
}

TEST(SkillStonesWindow, CountTabsWornRowAndNextStone) {
    Stones s(5, true);
    s.open();
    EXPECT_EQ(s.text("SkillStonesCount"),
              fill("%d / %d stones", {skill_stones::owned_count(s.game()),
                                      int64_t(skill_stones::content(s.game()).stones.size())}));
    EXPECT_EQ(s.text("StoneRowEffect", s.run.find("SkillStoneRow_0")), "No stone set");
    const skill_stones::Stone *next = skill_stones::next_stone(s.game());
    ASSERT_TRUE(next);
    auto *tile = s.run.find("SkillStonesNext");
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->tooltip, fill("Next: %s · Stage %d",
                                  {skill_stones::stone_name(s.game(), next->index), next->need_stage}));
    // The page in force carries the pip; a tab shows another page, which can be edited.
    EXPECT_TRUE(s.run.find("SkillStonesPage_0")->find("WornPip"));
    EXPECT_FALSE(s.run.find("SkillStonesPage_1")->find("WornPip"));
    s.press("SkillStonesPage_1");
    EXPECT_TRUE(s.run.find<Button>("SkillStonesPage_1")->get_meta("selected").as_bool());
    s.press("SkillStoneSocket_0");
    ASSERT_TRUE(s.run.find(ui::PICKER));
    s.press("SkillStoneChoice_" + std::to_string(s.first(0)));
    EXPECT_EQ(skill_stones::worn(s.game(), 1).at(0), s.first(0));
    EXPECT_EQ(skill_stones::worn(s.game(), 0).at(0), 0) << "the page in force is left alone";
    EXPECT_TRUE(s.run.find<Button>("SkillStonesPage_1")->get_meta("selected").as_bool()) << "back on page 2";
}

TEST(SkillStonesPicker, OwnedAndUnownedCardsSetRefuseAndRemove) {
    Stones s(5, true);
    s.open();
    s.press("SkillStoneSocket_0");
    ASSERT_TRUE(s.run.find(ui::PICKER));
    bool some_owned = false, some_not = false;
    for (const skill_stones::Stone *stone : skill_stones::stones_for_slot(s.game(), 0)) {
        auto *card = s.run.find("SkillStoneCard_" + std::to_string(stone->index));
        ASSERT_TRUE(card);
        const bool owned = card->get_meta("owned").as_bool();
        EXPECT_EQ(owned, skill_stones::owned(s.game(), stone->index));
        EXPECT_EQ(bool(card->find("SkillStoneNeed")), !owned);
        (owned ? some_owned : some_not) = true;
    }
    EXPECT_TRUE(some_owned && some_not);
    EXPECT_FALSE(s.run.find("SkillStoneRemove")) << "nothing to remove yet";

    const int64_t stone = s.first(0);
    s.press("SkillStoneChoice_" + std::to_string(stone));
    EXPECT_TRUE(s.run.find(ui::NAME)) << "a set stone rebuilds the window";
    EXPECT_EQ(skill_stones::worn(s.game(), 0).at(0), stone);

    // The worn stone again is refused and the picker stays.
    s.press("SkillStoneSocket_0");
    ASSERT_TRUE(s.run.find("SkillStoneCard_" + std::to_string(stone))->find("SkillStoneWorn"));
    s.press("SkillStoneChoice_" + std::to_string(stone));
    EXPECT_EQ(s.toast(), "Already set.");
    EXPECT_TRUE(s.run.find(ui::PICKER));

    s.press("SkillStoneRemove");
    EXPECT_EQ(skill_stones::worn(s.game(), 0).at(0), 0);
    EXPECT_TRUE(s.run.find(ui::NAME));
}

TEST(SkillStonesWindow, TheDiscCentreIsEmptyWithoutASlottedSkill) {
    Stones s;
    s.game().state()["skill_slots"] = List{"", "null"};
    s.open();
    EXPECT_FALSE(s.run.find("SkillStonesLead"));
}

} // namespace
