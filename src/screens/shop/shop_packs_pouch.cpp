// The pack kit's offer subtitles, offer tile sizes and texts, and the icon trimming rectangle.

#include "base/big_number.h"
#include "base/json.h"
#include "engine/containers.h"
#include "engine/resources.h"
#include "engine/style_box.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "screens/shop/shop_packs.h"
#include "shop/offers.h"
#include "ui/flow_chrome_kit.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/offer_fx.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>

namespace shop_packs {

// Turns offer and reward data into the short texts, sizes and widgets that offer windows are built
// from, then uses them to fill the diamond pouch window. The first functions are plain
// calculations that touch no widget, and offer_tile uses them for its icon size, count and name.
// offer_tile and title_plaque return widgets that belong to the caller until they are placed.
// _pouch_window fills a box that is already open and places its parts by fixed rectangles, with
// tile_lefts spreading the rewards across the well.
std::string_view offer_subtitle(const Dict &offer) {
    if (json::text(offer, "kind") == "stage")
        return STAGE_SUBTITLE;
    // Other kinds are matched on their trigger type, and the first row that fits wins. With no
    // match the empty result tells the popup to draw no subtitle.
    const Dict &trigger = json::rec(offer, "trigger");
    const std::string type = json::text(trigger, "type");
    for (const Subtitle &s : SUBTITLES)
        if (s.trigger == type)
            return s.text;
    return {};
}

// A given size wins over the width. Otherwise a tile 150 wide gets 150 * 68 / 100 = 102, one 200
// wide is capped at 118, and any up to 130 wide gets 72.
int tile_icon_size(int width, int given) {
    if (given > 0)
        return given;
    if (width > 130)
        return std::min(118, width * 68 / 100);
    return 72;
}

std::string tile_name_cut(std::string_view name) {
    const size_t open = name.rfind(" (");
    // Only a last bracket that closes the name is cut: "Chest (Rare)" becomes "Chest", while
    // "Chest (Rare) Key" stays whole. A name that starts with the bracket is kept, as cutting it
    // would leave nothing.
    if (open == std::string_view::npos || open == 0 || !name.ends_with(')'))
        return std::string(name);
    return std::string(name.substr(0, open));
}

// A tile with its own icon shows its count as an addition, with a plus sign; this is checked
// before the hero types, which have their own amount text.
std::string tile_count_text(const Dict &reward, bool own_icon, bool abbreviated) {
    if (own_icon)
        return "+" + card_amount(reward, abbreviated);
    if (hero_type(json::text(reward, "type")))
        return amount_text(reward, abbreviated);
    return card_amount(reward, abbreviated);
}

PixelRect trim_rect(int width, int height, std::span<const uint8_t> rgba) {
    const PixelRect whole{0, 0, width, height};
    // The sides are checked before they are cast, since a negative one would turn into a huge
    // size_t. The length must be exactly four bytes a pixel, which keeps each index below inside
    // the buffer.
    if (width <= 0 || height <= 0 || width > TRIM_MAX_SIDE || height > TRIM_MAX_SIDE ||
        rgba.size() != size_t(width) * size_t(height) * 4)
        return whole;
    // The box starts inside out, so the first visible pixel sets all four sides. If right is still
    // -1 after the scan, the picture is fully transparent.
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The fourth byte of a pixel is its alpha; even the faintest non-zero alpha counts as
            // visible.
            if (rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3] == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return whole;
    // Both edges are included, hence the + 1: visible columns 20 to 59 give a width of 40.
    const PixelRect cut{left, top, right - left + 1, bottom - top + 1};
    // A cut that would remove too little is dropped and the whole picture kept. The areas are
    // compared as doubles, so large sides cannot overflow an int.
    if (double(cut.w) * double(cut.h) >= TRIM_KEEP_SHARE * double(width) * double(height))
        return whole;
    return cut;
}

namespace {

// Takes 0xRRGGBB: 0xc9913f becomes 201, 145, 63.
Color hex_rgb(uint32_t hex) {
    return Color::bytes(int(hex >> 16 & 0xff), int(hex >> 8 & 0xff), int(hex & 0xff));
}

// Null while the node is outside a tree or no cache is registered.
ResourceCache *pouch_cache(const Node &node) {
    return node.tree() ? node.tree()->service<ResourceCache>() : nullptr;
}

std::unique_ptr<Label> centred(ScreenHost &host, std::string text, int size, Color color, std::string name) {
    auto label = _text(host, std::move(text), size, color, 4);
    label->set_name(std::move(name));
    label->set_horizontal_alignment(TextAlign::Center);
    return label;
}

} // namespace

std::vector<float> tile_lefts(int count, float well_w, float tile_w) {
    std::vector<float> out;
    if (count <= 0)
        return out;
    // The last tile adds its own width and not a whole step. For one tile of 105 in a well of 500
    // the span is 105 and the left edge (500 - 105) / 2 = 197.5. A row wider than the well starts
    // at a negative left, so it sticks out equally on both sides.
    const float span = TILE_STEP * float(count - 1) + tile_w;
    const float first = (well_w - span) / 2;
    for (int i = 0; i < count; ++i)
        out.push_back(first + TILE_STEP * float(i));
    return out;
}

// An empty icon_path means the tile shows the reward itself: its own icon, and a tap that inspects
// it. A given path makes it a plain picture with a plus count that takes no input. An icon_size of
// 0 lets the width decide.
std::unique_ptr<PanelContainer> offer_tile(ScreenHost &host, const Dict &reward, float width,
                                           const std::string &icon_path, const std::string &name_text,
                                           int icon_size) {
    const bool hero = hero_type(json::text(reward, "type"));
    auto tile = std::make_unique<PanelContainer>("OfferTile");
    auto style = ui_kit::flat(Color::bytes(0x1c, 0x14, 0x10, 235), hex_rgb(hero ? HERO_RIM : PLAIN_RIM),
                              hero ? 3 : 2, 8);
    style->set_content_margins(Sides(4, 4, 4, 4));
    tile->add_theme_stylebox_override("panel", style);
    tile->set_custom_minimum_size({width, 0});
    auto *column = tile->make_child<VBoxContainer>("OfferTileColumn");
    column->add_theme_constant_override("separation", 2);
    column->set_mouse_filter(MouseFilter::Ignore);
    std::string path = icon_path.empty() ? offers::reward_icon(host.session().game(), reward) : icon_path;
    // Tried before use, so an icon that is unknown or cannot be loaded shows the diamond and not
    // an empty space.
    if (path.empty() || !picture(host, path))
        path = std::string(offers::DIAMOND_ICON);
    const int side = tile_icon_size(int(width), icon_size);
    auto icon = _art(host, path, float(side));
    icon->set_name("OfferTileIcon");
    icon->set_h_size_flags(SizeFlags{Place::Center, false});
    column->add(std::move(icon));
    auto *band = column->make_child<PanelContainer>("OfferTileBand");
    // No side margins: the band's lines already keep 4 px in from the tile's rim, so the tile stays
    // the width it is given.
    auto band_box = ui_kit::flat(Color(0, 0, 0, 0.6f), Color(0, 0, 0, 0), 0, 4);
    band_box->set_content_margins(Sides(0, 2, 0, 2));
    band->add_theme_stylebox_override("panel", band_box);
    auto *lines = band->make_child<VBoxContainer>("OfferTileLines");
    lines->add_theme_constant_override("separation", 0);
    // The amount is already final text, so translation is switched off for it below.
    auto count = centred(host, tile_count_text(reward, !icon_path.empty(), BigNumber::abbreviate),
                         ui_kit::FONT_HEADER, WHITE, "OfferTileCount");
    count->set_auto_translate(AutoTranslate::Off);
    lines->add(std::move(count));
    // Translated before it is cut, so the bracket is looked for in the words the player sees; the
    // label must then not translate the shortened text again.
    const std::string shown_name = tile_name_cut(
        ui_kit::tr_text(host, name_text.empty() ? window_kit::_reward_name(host, reward) : name_text));
    auto name = ui_kit::label(host, shown_name, ui_kit::FONT_SMALL, ui_kit::BONE, 3);
    name->set_name("OfferTileName");
    name->set_auto_translate(AutoTranslate::Off);
    name->set_autowrap(TextWrap::Word);
    name->set_horizontal_alignment(TextAlign::Center);
    // Reserves at least 40 px, so tiles with one-line and two-line names keep the same height in a
    // row.
    name->set_custom_minimum_size({width - 8, std::max(40.0f, 2 * float(ui_kit::FONT_BADGE) - 6)});
    Label *placed = lines->add(std::move(name));
    ui_kit::fit_lines(*placed, shown_name, width - 9, 2, ui_kit::FONT_SMALL, 12);
    if (icon_path.empty())
        window_kit::inspectable(*tile, reward);
    else
        tile->set_mouse_filter(MouseFilter::Ignore);
    return tile;
}

// The kind line is optional: when it is there, the title starts from 36 and not 56 so that both
// fit in the 96 px plaque.
std::unique_ptr<PanelContainer> title_plaque(ScreenHost &host, const std::string &text,
                                             const std::string &kind, float width) {
    auto plaque = std::make_unique<PanelContainer>("OfferName");
    if (TextureRef art = picture(host, TITLE_PLAQUE)) {
        auto box = std::make_shared<StyleBoxTexture>();
        box->texture = art;
        // The ends of the art, 60 px wide and 30 px high, keep their size while the middle
        // stretches. The content margins of 62 on each side are the 124 taken off the width for
        // the title, so these numbers must change together.
        box->texture_margins = Sides(60, 30, 60, 30);
        box->set_content_margins(Sides(62, 6, 62, 8));
        plaque->add_theme_stylebox_override("panel", box);
    } else {
        plaque->add_theme_stylebox_override("panel",
                                            flow_chrome_kit::plaque_box(flow_chrome_kit::PLAQUE_GEM, &host));
    }
    plaque->set_custom_minimum_size({width, 96});
    plaque->set_h_size_flags(SizeFlags{Place::Center, false});
    auto *column = plaque->make_child<VBoxContainer>("OfferNameColumn");
    column->set_alignment(BoxAlign::Center);
    if (!kind.empty())
        column->add(centred(host, kind, ui_kit::FONT_SMALL, Color::bytes(0xff, 0xf0, 0xc8), "OfferNameKind"));
    auto title = ui_kit::label(host, text, 56, Color::bytes(0xff, 0xb2, 0x38), 5);
    title->set_name("OfferRibbonTitle");
    title->set_autowrap(TextWrap::Word);
    title->set_horizontal_alignment(TextAlign::Center);
    title->set_custom_minimum_size({width - 124, 46});
    Label *shown = column->add(std::move(title));
    // Fitted to two lines, going down to 22 at the smallest. The label has been moved into the
    // column by now, so it is reached through the pointer that add returned.
    ui_kit::fit_lines(*shown, text, width - 124, 2, kind.empty() ? 56 : 36, 22);
    return plaque;
}

// Expects an open, framed window in box. take is moved into the price button, so it cannot be used
// after that point. Returns the canvas.
Control *_pouch_window(ScreenHost &host, const Dict &offer, VBoxContainer &box, Take take) {
    Control *canvas = popup_layout(host, box, POUCH_H, POUCH_W, Rect2(562, 33, 48, 49));
    const float w = POUCH_W;
    const Color stage = hex_rgb(0xc9913f);
    _place(*canvas, centred(host, "Not enough Diamonds.", 26, WHITE, "OfferReason"), Rect2(0, 70, w, 34));
    auto ribbon = offer_fx::ribbon(host, pouch_cache(host), display_name(host, offer), stage, 36);
    ribbon->set_name("OfferName");
    // The ribbon builds its own title label; if it has none by that name, the fit is skipped.
    if (auto *title = dynamic_cast<Label *>(ribbon->find("OfferRibbonTitle")))
        ui_kit::_fit_now(*title, title->text(), 430, 36, 22);
    _place(*canvas, std::move(ribbon), Rect2(60, 112, w - 120, 76));
    auto frame = std::make_unique<PanelContainer>("OfferFrame");
    frame->add_theme_stylebox_override(
        "panel", ui_kit::flat(Color::bytes(0x2a, 0x1a, 0x10, 240), Color::bytes(0xd9, 0x82, 0x2b), 3, 14));
    Control *plate = _place(*canvas, std::move(frame), Rect2(28, 430, w - 56, 440));
    add_shine(*plate);
    std::string art = pack_art(pouch_cache(host)->files(), offer);
    _place(*canvas, _chest_stage(host, art, hex_rgb(0xf0a040), 200, "PackArtStage"),
           Rect2(w / 2 - 100, 200, 200, 200));
    // The value sticker and the clock need the game state and are left out without it, as is the
    // limit line further down.
    if (host.session().game()) {
        const std::string value = value_text(*host.session().game(), offer);
        if (!value.empty())
            _place(*canvas, offer_fx::sticker(host, pouch_cache(host), value, 120),
                   Rect2(w / 2 + 110, 220, 120, 120));
        if (offers::seconds_left(*host.session().game(), offer) >= 0)
            _place(*canvas, clock_pill(host, offer, 18, 20), Rect2(w / 2 - 90, 404, 180, 36));
    }
    const List rewards = json::list(offer, "rewards");
    const float well_w = w - 80;
    auto well = std::make_unique<Panel>("OfferRewards");
    well->add_theme_stylebox_override("panel", ui_kit::flat(Color(0, 0, 0, 0.45f), Color(0, 0, 0, 0), 0, 10));
    Control *placed_well = _place(*canvas, std::move(well), Rect2(40, 452, well_w, 170));
    // The lefts are measured inside the well, which is 40 px in from each side of the canvas. 105
    // must match the tile width placed below, or the row is no longer centred.
    const std::vector<float> lefts = tile_lefts(int(rewards.size()), well_w, 105);
    for (size_t i = 0; i < rewards.size() && i < lefts.size(); ++i) {
        // The place of a malformed reward stays empty, and the others do not move up.
        if (!rewards[i].is_object())
            continue;
        const Dict &row = rewards[i].as_object();
        // Built for a size of 89, then widened to 105 so that it fills the step it was measured
        // for.
        auto tile = reward_tile(host, row, 89, hex_rgb(theme_rgb(offer)));
        tile->set_custom_minimum_size({105, 89});
        // The amount stands under the tile instead.
        for (const char *part : {"OfferTileCount", "OfferTileBand"})
            if (Node *line = tile->find(part))
                line->queue_free();
        // Tile, amount and name are separate children of the well, lined up by the same left edge.
        // The two texts are 125 wide, 10 px more on each side than the tile, so they stay centred
        // under it.
        _place(*placed_well, std::move(tile), Rect2(lefts[i], 8, 105, 89));
        auto amount = centred(host, card_amount(row), 26, WHITE, "OfferTileAmount");
        amount->set_auto_translate(AutoTranslate::Off);
        _place(*placed_well, std::move(amount), Rect2(lefts[i] - 10, 100, 125, 30));
        auto name = centred(host, window_kit::_reward_name(host, row), 18, ui_kit::BONE, "OfferTileName");
        Label *n =
            static_cast<Label *>(_place(*placed_well, std::move(name), Rect2(lefts[i] - 10, 132, 125, 26)));
        // Shrinks by two sizes at most, from 18 to 16, to fit the 125 px.
        ui_kit::_fit_now(*n, n->text(), 125, 18, 16);
    }
    if (auto keys = key_line(host, offer))
        _place(*canvas, std::move(keys), Rect2(w - 220, 630, 170, 36));
    auto buy = price_button(host, offer, 302, 69, true, std::move(take));
    buy->add_theme_font_size_override("font_size", 34);
    // 151 is half the button's width of 302; both must change together to keep it centred.
    _place(*canvas, std::move(buy), Rect2(w / 2 - 151, 672, 302, 69));
    if (host.session().game()) {
        // An empty text means there is no limit to tell, and the strip below the button stays
        // blank.
        const std::string limit = limit_text(*host.session().game(), offer, words_of(host));
        if (!limit.empty()) {
            auto line = centred(host, limit, ui_kit::FONT_SMALL, ui_kit::BONE, "OfferLimit");
            line->set_auto_translate(AutoTranslate::Off);
            _place(*canvas, std::move(line), Rect2(0, 748, w, 26));
        }
    }
    view_link(host, *canvas, w / 2, 792);
    // The last step, so the entrance starts on a complete window. It is given the framed plate
    // here, where the plain popup gives its whole canvas.
    if (animate(pouch_cache(host)))
        offer_fx::entrance(host.modals().modal_panel(), plate);
    return canvas;
}

} // namespace shop_packs
