// The skill slot rows and the skills page's battle chrome on a headless game: how many slots show
// and which can be tapped, the two rows under the fight and the one scrolling row of the chrome,
// the corner tags and chips and their geometry, the AUTO tags greying with the switch, the chrome
// kept while its key holds, shots of both with a drawn padlock (the lock picture left out) and expand
// glyph, and the packaged lock picture on a locked slot.

#include "artgen_leftovers.h"
#include "engine/platform.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "game/game_state.h"
#include "screens/skills/skill_detail_ui.h"
#include "shell/main_screen.h"
#include "sized_run.h"
#include "support/screen_probe.h"
#include "ui/hud_glyphs.h"
#include "ui/ui_kit.h"

#include <gtest/gtest.h>

namespace {

using sized_run::Phone;

// The tag checks depend on these kinds: in the tests that check tags, ACTIVE carries an AUTO tag
// and PASSIVE a passive one.
const char *const ACTIVE = "skill_s01";
const char *const ACTIVE_TWO = "skill_s02";
const char *const PASSIVE = "skill_s30";
// Path inside the packaged root; the drawn padlock tests pass it to mirror_pack as the one file to
// leave out.
const char *const LOCK_PICTURE = "assets/presentation/ui/icons_px/glyph_lock.png";

// Writes the open slot count and the slot contents straight into the game state, then rebuilds the
// current page so the slots are made from them. Call it after other state the slots should show.
// Node pointers taken before the call may be stale afterwards, so look the slots up again.
void slot_skills(Phone &run, int open, List slots) {
    GameState &game = run.game();
    game.state()["active_slot_floor"] = open;
    game.state()["skill_slots"] = std::move(slots);
    // The whole rank table is replaced, so these three skills stand at rank 3 and ranks set
    // earlier are lost.
    Dict ranks;
    for (const char *id : {ACTIVE, ACTIVE_TWO, PASSIVE})
        ranks[id] = 3;
    game.state()["skill_ranks"] = ranks;
    run.screen()._rebuild_page();
    // Layout needs frames to settle; the callers read sizes and global positions straight after
    // this.
    run.frames(2);
}

// Slots are numbered from 1. A missing parent, a missing slot or a node that is not a Button gives
// null, which lets slot_count use it as its stop test.
Button *slot(Node *under, int number) {
    return under ? dynamic_cast<Button *>(under->find("SkillSlot" + std::to_string(number))) : nullptr;
}

// Counts upwards from slot 1 and stops at the first missing number, so a gap would hide the slots
// after it. A null parent counts as 0.
int slot_count(Node *under) {
    int n = 0;
    while (slot(under, n + 1))
        ++n;
    return n;
}

// Compares byte values channel by channel and ignores alpha. With the default tolerance, 200
// against 210 passes and 200 against 211 fails; one channel out of range is enough to fail.
bool near(Color got, Color want, int tolerance = 10) {
    auto d = [&](float a, float b) {
        return std::abs(int(Color::to_byte(a)) - int(Color::to_byte(b))) <= tolerance;
    };
    return d(got.r, want.r) && d(got.g, want.g) && d(got.b, want.b);
}

TEST(SkillSlots, ThreeOpenShowFiveTheFirstLockedTappable) {
    Phone run({720, 1280});
    slot_skills(run, 3, List{ACTIVE, "", ""});
    Node *dock = run.find("SkillDockInset");
    // An assert, because the loop below dereferences slots 1 to 5 unchecked.
    ASSERT_EQ(slot_count(dock), 5);
    const GameState &game = run.game();
    struct Row {
        int number;
        bool disabled;
        const char *symbol; // the child that shows what the slot holds
    };
    // Slot 1 is filled, 2 and 3 are open but empty, 4 and 5 are locked. The first locked slot
    // stays enabled so it can be tapped; the one after it is disabled.
    for (Row row : {Row{1, false, "EquippedSkillIcon"}, Row{2, false, "EmptySlotSymbol"},
                    Row{3, false, "EmptySlotSymbol"}, Row{4, false, "SlotLock"}, Row{5, true, "SlotLock"}}) {
        SCOPED_TRACE(row.number);
        Button *b = slot(dock, row.number);
        EXPECT_EQ(b->disabled(), row.disabled);
        EXPECT_TRUE(b->find(row.symbol));
        EXPECT_GE(b->custom_minimum_size().x, 110);
    }
    // A locked slot names the level that opens it.
    EXPECT_EQ(slot(dock, 5)->tooltip, game.active_slot_requirement(4));
    // The requirement takes an index from 0 while slots are numbered from 1, so slot 4 asks for
    // index 3.
    EXPECT_EQ(slot(dock, 4)->tooltip, game.active_slot_requirement(3));
    EXPECT_EQ(dynamic_cast<Label *>(slot(dock, 2)->find("EmptySlotSymbol"))->text(), "+");
    // Under the fight the slots are square.
    Button *first = slot(dock, 1);
    // The height follows the laid-out width but never drops below 110: a slot 130 wide must ask
    // for a height of 130, one 100 wide for 110.
    EXPECT_FLOAT_EQ(first->custom_minimum_size().y, std::max(110.0f, first->size().x));
    // The packaged lock picture marks a locked slot.
    auto *lock = dynamic_cast<TextureRect *>(slot(dock, 5)->find("SlotLock"));
    ASSERT_TRUE(lock);
    EXPECT_NE(lock->texture(), nullptr);
}

TEST(SkillSlots, WithoutTheLockPictureADrawnPadlockStandsIn) {
    // Declared before the Phone, so it is destroyed after it and the root outlives the game that
    // reads from it.
    game_run::Scratch bare;
    game_run::mirror_pack(DRAVIK_PACK_DIR, bare.path, {LOCK_PICTURE});
    Phone run({720, 1280}, bare.str());
    slot_skills(run, 3, List{ACTIVE, "", ""});
    auto *lock = dynamic_cast<DrawnGlyph *>(slot(run.find("SkillDockInset"), 5)->find("SlotLock"));
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock->kind(), DrawnGlyph::Kind::Padlock);
}

// Six open slots no longer fit in one group of five, so ten are shown. The dock wraps them after
// the fifth, while the skills page keeps them on one line that scrolls sideways.
TEST(SkillSlots, SixOpenShowTenInTwoRowsOrOneScrollingRow) {
    Phone run({720, 1280});
    slot_skills(run, 6, List{ACTIVE, PASSIVE, ACTIVE_TWO});
    Node *dock = run.find("SkillDockInset");
    ASSERT_EQ(slot_count(dock), 10);
    // Slots 1 and 5 share a line, and slot 6 starts the next one directly below slot 1.
    EXPECT_EQ(slot(dock, 1)->global_position().y, slot(dock, 5)->global_position().y);
    EXPECT_GT(slot(dock, 6)->global_position().y, slot(dock, 1)->global_position().y);
    EXPECT_EQ(slot(dock, 6)->global_position().x, slot(dock, 1)->global_position().x);

    MainScreen &screen = run.screen();
    screen._navigate(2);
    run.frames(2);
    Control *chrome = run.find("PanelBattleChrome");
    ASSERT_TRUE(chrome && chrome->is_visible_in_tree());
    auto *row = dynamic_cast<ScrollContainer *>(chrome->find("PanelLoadoutContinuation"));
    ASSERT_TRUE(row);
    // The range ends at the last open slot, not the last one shown: six are open, so it runs from
    // 6 to 6 although ten slots exist.
    EXPECT_EQ(row->tooltip, "Swipe horizontally to reach slots 6-6");
    EXPECT_GE(row->custom_minimum_size().x, 566);
    EXPECT_GE(row->custom_minimum_size().y, 110);
    EXPECT_EQ(row->vertical_mode(), ScrollMode::Off);
    ASSERT_EQ(slot_count(chrome), 10);
    // The tenth slot level with the first proves that the chrome did not wrap.
    EXPECT_EQ(slot(chrome, 10)->global_position().y, slot(chrome, 1)->global_position().y);
    // The HUD refresh works on the chrome's slots on this page.
    ASSERT_EQ(ScreenProbe(screen).skill_buttons().size(), 10u);
    // The probe's list counts from 0, so its first entry is slot 1. Comparing pointers shows that
    // it holds the chrome's own buttons and not the dock's.
    EXPECT_EQ(ScreenProbe(screen).skill_buttons()[0], slot(chrome, 1));

    // Five or fewer open: the row says what it holds.
    slot_skills(run, 4, List{ACTIVE});
    // Looked up again because slot_skills has rebuilt the page since the last lookup.
    row = dynamic_cast<ScrollContainer *>(run.find("PanelBattleChrome")->find("PanelLoadoutContinuation"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->tooltip, "Equipped skills");
    EXPECT_EQ(slot_count(run.find("PanelBattleChrome")), 5);
}

TEST(SkillSlots, TagsSayPassiveOrAutoAndGreyWithTheSwitch) {
    Phone run({720, 1280});
    GameState &game = run.game();
    // Set before the slots are built, so the AUTO tags start in their lit colours.
    game.state()["auto_skills"] = true;
    slot_skills(run, 3, List{ACTIVE, PASSIVE, ACTIVE_TWO});
    ASSERT_TRUE(json::flag(game.set_skill_auto(ACTIVE_TWO, false, 50), "ok"));
    // The skill's own auto setting changed after slot_skills had built the dock, so a second
    // rebuild is needed for slot 3 to lose its tag.
    run.screen()._rebuild_page();
    run.frames(2);
    Node *dock = run.find("SkillDockInset");
    struct Row {
        int number;
        bool auto_tag, passive_tag;
    };
    // Slot 3 holds an active skill whose own auto-cast is off, so it has neither tag. The level
    // badge and the cooldown veil are there in all three cases, the passive skill included.
    for (Row row : {Row{1, true, false}, Row{2, false, true}, Row{3, false, false}}) {
        SCOPED_TRACE(row.number);
        Button *b = slot(dock, row.number);
        EXPECT_EQ(b->find_child("SlotAutoTag") != nullptr, row.auto_tag);
        EXPECT_EQ(b->find_child("SlotPassiveTag") != nullptr, row.passive_tag);
        EXPECT_TRUE(b->find_child("SlotLevelBadge"));
        EXPECT_TRUE(b->find_child("CooldownVeil"));
    }
    // The text sits in a Label that is the badge's first child; the 3 is the rank written by
    // slot_skills.
    auto *level = dynamic_cast<Label *>(slot(dock, 1)->find_child("SlotLevelBadge")->child(0));
    ASSERT_TRUE(level);
    EXPECT_EQ(level->text(), "Lv.3");

    // These pointers are held across the switch below, so the grey is checked on the existing
    // nodes and not on rebuilt ones.
    auto *tag = dynamic_cast<Control *>(slot(dock, 1)->find_child("SlotAutoTag"));
    auto *text = dynamic_cast<Label *>(tag->find_child("SlotAutoText"));
    EXPECT_EQ(tag->modulate(), WHITE);
    EXPECT_EQ(text->theme_color("font_color"), ui_kit::GOLD);
    // Switching auto-cast off greys every AUTO tag at once, and the rebuild builds them grey.
    run.screen()._toggle_skill_auto();
    EXPECT_EQ(tag->modulate(), Color(0.72f, 0.72f, 0.72f, 1));
    EXPECT_EQ(text->theme_color("font_color"), ui_kit::MUTED);
    run.screen()._rebuild_page();
    run.frames(1);
    // The rebuild may have replaced the tag, so it is fetched anew before its colour is read.
    tag = dynamic_cast<Control *>(slot(run.find("SkillDockInset"), 1)->find_child("SlotAutoTag"));
    EXPECT_EQ(tag->modulate(), Color(0.72f, 0.72f, 0.72f, 1));
}

TEST(SkillSlots, CornerChipsFollowTheSlotsSize) {
    Phone run({720, 1280});
    // The brand goes into the state before slot_skills builds the slots, since the mark checked
    // below belongs to a branded skill.
    run.game().state()["skill_brands"] = Dict{{"slots", Dict{{ACTIVE, "bleed"}}}};
    slot_skills(run, 3, List{ACTIVE, PASSIVE});
    MainScreen &screen = run.screen();
    // The skills page's slots are not squared by the battle page, so a size set by hand holds.
    screen._navigate(2);
    run.frames(2);
    Node *chrome = run.find("PanelBattleChrome");
    Button *active = slot(chrome, 1);
    Button *passive = slot(chrome, 2);
    ASSERT_TRUE(active && passive);
    struct Row {
        float side, inset, mark;
    };
    // The inset is 17% of the side: 80 gives 13.6 and 200 gives 34. The mark does not shrink in
    // step: 52 is 26% of 200, but the same share of 80 would be 20.8 and the mark must still be
    // 26.
    for (Row row : {Row{80, 13.6f, 26}, Row{200, 34, 52}}) {
        SCOPED_TRACE(row.side);
        // Cleared first so that a minimum size cannot override the side set by hand.
        for (Button *b : {active, passive})
            b->set_custom_minimum_size({0, 0});
        // The active slot's chips are read with no frame in between, so they must be placed by the
        // resize itself.
        active->set_size({row.side, row.side});
        passive->set_size({row.side, row.side});
        auto *mark = dynamic_cast<Control *>(active->find_child("SkillBrandMark"));
        ASSERT_TRUE(mark);
        // These offsets count from the slot's top left corner. At side 80 the mark runs from 40.4
        // to 66.4, at 200 from 114 to 166.
        const Sides m = mark->anchor_layout().offsets;
        EXPECT_NEAR(m.right - m.left, row.mark, 1e-3);
        EXPECT_NEAR(m.right, row.side - row.inset, 1e-3);
        EXPECT_NEAR(m.bottom, row.side - row.inset, 1e-3);
        const Sides level =
            dynamic_cast<Control *>(active->find_child("SlotLevelBadge"))->anchor_layout().offsets;
        EXPECT_NEAR(level.left, row.inset, 1e-3);
        EXPECT_NEAR(level.bottom, row.side - row.inset, 1e-3);
        auto *auto_tag = dynamic_cast<Control *>(active->find_child("SlotAutoTag"));
        const Sides a = auto_tag->anchor_layout().offsets;
        EXPECT_NEAR(a.right, row.side - row.inset, 1e-3);
        EXPECT_NEAR(a.top, row.inset, 1e-3);
        // The tag may grow wider than its minimum but never narrower, or its content would not
        // fit.
        EXPECT_GE(a.right - a.left, auto_tag->combined_minimum_size().x - 1e-3);
        run.frames(1);
        // The frame just run can lay the slot out again, so the size is put back before the
        // passive tag is read.
        passive->set_custom_minimum_size({0, 0});
        passive->set_size({row.side, row.side});
        const Sides p =
            dynamic_cast<Control *>(passive->find_child("SlotPassiveTag"))->anchor_layout().offsets;
        // Negative because this tag is measured from the slot's right edge: at side 80, -13.6 is
        // the same place as 66.4 from the left.
        EXPECT_NEAR(p.right, -row.inset, 1e-3);
        EXPECT_NEAR(p.top, row.inset, 1e-3);
        EXPECT_GE(p.right - p.left, MainScreen::PASSIVE_TAG_W);
    }
}

TEST(SkillSlots, TheDetailOfALearnedSkillShowsItsRulesAtItsRank) {
    Phone run({720, 1280});
    slot_skills(run, 3, List{ACTIVE, "", ""});
    run.screen()._show_skill_detail(ACTIVE);
    run.frames(2);
    // One rule card per sentence: the behaviour first, the level line and its gain last.
    std::vector<std::string> rules;
    // Clauses are numbered from 0 and the loop ends at the first number not found.
    for (int k = 0; auto *clause = run.find<Label>("SkillRulesClause_" + std::to_string(k)); ++k)
        rules.push_back(clause->text());
    // At least three, so the first rule and the last two checked below are different entries.
    ASSERT_GE(rules.size(), 3u);
    EXPECT_TRUE(rules.front().starts_with("Every 6 s: ")) << rules.front();
    EXPECT_EQ(rules[rules.size() - 2], "Lv. 3.");
    EXPECT_EQ(rules.back(), "Each level adds 3%.");
    EXPECT_TRUE(run.find("SkillRulesBrief"));
    EXPECT_TRUE(run.find<Button>("SkillDetailMods"));
}

TEST(SkillSlots, TheDetailUpgradesALearnedSkillWithItsCardsAndJade) {
    struct Case {
        const char *what;
        bool cards, jade;
        const char *refusal; // "" when the upgrade is paid
    };
    const Case cases[] = {
        {"cards and Jade enough", true, true, ""},
        {"short of cards", false, true, "More cards needed"},
        {"short of Jade", true, false, "More Hollow Jade needed"},
    };
    // A new Phone per case, so cards, Jade and rank from one case cannot leak into the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Phone run({720, 1280});
        slot_skills(run, 3, List{ACTIVE, "", ""});
        GameState &game = run.game();
        // The price is asked from the game at rank 3 rather than written here, so the test follows
        // changes in the costs.
        const Dict before = game.skill_upgrade_quote(ACTIVE);
        const int64_t cards = json::whole(before, "cards"), jade = json::whole(before, "jade");
        // A price above zero keeps the "one short" balances below from going negative.
        ASSERT_GT(cards, 0);
        ASSERT_GT(jade, 0);
        // The balance is exactly the price or one less, which tests the boundary itself and leaves
        // nothing over after a paid upgrade.
        json::rec_mut(game.state().rec_mut("skill_acquisition"), "cards")[ACTIVE] =
            c.cards ? cards : cards - 1;
        game.state().rec_mut("wallets")["hollow_jade"] = c.jade ? jade : jade - 1;
        // Opened after the balances are set, so the quote on the detail is worked out from them.
        run.screen()._show_skill_detail(ACTIVE);
        run.frames(2);
        auto *quote = run.find<Label>("SkillDetailUpgradeQuote");
        ASSERT_TRUE(quote);
        EXPECT_EQ(quote->text().find(c.refusal) != std::string::npos, true) << quote->text();
        auto *upgrade = run.find<Button>("SkillDetailUpgrade");
        ASSERT_TRUE(upgrade);
        EXPECT_EQ(upgrade->disabled(), *c.refusal != '\0');
        // Tapped even when it shows disabled: the upgrade itself refuses what the quote refused.
        upgrade->pressed.emit();
        run.frames(2);
        const int64_t rank = json::whole(json::rec(game.state(), "skill_ranks"), ACTIVE);
        if (*c.refusal) {
            EXPECT_EQ(rank, 3) << "a refused quote pays nothing";
            continue;
        }
        EXPECT_EQ(rank, 4);
        // Both balances held exactly the price, so paying takes each to 0.
        EXPECT_EQ(json::whole(json::rec(json::rec(game.state(), "skill_acquisition"), "cards"), ACTIVE), 0);
        EXPECT_EQ(json::whole(json::rec(game.state(), "wallets"), "hollow_jade"), 0);
        EXPECT_TRUE(run.find(skill_detail_ui::NAME)) << "the detail opens again at the new rank";
    }
}

TEST(PanelChrome, KeptWhileItsKeyHoldsAndRebuiltOnLocaleOrWindowChanges) {
    Phone run({720, 1280});
    slot_skills(run, 3, List{ACTIVE});
    MainScreen &screen = run.screen();
    screen._navigate(2);
    run.frames(2);
    // Later counts are compared with this baseline, so builds made while setting up do not matter.
    const int builds = ScreenProbe(screen).panel_chrome_builds();
    // Kept as an identity check: the same pointer after a rebuild means that the chrome was
    // reused, not made again with equal content.
    Button *kept = slot(run.find("PanelBattleChrome"), 1);
    const std::string key = screen._panel_chrome_key();
    ASSERT_TRUE(run.find("PanelBattleAuto"));
    EXPECT_TRUE(run.find("PersistentBattleContext")->find_child("PanelBattleAuto"));
    EXPECT_TRUE(run.find("PanelBattleChrome")->find_child("PanelManaRow"));
    EXPECT_TRUE(run.find("PanelManaValue") && run.find("PanelManaGauge"));

    // The same key: the same slots serve the page again.
    screen._rebuild_page();
    run.frames(1);
    EXPECT_EQ(ScreenProbe(screen).panel_chrome_builds(), builds);
    EXPECT_EQ(slot(run.find("PanelBattleChrome"), 1), kept);
    EXPECT_EQ(ScreenProbe(screen).skill_buttons().front(), kept);
    // A lost expand control is put back.
    Node *expand = run.find("ExpandPanelBattle");
    ASSERT_TRUE(expand);
    // Resetting what remove_child returns destroys the node, so expand must not be used after this
    // line. The build count below then shows that the control came back without a new chrome.
    expand->parent()->remove_child(expand).reset();
    screen._rebuild_page();
    run.frames(1);
    EXPECT_TRUE(run.find("ExpandPanelBattle"));
    EXPECT_EQ(ScreenProbe(screen).panel_chrome_builds(), builds);

    // Another language, then another window size: another key, another chrome.
    TranslationService *tr = screen.ui()->translations();
    const std::string locale = tr->locale();
    // Picks whichever of the two languages is not current, so the locale changes whatever the test
    // started with.
    tr->set_locale(locale == "tr" ? "en" : "tr");
    EXPECT_NE(screen._panel_chrome_key(), key);
    screen._rebuild_page();
    run.frames(1);
    EXPECT_EQ(ScreenProbe(screen).panel_chrome_builds(), builds + 1);
    // With the language restored, the window height is what still sets the key apart from the
    // first one.
    tr->set_locale(locale);
    Platform &real = run.tree().platform();
    FixedPlatform taller;
    taller.view = {720, 1400};
    taller.pixels = {720, 1400};
    run.tree().set_platform(&taller);
    EXPECT_NE(screen._panel_chrome_key(), key);
    screen._rebuild_page();
    // The real platform goes back before further frames run and before the local one leaves scope;
    // the tree would otherwise point at a dead object.
    run.tree().set_platform(&real);
    EXPECT_EQ(ScreenProbe(screen).panel_chrome_builds(), builds + 2);
    run.frames(1);
    // The auto switch changes the key too; only one AUTO stays in the strip.
    screen._toggle_skill_auto();
    screen._rebuild_page();
    run.frames(1);
    // Counts direct children by name, each match adding 1. A rebuilt chrome has to replace the old
    // AUTO in the strip, not add a second beside it.
    int autos = 0;
    for (Node *child : run.find("PersistentBattleContext")->children())
        autos += child->name() == "PanelBattleAuto";
    EXPECT_EQ(autos, 1);
    // One more build in total, although both the auto switch and the window size differ from those
    // of the last chrome.
    EXPECT_EQ(ScreenProbe(screen).panel_chrome_builds(), builds + 3);
    // Off the skills page the chrome hides, its AUTO stays in the strip.
    screen._navigate(7);
    run.frames(1);
    // The chrome is hidden but still found in the tree, so leaving the page does not destroy it.
    EXPECT_FALSE(run.find("PanelBattleChrome")->is_visible());
    EXPECT_TRUE(run.find("PanelBattleAuto"));
}

TEST(SlotShots, TheDockWithAPadlockAndTheChromeWithItsManaRowAndExpandGlyph) {
    // The drawn padlock: the packaged root less its lock picture.
    game_run::Scratch bare;
    // Mirrored once outside the loop and shared by both phone sizes.
    game_run::mirror_pack(DRAVIK_PACK_DIR, bare.path, {LOCK_PICTURE});
    for (Vec2i phone : {Vec2i{720, 1280}, Vec2i{1080, 1920}}) {
        SCOPED_TRACE(phone.x);
        Phone run(phone, bare.str());
        slot_skills(run, 3, List{ACTIVE, PASSIVE});
        run.frames(3);
        // Rects are in layout units and the shot is in pixels, so sample points are multiplied by
        // this factor.
        const float stretch = float(run.tree().platform().stretch_scale());
        Image page = run.shot("battle_slots_" + std::to_string(phone.x));
        ASSERT_GT(page.width(), 0);
        // The padlock's body, right of its keyhole, on the first locked slot.
        Button *locked = slot(run.find("SkillDockInset"), 4);
        const Rect2 r = locked->global_rect();
        // The sample point is worked out from the padlock's size, a third of the slot's shorter
        // side. In a slot 120 square the lock is 40, and the point lies 12 right of and 12 below
        // the centre. Changing the glyph's proportions can move the point off the body.
        const float lock = std::min(r.size.x, r.size.y) / 3;
        const Vec2 body = (r.position + r.size * 0.5f + Vec2(lock * 0.3f, lock * 0.3f)) * stretch;
        EXPECT_TRUE(near(page.get_pixel(int(body.x), int(body.y)), ui_kit::MUTED));
        // AUTO and QUIT inside the arena's corners.
        const Rect2 arena = run.find("CombatArena")->global_rect();
        // AUTO is held to the arena's right edge and QUIT to its left edge; top and bottom are not
        // compared.
        EXPECT_LE(run.find("AutoSkills")->global_rect().right(), arena.right());
        EXPECT_GE(run.find("QuitEncounter")->global_rect().position.x, arena.position.x);

        run.screen()._navigate(2);
        run.frames(3);
        Image skills = run.shot("skills_chrome_" + std::to_string(phone.x));
        Control *glyph = run.find("ExpandGlyph");
        ASSERT_TRUE(glyph);
        const Vec2 centre = (glyph->global_rect().position + glyph->global_rect().size * 0.5f) * stretch;
        // Allows 24 steps per channel instead of the default 10.
        EXPECT_TRUE(near(skills.get_pixel(int(centre.x), int(centre.y)), ui_kit::BONE, 24));
        EXPECT_TRUE(run.find("PanelManaRow")->is_visible_in_tree());
    }
}

TEST(SlotShots, ALockedSlotShowsThePackagedLock) {
    Phone run({720, 1280});
    slot_skills(run, 3, List{ACTIVE, PASSIVE});
    run.frames(3);
    Image page = run.shot("battle_slot_lock_picture");
    // With three slots open, slot 4 is the first locked one.
    auto *lock = run.find<Control>("SkillDockInset")->find("SkillSlot4")->find("SlotLock");
    ASSERT_TRUE(lock);
    // The cast is unchecked, as the assert above proves only that a node named SlotLock exists.
    const Rect2 r = static_cast<Control *>(lock)->global_rect();
    const float stretch = float(run.tree().platform().stretch_scale());
    // The lock's body below its keyhole, in the picture's own colour.
    const Vec2 body = (r.position + Vec2(r.size.x * 0.5f + r.size.x * 0.17f, r.size.y * 0.67f)) * stretch;
    EXPECT_TRUE(near(page.get_pixel(int(body.x), int(body.y)), artgen_leftovers::LOCK_BODY));
}

} // namespace
