// The monthly event window in the running game, headless on the shipped content and a manual clock:
// it opens only while the event shows, its tasks page claims everything ready with one reveal and
// shows play time in minutes, the shop phase forces the shop page with TASKS and PACKS disabled, and
// the shop's "All" asks before exchanging what the wallet pays, the packs page shows the event packs
// on sale cheapest first with their art, rewards, price and limit, and the HUD's event button shows
// only while the event does and advances it once a second.

#include "base/files.h"
#include "base/unicode.h"
#include "engine/containers.h"
#include "engine/font.h"
#include "engine/text_layout.h"
#include "engine/widgets.h"
#include "events/monthly_event.h"
#include "game/game_state.h"
#include "game_run.h"
#include "screens/events/event_button.h"
#include "screens/events/monthly_event_ui.h"
#include "screens/events/monthly_event_ui_pass.h"
#include "screens/shop/shop_packs.h"
#include "shell/main_screen.h"
#include "shop/offers.h"
#include "ui/hud_gate.h"
#include "ui/reward_reveal.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace game_run;
namespace me = monthly_event;
namespace ui = monthly_event_ui;

namespace {

// The run holds pointers to the faulty file system and the clock, and the faulty one wraps the
// disk. Members are built in the order written and destroyed in reverse, so the run must stay
// declared after them.
struct Vigil {
    Scratch data;
    RealFileSystem disk{data.str()};
    FaultyFileSystem faulty{disk};
    ManualClock clock{1'700'000'000'000.0};
    GameRun run{data.str(), DRAVIK_PACK_DIR, &faulty, &clock};
    int64_t t0 = 0;

    Vigil() {
        create(run);
        // The times are taken from the game's own clock after the save is created. The event
        // started 100 seconds ago, its tasks end ten days from t0 and its shop closes three days
        // later, so every test begins in the task phase. The tick then lets the game act on the
        // announcement before a test reads the record.
        t0 = me::now(game());
        announce(t0 - 100, t0 + 10 * me::DAY_SECONDS, t0 + 13 * me::DAY_SECONDS);
        me::tick(game());
    }
    MainScreen &host() { return run.screen(); }
    GameState &game() { return run.game(); }
    void announce(int64_t start, int64_t end, int64_t shop_end) {
        game().part<monthly_event::Announcement>().set_remote(
            Value(Dict{{"id", "moon-1"}, {"start", start}, {"end", end}, {"shop_end", shop_end}}));
    }
    // A live reference into the game state. Writing through it sets values such as the wallet or
    // the earned total directly, without going through claims or exchanges.
    Dict &record() { return json::rec_mut(game().state(), me::KEY); }
    void open() {
        ui::show(host());
        run.frames(2);
    }
    std::string window() { return host().modal_box() ? host().modal_box()->name() : "<none>"; }
    // Reads a label or a button. Anything else gives a "<missing ...>" string, so a failed
    // comparison names the node that was looked for.
    std::string text(std::string_view name) {
        Node *n = run.find(name);
        if (auto *l = dynamic_cast<Label *>(n))
            return l->text();
        if (auto *b = dynamic_cast<Button *>(n))
            return b->text();
        return "<missing " + std::string(name) + ">";
    }
    // Searches inside the holder only, which picks the right node when several rows use the same
    // child name, as with RowBarValue.
    std::string text_under(std::string_view holder, std::string_view name) {
        Node *h = run.find(holder);
        Node *n = h ? h->find(name) : nullptr;
        auto *l = dynamic_cast<Label *>(n);
        return l ? l->text() : "<missing " + std::string(name) + ">";
    }
    // Presses the button object itself instead of tapping a place on the screen. A failed ASSERT
    // here returns from this helper only, so the calling test carries on with its next line.
    void press(std::string_view name) {
        auto *b = run.find<Button>(name);
        ASSERT_TRUE(b) << name;
        b->press();
        b->release();
        run.frames(2);
    }
    // A button that is not found counts as disabled, so a check that a button is not disabled also
    // proves that it exists.
    bool disabled(std::string_view name) {
        auto *b = run.find<Button>(name);
        return !b || b->disabled();
    }
    // Empty when there is no toast or it is hidden, so comparing with a message also checks that
    // the toast is showing.
    std::string toast() {
        Label *t = host().toast();
        return t && t->is_visible() ? t->text() : std::string();
    }
};

} // namespace

TEST(EventWindowScreen, OpensOnlyWhileTheEventShows) {
    Vigil v;
    v.game().part<monthly_event::Announcement>().set_remote(Value(Dict{}));
    v.open();
    EXPECT_EQ(v.window(), "<none>");
    EXPECT_EQ(v.toast(), me::ENDED);
}

TEST(EventWindowScreen, ClaimAllPaysEveryReadyTaskWithOneRevealAndPlayShowsMinutes) {
    Vigil v;
    // Ten minutes played today of a thirty-minute task.
    json::rec_mut(v.record(), "base")["play_seconds"] = me::counter(v.game().state(), "play_seconds") - 600;
    v.open();
    ASSERT_EQ(v.window(), ui::NAME);
    EXPECT_EQ(v.host().modal_title_text()->text(), ui::TITLE);
    for (std::string_view t : ui::TABS)
        EXPECT_FALSE(v.disabled("EventTab_" + std::string(t))) << t;
    ASSERT_TRUE(v.run.find("EventTask_play"));
    // Progress is the counter less its value in "base". The base was set 600 seconds below the
    // counter, and the row shows that as 10 of 30 minutes.
    EXPECT_EQ(v.text_under("EventTask_play", "RowBarValue"), "10 / 30");
    ASSERT_TRUE(v.run.find("EventClaimAll")) << "the login task is ready";
    v.press("EventClaimAll");
    EXPECT_TRUE(reward_reveal::is_open(v.host()));
    EXPECT_GT(me::wallet(v.game().state()), 0);
    // Nothing has been spent yet, so what the claim paid into the wallet must equal the total
    // earned.
    EXPECT_EQ(me::wallet(v.game().state()), me::earned(v.game().state()));
}

TEST(EventWindowScreen, ThePlainTaskButtonAsksTheRulesAndShowsTheirRefusal) {
    Vigil v;
    v.open();
    // The button is enabled although no kills are ready to claim. The press therefore reaches the
    // rules, and their answer comes back as a toast while the window stays open.
    ASSERT_TRUE(v.run.find("EventTaskClaim_kills"));
    EXPECT_FALSE(v.disabled("EventTaskClaim_kills"));
    v.press("EventTaskClaim_kills");
    EXPECT_EQ(v.toast(), me::NOTHING_YET);
    EXPECT_EQ(v.window(), ui::NAME);
}

TEST(EventWindowScreen, TheShopPhaseOpensTheShopWithTasksAndPacksDisabled) {
    Vigil v;
    // The tasks end ten days after t0 and the shop three days after that, so this jump lands at
    // the start of the shop phase.
    v.clock.advance_seconds(double(10 * me::DAY_SECONDS));
    ASSERT_EQ(me::phase(v.game()), "shop");
    v.open();
    ASSERT_EQ(v.window(), ui::NAME);
    // No tab was chosen in this test, so the window itself picked the shop page.
    EXPECT_EQ(ui::tab(v.host()), "shop");
    EXPECT_TRUE(v.run.find("EventShopRows"));
    EXPECT_TRUE(v.disabled("EventTab_tasks"));
    EXPECT_TRUE(v.disabled("EventTab_packs"));
    EXPECT_FALSE(v.disabled("EventTab_shop"));
}

TEST(EventWindowScreen, AllAsksForWhatTheWalletPaysAndExchangesIt) {
    // The arguments are the wallet, the price and the most units allowed. 120 / 50 pays for 2 and
    // 60 / 50 for 1. An empty wallet still gives 1, never 0, and 10,000 / 50 would be 200 but is
    // held to 10.
    EXPECT_EQ(ui::all_units(120, 50, 10), 2);
    EXPECT_EQ(ui::all_units(60, 50, 10), 1);
    EXPECT_EQ(ui::all_units(0, 50, 10), 1);
    EXPECT_EQ(ui::all_units(10'000, 50, 10), 10);

    Vigil v;
    const me::ShopRow *row = nullptr;
    // Takes the first row whose batch and limit both leave room for more than two units, a limit
    // of 0 counting as none. The wallet is then the only thing that holds the amount to 2.
    for (const me::ShopRow &r : me::doc(v.game()).shop)
        if (!row && r.batch > 2 && (r.limit == 0 || r.limit > 2))
            row = &r;
    ASSERT_NE(row, nullptr);
    // Exactly two units' worth, so the question must offer 2 and the wallet must end at 0 after
    // the exchange.
    v.record()["wallet"] = row->price * 2;
    ui::set_tab(v.host(), "shop");
    v.open();
    ASSERT_TRUE(v.run.find("EventShopAll_" + row->id));
    v.press("EventShopAll_" + row->id);
    ASSERT_TRUE(v.run.find("EventShopAllConfirm"));
    EXPECT_NE(v.text("EventShopAllAsk").find("×2?"), std::string::npos) << v.text("EventShopAllAsk");
    v.press("EventShopAllOk");
    EXPECT_EQ(me::bought(v.game().state(), row->id), 2);
    EXPECT_EQ(me::wallet(v.game().state()), 0);
}

TEST(EventWindowScreen, PacksShowTheEventPacksCheapestFirstTwoToARow) {
    Vigil v;
    // Only the number of these offers is used later, to prove that no pack is left out of the
    // grid. The order is checked from the prices of the cards themselves.
    std::vector<const Dict *> sale;
    for (const Value &entry : offers::all(v.game()))
        if (const Dict *offer = entry.if_object();
            offer && json::text(*offer, "kind") == "event_pack" && offers::active(v.game(), *offer))
            sale.push_back(offer);
    ASSERT_FALSE(sale.empty()) << "the event packs are on sale while the tasks are open";
    ui::set_tab(v.host(), "packs");
    v.open();
    Node *grid = v.run.find("EventPackGrid");
    ASSERT_TRUE(grid);
    std::vector<std::string> shown;
    // The grid holds lines and each line holds up to two cards. Reading line by line gives the
    // cards in the order a player reads them.
    for (Node *line : grid->children()) {
        EXPECT_LE(line->child_count(), 2u);
        for (Node *card : line->children())
            shown.push_back(card->name());
    }
    ASSERT_EQ(shown.size(), sale.size());
    double last = 0;
    for (const std::string &name : shown) {
        SCOPED_TRACE(name);
        // The offer's id is the card's name without its prefix: "EventPack_event_pack_small" gives
        // "event_pack_small".
        const std::string id = name.substr(std::string("EventPack_").size());
        const Dict &offer = offers::offer(v.game(), id);
        // Equal prices may follow each other; only a cheaper pack after a dearer one fails.
        EXPECT_GE(json::num(offer, "base_price_usd"), last) << "cheapest first";
        last = json::num(offer, "base_price_usd");
        Node *card = v.run.find(name);
        ASSERT_TRUE(card);
        Node *chest = card->find("EventPackChest");
        ASSERT_TRUE(chest) << "every pack shows art, its own or the shop's chest";
        // Compares presence with the table in both directions: rays must be there when the pack's
        // art asks for them and absent when it does not.
        EXPECT_EQ(chest->find("OfferRays") != nullptr, ui::pack_art(id).rays);
        ASSERT_TRUE(card->find("EventPackGoods"));
        EXPECT_EQ(card->find("EventPackGoods")->child_count(), json::list(offer, "rewards").size());
        EXPECT_TRUE(card->find("OfferBuy_" + id));
        auto *limit = dynamic_cast<Label *>(card->find("EventPackLimit"));
        ASSERT_TRUE(limit);
        EXPECT_EQ(limit->text(), "Limit " + std::to_string(offers::remaining(v.game(), offer)));
        auto *c = dynamic_cast<Control *>(card);
        EXPECT_GE(c->size().x, ui::PACK_W);
        EXPECT_GE(c->size().y, ui::PACK_H);
    }
}

TEST(EventWindowScreen, PackArtFollowsItsTableAndOthersTakeTheChest) {
    EXPECT_EQ(ui::pack_art("event_pack_large").scale, 1.7f);
    EXPECT_TRUE(ui::pack_art("event_pack_grand").rays);
    EXPECT_FALSE(ui::pack_art("event_pack_small").rays);
    // An id outside the table gets the defaults: no art of its own, scale 1.25 and no rays.
    const ui::PackArt other = ui::pack_art("event_pack_wax");
    EXPECT_TRUE(other.art.empty());
    EXPECT_EQ(other.scale, 1.25f);
    EXPECT_FALSE(other.rays);
}

TEST(EventWindowScreen, PackTitlesShareOneSizeAndWhatStillDoesNotFitWraps) {
    // Widths at size 22, shrinking with the size.
    std::map<std::string, float> at22{{"a", 200}, {"b", 230}, {"c", 240}, {"wide", 300}};
    const ui::TitleWidth width = [&](const std::string &t, int size) {
        return at22.at(t) * float(size) / 22;
    };
    struct Case {
        std::vector<std::string> titles;
        int size;
    };
    // The widest title decides for all. 240 at size 22 is about 218 at 20 and 207 at 19, and 19 is
    // the shared size. A title of 200 fits at 22, and an empty list keeps 22. "wide" is still
    // about 245 at 18, where shrinking stops.
    for (const Case &c : {Case{{"a", "b", "c"}, 19}, Case{{"a"}, 22}, Case{{}, 22}, Case{{"a", "wide"}, 18}})
        EXPECT_EQ(ui::pack_title_size(c.titles, width), c.size) << c.titles.size();
    EXPECT_GT(width("wide", ui::PACK_TITLE_MIN), ui::PACK_TITLE_W) << "wraps at the final size";
}

TEST(EventWindowScreen, TheHudButtonShowsWhileTheEventDoesAndAdvancesIt) {
    Vigil v;
    // Three frames are enough to build the button but add up to less than a second, so its dot is
    // still off. The 75 frames further down take it past its first poll.
    v.run.frames(3);
    auto *button = v.run.find<EventButton>(EventButton::NODE_NAME);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->parent(), static_cast<Node *>(&v.host())) << "made once, as the host's child";
    EXPECT_FALSE(button->dot_shown()) << "no poll before a whole second";
    v.run.frames(75);
    ASSERT_EQ(v.host().page_index(), HostRoutes::ROUTE_BATTLE);
    EXPECT_TRUE(button->is_visible_in_tree());
    EXPECT_TRUE(button->dot_shown()) << "the login task waits";

    // A new day is rolled by the button's poll.
    const int64_t day = me::today(v.game());
    v.clock.advance_seconds(double(me::DAY_SECONDS));
    v.run.frames(75);
    // The test never calls tick after the clock moves, so the new day in the record can only come
    // from the running game.
    EXPECT_EQ(json::whole(me::view(v.game().state()), "day", -1), day + 1);

    button->press();
    button->release();
    v.run.frames(2);
    EXPECT_EQ(v.window(), ui::NAME);
    v.host()._close_modal();
    v.run.frames(2);

    // The server switches the event off: the button hides on the next frame.
    v.game().part<monthly_event::Announcement>().set_remote(Value(Dict{}));
    v.run.frames(1);
    EXPECT_FALSE(button->is_visible_in_tree());
}

TEST(EventWindowScreen, InTheShopPhaseThePassPageOnlyClaimsTheFreeTiersThatWait) {
    Vigil v;
    const int64_t step = me::step(me::doc(v.game()));
    // A step is what one tier costs, so two steps reach tiers 1 and 2. The pass is not owned,
    // which is why the claim below takes the free reward of tier 2 and leaves the paid one.
    v.record()["earned"] = 2 * step;
    v.clock.advance_seconds(double(10 * me::DAY_SECONDS));
    ui::set_tab(v.host(), "pass");
    v.open();
    EXPECT_EQ(ui::tab(v.host()), "pass");
    EXPECT_FALSE(v.run.find("EventPassBuy")) << "off sale";
    ASSERT_TRUE(v.run.find("EventPassClaim"));
    v.press("EventPassClaim");
    EXPECT_TRUE(reward_reveal::is_open(v.host()));
    EXPECT_TRUE(me::tier_claimed(v.game().state(), 2, false));
    EXPECT_FALSE(me::tier_claimed(v.game().state(), 2, true));

    // Nothing waits: no button at all; leaving goes to the shop, the tasks being closed.
    v.run.tap("RewardReveal");
    v.run.tap("RevealOk");
    ASSERT_EQ(ui::tab(v.host()), "pass");
    EXPECT_FALSE(v.run.find("EventPassBuy"));
    EXPECT_FALSE(v.run.find("EventPassClaim"));
    v.run.back();
    EXPECT_EQ(ui::tab(v.host()), "shop");
    EXPECT_EQ(v.window(), ui::NAME);
}

TEST(EventWindowScreen, OnlyAQuitButtonOverItsCellHidesTheHudButton) {
    Vigil v;
    v.run.frames(75);
    auto *button = v.run.find<EventButton>(EventButton::NODE_NAME);
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->is_visible_in_tree());
    // Measured once while the button is showing. All the cases place the quit button against this
    // same rectangle.
    const Rect2 cell = button->global_rect();
    // The battle page's own quit button, shown and moved beside the cell.
    auto *quit = v.run.find<Control>("QuitEncounter");
    ASSERT_TRUE(quit);
    quit->set_visible(true);
    // The parent's offset on the screen, found as global less local position. Taking it from a
    // screen position gives the local position that set_position expects.
    const Vec2 origin = quit->global_position() - quit->position();
    struct Case {
        float gap; // from the quit button's right edge to the cell's left edge
        bool shown;
    };
    // A gap of -20 puts the quit button's right edge 20 inside the cell. At 2 the two do not
    // touch, yet the event button still hides, so the rule keeps a margin as well. At 12 the cell
    // counts as free.
    for (const Case &c : {Case{-20, false}, Case{2, false}, Case{12, true}}) {
        quit->set_position(Vec2(cell.position.x - quit->size().x - c.gap, cell.position.y) - origin);
        // The button keeps its placement for half a second of the game's clock.
        v.clock.advance_ms(600);
        v.run.frames(2);
        EXPECT_EQ(button->is_visible_in_tree(), c.shown)
            << c.gap << ": quit at " << quit->global_rect().position.x << " wide " << quit->size().x
            << ", cell at " << button->global_rect().position.x;
    }
}

// The pass page's layout rules, measured with fixed metrics: half the size per character, a line's
// height 1.2 times its size.
namespace {

// "PASS" at size 30 measures 4 x 15 = 60 wide and 36 high. Length is counted in characters, not
// bytes, so an accented letter is as wide as a plain one.
ui::TextMeasure vigil_metrics() {
    return ui::TextMeasure{
        [](std::string_view text, int size) { return 0.5f * float(size) * float(utf8_length(text)); },
        [](int size) { return 1.2f * float(size); }};
}

std::vector<int> vigil_sizes(const std::vector<ui::SealLine> &lines) {
    std::vector<int> sizes;
    for (const ui::SealLine &l : lines)
        sizes.push_back(l.size);
    return sizes;
}

} // namespace

TEST(EventPassLayout, TheSealShrinksTheLineThatOverflowsFirstAndStopsAfterFortyTries) {
    // One big line and twenty small ones of twenty letters each. Such a line is still 160 wide at
    // size 16, so shrinking cannot make this text fit and only the limit on tries ends it.
    std::string crowded = "A";
    for (int i = 0; i < 20; ++i)
        crowded += "\nWWWWWWWWWWWWWWWWWWWW";
    struct Case {
        std::string text;
        std::vector<std::string> lines;
        std::vector<int> sizes;
    };
    // The forty tries add up as 14 + 20 + 6. The big line goes from 30 to 16, all twenty small
    // lines go from 18 to 17, and the first six of them go on to 16. The braces in s{16} make a
    // list holding the one value 16, not sixteen entries.
    const std::vector<int> after_forty = [] {
        // 14 off the big line, then each small line from the top loses one, then a second.
        std::vector<int> s{16};
        for (int i = 1; i <= 20; ++i)
            s.push_back(i <= 6 ? 16 : 17);
        return s;
    }();
    const Case cases[] = {
        {"PASS\nEXCLUSIVE", {"PASS", "EXCLUSIVE"}, {30, 18}},
        // A longer word shrinks alone while it can fit at the least size.
        {"PASS\nEXCLUSIVITY", {"PASS", "EXCLUSIVITY"}, {30, 16}},
        // One that never fits goes to 16 before the big line gives way.
        {"PASS\nEXKLUSIVITAETSSIEGEL", {"PASS", "EXKLUSIVITAETSSIEGEL"}, {16, 16}},
        // A wide part breaks into words; a short first word joins the line before it.
        {"PASSE EXCLUSIVE\nDU VEILLEUR", {"PASSE", "EXCLUSIVE DU", "VEILLEUR"}, {29, 16, 18}},
        {crowded, {}, after_forty},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.substr(0, 24));
        const std::vector<ui::SealLine> lines =
            ui::seal_layout(c.text, {ui::SEAL_BOX, ui::SEAL_BOX}, vigil_metrics());
        EXPECT_EQ(vigil_sizes(lines), c.sizes);
        // Bounded by both lists, so the crowded case, which names no lines, has only its sizes
        // checked.
        for (size_t i = 0; i < c.lines.size() && i < lines.size(); ++i)
            EXPECT_EQ(lines[i].text, c.lines[i]);
        // Every line's rectangle is as wide as the disc and centred in the box, whatever the width
        // of its text. The text's own width is kept apart in l.width.
        const float d = ui::SEAL_DISC * ui::SEAL_BOX;
        for (const ui::SealLine &l : lines) {
            EXPECT_FLOAT_EQ(l.rect.size.x, d);
            EXPECT_FLOAT_EQ(l.rect.position.x, (ui::SEAL_BOX - d) / 2);
        }
        // Fitting is asked only of the two-line cases whose big line kept size 30. The {16, 16}
        // case holds a word that is too wide even at the least size, so its width may pass its
        // room.
        if (c.sizes.size() == 2 && c.sizes[0] == 30)
            for (const ui::SealLine &l : lines)
                EXPECT_LE(l.width, l.room) << l.text;
    }
    // The lines stand in order, centred on the disc.
    const auto two = ui::seal_layout("PASS\nEXCLUSIVE", {ui::SEAL_BOX, ui::SEAL_BOX}, vigil_metrics());
    ASSERT_EQ(two.size(), 2u);
    // The second line starts where the first ends, with no gap, and the middle of the pair is the
    // middle of the box.
    EXPECT_FLOAT_EQ(two[0].rect.end().y, two[1].rect.position.y);
    EXPECT_NEAR((two[0].rect.position.y + two[1].rect.end().y) / 2, ui::SEAL_BOX / 2, 0.01f);
}

TEST(EventPassLayout, AnUnbrokenPlateTitleNeverWraps) {
    EXPECT_EQ(ui::unbroken("Ab c"), "A\u2060b\u2060\u00a0c");
    EXPECT_EQ(ui::unbroken(""), "");
    auto backend = std::make_unique<FakeFontBackend>();
    std::shared_ptr<FontLibrary> fonts = FontLibrary::create(std::move(backend));
    FontRef font = fonts->load("assets/presentation/fonts/NotoSans.ttf");
    ASSERT_TRUE(font);
    TextLayoutOptions o;
    o.size = 20;
    // Narrow enough that the plain title needs more than one line. Both checks share these
    // options, so the single line of the second comes from the joiners alone.
    o.width = 60;
    o.wrap = TextWrap::Word;
    const std::string title = "Ember Vigil Garb - Tier 12";
    EXPECT_GT(layout_text(*font, title, o).line_count, 1) << "the plain title wraps";
    EXPECT_EQ(layout_text(*font, ui::unbroken(title), o).line_count, 1);
}

TEST(EventPassLayout, TheTrackFillsEachColumnAroundItsThresholdAndOpensOnTheFirstTierToClaim) {
    struct Fill {
        int64_t earned, tier;
        float fill;
    };
    // A column spans half a step either side of its tier's threshold. With a step of 600, tier 2
    // covers 900 to 1500: 900 fills nothing, 1050 fills 150 / 600 = 0.25 and the threshold 1200
    // fills half. Below the span the result stays 0 and above it 1.
    for (const Fill &c :
         {Fill{0, 1, 0}, Fill{0, 20, 0}, Fill{900, 1, 1}, Fill{900, 2, 0}, Fill{1200, 2, 0.5f},
          Fill{1050, 2, 0.25f}, Fill{12'000, 20, 0.5f}, Fill{50'000, 20, 1}})
        EXPECT_FLOAT_EQ(ui::tier_fill(c.earned, c.tier, 600), c.fill) << c.earned << " tier " << c.tier;

    struct Focus {
        int64_t earned;
        bool owned;
        int64_t claimed_free, claimed_paid; // tiers claimed from 1
        int64_t focus;
    };
    // 1800 / 600 reaches tier 3. With all three free tiers claimed the focus moves on to tier 4,
    // but owning the pass with no paid tier claimed brings it back to 1. It never passes 20, even
    // at 50,000, and unclaimed paid tiers do not count while the pass is not owned.
    const Focus focuses[] = {
        {0, false, 0, 0, 1},    {1800, false, 0, 0, 1}, // reached, unclaimed
        {1800, false, 3, 0, 4}, {1800, true, 3, 0, 1},  // the paid track waits once owned
        {1800, true, 3, 3, 4},  {12'000, true, 20, 20, 20}, {50'000, false, 20, 0, 20},
    };
    for (const Focus &c : focuses) {
        // Stands in for the saved claims: every tier up to the case's count is claimed on that
        // track.
        const int64_t got = ui::pass_focus(c.earned, 600, c.owned, [&c](int64_t tier, bool paid) {
            return tier <= (paid ? c.claimed_paid : c.claimed_free);
        });
        EXPECT_EQ(got, c.focus) << c.earned << (c.owned ? " owned" : "");
    }
    // The offset is a whole number of columns and never negative. For focus 10 in a width of 500,
    // nine columns come before it and two stay in view, so 7 are scrolled away. Focus 20 gives the
    // same offset as 19. In a width of 2300 ten columns stand before tier 19, which leaves 18 - 10
    // = 8.
    struct Scroll {
        int64_t focus;
        float visible, offset;
    };
    // Four columns and a bit in view: two columns stand before the focus.
    for (const Scroll &c :
         {Scroll{1, 500, 0}, Scroll{3, 500, 0}, Scroll{4, 500, ui::COL_W}, Scroll{10, 500, 7 * ui::COL_W},
          Scroll{20, 500, 16 * ui::COL_W}, Scroll{19, 500, 16 * ui::COL_W}, Scroll{20, 2300, 8 * ui::COL_W}})
        EXPECT_FLOAT_EQ(ui::pass_scroll(c.focus, c.visible), c.offset) << c.focus << " in " << c.visible;
}

TEST(EventPassLayout, TheHeroWearsTheHighestGarbAndSwordOfTheLookTiers) {
    struct Case {
        std::vector<ui::LookTier> tiers;
        ui::HeroLook look;
    };
    // Garb and sword are chosen separately, each by the highest tier and not by list order. In the
    // mixed case garb_91 at tier 15 beats garb_7 at 10, and look_emberwake at 20 beats hollowfrost
    // at 5. With nothing found the garb is 0 and the sword is empty.
    const Case cases[] = {
        {{}, {}},
        {{{5, "hollowfrost"}}, {0, "hollowfrost"}},
        {{{10, "garb_91"}}, {91, ""}},
        {{{15, "garb_91"}, {5, "hollowfrost"}, {20, "look_emberwake"}, {10, "garb_7"}},
         {91, "look_emberwake"}},
        // A name that is no garb number is a sword.
        {{{3, "garb_ember_vigil"}}, {0, "garb_ember_vigil"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ui::hero_look(c.tiers), c.look) << c.tiers.size();
}

TEST(EventPassLayout, ThePaidLabelStandsUprightWhileItFitsAndTurnsAlongTheRowOtherwise) {
    // The break nearest the middle is used. A space disappears at the break, while a hyphen stays
    // at the end of the first part. Text with neither comes back whole.
    EXPECT_EQ(ui::split_middle("VIGIL PASS"), (std::vector<std::string>{"VIGIL", "PASS"}));
    EXPECT_EQ(ui::split_middle("ABC-DEF"), (std::vector<std::string>{"ABC-", "DEF"}));
    EXPECT_EQ(ui::split_middle("AB CD EF"), (std::vector<std::string>{"AB", "CD EF"}))
        << "a tie takes the earlier";
    EXPECT_EQ(ui::split_middle("PASS"), (std::vector<std::string>{"PASS"}));

    const ui::RowLabel upright = ui::row_label("VIGIL PASS", true, 88, vigil_metrics());
    EXPECT_TRUE(upright.upright);
    EXPECT_EQ(upright.lines, (std::vector<std::string>{"VIGIL", "PASS"}));
    EXPECT_EQ(upright.size, 18) << "5 letters at 18 are 45 wide";
    const ui::RowLabel turned = ui::row_label("PASE DE VIGILIA", true, 88, vigil_metrics());
    EXPECT_FALSE(turned.upright) << "VIGILIA at 16 is 56 wide";
    EXPECT_EQ(turned.lines, (std::vector<std::string>{"PASE DE", "VIGILIA"}));
    // FREE at 18 is only 36 wide, less than the 45 that stood upright above, yet it is turned: the
    // second argument decides whether upright is considered at all.
    const ui::RowLabel free = ui::row_label("FREE", false, 103, vigil_metrics());
    EXPECT_FALSE(free.upright);
    EXPECT_EQ(free.lines, (std::vector<std::string>{"FREE"}));
    EXPECT_EQ(free.size, 18);
    EXPECT_EQ(ui::row_label("UNBEZAHLBARKEITEN", false, 103, vigil_metrics()).lines.size(), 1u)
        << "no break point: it wraps at the least size";
}

// The pass page in the running game.
TEST(EventWindowScreen, ThePassPageSellsThePassUntilBoughtThenClaimsWithOneButtonOrTheOther) {
    Vigil v;
    ui::set_tab(v.host(), "pass");
    v.open();
    EXPECT_EQ(v.host().modal_title_text()->text(), ui::PASS_TITLE);
    EXPECT_FALSE(v.run.find("EventTab_tasks")) << "no tab bar on the showcase";
    const Dict &pass = offers::offer(v.game(), me::OFFER_PASS);
    ASSERT_TRUE(v.run.find("EventPassBuy"));
    // The price is taken from the shop's own helper, so the check follows the content's price
    // instead of fixing one here.
    EXPECT_EQ(v.text("EventPassBuy"), "UNLOCK VIGIL PASS - " + shop_packs::shown_price(v.host(), pass));
    for (std::string_view part :
         {"VigilStage", "VigilClock", "VigilSeal", "EventPassTrack", "EventPassScroll"})
        EXPECT_TRUE(v.run.find(part)) << part;
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the remaining time open.
    EXPECT_EQ(v.text("VigilClockText").rfind("Ends in ", 0), 0u) << v.text("VigilClockText");

    // Tiers waiting do not take the unlock's place while the pass is on sale.
    const int64_t step = me::step(me::doc(v.game()));
    // The record is changed behind the open page, so the window is shown again before its buttons
    // are looked up.
    v.record()["earned"] = 2 * step;
    v.open();
    EXPECT_TRUE(v.run.find("EventPassBuy"));
    EXPECT_FALSE(v.run.find("EventPassClaim"));

    // Delivered: the unlock is gone and "Claim all" pays the free and the paid tiers at once.
    me::on_pass_bought(v.game());
    v.open();
    EXPECT_FALSE(v.run.find("EventPassBuy"));
    ASSERT_TRUE(v.run.find("EventPassClaim"));
    v.press("EventPassClaim");
    EXPECT_TRUE(reward_reveal::is_open(v.host()));
    for (int64_t tier : {1, 2})
        for (bool paid : {false, true})
            EXPECT_TRUE(me::tier_claimed(v.game().state(), tier, paid)) << tier << paid;
    ui::set_tab(v.host(), "pass");
    v.open();
    EXPECT_FALSE(v.run.find("EventPassBuy"));
    EXPECT_FALSE(v.run.find("EventPassClaim")) << "everything reached is claimed";
    // With no claim button left to press, the handler is called directly. With nothing to pay it
    // must answer with a toast.
    ui::_claim_pass(v.host());
    v.run.frames(1);
    EXPECT_EQ(v.toast(), me::NOT_YET);
}

TEST(EventWindowScreen, AReadyTileClaimsItsTierAndAnyOtherTileInspectsItsReward) {
    Vigil v;
    const int64_t step = me::step(me::doc(v.game()));
    // One step reaches tier 1 and no further, which makes free tile 1 ready to claim and tile 2
    // the one that only shows its reward.
    v.record()["earned"] = step;
    ui::set_tab(v.host(), "pass");
    v.open();
    ASSERT_TRUE(v.run.find("EventFreeChip_1"));
    EXPECT_TRUE(v.run.find("EventPaidChip_1Slot")->find("EventTierLock"))
        << "a paid tile is locked without the pass";
    v.run.tap("EventFreeChip_1");
    v.run.frames(1);
    EXPECT_TRUE(me::tier_claimed(v.game().state(), 1, false));
    EXPECT_TRUE(reward_reveal::is_open(v.host()));

    // Closing the reveal takes two taps, first on the reveal itself and then on its OK button. The
    // page underneath can be tapped again only after that.
    v.run.tap("RewardReveal");
    v.run.tap("RevealOk");
    ASSERT_FALSE(reward_reveal::is_open(v.host()));
    ASSERT_EQ(v.window(), ui::NAME);
    EXPECT_TRUE(v.run.find("EventFreeChip_1Slot")->find("EventTierCheck"));
    v.run.tap("EventFreeChip_2");
    v.run.frames(1);
    EXPECT_FALSE(me::tier_claimed(v.game().state(), 2, false));
    EXPECT_NE(v.window(), ui::NAME) << "the reward's detail opens";
    v.run.back();
    v.run.frames(1);
    EXPECT_EQ(v.window(), ui::NAME) << "and leads back to the pass";
}

TEST(EventWindowScreen, TheTrackPinsTierTwentyAndOpensOnTheFirstTierToClaim) {
    Vigil v;
    const int64_t step = me::step(me::doc(v.game()));
    // Nine tiers are reached and the free rewards of the first six are claimed below. The pass is
    // not owned, so the first tier to claim is 7.
    v.record()["earned"] = 9 * step;
    Dict &pass_record = json::rec_mut(v.record(), "pass");
    List claimed;
    for (int64_t tier = 1; tier <= 6; ++tier)
        claimed.push_back(tier);
    pass_record["free"] = claimed;
    ui::set_tab(v.host(), "pass");
    v.open();
    auto *scroll = v.run.find<ScrollContainer>("EventPassScroll");
    ASSERT_TRUE(scroll);
    for (int64_t tier = 1; tier <= me::TIERS; ++tier) {
        Node *column = v.run.find("EventTier_" + std::to_string(tier));
        ASSERT_TRUE(column) << tier;
        // Tiers 1 to 19 sit inside the scrolling part. Tier 20 must be outside it, or it would
        // move away with the others.
        EXPECT_EQ(scroll->is_ancestor_of(column), tier < me::TIERS) << tier;
    }
    // The container cannot scroll past its own end, so the wanted offset is held to that maximum.
    // Requiring it to be above 0 keeps a track that never moved from passing.
    const float wanted = std::min(ui::pass_scroll(7, scroll->size().x), scroll->max_scroll_horizontal());
    EXPECT_GT(wanted, 0);
    EXPECT_FLOAT_EQ(scroll->scroll_horizontal(), wanted) << "tier 7 waits first";
    const Rect2 pinned = v.run.find<Control>("EventTier_20")->global_rect();
    const Rect2 track = v.run.find<Control>("EventPassTrack")->global_rect();
    EXPECT_LE(pinned.end().x, track.end().x + 0.5f);
    // The pinned column begins where the scrolling part ends, so it hides none of the other tiers.
    // Half a unit is allowed for rounding.
    EXPECT_GE(pinned.position.x, scroll->global_rect().end().x - 0.5f);

    // Leaving the pass goes to the tasks.
    v.run.back();
    EXPECT_EQ(ui::tab(v.host()), "tasks");
    EXPECT_EQ(v.host().modal_title_text()->text(), ui::TITLE);
}

TEST(EventWindowScreen, TheHudButtonStaysOverTheBestGearPromptThatHidesItsNeighbours) {
    Vigil v;
    v.run.frames(75);
    auto *button = v.run.find<EventButton>(EventButton::NODE_NAME);
    auto *prompt = v.run.find<Control>("BestGearPrompt");
    ASSERT_TRUE(button && prompt);
    ASSERT_TRUE(button->is_visible_in_tree());
    auto *quest = v.run.find<Control>("QuestButton");
    // Noted before the prompt is moved, because the later check on the quest button means
    // something only if it was showing to begin with.
    const bool quest_shown = quest && quest->is_visible_in_tree();
    // The prompt's cards stacked up to the arena's top, over the right column (as on a short
    // screen), held there.
    prompt->set_process(false);
    const Rect2 cell = button->global_rect();
    const Vec2 origin = prompt->global_position() - prompt->position();
    // The prompt starts 100 left of the cell and 10 above it. Its width of cell + 104 carries it 4
    // past the cell's right edge, so the cell is covered from side to side.
    prompt->set_rect(Rect2(cell.position - Vec2(100, 10) - origin, {cell.size.x + 104, 400}));
    v.clock.advance_ms(600);
    v.run.frames(3);
    ASSERT_TRUE(prompt->is_visible_in_tree());
    ASSERT_TRUE(prompt->global_rect().intersects(button->global_rect()));
    EXPECT_TRUE(button->is_visible_in_tree());
    if (quest_shown)
        EXPECT_FALSE(quest->is_visible_in_tree()) << "the family's rule still holds for the others";
    // Both calls meet the same layout and differ only in the last argument, so that flag alone
    // lets the button stay over the prompt.
    EXPECT_FALSE(hud_gate::place_grid_button(*button, v.host(), true)) << "without the flag it would hide";
    EXPECT_TRUE(hud_gate::place_grid_button(*button, v.host(), true, true));
}

TEST(EventWindowScreen, AClaimWhoseSaveFailsShowsWhyAndClaimsNothing) {
    Vigil v;
    v.record()["earned"] = 2 * me::step(me::doc(v.game()));
    ui::set_tab(v.host(), "pass");
    v.open();
    // The save goes through a temporary file, and failing that write makes the save fail. The
    // fault is set after the window is open and cleared right after the claim, so it meets the
    // claim's own save.
    v.faulty.fail_on(FaultyFileSystem::Op::Write, std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    v.run.tap("EventFreeChip_1");
    v.run.frames(1);
    v.faulty.clear();
    EXPECT_EQ(v.toast(), me::NOT_SAVED);
    EXPECT_FALSE(reward_reveal::is_open(v.host()));
    // The failed save must leave no trace in memory either: both tiers that were reached stay
    // unclaimed and can be claimed later.
    for (int64_t tier : {1, 2})
        EXPECT_FALSE(me::tier_claimed(v.game().state(), tier, false)) << tier;
    EXPECT_TRUE(v.run.find("EventFreeChip_1")) << "the page stands rebuilt";
}
