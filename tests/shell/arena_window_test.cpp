// The ARENA window in the running game on the emulated server: its two doors and the signed-out view,
// the chips before and after the view, the loadout cards and the preset picker, the advert fight, a
// fight played as a duel that ends on the result sheet and reopens the window, a fight asked off the
// field, the result sheet's lines, the shop's limits and purchases, and the ranking's rows.

#include "base/clock.h"
#include "cloud/arena_client.h"
#include "cloud/cloud_sync.h"
#include "cloud/online_social.h"
#include "cloud/server_emulation.h"
#include "cloud/social_rules.h"
#include "combat/combat_state.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game_run.h"
#include "growth/portrait_frames.h"
#include "presets/battle_presets.h"
#include "screens/cloud/arena_ui.h"
#include "screens/cloud/battle_side_hud.h"
#include "shell/main_screen.h"
#include "spirits/spirit_portrait.h"
#include "support/owned_spirits.h"
#include "trials/arena_duel.h"
#include "ui/help_layer.h"
#include "ui/reward_reveal.h"
#include "ui/screen_registry.h"
#include "ui/summon_reveal.h"
#include "ui/ui_kit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using game_run::GameRun;
using game_run::Scratch;

// Shared fixture for the window tests. The order of the members matters: the run takes the
// folder's path and the clock's address, so both are built before it and destroyed after it.
struct Arena {
    Scratch data;
    ManualClock clock;
    GameRun run{data.str(), DRAVIK_PACK_DIR, nullptr, &clock};
    Arena() {
        game_run::create(run);
        run.frames(2);
        // Drops whatever the arena window keeps for this screen, so a test starts with no held
        // view or loadout.
        arena_ui::reset(screen());
    }
    MainScreen &screen() { return run.screen(); }
    CloudSync &cloud() { return *screen().cloud_sync(); }
    OnlineSocial &social() { return cloud().social(); }
    // Holds only while the sync runs on the emulated server, because the cast's result is
    // dereferenced at once.
    Mock &mock() { return *dynamic_cast<Mock *>(cloud().backend()); }
    // Signed in with an online name, the arena switched on at the server.
    void sign_in() {
        // The guard lets a test call this whether or not the run is already signed in.
        if (!cloud().signed_in())
            cloud().sign_in();
        run.frames(3);
        // The switch is set on both sides: here for the client, and in config/app for the server.
        // The uid used in the paths below belongs to the signed-in account.
        cloud().set_features(Dict{{"arena", true}});
        ASSERT_TRUE(mock().store().put("config/app", Dict{{"arena", true}}));
        ASSERT_TRUE(mock().store().put("users/" + mock().uid, Dict{{"profile", Dict{{"name", "Cinder"}}}}));
    }
    std::string arena_path() { return "users/" + mock().uid + "/server/arena"; }
    // Gives a copy, or an empty record before the server has written one, so its counters then
    // read as 0. To change a field, edit the copy and hand it to put_arena, which keeps the other
    // fields.
    Dict arena_doc() { return mock().store().get(arena_path()).value_or(Dict{}); }
    void put_arena(const Dict &doc) { ASSERT_TRUE(mock().store().put(arena_path(), doc)); }
    std::string chip(std::string_view name) {
        Control *c = run.find(name);
        auto *label = c ? dynamic_cast<Label *>(c->find("InfoChipText")) : nullptr;
        return label ? label->text() : std::string("<none>");
    }
    std::string text(std::string_view name) {
        auto *label = run.find<Label>(name);
        return label ? label->text() : std::string("<none>");
    }
    // Emits the button's signal directly, so it checks for itself that the button exists and is
    // enabled. A failed ASSERT leaves only this helper; the calling test goes on with the failure
    // recorded.
    void press(std::string_view name) {
        auto *button = run.find<Button>(name);
        ASSERT_TRUE(button) << name;
        ASSERT_FALSE(button->disabled()) << name;
        button->pressed.emit();
        run.frames(1);
    }
    // Opens the window on FIGHT and lets the rivals' answer reopen it.
    void open_fight() {
        // The tab is chosen before show so that the window is built on it. The server's answer is
        // taken up on a later frame, hence the two frames after it.
        arena_ui::held(screen()).tab = arena_ui::FIGHT_TAB;
        arena_ui::show(screen());
        run.frames(2);
    }
    int rows(std::string_view list, std::string_view prefix) {
        int n = 0;
        if (Node *l = run.find(list))
            for (Node *row : l->find("WellList")->children())
                n += row->name().starts_with(prefix) && !row->queued_for_freeing() ? 1 : 0;
        return n;
    }
    // Gives an empty text when no toast is up.
    std::string toast() { return screen().toast() ? screen().toast()->text() : ""; }
    // Plays the running duel to its end, then the result beat.
    void play_out() {
        // The duel is advanced by ticking the game itself in its largest allowed steps. The bound
        // of 4000 keeps a duel that never finishes from hanging the test.
        for (int i = 0; i < 4000 && arena_duel::active(run.game()); ++i)
            run.game().tick(arena_duel::MAX_STEP);
        // The result sheet waits on the clock, which moves only by hand: eight steps of 500 ms
        // make 4 seconds, each with a frame to act on it.
        for (int i = 0; i < 8; ++i) {
            clock.advance_ms(500);
            run.frames(1);
        }
    }
};

} // namespace

TEST(ArenaWindow, TheSideShortcutAndTheStoryDoorOpenItAndSignedOutItOffersOnlyTheSignIn) {
    Arena a;
    ASSERT_FALSE(a.cloud().signed_in());
    struct Door {
        const char *name;
        std::function<void(Arena &)> open;
    };
    // Both doors must lead to the same signed-out view, so the loop body holds the checks once and
    // the table only says how to open it.
    const Door DOORS[] = {
        {"side HUD", [](Arena &x) { x.run.find<Button>("BattleShortcutArena")->pressed.emit(); }},
        {"story door", [](Arena &x) { screen_registry::open(x.screen(), "arena"); }}};
    for (const Door &door : DOORS) {
        SCOPED_TRACE(door.name);
        // Closes the window left by the previous door, so that the next door has to open its own.
        a.screen()._close_modal();
        a.run.frames(1);
        ASSERT_TRUE(a.run.find<Button>("BattleShortcutArena"));
        door.open(a);
        a.run.frames(1);
        ASSERT_TRUE(a.run.find(arena_ui::WINDOW));
        EXPECT_EQ(a.screen().overlay_title(), arena_ui::TITLE);
        EXPECT_EQ(a.text("ArenaSignIn"), arena_ui::SIGN_IN);
        EXPECT_TRUE(a.run.find<Button>("ArenaHelp"));
        for (const char *absent : {"ArenaChips", "TabBar", "ArenaRivals", "ArenaShop", "ArenaRanking"})
            EXPECT_FALSE(a.run.find(absent)) << absent;
    }
    // The "?" opens the rules with the ladder and its last row for everyone who fought.
    a.press("ArenaHelp");
    EXPECT_TRUE(help_layer::is_open(a.screen()));
    for (const char *tier : {"ArenaTier_1", "ArenaTier_2", "ArenaTier_4", "ArenaTier_11", "ArenaRulesOk"})
        EXPECT_TRUE(a.run.find(tier)) << tier;
}

TEST(ArenaWindow, ChipsWaitForTheViewThenShowItAndEachRivalRowTakesItsBand) {
    Arena a;
    a.sign_in();
    arena_ui::show(a.screen());
    // The emulated server answers inside the call; the window reopens on the next idle moment.
    EXPECT_EQ(a.chip("ArenaPointsChip"), "-");
    EXPECT_EQ(a.chip("ArenaCoinsChip"), "-");
    EXPECT_EQ(a.chip("ArenaFightsChip"), "...");
    a.run.frames(2);
    ASSERT_TRUE(arena_ui::held(a.screen()).view);
    EXPECT_EQ(a.chip("ArenaPointsChip"), "0");
    EXPECT_EQ(a.chip("ArenaCoinsChip"), "0");
    EXPECT_EQ(a.chip("ArenaFightsChip"), "5/5");
    struct Band {
        const char *band;
        const char *gain;
        const char *colour;
    };
    // The gain grows with the rival's strength, 20, 30 and 40 points, and the border colour tells
    // the same band.
    const Band BANDS[] = {
        {"weaker", "+20", "#7fc66a"}, {"equal", "+30", "#d9b25f"}, {"stronger", "+40", "#e0644f"}};
    for (const Band &b : BANDS) {
        SCOPED_TRACE(b.band);
        auto *row = a.run.find<PanelContainer>(std::string("ArenaRival_") + b.band);
        ASSERT_TRUE(row);
        // The style is cast to the flat kind because the border colour is read from it.
        auto style = std::dynamic_pointer_cast<const StyleBoxFlat>(row->theme_stylebox("panel"));
        ASSERT_TRUE(style);
        EXPECT_EQ(style->border_color, Color::from_hex(b.colour).value());
        auto *gain = dynamic_cast<Label *>(row->find("ArenaGain")->find("InfoChipText"));
        EXPECT_EQ(gain->text(), b.gain);
        auto *fight = dynamic_cast<Button *>(row->find(std::string("ArenaFight_") + b.band));
        ASSERT_TRUE(fight);
        EXPECT_FALSE(fight->disabled());
        EXPECT_FALSE(dynamic_cast<Label *>(row->find("ArenaRivalName"))->text().empty());
        EXPECT_TRUE(row->find("ArenaRivalFigure"));
    }
}

TEST(ArenaWindow, TheCardsShowSixSkillsAtMostAndThePickerListsCurrentThenFilledPresetsInOrder) {
    Arena a;
    a.sign_in();
    GameState &game = a.run.game();
    // The index -1 means the current loadout; 0 and up are the saved presets. The picker's choices
    // use the same numbering.
    const arena_ui::Loadout &now = arena_ui::loadout(a.screen(), game, -1);
    EXPECT_EQ(now.name, arena_ui::CURRENT_LOADOUT);
    EXPECT_GT(now.power, 0.0);
    // Eight known skills and a spirit picture: six skill pictures, then the spirit's.
    arena_ui::Loadout many;
    // Only skills that have a picture are collected, so the later count is cut by the limit and
    // not by missing art.
    for (const auto &entry : a.screen().db()->skills) {
        if (many.skills.size() >= 8)
            break;
        if (!summon_reveal::skill_icon_path(a.screen().db(), nullptr, entry.key()).empty())
            many.skills.emplace_back(entry.key());
    }
    ASSERT_EQ(many.skills.size(), 8u);
    many.spirit = "assets/presentation/spirits/some_spirit_e1.png";
    const std::vector<std::string> icons = arena_ui::loadout_icons(a.screen(), many);
    // Eight skills are cut to MAX_ICONS and the spirit adds one more, so the spirit does not use
    // up a skill's place.
    ASSERT_EQ(icons.size(), arena_ui::MAX_ICONS + 1);
    EXPECT_EQ(icons.back(), many.spirit);
    // An unknown skill names no picture.
    arena_ui::Loadout odd;
    // One id is shaped like a path and the other is merely unknown. Neither yields a picture, and
    // with no spirit set the list stays empty.
    odd.skills = {"../../etc", "no_such_skill"};
    EXPECT_TRUE(arena_ui::loadout_icons(a.screen(), odd).empty());

    // The first slotted spirit whose picture is packaged: an unknown species and a stage without a
    // picture give way to the next.
    const Dict kept_state = game.state();
    test_support::own_shipped_spirits(game, 2);
    // This reference and the one to the instances point into the game's state, so they must not be
    // used once the kept state is put back below.
    Dict &lanterns = json::rec_mut(game.state(), "bound_lanterns");
    const std::string first = test_support::shipped_spirit(0), second = test_support::shipped_spirit(1);
    Dict &instances = json::rec_mut(lanterns, "instances");
    instances["odd"] = Dict{{"id", "../odd"}, {"evolution_stage", 0}};
    // No picture exists for stage 98. With the slots in the order odd, first, second, the search
    // passes an unknown species, then a missing picture, and settles on the second spirit.
    json::rec_mut(instances, first)["evolution_stage"] = 98;
    lanterns["slots"] = List{"odd", first, second};
    // The expected path comes from the portrait lookup itself, so the test does not depend on a
    // fixed file name.
    const std::string expected =
        spirit_portrait::frame(json::rec(instances, second), *a.screen().services().pack);
    ASSERT_FALSE(expected.empty());
    // The loadout is kept between calls, so it is dropped after each change to the state;
    // otherwise the next call could answer from the earlier one.
    arena_ui::reset(a.screen());
    EXPECT_EQ(arena_ui::loadout(a.screen(), game, -1).spirit, expected);
    // Now none of the three slots has a picture, and the spirit's path must come back empty
    // instead of naming a file that is not there.
    json::rec_mut(instances, second)["evolution_stage"] = 98;
    arena_ui::reset(a.screen());
    EXPECT_EQ(arena_ui::loadout(a.screen(), game, -1).spirit, "") << "none packaged";
    // Puts the original spirits back before the presets are saved, so the altered slots do not get
    // into them.
    game.state() = kept_state;
    arena_ui::reset(a.screen());

    // No preset filled: the current loadout alone. Presets III and I filled: they follow as I, III.
    EXPECT_EQ(arena_ui::picker_choices(game), (std::vector<int64_t>{-1}));
    // Index 2 is saved before index 0 on purpose: a list in the order of saving would read -1, 2,
    // 0 and fail.
    ASSERT_TRUE(json::flag(battle_presets::save(game, 2), "ok"));
    ASSERT_TRUE(json::flag(battle_presets::save(game, 0), "ok"));
    EXPECT_EQ(arena_ui::picker_choices(game), (std::vector<int64_t>{-1, 0, 2}));
    a.open_fight();
    a.press("ArenaChangeOffence");
    ASSERT_TRUE(a.run.find(arena_ui::PICKER));
    for (const char *pick : {"ArenaPick-1", "ArenaPick0", "ArenaPick2"})
        EXPECT_TRUE(a.run.find(pick)) << pick;
    // Preset II was never saved, so the picker offers no button for it.
    EXPECT_FALSE(a.run.find("ArenaPick1"));
    EXPECT_EQ(a.text("ArenaPresetsNote"), arena_ui::PRESETS_NOTE);
    EXPECT_TRUE(a.run.find<Button>("ArenaBattleSettings"));
    // A choice stores the pair and reopens the window with fresh rivals.
    a.press("ArenaPick2");
    a.run.frames(2);
    EXPECT_TRUE(a.run.find(arena_ui::WINDOW));
    // The function passed in tells which presets are filled, here 0 and 2. Element 0 of the answer
    // is the offence choice, the one the picker was opened for.
    EXPECT_EQ(arena_client::presets(&a.social(), 0, [](int64_t i) { return i == 0 || i == 2; })[0], 2);
    auto *name = dynamic_cast<Label *>(a.run.find("ArenaOffence")->find("ArenaLoadoutName"));
    EXPECT_EQ(name->text(), "Preset III");
}

TEST(ArenaWindow, AFightPlaysTheDuelEndsOnTheResultSheetAndItsCloseReopensWithFreshRivals) {
    Arena a;
    a.sign_in();
    a.open_fight();
    ASSERT_TRUE(a.run.find("ArenaRival_weaker"));
    // Read from the server's record before the fight, so that the later check measures only what
    // this fight paid.
    const int64_t coins_before = json::whole(a.arena_doc(), "coins");

    // While a request is out, FIGHT sends nothing.
    arena_ui::held(a.screen()).busy = true;
    // The press succeeds because the button stays enabled while a request is out; it is the
    // handler that ignores it. The server's count of used fights confirms that nothing arrived.
    a.press("ArenaFight_weaker");
    EXPECT_FALSE(arena_duel::active(a.run.game()));
    EXPECT_EQ(json::whole(a.arena_doc(), "used"), 0);
    arena_ui::held(a.screen()).busy = false;

    a.press("ArenaFight_weaker");
    EXPECT_FALSE(arena_ui::held(a.screen()).busy);
    EXPECT_TRUE(arena_duel::active(a.run.game()));
    EXPECT_FALSE(a.run.find(arena_ui::WINDOW)) << "the window makes way for the duel";
    // The fight is counted when it starts, before the duel has been played out.
    EXPECT_EQ(json::whole(a.arena_doc(), "used"), 1);
    a.run.frames(1);
    EXPECT_TRUE(a.run.find("ArenaDuelHud"));

    a.play_out();
    ASSERT_TRUE(reward_reveal::is_open(a.screen()));
    RewardRevealSheet *sheet = reward_reveal::sheet(a.screen());
    EXPECT_EQ(sheet->spec().name, "arena_result");
    // The test does not fix who wins, so the checks below follow the outcome. From 0 points a win
    // over the weaker rival brings 20, while a loss cannot go lower and shows +0.
    const bool won = sheet->spec().outcome == "victory";
    EXPECT_EQ(sheet->spec().badge, won ? "Points +20" : "Points +0");
    EXPECT_FALSE(sheet->spec().sub.empty()) << "the rival's name";
    EXPECT_TRUE(sheet->spec().sub_is_name);
    EXPECT_EQ(json::whole(a.arena_doc(), "coins") - coins_before,
              won ? arena_client::WIN_COINS : arena_client::LOSS_COINS);
    EXPECT_FALSE(a.run.find("ArenaDuelHud")) << "the HUD is back to the field's";

    sheet->_confirm();
    a.run.frames(3);
    ASSERT_TRUE(a.run.find(arena_ui::WINDOW));
    // Five daily fights less the one used leave four.
    EXPECT_EQ(a.chip("ArenaFightsChip"), "4/5");
    EXPECT_TRUE(a.run.find("ArenaRival_equal")) << "fresh rivals";
}

TEST(ArenaWindow, OffTheFieldFightIsRefusedBeforeAnyRequest) {
    Arena a;
    a.sign_in();
    a.open_fight();
    // Shows that the fight is allowed at first, so the refusal below can come only from the
    // changed mode.
    ASSERT_TRUE(arena_duel::blocked_reason(a.run.game()).empty());
    ASSERT_TRUE(a.run.find<Button>("ArenaFight_equal"));
    // The mode changes while the window is already open with FIGHT enabled, so the check has to be
    // made at the press and not just when the window is built.
    a.run.game().combat().mode = FightMode::Trial;
    a.press("ArenaFight_equal");
    EXPECT_EQ(a.toast(), arena_ui::ENTER_FROM_FIELD);
    EXPECT_EQ(json::whole(a.arena_doc(), "used"), 0) << "nothing was sent";
    EXPECT_FALSE(arena_duel::active(a.run.game()));
    EXPECT_TRUE(a.run.find(arena_ui::WINDOW)) << "the window stays";

    // A rival no longer offered: the server's refusal is toasted and the window asks for new rivals.
    a.run.game().combat().mode = FightMode::Field;
    // Calls the fight step directly because no row carries an id the server did not offer. This
    // request does go out, unlike the one above.
    arena_ui::_fight(a.screen(), Dict{{"id", "gone"}, {"band", "equal"}});
    a.run.frames(2);
    EXPECT_EQ(a.toast(), arena_client::message("offer_expired"));
    EXPECT_FALSE(arena_ui::held(a.screen()).busy);
    EXPECT_TRUE(a.run.find("ArenaRival_equal"));
}

TEST(ArenaWindow, TheAdvertFightShowsOnlyAtNoFightsLeftWithAnAdvertAvailableAndCountsOneFight) {
    Arena a;
    a.sign_in();
    a.open_fight();
    ASSERT_FALSE(a.run.find("ArenaAdvert")) << "fights are left";
    // The day is taken from the server's clock, so the counts written below belong to its current
    // day.
    const std::string today = social_rules::istanbul_day(int64_t(a.mock().now()));
    struct Case {
        int64_t used;
        int64_t ad;
        bool advert;
        const char *chip;
    };
    // Fights left are the daily 5 plus the advert fights less those used. The first case gives 5 +
    // 0 - 5 = 0 with an advert still to be had. In the second the used advert fights cancel out,
    // again 0, but the advert limit is reached.
    const Case CASES[] = {
        {arena_client::DAILY_FIGHTS, 0, true, "0/5"},
        {arena_client::DAILY_FIGHTS + arena_client::AD_FIGHTS, arena_client::AD_FIGHTS, false, "0/5"}};
    for (const Case &c : CASES) {
        SCOPED_TRACE(c.ad);
        Dict doc = a.arena_doc();
        doc["day"] = today;
        doc["used"] = c.used;
        doc["ad"] = c.ad;
        a.put_arena(doc);
        a.open_fight();
        EXPECT_EQ(a.chip("ArenaFightsChip"), c.chip);
        EXPECT_EQ(bool(a.run.find("ArenaAdvert")), c.advert);
        auto *fight = a.run.find<Button>("ArenaFight_equal");
        ASSERT_TRUE(fight);
        EXPECT_TRUE(fight->disabled());
        EXPECT_EQ(fight->tooltip, arena_ui::NO_FIGHTS);
    }
    // Once the advert pays, one fight is counted and FIGHT is on; the fight spends the credit.
    Dict doc = a.arena_doc();
    // The last case left the advert limit used up, so the record is set back to five used fights
    // and no adverts.
    doc["used"] = arena_client::DAILY_FIGHTS;
    doc["ad"] = 0;
    a.put_arena(doc);
    a.open_fight();
    a.press("ArenaAdvert");
    a.run.frames(2);
    // The credit is what turns "0/5" into "1/5". Starting the fight clears it, and the server's
    // record then shows one advert fight.
    EXPECT_TRUE(arena_client::ad_credit(a.social()));
    EXPECT_EQ(a.chip("ArenaFightsChip"), "1/5");
    EXPECT_FALSE(a.run.find("ArenaAdvert"));
    a.press("ArenaFight_weaker");
    EXPECT_TRUE(arena_duel::active(a.run.game()));
    EXPECT_FALSE(arena_client::ad_credit(a.social()));
    EXPECT_EQ(json::whole(a.arena_doc(), "ad"), 1);
}

TEST(ArenaWindow, TheShopKeepsWeeklyLimitsOwnedCosmeticsAndRefusesWhatTheCoinsCannotPay) {
    Arena a;
    a.sign_in();
    a.open_fight();
    Dict doc = a.arena_doc();
    doc["coins"] = 4000;
    a.put_arena(doc);
    // The coins were changed behind the client's back. Dropping the held view makes the window
    // fetch them anew instead of showing the old count.
    arena_ui::held(a.screen()).view.reset();
    a.open_fight();
    ASSERT_EQ(a.chip("ArenaCoinsChip"), "4K");
    arena_ui::held(a.screen()).tab = arena_ui::SHOP_TAB;
    arena_ui::show(a.screen(), false);
    a.run.frames(1);
    for (std::string_view id : arena_client::SHOWN_SHOP)
        EXPECT_TRUE(a.run.find("ArenaShop_" + std::string(id))) << id;
    // Finds the label afresh at each call, because a purchase can rebuild the rows and leave an
    // earlier pointer dangling.
    const auto limit = [&](std::string_view id) {
        return dynamic_cast<Label *>(a.run.find("ArenaShop_" + std::string(id))->find("ArenaShopLimit"));
    };
    EXPECT_EQ(limit("ember_key")->text(), "Left this week: 2/2");

    // Two keys reach the limit: 0 left in red and BUY off.
    for (int i = 0; i < 2; ++i) {
        // Press insists on an enabled button, so the second round also proves that one key bought
        // still leaves BUY on.
        a.press("ArenaBuy_ember_key");
        EXPECT_EQ(a.toast(), arena_ui::BOUGHT_MAIL);
    }
    EXPECT_EQ(limit("ember_key")->text(), "Left this week: 0/2");
    EXPECT_EQ(limit("ember_key")->theme_color("font_color"), ui_kit::RED);
    EXPECT_TRUE(a.run.find<Button>("ArenaBuy_ember_key")->disabled());
    // The two keys took the chip from 4K to 3.2K, about 800 coins together or 400 each.
    EXPECT_EQ(a.chip("ArenaCoinsChip"), "3.2K");

    // The frame: bought, owned in the wardrobe, "Owned" with BUY off.
    EXPECT_FALSE(portrait_frames::owns(a.run.game(), portrait_frames::ARENA_FRAME));
    a.press("ArenaBuy_frame");
    EXPECT_EQ(a.toast(), arena_ui::BOUGHT_COSMETIC);
    EXPECT_EQ(limit("frame")->text(), "Owned");
    EXPECT_TRUE(a.run.find<Button>("ArenaBuy_frame")->disabled());
    // The frame is owned in the game as soon as it is bought, whereas the keys are announced as
    // coming by mail.
    EXPECT_TRUE(portrait_frames::owns(a.run.game(), portrait_frames::ARENA_FRAME));

    // Too few coins by the held count: a toast and nothing sent.
    const Dict before = a.arena_doc();
    // BUY stays enabled when the coins fall short, so the refusal is a toast at the press.
    // Comparing the whole record afterwards shows that the server changed nothing.
    a.press("ArenaBuy_garb");
    EXPECT_EQ(a.toast(), arena_ui::NO_COINS);
    EXPECT_EQ(a.arena_doc(), before);

    // A new week shows the full limit again.
    a.cloud().edit_meta([](cloud_meta::Meta &meta) { meta.arena_bought["week"] = "2020-W01"; });
    arena_ui::show(a.screen(), false);
    a.run.frames(1);
    EXPECT_EQ(limit("ember_key")->text(), "Left this week: 2/2");
}

TEST(ArenaWindow, TheRankingHidesZeroPointNonFightersShowsFiftyAtMostAndMarksTheOwnRow) {
    List rows;
    // Every third player has 0 points, and every sixth has fought. Of the 34 players without
    // points 17 never fought, so 83 of the 100 rows qualify, enough to make the row limit cut the
    // list.
    for (int i = 0; i < 100; ++i)
        rows.push_back(Dict{{"_id", "p" + std::to_string(i)},
                            {"name", "P" + std::to_string(i)},
                            {"points", i % 3 == 0 ? 0 : 100 - i},
                            {"fought", i % 6 == 0}});
    const List shown = arena_ui::shown_ranking(rows);
    ASSERT_EQ(shown.size(), arena_ui::RANK_ROWS);
    for (const Value &v : shown) {
        const Dict &row = v.get_object();
        EXPECT_TRUE(json::flag(row, "fought") || json::whole(row, "points") > 0) << json::text(row, "_id");
    }
    // The rows keep the order they came in: p0 with 0 points stays ahead of p1 with 99, so the
    // list is filtered but not sorted.
    EXPECT_EQ(json::text(shown[0].get_object(), "_id"), "p0") << "fought with 0 points";
    EXPECT_EQ(json::text(shown[1].get_object(), "_id"), "p1");
    EXPECT_EQ(json::text(shown[2].get_object(), "_id"), "p2");
    EXPECT_EQ(json::text(shown[3].get_object(), "_id"), "p4") << "p3 had 0 points and never fought";

    Arena a;
    a.sign_in();
    arena_ui::held(a.screen()).tab = arena_ui::RANKING_TAB;
    arena_ui::show(a.screen());
    a.run.frames(1);
    EXPECT_EQ(a.text("ArenaRankingEmpty"), arena_ui::NO_RANKED);
    // After a fight the player is on the board, the own row in gold, and it opens the own card.
    arena_ui::held(a.screen()).tab = arena_ui::FIGHT_TAB;
    a.open_fight();
    // Either outcome will do here: having fought is enough for a place on the board, even after a
    // loss at 0 points.
    a.press("ArenaFight_weaker");
    a.play_out();
    reward_reveal::sheet(a.screen())->_confirm();
    a.run.frames(2);
    arena_ui::held(a.screen()).tab = arena_ui::RANKING_TAB;
    arena_ui::show(a.screen(), false);
    a.run.frames(1);
    // The board was empty before this fight, so the player's own row is the first one and the
    // place chip reads "#1".
    auto *own = a.run.find<Button>("ArenaRankRow1");
    ASSERT_TRUE(own);
    // The type is tested before the value is read, so a row without the mark fails the check
    // instead of being read as a bool.
    EXPECT_TRUE(own->get_meta("mine").is_bool() && own->get_meta("mine").get_bool());
    EXPECT_EQ(a.chip("ArenaPlaceChip"), "#1");
    own->pressed.emit();
    a.run.frames(1);
    EXPECT_TRUE(a.run.find("PlayerInfoLayer"));
}

TEST(ArenaWindow, TheResultSheetTellsTheOutcomeTheSignedChangeTheCoinsAndTheRivalsName) {
    Arena a;
    struct Case {
        Dict payload;
        const char *outcome;
        const char *badge;
        double coins;
        const char *sub;
    };
    // A negative change brings its own sign, while zero and gains get a plus. The last payload is
    // malformed: a text as the change counts as 0, 1e300 coins are held to 1000000, and a names
    // list with only one entry leaves the rival's name empty.
    const Case CASES[] = {
        {Dict{{"won", true}, {"delta", 30}, {"coins_gained", 10}, {"names", List{"Me", "Rival"}}}, "victory",
         "Points +30", 10, "Rival"},
        {Dict{{"won", false}, {"delta", -10}, {"coins_gained", 3}, {"names", List{"Me", "Rival"}}}, "defeat",
         "Points -10", 3, "Rival"},
        // A loss at 0 points changes nothing; a fight shown without playback carries no names.
        {Dict{{"won", false}, {"delta", 0}, {"coins_gained", 3}}, "defeat", "Points +0", 3, ""},
        {Dict{{"won", true}, {"delta", "lots"}, {"coins_gained", 1e300}, {"names", List{"Me"}}}, "victory",
         "Points +0", 1000000, ""},
    };
    for (const Case &c : CASES) {
        SCOPED_TRACE(c.badge);
        const ResultSheet sheet = arena_ui::result_sheet(a.screen(), c.payload);
        EXPECT_EQ(sheet.outcome, c.outcome);
        EXPECT_EQ(sheet.name, "arena_result");
        EXPECT_EQ(sheet.badge, c.badge);
        // Coins are the sheet's only reward; the points appear in the badge.
        ASSERT_EQ(sheet.rewards.size(), 1u);
        EXPECT_EQ(json::text(sheet.rewards[0].get_object(), "type"), "arena_coin");
        EXPECT_EQ(json::num(sheet.rewards[0].get_object(), "amount"), c.coins);
        EXPECT_EQ(sheet.sub, c.sub);
        EXPECT_TRUE(sheet.sub_is_name);
    }
    // Closing the sheet reopens the window, held view dropped so it asks anew.
    a.sign_in();
    // A view is planted by hand so that the next check can see show_result drop it at once, before
    // the sheet is even open.
    arena_ui::held(a.screen()).view = Dict{{"left", 3}};
    arena_ui::show_result(a.screen(), CASES[0].payload);
    EXPECT_FALSE(arena_ui::held(a.screen()).view);
    // The sheet opens after a delay on the manual clock. The loop gives it up to 3 seconds in
    // steps of 500 ms and stops as soon as it is up.
    for (int i = 0; i < 6 && !reward_reveal::is_open(a.screen()); ++i) {
        a.clock.advance_ms(500);
        a.run.frames(1);
    }
    ASSERT_TRUE(reward_reveal::is_open(a.screen()));
    reward_reveal::sheet(a.screen())->_confirm();
    a.run.frames(2);
    EXPECT_TRUE(a.run.find(arena_ui::WINDOW));
    // The planted view held no rivals, so a rival row proves that the reopened window asked the
    // server again.
    EXPECT_TRUE(a.run.find("ArenaRival_weaker"));
}
