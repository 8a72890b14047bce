// The screens after a boss fight in a headless run of the game: the boss result (the automatic
// retry after a loss, the defeat panel, the region boss sheet and its doubled reward, the toast of
// any other first clear), the body change window, the defeat panel's cache, taps and training box,
// and the battle analysis button and window. Adverts come from a scripted plugin.

#include "cloud/game_analytics.h"
#include "cloud/plugin.h"
#include "cloud/social_rules.h"
#include "engine/containers.h"
#include "engine/resources.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "game/game_state.h"
#include "game/growth_rules.h"
#include "game_run.h"
#include "growth/promotion.h"
#include "quests/attendance.h"
#include "screens/combat/battle_analysis.h"
#include "screens/combat/defeat_panel.h"
#include "shell/main_screen.h"
#include "shop/ad_bonus.h"
#include "spirits/bound_lanterns.h"
#include "support/game_content.h"
#include "support/offer_state.h"
#include "support/screen_probe.h"
#include "trials/auto_boss.h"
#include "ui/encounter_presentation.h"
#include "ui/reward_reveal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace game_run;

namespace {

// A started game with adverts from a scripted plugin; every result shows at once.
struct Played {
    Scratch data;
    GameRun run{data.str()};
    PluginRegistry plugins;
    std::shared_ptr<ScriptedPlugin> plugin = ScriptedPlugin::with_preset();

    // The plugin joins the registry before the registry is attached to the run, and four frames
    // pass before the state is touched.
    Played() {
        create(run);
        plugins.add(plugin);
        attach_plugins(run, plugins);
        run.frames(4);
        ScreenProbe(host()).result_beat_enabled() = false;
        game().state()["highest_stage"] = 12;
        // The day's check-in taken: its prompt would open a window over the field at the next calm second.
        attendance::claim(game());
    }
    // Members go in reverse order, so `plugins` is destroyed before `run`. The tree's service is
    // cleared first, so it never points at a registry that is gone.
    ~Played() { run.app().tree().set_service<PluginRegistry>(nullptr); }
    MainScreen &host() { return run.screen(); }
    GameState &game() { return run.game(); }
    // A result through the game's own combat events, then the frames that present it.
    void result(Dict payload) {
        // Marks the payload as a boss result for the callers. A test that needs a result without
        // the mark emits the event itself.
        payload["boss"] = true;
        game().emit_combat(combat_events::result(payload));
        run.frames(3);
    }
    // The plugin's replies arrive a frame or two after the call.
    void advert_frames() { run.frames(4); }
    // The message is read from the toast's tooltip. Without a toast this is an empty string, so an
    // inequality check also passes when nothing is shown.
    std::string toast() { return host().toast() ? host().toast()->tooltip : std::string(); }
    // Null while no panel is open, so tests assert it before reading from it.
    DefeatPanel *panel() { return defeat_panel::panel(host()); }
    double gold() { return json::num(game().state(), "gold"); }
    void set_gold(double v) { game().state()["gold"] = v; }
};

TEST(BossResult, ALostAutomaticAttemptSwitchesTheRetryOffAndStepsBack) {
    struct Row {
        int64_t stage;
        int64_t after;
    };
    // Stage 7 steps back to 6, while stage 1 has nothing below it and stays at 1.
    for (const Row row : {Row{1, 1}, Row{7, 6}}) {
        SCOPED_TRACE(row.stage);
        Played p;
        // The stage is really entered, so the fight's stage starts at the row's number and the
        // step back can be measured from it.
        ASSERT_TRUE(json::flag(p.game().begin_stage(row.stage), "ok"));
        auto_boss::set_enabled(p.game().state().edit(), true);
        // The saved switch alone does not make this an automatic attempt; the screen's own flag
        // marks the running one. The loss must clear both.
        ScreenProbe(p.host()).auto_boss_attempt() = true;
        p.result(Dict{{"success", false}, {"stage", row.stage}});
        EXPECT_FALSE(auto_boss::enabled(p.game().state()));
        EXPECT_FALSE(ScreenProbe(p.host()).auto_boss_attempt());
        EXPECT_EQ(p.game().combat().stage, row.after);
        EXPECT_TRUE(p.panel()) << "the loss still opens the defeat panel";
    }
}

TEST(BossResult, TheFirstLossTurnsAnUnsetRetryOnThenOpensThePanel) {
    Played p;
    // A missing key differs from a stored false: it means the player has not chosen yet, and that
    // is the case in which the first loss turns the retry on.
    json::rec_mut(p.game().state(), "settings").erase(std::string(auto_boss::SWITCH_KEY));
    p.result(Dict{{"success", false}, {"stage", 3}});
    EXPECT_TRUE(json::rec(p.game().state(), "settings").contains(auto_boss::SWITCH_KEY));
    EXPECT_TRUE(auto_boss::enabled(p.game().state()));
    ASSERT_TRUE(p.panel());
    EXPECT_TRUE(p.run.visible("DefeatPanel"));
    EXPECT_EQ(json::whole(p.panel()->attempt(), "stage"), 3);
}

TEST(BossResult, WinsShowTheSheetOnlyForAFirstRegionClear) {
    Played p;
    // `first_clear` has to be given as false to mark a repeat. The later payloads leave it out and
    // are treated as first clears.
    p.result(Dict{{"success", true}, {"stage", 20}, {"first_clear", false}, {"gold", 500.0}, {"xp", 40}});
    EXPECT_FALSE(reward_reveal::is_open(p.host())) << "a repeated win shows nothing";

    // The shipped story has no passage reserved for this clear: the sheet comes without a window.
    p.result(Dict{
        {"success", true}, {"stage", 20}, {"terminal_name", "Bell Warden"}, {"gold", 500.0}, {"xp", 40}});
    ASSERT_TRUE(reward_reveal::is_open(p.host()));
    const ResultSheet &sheet = reward_reveal::sheet(p.host())->spec();
    EXPECT_EQ(sheet.outcome, "clear");
    EXPECT_EQ(sheet.name, "region_win");
    EXPECT_EQ(sheet.badge, "Bell Warden");
    // One reward for the gold and one for the experience in the payload.
    EXPECT_EQ(sheet.rewards.size(), 2u);
    ASSERT_TRUE(sheet.bonus);
    EXPECT_EQ(sheet.bonus->text, "x2");
    // The sheet is not a window of the overlay, so the overlay stays empty while it is up.
    EXPECT_FALSE(p.host().overlay());
    EXPECT_TRUE(p.run.visible("RevealBonus"));

    // The stage-20 sheet with its bonus button, probed where the button lies.
    auto *bonus = p.run.find("RevealBonus");
    // The rectangle is in screen coordinates, which also index the shot's pixels. A button at x
    // 100 with width 60 is probed at x 130.
    const Rect2 r = bonus->global_rect();
    const Image shot = p.run.shot("boss_result_region_sheet");
    const Color mid = shot.get_pixel(int(r.position.x + r.size.x / 2), int(r.position.y + r.size.y / 2));
    const Color fill = RewardRevealSheet::FILL;
    // A difference of 0.02 from the sheet's fill in red or in green is enough. Had the button not
    // been painted, the fill would show here and both differences would be near zero.
    EXPECT_FALSE(std::abs(mid.r - fill.r) < 0.02f && std::abs(mid.g - fill.g) < 0.02f)
        << "the button is drawn";
}

TEST(BossResult, AnUnlockedRegionNamesTheBadge) {
    Played p;
    p.result(Dict{{"success", true},
                  {"stage", 20},
                  {"terminal_name", "Bell Warden"},
                  {"unlocked_region_id", "ash_marsh"},
                  {"unlocked_region_name", "Ash Marsh"},
                  {"gold", 10.0}});
    ASSERT_TRUE(reward_reveal::is_open(p.host()));
    // The payload carries both names, and the unlocked region's wins over the beaten boss's.
    EXPECT_EQ(reward_reveal::sheet(p.host())->spec().badge, "Ash Marsh");
}

TEST(BossResult, AnyOtherFirstClearToastsUnlessThePresentationAnnouncesIt) {
    Played p;
    // The same payload is sent twice and just the presentation's state changes, so that state
    // alone decides whether the toast appears.
    p.host().encounter_presentation()->state = PresentationState::Victory;
    p.result(Dict{{"success", true}, {"stage", 5}, {"terminal_name", "Mire Hound"}});
    // Checks for this one message and not for silence, since another toast would be no failure.
    EXPECT_NE(p.toast(), "Mire Hound defeated");
    EXPECT_FALSE(reward_reveal::is_open(p.host()));

    p.host().encounter_presentation()->state = PresentationState::Field;
    p.result(Dict{{"success", true}, {"stage", 5}, {"terminal_name", "Mire Hound"}});
    EXPECT_EQ(p.toast(), "Mire Hound defeated");
    EXPECT_TRUE(ScreenProbe(p.host()).toast_is_flavor());
}

TEST(BossResult, TheDoubleIsPaidAfterTheAdvert) {
    Played p;
    p.result(Dict{{"success", true}, {"stage", 20}, {"gold", 500.0}, {"xp", 40}});
    ASSERT_TRUE(reward_reveal::is_open(p.host()));
    // Taken when the sheet is already up, so the 500 found later is the doubling's own payment. A
    // balance of 1000 here must end at 1500.
    const double before = p.gold();
    // The buttons enable once the reveal is over; a first tap skips to there.
    p.run.tap("RewardReveal");
    p.run.tap("RevealBonus");
    p.advert_frames();
    // The doubling is a premium placement: the loaded slot 1 plays it.
    EXPECT_EQ(p.plugin->call_count("adShowSlot"), 1);
    EXPECT_EQ(p.toast(), "Reward doubled.");
    EXPECT_DOUBLE_EQ(p.gold(), before + 500.0);
    ASSERT_TRUE(reward_reveal::is_open(p.host()));
    // Fetched again because the doubled result has a sheet of its own: the name goes from
    // "region_win" to "x2" and the outcome from "clear" to "victory".
    const ResultSheet &doubled = reward_reveal::sheet(p.host())->spec();
    EXPECT_EQ(doubled.name, "x2");
    EXPECT_EQ(doubled.badge, "x2");
    EXPECT_EQ(doubled.outcome, "victory");
    EXPECT_EQ(doubled.rewards.size(), 2u);
}

TEST(BossResult, ADoubleRefusedAfterTheAdvertIsToasted) {
    Played p;
    p.result(Dict{{"success", true}, {"stage", 20}, {"gold", 500.0}, {"xp", 40}});
    ASSERT_TRUE(reward_reveal::is_open(p.host()));
    // The day's doubles ran out while the sheet was up.
    const int64_t today = p.host().services().server_clock->today();
    // Written after the sheet has offered its button, so the refusal has to come from a second
    // check at payment. The day comes from the screen's own server clock, which makes the three
    // doubles count as today's.
    p.game().state()[std::string(ad_bonus::KEY)] = Dict{{"day", today}, {"ads", 0}, {"x2", 3}};
    const double before = p.gold();
    // The buttons enable once the reveal is over; a first tap skips to there.
    p.run.tap("RewardReveal");
    p.run.tap("RevealBonus");
    p.advert_frames();
    EXPECT_EQ(p.toast(), "No more doubles today.");
    EXPECT_DOUBLE_EQ(p.gold(), before);
    // A refusal closes the sheet as well, so the button cannot be tapped again.
    EXPECT_FALSE(reward_reveal::is_open(p.host()));
}

TEST(BossResult, NoDoubleIsOfferedWhenNoneIsLeft) {
    Played p;
    const int64_t today = p.host().services().server_clock->today();
    // The same spent count as in the refused double, but set before the result, so the sheet opens
    // without its bonus.
    p.game().state()[std::string(ad_bonus::KEY)] = Dict{{"day", today}, {"ads", 0}, {"x2", 3}};
    p.result(Dict{{"success", true}, {"stage", 20}, {"gold", 500.0}});
    ASSERT_TRUE(reward_reveal::is_open(p.host()));
    EXPECT_FALSE(reward_reveal::sheet(p.host())->spec().bonus);
}

TEST(BossResult, AResultBehindAWindowWaitsForIt) {
    Played p;
    // Any window will do here: what matters is that the overlay is taken when the result arrives.
    p.host()._modal("Settings");
    p.result(Dict{{"success", false}, {"stage", 3}});
    EXPECT_FALSE(p.panel());
    // Closing the window is all that happens before the panel appears, so the result was kept and
    // not dropped.
    p.host()._close_modal();
    p.run.frames(3);
    EXPECT_TRUE(p.panel());
}

// A loss while the player is on another page: the panel waits for the fight, so a tap meant for
// that page never lands on it.
TEST(BossResult, ALossMetOnAnotherPageWaitsForTheFight) {
    Played p;
    p.host()._navigate(5);
    p.run.frames(2);
    p.result(Dict{{"success", false}, {"stage", 3}});
    p.run.frames(3);
    // Passes with no panel at all and also with one that exists but is hidden; a visible one
    // fails.
    EXPECT_FALSE(p.panel() && p.run.visible("DefeatPanel")) << "not over the hero page";
    p.host()._navigate(MainScreen::ROUTE_BATTLE);
    p.run.frames(3);
    ASSERT_TRUE(p.panel());
    EXPECT_TRUE(p.run.visible("DefeatPanel"));
    // The attempt's data outlived the wait: it is still the stage 3 loss reported on the other
    // page.
    EXPECT_EQ(json::whole(p.panel()->attempt(), "stage"), 3);
}

TEST(ChangeBody, ConfirmNeedsTheFullCostAndBothButtonsRunAfter) {
    // One diamond under the cost and exactly the cost: 4999 leaves the button disabled, 5000
    // enables it.
    for (int64_t diamonds : {int64_t(4999), int64_t(5000)}) {
        Played p;
        p.game().state()["gender"] = "male";
        json::rec_mut(p.game().state(), "wallets")["diamond"] = diamonds;
        p.host()._change_gender("female");
        p.run.frames(1);
        auto *confirm = p.run.find<Button>("GenderChangeConfirmButton");
        ASSERT_TRUE(confirm);
        EXPECT_EQ(confirm->disabled(), diamonds < social_rules::GENDER_CHANGE_COST) << diamonds;
        EXPECT_TRUE(p.run.find("GenderChangeCost"));
        EXPECT_TRUE(p.run.find("GenderChangeCancel"));
    }
    Played p;
    p.game().state()["gender"] = "male";
    json::rec_mut(p.game().state(), "wallets")["diamond"] = 6000;
    // Captured by reference and counted over both windows below: the cancel brings it to 1, the
    // confirmation to 2.
    int after = 0;
    p.host()._change_gender("female", [&] { ++after; });
    p.run.frames(1);
    p.run.tap("GenderChangeCancel");
    EXPECT_EQ(after, 1);
    // The window is gone after the cancel, so the next call opens a new one.
    EXPECT_FALSE(p.host().overlay());
    EXPECT_EQ(json::text(p.game().state(), "gender"), "male");

    p.host()._change_gender("female", [&] { ++after; });
    p.run.frames(1);
    p.run.tap("GenderChangeConfirmButton");
    EXPECT_EQ(after, 2);
    EXPECT_EQ(json::text(p.game().state(), "gender"), "female");
    // 6000 less one payment of 5000. Had the cancel charged too, the second change could not have
    // been paid for.
    EXPECT_EQ(json::whole(json::rec(p.game().state(), "wallets"), "diamond"), 1000);
}

TEST(ChangeBody, AChangeThatFailsIsReportedAsAFailure) {
    Played p;
    p.game().state()["gender"] = "male";
    json::rec_mut(p.game().state(), "wallets")["diamond"] = 5000;
    p.host()._change_gender("female");
    p.run.frames(1);
    // The diamonds went elsewhere while the window was up.
    json::rec_mut(p.game().state(), "wallets")["diamond"] = 10;
    // The button was enabled while 5000 diamonds were there and stays tappable, so the cost must
    // be checked again at this moment and nothing changed when it fails.
    p.run.tap("GenderChangeConfirmButton");
    EXPECT_EQ(p.toast(), "Not enough diamonds");
    EXPECT_EQ(json::text(p.game().state(), "gender"), "male");
}

TEST(DefeatPanel, TrainModeFollowsCapGoldAndTheAdvertOffer) {
    struct Row {
        const char *what;
        bool at_cap;
        double gold_vs_cost; // added to the cost
        bool ad_free;
        bool ad_ready;
        // The panel's training mode: empty for no training, "train" to buy with gold, "ad" to earn
        // gold from an advert, "short" for a button that shows but is disabled.
        const char *mode;
    };
    // The rows fix the order of the checks. The cap comes first, since 1e9 gold does not matter
    // there; then gold, where exactly the cost is enough; then the advert, which the ad-free
    // benefit rules out even when one is due.
    const Row rows[] = {
        {"at the cap", true, 1e9, false, true, ""},
        {"gold equal to the cost", false, 0, false, true, "train"},
        {"gold over the cost", false, 10, true, false, "train"},
        {"short with an advert ready", false, -1, false, true, "ad"},
        {"short with the ad-free benefit", false, -1, true, true, "short"},
        {"short with no advert due", false, -1, false, false, "short"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Played p;
        const int64_t cap = growth_rules::training_cap("attack");
        json::rec_mut(p.game().state(), "training")["attack"] = row.at_cap ? cap : int64_t(0);
        if (row.ad_free)
            test_support::own_offer(p.game(), "remove_ads");
        const int64_t today = p.host().services().server_clock->today();
        // Between the rows this record differs in `wait` alone: 100 gives an advert that is due,
        // 500 one that is not.
        p.game().state()["ad_gold"] = Dict{{"version", 1},
                                           {"day", today},
                                           {"claimed", 0},
                                           {"wait", row.ad_ready ? 100.0 : 500.0},
                                           {"shown", 0.0}};
        // Set after the training level, so the cost is the one for this row. A cost of 40 gives
        // 39, 40 or 50 gold for offsets of -1, 0 and 10; the lower bound keeps a cost under 1 from
        // giving a negative balance.
        p.set_gold(std::max(0.0, p.game().train_cost("attack") + row.gold_vs_cost));
        // Opened once the whole state is in place, because the mode is read straight away, before
        // any frame runs.
        DefeatPanel *panel = defeat_panel::open(p.host(), Dict{{"success", false}});
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->train_mode(), row.mode);
        p.run.frames(1);
        EXPECT_EQ(p.run.visible("DefeatTrainBox"), std::string(row.mode) != "");
        // Looked up in every row, also at the cap where the box itself is hidden, so the layout
        // does not shift.
        EXPECT_TRUE(p.run.find("DefeatTrainRoom")) << "the enhance row keeps its room";
        if (std::string(row.mode) == "short") {
            EXPECT_TRUE(panel->train_button()->disabled());
        }
        EXPECT_EQ(p.run.visible("DefeatTrainPlay"), std::string(row.mode) == "ad");
    }
}

TEST(DefeatPanel, OnePanelIsReusedAndKeptBetweenDefeats) {
    Played p;
    // Builds the panel ahead of the first defeat and leaves it in the cache, from which `open`
    // must then take it.
    defeat_panel::prebuild(p.host());
    DefeatPanel *kept = defeat_panel::cached(p.host());
    ASSERT_TRUE(kept);
    DefeatPanel *first = defeat_panel::open(p.host(), Dict{});
    EXPECT_EQ(first, kept);
    // Opening over an open panel returns the same one and adds no second.
    DefeatPanel *again = defeat_panel::open(p.host(), Dict{});
    EXPECT_EQ(again, first);
    // Counted over the children because a search by name would return one match and hide a
    // duplicate. The comparison adds 0 or 1.
    int shown = 0;
    for (Node *child : p.host().children())
        shown += child->name() == DefeatPanel::NODE_NAME;
    EXPECT_EQ(shown, 1);
    // A panel is either in the tree or in the cache: the cache is empty while it is open and holds
    // it again after `close`.
    EXPECT_FALSE(defeat_panel::cached(p.host()));
    defeat_panel::close(p.host());
    EXPECT_FALSE(defeat_panel::is_open(p.host()));
    EXPECT_EQ(defeat_panel::cached(p.host()), first);
}

TEST(DefeatPanel, TheBackRequestClosesItOnlyWhileVisible) {
    Played p;
    DefeatPanel *panel = defeat_panel::open(p.host(), Dict{});
    p.run.frames(1);
    // Hidden but not closed: `is_open` still holds, and the back request has to pass the panel by.
    panel->set_visible(false);
    p.run.back();
    EXPECT_TRUE(defeat_panel::is_open(p.host()));
    EXPECT_TRUE(p.host().overlay()) << "the back request went on down the chain";
    // The window that the first back request opened has to go, or the second request would meet it
    // as well as the panel.
    p.host()._close_modal();
    panel->set_visible(true);
    p.run.back();
    EXPECT_FALSE(defeat_panel::is_open(p.host()));
}

TEST(DefeatPanel, TheDismissLineFollowsTheLanguageAndPulses) {
    Played p;
    DefeatPanel *panel = defeat_panel::open(p.host(), Dict{});
    p.run.frames(1);
    EXPECT_EQ(panel->hint()->text(), "- Tap to return to the field -");
    TranslationService *tr = p.host().ui()->translations();
    // A catalogue for a made-up locale. The sentence and the dashes around it are separate keys,
    // so the line is translated in two steps: first the words, then the "- %s -" frame they are
    // set in.
    auto catalogue = std::make_shared<MapCatalogue>("xx");
    catalogue->add("Tap to return to the field", "Touchez pour revenir");
    catalogue->add("- %s -", "~ %s ~");
    tr->add_catalogue(catalogue);
    const std::string was = tr->locale();
    tr->set_locale("xx");
    p.run.frames(1);
    EXPECT_EQ(panel->hint()->text(), "~ Touchez pour revenir ~");
    // The label's text is already the finished translation, so what it displays has to be the same
    // string.
    EXPECT_EQ(panel->hint()->displayed_text(), "~ Touchez pour revenir ~") << "not translated twice";
    // The old locale comes back before the catalogue is removed, so the service is never left on a
    // locale without its texts.
    tr->set_locale(was);
    tr->remove_catalogue(catalogue);
    p.run.frames(20);
    const float a = panel->hint()->modulate().a;
    // The frame count does not fix a point in the pulse, so the check is the range from 0.55 to 1,
    // with a little room for float rounding.
    EXPECT_GE(a, 0.55f - 1e-3f);
    EXPECT_LE(a, 1.0f + 1e-3f);
    // The panel's age is in seconds and grows with the frames, which shows that the pulse had time
    // to run.
    EXPECT_GT(panel->age(), 0.2);
}

TEST(DefeatPanel, ARowTapClosesThePanelFirst) {
    Played p;
    defeat_panel::open(p.host(), Dict{});
    p.run.frames(2);
    ASSERT_TRUE(p.run.find("DefeatRowButton_skill"));
    // This row leads to another page, the element row below to a window over the present one. In
    // both cases the panel must be gone by the time the target shows.
    p.run.tap("DefeatRowButton_skill");
    p.run.frames(1);
    EXPECT_FALSE(defeat_panel::is_open(p.host()));
    EXPECT_EQ(p.host().page_index(), 2);

    defeat_panel::open(p.host(), Dict{});
    p.run.frames(2);
    p.run.tap("DefeatRowButton_element");
    EXPECT_FALSE(defeat_panel::is_open(p.host()));
    EXPECT_TRUE(p.run.find("AttributeInfo"));
}

TEST(DefeatPanel, ATapElsewhereReturnsToTheField) {
    Played p;
    defeat_panel::open(p.host(), Dict{});
    p.run.frames(2);
    // The title lies on the panel but has no action of its own, so a tap on it counts as a tap
    // elsewhere.
    p.run.tap("DefeatTitle");
    p.run.frames(1);
    EXPECT_FALSE(defeat_panel::is_open(p.host()));
}

// The tests' packaged root with a rank table of its own beside the shipped progression documents.
struct DefeatRankPack {
    // Owns the packaged root: the links and the table live as long as this object, so it has to
    // outlive the game that reads them.
    Scratch folder;
    // Builds the root in three levels. Everything beside the path to the rank table is a link to
    // the shipped entry, while `data` and `data/progression` become real folders, since a file can
    // be replaced in a real folder without touching the shipped one.
    explicit DefeatRankPack(const Value &ranks) {
        namespace fs = std::filesystem;
        const fs::path shipped(DRAVIK_PACK_DIR), root(folder.str());
        // `except` names the entry the next step makes itself; a link of that name would be in its
        // way. The target folder is created first because a link cannot be made in a folder that
        // does not exist.
        auto link_all = [](const fs::path &from, const fs::path &to, std::string_view except) {
            fs::create_directories(to);
            for (const auto &entry : fs::directory_iterator(from))
                if (entry.path().filename() != except)
                    fs::create_symlink(entry.path(), to / entry.path().filename());
        };
        link_all(shipped, root, "data");
        link_all(shipped / "data", root / "data", "progression");
        // The rank table is written in place of the shipped one, never through a link into it.
        link_all(shipped / "data/progression", root / "data/progression", "promotion_ranks_v1.json");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a game can read it.
        std::ofstream(root / std::string(promotion::RANKS_PATH)) << json::print(ranks).text;
    }
};

// The badge's own colour at its middle, read from the packaged picture.
Color badge_middle(const std::string &pack, const std::string &path) {
    // A picture that cannot be decoded gives transparent black, so the colour comparison fails and
    // no null image is read.
    PackFileSystem files(pack);
    const auto decoded = ResourceCache::decode_file(files, path);
    return decoded.image ? decoded.image->get_pixel(decoded.image->width() / 2, decoded.image->height() / 2)
                         : Color(0, 0, 0, 0);
}

TEST(DefeatPanel, EachOpeningShowsTheEmblemOfTheRankHeldThen) {
    // Two ways to a badge. The first rank has `badge_index` 3, and files count from 1, so it shows
    // badge_04. The second has none and falls back to its own index 1, which gives badge_02.
    const Dict table{
        {"ranks", List{Dict{{"index", 0}, {"name_en", "Squire"}, {"multiplier", 1.0}, {"badge_index", 3}},
                       Dict{{"index", 1}, {"name_en", "Knight"}, {"multiplier", 1.2}}}}};
    // Declared before the run, so it is destroyed after it and the links stay in place while the
    // game is alive.
    DefeatRankPack pack(table);
    Scratch data;
    GameRun run(data.str(), pack.folder.str());
    create(run);
    ScreenProbe(run.screen()).result_beat_enabled() = false;
    struct Case {
        int64_t rank;
        const char *badge;
    } cases[] = {{0, "assets/presentation/promotion/badge_04.png"},
                 {1, "assets/presentation/promotion/badge_02.png"}};
    std::vector<Color> seen;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rank);
        // The rank changes while no panel is open, so the next opening has to read it anew.
        run.game().state()["promotion"] = Dict{{"rank", c.rank}, {"revision", c.rank}};
        defeat_panel::open(run.screen(), Dict{});
        run.frames(2);
        auto *emblem = run.find<TextureRect>("DefeatEmblem");
        ASSERT_TRUE(emblem && emblem->texture());
        EXPECT_EQ(emblem->texture()->path(), c.badge);
        // The path above shows which picture was chosen; the shot shows that it was also painted.
        const Image shot = run.shot(std::string("defeat_emblem_rank_") + std::to_string(c.rank));
        const Vec2 middle = emblem->global_rect().position + emblem->global_rect().size * 0.5f;
        const Color painted = shot.get_pixel(int(middle.x), int(middle.y));
        const Color badge = badge_middle(pack.folder.str(), c.badge);
        // Each channel may be off by 0.03, about 8 steps out of 255.
        EXPECT_NEAR(painted.r, badge.r, 0.03f);
        EXPECT_NEAR(painted.g, badge.g, 0.03f);
        EXPECT_NEAR(painted.b, badge.b, 0.03f);
        seen.push_back(painted);
        // Closing puts the panel in the cache, so the second pass opens the same one and would
        // show the old emblem if opening did not update it.
        defeat_panel::close(run.screen());
    }
    // Without this, two badges of the same colour would let the checks above pass even if the
    // emblem never changed. Green and blue differences are added, so either can carry the result.
    EXPECT_GT(std::abs(seen[0].b - seen[1].b) + std::abs(seen[0].g - seen[1].g), 0.2f)
        << "two ranks, two badges";
}

TEST(DefeatPanel, TheStartingRankShowsItsShippedBadge) {
    Played p;
    p.game().state()["promotion"] = Dict{{"rank", 0}, {"revision", 0}};
    defeat_panel::open(p.host(), Dict{});
    p.run.frames(2);
    auto *emblem = p.run.find<TextureRect>("DefeatEmblem");
    ASSERT_TRUE(emblem && emblem->texture());
    // With the shipped table rank 0 has the first badge, where the table written for the test
    // above gave it the fourth.
    EXPECT_EQ(emblem->texture()->path(), "assets/presentation/promotion/badge_01.png");
}

TEST(DefeatPanel, TrainingBuysALevelAndReportsAtMostOncePerMinute) {
    Played p;
    json::rec_mut(p.game().state(), "training")["attack"] = 0;
    // Enough for more than one level, since the mode must still be "train" after the purchase. If
    // the first level costs 10, this is 40 gold, and 30 remain for the second.
    p.set_gold(p.game().train_cost("attack") * 3 + 10);
    DefeatPanel *panel = defeat_panel::open(p.host(), Dict{});
    p.run.frames(2);
    panel->_on_train();
    EXPECT_EQ(json::whole(json::rec(p.game().state(), "training"), "attack"), 1);
    // Milliseconds turned into seconds, the unit of the 60 in the calls below. It is read after
    // the purchase, and the probes at 59 and 61 leave a second of room on either side of the
    // minute.
    const double now = double(p.host().services().clock->monotonic_ms()) / 1000.0;
    // `throttled` answers true when an event may go out. False at 59 seconds means the purchase
    // has already used this minute's event. The earlier time is asked first, since an event let
    // through would start a new minute.
    EXPECT_FALSE(p.game().analytics().throttled("defeat_train", 60, "defeat_train", {}, now + 59))
        << "the event went out at the purchase";
    EXPECT_TRUE(p.game().analytics().throttled("defeat_train", 60, "defeat_train", {}, now + 61));
    EXPECT_EQ(panel->train_mode(), "train");
}

TEST(DefeatPanel, TheAdvertPathPaysOnlyWhenTheAdvertIsWatched) {
    for (bool granted : {true, false}) {
        SCOPED_TRACE(granted);
        Played p;
        // Replaces the preset's advert with one that fails. The method is stored in the plugin
        // itself, so it captures a plain pointer: a shared one would make the plugin own itself
        // and never be freed.
        if (!granted)
            p.plugin->add_method("adShow", [plugin = p.plugin.get()](const List &) {
                plugin->reply("ad_failed", "no_fill");
                return Value(nullptr);
            });
        json::rec_mut(p.game().state(), "training")["attack"] = 0;
        // No gold at all puts the panel in its advert mode, which the assert below confirms before
        // the button is used.
        p.set_gold(0);
        DefeatPanel *panel = defeat_panel::open(p.host(), Dict{});
        ASSERT_EQ(panel->train_mode(), "ad");
        p.run.frames(2);
        panel->_on_train();
        // The outcome arrives as a plugin reply some frames after the call, so gold and toast are
        // read after these frames.
        p.advert_frames();
        if (granted) {
            EXPECT_GT(p.gold(), 0.0);
            // A search from the end limited to position 0 is a prefix test: the result is 0 when
            // the toast starts with "+", and `npos` otherwise.
            EXPECT_EQ(p.toast().rfind("+", 0), 0u) << p.toast();
        } else {
            EXPECT_EQ(p.gold(), 0.0);
        }
        // The panel stays open whether the advert paid or failed, so the player can train or try
        // again.
        EXPECT_TRUE(defeat_panel::is_open(p.host()));
    }
}

TEST(DefeatPanel, AShotAfterALostBossFight) {
    Played p;
    p.result(Dict{{"success", false}, {"stage", 4}});
    p.run.frames(2);
    ASSERT_TRUE(p.run.visible("DefeatPanel"));
    auto *title = p.run.find("DefeatTitle");
    auto *frame = p.run.find("DefeatGrowth");
    ASSERT_TRUE(title && frame);
    EXPECT_TRUE(p.run.find("DefeatRow_enhance"));
    EXPECT_TRUE(p.run.find("DefeatRow_promotion"));
    const Image shot = p.run.shot("defeat_panel");
    const Rect2 f = frame->global_rect();
    // The frame's gold border on its left edge, the dark dim at the screen's corner.
    const Color edge = shot.get_pixel(int(f.position.x + 1), int(f.position.y + f.size.y / 2));
    // Loose bounds on the red channel separate a bright border from a dimmed field without fixing
    // either colour.
    EXPECT_GT(edge.r, 0.6f);
    const Color corner = shot.get_pixel(2, int(shot.height() / 2));
    EXPECT_LT(corner.r, 0.25f);
}

TEST(BattleAnalysis, FiguresOfALedger) {
    // The zero and the negative entry are there to be dropped: three rows remain, and the total is
    // 500 + 300 + 200 = 1000, not the 995 that counting the -5 would give.
    const Dict book{
        {"normal", 500.0}, {"fireball", 300.0}, {"spirit:ember", 200.0}, {"beast", 0.0}, {"other", -5.0}};
    const auto rows = battle_analysis::rows(nullptr, book);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].key, "normal");
    EXPECT_EQ(rows[2].key, "spirit:ember");
    EXPECT_EQ(battle_analysis::share_text(rows[0].share), "50.0%");
    EXPECT_EQ(battle_analysis::share_text(rows[1].share), "30.0%");
    EXPECT_EQ(battle_analysis::share_text(rows[2].share), "20.0%");
    EXPECT_DOUBLE_EQ(battle_analysis::total(book), 1000.0);
    struct Row {
        double seconds, dps;
    };
    // Below one second no rate is given, so 0.999 still yields 0. From 1.0 on it is the total over
    // the time: 1000 / 1 and 1000 / 4 = 250.
    for (const Row r : {Row{0.8, 0.0}, Row{0.999, 0.0}, Row{1.0, 1000.0}, Row{4.0, 250.0}})
        EXPECT_DOUBLE_EQ(battle_analysis::dps(book, r.seconds), r.dps) << r.seconds;
    EXPECT_TRUE(battle_analysis::rows(nullptr, Dict{{"normal", 0.0}}).empty());
    // 0.1225 is 12.25 percent, halfway between two tenths. Rounding halves to even would give
    // 12.2.
    EXPECT_EQ(battle_analysis::share_text(0.1225), "12.3%") << "halves away from zero";
    EXPECT_EQ(battle_analysis::share_text(1.0 / 3.0), "33.3%");
}

TEST(BattleAnalysis, TheButtonTakesTheLedgerAtAFightsEnd) {
    Played p;
    auto *button = p.run.find<BattleAnalysisButton>(BattleAnalysisButton::NODE_NAME);
    ASSERT_TRUE(button);
    p.run.frames(1);
    p.game().combat().damage_ledger = Dict{{"normal", 40.0}};
    // Emitted directly because the fixture's `result` would add the boss mark, and its absence is
    // the point here.
    p.game().emit_combat(combat_events::result(Dict{{"success", true}}));
    EXPECT_FALSE(button->is_visible()) << "a field stage's result is no fight's end";

    p.game().combat().damage_ledger = Dict{};
    // Now the boss mark is there but the ledger is empty, so each of the two conditions is seen to
    // fail alone.
    p.game().emit_combat(combat_events::result(Dict{{"success", false}, {"boss", true}}));
    EXPECT_FALSE(button->is_visible()) << "an empty ledger shows nothing";

    // The ledger is filled again, since the case before left it empty.
    p.game().combat().damage_ledger = Dict{{"normal", 40.0}};
    p.game().combat().terminal_elapsed = 12.0;
    p.game().emit_combat(
        DungeonResultEvent{.id = "drill_yard", .success = false, .reward = {}, .fraction = {}});
    EXPECT_TRUE(button->is_visible());
    // The button takes the ledger over and leaves the fight's own one empty, so the next fight
    // does not start with these figures.
    EXPECT_TRUE(p.game().combat().damage_ledger.empty());
    EXPECT_TRUE(button->drill());
    EXPECT_DOUBLE_EQ(button->seconds(), 12.0);
    // No frame has run since the event, so the countdown is still at its full length and can be
    // compared exactly.
    EXPECT_DOUBLE_EQ(button->left(), BattleAnalysisButton::SHOW_SECONDS);
}

TEST(BattleAnalysis, TheCountdownWaitsUnderScreensAndFights) {
    Played p;
    auto *button = p.run.find<BattleAnalysisButton>(BattleAnalysisButton::NODE_NAME);
    ASSERT_TRUE(button);
    p.game().combat().damage_ledger = Dict{{"normal", 40.0}};
    p.result(Dict{{"success", false}, {"stage", 2}});
    ASSERT_TRUE(p.panel());
    // The fixture's frames have run with the panel already up, so from here the value must not
    // move at all.
    const double left = button->left();
    p.run.frames(30);
    EXPECT_DOUBLE_EQ(button->left(), left) << "held under the defeat panel";
    // While held, the button is made transparent and lets the mouse through, so taps reach the
    // screen that covers it.
    EXPECT_EQ(button->mouse_filter(), MouseFilter::Ignore);
    EXPECT_FLOAT_EQ(button->self_modulate().a, 0.0f);
    defeat_panel::close(p.host());

    p.host()._modal("Settings");
    p.run.frames(10);
    // The same value as before the panel closed: no frame ran between closing the panel and
    // opening the window.
    EXPECT_DOUBLE_EQ(button->left(), left) << "held under a window";
    p.host()._close_modal();

    // Nothing covers the button now, so 30 frames must lower the countdown without using it up.
    p.run.frames(30);
    EXPECT_LT(button->left(), left);
    EXPECT_TRUE(button->is_visible());
    p.run.frames(400);
    EXPECT_FALSE(button->is_visible());
    // It ends at exactly zero and does not run below it.
    EXPECT_DOUBLE_EQ(button->left(), 0.0);
}

TEST(BattleAnalysis, ATapOpensTheWindow) {
    Played p;
    auto *button = p.run.find<BattleAnalysisButton>(BattleAnalysisButton::NODE_NAME);
    ASSERT_TRUE(button);
    p.game().combat().damage_ledger = Dict{{"normal", 600.0}, {"spirit:nobody", 400.0}};
    p.game().combat().terminal_elapsed = 10.0;
    // A repeated win opens neither a sheet nor the defeat panel, so nothing holds the button back
    // and it can be tapped.
    p.result(Dict{{"success", true}, {"stage", 5}, {"first_clear", false}});
    ASSERT_TRUE(p.run.visible(BattleAnalysisButton::NODE_NAME));
    const Image before = p.run.shot("battle_analysis_button");
    EXPECT_FALSE(button->held());
    EXPECT_EQ(button->mouse_filter(), MouseFilter::Stop);
    EXPECT_GT(button->global_rect().size.x, 80.0f);
    EXPECT_GT(button->global_rect().position.y, 0.0f);
    EXPECT_GT(button->modulate().a, 0.9f);
    // Probed at mid-width and 70 percent of the height, in the shot taken before the tap.
    const Rect2 r = button->global_rect();
    const Color face =
        before.get_pixel(int(r.position.x + r.size.x / 2), int(r.position.y + r.size.y * 0.7f));
    EXPECT_GT(face.r + face.g, 0.5f) << "the button is drawn";
    p.run.tap(BattleAnalysisButton::NODE_NAME);
    p.run.frames(1);
    // Opening the window uses the button up; it does not come back for the same fight.
    EXPECT_FALSE(button->is_visible());
    ASSERT_TRUE(p.run.find("BattleAnalysisWindow"));
    EXPECT_TRUE(p.run.find("AnalysisSummary"));
    EXPECT_TRUE(p.run.find("AnalysisRow_normal"));
    // The ledger's key is "spirit:nobody"; in the row's node name the colon becomes an underscore.
    auto *spirit = p.run.find("AnalysisRow_spirit_nobody");
    ASSERT_TRUE(spirit);
    auto *name = dynamic_cast<Label *>(spirit->find("AnalysisName"));
    ASSERT_TRUE(name);
    // No spirit has this id, so the row falls back to the general word.
    EXPECT_EQ(name->text(), "Spirit");
    auto *share = dynamic_cast<Label *>(spirit->find("AnalysisShare"));
    ASSERT_TRUE(share);
    EXPECT_EQ(share->text(), "40.0%");
    auto *dps = dynamic_cast<Label *>(p.run.find("AnalysisSummary_dps")->find("Value"));
    ASSERT_TRUE(dps);
    // 600 + 400 damage over 10 seconds makes 100 a second, and the spirit's 400 of 1000 is the
    // 40.0% above.
    EXPECT_EQ(dps->text(), "100");
    p.run.shot("battle_analysis_window");
}

TEST(BattleAnalysis, SpiritsAreNamedFromTheRoster) {
    Played p;
    // A copy of the shipped document with just the id and the catalogue replaced, so the rest
    // keeps the form `configure` expects.
    Dict spirits = test_support::shipped_document("data/progression/bound_lanterns.json").as_object();
    spirits["id"] = "wick";
    // Copies the first shipped entry and changes its id and name. Both calls below run before the
    // catalogue is assigned, so both still find that entry.
    auto named = [&spirits](const char *id, const char *name) {
        Dict entry = spirits["catalog"].as_array()[0].as_object();
        entry["id"] = id;
        entry["name"] = name;
        return entry;
    };
    spirits["catalog"] = List{named("lantern_ash", "Ash Lantern"), named("lantern_moth", "")};
    // Kept outside the loop because `configure` is given its address.
    const Value doc = spirits;
    struct Row {
        const char *name;
        bool configured;
        const char *key;
        const char *shown;
    };
    // One named spirit and four ways to have no name to show: an unknown id, an empty name, the
    // document's own id, which is not in its catalogue, and no document at all.
    const Row rows[] = {
        {"a rostered spirit", true, "spirit_lantern_ash", "Ash Lantern"},
        {"an id the roster does not hold", true, "spirit_nobody", "Spirit"},
        {"a rostered spirit without a name", true, "spirit_lantern_moth", "Spirit"},
        {"the founder is not in the roster", true, "spirit_wick", "Spirit"},
        {"no roster at all", false, "spirit_lantern_ash", "Spirit"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        p.game().part<BoundLanterns>().configure(row.configured ? &doc : nullptr, "bound_lanterns.json");
        // All four spirits are in the ledger in every pass; the row's key picks the one line that
        // is checked.
        battle_analysis::open(p.host(), Dict{{"spirit:lantern_ash", 30.0},
                                             {"spirit:nobody", 20.0},
                                             {"spirit:lantern_moth", 10.0},
                                             {"spirit:wick", 5.0}});
        p.run.frames(1);
        Node *line = p.run.find(std::string("AnalysisRow_") + row.key);
        ASSERT_TRUE(line);
        auto *name = dynamic_cast<Label *>(line->find("AnalysisName"));
        ASSERT_TRUE(name);
        EXPECT_EQ(name->text(), row.shown);
    }
    // `doc` is destroyed before `p`, so the roster is taken away while the document still exists.
    p.game().part<BoundLanterns>().configure(nullptr, "bound_lanterns.json");
}

TEST(BattleAnalysis, TheFamiliarRowShowsThePortraitsPictureElseTheGlyph) {
    Played p;
    // Any loaded picture can play the portrait; what counts is that the row shows this very
    // texture.
    const TextureRef portrait_art = widgets::hud_picture(p.host().kit(), BattleAnalysisButton::ART);
    ASSERT_TRUE(portrait_art) << "the packaged root has the analysis artwork to stand in as a portrait";
    const TextureRef glyph = widgets::hud_picture(p.host().kit(), battle_analysis::GLYPH);
    struct Row {
        const char *name;
        bool portrait;
        bool with_art;
        bool with_texture;
        TextureRef shown;
    };
    // The flags build on one another: the portrait, its art inside it, a texture on that art. With
    // one of them missing the row must fall back to the glyph.
    const Row rows[] = {
        {"no portrait", false, false, false, glyph},
        {"a portrait without its art", true, false, false, glyph},
        {"a portrait whose art shows nothing", true, true, false, glyph},
        {"a portrait showing a picture", true, true, true, portrait_art},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // `remove_child` hands the node back, and `reset` destroys it at once. Left in place, the
        // earlier portrait would be found by name in the next pass.
        if (Node *old = p.host().find_child("FamiliarPortrait"))
            p.host().remove_child(old).reset();
        if (row.portrait) {
            auto *portrait = p.host().make_child<Control>("FamiliarPortrait");
            if (row.with_art) {
                auto *art = portrait->make_child<TextureRect>("FamiliarArt");
                if (row.with_texture)
                    art->set_texture(portrait_art);
            }
        }
        battle_analysis::open(p.host(), Dict{{"familiar", 40.0}, {"normal", 10.0}});
        p.run.frames(1);
        Node *line = p.run.find("AnalysisRow_familiar");
        ASSERT_TRUE(line);
        auto *name = dynamic_cast<Label *>(line->find("AnalysisName"));
        ASSERT_TRUE(name);
        EXPECT_EQ(name->text(), "Wraithkin");
        auto *art = dynamic_cast<TextureRect *>(line->find("AnalysisArt"));
        ASSERT_TRUE(art);
        // Compared with the texture itself, since the picture and the glyph use the same node.
        EXPECT_EQ(art->texture(), row.shown);
    }
    if (Node *old = p.host().find_child("FamiliarPortrait"))
        p.host().remove_child(old).reset();
}

TEST(BattleAnalysis, AnEmptyLedgerShowsTheSkullAndNoSummary) {
    Played p;
    battle_analysis::open(p.host(), Dict{});
    p.run.frames(1);
    EXPECT_TRUE(p.run.find("BattleAnalysisLeadArt"));
    // With no damage there is nothing to total, so the summary is not built at all, rather than
    // shown with zeros.
    EXPECT_FALSE(p.run.find("AnalysisSummary"));
    auto *line = p.run.find<Label>("AnalysisEmpty");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text(), "No boss battle recorded yet.");
}

TEST(BattleAnalysis, AShortFightShowsNoTime) {
    Played p;
    // 0.8 seconds is below the one second a rate needs, so both figures are a dash. At 1.0 the
    // same 50 damage reads "1s" and 50 a second.
    battle_analysis::open(p.host(), Dict{{"normal", 50.0}}, 0.8);
    p.run.frames(1);
    // Searches again on each call, because the second opening below builds new labels.
    auto value = [&](const char *key) {
        auto *label = dynamic_cast<Label *>(p.run.find(std::string("AnalysisSummary_") + key)->find("Value"));
        return label ? label->text() : std::string("?");
    };
    EXPECT_EQ(value("time"), "-");
    EXPECT_EQ(value("dps"), "-");
    // Opened over the first window without closing it; its figures must replace the old ones.
    battle_analysis::open(p.host(), Dict{{"normal", 50.0}}, 1.0);
    p.run.frames(1);
    EXPECT_EQ(value("time"), "1s");
    EXPECT_EQ(value("dps"), "50");
}

} // namespace

namespace {

TEST(ChangeBody, TheDeveloperSceneOpensTheWindowOverTheRunningGame) {
    Scratch data;
    GameRun run(data.str());
    // The scene is chosen before the game is created, so the window opens by itself once the
    // frames run.
    ASSERT_TRUE(run.app().tree().change_scene("change_body"));
    create(run);
    run.frames(3);
    ASSERT_TRUE(run.find("GenderChangeConfirm"));
    auto *confirm = run.find<Button>("GenderChangeConfirmButton");
    ASSERT_TRUE(confirm);
    EXPECT_TRUE(confirm->disabled()) << "a new hero has no 5000 diamonds";
    const Rect2 r = run.find("GenderChangeCancel")->global_rect();
    const Image shot = run.shot("change_body");
    // Taken four pixels below the button's top edge, in the middle of its width.
    const Color mid = shot.get_pixel(int(r.position.x + r.size.x / 2), int(r.position.y + 4));
    EXPECT_GT(mid.r + mid.g + mid.b, 0.2f) << "the cancel button is drawn";
}

} // namespace
