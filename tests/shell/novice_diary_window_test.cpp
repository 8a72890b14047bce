// The novice diary in the running game, headless on the shipped content and a manual clock: the
// drawer's diary button (its dot after a second, hidden once the diary is closed), the window's day
// tabs locked by day with their tooltip, the mission rows in their order with their buttons, "Obtain
// all" following what can be claimed, the two tracks lined up with the points line, and a shot of the
// third day probed at a ready row and the PREMIUM track.

#include "engine/containers.h"
#include "engine/widgets.h"
#include "events/novice_diary.h"
#include "game/game_state.h"
#include "game_run.h"
#include "quests/attendance.h"
#include "quests/guide_quests.h"
#include "screens/events/novice_diary_button.h"
#include "screens/events/novice_diary_ui.h"
#include "screens/shop/shop_packs_seal.h"
#include "shell/main_screen.h"
#include "sized_run.h"
#include "support/offer_state.h"
#include "ui/hud_fold_button.h"
#include "ui/hud_gate.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace game_run;
namespace nd = novice_diary;
namespace ui = novice_diary_ui;

namespace {

constexpr double DAY_MS = 86'400'000.0;

// The diary started `days` whole days ago.
void started_days_ago(GameState &game, int64_t days) {
    nd::ensure(game);
    Dict record = nd::view(game.state());
    record["start"] = nd::now(game) - days * nd::DAY - 60;
    game.state()[nd::KEY] = record;
}

// The summon mission of a day done (its base set back by its need).
void summons_done(GameState &game, int64_t day) {
    Dict record = nd::view(game.state());
    Dict base = json::rec(record, "base");
    for (const nd::Mission &m : nd::doc(game).missions)
        if (m.day == day && m.kind == "summon_weapon")
            base["summon_weapon"] = nd::counter(game.state(), "summon_weapon") - m.need;
    record["base"] = base;
    game.state()[nd::KEY] = record;
}

// Every mission of the tier claimed (by hand), so the score is the tier's whole score.
void missions_claimed(GameState &game) {
    Dict record = nd::view(game.state());
    List claimed;
    for (const nd::Mission &m : nd::doc(game).missions)
        claimed.emplace_back(m.index);
    record["claimed"] = claimed;
    game.state()[nd::KEY] = record;
}

struct DiaryRun {
    Scratch data;
    ManualClock clock{19'700.25 * DAY_MS};
    GameRun run{data.str(), DRAVIK_PACK_DIR, nullptr, &clock};

    DiaryRun() { create(run); }
    MainScreen &host() { return run.screen(); }
    GameState &game() { return run.game(); }
    std::string window() { return host().modal_box() ? host().modal_box()->name() : "<none>"; }
    void started_days_ago(int64_t days) { ::started_days_ago(game(), days); }
    void summons_done(int64_t day) { ::summons_done(game(), day); }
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

// The shot's pixel at a point of a control: global positions are in the view's units, drawn kept
// in shape and centred on the shot.
Color probe(const Image &shot, Vec2 view, const Control &c, float fx, float fy) {
    const float k = std::min(float(shot.width()) / view.x, float(shot.height()) / view.y);
    const Vec2 origin{(float(shot.width()) - view.x * k) / 2, (float(shot.height()) - view.y * k) / 2};
    const Rect2 r = c.global_rect();
    const int x = int(std::lround(origin.x + (r.position.x + r.size.x * fx) * k));
    const int y = int(std::lround(origin.y + (r.position.y + r.size.y * fy) * k));
    return shot.get_pixel(std::clamp(x, 0, shot.width() - 1), std::clamp(y, 0, shot.height() - 1));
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
    ASSERT_EQ(d.host().page_index(), HostRoutes::ROUTE_BATTLE);
    EXPECT_TRUE(button->is_visible_in_tree()) << "shown in the open drawer";

    // The time up and the next tier out of reach: closed, hidden, no dot.
    d.started_days_ago(0);
    d.clock.advance_ms(double(nd::doc(d.game()).duration_days + 1) * DAY_MS);
    d.game().state()["highest_stage"] = 1;
    d.run.frames(75);
    EXPECT_TRUE(nd::closed(d.game()));
    EXPECT_FALSE(button->is_visible_in_tree());
    EXPECT_FALSE(button->dot_shown());

    // Reaching the middle tier's opening stage starts it within about a second (the new day's check-in
    // taken, so its prompt opens no window over the field).
    attendance::claim(d.game());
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

// The header by the pass: on sale (the shop's price button as "ACTIVATE" over the price, and "Seal
// rewards"), owned ("Seal rewards" alone), neither (the tier over: only the days left).
TEST(NoviceDiaryWindow, TheSealHeaderFollowsThePass) {
    enum class Pass { Offered, Owned, Over };
    const std::pair<const char *, Pass> cases[] = {
        {"on sale", Pass::Offered}, {"owned", Pass::Owned}, {"the tier over", Pass::Over}};
    for (const auto &[what, pass] : cases) {
        SCOPED_TRACE(what);
        DiaryRun d;
        d.started_days_ago(0);
        if (pass == Pass::Owned)
            test_support::own_offer(d.game(), "diary_pass_novice");
        if (pass == Pass::Over)
            d.clock.advance_ms(double(nd::doc(d.game()).duration_days + 1) * DAY_MS);
        d.open_day(1);
        ASSERT_EQ(d.window(), "NoviceDiaryPass");
        auto *activate = d.run.find<Button>("DiarySealActivate");
        EXPECT_EQ(activate != nullptr, pass == Pass::Offered);
        EXPECT_EQ(d.run.find("DiaryEmberSeal") != nullptr, pass != Pass::Over);
        auto *left = d.run.find<Label>("DiaryDaysLeft");
        ASSERT_TRUE(left);
        EXPECT_TRUE(left->is_visible_in_tree());
        const int64_t days = pass == Pass::Over ? 0 : nd::doc(d.game()).duration_days;
        EXPECT_EQ(left->text(), std::to_string(days) + "d left");
        if (!activate)
            continue;
        auto *caption = d.run.find<Label>("DiarySealActivateText");
        ASSERT_TRUE(caption);
        EXPECT_EQ(caption->text(), "ACTIVATE\n$4.99");
        EXPECT_EQ(activate->accessible_name, "ACTIVATE $4.99");
        EXPECT_EQ(activate->text(), "") << "the caption holder stands in for the button's text";
    }
}

// "Seal rewards" opens the Ember Seal window: every pass row with its claim, the price button while
// the pass is on sale; a claim pays the row, marks it and shows the reveal; closing goes back to
// the diary.
TEST(NoviceDiaryWindow, TheEmberSealListsThePassRowsAndClaimsThem) {
    DiaryRun d;
    d.started_days_ago(0);
    d.open_day(1);
    d.run.tap("DiaryEmberSeal");
    d.run.frames(2);
    ASSERT_EQ(d.window(), shop_packs::SEAL_WINDOW);
    EXPECT_EQ(d.host().modal_title_text()->text(), shop_packs::SEAL_TITLE);
    const List track = offers::diary_track(d.game(), "novice");
    ASSERT_FALSE(track.empty());
    for (const Value &v : track) {
        const int64_t points = json::whole(v.as_object(), "score");
        SCOPED_TRACE(points);
        EXPECT_TRUE(d.run.find("EmberSealRow_" + std::to_string(points)));
        auto *claim = d.run.find<Button>("EmberSealClaim_" + std::to_string(points));
        ASSERT_TRUE(claim);
        EXPECT_TRUE(claim->disabled()) << "locked while the pass is not owned";
    }
    EXPECT_TRUE(d.run.find("OfferBuy_diary_pass_novice")) << "the price button while on sale";

    test_support::own_offer(d.game(), "diary_pass_novice");
    missions_claimed(d.game());
    const int64_t first = json::whole(track.front().as_object(), "score");
    ASSERT_GE(nd::score(d.game()), first);
    shop_packs::diary_pass(d.host(), [&d] { ui::show(d.host()); });
    d.run.frames(2);
    EXPECT_FALSE(d.run.find("OfferBuy_diary_pass_novice")) << "no price once owned";
    const Dict reward = json::rec(track.front().as_object(), "reward");
    const std::string type = json::text(reward, "type");
    const int64_t held = json::whole(json::rec(d.game().state(), "wallets"), type, 0);
    d.run.tap("EmberSealClaim_" + std::to_string(first));
    d.run.frames(3);
    EXPECT_TRUE(offers::diary_paid_claimed(d.game().state(), "novice", first));
    EXPECT_EQ(json::whole(json::rec(d.game().state(), "wallets"), type, 0),
              held + json::whole(reward, "amount"));
    EXPECT_TRUE(d.run.visible("RewardReveal")) << "the reveal of the pass row";
    auto *claimed = d.run.find<Button>("EmberSealClaim_" + std::to_string(first));
    ASSERT_TRUE(claimed);
    EXPECT_TRUE(claimed->disabled());

    // Closing the Ember Seal goes back to the diary.
    d.run.tap("RewardReveal");
    d.run.tap("RevealOk");
    d.run.frames(2);
    ASSERT_FALSE(d.run.visible("RewardReveal"));
    d.run.tap("WindowClose");
    d.run.frames(2);
    EXPECT_EQ(d.window(), "NoviceDiaryPass");
}

// At every size a player uses: the header strip ends at 305 with its buttons at their screen x, the
// days-left tag stays on screen inside the window's edge, the mission list's frame reaches down to
// 130 above the bottom once it starts low, and the shot shows a ready row and the PREMIUM head.
TEST(NoviceDiaryWindow, TheHeaderAndTheListKeepTheirPlacesAtEveryPlayerSize) {
    for (const Vec2i pixels : sized_run::PLAYER_SIZES) {
        const std::string size = std::to_string(pixels.x) + "x" + std::to_string(pixels.y);
        SCOPED_TRACE(size);
        sized_run::Phone phone(pixels);
        phone.make_character();
        GameState &game = phone.game();
        started_days_ago(game, 2);
        summons_done(game, 3);
        phone.screen().set_meta(ui::DAY_META, Value(int64_t(3)));
        ui::show(phone.screen());
        phone.frames(4);
        auto *strip = phone.find("DiarySealTop");
        auto *activate = phone.find("DiarySealActivate");
        auto *seals = phone.find("DiaryEmberSeal");
        auto *left = phone.find("DiaryDaysLeft");
        auto *frame = phone.find("DiaryRowsFrame");
        auto *panel = phone.screen().modal_panel();
        ASSERT_TRUE(strip && activate && seals && left && frame && panel);
        ScrollContainer *scroll = phone.screen().modal_scroll();
        const float scrolled = scroll ? float(scroll->scroll_vertical()) : 0.0f;
        const Rect2 s = strip->global_rect();
        if (ui::SEAL_BOTTOM - (s.position.y + scrolled) > 20) {
            EXPECT_NEAR(s.position.y + scrolled + s.size.y, ui::SEAL_BOTTOM, 0.5f);
            EXPECT_NEAR(activate->global_rect().position.y + scrolled, ui::ACTIVATE_Y, 0.5f);
            EXPECT_NEAR(seals->global_rect().position.y + scrolled, ui::SEALS_Y, 0.5f);
        }
        // At their screen x where the strip holds them there, else kept inside it.
        for (const auto &[button, x] :
             {std::pair<Control *, float>{activate, ui::ACTIVATE_X}, {seals, ui::SEALS_X}}) {
            SCOPED_TRACE(button->name());
            const Rect2 b = button->global_rect();
            if (x >= s.position.x && x + b.size.x <= s.right())
                EXPECT_NEAR(b.position.x, x, 0.5f);
            EXPECT_GE(b.position.x, s.position.x - 0.5f);
            EXPECT_LE(b.right(), s.right() + 0.5f);
        }
        EXPECT_NEAR(activate->global_rect().size.x, ui::ACTIVATE_W, 0.5f);
        EXPECT_GE(seals->global_rect().size.y, ui::SEALS_H - 0.5f) << "at least a finger high";

        const Rect2 tag = left->global_rect();
        EXPECT_NEAR(tag.position.y, ui::DAYS_Y, 0.5f);
        EXPECT_GE(tag.size.x, ui::DAYS_W - 0.5f);
        EXPECT_LE(tag.position.x, ui::DAYS_X + 0.5f);
        EXPECT_LE(tag.right(), ui::DAYS_RIGHT + 0.5f);
        EXPECT_LE(tag.right(), panel->global_rect().right() - ui::DAYS_INSET + 0.5f);

        const Rect2 f = frame->global_rect();
        EXPECT_GE(f.size.y, ui::ROWS_MIN_H - 0.5f);
        if (f.position.y + scrolled > ui::ROWS_LOW_TOP)
            EXPECT_GE(f.position.y + scrolled + f.size.y,
                      phone.screen().size().y - ui::ROWS_BOTTOM_GAP - 0.5f);

        // Probes: scrolled to the ready row, its gold plate against the row; the PREMIUM head drawn.
        const nd::Mission *ready = nullptr;
        for (const nd::Mission &m : nd::doc(game).missions)
            if (m.day == 3 && m.kind == "summon_weapon")
                ready = &m;
        ASSERT_TRUE(ready);
        auto *row = phone.find("DiaryRow_" + std::to_string(ready->index));
        auto *obtain = phone.find("DiaryObtain_" + std::to_string(ready->index));
        auto *head = phone.find("DiaryPremiumHead");
        auto *band = phone.find("DiaryPremiumBand");
        ASSERT_TRUE(row && obtain && head && band);
        const Image shot = phone.shot("novice_diary_" + size);
        ASSERT_GT(shot.width(), 0);
        const Vec2 view = phone.tree().platform().view_size();
        auto at = [&](const Control &c, float fx, float fy) { return probe(shot, view, c, fx, fy); };
        // Inside the window's scrolling body, which clips its rows.
        auto inside = [&](const Control &c) {
            const Rect2 r = c.global_rect();
            const Rect2 clip = scroll ? scroll->global_rect() : Rect2(Vec2(), phone.screen().size());
            return r.position.y >= clip.position.y - 0.5f && r.bottom() <= clip.bottom() + 0.5f &&
                   r.position.x >= 0 && r.right() <= phone.screen().size().x;
        };
        ASSERT_TRUE(inside(*head)) << "the PREMIUM head shows at the window's top";
        float drawn = 0;
        for (float fx = 0.1f; fx < 1; fx += 0.2f)
            for (float fy = 0.1f; fy < 1; fy += 0.2f)
                drawn = std::max(drawn, diary_difference(at(*head, fx, fy), at(*band, 0.99f, 0.02f)));
        EXPECT_GT(drawn, 0.05f) << "the chest and its gold label";
        if (!inside(*obtain) && scroll) {
            // A short screen: the body scrolls the ready row into view.
            scroll->set_scroll_vertical(scroll->scroll_vertical() + row->global_rect().position.y -
                                        scroll->global_rect().position.y);
            phone.frames(2);
        }
        ASSERT_TRUE(inside(*obtain)) << "the ready row can be brought into view";
        const Image moved = phone.shot("novice_diary_row_" + size);
        ASSERT_GT(moved.width(), 0);
        auto again = [&](const Control &c, float fx, float fy) { return probe(moved, view, c, fx, fy); };
        EXPECT_GT(diary_difference(again(*obtain, 0.1f, 0.5f), again(*row, 0.02f, 0.5f)), 0.3f);
    }
}
