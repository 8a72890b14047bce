// What a kept page or window catches up with when it comes back, headless: the inputs each route's
// key reads, the gear collection redrawn in place, the growth card that cannot be and falls back to
// a build, the icons of windows explained without leaving calls behind, the stage map shown again,
// and the warm-up's page visits spending no page hint.

#include "base/big_number.h"
#include "base/clock.h"
#include "cloud/cloud_sync.h"
#include "debug/page_cache_scene.h"
#include "engine/timer.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "game_run.h"
#include "page_cache_fixture.h"
#include "presentation/loading_band.h"
#include "screens/equipment/equipment_collection_slot.h"
#include "screens/growth/growth_points_panel.h"
#include "shell/atlas_main.h"
#include "shell/pages/shop_page.h"
#include "support/screen_probe.h"
#include "ui/icon_explain.h"
#include "ui/page_parking.h"
#include "ui/ui_kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

using namespace game_run;

using page_cache_fixture::Fixture;
using page_cache_fixture::host;

// ---- The key's inputs ----

TEST(PageKeyInputs, EachRouteKeyMovesWithWhatItsPageShows) {
    // In a row, setup puts the screen on the tab or section where the input counts, and change
    // then moves one input. Both take the fixture as an argument because a new one is made for
    // each row.
    struct Case {
        const char *what;
        int route;
        std::function<void(Fixture &)> setup, change;
    } cases[] = {
        {"the skills section", 2, [](Fixture &) {},
         [](Fixture &f) { f.screen()._skills_section = "passives"; }},
        {"the growth step on the hero tab", 5, [](Fixture &f) { f.screen()._character_tab = 0; },
         [](Fixture &f) { f.screen().set_meta("growth_request", 10); }},
        {"the growth card's step on the growth tab", 5, [](Fixture &f) { f.screen()._character_tab = 1; },
         [](Fixture &f) { f.screen().set_meta("growth_request", 5); }},
        {"the promotion rank", 5, [](Fixture &f) { f.screen()._character_tab = 2; },
         [](Fixture &f) {
             f.state()["promotion"] = Dict{{"rank", 2}};
         }},
        {"the scientific numbers on the promotion tab", 5, [](Fixture &f) { f.screen()._character_tab = 2; },
         [](Fixture &) { BigNumber::scientific = true; }},
        {"the selected collection entry", 1, [](Fixture &f) { f.screen()._collection_open = true; },
         [](Fixture &f) { f.screen()._collection_selected = "sword_01"; }},
        {"the inventory filter", 1, [](Fixture &f) { f.screen()._collection_open = true; },
         [](Fixture &f) { f.screen()._inventory_filter = "weapons"; }},
        {"the shop's sub-tab", 7, [](Fixture &) {}, [](Fixture &f) { f.screen().shop.sub = "relics"; }},
    };
    for (const Case &c : cases) {
        // A fresh fixture per row keeps one case's tab, filter or state out of the next. A new
        // input of a page's key gets a new row here, with a setup that makes its page read it.
        SCOPED_TRACE(c.what);
        Fixture f;
        c.setup(f);
        const std::string before = f.screen()._page_cache_key(c.route);
        // Two empty keys would also compare equal, so the stability check below would prove
        // nothing without this. It stands before the change, so a failure here leaves the shared
        // number format untouched.
        ASSERT_NE(before, "");
        EXPECT_EQ(f.screen()._page_cache_key(c.route), before) << "a key is stable while nothing moves";
        c.change(f);
        EXPECT_NE(f.screen()._page_cache_key(c.route), before);
        // The number format is a static shared by the whole process, not part of the fixture.
        // Without the reset, the rows after the scientific one, and later tests, would start with
        // it switched on. The two expectations above do not return on failure, so this line is
        // still reached.
        BigNumber::scientific = false;
    }
}

// The shape decides less than the key: it has to hold still for values that can be rewritten on a
// kept page, and move for what needs other nodes. Here 77 cubes leave it as it was, while
// selecting sword_01 changes it.
TEST(PageKeyInputs, TheGearShapeIgnoresTheCountersButNotTheSelection) {
    Fixture f;
    AtlasMain &h = f.screen();
    h._collection_open = true;
    const std::string shape = h._page_cache_shape(1);
    ASSERT_NE(shape, "");
    // This writes straight into the live state record, so the second shape is computed from the
    // new count without any page visit or frame between.
    json::rec_mut(f.state(), "equipment_collection")["cubes"] = 77;
    EXPECT_EQ(h._page_cache_shape(1), shape) << "the ember count is rewritten in place";
    h._collection_selected = "sword_01";
    EXPECT_NE(h._page_cache_shape(1), shape);
}

// ---- The gear collection in place ----

// A gear page of the collection: a slot per row, the ember count in its wallet, the overflow claim
// and the batch-combine plate.
void build_collection_page(MainScreen &s, VBoxContainer &page) {
    // Rows that are not objects are skipped, so there may be fewer slots than rows. The page owns
    // the slots it is given.
    for (const Value &row : s.game()->equipment_collection_rows("weapon"))
        if (row.is_object())
            page.add(std::make_unique<EquipmentCollectionSlot>(row.get_object()));
    // The node names are the contract with the refresh, which has to find the count, the wallet
    // and the claim button in a page it did not build. The count starts as "0", so other text in
    // it later can come only from a refresh.
    auto *wallet = page.make_child<HBoxContainer>("EmberWallet");
    wallet->add(ui_kit::label(s, "0", ui_kit::FONT_BODY, ui_kit::GOLD))->set_name("SealEmberCount");
    page.add(widgets::button(s.kit(), "CLAIM LOOT", [] {}))->set_name("ClaimOverflowLoot");
    auto *combine = page.make_child<PanelContainer>("BatchCombine");
    combine->add(ui_kit::label(s, "COMBINE ALL", ui_kit::FONT_BODY, ui_kit::BONE));
}

TEST(CollectionInPlace, AKeptGearPageRewritesItsCountersAndOnlyTheSlotsThatMoved) {
    Fixture f;
    AtlasMain &h = f.screen();
    // The builder is replaced before the first visit to route 1; a page built earlier would hold
    // the real content instead of these few named nodes.
    ScreenProbe(h).page_builders()[1] = build_collection_page;
    h._collection_open = true;
    f.go(1);
    std::vector<EquipmentCollectionSlot *> slots = page_parking::live<EquipmentCollectionSlot>(f.page());
    ASSERT_FALSE(slots.empty()) << "the shipped collection has rows";
    // A reference that can be asked whether its node is alive. Had the page been rebuilt instead
    // of kept, a plain pointer to the slot would dangle, and the check after the return could not
    // be made.
    NodeRef first(slots.front());
    f.go(0);

    json::rec_mut(f.state(), "equipment_collection")["cubes"] = 1234;
    // Read after leaving the page and changing the count, so that the difference of one belongs to
    // the return alone.
    const int refreshes = h.page_cache_refreshes;
    f.go(1);
    ASSERT_EQ(h.page_cache_refreshes, refreshes + 1) << "a hit refreshed in place";
    ASSERT_TRUE(first.alive());
    // The label shows the shortened number, while the wallet's accessible name carries the count
    // in full as ": 1234". The refresh has to write both, or a screen reader would be told an old
    // amount.
    EXPECT_EQ(f.run.find<Label>("SealEmberCount")->text(), BigNumber::short_text(1234.0, true));
    EXPECT_NE(f.run.find<Control>("EmberWallet")->accessible_name.find(": 1234"), std::string::npos);
    // Every slot was stamped once; a second refresh with nothing moved redraws none.
    auto *slot = first.as<EquipmentCollectionSlot>();
    const int configured = slot->configured();
    EXPECT_EQ(configured, 1);
    // Two claimable items change the button's caption but no slot. Calling the refresh directly,
    // without leaving the page, shows that the caption moves from "CLAIM LOOT" to "CLAIM LOOT · 2"
    // while the slot's configure count stays at 1.
    f.state()["overflow_items"] = List{Dict{{"id", "a"}}, Dict{{"id", "b"}}};
    h._refresh_collection_in_place();
    EXPECT_EQ(slot->configured(), configured);
    EXPECT_EQ(f.run.find<Button>("ClaimOverflowLoot")->text(), "CLAIM LOOT · 2");
}

TEST(CollectionInPlace, ParkedAndKeptPartsOfThePageAreLeftAlone) {
    Fixture f;
    AtlasMain &h = f.screen();
    ScreenProbe(h).page_builders()[1] = build_collection_page;
    auto *kept = f.page()->make_child<VBoxContainer>("KeptCatalogue");
    // The mark is set before the route changes, because that change clears the page and an
    // unmarked child would go with it.
    kept->set_meta(AtlasMain::KEEP_ON_CLEAR, true);
    auto *kept_count = kept->add(ui_kit::label(h, "kept", ui_kit::FONT_BODY, ui_kit::GOLD));
    // The same name as the page's own ember count, on purpose: a refresh that took whatever node
    // bears the name could write 5 into this label. Its text has to stay "kept".
    kept_count->set_name("SealEmberCount");
    h._collection_open = true;
    f.go(1);
    json::rec_mut(f.state(), "equipment_collection")["cubes"] = 5;
    h._refresh_collection_in_place();
    EXPECT_EQ(kept_count->text(), "kept");
    // Kept content answers true here just as parked content would, and the page's own claim button
    // answers false. The refresh needs this distinction to leave foreign nodes alone.
    EXPECT_TRUE(h._in_parked_page_child(kept_count));
    EXPECT_FALSE(h._in_parked_page_child(f.run.find("ClaimOverflowLoot")));
}

// ---- The growth card ----

void build_growth_page(MainScreen &s, VBoxContainer &page, bool with_card) {
    page.add(ui_kit::label(s, "HERO", ui_kit::FONT_BODY, ui_kit::BONE));
    if (with_card)
        growth_points_panel::build(s, page);
}

TEST(GrowthCard, AKeptGrowthTabRewritesTheCardOrIsBuiltAgainWithoutIt) {
    for (bool with_card : {true, false}) {
        SCOPED_TRACE(with_card ? "with its card" : "without a card");
        Fixture f;
        AtlasMain &h = f.screen();
        // The flag is captured by value, since the builder is stored in the screen and runs later,
        // possibly a second time for the fallback build.
        ScreenProbe(h).page_builders()[5] = [with_card](MainScreen &s, VBoxContainer &page) {
            build_growth_page(s, page, with_card);
        };
        h._character_tab = 1;
        f.go(5);
        f.go(0);
        // Both counters are read while the growth page is away, so the first build does not count.
        // The return is a cache hit in both rounds: with the card builds stay equal, without it
        // they go up by one although a hit was counted.
        const int hits = h.page_cache_hits, builds = h.page_builds;
        f.go(5);
        EXPECT_EQ(h.page_cache_hits, hits + 1);
        // The fallback build is looked for after two frames, not straight after the route change.
        f.run.frames(2);
        EXPECT_EQ(h.page_builds, builds + (with_card ? 0 : 1)) << "a card that cannot be refreshed is built";
        if (with_card) {
            EXPECT_EQ(f.run.find<Label>(growth_points_panel::AVAILABLE)->text(),
                      "Points : " +
                          std::to_string(json::whole(f.run.game().growth_points_summary(), "available")));
        }
    }
}

// ---- The hero page's expand control and timers ----

struct HeroPageClocks {
    // One counter for each clock: running on the hero page, stopped on the hero page, running in
    // kept content and running on the parked skills page. Only the first may move when the hero
    // page returns.
    int stamp = 0, idle = 0, kept = 0, parked = 0;
};

// The callback holds a reference to the counter, so the counter has to outlive the timer. The wait
// is the same for all clocks: if passing frames alone could fire them, the kept and parked ones
// would count too and their checks for 0 would fail.
void add_clock(Node &parent, const char *name, int &fired, bool running = true) {
    auto *timer = parent.make_child<Timer>(name, 30.0);
    timer->timeout.connect([&fired] { ++fired; });
    if (running)
        timer->start();
}

// The hero page takes the chrome's expand control into its tab row, 48 by 48, as the hero screen
// does; a refresh clock runs beside a stopped one.
void build_hero_page(MainScreen &s, VBoxContainer &page, const char *row_name, HeroPageClocks &clocks) {
    auto *row = page.make_child<HBoxContainer>(row_name);
    row->add(ui_kit::label(s, "HERO", ui_kit::FONT_BODY, ui_kit::BONE));
    // The expand control is moved, not copied, so the chrome is left without one while the page
    // holds it. With none on offer the row is built with its label alone.
    if (Node *expand = s._panel_expand_for_page()) {
        expand->reparent(row);
        static_cast<Control *>(expand)->set_custom_minimum_size({48, 48});
    }
    add_clock(page, "StampRefresh", clocks.stamp);
    add_clock(page, "IdleClock", clocks.idle, false);
}

TEST(RestoredHeroPage, TakesTheLiveExpandControlAndFiresItsRunningTimersOnce) {
    struct Case {
        const char *what;
        const char *row; // the sticky band takes "CharacterSections" away from the page
        bool chrome_rebuilt;
    } cases[] = {
        {"tab strip in the sticky band, chrome kept", "CharacterSections", false},
        {"tab strip in the sticky band, chrome rebuilt", "CharacterSections", true},
        {"a row of the page, chrome rebuilt", "HeroTabsRow", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the fixture, and so destroyed after it: the timers inside the screen
        // write to these counters through references.
        HeroPageClocks clocks;
        Fixture f;
        AtlasMain &h = f.screen();
        ScreenProbe(h).page_builders()[2] = [&clocks](MainScreen &, VBoxContainer &page) {
            add_clock(page, "SkillsClock", clocks.parked);
        };
        ScreenProbe(h).page_builders()[5] = [&clocks, row = c.row](MainScreen &s, VBoxContainer &page) {
            build_hero_page(s, page, row, clocks);
        };
        auto *kept = f.page()->make_child<VBoxContainer>("KeptCatalogue");
        kept->set_meta(AtlasMain::KEEP_ON_CLEAR, true);
        add_clock(*kept, "KeptClock", clocks.kept);
        // The skills page is visited first so that it lies parked, with its clock running, when
        // the hero page comes back. Otherwise the check of the parked counter would have nothing
        // to watch.
        f.go(2);
        f.go(5);
        auto *row = f.run.find<Control>(c.row);
        ASSERT_TRUE(row);
        // In the rebuilt cases this control is expected to be freed, so it is held by a reference
        // that can report that. Its index in the row is noted as well, since a replacement has to
        // land in the same place and not at the row's end.
        NodeRef taken(row->find_child("ExpandPanelBattle"));
        ASSERT_TRUE(taken.alive()) << "the page took the chrome's control";
        const int index = taken->index();
        EXPECT_FALSE(h.panel_battle_chrome()->find_child("ExpandPanelBattle"))
            << "the chrome keeps no spare control while it is hidden";
        f.go(0);
        // Flipping auto_skills while the hero page is away is what makes the chrome build itself
        // anew in these cases, so on the return the page holds an older control than the chrome
        // does.
        if (c.chrome_rebuilt)
            f.state()["auto_skills"] = !json::flag(f.state(), "auto_skills");
        const int hits = h.page_cache_hits;
        f.go(5);
        ASSERT_EQ(h.page_cache_hits, hits + 1);
        f.run.frames(1);

        auto *shown = dynamic_cast<Control *>(row->find_child("ExpandPanelBattle"));
        ASSERT_TRUE(shown);
        if (c.chrome_rebuilt)
            EXPECT_FALSE(taken.alive()) << "the stale control is freed for the rebuilt chrome's";
        else
            EXPECT_EQ(shown, taken.get()) << "a kept chrome has nothing newer: the page keeps its own";
        // Whichever control is shown, new or old, it keeps the row, the position and the 48 by 48
        // size. A fresh control put in without these steps would shift the tabs beside it.
        EXPECT_EQ(shown->parent(), row);
        EXPECT_EQ(shown->index(), index);
        EXPECT_EQ(shown->custom_minimum_size(), Vec2(48, 48));
        EXPECT_FALSE(h.panel_battle_chrome()->find_child("ExpandPanelBattle"));

        EXPECT_EQ(clocks.stamp, 1) << "the page's running timer refreshed once";
        EXPECT_EQ(clocks.idle, 0) << "a stopped timer stays quiet";
        EXPECT_EQ(clocks.kept, 0) << "kept content is not the page's";
        EXPECT_EQ(clocks.parked, 0) << "the parked skills page is not the page";
    }
}

// ---- Windows ----

TEST(WindowIcons, AnOpenWindowsIconsExplainThemselvesAndClosedOnesLeaveNothingQueued) {
    Fixture f;
    AtlasMain &h = f.screen();
    // Opens a window with one icon that stops the pointer, so that a tap reaches it. Every call
    // makes a new window and a new icon, which the loop further down relies on.
    auto open = [&h] {
        VBoxContainer *box = h._modal("TREASURY");
        auto *icon = box->make_child<TextureRect>("GoldIcon");
        icon->set_meta("art", "assets/presentation/ui/icons_px/currency_gold.png");
        icon->set_custom_minimum_size({64, 64});
        icon->set_h_size_flags(SizeFlags{Place::Center, false});
        icon->set_mouse_filter(MouseFilter::Stop);
        return icon;
    };
    TextureRect *icon = open();
    f.run.frames(1);
    EXPECT_FALSE(icon->has_meta(icon_explain::SEEN)) << "the pass waits two frames";
    f.run.frames(1);
    EXPECT_TRUE(icon->has_meta(icon_explain::SEEN));
    f.run.tap("GoldIcon");
    EXPECT_TRUE(f.run.find("IconHelp")) << "a tap on the icon explains it";
    h._close_modal();
    f.run.frames(1);

    // Windows opened and closed before their pass: nothing waits in the tree or in the queue.
    Tree &tree = f.run.app().tree();
    // Lets the work of the closed first window drain, so that the number of pending calls taken
    // next is a settled baseline.
    f.run.frames(2);
    const size_t calls = tree.pending_calls();
    // No frame runs inside the loop, so no pass can come due; freeing at once takes each closed
    // window out of the tree. One leftover per window would show as about 50 waiting passes, where
    // at most 2 are allowed, and 0 after the next frame.
    for (int i = 0; i < 50; ++i) {
        open();
        h._close_modal();
        tree.flush_frees();
    }
    EXPECT_LE(h.window_icon_passes_waiting(), 2u);
    f.run.frames(1);
    EXPECT_EQ(h.window_icon_passes_waiting(), 0u);
    EXPECT_LE(tree.pending_calls(), calls);
}

TEST(WindowIcons, AWindowClosedBeforeItsPassIsNotTouchedWhenReused) {
    Fixture f;
    AtlasMain &h = f.screen();
    h.window_park_minute = 3;
    page_cache_scene::show_window(h);
    NodeRef first(h.overlay());
    h._close_modal();
    // The frames tick the game; the state the window's key reads is put back after them.
    const Dict saved = f.state();
    f.run.frames(3);
    f.state() = saved;
    EXPECT_EQ(h.window_icon_passes_waiting(), 0u) << "a parked window is not waited for";
    page_cache_scene::show_window(h);
    // The same node must come back, otherwise the count below would describe a fresh window and
    // say nothing about reuse. The parked window had dropped its pass, so showing it has to queue
    // exactly one again.
    ASSERT_EQ(h.overlay(), first.get());
    EXPECT_EQ(h.window_icon_passes_waiting(), 1u) << "shown again, it is explained again";
    f.run.frames(2);
    EXPECT_EQ(h.window_icon_passes_waiting(), 0u);
}

TEST(WindowReuseOfExistingWindows, TheStageMapIsShownAgainUnbuiltUntilItsStageMoves) {
    Fixture f;
    AtlasMain &h = f.screen();
    h.window_park_minute = 7;
    h._show_stages();
    NodeRef first(h.overlay());
    ASSERT_TRUE(first.alive());
    h._close_modal();
    EXPECT_TRUE(h.window_parked("map"));
    h._show_stages();
    EXPECT_EQ(h.overlay(), first.get());
    EXPECT_EQ(h.window_reuse_hits, 1);
    h._close_modal();
    // The stage moves while the map is closed. The reuse check has to notice this at the next
    // opening, as the parked map still shows the stage it was built for.
    f.run.game().combat().stage += 1;
    h._show_stages();
    EXPECT_NE(h.overlay(), first.get()) << "another stage is another map";
}

// Set last, the status tells an open window.
void settle_account(CloudSync &cloud, bool backend, const char *status, const char *provider) {
    cloud.set_backend(backend);
    cloud.set_provider(provider);
    cloud.set_status(status);
}

TEST(WindowReuseOfExistingWindows, TheGuestReminderShowsExactlyWhileTheAccountCanBeLinked) {
    struct Case {
        const char *what;
        bool backend;
        const char *status, *provider;
        bool shown;
    } cases[] = {
        {"signed out on a usable backend", true, "guest", "", true},
        {"a guest account being checked", true, "checking", "anonymous", true},
        {"a Google account", true, "ready", "google", false},
        {"no backend", false, "unavailable", "", false},
    };
    for (const Case &c : cases)
        for (bool reused : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (reused ? ", window reused" : ", fresh window"));
            Fixture f;
            AtlasMain &h = f.screen();
            h.window_park_minute = 7;
            CloudSync *cloud = h.cloud_sync();
            ASSERT_TRUE(cloud);
            if (reused) {
                // The kept window was built while the account stood the other way.
                if (c.shown)
                    settle_account(*cloud, true, "ready", "google");
                else
                    settle_account(*cloud, true, "guest", "");
                h._show_settings();
                h._close_modal();
            }
            // Example for the Google account with reuse: the window was built for a guest with the
            // note showing, then closed; now the account turns to "ready" with "google", and the
            // second opening must hide the note in the same window.
            settle_account(*cloud, c.backend, c.status, c.provider);
            h._show_settings();
            ASSERT_EQ(h.window_reuse_hits, reused ? 1 : 0);
            auto *note = f.run.find<Label>("GuestSaveNote");
            ASSERT_TRUE(note);
            EXPECT_EQ(note->text(), "Playing as a guest: your progress is saved on this phone only.");
            // The note exists in all cases and is merely hidden where it does not apply, so its
            // place before the extras can be checked even when it is not shown.
            EXPECT_EQ(note->index() + 1, f.run.find("AccountExtras")->index()) << "right before the extras";
            EXPECT_EQ(note->is_visible(), c.shown);
            if (c.shown) {
                // No frame and no reopening lie between the status change and the check: the open
                // window has to react to the change itself.
                cloud->set_status("signing_in");
                EXPECT_FALSE(note->is_visible()) << "a status change while the window is open";
            }
        }
}

// ---- The warm-up ----

// A save of a new fighter, made in a run of its own.
void make_save(const Scratch &data) {
    // The first run ends with this function, but the folder belongs to the caller, so the second
    // run on the same folder finds the save and starts with a fighter.
    GameRun first(data.str());
    create(first);
    ASSERT_TRUE(json::flag(first.game().save_game(), "ok"));
}

TEST(WarmUpSlots, WithTheCollectionOpenTheWarmUpLeavesTheGearPageCachedToo) {
    Scratch data;
    make_save(data);
    GameRun run(data.str(), DRAVIK_PACK_DIR, nullptr, nullptr, true);
    AtlasMain &h = host(run);
    h._collection_open = true;
    // The limit of 400 frames lets a warm-up that does not finish fail at the assertion below
    // instead of hanging the test.
    for (int i = 0; i < 400 && h.boot_cover(); ++i)
        run.frames(1);
    ASSERT_FALSE(h.boot_cover());
    for (int slot : {10, 2, 50, 6, 7})
        EXPECT_TRUE(h.page_cached_in(slot)) << slot;
    EXPECT_FALSE(h.page_cached_in(0)) << "the return to the battle page took its entry";
    EXPECT_GE(h.page_cache_hits, 1);
}

TEST(WarmUpHints, TheWarmUpsPageVisitsSpendNoHintAndLeaveNoCardOverThePage) {
    Scratch data;
    make_save(data);
    GameRun run(data.str(), DRAVIK_PACK_DIR, nullptr, nullptr, true);
    MainScreen &s = run.screen();
    // The hints run in a window's frames only; here each frame asks as the window's loop does.
    for (int i = 0; i < 400 && s.boot_cover(); ++i) {
        // Asked only once the game has started and no window is open. These are the frames in
        // which a visited page could wrongly use up a hint during the warm-up.
        if (s.started() && !s.overlay())
            s.first_use_hint();
        run.frames(1);
    }
    ASSERT_FALSE(s.boot_cover());
    // With hints switched off in the settings the list of seen hints would be empty anyway, and
    // the checks below would pass without meaning.
    ASSERT_TRUE(json::flag(json::rec(run.game().state(), "settings"), "first_hints"));
    EXPECT_EQ(run.find("IconHelp"), nullptr);
    EXPECT_TRUE(json::list(json::rec(run.game().state(), "settings"), "hints_seen").empty());
    // Two real taps through the menu: a card left lying over the page could catch the first one,
    // and the settings window would not open.
    run.tap("HamburgerMenu");
    run.tap("TopMenuSettings");
    EXPECT_EQ(s.overlay_title(), "SETTINGS");
}

} // namespace
