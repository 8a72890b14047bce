// The quest board and Task Rewards in the running game, headless on the shipped content and a manual
// clock: the HUD quest button opens the board, whose tabs show their red dots and "Claim all" (probed by
// node and in the frame) at one height, rows with their badges, bars and GO taps, and the claims; the
// guide's TASK REWARDS opens Task Rewards with the soul task rewired by the forge's access, shot and
// probed.

#include "engine/containers.h"
#include "engine/widgets.h"
#include "equipment/soul_weapons.h"
#include "events/soul_quest_access.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game_run.h"
#include "quests/guide_quests.h"
#include "quests/quest_board.h"
#include "screens/events/soul_quest_access_ui.h"
#include "screens/quests/guide_button.h"
#include "screens/quests/quest_board_ui.h"
#include "shell/main_screen.h"
#include "shop/ad_items.h"
#include "shop/dungeon_keys.h"
#include "shop/quest_summon.h"
#include "ui/quest_button.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace game_run;
namespace qb = quest_board;
namespace ui = quest_board_ui;

namespace {

struct Board {
    Scratch data;
    ManualClock clock{1'700'000'000'000.0};
    GameRun run{data.str(), DRAVIK_PACK_DIR, nullptr, &clock};

    Board() {
        create(run);
        // Today's bases are taken now, so what follows counts toward today.
        qb::roll_day(game());
    }
    MainScreen &host() { return run.screen(); }
    GameState &game() { return run.game(); }
    std::string window() { return host().modal_box() ? host().modal_box()->name() : "<none>"; }
    std::string text(std::string_view name, Node *under = nullptr) {
        Node *n = under ? under->find(name) : run.find(name);
        if (auto *l = dynamic_cast<Label *>(n))
            return l->text();
        if (auto *b = dynamic_cast<Button *>(n))
            return b->text();
        return "<missing " + std::string(name) + ">";
    }
    void press(std::string_view name) {
        auto *b = run.find<Button>(name);
        ASSERT_TRUE(b) << name;
        b->press();
        b->release();
        run.frames(1);
    }
    // An action button's caption.
    std::string caption(std::string_view name, Node *under) {
        Node *button = under->find(name);
        return button ? text("ActionCaption", button) : "<missing " + std::string(name) + ">";
    }
    // A finger on the middle of `part` of the named control.
    void tap_in(std::string_view name, std::string_view part) {
        Node *holder = run.find(name);
        auto *c = holder ? dynamic_cast<Control *>(holder->find(part)) : nullptr;
        ASSERT_TRUE(c) << name << "/" << part;
        const Vec2 at = c->global_rect().position + c->global_rect().size * 0.5f;
        run.input().pointer_down(at);
        run.input().pointer_up(at);
        run.frames(2);
    }
    std::string toast() {
        Label *t = host().toast();
        return t && t->is_visible() ? t->text() : std::string();
    }
    int64_t wallet(const char *id) { return json::whole(json::rec(game().state(), "wallets"), id); }
    // One ready quest on every tab: a daily and an endless on combines, a weekly on first clears, a deed
    // on the hero's level.
    void ready_everywhere() {
        qb::bump(game(), "combines", 10);
        qb::bump(game(), "stage_clears", 5);
        game().state()["level"] = 20;
    }
    // Six dailies done, so "Claim all" ends with the bonus.
    void six_dailies() {
        for (int i = 0; i < 3; ++i)
            ad_items::count_watch(game());
        guide_quests::bump(game().state(), "kill", 300);
        qb::bump(game(), "play_seconds", 1800);
        qb::bump(game(), "combines", 3);
        Dict &training = game().state().rec_mut("training");
        training["attack"] = json::whole(training, "attack") + 5;
        Dict &ranks = game().state().rec_mut("skill_ranks");
        ASSERT_FALSE(ranks.empty());
        ranks.begin()->value() = json::whole(ranks.begin()->value()) + 2;
    }
};

Color pixel_at(const Image &shot, Vec2 at) {
    return shot.get_pixel(int(std::lround(at.x)), int(std::lround(at.y)));
}

float difference(Color a, Color b) {
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
}

} // namespace

TEST(QuestBoardWindow, TheQuestButtonOpensTheBoardAndEveryTabShowsItsDotAndClaimAll) {
    Board b;
    b.ready_everywhere();
    // The dot is polled once a whole second has passed.
    b.run.frames(75);
    auto *button = b.run.find<QuestButton>(QuestButton::NODE_NAME);
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->is_visible_in_tree());
    EXPECT_TRUE(button->dot_shown());
    const Image hud = b.run.shot("quest_board_hud");
    ASSERT_GT(hud.width(), 0);
    const Rect2 spot = button->dot()->global_rect();
    const Color dot = pixel_at(hud, spot.position + spot.size * 0.5f);
    EXPECT_GT(dot.r - dot.g, 0.4f) << "the quest button's dot is red in the frame";
    b.run.tap(QuestButton::NODE_NAME);
    b.run.frames(2);
    ASSERT_EQ(b.window(), ui::NAME);
    EXPECT_EQ(b.host().modal_title_text()->text(), "QUEST");

    float height = -1;
    for (std::string_view tab : ui::TABS) {
        SCOPED_TRACE(std::string(tab));
        b.press("QuestTab_" + std::string(tab));
        b.run.frames(2);
        ASSERT_EQ(b.window(), ui::NAME);
        EXPECT_EQ(ui::tab(b.host()), tab);
        // Every tab carries its dot whichever is open, and the window keeps its height.
        for (std::string_view other : ui::TABS)
            EXPECT_TRUE(b.run.find("QuestTab_" + std::string(other))->find("RedDot")) << other;
        const float now = b.host().modal_panel()->size().y;
        if (height >= 0)
            EXPECT_FLOAT_EQ(now, height);
        height = now;
        auto *all = b.run.find<Button>("QuestClaimAll");
        ASSERT_TRUE(all);
        EXPECT_EQ(all->text(), "Claim all");
        const Image shot = b.run.shot("quest_board_" + std::string(tab));
        ASSERT_GT(shot.width(), 0);
        // The tab's dot is red in the frame; the button's plate stands out from the body around it.
        auto *dot = dynamic_cast<Control *>(b.run.find("QuestTab_" + std::string(tab))->find("RedDot"));
        const Rect2 d = dot->global_rect();
        const Color red = pixel_at(shot, d.position + d.size * 0.5f);
        EXPECT_GT(red.r, 0.6f);
        EXPECT_GT(red.r - red.g, 0.3f);
        const Rect2 a = all->global_rect();
        EXPECT_GT(difference(pixel_at(shot, {a.left() + 6, a.top() + a.size.y * 0.5f}),
                             pixel_at(shot, {a.left() - 12, a.top() + a.size.y * 0.5f})),
                  0.1f);
    }

    // Daily: "Claim all" pays the ready combine and leaves its row done.
    b.press("QuestTab_daily");
    const int64_t candles = dungeon_keys::count(b.game().state(), "glow");
    b.run.tap("QuestClaimAll");
    b.run.frames(1);
    ASSERT_EQ(b.window(), ui::NAME);
    EXPECT_EQ(dungeon_keys::count(b.game().state(), "glow"), candles + 1);
    auto *done = b.run.find<Button>("QuestClaim_combine");
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->disabled());
    EXPECT_FALSE(b.run.find("QuestClaimAll")) << "nothing left on the daily tab";
    EXPECT_FALSE(b.run.find("QuestTab_daily")->find("RedDot"));
}

TEST(QuestBoardWindow, RowsShowTheirBarsBadgesAndRewardsAndAPendingRowLeadsToItsPage) {
    Board b;
    // Three endless rounds ready at once, one already claimed.
    qb::bump(b.game(), "combines", 10);
    ASSERT_TRUE(json::flag(qb::claim(b.game(), "repeat", "combine"), "ok"));
    qb::bump(b.game(), "combines", 30);
    ui::set_tab(b.host(), "repeat");
    ui::show(b.host());
    b.run.frames(2);
    Node *row = b.run.find("QuestRow_combine");
    ASSERT_TRUE(row);
    EXPECT_EQ(b.text("RowBarValue", row), "×3");
    EXPECT_EQ(b.text("CornerBadge", row), "Lv.1");
    EXPECT_EQ(b.text("RewardAmount", b.run.find("QuestClaim_combine")), "30");
    const int64_t diamonds = b.wallet("diamond");
    b.press("QuestClaim_combine");
    EXPECT_EQ(b.wallet("diamond"), diamonds + 30);
    EXPECT_EQ(b.toast(), "+30 Diamonds");

    // A day's play shows in minutes; a pending row's button refuses, the row itself leads to its page.
    ui::set_tab(b.host(), "daily");
    ui::show(b.host());
    b.run.frames(2);
    EXPECT_EQ(b.text("RowBarValue", b.run.find("QuestRow_play")), "0 / 30");
    EXPECT_EQ(b.text("RowTitle", b.run.find("QuestRow_play")), "Play for 30 minutes");
    ASSERT_TRUE(b.run.find("QuestRow_streak"));
    b.press("QuestClaim_streak");
    EXPECT_EQ(b.toast(), ui::STREAK_NOTE);
    b.press("QuestClaim_complete");
    EXPECT_EQ(b.toast(), qb::DAILY_FIRST);
    b.press("QuestClaim_skill_summon");
    EXPECT_EQ(b.toast(), qb::NOTHING);
    EXPECT_EQ(b.window(), ui::NAME);
    EXPECT_EQ(b.run.find<Control>("QuestRow_gear_summon")->tooltip, "GO");
    EXPECT_EQ(b.run.find<Control>("QuestRow_combine")->tooltip, "") << "a ready row is claimed, not followed";
    b.tap_in("QuestRow_gear_summon", "RowIcon");
    EXPECT_EQ(b.window(), "<none>");
    EXPECT_EQ(b.host().page_index(), ui::PAGE_SHOP);
}

TEST(QuestBoardWindow, ClaimAllPaysTheDailiesThenTheBonus) {
    Board b;
    b.six_dailies();
    const int64_t diamonds = b.wallet("diamond");
    EXPECT_EQ(ui::claim_all(b.game(), "daily"), 7);
    EXPECT_EQ(qb::daily_claims(json::rec(b.game().state(), qb::KEY)), 6);
    EXPECT_TRUE(json::flag(json::rec(b.game().state(), qb::KEY), "daily_bonus"));
    EXPECT_EQ(b.wallet("diamond"), diamonds + 50);
    EXPECT_EQ(ui::claim_all(b.game(), "daily"), 0);
    EXPECT_EQ(ui::claim_all(b.game(), "monthly"), 0);
}

TEST(TaskRewards, TheGuideLeadsToTaskRewardsWithTheSoulTaskRewired) {
    Board b;
    b.run.frames(2);
    auto *guide = b.run.find<GuideButton>(GuideButton::NODE_NAME);
    ASSERT_TRUE(guide);
    EXPECT_TRUE(guide->is_visible_in_tree());
    b.run.tap(GuideButton::NODE_NAME);
    b.run.frames(2);
    ASSERT_EQ(b.window(), "MorvaneGuideModal");
    b.run.tap("MorvaneGuideTasks");
    b.run.frames(2);
    ASSERT_EQ(b.window(), "TaskRewards");
    // Nothing cleared: GO to the battle page, with the first blueprint's stage as the reason.
    Node *row = b.run.find("QuestRow_tutorial_first_soul");
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->find("QuestGo_tutorial_first_soul"));
    EXPECT_EQ(b.caption(soul_quest_access_ui::ROW_BUTTON, row), "GO");
    auto *reason = dynamic_cast<Label *>(row->find(soul_quest_access_ui::REASON));
    ASSERT_TRUE(reason);
    const Dict verdict = soul_quest_access::evaluate(b.game().state(), b.game().part<SoulWeapons>().recipes(),
                                                     b.host().db()->max_stage());
    ASSERT_EQ(json::text(verdict, "status"), "locked");
    EXPECT_EQ(reason->text(), "Stage " + std::to_string(json::whole(verdict, "unlock_stage")) + " boss");
    EXPECT_EQ(reason->tooltip, json::text(verdict, "message"));
    EXPECT_EQ(reason->parent()->name(), "RowText");
    EXPECT_EQ(reason->index(), 1);
    EXPECT_FALSE(b.run.find(soul_quest_access_ui::SHORTCUT));
    const Image shot = b.run.shot("task_rewards_soul_locked");
    ASSERT_GT(shot.width(), 0);
    const Rect2 r = reason->global_rect();
    EXPECT_GT(difference(pixel_at(shot, r.position + Vec2{4, r.size.y * 0.5f}), Color{0, 0, 0, 1}), 0.0f);

    // A second pass over the same window leaves one set of controls.
    soul_quest_access_ui::apply(b.host());
    EXPECT_EQ(b.run.screen().find_all(soul_quest_access_ui::ROW_BUTTON).size(), 1u);
    EXPECT_EQ(b.run.screen().find_all(soul_quest_access_ui::REASON).size(), 1u);

    b.press(soul_quest_access_ui::ROW_BUTTON);
    b.run.frames(1);
    EXPECT_EQ(b.window(), "<none>");
    EXPECT_EQ(b.host().page_index(), HostRoutes::ROUTE_BATTLE);
}

TEST(TaskRewards, AnEarnedRecipeTurnsTheTaskIntoFORGEAndAnOwnedOneAddsTheShortcutOnce) {
    Board b;
    const Dict &recipes = b.game().part<SoulWeapons>().recipes();
    ASSERT_FALSE(recipes.empty());
    int64_t first = 0;
    for (const auto &kv : recipes) {
        const int64_t stage = json::whole(kv.value().as_object(), "blueprint_stage");
        first = first == 0 ? stage : std::min(first, stage);
    }
    b.game().state().list_mut("first_clears").emplace_back(first);
    b.host()._show_quest_rewards();
    b.run.frames(2);
    Node *row = b.run.find("QuestRow_tutorial_first_soul");
    ASSERT_TRUE(row);
    EXPECT_EQ(b.caption(soul_quest_access_ui::ROW_BUTTON, row), "FORGE");
    EXPECT_FALSE(row->find(soul_quest_access_ui::REASON));
    EXPECT_FALSE(b.run.find(soul_quest_access_ui::SHORTCUT)) << "the task is neither ready nor claimed";
    b.press(soul_quest_access_ui::ROW_BUTTON);
    b.run.frames(1);
    EXPECT_EQ(b.host().modal_title_text()->text(), "SOUL FORGE");

    // Owned: the task is ready; its CLAIM stays and the shortcut sits before WEAPON SUMMON, once.
    b.game().state().rec_mut("soul_weapons")["owned"] = Dict{{recipes.begin()->key(), 1}};
    b.host()._show_quest_rewards();
    b.run.frames(2);
    ASSERT_TRUE(b.run.find("QuestClaim_tutorial_first_soul"));
    EXPECT_FALSE(b.run.find(soul_quest_access_ui::ROW_BUTTON));
    soul_quest_access_ui::apply(b.host());
    const auto shortcuts = b.run.screen().find_all(soul_quest_access_ui::SHORTCUT);
    ASSERT_EQ(shortcuts.size(), 1u);
    EXPECT_EQ(shortcuts.front()->index() + 1, b.run.find("OpenWeaponSummon")->index());
    const Image shot = b.run.shot("task_rewards_soul_ready");
    ASSERT_GT(shot.width(), 0);

    // The verdict changed before the press: Task Rewards again, with the reason as a toast.
    b.game().state()["first_clears"] = List{};
    b.game().state().rec_mut("soul_weapons")["owned"] = Dict{};
    b.press(soul_quest_access_ui::SHORTCUT);
    EXPECT_EQ(b.window(), "TaskRewards");
    EXPECT_NE(b.toast().find("Defeat the Stage"), std::string::npos);
}

TEST(TaskRewards, ApplyAnswersWithoutTheTaskWindow) {
    Board b;
    EXPECT_EQ(json::text(soul_quest_access_ui::apply(b.host()), "error"), "task_modal_required");
    ui::show(b.host());
    b.run.frames(1);
    EXPECT_EQ(json::text(soul_quest_access_ui::apply(b.host()), "error"), "wrong_modal");
    EXPECT_FALSE(b.run.find(soul_quest_access_ui::SHORTCUT));
}

TEST(TaskRewards, TheBossTasksShowOneAtATimeAndTheChestTasksPayDiamonds) {
    Board b;
    b.game().state()["first_clears"] = List{1, 2};
    json::rec_mut(b.game().state(), "quest_rewards")["chests"] = 1;
    const QuestSummon &quests = b.game().part<QuestSummon>();
    const int64_t before = json::whole(json::rec(b.game().state(), "wallets"), "diamond");
    b.host()._show_quest_rewards();
    b.run.frames(2);
    ASSERT_TRUE(b.run.find("QuestClaim_tutorial_first_chest"));
    ASSERT_TRUE(b.run.find("QuestClaim_main_boss_001"));
    EXPECT_FALSE(b.run.find("QuestRow_main_boss_002")) << "waits for the stage 1 task";
    EXPECT_TRUE(b.run.find("QuestRow_repeat_chests"));

    b.press("QuestClaim_main_boss_001");
    b.run.frames(1);
    EXPECT_EQ(b.window(), "TaskRewards");
    EXPECT_FALSE(b.run.find("QuestRow_main_boss_001"));
    ASSERT_TRUE(b.run.find("QuestClaim_main_boss_002"));
    EXPECT_FALSE(b.run.find("QuestRow_main_boss_003"));
    b.press("QuestClaim_tutorial_first_chest");
    EXPECT_EQ(json::whole(json::rec(b.game().state(), "wallets"), "diamond"),
              before + quests.content().main_reward + quests.content().first_chest_reward);
}
