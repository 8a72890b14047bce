// The runes window in the running game, headless: the gear page's door stays locked until the
// promotion opens runes, then opens the window, whose tab and bulk count come back on reopening; the
// blade stands on the hall's dais with its sockets; the bag's ALL tempers as far as it can in one
// save; the words, the altar with its countdown, and the socket picker.

#include "engine/timer.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "relics/runes.h"
#include "screens/relics/runes_ui.h"
#include "screens/relics/runes_ui_text.h"
#include "shop/ad_summons.h"
#include "ui/locked_entry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace game_run;

// Drives a running game through RunesScreen, whose helpers write the promotion, weapon and rune
// records straight into the game state and then find nodes by name. Those writes run no frames, so
// a test changes the state first and then shows a tab, opens a window or taps, which builds the
// view from the new records. Socket counts, caps and prices are asked of the rules and the
// catalogue through doc(), so the tests follow the content, while captions are compared with fixed
// strings.
constexpr const char *BLADE = "weapon_legendary_g4";

// Member order matters: run is built from data's path, so data must be declared first, and it is
// destroyed only after run.
struct RunesScreen {
    Scratch data;
    GameRun run{data.str()};
    RunesScreen() {
        create(run);
        run.screen()._navigate(1);
        run.frames(2);
    }
    GameState &g() { return run.game(); }
    // Sets exactly the rank the catalogue asks for, so the tests hold if that rank moves. It
    // replaces the whole promotion record.
    void open_runes() {
        g().state()["promotion"] = Dict{{"rank", runes::opening_rank(g().data().get())}, {"revision", 0}};
    }
    // The weapon goes into both records, owned with one copy at level 0 and equipped, so the
    // collection stays consistent with what is worn.
    void wear() {
        Dict &col = g().state().rec_mut("equipment_collection");
        json::rec_mut(col, "types")[BLADE] = Dict{{"copies", 1}, {"enhancement_level", 0}};
        json::rec_mut(col, "equipped")["weapon"] = BLADE;
    }
    // Builds on an empty record and replaces the stored one, so nothing from an earlier call
    // survives. The extra keys are copied last and win over bag and salt if they repeat them.
    void have(Dict bag, int64_t salt, Dict extra = {}) {
        Dict r = runes::empty();
        r["bag"] = std::move(bag);
        r["salt"] = salt;
        for (const auto &kv : extra)
            r[kv.key()] = kv.value();
        g().state()[runes::KEY] = std::move(r);
    }
    void show(std::string_view tab) {
        runes_ui::show_tab(run.screen(), tab);
        run.frames(2);
    }
    // Gives an empty string for a missing label as well as for a blank one, so a test that needs
    // the node itself must also look it up.
    std::string text(std::string_view name) {
        auto *label = run.find<Label>(name);
        return label ? label->text() : "";
    }
    // The row may carry its message as label text or only as a tooltip; the tooltip is read when
    // the text is empty.
    std::string toast() {
        return text("NotificationRow").empty() ? tip("NotificationRow") : text("NotificationRow");
    }
    std::string tip(std::string_view name) {
        Node *n = run.find(name);
        auto *c = dynamic_cast<Control *>(n);
        return c ? c->tooltip : "";
    }
    Button *button(std::string_view name) { return run.find<Button>(name); }
    // The assertion leaves only this helper: with a missing button the failure is recorded and the
    // calling test runs on.
    void press(std::string_view name) {
        Button *b = button(name);
        ASSERT_TRUE(b) << name;
        b->press();
        b->release();
        run.frames(2);
    }
    const runes::Content &doc() { return runes::doc(g()); }
};

TEST(RunesWindow, TheGearDoorWaitsForThePromotionThenKeepsTheTabAndBulkCount) {
    RunesScreen s;
    Button *door = s.button("GearTabRunes");
    ASSERT_TRUE(door);
    EXPECT_TRUE(door->has_meta(locked_entry::META));
    s.run.tap("GearTabRunes");
    s.run.frames(1);
    EXPECT_FALSE(s.run.find(runes_ui::NAME)) << "a locked door opens nothing";

    // Only the state changes here. The page is not reopened, so the next tap shows that the door
    // follows the promotion by itself.
    s.open_runes();
    s.run.tap("GearTabRunes");
    s.run.frames(2);
    ASSERT_TRUE(s.run.find(runes_ui::NAME));
    EXPECT_TRUE(s.run.find("RuneTab_blade"));
    s.press("RuneTab_bag");
    ASSERT_TRUE(s.run.find("RuneBag"));
    s.run.tap("RuneCell_" + s.doc().runes.front().id);
    s.run.frames(2);
    ASSERT_TRUE(s.run.find(runes_ui::DETAIL_NAME));
    s.press("RuneBulk_10");
    EXPECT_EQ(runes_ui::bulk(s.run.screen()), 10);
    s.run.screen()._close_modal();
    s.run.frames(1);
    // No tab is named, so the bag can only come from what the screen remembered when the window
    // closed.
    runes_ui::show(s.run.screen());
    s.run.frames(2);
    EXPECT_TRUE(s.run.find("RuneBag")) << "the bag tab comes back";
    EXPECT_EQ(runes_ui::bulk(s.run.screen()), 10);
}

TEST(RunesWindow, WhileLockedOnlyTheUnlockTextShows) {
    RunesScreen s;
    // Called directly, past the locked door, since the window has to guard its own content too.
    runes_ui::show(s.run.screen());
    s.run.frames(2);
    EXPECT_EQ(s.text("RunesUnlockText"), runes::unlock_text(s.g()));
    EXPECT_FALSE(s.run.find("TabBar"));
    EXPECT_TRUE(s.run.find("RuneSaltWallet"));
    EXPECT_TRUE(s.run.find("RunesHelp"));
}

TEST(RunesWindow, TheBladeStandsOnTheDaisWithOpenAndLockedSockets) {
    RunesScreen s;
    s.open_runes();
    s.show("blade");
    EXPECT_EQ(s.text("RuneNoBlade"), "Equip a greatsword.");
    EXPECT_FALSE(s.run.find("RuneSockets"));

    s.wear();
    // Zero Grave Salt is what makes the reforge button below disabled.
    s.have(Dict{}, 0);
    s.show("blade");
    const int64_t count = runes::socket_count(s.g(), BLADE);
    const int64_t cap = s.doc().socket_cap;
    // With the cap equal to the count, the loop would never meet a locked socket and there would
    // be no reforge to offer.
    ASSERT_GT(cap, count) << "the shipped cap leaves room to reforge";
    // Indices below count are open and the rest up to cap are locked: with 2 open of 4, sockets 0
    // and 1 read as empty, 2 and 3 as reforgeable.
    for (int64_t i = 0; i < cap; ++i) {
        const std::string name = "RuneSocket_" + std::to_string(i);
        ASSERT_TRUE(s.run.find(name)) << name;
        EXPECT_EQ(s.tip(name), i < count ? "Empty socket" : "Reforge for another socket") << name;
    }
    // Sockets are numbered from 0, so the name at cap is one past the last.
    EXPECT_FALSE(s.run.find("RuneSocket_" + std::to_string(cap)));
    Button *reforge = s.button("RuneReforge");
    ASSERT_TRUE(reforge);
    EXPECT_EQ(reforge->accessible_name, "+1 SOCKET");
    EXPECT_TRUE(reforge->disabled()) << "no Grave Salt";
    EXPECT_NE(reforge->tooltip.find("Grave Salt"), std::string::npos);

    auto *scene = dynamic_cast<Control *>(s.run.find("RuneBladeScene"));
    ASSERT_TRUE(scene);
    EXPECT_GE(scene->size().y, 400);
    const Image shot = s.run.shot("runes_blade");
    ASSERT_GT(shot.width(), 0);
}

TEST(RunesWindow, TheBladeStandsOnTheDaisAtTheHallPicturesCoverScale) {
    // Each expected rect is centred on the dais and ends at the blade's foot: in the first case
    // 151 + 130 = 281 and -12 + 260 = 193 + 55. The third scales by max(300 / 600, 800 / 400) = 2
    // and shifts x by (300 - 1200) / 2 = -450, so its centre is 2 × 281 - 450 = 112, which is -148
    // + 260.
    struct Case {
        Vec2 scene, picture;
        Rect2 blade;
    } cases[] = {
        // The picture at its own size: the dais at (281, 193), the blade's foot 55 below it.
        {{600, 400}, {600, 400}, Rect2({151, -12}, {260, 260})},
        // Twice as wide a scene scales by 2 and crops the height: offset (0, -200).
        {{1200, 400}, {600, 400}, Rect2({302, -224}, {520, 520})},
        // A taller scene scales by its height and crops the sides.
        {{300, 800}, {600, 400}, Rect2({-148, -24}, {520, 520})},
    };
    for (const Case &c : cases) {
        const Rect2 r = runes_ui::blade_rect(c.scene, c.picture);
        EXPECT_NEAR(r.position.x, c.blade.position.x, 0.01f);
        EXPECT_NEAR(r.position.y, c.blade.position.y, 0.01f);
        EXPECT_NEAR(r.size.x, c.blade.size.x, 0.01f);
        EXPECT_NEAR(r.size.y, c.blade.size.y, 0.01f);
    }
}

TEST(RunesWindow, AllTempersSevenTimesWithOneToastAndTheDetailRebuilt) {
    RunesScreen s;
    s.open_runes();
    const std::string id = s.doc().runes.front().id;
    int64_t copies = 0, salt = 0;
    // Sums the prices of levels 0 to 6, the seven steps that lead to mastery 7. A negative copy
    // price counts as zero.
    for (int64_t level = 0; level < 7; ++level) {
        const runes::Cost cost = runes::temper_cost(s.doc(), id, level);
        copies += std::max<int64_t>(0, cost.copies);
        salt += cost.salt;
    }
    // At least one copy is held even if the seven steps cost none, so the rune is in the bag. The
    // salt is exact, which is what stops the run after the seventh step.
    s.have(Dict{{id, std::max<int64_t>(1, copies)}}, salt);
    // The count is chosen before the detail opens, so the button is built for ALL.
    runes_ui::set_bulk(s.run.screen(), runes_ui::BULK_ALL);
    runes_ui::_detail(s.run.screen(), id);
    s.run.frames(2);
    s.press("RuneActTemper");
    EXPECT_EQ(runes::mastery(runes::view(s.g()), id), 7);
    EXPECT_NE(s.toast().find(" ×7"), std::string::npos) << s.toast();
    EXPECT_TRUE(s.run.find(runes_ui::DETAIL_NAME));
    EXPECT_TRUE(s.button("RuneActTemper")->disabled()) << "nothing left to pay the eighth";
}

TEST(RunesWindow, WordsShowTheWornWordAndOfferNoCarveWithoutABlade) {
    RunesScreen s;
    s.open_runes();
    s.show("words");
    EXPECT_EQ(s.text("RuneWordsWorn"), "No runeword yet");
    ASSERT_TRUE(s.run.find("RuneWords"));
    // The row is checked next to the absent carve button, so a word that is not listed at all
    // cannot pass.
    for (const runes::Word &w : s.doc().runewords) {
        EXPECT_FALSE(s.button("RuneCarve_" + w.id)) << w.id;
        EXPECT_TRUE(s.run.find("RuneWord_" + w.id)) << w.id;
    }
}

TEST(RunesWindow, AnAwakenedWordOffersResonanceUntilItsTopRank) {
    RunesScreen s;
    s.open_runes();
    const runes::Content &c = s.doc();
    const std::string word = c.runewords.front().id;
    const std::string name = "RuneResonate_" + word;
    // The first two cases differ only in salt, 0 against the exact price, and expect the same open
    // button. The last has plenty of salt, so only the rank can disable it.
    struct Case {
        int64_t rank, salt;
        std::string caption;
        bool disabled;
    } cases[] = {
        // Short of Grave Salt the button stays open and the rules refuse.
        {0, 0, "LV. 0", false},
        {0, runes::resonance_cost(c, 0), "LV. 0", false},
        {c.resonance_max, 1'000'000, "MAX", true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.caption + " " + std::to_string(k.salt));
        // Each case writes a whole new record, so no rank or salt carries over from the case
        // before.
        s.have(Dict{}, k.salt, Dict{{"awakened", List{word}}, {"resonance", Dict{{word, k.rank}}}});
        s.show("words");
        Button *b = s.button(name);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->accessible_name, k.caption);
        EXPECT_EQ(b->disabled(), k.disabled);
        // The two flags are opposites of a shown price: below the top rank the tooltip must have
        // text, at the top it must be empty.
        EXPECT_EQ(b->tooltip.empty(), k.disabled) << "the top rank names no price";
    }
}

TEST(RunesWindow, TheAltarCountsItsPityAndItsAdvertCountsDown) {
    RunesScreen s;
    s.open_runes();
    s.show("altar");
    EXPECT_EQ(s.text("RuneAltarTitle"), "ALTAR  ·  LV 1");
    for (const char *band : {"mid", "high", "legendary"})
        EXPECT_TRUE(s.run.find(std::string("RuneAltarPity_") + band)) << band;
    EXPECT_NE(s.text("RuneAdCaption").find("WATCH"), std::string::npos);
    const std::string watch = runes_ui::summon_name("free", ad_summons::RUNE_PER_WATCH);
    s.press(watch);
    ASSERT_TRUE(s.run.find("RuneSummonResult"));
    s.show("altar");
    // Looked up again because the altar has been shown anew since the press.
    Button *ad = s.button(watch);
    ASSERT_TRUE(ad);
    EXPECT_TRUE(ad->disabled()) << "the advert cools down";
    auto *clock = s.run.find<Label>("RuneAdClock");
    ASSERT_TRUE(clock);
    const std::string first = clock->text();
    EXPECT_EQ(first.find(':') != std::string::npos, true) << first;
    auto *timer = s.run.find<Timer>("RuneAdTimer");
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->running());
}

TEST(RunesWindow, ThePickerListsTheBagAndAnEmptyBagLeadsToTheAltar) {
    RunesScreen s;
    s.open_runes();
    s.wear();
    s.have(Dict{}, 0);
    runes_ui::_pick(s.run.screen(), BLADE, 0);
    s.run.frames(2);
    EXPECT_EQ(s.run.screen().modal_title_text()->text(), "CHOOSE A RUNE");
    EXPECT_EQ(s.text("RunePickerEmptyText"), "No runes in your bag.");
    s.press("RunePickerToAltar");
    EXPECT_TRUE(s.run.find("RuneAltar"));

    const std::string id = s.doc().runes.front().id;
    // The same test goes on with a filled bag, and the blade's first socket is still empty.
    s.have(Dict{{id, 2}}, 0);
    runes_ui::_pick(s.run.screen(), BLADE, 0);
    s.run.frames(2);
    ASSERT_TRUE(s.run.find("RunePick_" + id));
    EXPECT_FALSE(s.button("RunePickRemove")) << "an empty socket has nothing to remove";
    s.run.tap("RunePick_" + id);
    s.run.frames(2);
    EXPECT_EQ(runes::sockets(s.g(), BLADE).front(), id);
    EXPECT_TRUE(s.run.find("RuneSockets")) << "a socket change returns to the blade";
    // Now that the socket holds a rune, the same picker must offer its removal.
    runes_ui::_pick(s.run.screen(), BLADE, 0);
    s.run.frames(2);
    EXPECT_TRUE(s.button("RunePickRemove"));
}

} // namespace
