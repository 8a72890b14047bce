// The Wares tab: the day's advert goods, the top-up packs, the restock note, then one list of rows
// for the advert chests, the play chests and the portrait frames. Every count is read when the tab
// is built; a claim or a purchase rebuilds the page.

#include "base/big_number.h"
#include "base/format.h"
#include "cloud/reset_clock.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "growth/portrait_frames.h"
#include "presentation/hero_portrait.h"
#include "presentation/portrait_frames_view.h"
#include "rewards/playtime_gifts.h"
#include "screens/shop/shop_cards.h"
#include "screens/shop/shop_packs.h"
#include "shell/pages/shop_page.h"
#include "shell/pages/shop_page_parts.h"
#include "shop/ad_bonus.h"
#include "shop/ad_service.h"
#include "shop/dungeon_keys.h"
#include "shop/offers.h"
#include "shop/shop_goods.h"
#include "ui/claim_reveal.h"
#include "ui/flow_chrome_kit.h"
#include "ui/host_modals.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>

namespace shop_page {

namespace {

// _goods lays the tab out from top to bottom, and the two kinds of chest and the frames all pass
// through one row builder by way of RowSpec. The buttons built here hold the host and an id or a
// milestone, never the game, which is looked up again at the tap. An advert good ends in
// claim_good, a chest in after_claim and a frame in _frame_confirm, and each of these asks for a
// new page so that counts, marks and buttons are read afresh.
constexpr std::string_view HOLLOW_JADE = "assets/presentation/icons/hollow_jade.png";
constexpr std::string_view ASH_CANDLE = "assets/presentation/icons/ash_candle_v01.png";
constexpr std::string_view AD_CHEST = "assets/presentation/icons/offers/chest_day.png";
constexpr std::string_view PLAY_CHEST = "assets/presentation/icons/offers/chest_timed.png";
constexpr std::string_view RESTOCK =
    "Ad rewards restock every day at %s. Top-ups have no limit; each one also brings Ember Keys.";
constexpr std::string_view NO_MORE = "No more today.";
constexpr std::string_view ALREADY = "Already opened today.";
constexpr std::string_view MORE_ADS = "Watch more ads first.";
constexpr float GOODS_W = 208, GOODS_H = 108;
// Three cards to a line with gaps of 17 make the grid 622 wide, so a change here has to be weighed
// against the page's width.
constexpr float TOPUP_W = 196, TOPUP_H = 250;
constexpr float ROW_BUTTON_W = 184, ROW_BUTTON_H = 56;
constexpr float GREY = 0.55f;
constexpr int PILLS_A_LINE = 2;
constexpr Color PARCHMENT = Color::bytes(0xe8, 0xd8, 0xb0);
constexpr Color RIBBON = Color::bytes(0xe0, 0x6a, 0x1e);
constexpr Color LIGHT_GOLD = Color::bytes(0xff, 0xe0, 0x8a);

// Diamonds and jade are known by id, the keys by having a colour. Whatever is left gets the
// candle, so a new good without a colour needs a case of its own here.
std::string goods_icon(const shop_goods::Good &good) {
    if (good.id == "diamond")
        return std::string(DIAMOND_ICON);
    if (good.id == "jade")
        return std::string(HOLLOW_JADE);
    if (!good.colour.empty())
        return dungeon_keys::icon(good.colour);
    return std::string(ASH_CANDLE);
}

// Runs once the advert service has called back. Success and refusal are treated alike: the message
// is shown, and the page is built again so the card's count is current.
void claim_good(ScreenHost &host, const std::string &id) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const Dict r = shop_goods::claim(*game, id);
    host.feedback()._toast_message(json::text(r, "message"));
    host.session()._update_hud();
    rebuild(host);
}

// One card of the advert strip: picture and title above, the advert button with the day's count
// below.
void _ad_card(ScreenHost &host, GameState &game, Control &strip, const shop_goods::Good &good, bool ad_free) {
    const int64_t used = shop_goods::used(game.state(), good.id, shop_goods::today(game));
    const int64_t daily = shop_goods::daily(good.id);
    // With a daily limit of 3, a count of 2 leaves the button lit with "2/3"; at 3 the picture
    // turns grey, the button is disabled and a tap says that there is no more today.
    const bool open = used < daily;
    auto *card = strip.make_child<PanelContainer>("ShopGoods_" + std::string(good.id));
    card->add_theme_stylebox_override("panel", flow_chrome_kit::row_box(false, 0));
    card->set_custom_minimum_size({GOODS_W, GOODS_H});
    // Lets a drag that begins on a card go on to the scroll container around the strip.
    card->set_mouse_filter(MouseFilter::Pass);
    auto *col = card->make_child<VBoxContainer>("ShopGoodsInner");
    col->add_theme_constant_override("separation", 2);
    auto *top = col->make_child<HBoxContainer>("ShopGoodsTop");
    top->add_theme_constant_override("separation", 6);
    const std::string title = fill("%d %s", {good.amount, std::string(good.label)});
    if (auto icon = _icon(host, goods_icon(good), 33)) {
        icon->set_name("ShopGoodsIcon");
        if (!open)
            icon->set_modulate(Color(GREY, GREY, GREY, 1));
        top->add(std::move(icon));
    }
    auto label = ui_kit::label(host, title, 18, ui_kit::BONE, 0);
    label->set_name("ShopGoodsTitle");
    label->set_auto_translate(AutoTranslate::Off);
    label->set_h_size_flags(EXPAND_FILL);
    Label *shown = top->add(std::move(label));
    ui_kit::fit_plate_text(*shown, title, 141, 18, 18, 16, 46);
    ScreenHost *h = &host;
    const std::string id(good.id);
    auto button = _plain_button(
        host, "ShopGoodsAd_" + id,
        [h, id] {
            // The outer callback runs at the tap, when the host is still there; the inner one runs
            // when the advert is over, so it keeps only the handle and the id and asks for the
            // host again. If that is gone, nothing is claimed.
            ad_service::show_at(h->adverts(), "shop_goods", [alive = h->adverts().advert_handle(), id] {
                if (auto *host = dynamic_cast<ScreenHost *>(ad_service::host_of(alive)))
                    claim_good(*host, id);
            });
        },
        open ? "ember" : "iron", 48);
    button->set_custom_minimum_size({180, 48});
    button->set_h_size_flags(SizeFlags{Place::Center, false});
    button->tooltip = fill("Watch an ad: +%d %s", {good.amount, std::string(good.label)});
    button->set_disabled(!open);
    if (!open)
        set_blocked(*button, std::string(NO_MORE));
    auto face = std::make_unique<HBoxContainer>("ShopGoodsAdFace");
    face->add_theme_constant_override("separation", 4);
    if (!ad_free)
        if (auto badge = _icon(host, AD_BADGE, 24))
            face->add(std::move(badge));
    // Only the wording and the badge differ for an ad-free player; the tap still goes through the
    // advert service, which pays at once.
    auto caption = _text(host, ad_free ? "Claim" : "Watch ad", 20, open ? WHITE : BLOCKED_TEXT);
    caption->set_name("ShopGoodsAdCaption");
    face->add(std::move(caption));
    auto count = _text(host, fill("%d/%d", {used, daily}), 16, open ? PARCHMENT : ui_kit::MUTED);
    count->set_name("ShopGoodsAdCount");
    count->set_auto_translate(AutoTranslate::Off);
    face->add(std::move(count));
    Button *placed = col->add(std::move(button));
    _inside(*placed, std::move(face));
    if (open)
        ui_kit::red_dot(*placed);
}

// One card for each top-up offer in the shop list, in the list's order. An id that the catalogue
// does not know is left out.
void _topup_cards(ScreenHost &host, GameState &game, Control &grid) {
    for (const std::string &id : offers::shop_list(game, {"topup"})) {
        const Dict *offer = offers::catalogue(game).find(id);
        if (!offer)
            continue;
        const List &rewards = json::list(*offer, "rewards");
        // The first reward alone gives the card its figure, name and colour. An empty list, or a
        // first entry that is not an object, is replaced by an empty reward so that the reads
        // below still work.
        const Dict reward = !rewards.empty() && rewards[0].is_object() ? rewards[0].get_object() : Dict{};
        const int64_t amount = json::whole(reward, "amount");
        // An offer that still has a first purchase bonus gets the ribbon and the sticker further
        // down.
        const bool first = !offers::first_bonus(game.state(), *offer).empty();
        auto *card = grid.make_child<PanelContainer>("ShopTopup_" + id);
        card->add_theme_stylebox_override("panel", flow_chrome_kit::row_box(false, 0));
        card->set_custom_minimum_size({TOPUP_W, TOPUP_H});
        // Cuts off whatever reaches past the fixed card size, so it cannot be drawn over a
        // neighbour.
        card->set_clip_contents(true);
        card->tooltip = fill("%s %s", {shop_packs::thousands(amount), offers::reward_name(reward)});
        auto *col = card->make_child<VBoxContainer>("ShopTopupInner");
        col->set_alignment(BoxAlign::Center);
        col->add_theme_constant_override("separation", 4);
        auto figure = _text(host, shop_packs::thousands(amount), 24, LIGHT_GOLD);
        figure->set_name("ShopTopupAmount");
        figure->set_auto_translate(AutoTranslate::Off);
        figure->set_horizontal_alignment(TextAlign::Center);
        col->add(std::move(figure));
        auto name = _text(host, offers::reward_name(reward), 18, ui_kit::BONE);
        name->set_horizontal_alignment(TextAlign::Center);
        Label *shown = col->add(std::move(name));
        ui_kit::_fit_now(*shown, shown->text(), 150, 18, 14);
        // Picks the light behind the chest: blue for diamonds, green for any other reward.
        const bool diamonds = json::text(reward, "type") == "diamond";
        auto stage = shop_packs::_chest_stage(host, offers::topup_icon(&game, *offer),
                                              diamonds ? Color(0.4f, 0.6f, 1, 1) : Color(0.4f, 1, 0.5f, 1),
                                              80, "ShopGoodsIcon", false);
        // Kept because the sticker is laid on the picture later, after the column has taken
        // ownership of it.
        Control *art = col->add(std::move(stage));
        if (auto keys = shop_packs::key_line(host, *offer))
            col->add(std::move(keys));
        auto price = shop_packs::price_button(host, *offer, 169, 48);
        price->set_h_size_flags(SizeFlags{Place::Center, false});
        // On the page a disabled price explains itself when tapped, as in a window.
        if (price->disabled() && !price->tooltip.empty())
            set_blocked(*price, price->tooltip);
        col->add(std::move(price));
        if (first) {
            auto ribbon = std::make_unique<PanelContainer>("ShopTopupFirst");
            ribbon->add_theme_stylebox_override("panel", ui_kit::edged(RIBBON, ui_kit::GOLD, 2, 0));
            ribbon->set_mouse_filter(MouseFilter::Ignore);
            auto word = _text(host, "FIRST BUY", 16, Color::bytes(0xff, 0xf3, 0xd8));
            word->set_horizontal_alignment(TextAlign::Center);
            ribbon->add(std::move(word));
            col->add(std::move(ribbon));
            // The ribbon joins the column last and is then moved to the front, above the figure.
            // It is found by name, so this text must match the name given when it was made.
            col->move_child(col->find_child("ShopTopupFirst"), 0);
            auto sticker = _text(host, "×2", 22, LIGHT_GOLD);
            sticker->set_name("ShopTopupX2");
            sticker->set_custom_minimum_size({44, 44});
            // Both anchors sit on the picture's upper right corner, and the offsets reach 44 to
            // the left and 44 down, which keeps the sticker inside the picture.
            sticker->set_anchors({1, 0, 1, 0});
            sticker->set_offsets({-44, 0, 0, 44});
            art->add(std::move(sticker));
        }
    }
}

// What a row of the list needs, filled in by the chest and frame builders. It owns its widgets, so
// it can only be moved, and _goods_row uses it up.
struct RowSpec {
    std::string name;
    // Falls back to the title when empty. The chests give a tip and no title, the frames a title
    // and no tip.
    std::string tip;
    std::string title;
    std::string icon;
    // When set, it is shown in place of the tile made from icon, and icon is not read.
    std::unique_ptr<Control> icon_node;
    // Greys the tile made from icon; an icon_node is shown as it was handed in.
    bool done = false;
    // Reward objects with a type and an amount; entries of another kind are skipped.
    List pills;
    // An empty text leaves the count column out of the row.
    std::string count;
    // Must be set, because the row builder uses it without a check.
    std::unique_ptr<Button> button;
};

// Takes the spec by value because it moves the icon and the button out of it into the row. The
// returned row belongs to the list.
HBoxContainer *_goods_row(ScreenHost &host, VBoxContainer &list, RowSpec spec) {
    // A rule goes before each row except the very first. Ad chests, play chests and frames share
    // one list, so the lines also fall between the groups.
    if (!list.children().empty()) {
        auto *rule = list.make_child<ColorRect>("ShopGoodsRule");
        rule->set_color(flow_chrome_kit::ROW_BORDER.with_alpha(0.55f));
        rule->set_custom_minimum_size({0, 2});
    }
    auto *row = list.make_child<HBoxContainer>(spec.name);
    row->set_custom_minimum_size({0, 72});
    row->add_theme_constant_override("separation", 12);
    // Set before the icon is built, since the tile's own tip below takes its text from here.
    row->tooltip = spec.tip.empty() ? spec.title : spec.tip;
    row->make_child<Control>("ShopGoodsLead")->set_custom_minimum_size({6, 0});
    if (spec.icon_node) {
        spec.icon_node->set_name("ShopGoodsIcon");
        spec.icon_node->set_v_size_flags(SizeFlags{Place::Center, false});
        row->add(std::move(spec.icon_node));
    } else {
        auto tile = window_kit::icon_tile(host, window_kit::Icon(spec.icon), window_kit::TILE_RIM, 52);
        tile->set_name("ShopGoodsIcon");
        tile->set_v_size_flags(SizeFlags{Place::Center, false});
        if (spec.done)
            tile->set_modulate(Color(GREY, GREY, GREY, 1));
        Control *placed = row->add(std::move(tile));
        window_kit::tip(*placed, window_kit::Icon(spec.icon), row->tooltip);
    }
    auto *words = row->make_child<VBoxContainer>("ShopGoodsWords");
    words->set_h_size_flags(EXPAND_FILL);
    words->set_alignment(BoxAlign::Center);
    if (!spec.title.empty()) {
        auto title = ui_kit::label(host, spec.title, 22, ui_kit::BONE, 0);
        title->set_name("ShopGoodsTitle");
        title->set_auto_translate(AutoTranslate::Off);
        title->set_overrun(TextOverrun::Ellipsis);
        words->add(std::move(title));
    }
    if (!spec.pills.empty()) {
        // Pills wrap two to a line, so a chest of three rewards stays inside a phone's width.
        auto *pills = words->make_child<VBoxContainer>("ShopGoodsPills");
        pills->add_theme_constant_override("separation", 2);
        HBoxContainer *line = nullptr;
        for (const Value &v : spec.pills) {
            if (!v.is_object())
                continue;
            // A new line starts for the first pill and whenever the current one holds two, so
            // three rewards give a line of two and a line of one. Entries that are not objects are
            // passed over before this, so they neither take a place nor open an empty line.
            if (!line || line->child_count() == PILLS_A_LINE) {
                line = pills->make_child<HBoxContainer>("ShopGoodsPillLine");
                line->add_theme_constant_override("separation", 10);
            }
            const Dict &reward = v.get_object();
            line->add(shop_cards::pill(host, offers::reward_icon(host.session().game(), reward),
                                       BigNumber::short_text(double(json::whole(reward, "amount"))),
                                       offers::reward_name(reward)));
        }
    }
    if (!spec.count.empty()) {
        auto count = _text(host, spec.count, 20, ui_kit::MUTED);
        count->set_name("ShopGoodsCount");
        count->set_auto_translate(AutoTranslate::Off);
        count->set_horizontal_alignment(TextAlign::Right);
        count->set_custom_minimum_size({84, 0});
        row->add(std::move(count));
    }
    // Overrides the size the button came with, so the buttons of all three groups line up in one
    // column. The text widths in chest_button are chosen for this 184.
    spec.button->set_custom_minimum_size({ROW_BUTTON_W, ROW_BUTTON_H});
    spec.button->set_v_size_flags(SizeFlags{Place::Center, false});
    row->add(std::move(spec.button));
    row->make_child<Control>("ShopGoodsTail")->set_custom_minimum_size({4, 0});
    return row;
}

// A chest row's button: "Claim" when ready, "Done" when done, else the lock and `waiting`.
std::unique_ptr<Button> chest_button(ScreenHost &host, const std::string &name, bool ready, bool done,
                                     const std::string &waiting, const std::string &blocked,
                                     const std::string &hint, std::function<void()> claim) {
    // The claim is attached whatever the state; disabling the button keeps it from running, and
    // the blocked text answers the tap in its place.
    auto button = _plain_button(host, name, std::move(claim), ready ? "ember" : "iron", ROW_BUTTON_H);
    button->set_disabled(!ready);
    button->tooltip = hint;
    if (!ready)
        set_blocked(*button, blocked);
    auto face = std::make_unique<HBoxContainer>("ShopChestFace");
    face->add_theme_constant_override("separation", 6);
    // The lock and the dimming mean that the chest can still be earned today. A finished chest
    // gets neither, only the word "Done".
    if (!ready && !done) {
        if (auto lock = _icon(host, window_kit::LOCK_ICON, 26)) {
            lock->set_name("ShopChestLock");
            face->add(std::move(lock));
        }
        button->set_modulate(Color(0.8f, 0.8f, 0.8f, 1));
    }
    auto caption = _text(host, ready ? "Claim" : done ? "Done" : waiting, 20, ready ? WHITE : BLOCKED_TEXT);
    caption->set_name("ShopChestCaption");
    // Taken before the label is moved into the face, which keeps it alive, so the pointer still
    // serves for the fitting below.
    Label *shown = caption.get();
    face->add(std::move(caption));
    // The button is 184 wide with a 4-pixel margin on each side, which leaves 176 for the face.
    // The caption may take 172 alone, or 140 beside the lock, whose 26 and the gap of 6 use up the
    // other 32.
    ui_kit::_fit_now(*shown, shown->text(), !ready && !done ? 140 : 172, 20, 16);
    Button *raw = button.get();
    _inside(*raw, std::move(face));
    if (ready)
        ui_kit::red_dot(*raw);
    return button;
}

// Shared ending of both kinds of chest. The HUD and the page are refreshed even after a refusal,
// because a refused claim can mean that the page was out of date. A refusal then ends with its
// message, a success with the reveal.
void after_claim(ScreenHost &host, const Dict &r, const std::string &sheet) {
    host.session()._update_hud();
    // Only asks for the new page, which is built at the end of the frame, so the tapped button is
    // still there while the rest of this runs.
    rebuild(host);
    if (!json::flag(r, "ok")) {
        host.feedback()._toast_message(json::text(r, "message"));
        return;
    }
    // The reveal gets new rows with type and amount only; other keys of a reward are dropped, and
    // so are entries that are not objects.
    List rows;
    for (const Value &v : json::list(r, "rewards"))
        if (v.is_object())
            rows.push_back(Dict{{"type", json::text(v.get_object(), "type")},
                                {"amount", json::whole(v.get_object(), "amount")}});
    claim_reveal::show(host, sheet, std::move(rows));
}

// One row for each advert milestone. The day and the advert count are read once before the loop,
// so all rows speak of the same day.
void _ad_chests(ScreenHost &host, GameState &game, VBoxContainer &list) {
    const int64_t today = ad_bonus::today(game);
    const int64_t ads = ad_bonus::ads_today(game.state(), today);
    ScreenHost *h = &host;
    for (int64_t n : ad_bonus::MILESTONES) {
        const bool done = ad_bonus::is_claimed(game.state(), n, today);
        const bool ready = ad_bonus::claimable(game.state(), n, today);
        // Held at the milestone so that the count never runs past it: after 7 adverts, a chest for
        // 5 shows 5/5 and a chest for 10 shows 7/10.
        const int64_t shown = std::min(ads, n);
        const std::string hint = fill("%d/%d ads", {shown, n});
        RowSpec spec;
        spec.name = "ShopAdChestCard_" + std::to_string(n);
        spec.tip = hint;
        spec.icon = std::string(AD_CHEST);
        spec.done = done;
        spec.pills = ad_bonus::milestone_rows(n);
        spec.count = fill("(%d/%d)", {shown, n});
        // While locked, the button names the goal and the count beside it the progress. The
        // blocked text tells a chest already opened from one that needs more adverts.
        spec.button = chest_button(host, "ShopAdChest_" + std::to_string(n), ready, done, fill("%d ads", {n}),
                                   std::string(done ? ALREADY : MORE_ADS), hint, [h, n] {
                                       // The day is not captured: the claim gets only the game and
                                       // the milestone, so a page left open does not carry an old
                                       // day into it.
                                       if (GameState *g = h->session().game())
                                           after_claim(*h, ad_bonus::claim(*g, n), "ad_chest");
                                   });
        _goods_row(host, list, std::move(spec));
    }
}

// Same pattern as the ad chests, with minutes played as the milestone. No count is set, so these
// rows have no progress column, and the minutes appear on the locked button and in the tip.
void _play_chests(ScreenHost &host, GameState &game, VBoxContainer &list) {
    const int64_t today = playtime_gifts::today(game);
    ScreenHost *h = &host;
    for (int64_t minutes : playtime_gifts::milestones()) {
        const bool done = playtime_gifts::is_claimed(game.state(), minutes, today);
        const bool ready = playtime_gifts::claimable(game.state(), minutes, today);
        const std::string hint = fill("%d min", {minutes});
        RowSpec spec;
        spec.name = "ShopPlayChestCard_" + std::to_string(minutes);
        spec.tip = hint;
        spec.icon = std::string(PLAY_CHEST);
        spec.done = done;
        spec.pills = playtime_gifts::rewards(game, minutes);
        spec.button = chest_button(host, "ShopPlayChest_" + std::to_string(minutes), ready, done, hint,
                                   std::string(done ? ALREADY : playtime_gifts::LONGER), hint, [h, minutes] {
                                       if (GameState *g = h->session().game())
                                           after_claim(*h, playtime_gifts::claim(*g, minutes), "play_chest");
                                   });
        _goods_row(host, list, std::move(spec));
    }
}

// One row for each frame on sale, owned ones included, so the list keeps its length and order
// after a purchase.
void _frame_rows(ScreenHost &host, GameState &game, VBoxContainer &list) {
    const std::string gender = hero_portrait::gender_of(game.state());
    ScreenHost *h = &host;
    for (std::string_view frame : portrait_frames::SHOP) {
        const std::string id(frame);
        const bool owned = portrait_frames::owns(game, id);
        const std::string name = portrait_frames::display_name(id);
        // The tap only opens the confirmation. The player's diamonds are not looked at here, so
        // the button is lit for any frame not yet owned, and a shortage comes to light when the
        // purchase is tried.
        auto button = _plain_button(
            host, "ShopFrameBuy_" + id, [h, id] { _frame_confirm(*h, id); }, owned ? "iron" : "ember",
            ROW_BUTTON_H);
        button->tooltip = name;
        button->set_disabled(owned);
        auto face = std::make_unique<HBoxContainer>("ShopFrameFace");
        face->add_theme_constant_override("separation", 6);
        if (owned) {
            face->add(_text(host, "Owned", 20, BLOCKED_TEXT));
        } else {
            if (auto icon = _icon(host, DIAMOND_ICON, 28))
                face->add(std::move(icon));
            auto price = _text(host, shop_packs::thousands(portrait_frames::price(id)), 20, WHITE);
            price->set_auto_translate(AutoTranslate::Off);
            face->add(std::move(price));
        }
        _inside(*button, std::move(face));
        RowSpec spec;
        spec.name = "ShopFrame_" + id;
        spec.title = name;
        // The frame is shown around a bust of the hero's gender, so the row gives a finished
        // widget and not a picture path.
        spec.icon_node = portrait_frames_view::framed_bust(host, gender, id, 54);
        spec.done = owned;
        spec.button = std::move(button);
        _goods_row(host, list, std::move(spec));
    }
}

} // namespace

// The frame of the page is made before the game is checked, so without a game the tab shows an
// empty frame and not a bare page.
void _goods(ScreenHost &host, VBoxContainer &page) {
    GameState *game = host.session().game();
    VBoxContainer *body = flow_chrome_kit::page_frame(page, "ShopGoodsFrame", 12);
    if (!game)
        return;
    const bool ad_free = offers::ad_free(*game);
    // Runs at each build of the tab, which includes the one after a claim; the time is passed
    // along for the analytics to thin out repeats.
    game->analytics().ad_offer("shop_goods", ad_free, now_s(host));
    auto *hold = body->make_child<MarginContainer>("ShopGoodsAdHold");
    hold->add_theme_constant_override("margin_left", 9);
    hold->add_theme_constant_override("margin_top", 11);
    auto *scroll = hold->make_child<ScrollContainer>("ShopGoodsAdScroll");
    // The strip is held at the height of one card, with vertical scrolling off, so the goods stay
    // in a single line however many there are.
    scroll->set_custom_minimum_size({0, GOODS_H});
    scroll->set_vertical_mode(ScrollMode::Off);
    scroll->set_horizontal_mode(ScrollMode::Never);
    scroll->set_h_size_flags(EXPAND_FILL);
    auto *strip = scroll->make_child<HBoxContainer>("ShopGoodsAdGrid");
    strip->add_theme_constant_override("separation", 9);
    for (const shop_goods::Good &good : shop_goods::GOODS)
        _ad_card(host, *game, *strip, good, ad_free);
    auto *grid = body->make_child<GridContainer>("ShopTopupGrid");
    grid->set_columns(3);
    grid->add_theme_constant_override("h_separation", 17);
    grid->add_theme_constant_override("v_separation", 12);
    grid->set_h_size_flags(SizeFlags{Place::Center, false});
    _topup_cards(host, *game, *grid);
    auto *help = body->make_child<VBoxContainer>("ShopGoodsHelp");
    // The sentence is translated while it still holds its placeholder, and the time is filled in
    // afterwards; with the time already in it, the text would no longer match its translation
    // entry.
    window_kit::help_note(host, *help, fill(ui_kit::tr_text(*help, RESTOCK), {reset_clock::utc_day_time()}),
                          {window_kit::Icon(CLOCK_ICON), window_kit::Icon(DIAMOND_ICON)});
    // One list for the three builders below, called in the order of display. The row builder looks
    // at this list to know whether a dividing rule is needed.
    auto *list = body->make_child<VBoxContainer>("ShopGoodsGrid");
    list->add_theme_constant_override("separation", 0);
    list->set_h_size_flags(EXPAND_FILL);
    _ad_chests(host, *game, *list);
    _play_chests(host, *game, *list);
    _frame_rows(host, *game, *list);
}

// Asks before a frame is bought. An unknown id opens nothing, so the name and the price below are
// read for a known frame only.
void _frame_confirm(ScreenHost &host, const std::string &id) {
    GameState *game = host.session().game();
    if (!game || !portrait_frames::known(id))
        return;
    VBoxContainer *box = window_kit::window(host, "PURCHASE", "FrameConfirm");
    if (!box)
        return;
    auto bust = portrait_frames_view::framed_bust(host, hero_portrait::gender_of(game->state()), id, 128);
    bust->set_h_size_flags(SizeFlags{Place::Center, false});
    box->add(std::move(bust));
    const std::string message =
        fill("%s\n%s %s", {portrait_frames::display_name(id),
                           shop_packs::thousands(portrait_frames::price(id)), "Diamonds"});
    ScreenHost *h = &host;
    window_kit::confirm(
        host, *box, message, "Buy",
        [h, id] {
            // Looked up again because the window can stay open for a while before the player
            // answers.
            GameState *g = h->session().game();
            if (!g)
                return;
            const Dict r = portrait_frames::buy(*g, id);
            // The window closes whether or not the purchase went through; a refusal is told by the
            // error cue and the toast, not inside the window.
            h->modals()._close_modal();
            if (!json::flag(r, "ok"))
                h->feedback().play_ui_cue("error");
            h->feedback()._toast_message(json::text(r, "message"));
            h->session()._update_hud();
            // Gives the frame's row a new button, so a frame just bought turns from its price to
            // "Owned".
            rebuild(*h);
        },
        "Cancel", [h] { h->modals()._close_modal(); }, "FrameConfirmBuy", "FrameConfirmCancel");
}

} // namespace shop_page
