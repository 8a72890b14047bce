// The spirit window in the running game on the shipped content, headless: the gate on both ways in,
// a new game's window, buying a slot, the four ways of quick equip, the slot picker's tags, refusals and
// copy stacks, the development window's rows and their timer, the number and role texts, the help
// page's values, and a slotted spirit reaching the fight.

#include "base/format.h"
#include "debug/spirits_scene.h"
#include "engine/image.h"
#include "engine/timer.h"
#include "equipment/equipment_collection.h"
#include "game/game_state.h"
#include "game_run.h"
#include "presentation/atlas_battle_view.h"
#include "screens/combat/battle_analysis.h"
#include "screens/spirits/bound_lanterns_ui.h"
#include "spirits/bound_lanterns.h"
#include "spirits_fixture.h"
#include "trials/vigil_font.h"
#include "ui/help_sheet.h"
#include "ui/screen_registry.h"
#include "ui/ui_kit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace {

using namespace spirits_fixture;

} // namespace

// _pct takes a fraction and multiplies by 100, while stat_pct takes a number that is already a
// percent; mixing them up puts a value off by a factor of 100. The _pct cases keep the decimals of
// small values (0.0125 gives "1.25%") but show a larger one whole (0.123 gives "12%", not
// "12.3%").
TEST(SpiritTexts, PercentsStatsGlueAndNumbers) {
    const std::pair<double, const char *> cards[] = {
        {0.0125, "1.25%"}, {0.15, "15%"}, {0.1, "10%"},   {0.004, "0.4%"},
        {0.015, "1.5%"},   {0.0, "0%"},   {0.123, "12%"},
    };
    for (const auto &[power, want] : cards)
        EXPECT_EQ(ui::_pct(power), want) << power;
    // These are percents already, shown with at most one decimal and without a trailing ".0".
    // Rounding comes before that zero is dropped: 99.96 becomes 100.0 and then "100%", 0.04
    // becomes 0.0 and then "0%", and 12.26 keeps its digit as "12.3%".
    const std::pair<double, const char *> stats[] = {
        {0.0, "0%"},     {2.5, "2.5%"},   {3.04, "3%"},     {0.04, "0%"},
        {150.4, "150%"}, {99.96, "100%"}, {12.26, "12.3%"},
    };
    for (const auto &[percent, want] : stats)
        EXPECT_EQ(ui::stat_pct(percent), want) << percent;
    // The spaces beside a slash or a middle dot become no-break spaces, so a count such as "3 / 4"
    // can't be split over two lines. Text without such spaces comes back unchanged. The expected
    // literals are broken before a digit because a hex escape swallows the hex digits that follow
    // it: "\xA0" and "4" in one literal would be read as the single escape \xA04.
    const std::pair<const char *, const char *> glued[] = {
        {"3 / 4", "3\xC2\xA0/\xC2\xA0"
                  "4"},
        {"Copies · 1 / 4", "Copies\xC2\xA0\xC2\xB7\xC2\xA0"
                           "1\xC2\xA0/\xC2\xA0"
                           "4"},
        {"a/b", "a/b"},
        {"", ""},
    };
    for (const auto &[text, want] : glued)
        EXPECT_EQ(ui::_glue(text), want) << text;
    EXPECT_EQ(ui::_number(12.0), "12");
    EXPECT_EQ(ui::_number(0.5), "0.5");
}

TEST(SpiritTexts, EveryRoleHasItsNameIconLineAndSentence) {
    struct Case {
        const char *role, *name, *sentence;
    };
    // The expected sentences hold numbers already worked out for the power passed below: 0.0123456
    // is 1.23456 percent, which gives 1.23 whether it is cut or rounded, so one input serves both
    // kinds of role. The last two rows cover the fallback: "support" has a name of its own but
    // shares the general sentence, and an unknown role gets the name "SPIRIT" with that same
    // sentence.
    const Case cases[] = {
        {"remaining_hp_boss", "BOSS HP CUT",
         "Every 12 active seconds, removes 1.23% of the boss's remaining HP, capped at 0.5% of its maximum "
         "HP. Both "
         "amounts round down to whole HP."},
        {"normal_skill_damage", "NORMAL SKILL DAMAGE",
         "+1.23% direct skill damage against normal enemies while equipped."},
        {"hp_multiplier", "HEALTH SUPPORT", "+1.23% maximum HP while equipped. Equipping does not heal you."},
        {"gold_double_proc", "GOLD SUPPORT", "1.23% chance to double an earned normal enemy Gold reward."},
        {"xp_double_proc", "EXPERIENCE SUPPORT", "1.23% chance to double an earned field chest XP reward."},
        {"cooldown_progress", "SKILL RECOVERY",
         "Every 10 active seconds, advances equipped active skill recovery by 1.23% of base cooldown, up to "
         "0.2 "
         "seconds each. Spirit recovery is unchanged."},
        {"normal_execute", "NORMAL FINISHER",
         "After a successful normal hit, finishes a normal enemy at 1.23% remaining HP or less. Bosses are "
         "immune."},
        {"first_hit_hp_cut", "OPENING HP CUT",
         "Before the first successful normal hit on a full-HP normal enemy, removes 1.23% of its maximum HP, "
         "rounded "
         "down. Bosses are immune."},
        {"boss_skill_damage", "BOSS SKILL DAMAGE",
         "+1.23% direct skill damage against bosses while equipped."},
        {"high_hp_target_bonus", "HIGH HP DAMAGE",
         "+1.23% direct attack and skill damage against a target above 70% HP before the hit."},
        {"deadline_burst", "FINAL BOSS BURST",
         "+1.23% direct attack and skill damage during the final 5 seconds of a boss challenge."},
        {"one_enemy_clock_freeze", "ENEMY FREEZE",
         "Once at battle second 8, freezes the current enemy for 1.50 seconds (bosses: 0.75). Your timers "
         "keep "
         "running."},
        {"support", "MANA SUPPORT", "Only equipped Spirits activate their battle roles."},
        {"no_such_role", "SPIRIT", "Only equipped Spirits activate their battle roles."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.role);
        EXPECT_EQ(ui::role_name(c.role), c.name);
        EXPECT_FALSE(ui::role_icon(c.role).empty());
        // The role is a C string, so it is wrapped in a string_view to compare the text and not
        // the pointers. The freeze needs its own input because its power is a time in seconds: 1.5
        // prints as "1.50 seconds", with half of it, 0.75, for bosses.
        const bool freeze = std::string_view(c.role) == "one_enemy_clock_freeze";
        // The HP cuts cut the percent in hundredths; the others round it.
        EXPECT_EQ(ui::_description(c.role, freeze ? 1.5 : 0.0123456), c.sentence);
    }
    // The sentences keep two decimals even for a whole percent, so 0.15 reads "+15.00%" here where
    // the card's _pct shows "15%".
    EXPECT_EQ(ui::_description("normal_skill_damage", 0.15),
              "+15.00% direct skill damage against normal enemies "
              "while equipped.");
}

TEST(SpiritTexts, CardsAndShortLinesFollowTheSlotAndTheRole) {
    Spirits s(60);
    // The three spirits cover three situations: one in the partner slot, one in a later slot with
    // an empty slot between them, and one owned but not slotted. The last shows that the short
    // line is also written for a spirit that isn't equipped.
    s.own({{MOTH, MOTH}, {WISP, WISP}, {"spirit_dusk_shade", "spirit_dusk_shade"}}, List{MOTH, "", WISP}, {},
          List{true, true, true});
    BoundLanterns &rt = s.lanterns();
    const Dict view = rt.snapshot(s.run.game().state(), 200);
    // Returns a copy of the roster row, as the lambda's deduced type is Dict and not a reference.
    // An id that isn't in the roster gives an empty Dict, which shows up as a failed text or
    // number check further down.
    auto row = [&view](std::string_view id) {
        for (const Value &r : json::list(view, "roster"))
            if (json::text(r.get_object(), "id") == id)
                return r.get_object();
        return Dict{};
    };
    // The partner slot's tenth more: the same spirit shows more in slot 0 than outside it.
    const Dict moth = row(MOTH);
    // The last argument names the spirit in the partner slot, so the same row and record can be
    // priced both ways without changing the state. A power of 0.10 alone must come out as 0.11
    // with the spirit named as partner.
    const double partner = ui::card_power(rt, moth, view, ui::main_record(rt, moth, view), MOTH);
    const double alone = ui::card_power(rt, moth, view, ui::main_record(rt, moth, view), "");
    EXPECT_NEAR(partner, alone * 1.1, 1e-12);
    // card_stat gets no partner argument and has to find it in the snapshot's slots. The moth is
    // in slot 0 there, so the card must show the raised power and not the plain one.
    EXPECT_EQ(ui::card_stat(rt, moth, view).text, "+" + ui::_pct(partner));
    EXPECT_EQ(ui::_short_effect(rt, moth, view), fill("+%.2f%% damage · final 5s boss", {partner * 100}));
    // Seconds for the freeze; the period for the boss cut.
    EXPECT_NE(ui::card_stat(rt, row(WISP), view).text.find(" s"), std::string::npos);
    EXPECT_NE(ui::_short_effect(rt, row("spirit_dusk_shade"), view).find(" · 20s"), std::string::npos);
}

TEST(SpiritWindow, AClosedGateShowsOnlyItsMessageFromAlliesAndTheRegistry) {
    // Stage 5 is below the gate, while the tests that open the window start at stage 20 or later.
    // Both ways in must leave no modal up, which the fixture's window() reports as an empty name.
    Spirits s(5);
    s.run.tap("Nav_ALLIES");
    s.run.frames(2);
    ASSERT_TRUE(s.run.find<Button>("AlliesSpirits"));
    s.run.tap("AlliesSpirits");
    EXPECT_EQ(s.window(), "");
    EXPECT_NE(s.toast().find("Spirits"), std::string::npos) << s.toast();
    // The first toast is cleared so that the check after the registry call can't pass on the
    // message left over from the tap.
    s.run.screen().hide_toast();
    // The registry answers true even though the gate stays shut: the request counts as handled
    // once its message is told, so the result doesn't mean that a window is up.
    EXPECT_TRUE(screen_registry::open(s.host(), "bound_lanterns"));
    s.run.frames(1);
    EXPECT_EQ(s.window(), "");
    EXPECT_NE(s.toast().find("Spirits"), std::string::npos);
}

TEST(SpiritWindow, ANewGameShowsNoneOwnedTheSlotsByRuleAndZeroTotals) {
    // No collection is put in place here, so the window reads the state that creating the hero
    // left. Stage 20 passes the gate but not the stages 40 and 80 of the other two slots, which is
    // why slot 1 has no red dot.
    Spirits s(20);
    s.run.tap("Nav_ALLIES");
    s.run.frames(2);
    s.run.tap("AlliesSpirits");
    ASSERT_EQ(s.window(), ui::WINDOW_NAME);
    EXPECT_TRUE(s.run.screen().system_screen());
    EXPECT_EQ(s.text("SpiritOwnedCount"), "0/12");
    // The free first slot is open; the others wait for their stages.
    EXPECT_TRUE(s.in("SpiritSlot0", "SlotPlus"));
    EXPECT_EQ(s.text_in("SpiritSlot1", "SlotStage"), "Stage 40");
    EXPECT_EQ(s.text_in("SpiritSlot2", "SlotStage"), "Stage 80");
    EXPECT_FALSE(s.in("SpiritSlot1", "RedDot"));
    // Walking STAT_ROWS, the window's own table, means a stat added there is checked here too and
    // needs a SpiritTotal_ control named after its key. A zero total is still written out as
    // "+0%", in the muted colour.
    for (const ui::StatRow &row : ui::STAT_ROWS) {
        auto *value = dynamic_cast<Label *>(s.in("SpiritTotal_" + std::string(row.key), "SpiritTotalValue"));
        ASSERT_TRUE(value) << row.key;
        EXPECT_EQ(value->text(), "+0%");
        EXPECT_EQ(value->theme_color("font_color"), ui_kit::MUTED);
    }
    EXPECT_EQ(s.text("SpiritInventoryCount"), "0/60");
    EXPECT_EQ(s.run.find<Button>("SpiritDetail_" + std::string(MOTH))->accessible_name, "Ember Moth");
    EXPECT_TRUE(s.run.find<Button>("SpiritEvolutionEntry"));
    EXPECT_TRUE(s.run.find<Button>("SpiritSummonEntry"));
    // A stage not reached says so and buys nothing.
    s.run.tap("SpiritSlot2");
    EXPECT_EQ(s.toast(), "Locked until Stage 80.");
    EXPECT_EQ(s.window(), ui::WINDOW_NAME);
}

TEST(SpiritWindow, AnAffordableClosedSlotShowsItsPriceAndBuysOnATap) {
    Spirits s(45);
    s.own({{MOTH, MOTH}}, List{"", "", ""}, {}, List{true, false, false});
    // Stage 45 is past the 40 that slot 1 asks for, so only the price is left to meet: 600 Jade
    // covers 500 and leaves 100. The red dot needs both conditions, as the second half shows with
    // the stage met and the money short.
    s.run.game().state().rec_mut("wallets")["hollow_jade"] = 600;
    s.open();
    EXPECT_EQ(s.text_in("SpiritSlot1", "SlotPrice"), "500");
    EXPECT_TRUE(s.in("SpiritSlot1", "RedDot"));
    s.run.tap("SpiritSlot1");
    // Controls count slots from zero and messages count them from one, so SpiritSlot1 is "slot 2"
    // to the player.
    EXPECT_EQ(s.toast(), "Spirit slot 2 opened.");
    EXPECT_EQ(json::whole(json::rec(s.run.game().state(), "wallets"), "hollow_jade"), 100);
    EXPECT_TRUE(s.in("SpiritSlot1", "SlotPlus")) << "the rebuilt window shows it open";
    // Short of Jade: the price is told, nothing is bought.
    s.run.game().state()["highest_stage"] = 90;
    s.open();
    EXPECT_FALSE(s.in("SpiritSlot2", "RedDot"));
    s.run.tap("SpiritSlot2");
    EXPECT_EQ(s.toast(), "Hollow Jade 1.5K");
}

TEST(SpiritWindow, QuickEquipEmptiesReplacesFillsOrAsksForTheSlot) {
    Spirits s(90);
    // An instance id is the spirit's id, then "~copy", the grade, an underscore and a running
    // number, so this is the first grade 3 copy of the moth. The main instance uses the bare
    // spirit id.
    const std::string copy = std::string(MOTH) + "~copy3_1";
    // The slots go through these states: copy, wisp, empty; then copy, empty, empty; then moth,
    // empty, empty; then moth, wisp, empty; then moth, wisp, kite; and last moth, wisp, lamp. Each
    // tap depends on the slots the one before it left, so the order of the steps can't be changed
    // freely.
    s.own({{MOTH, MOTH},
           {copy, MOTH, Dict{{"rarity", 3}, {"evolution_stage", 2}, {"copy_grade", 3}, {"locked", true}}},
           {WISP, WISP},
           {KITE, KITE},
           {LAMP, LAMP}},
          List{copy, WISP, ""}, {}, List{true, true, true});
    s.open();
    // In a slot: the "-" plate empties it.
    ASSERT_TRUE(s.run.find<Button>("SpiritQuickEquip_" + std::string(WISP)));
    EXPECT_EQ(s.run.find<Button>("SpiritQuickEquip_" + std::string(WISP))->accessible_name, "Unequip");
    EXPECT_TRUE(s.in("SpiritDetail_" + std::string(WISP), "TileEquipped"));
    s.run.tap("SpiritQuickEquip_" + std::string(WISP));
    EXPECT_EQ(s.slot(1), "");
    // Another instance of its spirit in a slot: it takes that slot.
    s.run.tap("SpiritQuickEquip_" + std::string(MOTH));
    EXPECT_EQ(s.slot(0), MOTH);
    // Else the first open empty slot, partner first.
    s.run.tap("SpiritQuickEquip_" + std::string(WISP));
    EXPECT_EQ(s.slot(1), WISP);
    s.run.tap("SpiritQuickEquip_" + std::string(KITE));
    EXPECT_EQ(s.slot(2), KITE);
    // Every open slot taken by others: the choice of the slot.
    s.run.tap("SpiritQuickEquip_" + std::string(LAMP));
    ASSERT_EQ(s.window(), ui::CHOICE_NAME);
    // The index counts from zero, so this is the third slot, and the lamp pushes out the kite that
    // the previous step put there.
    s.run.tap("ChooseActiveSlot2");
    EXPECT_EQ(s.slot(2), LAMP);
    EXPECT_EQ(s.window(), ui::WINDOW_NAME);
}

TEST(SpiritWindow, ARefusedChangeIsToldAndTheWindowRebuilt) {
    Spirits s(45);
    s.own({{MOTH, MOTH}}, List{"", "", ""}, {}, List{true, false, false});
    s.open();
    s.run.tap("SpiritSlot0");
    ASSERT_EQ(s.window(), ui::PICKER_NAME);
    // The state moved after the picker was built: the revision it holds is stale.
    Dict &stored = s.run.game().state()["bound_lanterns"].as_object();
    stored["revision"] = json::whole(stored, "revision") + 1;
    s.run.tap("ChooseSpirit_" + std::string(MOTH));
    EXPECT_EQ(s.slot(0), "");
    EXPECT_EQ(s.toast(), BoundLanterns::STALE_LANTERN);
    // The refusal leads back to the spirit window and not to the picker, since a picker left
    // standing would go on sending its old revision.
    EXPECT_EQ(s.window(), ui::WINDOW_NAME);
}

TEST(SpiritPicker, TagsDimmedRefusalCopyStacksAndTheEmptyButton) {
    Spirits s(90);
    const std::string second = std::string(MOTH) + "~copy2_1";
    // The two moths differ in grade: the main one is at form 0 and the copy of grade 2 at form 1.
    // The spare wisps are a list with one count per grade, starting at grade 1, so the 3 in third
    // place means three copies of grade 3. That makes the stack's button end in "_3" and its
    // caption show form 2, one below the grade.
    s.own({{MOTH, MOTH},
           {second, MOTH, Dict{{"rarity", 2}, {"evolution_stage", 1}, {"copy_grade", 2}, {"locked", true}}},
           {WISP, WISP}},
          List{"", "", MOTH}, Dict{{WISP, List{0, 0, 3, 0, 0}}}, List{true, true, true});
    ui::_choose(s.host(), 0);
    s.run.frames(1);
    ASSERT_EQ(s.window(), ui::PICKER_NAME);
    EXPECT_EQ(s.run.screen().modal_title_text()->text(), "PARTNER");
    auto *main = s.run.find<Button>("ChooseSpirit_" + std::string(MOTH));
    auto *other = s.run.find<Button>("ChooseSpirit_" + second);
    ASSERT_TRUE(main && other);
    // The tag follows the spirit and not the instance: both moth cards name slot 3, although only
    // the main one sits in it. The number is the slot index 2 counted from one.
    EXPECT_EQ(s.text_in("ChooseSpirit_" + std::string(MOTH), "PickTag"), "EQUIPPED · 3");
    EXPECT_EQ(s.text_in("ChooseSpirit_" + second, "PickTag"), "EQUIPPED · 3");
    // The main moth stays bright because choosing it moves it from slot 3 to the partner slot,
    // which leaves one active moth. Choosing the copy would leave two.
    EXPECT_EQ(main->modulate().a, 1.0f);
    EXPECT_LT(other->modulate().a, 1.0f) << "blocked beside the main Spirit in slot 3";
    EXPECT_EQ(s.text_in("ChooseSpirit_" + std::string(MOTH), "PickCaption"), "Lv. 1 · ★0");
    EXPECT_EQ(s.text_in("ChooseSpirit_" + second, "PickCaption"), "Lv. 1 · ★1");
    // The copy stack: level 1, form 2, three copies.
    EXPECT_EQ(s.text_in(std::string("ChooseSpiritCopy_") + WISP + "_3", "PickCaption"), "Lv. 1 · ★2 · ×3");
    auto *clear = s.run.find<Button>("ClearSpiritSlot");
    ASSERT_TRUE(clear);
    EXPECT_TRUE(clear->disabled()) << "the slot is empty";
    EXPECT_FALSE(s.run.find<Button>("BACK")) << "back is the window's own back action";

    // The blocked card is refused by the rules; the window comes back.
    s.run.tap("ChooseSpirit_" + second);
    EXPECT_EQ(s.toast(), "Only one instance of each Spirit may be active.");
    EXPECT_EQ(s.window(), ui::WINDOW_NAME);
    // The main Spirit moves from slot 3 into the partner slot.
    ui::_choose(s.host(), 0);
    s.run.frames(1);
    s.run.tap("ChooseSpirit_" + std::string(MOTH));
    EXPECT_EQ(s.slot(0), MOTH);
    EXPECT_EQ(s.slot(2), "");
    // A copy: one is used, the new instance in the slot.
    ui::_choose(s.host(), 1);
    s.run.frames(1);
    s.run.tap(std::string("ChooseSpiritCopy_") + WISP + "_3");
    EXPECT_EQ(s.slot(1), std::string(WISP) + "~copy3_1");
    // The card of the instance in the slot is disabled and tagged; the slot can be emptied.
    ui::_choose(s.host(), 0);
    s.run.frames(1);
    EXPECT_TRUE(s.run.find<Button>("ChooseSpirit_" + std::string(MOTH))->disabled());
    EXPECT_EQ(s.text_in("ChooseSpirit_" + std::string(MOTH), "PickTag"), "EQUIPPED");
    ASSERT_FALSE(s.run.find<Button>("ClearSpiritSlot")->disabled());
    s.run.tap("ClearSpiritSlot");
    EXPECT_EQ(s.slot(0), "");
    // Back from a picker is the spirit window.
    ui::_choose(s.host(), 0);
    s.run.frames(1);
    s.run.back();
    EXPECT_EQ(s.window(), ui::WINDOW_NAME);
}

TEST(SpiritDevelopment, RowsFollowTheStateWhileOpenAndTheTimerGoesWithTheWindow) {
    Spirits s(90);
    s.own({{MOTH, MOTH, Dict{{"normal_level", 5}}}}, List{MOTH, "", ""}, {}, List{true, true, true});
    ui::_development(s.host(), MOTH);
    s.run.frames(1);
    ASSERT_EQ(s.window(), ui::DEVELOPMENT_NAME);
    EXPECT_EQ(s.run.screen().modal_title_text()->text(), "EMBER MOTH");
    EXPECT_EQ(s.text("SpiritFormLabel"), "FORM 0 / 7  ·  ?");
    EXPECT_EQ(s.text("SpiritGrowthLabel_normal_level"), "Level · 5 / 20");
    // The pointer is kept across the refresh below and read again there, so the timer has to
    // update the rows in place. Rebuilding the window on each tick would leave this button
    // dangling.
    auto *level = s.run.find<Button>("SpiritGrow_normal_level");
    ASSERT_TRUE(level);
    EXPECT_TRUE(level->disabled()) << "no oil yet";
    EXPECT_NE(level->tooltip.find("Lantern Oil."), std::string::npos);
    // Oil and splinters earned elsewhere open the button within a quarter second.
    Dict font = vigil_font::empty();
    font["oil"] = 1'000'000;
    s.run.game().state()[vigil_font::KEY] = font;
    s.run.game().state().rec_mut(EquipmentCollection::KEY)["cubes"] = 100'000;
    // The wait is counted in fixed steps: with a step of 1/60 s, a quarter second is 15 frames,
    // and two more cover the fraction cut off by the cast and the frame on which the timer fires.
    s.run.frames(int(ui::REFRESH_SECONDS / FIXED_STEP) + 2);
    EXPECT_FALSE(level->disabled()) << level->tooltip << " / " << s.text("SpiritCost_normal_level");
    EXPECT_NE(s.text("SpiritCost_normal_level").find("Lantern Oil 1M"), std::string::npos);
    ASSERT_TRUE(s.run.find<Timer>("SpiritGrowthTimer"));
    s.run.tap("SpiritGrow_normal_level");
    EXPECT_EQ(json::whole(
                  json::rec(json::rec(json::rec(s.run.game().state(), "bound_lanterns"), "instances"), MOTH),
                  "normal_level"),
              6);
    EXPECT_EQ(s.window(), ui::DEVELOPMENT_NAME) << "it opens itself again";
    s.run.back();
    EXPECT_EQ(s.window(), ui::WINDOW_NAME);
    EXPECT_FALSE(s.run.find<Timer>("SpiritGrowthTimer"));
}

TEST(SpiritDevelopment, TheCapTheTopRarityAndTheClosedPathsSayWhy) {
    struct Case {
        const char *what;
        Dict fields;
        const char *axis;
        const char *cost;
    };
    const Case cases[] = {
        {"level cap", Dict{{"normal_level", 20}}, "normal_level", "MAX"},
        {"top rarity", Dict{{"rarity", 5}, {"evolution_stage", 4}}, "rarity", "MAX"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new game for each case keeps the fields of one from reaching the next. growth_texts is
        // called directly, so no window has to be open to read the rows.
        Spirits s(90);
        s.own({{MOTH, MOTH, c.fields}}, List{MOTH, "", ""}, {}, List{true, true, true});
        const ui::GrowthTexts texts = ui::growth_texts(s.run.game(), s.lanterns(), MOTH);
        auto row = std::find_if(texts.rows.begin(), texts.rows.end(),
                                [&c](const ui::GrowthRow &r) { return r.axis == c.axis; });
        // This has to be fatal: with no row for the axis the iterator is the end of the list, and
        // the lines below would dereference it.
        ASSERT_NE(row, texts.rows.end());
        EXPECT_EQ(row->cost, c.cost);
        EXPECT_FALSE(row->enabled);
    }
    // At the cap the level button says what raises it.
    Spirits s(90);
    s.own({{MOTH, MOTH, Dict{{"normal_level", 20}}}}, List{MOTH, "", ""}, {}, List{true, true, true});
    const ui::GrowthTexts texts = ui::growth_texts(s.run.game(), s.lanterns(), MOTH);
    EXPECT_EQ(texts.rows.front().title, "Level · 20 / 20");
    EXPECT_EQ(texts.rows.front().tooltip, "Evolve or awaken this Spirit to raise its Lv.20 cap.");
}

// The shipped spirits keep growth switched off; a pack that switches it on shows why a path is shut.
TEST(SpiritDevelopment, TheUniqueSkillAndAwakeningLinesSayWhatTheyWaitFor) {
    Scratch pack;
    const fs::path doc = fs::path(std::string(bound_lanterns::DATA_PATH));
    mirror_pack(DRAVIK_PACK_DIR, pack.path, {doc});
    // The document is read from the shipped pack, changed in memory and written to the scratch
    // pack, so the shipped content that the other tests load stays as it is.
    Value content = json::parse(read_file(fs::path(DRAVIK_PACK_DIR) / doc)).value;
    content.as_object()["growth_enabled"] = true;
    // Without the rarity a skill step asks for, the skill's own rule speaks.
    for (Value &recipe : content.as_object()["progression"].as_object()["unique_rank_recipes"].as_array())
        recipe.as_object()["requires"] = Dict{};
    // The stream is a temporary, so it is flushed and closed at the end of this statement. That
    // must happen before the game is created from the pack, or it could read a document that is
    // only partly written.
    std::ofstream(pack.path / doc) << json::print(content).text;
    Scratch data;
    GameRun run(data.str(), pack.str());
    create(run);
    run.game().state()["highest_stage"] = 90;
    run.frames(1);
    BoundLanterns &lanterns = run.game().part<BoundLanterns>();
    // Lays the given fields over a default record and replaces the whole stored collection with
    // that one spirit, so a call carries nothing over from an earlier one. The rows come back by
    // axis, which lets the caller pick one without relying on their order.
    auto texts_for = [&](const Dict &fields) {
        Dict record = lanterns._record(MOTH);
        for (const auto &f : fields)
            record[f.key()] = f.value();
        run.game().state()["bound_lanterns"] = Dict{{"version", 2},
                                                    {"revision", 0},
                                                    {"owned", List{MOTH}},
                                                    {"instances", Dict{{MOTH, record}}},
                                                    {"slots", List{MOTH, "", ""}},
                                                    {"cooldowns", Dict{}},
                                                    {"equipped", ""},
                                                    {"cooldown_remaining", 0.0}};
        const ui::GrowthTexts texts = ui::growth_texts(run.game(), lanterns, MOTH);
        std::map<std::string, ui::GrowthRow> rows;
        for (const ui::GrowthRow &r : texts.rows)
            rows[r.axis] = r;
        return rows;
    };
    // The row is copied out of a temporary map, so it outlives the statement. An axis that isn't
    // there would give an empty row, and the text checks would then fail.
    auto unique = texts_for(Dict{{"normal_level", 20}})["unique_rank"];
    // The cost text has the price on its first line and the reason it is shut on the next, so the
    // part before the line break is compared alone. It has passed through _glue, and the plain
    // text would not match its no-break spaces.
    EXPECT_EQ(unique.cost.substr(0, unique.cost.find('\n')), ui::_glue("Same-element copies · 0 / 2"))
        << unique.cost;
    EXPECT_NE(unique.cost.find("\nIts skill opens at Legendary."), std::string::npos) << unique.cost;
    EXPECT_FALSE(unique.enabled);
    EXPECT_EQ(unique.tooltip, "Its skill opens at Legendary.");
    // Everything about the moth itself is high here, but it is the single spirit owned, so what
    // remains is the rule about the whole collection of twelve.
    auto awakening = texts_for(Dict{{"normal_level", 120},
                                    {"rarity", 5},
                                    {"evolution_stage", 5},
                                    {"awakening", 6},
                                    {"unique_rank", 5}})["awakening"];
    EXPECT_NE(awakening.cost.find("\nCollect all twelve Spirits at Mythic first."), std::string::npos)
        << awakening.cost;
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // text begins with the copies line.
    EXPECT_EQ(awakening.cost.rfind(ui::_glue("Copies · "), 0), 0u) << awakening.cost;
    EXPECT_FALSE(awakening.enabled);
}

TEST(SpiritHelp, TheRulesPageOpensWithItsValuesFilled) {
    Spirits s(20);
    s.open();
    s.run.tap("SpiritInformation");
    ASSERT_EQ(s.window(), help_sheet::NAME);
    std::string all;
    // The paragraphs are gathered into one text, so the checks don't depend on which of them holds
    // a value. Numbers with no label behind them are skipped.
    for (int i = 1; i < 10; ++i)
        if (Label *l = s.run.help_text(i))
            all += l->text() + "\n";
    EXPECT_NE(all.find("Stage 40 for 500 Hollow Jade"), std::string::npos) << all;
    EXPECT_NE(all.find("Stage 80 for 1,500 Hollow Jade"), std::string::npos) << all;
    EXPECT_NE(all.find("by 10%"), std::string::npos) << all;
    EXPECT_NE(all.find("1.1 times"), std::string::npos) << all;
    // A brace left in the text would mean a placeholder that was never given its value.
    EXPECT_EQ(all.find('{'), std::string::npos) << all;
    s.run.back();
    EXPECT_EQ(s.window(), ui::WINDOW_NAME) << "leaving the page returns to the window";
}

TEST(SpiritInPlay, ASpiritSlottedFromTheWindowFloatsBesideTheHeroAndIsNamedInTheAnalysis) {
    Spirits s(20);
    s.own({{MOTH, MOTH}}, List{"", "", ""}, {}, List{true, false, false});
    s.run.tap("Nav_ALLIES");
    s.run.frames(2);
    s.run.tap("AlliesSpirits");
    s.run.tap("SpiritQuickEquip_" + std::string(MOTH));
    ASSERT_EQ(s.slot(0), MOTH);
    // The spirit window is still up after the equip, so it is closed before going back to the
    // battle page, where the view gets frames to bring the pet in.
    s.run.screen()._close_modal();
    s.run.tap("Nav_BATTLE");
    s.run.frames(10);
    auto *view = dynamic_cast<AtlasBattleView *>(s.run.screen().battle_view());
    ASSERT_TRUE(view);
    ASSERT_EQ(view->spirit_pets.pets().size(), 1u);
    EXPECT_EQ(view->spirit_pets.pets().front().id, MOTH);
    EXPECT_EQ(battle_analysis::_name_icon(s.host(), std::string("spirit:") + MOTH).name, "Ember Moth");
}

namespace {

// The shot's pixel under a point of the canvas.
Color shot_at(const Image &shot, const Control &on, Vec2 canvas) {
    // The shot may have more pixels than the canvas has units, so points are scaled by the ratio
    // of the widths. With a shot 1080 wide over a control 540 wide the scale is 2, and the point
    // (10.5, 20) reads pixel (21, 40). The height uses the same ratio, so the control passed must
    // span the whole shot and share its proportions.
    const float scale = float(shot.width()) / on.size().x;
    return shot.get_pixel(int(std::floor(canvas.x * scale)), int(std::floor(canvas.y * scale)));
}

} // namespace

TEST(SpiritShots, TheWindowAndThePartnerPickerShowTheirParts) {
    Spirits s(20);
    spirits_scene::seed(s.run.game());
    s.open();
    s.run.frames(3);
    const Image window = s.run.shot("spirits_window");
    ASSERT_FALSE(window.empty());
    // The slot ready to buy carries its dot; the partner's tile wears the Legendary rim.
    auto *dot = dynamic_cast<Control *>(s.in("SpiritSlot2", "RedDot"));
    ASSERT_TRUE(dot);
    // The colour checks compare channels with a margin instead of asking for an exact value, which
    // leaves room for blending and smoothed edges.
    const Color red = shot_at(window, s.run.screen(), dot->global_rect().center());
    EXPECT_GT(red.r, red.g + 0.3f);
    auto *tile = s.run.find("SpiritDetail_" + std::string(spirits_scene::PARTNER));
    ASSERT_TRUE(tile);
    const Rect2 t = tile->global_rect();
    // The point lies 1.5 units inside the left edge at half height, on the thin rim and away from
    // the corners. For e09a2a the channels are about 0.88, 0.60 and 0.16, so red leads blue by
    // some 0.71 and green leads it by 0.44, well over both margins.
    const Color rim = shot_at(window, s.run.screen(), t.position + Vec2{1.5f, t.size.y / 2});
    EXPECT_GT(rim.r, rim.b + 0.4f) << "e09a2a";
    EXPECT_GT(rim.g, rim.b + 0.2f);
    // The ring glows gold under the partner.
    auto *ring = s.in("SpiritSlot0", "SlotRing");
    ASSERT_TRUE(ring);
    const Rect2 r = ring->global_rect();
    // The point is a fraction of the ring's size, so it stays on the same part of the ring if the
    // slot is resized. A change to the ring's shape would need new fractions.
    const Color glow = shot_at(window, s.run.screen(), r.position + Vec2{r.size.x * 0.1f, r.size.y * 0.675f});
    EXPECT_GT(glow.r, glow.b + 0.2f);

    ui::_choose(s.host(), 0);
    s.run.frames(3);
    const Image picker = s.run.shot("spirits_picker0");
    ASSERT_FALSE(picker.empty());
    // The partner's own card is disabled and darker than the card beside it; the empty button is ember.
    auto *here = s.run.find("ChooseSpirit_" + std::string(spirits_scene::PARTNER));
    auto *free = s.run.find("ChooseSpirit_spirit_storm_kite");
    auto *clear = s.run.find("ClearSpiritSlot");
    ASSERT_TRUE(here && free && clear);
    // The same offset from the top left corner is used on both cards, so the two samples differ by
    // the dimming and not by where they were taken. The offset is fixed and has to stay on the
    // card's plain fill if the layout changes.
    auto fill_of = [&](Control *c) {
        return shot_at(picker, s.run.screen(), c->global_rect().position + Vec2{8, 90});
    };
    const Color dim = fill_of(here), lit = fill_of(free);
    EXPECT_LT(dim.r + dim.g + dim.b, lit.r + lit.g + lit.b);
    const Color ember = shot_at(picker, s.run.screen(), clear->global_rect().position + Vec2{12, 20});
    EXPECT_GT(ember.r, ember.b + 0.2f);
}
