// The call window with its reveal, the beast shop and scouting with its team picker.
#include "base/big_number.h"
#include "base/format.h"
#include "engine/containers.h"
#include "engine/timer.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game/server_time.h"
#include "screens/beasts/beasts_parts.h"
#include "screens/beasts/beasts_ui.h"
#include "shop/ad_service.h"
#include "ui/advert_summon_button.h"
#include "ui/ally_menu_kit.h"
#include "ui/dungeon_kit.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/summon_reveal.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>

namespace beasts_ui {

namespace {

namespace wk = window_kit;
namespace bp = beasts_parts;

// Three tiles and their gaps fit a phone's width.
constexpr float SHOP_TILE_W = 180;

// Rounds down also below zero, where a plain cast would round towards it: -0.5 becomes -1, in line
// with the day arithmetic in `left_of`.
int64_t now_of(const GameState &game) {
    return int64_t(std::floor(server_time::unix_now(game)));
}

// A beast row shows the beast it sells and a lure the beast it attracts. An item that matches none
// of the cases gives an empty path.
std::string item_icon(const beasts::Content &c, const beasts::ShopRow &row) {
    if (row.item == "beast")
        return icon_path(c, row.beast);
    for (const Lure &lure : LURES)
        if (row.item == lure.id)
            return icon_path(c, lure.beast);
    if (row.item == "whistles")
        return WHISTLE_ICON;
    if (row.item == "beast_tokens")
        return TOKEN_ICON;
    return beasts::is_wallet(row.item) ? fill("assets/presentation/companions/beasts/%s.png", {row.item})
                                       : "";
}

// An item without a name here is shown by its raw id, while a beast row whose beast is not in the
// content gives an empty name.
std::string item_name(const beasts::Content &c, const beasts::ShopRow &row) {
    if (row.item == "beast") {
        const beasts::Beast *b = c.beast(row.beast);
        return b ? b->name : "";
    }
    for (const Lure &lure : LURES)
        if (row.item == lure.id)
            return lure.name;
    const std::pair<const char *, const char *> names[] = {{"whistles", "Whistle"},
                                                           {"beast_tokens", "Beast Token"},
                                                           {"bubble_fruit", "Bubble Fruit"},
                                                           {"heart_fruit", "Heart Fruit"},
                                                           {"star_fruit", "Star Fruit"}};
    for (const auto &[id, name] : names)
        if (row.item == id)
            return name;
    return row.item;
}

// Purchases left this period, -1 when unlimited.
int64_t left_of(const Dict &state, const beasts::ShopRow &row, int64_t now) {
    // Callers compare the result with 0, so -1 counts as available.
    if (row.limit <= 0)
        return -1;
    // Whole days, rounded down on both sides of zero: 90000 gives day 1, -1 gives day -1 and
    // -86401 gives day -2. Plain division would put -1 into day 0.
    const int64_t day = now >= 0 ? now / 86400 : -((-now + 86399) / 86400);
    // Purchases are counted under the row's id and the key of its period. A period without an
    // entry reads as nothing bought, so the limit renews without old counts being erased.
    const int64_t bought = json::whole(json::rec(json::rec(state, beasts::KEY), "bought"),
                                       fill("%d:%s", {row.id, beasts::period_key(row.period, day)}));
    // The floor matters: with a limit of 3 and 4 bought, the bare difference of -1 would read as
    // unlimited.
    return std::max<int64_t>(0, row.limit - bought);
}

// Tells whether a tab deserves its red dot. The test against 0 lets unlimited free rows count too.
bool free_left(const beasts::Content &c, const Dict &state, int64_t now, int tab) {
    for (const beasts::ShopRow &row : c.shop)
        if (row.cost == 0 && shop_tab(row) == tab && left_of(state, row, now) != 0)
            return true;
    return false;
}

// Declared ahead because `reveal` offers repeat calls and `call` ends in `reveal`.
void call(ScreenHost &host, int64_t count, std::string_view lure);

// The reveal of a call's draws, repeating or going back to the call window.
void reveal(ScreenHost &host, const Dict &result) {
    GameState *game = bp::playing(host);
    if (!game)
        return;
    const beasts::Content &c = beasts::content(*game);
    std::vector<summon_reveal::Row> rows;
    for (const Value &v : json::list(result, "got")) {
        const Dict *d = v.if_object();
        if (!d)
            continue;
        summon_reveal::Row row;
        const beasts::Beast *b = c.beast(json::whole(*d, "index"));
        // A draw whose index matches no beast is shown as Beast Tokens with their amount.
        if (!b) {
            row.texture = TOKEN_ICON;
            row.name = fill("%s ×%d", {"Beast Token", json::whole(*d, "tokens")});
            row.rarity = "Common";
        } else {
            row.texture = icon_path(c, b->index);
            row.name = b->name;
            // Grade 2 and above is Legendary and the rest Rare; "Common" is left to the token
            // draws.
            row.rarity = b->grade >= 2 ? "Legendary" : "Rare";
            // A beast that is not new shows the tokens it gave in the corner.
            if (!json::flag(*d, "new"))
                row.corner = fill("+%d", {json::whole(*d, "tokens")});
        }
        rows.push_back(std::move(row));
    }
    summon_reveal::Options options;
    options.named = true;
    options.skip = true;
    ScreenHost *h = &host;
    // Read after the call has been made, so the repeat buttons are judged by what is left in the
    // wallet.
    const int64_t whistles = beasts::wallet(game->state(), "whistles");
    for (const int64_t n : {int64_t(1), int64_t(10)}) {
        summon_reveal::RepeatEntry entry;
        entry.count = int(n);
        // If one call costs 5 whistles, the ×10 entry shows 50 and is disabled with 49 left.
        entry.cost = fill("%d", {n * c.config.call_whistles});
        entry.icon = WHISTLE_ICON;
        entry.disabled = whistles < n * c.config.call_whistles;
        entry.call = [h, n] { call(*h, n, ""); };
        options.repeat.push_back(std::move(entry));
    }
    options.on_confirm = [h] { call_window(*h); };
    summon_reveal::open(host, rows, options);
}

// Makes the draw and shows it. A refusal goes through `bp::answer` with the call window as the way
// back; a success has the reveal as its answer.
void call(ScreenHost &host, int64_t count, std::string_view lure) {
    GameState *game = bp::playing(host);
    if (!game)
        return;
    // `lure` is a view, used only during this call, so the caller's string has to live no longer
    // than that.
    const Dict result = beasts::summon(*game, count, lure);
    if (!json::flag(result, "ok")) {
        bp::answer(host, result, [&host] { call_window(host); });
        return;
    }
    host.feedback().play_ui_cue("reward");
    host.session()._update_hud();
    reveal(host, result);
}

// The purchase runs while the arguments are evaluated, so it is finished before the answer is
// shown. The shop is then built again with the new wallet and the new remaining counts.
void buy(ScreenHost &host, int64_t id) {
    if (GameState *game = bp::playing(host))
        bp::answer(
            host, beasts::buy(*game, id), [&host] { shop(host); }, "reward");
}

// Rebuilds the open window once a second while it is the one open, so a countdown reads the server
// clock afresh.
void tick_each_second(ScreenHost &host, Control &window, std::function<void()> rebuild) {
    // A repeating timer. As a child of the window it goes when the window goes, and a rebuilt
    // window brings its own.
    auto timer = std::make_unique<Timer>("BeastClock", 1.0, false);
    timer->set_autostart(true);
    NodeRef host_ref(&host);
    NodeRef window_ref(&window);
    timer->timeout.connect([host_ref, window_ref, rebuild] {
        auto *h = host_ref.as<ScreenHost>();
        // Does nothing when the host or the window is gone, or when another window is on top; a
        // rebuild would otherwise push that one aside.
        if (!h || !window_ref.get() || h->modals().modal_box() != window_ref.get())
            return;
        // Deferred because the rebuild may replace the window that owns this timer, which must not
        // happen while its own signal is running.
        if (Tree *tree = h->tree())
            tree->defer(h, [rebuild] { rebuild(); });
    });
    window.add_child(std::move(timer));
}

} // namespace

void call_window(ScreenHost &host) {
    const auto [game, box] = bp::from_lair(host, "CALL", CALL_NAME);
    // No box means the window could not be opened. `game` is used without a test below, so a box
    // must come with a game.
    if (!box)
        return;
    ScreenHost *h = &host;
    const beasts::Content &c = beasts::content(*game);
    const Dict &state = game->state();
    const int64_t whistles = beasts::wallet(state, "whistles");
    wk::header_wallet(host, wk::Icon(WHISTLE_ICON), double(whistles), "Whistle", "BeastWhistles");
    wk::header_wallet(host, wk::Icon(TOKEN_ICON), double(beasts::wallet(state, "beast_tokens")),
                      "Beast Token", "BeastTokens");
    wk::lead_art(*box, wk::Icon(icon_path(c, 1)), 200, "BeastCallArt");
    auto *calls = box->make_child<HBoxContainer>("BeastCalls");
    calls->set_alignment(BoxAlign::Center);
    calls->add_theme_constant_override("separation", 16);
    for (const int64_t n : {int64_t(1), int64_t(10)}) {
        // The price grows evenly with the count, so ten calls carry no discount. The button is
        // enabled only if the wallet covers all of it.
        const int64_t price = n * c.config.call_whistles;
        calls->add_child(wk::price_button(
            host, fill("Call ×%d", {n}), wk::Icon(WHISTLE_ICON), fill("%d", {price}),
            [h, n] { call(*h, n, ""); }, whistles >= price, fill("BeastCall_%d", {n})));
    }
    // Looks through the lures first, so that a player who holds none gets no "Lures" header above
    // an empty grid.
    bool any = false;
    for (const Lure &lure : LURES)
        any = any || beasts::wallet(state, lure.id) > 0;
    if (!any)
        return;
    wk::section_header(*box, "Lures");
    auto *lures = bp::grid(*box, "BeastLures", 2, 12);
    for (const Lure &lure : LURES) {
        const int64_t held = beasts::wallet(state, lure.id);
        if (held <= 0)
            continue;
        // An owned copy for the callback, since `call` takes only a view of the id.
        const std::string id(lure.id);
        // The number is the stock held and not a price: "×3" means three are left, and a press
        // makes one call. It is always enabled, as lures with none held were skipped above.
        lures->add_child(wk::price_button(
            host, lure.name, wk::Icon(icon_path(c, lure.beast)), fill("×%d", {held}),
            [h, id] { call(*h, 1, id); }, true, "BeastLure_" + id));
    }
}

void shop(ScreenHost &host) {
    const auto [game, box] = bp::from_lair(host, "BEAST SHOP", SHOP_NAME, false);
    if (!box)
        return;
    ScreenHost *h = &host;
    const beasts::Content &c = beasts::content(*game);
    const Dict &state = game->state();
    const int64_t now = now_of(*game);
    wk::header_wallet(host, wk::Icon(DIAMOND_ICON),
                      double(json::whole(json::rec(state, "wallets"), "diamond")), "Diamonds",
                      "BeastDiamonds");
    wk::header_wallet(host, wk::Icon(TOKEN_ICON), double(beasts::wallet(state, "beast_tokens")),
                      "Beast Token", "BeastTokens");
    // The tab is kept on the host, so it survives the rebuild after a purchase. The clamp keeps it
    // a valid index: a stored 7 opens tab 3.
    const int tab = std::clamp(int(json::whole(host.meta(), SHOP_TAB_META)), 0, 3);
    std::vector<std::string> labels(std::begin(SHOP_TABS), std::end(SHOP_TABS));
    std::vector<bool> dots;
    // Worked out for all four tabs, not just the open one, so a free item elsewhere can be
    // noticed.
    for (int t = 0; t < 4; ++t)
        dots.push_back(free_left(c, state, now, t));
    // Flat tabs share the width, so four of them fit a phone's.
    const std::vector<std::string> names{"ShopDaily", "ShopWeekly", "ShopMonthly", "ShopTokens"};
    HBoxContainer *tabs = ally_menu_kit::text_tabs(
        *box, labels, tab,
        [h](int t) {
            // The choice is stored first, because the rebuilt window reads it back from there.
            h->set_meta(SHOP_TAB_META, Value(int64_t(t)));
            shop(*h);
        },
        names);
    for (int t = 0; t < 4; ++t)
        if (auto *b = dynamic_cast<Button *>(tabs->find(names[size_t(t)]))) {
            b->add_theme_font_size_override("font_size", ui_kit::FONT_SMALL);
            if (dots[size_t(t)])
                dungeon_kit::red_dot(*b);
        }
    auto *grid = bp::grid(*box, "BeastShopTiles", 3, 10);
    // The window keeps the height of its fullest tab, so switching tabs never moves it.
    size_t fullest = 0;
    // Counts the rows of each tab, including the ones not shown, for the height set at the end.
    for (int t = 0; t < 4; ++t)
        fullest = std::max<size_t>(
            fullest, size_t(std::count_if(c.shop.begin(), c.shop.end(),
                                          [t](const beasts::ShopRow &r) { return shop_tab(r) == t; })));
    for (const beasts::ShopRow &row : c.shop) {
        if (shop_tab(row) != tab)
            continue;
        const int64_t left = left_of(state, row, now);
        // Only 0 means sold out; an unlimited row has -1 here and stays on sale.
        const bool sold = left == 0;
        auto *tile = grid->make_child<VBoxContainer>(fill("ShopItem_%d", {row.id}));
        tile->add_theme_constant_override("separation", 4);
        // A beast row is always marked ×1, whatever its amount says.
        auto art = wk::icon_tile(host, wk::Icon(item_icon(c, row)), sold ? wk::ROW_DONE_EDGE : wk::TILE_RIM,
                                 120, fill("×%d", {row.item == "beast" ? int64_t(1) : row.amount}));
        art->tooltip = item_name(c, row);
        if (sold)
            art->set_modulate(Color(0.5f, 0.5f, 0.5f, 1));
        tile->add_child(std::move(art));
        // An unlimited row still gets its label, just without text, so its button has the same
        // parts above it as on the other tiles.
        auto limit = ui_kit::label(host, row.limit > 0 ? fill("%d/%d", {left, row.limit}) : std::string(),
                                   ui_kit::FONT_SMALL, ui_kit::MUTED);
        limit->set_name("ShopLeft");
        limit->set_horizontal_alignment(TextAlign::Center);
        tile->add_child(std::move(limit));
        // Copied because the callbacks run later, when `row`, a reference into the content, should
        // not be relied on.
        const int64_t id = row.id;
        std::unique_ptr<Button> button;
        if (row.cost == 0) {
            button = wk::price_button(
                host, "WATCH", wk::Icon(advert_summon_button::AD_BADGE), "",
                [h, id] {
                    // The advert ends some time after the press, so the host is held by a
                    // reference that can be tested. The item is bought only in this callback, not
                    // on the press.
                    NodeRef ref(h);
                    ad_service::show_at(h->adverts(), SHOP_PLACEMENT, [ref, id] {
                        if (auto *hh = ref.as<ScreenHost>())
                            buy(*hh, id);
                    });
                },
                !sold, "ShopBuy", sold, SHOP_TILE_W);
        } else {
            // Diamonds lie in the state's "wallets" record, while the other currencies are read
            // through `beasts::wallet`.
            const bool diamonds = row.pay == "diamond";
            const int64_t held = diamonds ? json::whole(json::rec(state, "wallets"), "diamond")
                                          : beasts::wallet(state, row.pay);
            // Pressable only with stock left and enough in the wallet: a cost of 300 with 299 held
            // gives a disabled button that is not marked as sold.
            button = wk::price_button(
                host, "", wk::Icon(diamonds ? DIAMOND_ICON : TOKEN_ICON),
                BigNumber::short_text(double(row.cost)), [h, id] { buy(*h, id); }, !sold && held >= row.cost,
                "ShopBuy", sold, SHOP_TILE_W);
        }
        Button &placed = *tile->add(std::move(button));
        // The same condition as in `free_left`, so a dot on the tab always has a tile with a dot
        // behind it.
        if (row.cost == 0 && !sold)
            dungeon_kit::red_dot(placed);
    }
    // Rounds up to full rows of three: 7 items make 3 rows and a height of 930, and an empty shop
    // gives 180. The result is then limited by the room on the host.
    const float rows_high = float((fullest + 2) / 3) * 250.0f + 180.0f;
    wk::lock_size(host, std::min(rows_high, wk::room(host) + 200.0f));
}

void scouting(ScreenHost &host) {
    const auto [game, box] = bp::from_lair(host, "SCOUTING", SCOUTING_NAME, false);
    if (!box)
        return;
    ScreenHost *h = &host;
    const beasts::Content &c = beasts::content(*game);
    const Dict &state = game->state();
    const int64_t now = now_of(*game);
    // Offers and runs are taken at the same `now`, so a card cannot mix two days if the clock
    // turns between the reads.
    const std::vector<int64_t> offers = beasts::scout_offers(c, state, now);
    const Dict runs = beasts::scout_runs(c, state, now);
    for (size_t slot = 0; slot < offers.size(); ++slot) {
        const beasts::Scout *s = c.scout(offers[slot]);
        // An unknown scout is left out, but the cards after it keep their own slot numbers, which
        // the send and claim calls depend on.
        if (!s)
            continue;
        // Runs are keyed by the slot number written as text, so the first card looks up "0". A
        // missing entry becomes an empty record, which means nobody was sent.
        const Value *found = runs.if_contains(std::to_string(slot));
        const Dict run = found && found->is_object() ? found->get_object() : Dict{};
        const bool done = !run.empty() && beasts::scout_done(run);
        const bool running = !run.empty() && !done;
        // An empty run offers "Send", a running one counts down, a due one offers "Collect" and a
        // done one shows a check. The end itself is already due: with `until` at 1000, the card
        // turns at 1000.
        const bool due = running && json::whole(run, "until") <= now;
        auto panel = wk::row_card(due ? "ready" : done ? "done" : "");
        panel->set_name(fill("ScoutCard_%d", {int64_t(slot)}));
        auto *column = panel->make_child<VBoxContainer>("ScoutColumn");
        column->set_mouse_filter(MouseFilter::Ignore);
        auto *icons = column->make_child<HBoxContainer>("ScoutBeasts");
        icons->add_theme_constant_override("separation", 6);
        // Shows no more than five beasts, even if the scout accepts more; the picker lists all
        // that are owned.
        for (size_t i = 0; i < std::min<size_t>(5, s->beasts.size()); ++i) {
            const int64_t index = s->beasts[i];
            const bool bonus = std::find(s->bonus.begin(), s->bonus.end(), index) != s->bonus.end();
            auto tile =
                wk::icon_tile(host, wk::Icon(icon_path(c, index)), bonus ? ui_kit::GOLD : wk::TILE_RIM, 72);
            // Beasts not owned are dimmed, as they cannot be sent.
            if (beasts::owned(state, index).empty())
                tile->set_modulate(Color(0.45f, 0.45f, 0.45f, 1));
            icons->add_child(std::move(tile));
        }
        auto *chips = column->make_child<HBoxContainer>("ScoutChips");
        chips->add_theme_constant_override("separation", 8);
        const auto chip = [&](const std::string &text, const std::string &tip, const char *name) {
            auto made = dungeon_kit::info_chip(host, "", text, ui_kit::BONE, tip);
            made->set_name(name);
            chips->add_child(std::move(made));
        };
        chip(fill("×%d", {s->count}), "Beasts to send", "ScoutCount");
        // Whole hours, rounded down: 14400 seconds shows "4h" and 5400 shows "1h".
        chip(fill("%dh", {s->seconds / 3600}), "Expedition time", "ScoutHours");
        // A running expedition shows the amount stored with its run, which may differ from the one
        // on offer.
        chip(fill("+%d", {running ? json::whole(run, "fruit") : s->fruit}), "Bubble Fruit reward",
             "ScoutFruit");
        const int64_t at = int64_t(slot);
        if (done) {
            auto mark = wk::glyph(wk::Glyph::Check, 40, ui_kit::GREEN);
            mark->set_name("ScoutDone");
            mark->tooltip = "Come back tomorrow.";
            chips->add_child(std::move(mark));
        } else if (!running) {
            chips
                ->add(widgets::small_button(host.kit(), "Send",
                                            [h, at] {
                                                // Empties the stored team first, so a selection left
                                                // over from another slot does not turn up in this
                                                // one.
                                                h->set_meta(TEAM_META, Value(List{}));
                                                team_picker(*h, at);
                                            }))
                ->set_name("ScoutSend");
        } else if (!due) {
            // Just a display: it is disabled and its action is empty. The time left is above 0
            // here, because a due run takes the next branch.
            Button *wait = chips->add(widgets::small_button(
                host.kit(), countdown(json::whole(run, "until") - now), [] {}, false, 140));
            wait->set_name("ScoutLeft");
            wait->set_disabled(true);
        } else {
            Button *collect = chips->add(widgets::small_button(host.kit(), "Collect", [h, at] {
                // The game is looked up on the press and not captured, because the card may have
                // been open for a while.
                if (GameState *g = bp::playing(*h))
                    bp::answer(
                        *h, beasts::scout_claim(*g, at), [h] { scouting(*h); }, "reward");
            }));
            collect->set_name("ScoutCollect");
            dungeon_kit::red_dot(*collect);
        }
        box->add_child(std::move(panel));
    }
    // Rebuilding each second also turns a countdown into "Collect" without any input.
    tick_each_second(host, *box, [h] { scouting(*h); });
}

void team_picker(ScreenHost &host, int64_t slot) {
    GameState *game = bp::playing(host);
    const beasts::Content *cp = game ? &beasts::content(*game) : nullptr;
    const int64_t now = game ? now_of(*game) : 0;
    // Each step copes with the one before it failing: no game gives no offers, so no scout is
    // found and the function returns. Past that test `game` and `cp` are known to be set.
    const std::vector<int64_t> offers =
        cp ? beasts::scout_offers(*cp, game->state(), now) : std::vector<int64_t>{};
    // The slot comes from an earlier window and the offers may have changed since, so it is
    // checked against the current list.
    const beasts::Scout *s =
        slot >= 0 && slot < int64_t(offers.size()) ? cp->scout(offers[size_t(slot)]) : nullptr;
    if (!s)
        return;
    const beasts::Content &c = *cp;
    VBoxContainer *box = bp::open(host, fill("SEND %d BEASTS", {s->count}), PICKER_NAME, false);
    if (!box)
        return;
    ScreenHost *h = &host;
    // Back leads to the scouting list that this picker was opened from.
    host.modals().set_modal_back([h] { scouting(*h); });
    const Dict &state = game->state();
    // The selection is kept on the host because each tap rebuilds the whole window, and local
    // state would be lost.
    std::vector<int64_t> team;
    for (const Value &v : json::list(host.meta(), TEAM_META))
        team.push_back(json::whole(v));
    std::vector<int64_t> mine;
    // Offers only beasts of this scout that the player owns, in the scout's order.
    for (const int64_t index : s->beasts)
        if (!beasts::owned(state, index).empty())
            mine.push_back(index);
    if (mine.empty()) {
        box->add_child(wk::_row_label(host, "Not yet tamed. Call or scout to find it.", ui_kit::FONT_BODY,
                                      ui_kit::MUTED));
    } else {
        auto *grid = bp::grid(*box, "TeamCards", GRID_COLUMNS, 8);
        const int64_t count = s->count;
        for (const int64_t index : mine) {
            const bool picked = std::find(team.begin(), team.end(), index) != team.end();
            grid->add_child(bp::card(
                host, c, state, index, picked,
                [h, slot, index, count] {
                    // Toggles on a copy and stores it back. With a count of 3 and 1 and 4 picked,
                    // tapping 4 leaves 1, and tapping 2 gives 1, 4, 2. Once three are picked,
                    // tapping another changes nothing until one is removed.
                    List next = json::list(h->meta(), TEAM_META);
                    const auto at = std::find_if(next.begin(), next.end(),
                                                 [index](const Value &v) { return json::whole(v) == index; });
                    if (at != next.end())
                        next.erase(at);
                    else if (int64_t(next.size()) < count)
                        next.emplace_back(index);
                    h->set_meta(TEAM_META, Value(std::move(next)));
                    team_picker(*h, slot);
                },
                fill("TeamCard_%d", {index})));
        }
    }
    // The callback holds the team as it was when the window was drawn. That stays correct because
    // every change draws the picker again. The button is disabled unless exactly the required
    // number is picked.
    wk::footer_button(
        host, box, "Send",
        [h, slot, team] {
            GameState *g = bp::playing(*h);
            if (!g)
                return;
            const Dict result = beasts::scout_start(*g, slot, team);
            // Cleared only on success, so after a refusal the picker opens again with the same
            // beasts chosen.
            if (json::flag(result, "ok"))
                h->set_meta(TEAM_META, Value(List{}));
            // The outcome is copied as a plain flag, since `result` is local and may be gone when
            // the answer is dismissed.
            bp::answer(*h, result, [h, slot, ok = json::flag(result, "ok")] {
                if (ok)
                    scouting(*h);
                else
                    team_picker(*h, slot);
            });
        },
        true, "TeamSend", int64_t(team.size()) != s->count);
}

} // namespace beasts_ui
