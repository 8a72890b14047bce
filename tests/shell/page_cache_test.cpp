// Pages and windows that come back without a build, headless: the cache's slots and keys, parking
// and restoring, the sticky band, window reuse and its floor, and the touch handlers every button
// under the game screen gets.

#include "base/clock.h"
#include "debug/page_cache_scene.h"
#include "engine/input.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "game_run.h"
#include "page_cache_fixture.h"
#include "shell/atlas_main.h"
#include "shell/pages/shop_page.h"
#include "support/offer_state.h"
#include "support/screen_probe.h"
#include "ui/page_parking.h"
#include "ui/proto_audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace game_run;

using page_cache_fixture::Fixture;
using page_cache_fixture::host;

// Counts the cues asked for since the last `forget_cues`, including ones the cooldown kept from
// being played. What was really played is read from `play_counter`.
int count_cue(const ProtoAudio &audio, std::string_view cue) {
    return int(std::count(audio.cues().begin(), audio.cues().end(), cue));
}

// Needs a run whose screen already has its audio node, as the result of the cast is dereferenced
// unchecked.
ProtoAudio &audio_of(GameRun &run) {
    return *dynamic_cast<ProtoAudio *>(run.screen().find_child("ProtoAudio"));
}

// ---- Slots and keys ----

TEST(PageCache, SlotsByRouteTabAndCategory) {
    Fixture f;
    AtlasMain &h = f.screen();
    // Most routes use their own number as the slot. Route 5 has a slot per tab, 50 plus the tab,
    // so tab 2 gives 52. Route 1 with the collection open gives 11 for accessories and 10
    // otherwise, so the unlisted category "relics" shares the slot of "weapon".
    struct Case {
        int route, tab;
        bool collection;
        const char *category;
        int slot;
    } cases[] = {{0, 0, false, "weapon", 0},    {2, 0, false, "weapon", 2},  {5, 0, false, "weapon", 50},
                 {5, 1, false, "weapon", 51},   {5, 2, false, "weapon", 52}, {1, 0, true, "weapon", 10},
                 {1, 0, true, "accessory", 11}, {1, 0, true, "relics", 10},  {7, 0, false, "weapon", 7}};
    for (const Case &c : cases) {
        h._character_tab = c.tab;
        h._collection_open = c.collection;
        h._collection_category = c.category;
        EXPECT_EQ(h._cache_slot(c.route), c.slot) << c.route << " " << c.tab << " " << c.category;
    }
    // Gear with the collection closed, and routes outside the cache, are never cached.
    h._collection_open = false;
    // An empty key is how a page says that it is not to be cached.
    EXPECT_EQ(h._page_cache_key(1), "");
    EXPECT_EQ(h._page_cache_key(8), "");
    EXPECT_NE(h._page_cache_key(7), "");
}

TEST(PageCache, HeroTabsStashApartAndASignatureRebuildNeverStashes) {
    Fixture f;
    AtlasMain &h = f.screen();
    f.go(5);
    // The tab is changed before the rebuild, so the page on show belongs to slot 50 while the one
    // being built belongs to 51. That difference is what parks the old page.
    h._character_tab = 1;
    h._rebuild_page();
    EXPECT_TRUE(h.page_cached_in(50));
    const int parks = h.page_cache_parks;
    // Nothing has changed the slot since, so this rebuild replaces the page on show. Parking it
    // would leave an outdated copy in slot 51, so the park count must stand still.
    h._rebuild_page();
    EXPECT_EQ(h.page_cache_parks, parks);
    EXPECT_FALSE(h.page_cached_in(51));
}

TEST(PageCache, GearCategoriesTakeTheirOwnSlots) {
    Fixture f;
    AtlasMain &h = f.screen();
    // Set before the route is opened, because gear with the collection closed has no key and would
    // not be parked.
    h._collection_open = true;
    h._collection_category = "weapon";
    f.go(1);
    h._collection_category = "accessory";
    h._rebuild_page();
    EXPECT_TRUE(h.page_cached_in(10));
    const int hits = h.page_cache_hits;
    h._collection_category = "weapon";
    h._rebuild_page();
    // Going back to weapons takes slot 10 as a hit, and the same step parks the accessories in 11.
    EXPECT_EQ(h.page_cache_hits, hits + 1);
    EXPECT_TRUE(h.page_cached_in(11));
}

TEST(PageCache, ShopReturnsHitRefreshOrMiss) {
    Fixture f;
    AtlasMain &h = f.screen();
    h.shop.tab = "packs";
    f.go(7);
    Node *card = f.run.find("Card0");
    ASSERT_TRUE(card);
    // The reference outlives the node it points to: it shows that the same card came back from
    // parking, and at the end that the card was really freed.
    NodeRef card_ref(card);

    // The same minute, nothing changed: the same nodes, no refresh.
    f.go(0);
    // Both baselines are taken after the shop has been left, so only the return is measured. The
    // clock stands still in between, which keeps the visit within one minute.
    int refreshes = h.shop.counter_refreshes;
    int hits = h.page_cache_hits;
    f.go(7);
    EXPECT_EQ(h.page_cache_hits, hits + 1);
    EXPECT_EQ(h.shop.counter_refreshes, refreshes);
    EXPECT_EQ(f.run.find("Card0"), card_ref.get());

    // A minute later: the same nodes, the counters rewritten.
    f.go(0);
    // More than 60 seconds always crosses into another minute, whatever second the clock stands
    // at: from 0:00 it reaches 1:01, and from 0:59 it reaches 2:00.
    f.clock.advance_seconds(61);
    hits = h.page_cache_hits;
    f.go(7);
    EXPECT_EQ(h.page_cache_hits, hits + 1);
    EXPECT_EQ(h.shop.counter_refreshes, refreshes + 1);
    EXPECT_EQ(f.run.find("Card0"), card_ref.get());

    // An offer shown on the packs tab since: a miss, built anew.
    f.go(0);
    // Taken after the battle page is up, so that the one build counted below is the shop's.
    const int builds = h.page_builds;
    test_support::open_offer(f.run.game(), "funds_short");
    // The minute moves on here too, so the offer has to win over the counter refresh: an outdated
    // page is built anew and not merely touched up.
    f.clock.advance_seconds(61);
    hits = h.page_cache_hits;
    f.go(7);
    EXPECT_EQ(h.page_cache_hits, hits);
    EXPECT_EQ(h.page_builds, builds + 1);
    f.run.frames(1);
    EXPECT_FALSE(card_ref.alive());
}

// The boot warm-up leaves each warmed page in its slot, and its return to the battle page is a hit.
TEST(PageCache, TheWarmUpFillsTheSlots) {
    Scratch data;
    {
        // The first run writes a save with a created character and is destroyed at the end of the
        // block, before the second run opens the same folder.
        GameRun first(data.str());
        create(first);
        ASSERT_TRUE(json::flag(first.game().save_game(), "ok"));
    }
    GameRun run(data.str(), DRAVIK_PACK_DIR, nullptr, nullptr, true);
    AtlasMain &h = host(run);
    // Waits for the "release" step for at most 400 frames. The loop also ends when the limit runs
    // out, so the search is repeated in the assertion below.
    for (int i = 0; i < 400 && std::find(h.boot_steps().begin(), h.boot_steps().end(), "release") ==
                                   h.boot_steps().end();
         ++i)
        run.frames(1);
    ASSERT_NE(std::find(h.boot_steps().begin(), h.boot_steps().end(), "release"), h.boot_steps().end());
    // Slot 50 is the hero page on its first tab; the other three slots equal their routes.
    for (int slot : {2, 50, 6, 7})
        EXPECT_TRUE(h.page_cached_in(slot)) << slot;
    EXPECT_GE(h.page_cache_hits, 1);
    EXPECT_EQ(h.page_index(), 0);
}

// ---- Parking ----

TEST(PageCache, ParkedNodesHideTheirNamesAndRefsAndComeBackInOrder) {
    Fixture f;
    AtlasMain &h = f.screen();
    NodeRef probe;
    // The getter and setter let the cache manage a reference held outside the page: it is emptied
    // when the page parks and set again when the page returns.
    h.register_page_ref(
        "probe", [&] { return probe.get(); }, [&](Node *n) { probe = NodeRef(n); });
    // A kept child that survives clears, as the skills catalogue does.
    auto *kept = f.page()->make_child<Control>("KeptCatalogue");
    kept->set_meta(AtlasMain::KEEP_ON_CLEAR, true);

    f.go(7);
    Node *count = f.run.find("SealEmberCount");
    ASSERT_TRUE(count);
    NodeRef count_ref(count);
    probe = NodeRef(f.run.find("Card3"));
    // This copy is not registered, so it keeps pointing at the card while `probe` is cleared. It
    // is what the restored `probe` is compared with.
    NodeRef card3 = probe;

    f.go(5); // the shop parks; the hero page is built
    EXPECT_FALSE(probe.alive());
    EXPECT_EQ(f.run.find("SealEmberCount"), nullptr);
    // The node's id goes into the parked name, so a node with id 412 would be called
    // "SealEmberCount__parked412". A search by the plain name then misses it, and a newly built
    // page can use that name.
    EXPECT_EQ(count_ref->name(), "SealEmberCount__parked" + std::to_string(count_ref->id()));
    EXPECT_TRUE(page_parking::parked(count_ref.get()));
    for (Node *n : page_parking::live(f.page()))
        EXPECT_FALSE(page_parking::parked(n)) << n->name();

    f.go(7); // the shop comes back; the hero page parks
    EXPECT_EQ(probe.get(), card3.get());
    EXPECT_EQ(f.run.find("SealEmberCount"), count_ref.get());
    // Restored nodes first, then the parked hero page, then the kept child.
    std::vector<Node *> children = f.page()->children_copy();
    ASSERT_FALSE(children.empty());
    EXPECT_EQ(children.back(), kept);
    bool seen_parked = false;
    // Once a parked child has been seen, a live one may not follow: live, live, parked passes,
    // while live, parked, live fails at the third. The kept child is skipped because its place at
    // the end was checked above.
    for (Node *child : children) {
        if (child == kept)
            continue;
        const bool parked = page_parking::parked(child);
        EXPECT_FALSE(seen_parked && !parked) << child->name() << " stands after a parked node";
        seen_parked = seen_parked || parked;
    }
    // Without a parked child the loop above would pass without having compared anything.
    EXPECT_TRUE(seen_parked);
    EXPECT_TRUE(h.page_cached_in(50));
}

// ---- The sticky band ----

TEST(StickyHeader, LeadingHeaderRowsPinAndOthersScroll) {
    Fixture f;
    AtlasMain &h = f.screen();
    f.go(7);
    f.run.frames(1);
    Node *rows = h.sticky_header()->find_child(AtlasMain::STICKY_ROWS);
    ASSERT_TRUE(rows);
    // Exactly two rows: the header rows at the top of the shop page are pinned and what follows
    // them stays in the scrolling page.
    ASSERT_EQ(rows->child_count(), 2);
    EXPECT_EQ(rows->child(0)->name(), "ShopTabStrip");
    EXPECT_EQ(rows->child(1)->name(), "ShopSubTabs");
    EXPECT_TRUE(h.sticky_header()->is_visible());

    // Leaving parks the pinned rows in the band; a page led by a card pins nothing.
    ScreenProbe(h).page_builders()[6] = [](MainScreen &s, VBoxContainer &page) {
        // The card comes first, so the strip after it no longer leads the page. It has the name of
        // a row that was pinned in the shop, which shows that the name alone does not pin it.
        page.make_child<PanelContainer>("Card");
        page.add_child(s._button("TAB", [] {}))->set_name("ShopTabStrip");
    };
    f.go(6);
    f.run.frames(1);
    EXPECT_FALSE(h.sticky_header()->is_visible());
    // The shop's rows are still children of the band while their page is away, so the band is
    // hidden although it is not empty.
    for (Node *row : rows->children())
        EXPECT_TRUE(page_parking::parked(row)) << row->name();

    // Back on the shop the rows return to the band, live rows before parked ones.
    f.go(7);
    f.run.frames(1);
    EXPECT_TRUE(h.sticky_header()->is_visible());
    // Parked rows of another page may stand behind the live ones, so only a minimum is asked for
    // and the first two places are checked.
    ASSERT_GE(rows->child_count(), 2);
    EXPECT_EQ(rows->child(0)->name(), "ShopTabStrip");
    EXPECT_EQ(rows->child(1)->name(), "ShopSubTabs");
}

TEST(StickyHeader, ThePinnedStripStaysAtTheTopWhileThePageScrolls) {
    Fixture f;
    f.go(7);
    f.run.frames(2);
    auto *strip = f.run.find<Control>("ShopTabStrip");
    auto *scroll = dynamic_cast<ScrollContainer *>(f.page()->parent());
    ASSERT_TRUE(strip && scroll);
    // Taken before scrolling. The strip has to keep exactly this height on the screen afterwards,
    // so the comparison below allows no tolerance.
    const float top = strip->global_rect().position.y;
    scroll->set_scroll_vertical(400);
    f.run.frames(2);
    // Asks only that the page moved, as a page shorter than expected may stop before 400.
    EXPECT_GT(scroll->scroll_vertical(), 0);
    EXPECT_EQ(strip->global_rect().position.y, top);
    EXPECT_LT(top, scroll->global_rect().position.y);
    // The band's fill shows beside the strip's buttons.
    const Image shot = f.run.shot("page_cache_sticky");
    ASSERT_FALSE(shot.empty());
    const Rect2 band = f.screen().sticky_header()->global_rect();
    // Samples two pixels in from the band's left edge and one down from its top, clear of the
    // buttons: a band at (0, 90) is read at (2, 91).
    const Color at = shot.get_pixel(int(band.position.x + 2), int(band.position.y + 1));
    EXPECT_NEAR(at.r, AtlasMain::STICKY_FILL.r, 0.05);
}

// ---- Windows ----

TEST(WindowReuse, SameMinuteReusesATickOrANewMinuteRebuilds) {
    Fixture f;
    AtlasMain &h = f.screen();
    // The minute is set by hand, so that the steps below decide when it changes and the clock has
    // no part in it.
    h.window_park_minute = 100;
    page_cache_scene::show_window(h);
    NodeRef first(h.overlay());
    h._close_modal();
    EXPECT_TRUE(h.window_parked("page_cache"));
    // A parked window is taken out of the tree but not freed, so the reference still works and its
    // parent is null.
    EXPECT_EQ(first->parent(), nullptr);

    // The steps build on one another: each begins with the window the step before it left parked,
    // makes its change while that window is closed, and then opens it again.
    struct Step {
        const char *what;
        std::function<void()> change;
        bool reused;
    } steps[] = {
        {"nothing", [] {}, true},
        {"a tick",
         [&] {
             f.run.game().state()["playtime_gifts"] = Dict{{"seconds", 12.5}};
         },
         false},
        {"a new minute", [&] { h.window_park_minute = 101; }, false},
    };
    for (const Step &s : steps) {
        NodeRef before(h.overlay());
        s.change();
        const int hits = h.window_reuse_hits;
        // `first` is moved on to the new window further down, so the parked one is remembered here
        // to tell whether it was reused or freed.
        NodeRef parked = first;
        page_cache_scene::show_window(h);
        EXPECT_EQ(h.window_reuse_hits, hits + (s.reused ? 1 : 0)) << s.what;
        EXPECT_EQ(h.overlay() == parked.get(), s.reused) << s.what;
        first = NodeRef(h.overlay());
        h._close_modal();
        // Looked at right after the close, with no frame run: by now a reused window is parked
        // again and alive, and an outdated one is already gone.
        EXPECT_EQ(parked.alive(), s.reused) << s.what << ": a stale window is freed";
    }
}

TEST(WindowReuse, ReuseOverAnOpenWindowClosesItQuietly) {
    Fixture f;
    AtlasMain &h = f.screen();
    h.window_park_minute = 5;
    page_cache_scene::show_window(h);
    h._close_modal();
    h._modal("OTHER");
    ProtoAudio &audio = audio_of(f.run);
    // Opening the other window may have asked for cues of its own, so the log is emptied to leave
    // only what the reuse asks for.
    audio.forget_cues();
    page_cache_scene::show_window(h);
    EXPECT_EQ(h.window_reuse_hits, 1);
    EXPECT_EQ(h.overlay_title(), "PAGE CACHE");
    EXPECT_EQ(count_cue(audio, "ui_open"), 0);
    // The box must hold the cards of the restored window and nothing of the window it replaced.
    EXPECT_EQ(h.modal_box()->child_count(), page_cache_scene::CARDS);
}

TEST(WindowReuse, SettingsWindowIsReused) {
    Fixture f;
    AtlasMain &h = f.screen();
    h.window_park_minute = 5;
    h._show_settings();
    NodeRef first(h.overlay());
    h._close_modal();
    h._show_settings();
    EXPECT_EQ(h.overlay(), first.get());
    EXPECT_EQ(h.window_reuse_hits, 1);
}

TEST(WindowReuse, TheFloorRaisesWindowsWhileSet) {
    Fixture f;
    AtlasMain &h = f.screen();
    struct Case {
        // The floor is raised first and then taken back to 0, so the second row also shows that
        // windows return to their usual 100 and do not keep the 300.
        int floor, z;
    } cases[] = {{300, 300}, {0, 100}};
    for (const Case &c : cases) {
        h.modal_floor = c.floor;
        h._modal("FLOOR");
        EXPECT_EQ(h.overlay()->z_index(), c.z) << c.floor;
        h._close_modal();
    }
}

// ---- Buttons ----

InputEvent pointer(PointerPhase phase, Vec2 at) {
    InputEvent e;
    e.kind = InputKind::Pointer;
    e.phase = phase;
    e.position = at;
    e.touch = true;
    return e;
}

TEST(DisabledTap, TheReasonIsToastedOnlyForATap) {
    struct Case {
        const char *what;
        bool disabled, in_window;
        const char *reason, *tooltip;
        // Sideways movement between press and release, in pixels. The slop ends between the two
        // first rows: 16 still counts as a tap and 17 is a drag.
        float moved;
        bool toasted;
    } cases[] = {
        {"within the slop", true, false, "No more today.", "", 16, true},
        {"a drag", true, false, "No more today.", "", 17, false},
        {"enabled", false, false, "No more today.", "", 0, false},
        {"tooltip on a page", true, false, nullptr, "Locked", 0, false},
        {"tooltip in a window", true, true, nullptr, "Locked", 0, true},
        {"blank reason", true, false, "   ", "", 0, false},
    };
    Fixture f;
    AtlasMain &h = f.screen();
    for (const Case &c : cases) {
        // The toast is shared by the cases, so text left from the one before would otherwise count
        // as shown in this one.
        h._toast_message("");
        h.toast()->set_visible(false);
        Node *parent = f.page();
        if (c.in_window)
            parent = h._modal("WINDOW");
        auto *button = parent->make_child<Button>("Probe");
        f.run.frames(1);
        button->set_disabled(c.disabled);
        // A null reason leaves the meta unset, so the tooltip may take its place, but only in a
        // window. A reason made of spaces is set and still shows nothing.
        if (c.reason)
            button->set_meta("blocked_reason", c.reason);
        button->tooltip = c.tooltip;
        const Vec2 at{100, 100};
        // The events go straight to the button's own signal, so these points need not lie on it.
        // Only their distance matters: a move of 16 goes from (100, 100) to (116, 100).
        button->gui_input.emit(pointer(PointerPhase::Down, at));
        button->gui_input.emit(pointer(PointerPhase::Up, at + Vec2{c.moved, 0}));
        const bool shown = h.toast()->is_visible() && !h.toast()->text().empty();
        EXPECT_EQ(shown, c.toasted) << c.what;
        if (c.toasted) {
            EXPECT_EQ(h.toast()->text(), c.reason ? c.reason : c.tooltip) << c.what;
        }
        if (c.in_window)
            h._close_modal();
        else
            button->queue_free();
        // The button on the page is only queued for deletion, so a frame has to pass before the
        // next case makes another with the same name.
        f.run.frames(1);
    }
}

TEST(ButtonTap, EveryButtonClicksOncePerPress) {
    Fixture f;
    AtlasMain &h = f.screen();
    ProtoAudio &audio = audio_of(f.run);
    // A plain button a feature adds later, a host button that also asks itself, and a button moved
    // to another parent.
    auto *plain = f.page()->make_child<Button>("LatePlain");
    auto *made = f.page()->add(h._button("MADE", [] {}));
    auto *moved = f.page()->make_child<Button>("Moved");
    f.run.frames(1);
    // The move takes the button out of its parent and into another after it has already been set
    // up, which must not leave it with a second click handler.
    moved->reparent(f.page()->make_child<HBoxContainer>("Holder"));
    f.run.frames(1);
    struct Case {
        Button *button;
        int asked; // the host's own buttons also ask from their press handler
    } cases[] = {{plain, 1}, {made, 2}, {moved, 1}};
    for (const Case &c : cases) {
        // A full second moves past the cooldown left by the button before, so a click dropped in
        // this round is a repeat of this round's own press.
        f.clock.advance_ms(1000);
        f.run.frames(1);
        audio.forget_cues();
        const int64_t before = audio.play_counter();
        // The press is emitted directly, without pointer events. The button made by the host asks
        // twice for the click, and the cooldown lets one of the two through.
        c.button->pressed.emit();
        EXPECT_EQ(count_cue(audio, "click"), c.asked) << c.button->name();
        // A repeat inside the cue's cooldown is dropped: one click is heard.
        EXPECT_LE(audio.play_counter() - before, 1) << c.button->name();
    }
    // The log was emptied at the start of the last round, so this single click belongs to the
    // moved button.
    EXPECT_EQ(count_cue(audio, "click"), 1);
}

} // namespace
