// The novice diary in the running game, headless on the shipped content and a manual clock: the
// drawer's diary button (its dot after a second, hidden once the diary is closed), the window's day
// tabs locked by day with their tooltip, the mission rows in their order with their buttons, "Obtain
// all" following what can be claimed, the two tracks lined up with the points line, and a shot of the
// third day probed at a ready row and the PREMIUM track.

#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "progression/guide_quests.h"
#include "progression/novice_diary.h"
#include "progression/novice_diary_ui.h"
#include "shell/main_screen.h"
#include "ui/hud_fold_button.h"
#include "ui/hud_gate.h"
#include "ui/novice_diary_button.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace game_run;
namespace nd = novice_diary;
namespace ui = novice_diary_ui;

namespace {

constexpr double DAY_MS = 86'400'000.0;

struct DiaryRun {
    Scratch data;
    ManualClock clock{19'700.25 * DAY_MS};
    GameRun run{data.str(), DRAVIK_PACK_DIR, nullptr, &clock};

    DiaryRun() { create(run); }
    MainScreen &host() { return run.screen(); }
    GameState &game() { return run.game(); }
    std::string window() { return host().modal_box() ? host().modal_box()->name() : "<none>"; }
    // The diary started `days` whole days ago.
    void started_days_ago(int64_t days) {
        nd::ensure(game());
        Dict record = nd::view(game().state());
        record["start"] = nd::now(game()) - days * nd::DAY - 60;
        game().state()[nd::KEY] = record;
    }
    // The summon mission of a day done (its base set back by its need).
    void summons_done(int64_t day) {
        Dict record = nd::view(game().state());
        Dict base = json::rec(record, "base");
        for (const nd::Mission &m : nd::doc(game()).missions)
            if (m.day == day && m.kind == "summon_weapon")
                base["summon_weapon"] = nd::counter(game().state(), "summon_weapon") - m.need;
        record["base"] = base;
        game().state()[nd::KEY] = record;
    }
    void open_drawer() {
        Dict settings = json::rec(game().state(), "settings");
        settings[hud_gate::MORE_KEY] = true;
        game().state()["settings"] = settings;
    }
    void open_day(int64_t day) {
        host().set_meta(ui::DAY_META, Value(day));
        ui::show(host());
        run.frames(2);
    }
};

float diary_difference(Color a, Color b) {
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
}

} // namespace

TEST(NoviceDiaryWindow, OpeningStartsTheFirstTierOnDayOne) {
    DiaryRun d;
    d.game().state().edit().erase(nd::KEY);
    ui::show(d.host());
    d.run.frames(2);
    ASSERT_EQ(d.window(), "NoviceDiaryPass");
    EXPECT_EQ(nd::tier(d.game().state()), "novice");
    EXPECT_FALSE(nd::view(d.game().state()).empty());
    EXPECT_EQ(d.host().modal_title_text()->text(), "NOVICE WARDEN'S DIARY");
    EXPECT_EQ(ui::selected_day(d.host()), 1);
}

TEST(NoviceDiaryWindow, DayTabsLockByDayAndRowsSortReadyThenOpenThenClaimed) {
    DiaryRun d;
    d.started_days_ago(2);
    d.summons_done(3);
    d.open_day(3);
    ASSERT_EQ(d.window(), "NoviceDiaryPass");
    const nd::Tier &t = nd::doc(d.game());
    for (int64_t day = 1; day <= t.days; ++day) {
        SCOPED_TRACE(day);
        auto *tab = d.run.find<Button>("DiaryDay_" + std::to_string(day));
        ASSERT_TRUE(tab);
        EXPECT_EQ(tab->disabled(), day > 3);
        EXPECT_EQ(tab->tooltip, day > 3 ? "Opens on day " + std::to_string(day) + "." : "");
    }

    // Day 3: the summon mission is ready; claim one other (by hand) to see the claimed row last.
    std::vector<const nd::Mission *> day3;
    for (const nd::Mission &m : t.missions)
        if (m.day == 3)
            day3.push_back(&m);
    ASSERT_GE(day3.size(), 3u);
    const nd::Mission *ready = nullptr;
    for (const nd::Mission *m : day3)
        if (m->kind == "summon_weapon")
            ready = m;
    ASSERT_TRUE(ready);
    const nd::Mission *taken = day3.front() == ready ? day3.back() : day3.front();
    Dict record = nd::view(d.game().state());
    json::list_mut(record, "claimed").emplace_back(taken->index);
    d.game().state()[nd::KEY] = record;
    d.open_day(3);

    auto *rows = d.run.find<VBoxContainer>("DiaryRows");
    ASSERT_TRUE(rows);
    std::vector<std::string> order;
    for (const Node *child : rows->children())
        order.push_back(child->name());
    ASSERT_EQ(order.size(), day3.size());
    EXPECT_EQ(order.front(), "DiaryRow_" + std::to_string(ready->index)) << "the ready row first";
    EXPECT_EQ(order.back(), "DiaryRow_" + std::to_string(taken->index)) << "the claimed row last";
    auto caption = [&](const nd::Mission &m) {
        auto *b = d.run.find<Button>("DiaryObtain_" + std::to_string(m.index));
        return b ? std::pair(b->text(), b->disabled()) : std::pair(std::string("<missing>"), true);
    };
    EXPECT_EQ(caption(*taken).second, true);
    EXPECT_FALSE(caption(*ready).second);
    for (size_t i = 1; i + 1 < order.size(); ++i)
        EXPECT_FALSE(d.run.find<Button>("DiaryObtain_" + order[i].substr(9))->disabled()) << "GO is enabled";

    auto *all = d.run.find<Button>("DiaryObtainAll");
    ASSERT_TRUE(all);
    EXPECT_FALSE(all->disabled()) << "something is ready";
    d.run.tap("DiaryObtainAll");
    d.run.frames(3);
    EXPECT_TRUE(nd::claimed(d.game().state(), ready->index));
    ASSERT_TRUE(d.run.find<Button>("DiaryObtainAll"));
    EXPECT_EQ(d.run.find<Button>("DiaryObtainAll")->disabled(), !nd::any_ready(d.game()));
}

TEST(NoviceDiaryWindow, TheTracksLineUpWithThePointsLine) {
    DiaryRun d;
    d.started_days_ago(0);
    d.open_day(1);
    const nd::Tier &t = nd::doc(d.game());
    ASSERT_FALSE(t.milestones.empty());
    for (const nd::Milestone &m : t.milestones) {
        SCOPED_TRACE(m.score);
        auto *cell = d.run.find("DiaryMileCell_" + std::to_string(m.score));
        auto *free_tile = d.run.find("DiaryMilestone_" + std::to_string(m.score));
        auto *paid_slot = d.run.find("DiaryPaidSlot_" + std::to_string(m.score));
        ASSERT_TRUE(cell && free_tile && paid_slot);
        const float centre = cell->global_rect().position.x + cell->global_rect().size.x / 2;
        EXPECT_NEAR(free_tile->global_rect().position.x + free_tile->global_rect().size.x / 2, centre, 0.5f);
        EXPECT_NEAR(paid_slot->global_rect().position.x + paid_slot->global_rect().size.x / 2, centre, 0.5f);
    }
    auto *points = d.run.find<Label>("DiaryPoints");
    ASSERT_TRUE(points);
    EXPECT_EQ(points->text(), "0 / " + std::to_string(t.milestones.back().score) + " pts");
}

TEST(NoviceDiaryWindow, TheDrawerButtonLightsItsDotAndHidesWhenClosed) {
    DiaryRun d;
    d.game().state().edit().erase(nd::KEY);
    d.run.frames(3);
    auto *button = d.run.find<NoviceDiaryButton>(NoviceDiaryButton::NODE_NAME);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->parent(), static_cast<Node *>(&d.host())) << "made once, as the host's child";
    EXPECT_FALSE(button->dot_shown()) << "no poll before a whole second";
    d.run.frames(75);
    EXPECT_TRUE(button->dot_shown()) << "a diary not opened yet waits with its dot";
    EXPECT_TRUE(nd::view(d.game().state()).empty()) << "the button never starts the diary itself";
    EXPECT_FALSE(button->is_visible_in_tree()) << "folded away while the drawer is closed";
    auto *fold = d.run.find<HudFoldButton>(HudFoldButton::NODE_NAME);
    ASSERT_TRUE(fold);
    EXPECT_TRUE(fold->drawer_alert()) << "the drawer button shows that something waits";

    d.open_drawer();
    d.run.frames(75);
    ASSERT_EQ(d.host().page_index(), ScreenHost::ROUTE_BATTLE);
    EXPECT_TRUE(button->is_visible_in_tree()) << "shown in the open drawer";

    // The time up and the next tier out of reach: closed, hidden, no dot.
    d.started_days_ago(0);
    d.clock.advance_ms(double(nd::doc(d.game()).duration_days + 1) * DAY_MS);
    d.game().state()["highest_stage"] = 1;
    d.run.frames(75);
    EXPECT_TRUE(nd::closed(d.game()));
    EXPECT_FALSE(button->is_visible_in_tree());
    EXPECT_FALSE(button->dot_shown());

    // Reaching the middle tier's opening stage starts it within about a second.
    d.game().state()["highest_stage"] = nd::base_doc(d.game()).middle.open_stage;
    d.run.frames(75);
    EXPECT_EQ(nd::tier(d.game().state()), "middle");
    EXPECT_TRUE(button->is_visible_in_tree());
}

TEST(NoviceDiaryWindow, TheSceneShowsTheThirdDayWithAReadyRowAndThePremiumTrack) {
    DiaryRun d;
    d.started_days_ago(2);
    d.summons_done(3);
    d.open_day(3);
    ASSERT_EQ(d.window(), "NoviceDiaryPass");
    const Image shot = d.run.shot("novice_diary_day3");
    ASSERT_GT(shot.width(), 0);
    const Vec2 scale{float(shot.width()) / d.host().size().x, float(shot.height()) / d.host().size().y};
    auto at = [&](const Control &c, float fx, float fy) {
        const Rect2 r = c.global_rect();
        return shot.get_pixel(int(std::lround((r.position.x + r.size.x * fx) * scale.x)),
                              int(std::lround((r.position.y + r.size.y * fy) * scale.y)));
    };
    const nd::Mission *ready = nullptr;
    for (const nd::Mission &m : nd::doc(d.game()).missions)
        if (m.day == 3 && m.kind == "summon_weapon")
            ready = &m;
    ASSERT_TRUE(ready);
    auto *row = d.run.find("DiaryRow_" + std::to_string(ready->index));
    auto *obtain = d.run.find("DiaryObtain_" + std::to_string(ready->index));
    auto *band = d.run.find("DiaryPremiumBand");
    ASSERT_TRUE(row && obtain && band);
    // The gold plate of the ready row's button differs from the row's own fill.
    EXPECT_GT(diary_difference(at(*obtain, 0.1f, 0.5f), at(*row, 0.02f, 0.5f)), 0.3f);
    // Something is drawn in the PREMIUM head (its chest and gold label), not the bare window.
    auto *head = d.run.find("DiaryPremiumHead");
    ASSERT_TRUE(head);
    EXPECT_GT(diary_difference(at(*head, 0.5f, 0.25f), at(*band, 0.99f, 0.02f)), 0.05f);
}
