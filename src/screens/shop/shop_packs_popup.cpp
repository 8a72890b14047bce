// The offer popup: one offer on its own, with its art, rewards, clock and price button, on the
// fixed 664 by 705 canvas. The diamond pouch fills the window with its own layout and a promotion
// pass opens its quiz instead. Here too are the two small doors into it: the diamond shortage entry
// and "View in Shop", which leaves any offer window for the packs tab.

#include "base/format.h"
#include "base/json.h"
#include "cloud/game_analytics.h"
#include "engine/containers.h"
#include "engine/resources.h"
#include "engine/style_box.h"
#include "engine/text_layout.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "screens/shop/need_offers.h"
#include "screens/shop/shop_packs.h"
#include "screens/shop/shop_packs_tab.h"
#include "shop/offers.h"
#include "ui/flow_chrome_kit.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/offer_fx.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>

namespace shop_packs {

// Opens the window for one offer and lays it out with fixed pixel rectangles. popup looks an id up
// in the catalogue and hands the offer to show_popup, and popup_sample does the same with a
// made-up offer. show_popup passes a promotion pass and the diamond pouch on to their own builders
// and fills the canvas itself for other offers. reward_grid sizes both the reward tiles and the
// key art from the reward count, so the two sides of the frame must be worked out from the same
// count. The entrance runs last, over a finished canvas.
RewardGrid reward_grid(int count) {
    RewardGrid g;
    count = std::max(0, count);
    // Five rewards are the first count to take three columns. The area widths are exact sums: 3 *
    // 118 + 2 * 8 = 370 and 2 * 120 + 14 = 254, so a change to a tile width or column gap needs a
    // new area_w.
    const bool three = count > 4;
    g.columns = three ? 3 : 2;
    g.tile_w = three ? 118 : 120;
    g.tile_h = count <= 6 ? 160 : 112;
    // Rounds up, so 5 rewards in 3 columns make (5 + 2) / 3 = 2 rows, and 0 rewards make 0 rows,
    // which the height check below skips.
    g.rows = (count + g.columns - 1) / g.columns;
    g.col_gap = three ? 8 : 14;
    g.row_gap = g.rows <= 2 ? 14 : 10;
    g.area_w = three ? 370 : 254;
    // Too tall a stack shrinks its tiles to share GRID_H. With 340 px and 7 rewards, 3 * 112 + 2 *
    // 14 = 364 is too much, so each tile becomes (340 - 20) / 3, about 106.7 px, with the 10 px
    // gaps that three rows use.
    if (g.rows > 0 && float(g.rows) * g.tile_h + float(g.rows - 1) * 14 > GRID_H)
        g.tile_h = (GRID_H - float(g.rows - 1) * 10) / float(g.rows);
    // Zero leaves the choice to tile_icon_size, which gives 72 px at these tile widths; 40 px
    // leaves room for the text in the shorter tiles.
    g.icon = g.rows > 2 ? 40 : 0;
    g.art_px = three ? 200 : 280;
    return g;
}

// Both conditions are needed: an untimed offer gets no "?" even when it has a value multiple.
bool value_help_shown(const GameState &game, const Dict &offer) {
    return offers::is_timed(offer) && offers::value_multiple(game, offer) > 0;
}

namespace {

constexpr float POPUP_PLATE_TOP = 140, POPUP_PLATE_H = 400, POPUP_PLATE_X = 24;
// Below the "?" at the frame's top right.
constexpr float POPUP_GRID_TOP = 192, POPUP_ART_TOP = 170;
constexpr float POPUP_PRICE_W = 230, POPUP_PRICE_H = 73, POPUP_PRICE_Y = 594;
// Seconds between two show events of the same offer: ten minutes.
constexpr double POPUP_SHOW_GAP_S = 600;

// Monotonic time, so changing the device's date does not shift the gap between show events.
// Without a clock service the time stays at 0.
double popup_now_s(const ScreenHost &host) {
    const Clock *clock = host.session().services().clock;
    return clock ? double(clock->monotonic_ms()) / 1000.0 : 0.0;
}

// Null while the node is outside a tree or the tree has no cache, so callers must be ready for
// that.
ResourceCache *popup_cache(const Node &node) {
    return node.tree() ? node.tree()->service<ResourceCache>() : nullptr;
}

// The popup's key art: the theme's header art for a themed pack, else the pack's own art, else the
// region chest; a file that is not packaged falls back to the kind art.
std::string popup_art(ScreenHost &host, const Dict &offer) {
    ResourceCache *files = popup_cache(host);
    if (!files)
        return "";
    const std::string theme = json::text(offer, "theme");
    std::string art;
    // Offers with no theme, the "ember" theme and region packs skip the header art and go straight
    // to the pack's own art.
    if (!theme.empty() && theme != "ember" && json::text(offer, "kind") != "stage")
        art = key_art(files->files(), offer);
    if (art.empty()) {
        art = pack_art(files->files(), offer);
        if (art.empty())
            art = std::string(FLOW_DIR) + "region_chest.png";
    }
    // Tested after all the choices above, so it covers a missing theme file, pack file or region
    // chest alike.
    if (!files->files().exists(art))
        art = kind_art(files->files(), offer);
    return art;
}

// Three rows of tiles share 340 px: the count and the name take one line each so the tile keeps to
// its row.
void compact_tile(Control &tile, float width) {
    if (auto *count = dynamic_cast<Label *>(tile.find("OfferTileCount")))
        count->add_theme_font_size_override("font_size", ui_kit::FONT_BUTTON_SM);
    if (auto *name = dynamic_cast<Label *>(tile.find("OfferTileName"))) {
        // offer_tile reserved two wrapped lines for the name. Turning wrapping off and setting the
        // minimum height to 0 gives that space back, and the text is then shrunk, down to 12, to
        // fit one line.
        name->set_autowrap(TextWrap::None);
        name->set_custom_minimum_size({width - 8, 0});
        ui_kit::_fit_now(*name, name->text(), width - 10, ui_kit::FONT_SMALL, 12);
    }
}

void reward_grid_into(ScreenHost &host, Control &canvas, const Dict &offer) {
    const List &rewards = json::list(offer, "rewards");
    const RewardGrid g = reward_grid(int(rewards.size()));
    auto area = std::make_unique<Control>("OfferRewards");
    area->set_mouse_filter(MouseFilter::Pass);
    // Measured from the right edge: on the 664 px canvas two columns start at 664 - 24 - 16 - 254
    // = 370 and three at 254. The art ends at 320 and 240, so the two do not touch.
    const float x = POP_W - POPUP_PLATE_X - 16 - g.area_w;
    Control *placed = _place(canvas, std::move(area), Rect2(x, POPUP_GRID_TOP, g.area_w, GRID_H));
    const float row_w = float(g.columns) * g.tile_w + float(g.columns - 1) * g.col_gap;
    for (size_t i = 0; i < rewards.size(); ++i) {
        // A malformed entry leaves its cell empty, because the position comes from the index and
        // the count above includes it.
        if (!rewards[i].is_object())
            continue;
        const int col = int(i) % g.columns, row = int(i) / g.columns;
        auto tile = offer_tile(host, rewards[i].as_object(), g.tile_w, "", "", g.icon);
        if (g.rows > 2)
            compact_tile(*tile, g.tile_w);
        tile->set_custom_minimum_size({g.tile_w, g.tile_h});
        _place(*placed, std::move(tile),
               Rect2((g.area_w - row_w) / 2 + float(col) * (g.tile_w + g.col_gap),
                     float(row) * (g.tile_h + g.row_gap), g.tile_w, g.tile_h));
    }
}

void value_help_button(ScreenHost &host, Control &canvas, const GameState &game, const Dict &offer) {
    ScreenHost *h = &host;
    // The text is built now and captured by value, since the press comes long after this function
    // has returned.
    const std::string text = value_help(words_of(canvas), offers::saving_percent(game, offer));
    auto help = widgets::small_button(
        host.kit(), "?", [h, text] { window_kit::help_cards(*h, text); }, false, 40, 40);
    help->set_name("WindowHelp");
    help->tooltip = "Details";
    _place(canvas, std::move(help), Rect2(POP_W - POPUP_PLATE_X - 48, POPUP_PLATE_TOP + 8, 40, 40));
}

// The throttle key holds the offer id, so showing one offer does not hold back the event of
// another.
void send_show(ScreenHost &host, GameState &game, const std::string &id, const Dict &offer) {
    Dict params;
    params["offer_id"] = id;
    params["offer_kind"] = json::text(offer, "kind");
    game.analytics().throttled("offer_show:" + id, POPUP_SHOW_GAP_S, "offer_show", params, popup_now_s(host));
}

} // namespace

// Returns null when the window could not be opened, and callers must stop there. The frame style
// goes on after _bare_window, as an override on the modal's panel.
VBoxContainer *_framed_window(ScreenHost &host, const std::string &body) {
    VBoxContainer *box = window_kit::window(host, "", body);
    if (!box)
        return nullptr;
    _bare_window(host);
    if (PanelContainer *panel = host.modals().modal_panel())
        panel->add_theme_stylebox_override("panel", flow_chrome_kit::frame_box(16, &host));
    return box;
}

Button *view_link(ScreenHost &host, Control &canvas, float centre_x, float top) {
    ScreenHost *h = &host;
    auto link = std::make_unique<Button>("OfferViewInShop");
    // Each state needs its own empty box, or the button's themed background would show in the
    // state left out.
    for (const char *state : {"normal", "hover", "pressed", "hover_pressed", "focus"})
        link->add_theme_stylebox_override(state, std::make_shared<StyleBoxEmpty>());
    link->set_text("View in Shop");
    link->add_theme_font_size_override("font_size", 22);
    link->add_theme_color_override("font_color", ui_kit::BONE);
    link->add_theme_color_override("font_hover_color", Color::bytes(0xff, 0xd4, 0x5a));
    link->pressed.connect([h] { view_in_shop(*h); });
    // A throwaway label measures the translated, upper-case text, so the link's width and
    // underline follow the language. The extra 8 px are the 4 px that the underline leaves at each
    // end.
    auto probe = ui_kit::plain_label(canvas, upper_case(ui_kit::tr_text(canvas, "View in Shop")), 22, WHITE);
    const float w = probe->combined_minimum_size().x + 8;
    auto *line = link->make_child<ColorRect>("OfferViewInShopLine");
    line->set_color(ui_kit::BONE);
    line->set_mouse_filter(MouseFilter::Ignore);
    // Anchored to the bottom edge over the full width: from 5 to 3 px above it, a 2 px line that
    // follows the link's size.
    line->set_anchors(Sides(0, 1, 1, 1));
    line->set_offsets(Sides(4, -5, -4, -3));
    return static_cast<Button *>(_place(canvas, std::move(link), Rect2(centre_x - w / 2, top, w, 34)));
}

// An id that is not in the catalogue opens nothing.
void popup(ScreenHost &host, const std::string &id) {
    GameState *game = host.session().game();
    if (!game)
        return;
    if (const Dict *found = offers::catalogue(*game).find(id))
        show_popup(host, *found);
}

Dict sample_offer(const GameState &game, int rewards) {
    Dict offer = offers::offer(game, SAMPLE_OFFER);
    const List source = json::list(offer, "rewards");
    List rows;
    for (int i = 0; i < rewards && !source.empty(); ++i) {
        Dict row = source[size_t(i) % source.size()].as_object();
        // Rewards repeat when more are asked for than the offer has, and each round raises the
        // amount. With 3 source rewards and 7 wanted, rows 0 to 2 keep their amount, rows 3 to 5
        // double it and row 6 triples it. A missing amount counts as 1.
        row["amount"] = json::whole(row, "amount", 1) * (1 + i / int(source.size()));
        rows.emplace_back(std::move(row));
    }
    offer["rewards"] = std::move(rows);
    return offer;
}

void popup_sample(ScreenHost &host, int rewards) {
    GameState *game = host.session().game();
    if (!game || offers::offer(*game, SAMPLE_OFFER).empty())
        return;
    // The sample shows the window at rest, without its entrance.
    ResourceCache *files = popup_cache(host);
    // The switch is shared, so its old value is put back once show_popup has returned. show_popup
    // reads it before returning, which makes the short change enough.
    const bool was = animate(files);
    set_animate(files, false);
    show_popup(host, sample_offer(*game, rewards));
    set_animate(files, was);
}

void show_popup(ScreenHost &host, const Dict &offer) {
    _trim_window(host);
    GameState *game = host.session().game();
    if (!game)
        return;
    const std::string id = json::text(offer, "id");
    const std::string kind = json::text(offer, "kind");
    // Leaves before the show event and the framed window, so neither comes from here for a pass.
    if (kind == "promotion_pass") {
        promotion_pass(host, id);
        return;
    }
    const Region region = region_of(host, offer);
    // A region pack takes its title from the region, so without one there is nothing to show and
    // no event is sent.
    if (kind == "stage" && region.empty())
        return;
    send_show(host, *game, id, offer);
    VBoxContainer *box = _framed_window(host, POPUP_NAME);
    if (!box)
        return;
    if (id == "funds_short") {
        _pouch_window(host, offer, *box, confirm);
        return;
    }
    Control *canvas = popup_layout(host, *box, POPUP_H);
    const bool region_pack = kind == "stage";
    const std::string title =
        region_pack ? region_name(region, words_of(*canvas)) : display_name(host, offer);
    auto plaque = title_plaque(host, title, region_pack ? "Region Pack" : "", PLAQUE_W);
    // One line, so the plaque keeps its height above the subtitle.
    if (auto *name = dynamic_cast<Label *>(plaque->find("OfferRibbonTitle")))
        ui_kit::_fit_now(*name, title, PLAQUE_W - 124, region_pack ? 36 : 56, 22);
    _place(*canvas, std::move(plaque), Rect2((POP_W - PLAQUE_W) / 2, 0, PLAQUE_W, 96));
    // Translated here and not by the label, so the text that is measured is the text that is
    // drawn. An offer without a subtitle leaves the strip empty.
    const std::string subtitle = ui_kit::tr_text(*canvas, offer_subtitle(offer));
    if (!subtitle.empty()) {
        auto line = _text(host, subtitle, 24, ui_kit::BONE, 3);
        line->set_name("OfferSubtitle");
        line->set_auto_translate(AutoTranslate::Off);
        line->set_horizontal_alignment(TextAlign::Center);
        auto *shown = static_cast<Label *>(_place(*canvas, std::move(line), Rect2(42, 100, 580, 34)));
        ui_kit::_fit_now(*shown, subtitle, 580, 24, 18);
    }
    auto frame = std::make_unique<PanelContainer>("OfferFrame");
    frame->add_theme_stylebox_override("panel", flow_chrome_kit::row_box(false));
    frame->set_mouse_filter(MouseFilter::Ignore);
    Control *plate = _place(*canvas, std::move(frame),
                            Rect2(POPUP_PLATE_X, POPUP_PLATE_TOP, POP_W - 2 * POPUP_PLATE_X, POPUP_PLATE_H));
    add_shine(*plate);

    const RewardGrid grid = reward_grid(int(json::list(offer, "rewards").size()));
    const float art_x = POPUP_PLATE_X + 16, art_y = POPUP_ART_TOP;
    // The halo without the wide rays: the art stands at the frame's left, where rays would leave the
    // window.
    _place(*canvas,
           _chest_stage(host, popup_art(host, offer), Color::bytes(0xf0, 0xa0, 0x40), grid.art_px,
                        "OfferKeyArt", false),
           Rect2(art_x, art_y, grid.art_px, grid.art_px));
    // Hangs over the art's top right corner, 36 px past its side and 24 px above it. With 280 px
    // art it ends at 356, short of the two-column grid at 370.
    if (const std::string value = value_text(*game, offer); !value.empty())
        _place(*canvas, offer_fx::sticker(host, popup_cache(host), value, 110),
               Rect2(art_x + grid.art_px - 74, art_y - 24, 110, 110))
            ->set_name("OfferOffSticker");
    reward_grid_into(host, *canvas, offer);
    // The slot follows the art's size: below 280 px art it runs from 458 to 530, still inside the
    // plate that ends at 540.
    auto gift = std::make_unique<VBoxContainer>("OfferFirstGiftSlot");
    gift->set_mouse_filter(MouseFilter::Pass);
    auto *gift_box = static_cast<VBoxContainer *>(
        _place(*canvas, std::move(gift), Rect2(art_x, art_y + grid.art_px + 8, grid.art_px, 72)));
    _first_gift(host, *gift_box, offer);
    if (value_help_shown(*game, offer))
        value_help_button(host, *canvas, *game, offer);

    // A negative value means no clock; 0 still shows one. The pill fills 546 to 590, between the
    // plate and the price button at 594.
    if (offers::seconds_left(*game, offer) >= 0)
        _place(*canvas, clock_pill(host, offer, 24, 28),
               Rect2(POP_W / 2 - 110, POPUP_PLATE_TOP + POPUP_PLATE_H + 6, 220, 44));
    auto buy = price_button(host, offer, POPUP_PRICE_W, POPUP_PRICE_H, true, confirm);
    buy->add_theme_font_size_override("font_size", 36);
    _place(*canvas, std::move(buy),
           Rect2((POP_W - POPUP_PRICE_W) / 2, POPUP_PRICE_Y, POPUP_PRICE_W, POPUP_PRICE_H));
    // Null when the offer has no key line to show; otherwise it stands 10 px right of the price
    // button.
    if (auto keys = key_line(host, offer)) {
        size_key_line(*keys, 28, ui_kit::FONT_SMALL);
        _place(*canvas, std::move(keys),
               Rect2((POP_W + POPUP_PRICE_W) / 2 + 10, POPUP_PRICE_Y + 18, 150, 36));
    }
    // Ends at 594 + 73 + 2 + 34 = 703, so the 705 px canvas has 2 px left below it.
    view_link(host, *canvas, POP_W / 2, POPUP_PRICE_Y + POPUP_PRICE_H + 2);
    if (animate(popup_cache(host)))
        offer_fx::entrance(host.modals().modal_panel(), canvas);
}

// Names the same offer id that show_popup sends to the pouch window.
bool need_diamonds(ScreenHost &host) {
    return need_offers::_short_of(host, "diamond", "funds_short");
}

// The current window is closed first, so the shop does not open beneath it. Only the host is used,
// not the link that was pressed, which belongs to the closing window.
void view_in_shop(ScreenHost &host) {
    host.modals()._close_modal();
    host.routes()._open_shop("packs");
}

} // namespace shop_packs
