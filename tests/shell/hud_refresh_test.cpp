// The HUD refresh on a headless game: the header's level label, flash and health bar, the stage
// captions of every kind of fight, the skill slots' states, the boss gauges, the reward retry, the
// cached node lookup and the navigation dots, and a boss fight whose readouts are checked as it runs.
#include "base/big_number.h"
#include "base/clock.h"
#include "base/format.h"
#include "engine/timer.h"
#include "events/ad_attention.h"
#include "game/catalogue_stage_curve.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game_run.h"
#include "shell/player_top_bar.h"
#include "support/screen_probe.h"
#include "ui/hud_gauges.h"
#include "ui/proto_audio.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace game_run;

// The slot tests need one skill with a cooldown and a mana cost, and one that a slot shows as
// "PASSIVE" and does not let the player press.
const char *const ACTIVE = "skill_s01";
const char *const PASSIVE = "skill_s30";

// A fresh game on a hand-moved clock. The member order matters: run takes the path from data and
// the address of clock, so both must be built before it, and C++ destroys them after it.
struct Hud {
    Scratch data;
    ManualClock clock;
    GameRun run{data.str(), DRAVIK_PACK_DIR, nullptr, &clock};
    Hud() { create(run); }
    MainScreen &screen() { return run.screen(); }
    GameState &game() { return run.game(); }
    // A header control of the given width under the screen, handed to the refresh.
    template <class T> T *fixture(const std::string &name, float width) {
        // The new control hangs under the screen, so the returned pointer is valid only while that
        // node lives there. Callers then store it through a ScreenProbe reference, which makes the
        // refresh write to this control.
        auto *c = screen().make_child<T>(name);
        c->set_position({10, 10});
        c->set_size({width, 40});
        return c;
    }
    // Price of the next level at the level the state holds now, so a test that changes the level
    // must call it again. The curve is asked for level - 1: level 1 reads index 0.
    double level_cost() {
        const int64_t level = json::whole(game().state(), "level", 1);
        return catalogue_stage_curve::level_cost(catalogue_stage_curve::curve(*game().data()), level - 1);
    }
    // Counts how often the cue is in the audio node's list, and gives 0 when there is no such
    // node. The list keeps earlier cues, so callers compare a count from before with one from
    // after.
    int cues(const std::string &cue) {
        auto *audio = dynamic_cast<ProtoAudio *>(screen().find_child("ProtoAudio"));
        int n = 0;
        if (audio)
            for (const std::string &c : audio->cues())
                n += c == cue;
        return n;
    }
};

// Each row sets a level and a label width, then pins the text and the font size. A wide label
// keeps the "Lv. " prefix at 16 px, a narrow one loses the prefix first and then shrinks, and even
// 4 px of width does not push the size below 11.
TEST(HudHeader, LevelLabelGroupsFromTenThousandAndShrinksToEleven) {
    Hud h;
    MainScreen &s = h.screen();
    auto *label = h.fixture<Label>("HeaderLevelFixture", 400);
    label->set_clip_text(true);
    ScreenProbe(s).header_level() = label;
    const FontRef font = label->theme_font();
    ASSERT_TRUE(font);
    struct Row {
        int64_t level;
        float width; // 0: just wide enough for the bare number at 13 px
        std::string text;
        int size_at_most, size_at_least;
    };
    // Half a pixel of slack keeps rounding from refusing the exact width. The label then holds
    // "10,000" at 13 px but neither the prefix nor a larger size.
    const float bare13 = font->string_width("10,000", 13) + 0.5f;
    const Row rows[] = {
        {9999, 400, "Lv. 9999", 16, 16},
        {10000, 400, "Lv. 10,000", 16, 16},
        {10000, 0, "10,000", 13, 13},
        {123456, 4, "123,456", 11, 11},
    };
    for (const Row &row : rows) {
        h.game().state()["level"] = row.level;
        label->set_size({row.width > 0 ? row.width : bare13, 40});
        // Forgets the last fit. Two rows in a row use level 10000, and without this the second
        // would keep the text and size measured for the 400 px label.
        label->remove_meta(player_top_bar::FIT_KEY);
        s._update_hud();
        EXPECT_EQ(label->text(), row.text) << row.level << " at " << row.width;
        const int px = label->theme_font_size();
        EXPECT_LE(px, row.size_at_most) << row.level;
        EXPECT_GE(px, row.size_at_least) << row.level;
    }
    // The same level and locale are not measured again: a text changed by hand stays.
    label->set_text("kept");
    s._update_hud();
    EXPECT_EQ(label->text(), "kept");
}

// The flash is followed through two time sources: the manual clock, which decides whether it is
// still on, and the timer node, which calls the refresh once it is over.
TEST(HudHeader, LevelUpFlashesForItsTimeThenThePercentageReturns) {
    Hud h;
    MainScreen &s = h.screen();
    auto *caption = h.fixture<Label>("HeaderXpFixture", 200);
    ScreenProbe(s).header_xp_percentage() = caption;
    h.game().state()["xp"] = 0.0;
    s._update_hud();
    EXPECT_EQ(caption->text(), "0.00%");

    // Enough experience for the next level: the flash starts and a one-shot refresh waits.
    h.game().state()["xp"] = h.level_cost();
    // The experience now equals the price of the next level, so the bar is exactly full; this
    // refresh starts the flash and leaves the timer in the tree.
    s._update_hud();
    EXPECT_EQ(caption->text(), "LEVEL UP!");
    auto *timer = dynamic_cast<Timer *>(s.find_child("LevelFlashTimer"));
    ASSERT_TRUE(timer);
    h.clock.advance_ms(1000);
    s._update_hud();
    EXPECT_EQ(caption->text(), "LEVEL UP!");
    // The one-shot refresh brings the percentage back with nothing else changing.
    h.clock.advance_ms(1300);
    // The clock stands 2300 ms after the start of the flash. The timer does not follow that clock,
    // so it is moved by hand; no _update_hud call comes between, so the new caption can only come
    // from the timer.
    timer->advance(2.25);
    EXPECT_EQ(caption->text(), "100.00%");
    // The bar is still full here, so this also shows that a full bar starts its flash once and not
    // again on a later refresh.
    s._update_hud();
    EXPECT_EQ(caption->text(), "100.00%");
}

// The top bar carries the experience bar the refresh drives: built with the screen, inside the bar,
// filled by the refresh, its caption "LEVEL UP!" when the next level is paid for.
TEST(HudHeader, TheTopBarShowsTheExperienceBar) {
    Hud h;
    MainScreen &s = h.screen();
    auto *bar = dynamic_cast<ProgressBar *>(s.find("HeaderXPGauge"));
    auto *caption = dynamic_cast<Label *>(s.find("XPPercentage"));
    ASSERT_TRUE(bar && caption);
    // The probe must give the very nodes found by name in the built screen, or the refresh would
    // be filling controls that the player does not see.
    EXPECT_EQ(ScreenProbe(s).header_xp(), bar);
    EXPECT_EQ(ScreenProbe(s).header_xp_percentage(), caption);
    h.game().state()["xp"] = h.level_cost() / 2;
    s._update_hud();
    EXPECT_EQ(caption->text(), "50.00%");
    // The bar takes the raw experience as its value, not a share of one: with a price of 100 it
    // would hold 50 while the caption reads "50.00%".
    EXPECT_DOUBLE_EQ(bar->value(), h.level_cost() / 2);
    EXPECT_TRUE(bar->is_visible_in_tree());
    // Positions are compared after a frame has run, so that the layout has placed the bar before
    // its edges are held against those of the top bar.
    h.run.frames(1);
    auto *top_bar = h.run.find<Control>("CompactPlayerHeader");
    ASSERT_TRUE(top_bar);
    const Rect2 top = top_bar->global_rect(), in = bar->global_rect();
    EXPECT_GT(in.size.x, 0);
    EXPECT_GT(in.size.y, 0);
    EXPECT_TRUE(in.left() >= top.left() && in.right() <= top.right() && in.top() >= top.top() &&
                in.bottom() <= top.bottom())
        << "the bar sits in the top bar";
    h.game().state()["xp"] = h.level_cost();
    s._update_hud();
    EXPECT_EQ(caption->text(), "LEVEL UP!");
}

// Both rows end with a full bar that must neither flash nor sound. In one the refresh has no
// earlier level to compare with, in the other there is no further level to reach.
TEST(HudHeader, NoFlashOnTheFirstRefreshNorAtTheLevelLimit) {
    struct Row {
        const char *what;
        int64_t level;
        bool first_call;
    };
    const Row rows[] = {{"first refresh with a full bar", 5, true}, {"at the level limit", 1'000'000, false}};
    for (const Row &row : rows) {
        Hud h;
        MainScreen &s = h.screen();
        auto *caption = h.fixture<Label>("HeaderXpFixture", 200);
        ScreenProbe(s).header_xp_percentage() = caption;
        h.game().state()["level"] = row.level;
        h.game().state()["xp"] = 0.0;
        s._update_hud();
        // The level set by hand flashes like any gain; the check starts after it.
        h.clock.advance_ms(3000);
        // -1 puts the refresh back to the state in which it has seen no level yet, so the next
        // call counts as the first one.
        if (row.first_call)
            ScreenProbe(s).level_flash_seen_level() = -1;
        // Far above the price of a level, so the bar is full whichever row runs and only the row's
        // own condition can hold the flash back.
        h.game().state()["xp"] = 1e300;
        const int before = h.cues("level_up");
        s._update_hud();
        EXPECT_NE(caption->text(), "LEVEL UP!") << row.what;
        EXPECT_EQ(h.cues("level_up"), before) << row.what;
    }
}

TEST(HudHeader, ALevelGainedIsHeardOnceAndHealthShowsOnlyOverAnExpandedPanel) {
    Hud h;
    MainScreen &s = h.screen();
    s._update_hud();
    const int before = h.cues("level_up");
    h.game().state()["level"] = json::whole(h.game().state(), "level", 1) + 1;
    s._update_hud();
    // The second refresh sees the level the first one has already noted, so the count must rise by
    // one and not by two.
    s._update_hud();
    EXPECT_EQ(h.cues("level_up"), before + 1);

    auto *health = h.fixture<ProgressBar>("HeaderHealthFixture", 200);
    ScreenProbe(s).header_health() = health;
    h.game().combat().hero_hp = 1500;
    h.game().combat().hero_max_hp = 2500;
    // The expanded panel is not on the current page yet, so the bar stays hidden, yet its tooltip
    // and accessible name are still filled in: 1500 of 2500 reads "1.5K/2.5K".
    s._update_hud();
    EXPECT_FALSE(health->is_visible());
    EXPECT_EQ(health->tooltip, "Health 1.5K/2.5K");
    EXPECT_EQ(health->accessible_name, health->tooltip);
    // The health bar shows when the expanded panel's route equals the page on screen, so the
    // current page index is written there.
    ScreenProbe(s).expanded_panel_route() = s.page_index();
    s._update_hud();
    EXPECT_TRUE(health->is_visible());
    // The fast bars follow the health between refreshes.
    h.game().combat().hero_hp = 900;
    // Only the fast path runs after the health drops to 900, so the bar's new value cannot come
    // from a full refresh.
    s._sync_bars_fast();
    EXPECT_DOUBLE_EQ(health->value(), 900);
    ScreenProbe(s).expanded_panel_route() = -1;
}

// Each row replaces the fight's mode and records on one running game and reads the two captions
// back. Quests count from zero, so quest 3 shows as IV, and past X the number turns to digits:
// quest 12 shows as 13. A dungeon record without a level reads as depth 1.
TEST(HudCaptions, EachKindOfFightNamesItsStage) {
    struct Row {
        const char *what;
        FightMode mode;
        Dict run;
        Dict trial;
        std::string stage_line;
        std::string area; // empty: the stage's own name
    };
    const Row rows[] = {
        {"field", FightMode::Field, {}, {}, "STAGE 1", ""},
        {"a dungeon", FightMode::Dungeon, Dict{{"kind", "gold"}, {"level", 3}}, {}, "DEPTH 3", ""},
        {"a dungeon without depth", FightMode::Dungeon, Dict{{"kind", "gold"}}, {}, "DEPTH 1", ""},
        {"a crystal run",
         FightMode::Dungeon,
         Dict{{"kind", "crystal"}, {"level", 2}, {"wave", 1}},
         {},
         "DEPTH 2 · WAVE 1/0",
         ""},
        {"a world boss", FightMode::Dungeon, Dict{{"kind", "world_boss"}}, {}, "WORLD BOSS", ""},
        {"a guild boss",
         FightMode::Dungeon,
         Dict{{"kind", "world_boss"}, {"guild", true}},
         {},
         "GUILD BOSS",
         ""},
        {"a wanted boss",
         FightMode::Dungeon,
         Dict{{"kind", "wanted"}, {"quest", 3}, {"boss_up", true}},
         {},
         "WANTED IV · BOSS",
         "The Broken Belfry"},
        {"a wanted wave",
         FightMode::Dungeon,
         Dict{{"kind", "wanted"}, {"quest", 0}, {"wave", 2}},
         {},
         "WANTED I · WAVE 2/5",
         "The Broken Belfry"},
        {"a quest past X",
         FightMode::Dungeon,
         Dict{{"kind", "wanted"}, {"quest", 12}, {"boss_up", true}},
         {},
         "WANTED 13 · BOSS",
         "The Broken Belfry"},
        // The shipped first grade's mentor has 5000 health: that much damage is one full bar.
        {"a drill", FightMode::Dungeon, Dict{{"kind", "drill"}, {"damage", 5000}}, {}, "SP 1K / 1K", ""},
        {"a trial",
         FightMode::Trial,
         {},
         Dict{{"name", "Ash knight"}, {"boss_name", "Sir Cinder"}},
         "TRIAL · ASH KNIGHT",
         "Sir Cinder"},
    };
    Hud h;
    MainScreen &s = h.screen();
    ASSERT_TRUE(ScreenProbe(s).stage_title() && ScreenProbe(s).stage_number());
    CombatState &c = h.game().combat();
    c.stage = 1;
    // A copy by value, while c is a reference into the game. Each row starts from it, so that the
    // mode and records of one row do not reach the next.
    const CombatState kept = c;
    s._update_hud();
    // Read while the field fight of stage 1 is on. Rows with an empty area expect this name,
    // whatever the content calls the stage.
    const std::string stage_name = ScreenProbe(s).stage_title()->text();
    for (const Row &row : rows) {
        c = kept;
        c.mode = row.mode;
        // Both records are written for each row, and an empty Dict clears the one that the row's
        // kind of fight does not use.
        c.dungeon = dungeon_run_from(row.run);
        c.trial = trial_record_from(row.trial);
        s._update_hud();
        EXPECT_EQ(ScreenProbe(s).stage_number()->text(), row.stage_line) << row.what;
        EXPECT_EQ(ScreenProbe(s).stage_title()->text(), row.area.empty() ? stage_name : row.area) << row.what;
        // rfind with position 0 matches at the start only, so this asks that the accessible name
        // begin with the stage line and a separator.
        EXPECT_EQ(ScreenProbe(s).stage_title()->accessible_name.rfind(row.stage_line + " · ", 0), 0u)
            << row.what;
    }
    // Puts the field fight back, so that the game is not torn down in the middle of a made-up
    // trial.
    c = kept;
    s._update_hud();
}

// One slot's setup and what it must show. detail is looked for in the label, tip_end anywhere in
// the tooltip, and name at the start of the accessible name. An empty detail stands for the slot's
// own unlock requirement, and an empty tip_end for the same text as detail.
struct SlotRow {
    const char *what;
    int open;
    List slots;
    int index; // from the slot capacity for a locked slot
    bool locked;
    bool travel, ready_mana, pending;
    bool disabled, dim;
    std::string detail;
    std::string tip_end;
    std::string name;
};

TEST(HudSlots, StatesTextsAndVeils) {
    const SlotRow rows[] = {
        {"the first locked slot", 1, List{ACTIVE}, 0, true, false, true, false, false, false, "", "",
         "Locked"},
        {"a further locked slot", 1, List{ACTIVE}, 1, true, false, true, false, true, true, "", "", "Locked"},
        {"an empty open slot", 2, List{ACTIVE, ""}, 1, false, false, true, false, false, false,
         "Choose skill", "Choose an available skill", "Choose an available skill"},
        {"a ready skill", 1, List{ACTIVE}, 0, false, false, true, false, false, false, " Mana", "cooldown",
         "Slot 1: "},
        {"a ready skill while moving", 1, List{ACTIVE}, 0, false, true, true, false, true, false, " Mana",
         " · Moving to next group", "Slot 1: "},
        {"a skill short of mana", 1, List{ACTIVE}, 0, false, false, false, false, true, true, " Mana",
         " · Insufficient Mana", "Slot 1: "},
        {"a skill short of mana, one waiting", 1, List{ACTIVE}, 0, false, false, false, true, false, false,
         " Mana", " · Insufficient Mana", "Slot 1: "},
        {"a passive skill", 1, List{PASSIVE}, 0, false, false, true, false, false, false, "PASSIVE",
         " · Passive while equipped", "Slot 1: "},
    };
    for (const SlotRow &row : rows) {
        // A new game for each row, so cooldowns, mana and a waiting skill do not carry over.
        Hud h;
        MainScreen &s = h.screen();
        GameState &g = h.game();
        g.state()["active_slot_floor"] = row.open;
        g.state()["skill_slots"] = row.slots;
        g.state()["skill_ranks"] = Dict{{ACTIVE, 3}, {PASSIVE, 3}};
        // With a skill waiting for a slot, a press assigns it instead of casting. That is why the
        // row short of mana expects an enabled, undimmed button here, though its tooltip still
        // tells of the missing mana.
        ScreenProbe(s).pending_skill_assignment() = row.pending ? ACTIVE : "";
        // The slots and ranks go into the state before the rebuild, and the buttons are fetched
        // after it, since pointers taken earlier may belong to the old page.
        s._rebuild_page();
        // Locked slots start right after the usable ones. With a capacity of 1, row index 0 means
        // button 1 and row index 1 means button 2.
        const int index = row.locked ? int(g.active_skill_capacity()) + row.index : row.index;
        ASSERT_GT(int(ScreenProbe(s).skill_buttons().size()), index) << row.what;
        // The fight starts first and the cooldowns, mana and phase are set over it; the other way
        // round, the start could replace the prepared values.
        g.combat().start_fight();
        g.combat().skills_cooldown = Dict();
        g.combat().focus = row.ready_mana ? g.mana_max() : 0.0;
        g.combat().enter(row.travel ? EncounterPhase::Travel : EncounterPhase::Wave);
        s._update_hud();
        Button *b = ScreenProbe(s).skill_buttons()[size_t(index)];
        Label *l = ScreenProbe(s).skill_labels()[size_t(index)];
        ASSERT_TRUE(b && l) << row.what;
        EXPECT_EQ(b->disabled(), row.disabled) << row.what;
        const std::string want_detail = row.detail.empty() ? g.active_slot_requirement(index) : row.detail;
        EXPECT_NE(l->text().find(want_detail), std::string::npos) << row.what << ": " << l->text();
        const std::string tip_end = row.tip_end.empty() ? want_detail : row.tip_end;
        EXPECT_NE(b->tooltip.find(tip_end), std::string::npos) << row.what << ": " << b->tooltip;
        EXPECT_EQ(b->accessible_description, b->tooltip) << row.what;
        EXPECT_EQ(b->accessible_name.rfind(row.name, 0), 0u) << row.what << ": " << b->accessible_name;
        if (auto *veil = dynamic_cast<SkillCooldownVeil *>(b->find_child("CooldownVeil"))) {
            EXPECT_EQ(veil->unavailable, row.dim) << row.what;
        }
        // A passive skill has nothing to cast: its button is not disabled or dimmed but lets the
        // pointer through.
        if (std::string(row.what) == "a passive skill") {
            EXPECT_EQ(b->mouse_filter(), MouseFilter::Ignore);
        }
    }
}

// Half of the full cooldown must give the same figure in the label, the tooltip and the veil: a
// skill of 8 s would read "4.0 s" with a ratio of 0.5.
TEST(HudSlots, CooldownTextsAndTheVeilRatio) {
    Hud h;
    MainScreen &s = h.screen();
    GameState &g = h.game();
    g.state()["active_slot_floor"] = 1;
    g.state()["skill_slots"] = List{ACTIVE};
    s._rebuild_page();
    g.combat().start_fight();
    const double full = g.skill_cooldown(ACTIVE);
    g.combat().skills_cooldown = Dict{{ACTIVE, full / 2}};
    // Full mana leaves the cooldown as the reason for the disabled button and the veil.
    g.combat().focus = g.mana_max();
    s._update_hud();
    Button *b = ScreenProbe(s).skill_buttons()[0];
    EXPECT_EQ(ScreenProbe(s).skill_labels()[0]->text(), fill("%.1f s", {full / 2}));
    EXPECT_NE(b->tooltip.find(fill(" · %.1f s remaining", {full / 2})), std::string::npos) << b->tooltip;
    EXPECT_TRUE(b->disabled());
    auto *veil = dynamic_cast<SkillCooldownVeil *>(b->find_child("CooldownVeil"));
    ASSERT_TRUE(veil);
    EXPECT_NEAR(veil->remaining_ratio, 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(veil->remaining_seconds, full / 2);
    EXPECT_TRUE(veil->unavailable);
}

// Showing or hiding the retry button changes the room the battle page has, so the refresh asks for
// a new fit. It only marks the fit as pending; the next frame carries it out.
TEST(HudGauges, TheRetryShowsWithAPendingRewardAndRefitsOncePerChange) {
    Hud h;
    MainScreen &s = h.screen();
    ASSERT_TRUE(ScreenProbe(s).reward_retry_button());
    s._update_hud();
    // Lets the fit left over from building the page run first, so that the count taken next is a
    // steady base.
    h.run.frames(1);
    const int runs = s.battle_fit_runs();
    h.game().combat().hold_reward(false);
    s._update_hud();
    EXPECT_TRUE(ScreenProbe(s).reward_retry_button()->is_visible());
    EXPECT_TRUE(s.battle_fit_pending());
    h.run.frames(1);
    EXPECT_GT(s.battle_fit_runs(), runs);
    ASSERT_FALSE(s.battle_fit_pending());
    // No change, no further fit.
    s._update_hud();
    s._update_hud();
    EXPECT_FALSE(s.battle_fit_pending());
    // A new fight drops the held reward. The button hides, which is a change again, so one more
    // fit is asked for.
    h.game().combat().start_fight();
    s._update_hud();
    EXPECT_FALSE(ScreenProbe(s).reward_retry_button()->is_visible());
    EXPECT_TRUE(s.battle_fit_pending());
}

// The lookup remembers found nodes and also misses. A miss is believed for a second, so a node
// added in the meantime stays unseen until that time is over or the page is rebuilt.
TEST(HudFind, MissesHoldASecondAndNeverAcrossARebuild) {
    Hud h;
    MainScreen &s = h.screen();
    Control *root = s.make_child<Control>("FindRoot");
    EXPECT_EQ(s._hud_find(root, "Late"), nullptr);
    root->make_child<Control>("Late");
    h.clock.advance_ms(999);
    EXPECT_EQ(s._hud_find(root, "Late"), nullptr) << "a fresh miss is trusted";
    // 999 + 2 = 1001 ms since the miss, just past the second, so the tree is searched again and
    // the new node turns up.
    h.clock.advance_ms(2);
    Control *found = s._hud_find(root, "Late");
    ASSERT_TRUE(found);
    EXPECT_EQ(s._hud_find(root, "Late"), found);

    // A rebuild forgets misses at once.
    EXPECT_EQ(s._hud_find(root, "Later"), nullptr);
    root->make_child<Control>("Later");
    s._rebuild_page();
    EXPECT_TRUE(s._hud_find(root, "Later"));

    // A freed node gives none; a renamed one is not taken for the old name.
    root->remove_child(found).reset();
    // The node behind found has been destroyed, so found must not be used from here on. The lookup
    // has to notice this itself and not hand out the remembered pointer.
    EXPECT_EQ(s._hud_find(root, "Late"), nullptr);
    Control *later = s._hud_find(root, "Later");
    ASSERT_TRUE(later);
    // The node still lives under the same root, so a remembered pointer alone is not enough: its
    // name has to be compared on each lookup.
    later->set_name("Other");
    EXPECT_EQ(s._hud_find(root, "Later"), nullptr);
    EXPECT_EQ(s._hud_find(nullptr, "Later"), nullptr);
}

TEST(HudNavDots, UpdateAtMostOnceASecondFromTheFreeRewards) {
    Hud h;
    MainScreen &s = h.screen();
    Control *dot = nullptr;
    bool shop_dot = false;
    // Goes through the navigation buttons and keeps the last one that has a dot. Page id 7 is
    // checked against the shop's rewards, any other against the ally's.
    for (Node *n : s.find("NavigationBar")->children())
        if (auto *d = dynamic_cast<Control *>(n->find_child("NavigationDot"))) {
            dot = d;
            shop_dot = json::whole(n->get_meta("page_id", int64_t(-1)), -1) == 7;
        }
    ASSERT_TRUE(dot);
    auto wanted = [&] { return shop_dot ? ad_attention::shop(*s.game()) : ad_attention::ally(*s.game()); };
    // Moves well past the one-second limit, so a refresh made while the screen was starting cannot
    // block this one.
    h.clock.advance_ms(5000);
    s._refresh_nav_dots();
    EXPECT_EQ(dot->is_visible(), wanted());
    // Set wrong on purpose: a refresh that really runs corrects it, and one that is held back
    // leaves it. At 500 ms it must still be wrong, at 500 + 600 = 1100 ms right again.
    dot->set_visible(!wanted());
    h.clock.advance_ms(500);
    s._refresh_nav_dots();
    EXPECT_NE(dot->is_visible(), wanted()) << "not again within a second";
    h.clock.advance_ms(600);
    s._refresh_nav_dots();
    EXPECT_EQ(dot->is_visible(), wanted());
}

// A boss fight of the fixture content driven for 600 frames: every 0.15 s the battle page shows
// what the game holds.
TEST(HudBossFight, ReadoutsFollowTheFightAndTheShotShowsGaugeAndVeil) {
    Hud h;
    MainScreen &s = h.screen();
    GameState &g = h.game();
    g.state()["active_slot_floor"] = 1;
    g.state()["skill_slots"] = List{ACTIVE};
    // Without this the game could cast the slotted skill by itself and change the cooldown that
    // the test sets.
    g.state()["auto_skills"] = false;
    s._rebuild_page();
    // The challenge opens after some field fighting. The limit of 900 frames makes a game that
    // never gets there fail the next check instead of hanging.
    for (int i = 0; i < 900 && !g.boss_challenge_ready(); ++i)
        h.run.frames(1);
    ASSERT_TRUE(g.boss_challenge_ready());
    ASSERT_TRUE(json::flag(g.begin_stage_boss(), "ok"));
    int checks = 0;
    for (int frame = 0; frame < 600; ++frame) {
        h.run.frames(1);
        // The manual clock is moved by a sixtieth of a second beside each frame, so time limits in
        // the refresh pass as they would in play. Nine such steps make the 0.15 s between checks.
        h.clock.advance_ms(1000.0 / 60.0);
        // Healed after each frame, so the hero does not fall and end the fight before the 600
        // frames are over.
        g.combat().hero_hp = g.combat().hero_max_hp;
        // Frame 300 is not a multiple of 9, so the cooldown has run for a few frames when it is
        // first read at frame 306: the label must follow a moving value.
        if (frame == 300)
            g.combat().skills_cooldown = Dict{{ACTIVE, g.skill_cooldown(ACTIVE) * 0.75}};
        if (frame % 9 != 0)
            continue;
        s._update_hud();
        EXPECT_EQ(ScreenProbe(s).stage_number()->text(), fill("STAGE %d", {g.combat().stage}));
        const double mana = g.mana_max();
        // Mana is held between 0 and its maximum and rounded down, so 37.9 reads "MP 37" and a
        // point not yet full is not shown.
        EXPECT_EQ(ScreenProbe(s).battle_level()->text(),
                  fill("MP %d", {json::saturate_int64(std::floor(std::clamp(g.combat().focus, 0.0, mana)))}));
        const double cd = json::num(g.combat().skills_cooldown, ACTIVE, 0.0);
        if (cd > 0) {
            EXPECT_EQ(ScreenProbe(s).skill_labels()[0]->text(), fill("%.1f s", {cd}));
        }
        // There may be no target at some checks. Counting those that had one keeps the loop from
        // passing without having compared a gauge.
        if (auto boss = s._fight_target(g.field_cycle_snapshot())) {
            ++checks;
            EXPECT_TRUE(ScreenProbe(s).encounter_gauges()->is_visible());
            EXPECT_NEAR(ScreenProbe(s).encounter_gauges()->health_ratio,
                        std::clamp(boss->hp / std::max(1.0, boss->max_hp), 0.0, 1.0), 1e-9);
        }
    }
    EXPECT_GT(checks, 0);
    // Hold a cooldown and the boss up for the picture.
    for (Enemy &e : g.combat().enemies)
        if ((e.boss || e.terminal) && e.alive())
            e.hp = e.max_hp = 1e12;
    // With nine tenths of the cooldown left the veil covers nearly the whole slot, so the pixel in
    // its middle lies under it.
    g.combat().skills_cooldown = Dict{{ACTIVE, g.skill_cooldown(ACTIVE) * 0.9}};
    s._update_hud();
    ASSERT_TRUE(h.run.visible("EncounterGauges"));
    const Image shot = h.run.shot("hud_refresh_boss");
    ASSERT_GT(shot.width(), 0);
    // The health bar's fill and the slot's veil differ from the dock's stone behind them.
    auto *gauges = ScreenProbe(s).encounter_gauges();
    const Rect2 bar = gauges->bar_rect(1);
    // bar_rect is relative to the gauges, so their global position is added. Ten pixels in from
    // the left edge lies within the fill, as the boss has just been given full health.
    const Vec2 fill_at = gauges->global_position() + Vec2(bar.position.x + 10, bar.center().y);
    const Color filled = shot.get_pixel(int(fill_at.x), int(fill_at.y));
    EXPECT_GT(filled.r, filled.b) << "the health fill is red";
    Button *slot = ScreenProbe(s).skill_buttons()[0];
    const Vec2 mid = slot->global_rect().center();
    const Color veiled = shot.get_pixel(int(mid.x), int(mid.y));
    // The three channels add up to 3 for white; staying below 2.4 means an average under 0.8.
    EXPECT_LT(veiled.r + veiled.g + veiled.b, 2.4f) << "the veil darkens the slot";
}

} // namespace
