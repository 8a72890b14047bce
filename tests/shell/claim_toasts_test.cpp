// Which windows toast a claim or a change that went through, in the running game on the shipped
// content and a manual clock: a window that reveals what it paid or shows the change itself keeps
// the success off the toast, a window that answers on the toast still toasts it.

#include "engine/widgets.h"
#include "events/monthly_event.h"
#include "events/novice_diary.h"
#include "game/game_state.h"
#include "game_run.h"
#include "quests/quest_board.h"
#include "screens/events/monthly_event_ui.h"
#include "screens/events/novice_diary_ui.h"
#include "screens/quests/attendance_ui.h"
#include "screens/quests/quest_board_ui.h"
#include "screens/rewards/new_path_ui.h"
#include "shell/main_screen.h"
#include "ui/reward_reveal.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace game_run;

namespace {

// Runs claims and other operations from two tables and checks whether each one left a message on
// the host's toast. Each row gets a new ClaimRun, so no message or progress passes from one row to
// the next. A row first brings the game to where the action can succeed, then the toast's tooltip
// is emptied, the action is run and the tooltip is read as the record of what was said. Success is
// checked separately, through the reveal or the state, because an empty toast alone could also
// mean that nothing happened.
constexpr double DAY_MS = 86'400'000.0;

struct ClaimRun {
    Scratch data;
    // The half day puts the start midway between two day boundaries, so no row runs into a change
    // of day. The clock is declared before run, which keeps a pointer to it.
    ManualClock clock{19'700.5 * DAY_MS};
    GameRun run{data.str(), DRAVIK_PACK_DIR, nullptr, &clock};
    ClaimRun() { create(run); }
    MainScreen &host() { return run.screen(); }
    GameState &game() { return run.game(); }
};

// The event opened a moment ago, ten days to run: its login task is ready.
void open_event(ClaimRun &r) {
    namespace me = monthly_event;
    // Counted in seconds, unlike the clock above. The start lies 100 s back, so the event is
    // already open when it is announced, and its shop stays open three days longer than the event.
    const int64_t t = me::now(r.game());
    r.game().part<me::Announcement>().set_remote(Value(Dict{{"id", "moon-1"},
                                                            {"start", t - 100},
                                                            {"end", t + 10 * me::DAY_SECONDS},
                                                            {"shop_end", t + 13 * me::DAY_SECONDS}}));
    // The tick lets the game take up the announcement before the window is built from it.
    me::tick(r.game());
    monthly_event_ui::show(r.host());
}

// The diary's third day, its summon mission done.
void open_diary(ClaimRun &r) {
    namespace nd = novice_diary;
    GameState &game = r.game();
    nd::ensure(game);
    Dict record = nd::view(game.state());
    // Two full days and a minute have passed since this start, which puts the diary on its third
    // day.
    record["start"] = nd::now(game) - 2 * nd::DAY - 60;
    Dict base = json::rec(record, "base");
    for (const nd::Mission &m : nd::doc(game).missions)
        if (m.day == 3 && m.kind == "summon_weapon")
            base["summon_weapon"] = nd::counter(game.state(), "summon_weapon") - m.need;
    record["base"] = base;
    game.state()[nd::KEY] = record;
    // The window reads its day from this value, so it is set before the window is shown.
    r.host().set_meta(novice_diary_ui::DAY_META, Value(3));
    novice_diary_ui::show(r.host());
}

// The endless tab with a combine round ready.
void open_board(ClaimRun &r) {
    // The day is rolled first, so that the ten combines are counted on a day that has already
    // begun. The tab, too, is chosen before the window opens.
    quest_board::roll_day(r.game());
    quest_board::bump(r.game(), "combines", 10);
    quest_board_ui::set_tab(r.host(), "repeat");
    quest_board_ui::show(r.host());
}

} // namespace

TEST(ClaimToasts, AClaimThatWentThroughIsToastedOnlyByAWindowThatAnswersOnTheToast) {
    struct Row {
        const char *window;
        std::function<void(ClaimRun &)> open;
        const char *claim;
        // The success's message on the toast; else the reveal shows what was paid and no toast says it.
        bool toasted;
    };
    const Row rows[] = {
        {"check-in", [](ClaimRun &r) { attendance_ui::show(r.host()); }, "AttendanceClaim", false},
        {"7-day path", [](ClaimRun &r) { new_path_ui::show(r.host()); }, "NewPathClaim", false},
        {"event tasks", open_event, "EventClaimAll", false},
        {"novice diary", open_diary, "DiaryObtainAll", false},
        {"quest board", open_board, "QuestClaim_combine", true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.window);
        ClaimRun r;
        row.open(r);
        r.run.frames(2);
        Label *toast = r.host().toast();
        ASSERT_TRUE(toast);
        // Emptied after the window has opened, so whatever is found here later comes from the
        // claim and not from the opening.
        toast->tooltip.clear();
        auto *claim = r.run.find<Button>(row.claim);
        ASSERT_TRUE(claim);
        ASSERT_FALSE(claim->disabled()) << "something to claim";
        claim->press();
        claim->release();
        r.run.frames(2);
        if (row.toasted) {
            // Only the leading plus sign is checked, so the amounts paid may change with the
            // content.
            EXPECT_TRUE(toast->tooltip.starts_with("+")) << toast->tooltip;
        } else {
            EXPECT_TRUE(reward_reveal::is_open(r.host())) << "the claim went through";
            EXPECT_EQ(toast->tooltip, "");
        }
    }
}

namespace {

// A skill the hero may slot: the first available one that works from a slot.
std::string slottable_skill(GameState &game) {
    // The first match in the game's own order is taken, so repeated calls name the same skill as
    // long as the available skills stay the same. The rows below rely on this, and assert that the
    // result is not empty.
    for (const std::string &id : game.available_skills())
        if (!game.is_passive_skill(id))
            return id;
    return "";
}

std::vector<std::string> slot_ids(const GameState &game) {
    std::vector<std::string> out;
    // A slot without a skill becomes an empty string instead of being left out, so that an index
    // in the result is still the slot's number.
    for (const Value &v : json::list(game.state(), "skill_slots"))
        out.emplace_back(v.is_string() ? std::string(v.get_string()) : std::string());
    return out;
}

bool slotted(const GameState &game, const std::string &id) {
    const std::vector<std::string> slots = slot_ids(game);
    return std::find(slots.begin(), slots.end(), id) != slots.end();
}

} // namespace

TEST(ShellToasts, AnOperationThatWentThroughIsToastedOnlyWhereTheWindowDoesNotShowIt) {
    struct Row {
        const char *operation;
        // Brings the game where the operation can go through; the next frames lay the page out.
        std::function<void(ClaimRun &)> ready;
        // Runs it the way the player does.
        std::function<void(ClaimRun &)> act;
        // Whether it went through.
        std::function<bool(ClaimRun &)> done;
        // The success's message on the toast, beginning so; null: no toast at all.
        const char *toasted;
    };
    const Row rows[] = {
        {"live slot assignment",
         [](ClaimRun &r) {
             const std::string id = slottable_skill(r.game());
             ASSERT_FALSE(id.empty());
             r.host()._show_skill_slots(id);
         },
         [](ClaimRun &r) { r.host()._use_slot(0); },
         [](ClaimRun &r) { return slot_ids(r.game()).at(0) == slottable_skill(r.game()); }, nullptr},
        {"skill detail REMOVE",
         [](ClaimRun &r) {
             const std::string id = slottable_skill(r.game());
             ASSERT_FALSE(id.empty());
             // The skill must be in a slot before it can be removed. It is put there only if it is
             // not slotted already.
             if (!slotted(r.game(), id))
                 ASSERT_TRUE(json::flag(r.game().set_skill_slot(0, id), "ok"));
             r.host()._show_skill_detail(id);
         },
         [](ClaimRun &r) { r.run.tap("SkillDetailRemove"); },
         [](ClaimRun &r) { return !slotted(r.game(), slottable_skill(r.game())); }, nullptr},
        {"auto-cast switch", [](ClaimRun &) {}, [](ClaimRun &r) { r.host()._toggle_skill_auto(); },
         [](ClaimRun &r) { return json::flag(r.game().state(), "auto_skills"); }, nullptr},
        {"field reward retry",
         [](ClaimRun &r) {
             // Builds by hand the state of a field reward whose save is still pending, which is
             // what the retry button acts on. The row is done when the fight has left that phase.
             r.game().combat().hold_reward(false);
             r.game().combat().last_result =
                 Dict{{"pending_save", true}, {"field_cycle", true}, {"success", false}, {"stage", 1}};
             r.host()._update_hud();
         },
         [](ClaimRun &r) { r.run.tap("RewardRetry"); },
         [](ClaimRun &r) { return r.game().combat().phase() != FightPhase::RewardPending; }, nullptr},
        {"body change",
         [](ClaimRun &r) {
             r.game().state()["gender"] = "male";
             // The wallet is filled beforehand, so that the change cannot be turned down for lack
             // of diamonds.
             json::rec_mut(r.game().state(), "wallets")["diamond"] = 6000;
             r.host()._change_gender("female");
         },
         [](ClaimRun &r) { r.run.tap("GenderChangeConfirmButton"); },
         [](ClaimRun &r) { return json::text(r.game().state(), "gender") == "female"; }, nullptr},
        {"task rewards claim",
         [](ClaimRun &r) {
             // A first clear of stage 1 makes this quest's reward ready. Once it is claimed its
             // row leaves the list, and done looks for exactly that.
             r.game().state()["first_clears"] = List{1};
             r.host()._show_quest_rewards();
         },
         [](ClaimRun &r) { r.run.tap("QuestClaim_main_boss_001"); },
         [](ClaimRun &r) { return !r.run.find("QuestRow_main_boss_001"); }, nullptr},
        {"task rewards claim all",
         [](ClaimRun &r) {
             r.game().state()["first_clears"] = List{1};
             r.host()._show_quest_rewards();
         },
         [](ClaimRun &r) { r.run.tap("TaskRewardsClaimAll"); },
         [](ClaimRun &r) { return !r.run.find("QuestRow_main_boss_001"); }, nullptr},
        {"leave encounter",
         [](ClaimRun &r) {
             // There must be a boss fight to leave; the row counts as done when the combat is back
             // in field mode.
             ASSERT_TRUE(json::flag(r.game().begin_stage_boss(), "ok"));
             r.host()._confirm_quit_encounter();
         },
         [](ClaimRun &r) { r.run.tap("LeaveEncounterConfirm"); },
         [](ClaimRun &r) { return r.game().combat().mode == FightMode::Field; }, nullptr},
        {"boss start", [](ClaimRun &) {}, [](ClaimRun &r) { r.run.tap("StageBossButton"); },
         [](ClaimRun &r) { return r.game().combat().mode == FightMode::Boss; }, nullptr},
        {"stage choice", [](ClaimRun &) {}, [](ClaimRun &r) { r.host()._select_stage(1); },
         [](ClaimRun &r) { return r.game().combat().stage == 1 && r.game().is_in_combat(); }, nullptr},
        {"offline claim",
         [](ClaimRun &r) {
             // This is the one row that expects a message. The grant has to succeed first, as its
             // pending record is what the claim empties.
             ASSERT_TRUE(json::flag(r.game().grant_offline_hours(2), "ok"));
             r.host()._show_offline();
         },
         [](ClaimRun &r) { r.run.tap("OfflineClaim"); },
         [](ClaimRun &r) { return json::rec(r.game().state(), "offline_pending").empty(); },
         "Offline earnings claimed"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.operation);
        ClaimRun r;
        r.run.frames(2);
        row.ready(r);
        // A failed ASSERT inside a lambda returns from that lambda alone. This check ends the test
        // as well, so that act does not run on a game that was not made ready.
        if (::testing::Test::HasFatalFailure())
            return;
        r.run.frames(3);
        Label *toast = r.host().toast();
        ASSERT_TRUE(toast);
        toast->tooltip.clear();
        row.act(r);
        r.run.frames(2);
        // Checked before the toast, so that a row without a message cannot pass merely because its
        // action did nothing.
        EXPECT_TRUE(row.done(r)) << "it went through";
        if (row.toasted)
            EXPECT_TRUE(toast->tooltip.starts_with(row.toasted)) << toast->tooltip;
        else
            EXPECT_EQ(toast->tooltip, "");
    }
}
