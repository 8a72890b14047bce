// The offer popup and its doors, headless on the shipped catalogue and a manual clock: the reward
// grid by reward count, the parts an offer earns ("?" and the clock pill), the windows an offer
// opens instead (the pouch, the pass quiz, none), the throttled "offer_show", "View in Shop", and
// the shortage entries that open their offer only at the shortfall that opens it.

#include "analytics_fixture.h"
#include "base/files.h"
#include "base/log.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "offer_state.h"
#include "screens/shop/need_offers.h"
#include "screens/shop/shop_packs.h"
#include "shell/atlas_main.h"
#include "shell/main_screen.h"
#include "shop/offers.h"
#include "ui/proto_audio.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace game_run;

namespace {

// The members depend on their order: `run` uses the folder and the clock's address, so both come
// before it and outlive it.
struct Offers {
    Scratch data;
    ManualClock clock{1'700'000'000'000.0};
    GameRun run{data.str(), DRAVIK_PACK_DIR, nullptr, &clock};

    explicit Offers(bool character = true) {
        if (character)
            create(run);
        // Without a character the screen may have no game, and then there is no game to turn
        // autosave off on.
        if (run.screen().game())
            game().set_auto_save_enabled(false);
        run.frames(2);
    }
    GameState &game() { return run.game(); }
    MainScreen &host() { return run.screen(); }
    // Sets the stage straight in the state, without playing up to it, so that a test chooses which
    // offers are within reach.
    void stage(int64_t s) { game().state()["highest_stage"] = s; }
    // The popup's body, or null when no popup shows.
    Control *popup() { return run.find(shop_packs::POPUP_NAME); }
    // Counts how often the cue stands in the list so far, so a test compares the count before and
    // after an action. It answers 0 when the audio node is missing.
    int cues(std::string_view cue) {
        auto *audio = dynamic_cast<ProtoAudio *>(host().find_child("ProtoAudio"));
        int n = 0;
        if (audio)
            for (const std::string &c : audio->cues())
                n += c == cue;
        return n;
    }
};

} // namespace

TEST(OfferPopupGrid, ColumnsTilesAndArtFollowTheRewardCount) {
    struct Row {
        int count;
        int columns, rows;
        float tile_w, tile_h, art, area;
        int icon;
    };
    // Up to four rewards use two columns, even a single one; from five on there are three, and the
    // rows are the count divided by the columns, rounded up: 7 / 3 gives 3. Two tiles of 120 leave
    // 14 px of the 254 area for the gap, and three of 118 leave 16 px of 370.
    const Row rows[] = {
        {1, 2, 1, 120, 160, 280, 254, 0},
        {4, 2, 2, 120, 160, 280, 254, 0},
        {5, 3, 2, 118, 160, 200, 370, 0},
        {6, 3, 2, 118, 160, 200, 370, 0},
        // Three rows of 112 and two gaps of 14 pass the 340 px area: the rows shrink to fit it.
        {7, 3, 3, 118, (340.0f - 20.0f) / 3.0f, 200, 370, 40},
        {9, 3, 3, 118, (340.0f - 20.0f) / 3.0f, 200, 370, 40},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.count);
        const shop_packs::RewardGrid g = shop_packs::reward_grid(r.count);
        EXPECT_EQ(g.columns, r.columns);
        EXPECT_EQ(g.rows, r.rows);
        EXPECT_FLOAT_EQ(g.tile_w, r.tile_w);
        EXPECT_FLOAT_EQ(g.tile_h, r.tile_h);
        EXPECT_FLOAT_EQ(g.art_px, r.art);
        EXPECT_FLOAT_EQ(g.area_w, r.area);
        EXPECT_EQ(g.icon, r.icon);
        // Checks the height for the grid's real row gap. Three shrunk rows take 320 px together,
        // which leaves 20 px for their two gaps, and the 0.01 allows for the thirds not being
        // exact in a float.
        EXPECT_LE(float(g.rows) * g.tile_h + float(g.rows - 1) * g.row_gap, shop_packs::GRID_H + 0.01f);
    }
}

TEST(OfferPopup, BuildsItsGridOnTheCanvasByRewardCount) {
    Offers s;
    // One count from each side of the change from two columns to three, which is also where the
    // key art narrows from 280 to 200.
    for (int count : {4, 9}) {
        SCOPED_TRACE(count);
        shop_packs::popup_sample(s.host(), count);
        // Past the window's icon passes.
        s.run.frames(60);
        ASSERT_TRUE(s.popup());
        Control *grid = s.run.find("OfferRewards");
        ASSERT_TRUE(grid);
        int tiles = 0;
        // The grid may have children that are not tiles, so only controls with the tile name
        // prefix are counted. Their positions are relative to the grid, so they compare directly
        // with its height.
        for (Node *n : grid->children())
            if (auto *tile = dynamic_cast<Control *>(n); tile && n->name().starts_with("OfferTile")) {
                ++tiles;
                EXPECT_LE(tile->position().y + tile->size().y, shop_packs::GRID_H + 0.5f)
                    << "inside the grid";
            }
        EXPECT_EQ(tiles, count);
        Control *art = s.run.find("OfferKeyArt");
        ASSERT_TRUE(art);
        EXPECT_FLOAT_EQ(art->size().x, count > 4 ? 200 : 280);
        EXPECT_TRUE(s.run.find("OfferViewInShop"));
        EXPECT_TRUE(s.run.find("OfferBuy_session_pack"));
        // Closes this popup before the next count, so that the lookups by name cannot find parts
        // of the old one.
        s.host()._close_modal();
        s.run.frames(2);
    }
}

TEST(OfferPopup, HelpOnlyForTimedOffersWithAValueAndTheClockOnlyWithAClock) {
    Offers s;
    s.stage(40);
    offers::check(s.game());
    // A timed offer with a value multiple, one without, and offers that are not timed.
    std::string with_value, without_value;
    // Each match overwrites the one before, so each string ends with the last fitting id in the
    // catalogue, or stays empty when there is none. Stage offers and the pouch are skipped, the
    // pouch because its id opens a window of its own.
    for (const Value &v : offers::catalogue(s.game()).offers) {
        const Dict &o = v.as_object();
        const std::string id = json::text(o, "id");
        if (!offers::is_timed(o) || json::text(o, "kind") == "stage" || id == "funds_short")
            continue;
        (offers::value_multiple(s.game(), o) > 0 ? with_value : without_value) = id;
    }
    ASSERT_FALSE(with_value.empty());
    struct Row {
        std::string id;
        bool help;
    };
    std::vector<Row> rows = {{with_value, true}, {"card_30", false}, {"topup_diamond_1000", false}};
    // The catalogue need not hold a timed offer without a value, so this row is added only when
    // one was found.
    if (!without_value.empty())
        rows.push_back({without_value, false});
    for (const Row &r : rows) {
        SCOPED_TRACE(r.id);
        const Dict &offer = offers::offer(s.game(), r.id);
        shop_packs::popup(s.host(), r.id);
        s.run.frames(2);
        ASSERT_TRUE(s.popup());
        EXPECT_EQ(s.popup()->find("WindowHelp") != nullptr, r.help);
        // A negative answer from seconds_left() means the offer has no clock. Zero still counts as
        // having one, so the pill is expected then too.
        EXPECT_EQ(s.popup()->find("OfferClockPill") != nullptr, offers::seconds_left(s.game(), offer) >= 0);
        s.host()._close_modal();
        s.run.frames(2);
    }
    // The loop takes its expectation from seconds_left(); this case fixes the answer by hand, so a
    // wrong seconds_left() cannot agree with a wrong popup.
    shop_packs::popup(s.host(), "topup_diamond_1000");
    s.run.frames(2);
    EXPECT_FALSE(s.popup()->find("OfferClockPill")) << "no period and no window: no clock";
}

TEST(OfferPopup, ThePouchAndThePassOpenTheirOwnWindowsAndUnknownOffersNothing) {
    Offers s;
    shop_packs::popup(s.host(), "funds_short");
    s.run.frames(2);
    ASSERT_TRUE(s.popup());
    EXPECT_TRUE(s.popup()->find("OfferReason")) << "the pouch window fills the popup";
    s.host()._close_modal();
    s.run.frames(2);

    // The pass opens its own window, so the popup's body must be absent while the pass window is
    // found in the tree.
    shop_packs::popup(s.host(), "promotion_pass_footman");
    s.run.frames(2);
    EXPECT_FALSE(s.popup());
    EXPECT_TRUE(s.run.find("PromotionPass"));
    s.host()._close_modal();
    s.run.frames(2);

    shop_packs::popup(s.host(), "no_such_offer");
    // A copy, so that erasing the trigger leaves the shared catalogue as it was. show_popup()
    // takes the offer itself, which lets the changed copy in without a lookup by id.
    Dict stage_without_region = offers::offer(s.game(), "stage_pack_20");
    stage_without_region.erase("trigger");
    shop_packs::show_popup(s.host(), stage_without_region);
    s.run.frames(2);
    EXPECT_FALSE(s.popup());
    // Nothing shown must also mean no empty overlay left over the screen.
    EXPECT_FALSE(s.host().overlay() && s.host().overlay()->is_visible_in_tree());
}

TEST(OfferPopup, OfferShowIsSentOncePerOfferInTenMinutes) {
    Offers s;
    test_support::LoggingTransport transport;
    test_support::AnalyticsScratch scratch;
    // Declared after the transport, the clock's owner and the scratch files it is given, so it is
    // destroyed before them.
    game_analytics::GameAnalytics node(&transport, s.clock, scratch.files.get());
    node.attach(s.game().analytics());
    // Reads the transport afresh on each call, so each check sees the total sent so far.
    auto shown = [&] { return transport.of("offer_show").size(); };
    shop_packs::popup(s.host(), "session_pack");
    shop_packs::popup(s.host(), "session_pack");
    s.run.frames(2);
    ASSERT_EQ(shown(), 1u);
    EXPECT_EQ(transport.of("offer_show")[0].at("offer_id"), Value("session_pack"));
    EXPECT_EQ(transport.of("offer_show")[0].at("offer_kind"), Value("special"));
    shop_packs::popup(s.host(), "away_pack");
    EXPECT_EQ(shown(), 2u) << "another offer is its own";
    // The first event went out at 0 s, so the call at 599 s is still silent and the one at 601 s
    // is sent. It also shows that a silent call does not restart the ten minutes: counted from 599
    // s, the call at 601 s would be silent too.
    s.clock.advance_seconds(599);
    shop_packs::popup(s.host(), "session_pack");
    EXPECT_EQ(shown(), 2u);
    s.clock.advance_seconds(2);
    shop_packs::popup(s.host(), "session_pack");
    EXPECT_EQ(shown(), 3u);
    shop_packs::popup(s.host(), "no_such_offer");
    EXPECT_EQ(shown(), 3u) << "nothing shown, nothing sent";
    // The game outlives this node, so it is taken off the game's analytics before it goes out of
    // scope.
    node.detach();
}

TEST(OfferPopup, ViewInShopLandsOnThePacksTabEvenFromTheShop) {
    Offers s;
    auto &atlas = dynamic_cast<AtlasMain &>(s.host());
    // The second pass starts on the shop page itself with another tab chosen. The page number does
    // not change there, so the link has to switch the tab and rebuild it even so.
    for (bool from_shop : {false, true}) {
        SCOPED_TRACE(from_shop);
        if (from_shop) {
            atlas.shop.tab = "keys";
            s.host()._navigate(7);
            s.run.frames(2);
        }
        // Taken before the tap, because opening the shop in the second pass may already have
        // played this cue.
        const int tab_cues = s.cues("ui_tab");
        shop_packs::popup(s.host(), "session_pack");
        s.run.frames(2);
        s.run.tap("OfferViewInShop");
        s.run.frames(2);
        EXPECT_FALSE(s.popup()) << "the popup closed";
        EXPECT_EQ(s.host().page_index(), 7);
        EXPECT_EQ(atlas.shop.tab, "packs");
        EXPECT_TRUE(s.run.find("PacksGrid")) << "the packs tab is built";
        EXPECT_GT(s.cues("ui_tab"), tab_cues) << "played as an arrival";
    }
    // The pouch window's link goes the same way.
    s.host()._navigate(0);
    shop_packs::popup(s.host(), "funds_short");
    s.run.frames(2);
    s.run.tap("OfferViewInShop");
    EXPECT_EQ(s.host().page_index(), 7);
}

TEST(ShortageEntries, OpenTheirOfferOnlyAtTheShortfallThatOpensIt) {
    Offers s;
    struct Row {
        std::string id;
        std::function<bool()> call;
    };
    // The calls are kept as functions because each row makes its call three times, at different
    // stages and states.
    const Row rows[] = {
        {"funds_short", [&] { return shop_packs::need_diamonds(s.host()); }},
        {"gear_short", [&] { return need_offers::open(s.host(), "gear_short"); }},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.id);
        // Both rows share one game, so the stage left at 10 by the first row is put back before
        // the second.
        s.stage(1);
        EXPECT_FALSE(r.call()) << "below its least stage the shortfall only counts";
        EXPECT_FALSE(s.popup());
        s.stage(10);
        EXPECT_TRUE(r.call());
        EXPECT_GT(offers::opened_at(s.game().state(), r.id), 0);
        EXPECT_TRUE(s.popup()) << "its popup shows at once";
        const List &queue = json::list(offers::view(s.game().state()), "queue");
        EXPECT_TRUE(std::none_of(queue.begin(), queue.end(), [&](const Value &v) {
            return v == Value(r.id);
        })) << "and it leaves the queue, so the HUD button will not show it again";
        s.host()._close_modal();
        s.run.frames(2);
        EXPECT_FALSE(r.call()) << "while it is open, further shortfalls answer false";
        EXPECT_FALSE(s.popup());
    }
    EXPECT_FALSE(need_offers::open(s.host(), "no_such_offer"));
}

TEST(ShortageEntries, AnswerFalseWithoutACharacter) {
    Offers s(false);
    // The order keeps game() from being called when the screen has none. Either no game or an
    // empty state counts as having no character.
    ASSERT_TRUE(!s.run.screen().game() || s.game().state().empty());
    EXPECT_FALSE(shop_packs::need_diamonds(s.host()));
    EXPECT_FALSE(need_offers::open(s.host(), "gear_short"));
}

TEST(OfferPopupShot, ThePricePlateIsDrawnOverTheFrame) {
    Offers s;
    shop_packs::popup_sample(s.host(), 4);
    // Past the entrance.
    s.run.frames(60);
    auto *buy = s.run.find<Button>("OfferBuy_session_pack");
    Control *frame = s.run.find("OfferFrame");
    ASSERT_TRUE(buy && frame);
    const Image shot = s.run.shot("offer_popup_four");
    ASSERT_GT(shot.width(), 0);
    // The shot may have another size than the layout, so each axis gets its own factor: a layout
    // 720 wide drawn 360 wide gives 0.5, and a plate at x 100 is looked for at x 50.
    const Vec2 scale{float(shot.width()) / s.host().size().x, float(shot.height()) / s.host().size().y};
    const Rect2 plate = buy->global_rect();
    const Rect2 on_shot(plate.position * scale, plate.size * scale);
    EXPECT_GE(shot_colours(shot, on_shot), 4u) << "the plate and its caption are drawn";
    // The plate is not the frame's fill: its middle differs from the frame just above it.
    const Color middle = shot.get_pixel(int(on_shot.position.x + on_shot.size.x * 0.15f),
                                        int(on_shot.position.y + on_shot.size.y * 0.5f));
    // Sampled in the same column as the plate's pixel, 12 pixels of the shot below the frame's top
    // edge; the 12 is added after scaling.
    const Color above = shot.get_pixel(int(on_shot.position.x + on_shot.size.x * 0.15f),
                                       int(frame->global_rect().position.y * scale.y + 12));
    // The differences of the three channels are added up, so a clear change in one channel is
    // enough.
    EXPECT_GT(std::abs(middle.r - above.r) + std::abs(middle.g - above.g) + std::abs(middle.b - above.b),
              0.08f);
}

TEST(ShortageEntries, AFailedSaveStillShowsTheOfferAndIsLoggedOnceAMinute) {
    Scratch data;
    RealFileSystem disk{data.str()};
    // Wraps the real file system, so files still reach the disk until a failure is set. Both are
    // declared before `run`, which keeps a pointer to the wrapper.
    FaultyFileSystem faulty{disk};
    ManualClock clock{1'700'000'000'000.0};
    GameRun run{data.str(), DRAVIK_PACK_DIR, &faulty, &clock};
    create(run);
    // With autosave off, the saves that meet the failure below are those made by opening an offer.
    run.game().set_auto_save_enabled(false);
    run.frames(2);
    // Past the first check, which passes over shortage offers already due.
    offers::check(run.game());
    run.game().state()["highest_stage"] = 10;
    // Set only after the character exists and the first check has run, so that the setup can save
    // normally. It fails the write of the temporary file that a save goes through.
    faulty.fail_on(FaultyFileSystem::Op::Write, std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    log_line::TestSink sink;
    auto failed_lines = [&] {
        int n = 0;
        for (const std::string &line : sink.lines())
            n += line.find("OFFER_SAVE") != std::string::npos;
        return n;
    };
    EXPECT_TRUE(shop_packs::need_diamonds(run.screen()));
    EXPECT_TRUE(run.find(shop_packs::POPUP_NAME)) << "the offer is open whatever the save did";
    EXPECT_EQ(failed_lines(), 1);
    // A different offer, with the clock not moved since the first, so the limit of one line a
    // minute is shared by the offers and not kept for each id.
    EXPECT_TRUE(need_offers::open(run.screen(), "gear_short"));
    EXPECT_EQ(failed_lines(), 1) << "a second failure within the minute is not logged again";
}
