// The Ember Key tab: the balance row with its help, then a two-column grid of key cards. A card
// shows the chest's clock, name, art on a soft glow, its rewards, its price in Ember Keys and its
// limit band; the price button takes the chest, a tap elsewhere on the card opens its detail window.
// A chest bought up for its period stays in the grid with grey art until it renews.

#include "screens/shop/shop_packs_keys.h"

#include "base/big_number.h"
#include "base/files.h"
#include "base/json.h"
#include "engine/containers.h"
#include "engine/resources.h"
#include "engine/style_box.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "screens/shop/shop_cards.h"
#include "screens/shop/shop_packs_detail.h"
#include "shop/offers.h"
#include "ui/flow_chrome_kit.h"
#include "ui/host_session.h"
#include "ui/offer_fx.h"
#include "ui/screen_host.h"
#include "ui/screen_pass.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>

namespace shop_packs {

namespace {

// key_card names every cell with this prefix and the offer's id, and refresh_key_clocks cuts the
// prefix off again to find the offer. Both must use the same constant: "KeyCell_key_jade_box"
// gives back "key_jade_box".
constexpr std::string_view CELL_PREFIX = "KeyCell_";
constexpr Color CLOCK_PLAIN = Color::bytes(0xc8, 0xa8, 0x78);
constexpr Color TITLE_GOLD = Color::bytes(0xf0, 0xb8, 0x60);
constexpr Color AMOUNT_LIGHT = Color::bytes(0xff, 0xf3, 0xd8);
constexpr Color BAND_TEXT = Color::bytes(0xf0, 0xdc, 0xb4);
constexpr float ART_PX = 137, GLOW_PX = 210;
constexpr float BUY_W = 196, BUY_H = 59;
constexpr float BAND_H = 30;

// Splits a 0xRRGGBB number into its bytes, red in the top one: 0xe8702a gives 232, 112, 42.
Color key_tab_rgb(uint32_t hex) {
    return Color::bytes(int(hex >> 16 & 0xff), int(hex >> 8 & 0xff), int(hex & 0xff));
}

// Null while the node stands in no tree. soft_glow then makes a texture of its own and key_card
// falls back to an empty art path.
ResourceCache *keys_cache(const Node &node) {
    return node.tree() ? node.tree()->service<ResourceCache>() : nullptr;
}

// A type of its own gives the glow its own entry in the cache, because `kept` finds an entry by
// type alone.
struct SoftGlow {
    TextureRef texture;
};

// Anchored to the card: `anchors` in fractions of the card, `offsets` from them.
Control *pin(Control &parent, std::unique_ptr<Control> child, Sides anchors, Sides offsets) {
    // Equal anchors on two opposite sides fix the size in pixels, while anchors 0 and 1 let the
    // child grow with the card. The parent takes ownership, so the answered pointer is only
    // borrowed.
    child->set_anchors(anchors);
    child->set_offsets(offsets);
    return parent.add(std::move(child));
}

std::unique_ptr<Label> line_text(ScreenHost &host, const std::string &text, int size, Color color,
                                 int outline, std::string name) {
    auto label = _text(host, text, size, color, outline);
    label->set_name(std::move(name));
    label->set_horizontal_alignment(TextAlign::Center);
    label->set_vertical_alignment(TextVAlign::Center);
    return label;
}

// The interface face emboldened, as the badges and bands use it.
void embolden(ScreenHost &host, Label &label) {
    // Without a face the label keeps the font it has.
    if (FontRef bold = ui_kit::face(host, 0.55f))
        label.add_theme_font_override("font", bold);
}

// One reward of a card: its icon and amount, the name as tooltip, a tap inspects it.
std::unique_ptr<HBoxContainer> ware_pill(ScreenHost &host, const Dict &reward, const LineSlot &slot) {
    auto row = std::make_unique<HBoxContainer>("WarePill");
    row->add_theme_constant_override("separation", 4);
    row->tooltip = window_kit::_reward_name(host, reward);
    auto icon = _art(host, reward_art(host, reward), slot.icon);
    icon->set_name("WarePillIcon");
    icon->set_custom_minimum_size({slot.icon, slot.icon});
    icon->set_v_size_flags(SizeFlags{Place::Center, false});
    icon->set_meta(screen_pass::NO_TILE_BACKING, true);
    row->add(std::move(icon));
    auto amount = _text(host, amount_text(reward), slot.text_size, AMOUNT_LIGHT, 4);
    amount->set_name("WarePillAmount");
    amount->set_auto_translate(AutoTranslate::Off);
    amount->set_v_size_flags(SizeFlags{Place::Center, false});
    amount->set_meta("skills_density_skip", true);
    Label *shown = row->add(std::move(amount));
    // The amount gets what the icon and the separation of 4 leave of the slot. A single reward has
    // 150 - 36 - 4 = 110 px, one of two has 104 - 36 - 4 = 64, and a reward in the column has 150
    // - 30 - 4 = 116. The floor of 16 keeps the width positive for a narrow slot.
    ui_kit::_fit_now(*shown, shown->text(), std::max(16.0f, slot.rect.size.x - slot.icon - 4), slot.text_size,
                     14, false);
    window_kit::inspectable(*row, reward);
    return row;
}

void balance_row(ScreenHost &host, VBoxContainer &page) {
    auto *row = page.make_child<HBoxContainer>("KeyBalance");
    row->set_alignment(BoxAlign::End);
    row->add_theme_constant_override("separation", 8);
    // Asking for the art of a one-key reward gives the balance the same picture that a key reward
    // shows.
    const std::string key_icon = reward_art(host, Dict{{"type", "ember_key"}, {"amount", 1}});
    auto icon = _art(host, key_icon, 34);
    icon->set_name("KeyBalanceIcon");
    icon->set_custom_minimum_size({34, 34});
    icon->set_v_size_flags(SizeFlags{Place::Center, false});
    Control *placed = row->add(std::move(icon));
    window_kit::tip(*placed, window_kit::Icon(key_icon), std::string(KEYS_TITLE), std::string(KEYS_HELP));
    // Without a game the row still stands and shows a balance of 0.
    const int64_t held = host.session().game() ? offers::keys(host.session().game()->state()) : 0;
    auto amount = _text(host, BigNumber::short_text(double(held)), ui_kit::FONT_HEADER, WHITE, 4);
    amount->set_name("KeyBalanceAmount");
    amount->set_auto_translate(AutoTranslate::Off);
    amount->set_v_size_flags(SizeFlags{Place::Center, false});
    row->add(std::move(amount));
    auto *help = row->make_child<VBoxContainer>("KeysHelp");
    help->set_v_size_flags(SizeFlags{Place::Center, false});
    std::vector<window_kit::Icon> icons;
    for (std::string_view path : KEYS_HELP_ICONS)
        icons.emplace_back(path);
    window_kit::help_note(host, *help, std::string(KEYS_HELP), std::move(icons));
}

} // namespace

uint32_t key_glow_rgb(const Dict &offer) {
    const std::string id = json::text(offer, "id");
    for (const Themed &t : KEY_GLOW_BY_ID)
        if (t.key == id)
            return t.rgb;
    return period_rgb(offer);
}

// The directory and the name are joined without a separator, so `FLOW_DIR` has to end in one. An
// id outside the table gives "", which key_chest_art reads as "no art of its own".
std::string key_art_file(std::string_view offer_id) {
    for (const Named &n : KEY_ART)
        if (n.id == offer_id)
            return std::string(FLOW_DIR) + std::string(n.art) + ".png";
    return {};
}

// A table entry alone is not enough: the file must also exist, so an entry whose picture is not
// packaged still ends at the kind's art instead of a dead path.
std::string key_chest_art(FileSystem &files, const Dict &offer) {
    const std::string own = key_art_file(json::text(offer, "id"));
    if (!own.empty() && files.exists(own))
        return own;
    return kind_art(files, offer);
}

std::vector<LineSlot> key_reward_slots(int count) {
    std::vector<LineSlot> out;
    if (count <= 0)
        return out;
    constexpr float LEFT = 12;
    // One reward gets the full 150 px. Two stand at x 12 and 117, each 104 wide, which leaves 1 px
    // between them.
    if (count <= 2) {
        const float w = count == 1 ? 150 : 104;
        for (int i = 0; i < count; ++i)
            out.push_back({Rect2(LEFT + 105 * float(i), 94, w, 40), 36, 26});
        return out;
    }
    // The column always runs from y 68 to at most 208. Three rewards have a step of 46.7 and keep
    // the full height of 36; four have a step of 35 and are cut to 35, so neighbours never
    // overlap.
    const float step = 140.0f / float(count);
    for (int i = 0; i < count; ++i)
        out.push_back({Rect2(LEFT, 68 + step * float(i), 150, std::min(36.0f, step)), 30, 24});
    return out;
}

std::string key_clock_text(const GameState &game, const Dict &offer, const Words &words) {
    // A negative time means that the chest has no end. Zero is still a time and goes on to
    // clock_text.
    const int64_t left = offers::seconds_left(game, offer);
    if (left < 0)
        return {};
    return clock_text(left, offers::is_timed(offer), words);
}

Image soft_glow_image(int side) {
    // The gradient is white so that the colour key_card sets on the glow comes through unchanged;
    // one picture then serves chests of every colour.
    return Image::radial_gradient(
        side, {{0.0f, Color(1, 1, 1, 1)}, {0.45f, Color(1, 1, 1, 0.55f)}, {1.0f, Color(1, 1, 1, 0)}});
}

TextureRef soft_glow(ResourceCache *files) {
    if (!files)
        return Texture::create(soft_glow_image());
    // This is a reference into the cache, so filling it here stores the texture for the next card.
    SoftGlow &kept = files->kept<SoftGlow>();
    if (!kept.texture)
        kept.texture = Texture::create(soft_glow_image());
    return kept.texture;
}

std::unique_ptr<HBoxContainer> _reward_line(ScreenHost &host, const LineRow &row, bool dim) {
    auto line = std::make_unique<HBoxContainer>("PackRewardRow");
    line->add_theme_constant_override("separation", 8);
    line->tooltip = row.name;
    auto icon = _art(host, row.icon, 34);
    icon->set_name("PackRewardIcon");
    icon->set_custom_minimum_size({34, 34});
    icon->set_v_size_flags(SizeFlags{Place::Center, false});
    icon->set_meta(screen_pass::NO_TILE_BACKING, true);
    // Only the colour channels are lowered; the alpha of 1 keeps the icon solid, so it looks grey
    // and not see-through.
    if (dim)
        icon->set_modulate(Color(KEY_DIM, KEY_DIM, KEY_DIM, 1));
    line->add(std::move(icon));
    auto amount = _text(host, row.amount, ui_kit::FONT_HEADER, AMOUNT_LIGHT, 5);
    amount->set_name("PackRewardAmount");
    amount->set_auto_translate(AutoTranslate::Off);
    amount->set_vertical_alignment(TextVAlign::Center);
    amount->set_v_size_flags(SizeFlags{Place::Center, false});
    line->add(std::move(amount));
    // A line without a reward has nothing to inspect, so it lets the tap pass on to whatever holds
    // it.
    if (row.has_reward)
        window_kit::inspectable(*line, row.reward);
    else
        line->set_mouse_filter(MouseFilter::Pass);
    return line;
}

// Builds the card from the back to the front: the glow is added before the art so that the art
// lies over it. Everything is pinned by anchors inside one plain body instead of being stacked by
// a container, so the positions of rewards, art, button and band must be kept clear of each other
// by hand.
Control *key_card(ScreenHost &host, Control &parent, const Dict &offer) {
    const std::string id = json::text(offer, "id");
    GameState *game = host.session().game();
    auto *cell = parent.make_child<MarginContainer>(std::string(CELL_PREFIX) + id);
    cell->set_h_size_flags(EXPAND_FILL);
    for (const char *side : {"margin_left", "margin_top", "margin_right", "margin_bottom"})
        cell->add_theme_constant_override(side, 0);
    auto *card = cell->make_child<PanelContainer>("PackCard_" + id);
    // The margins are changed on a clone, so the box that row_box hands out keeps its own. Zero
    // margins let the body, and with it the limit band, reach the card's edges.
    std::shared_ptr<StyleBox> box = flow_chrome_kit::row_box(false)->clone();
    box->set_content_margins(Sides(0, 0, 0, 0));
    card->add_theme_stylebox_override("panel", box);
    card->set_h_size_flags(EXPAND_FILL);
    auto *body = card->make_child<Control>("KeyCardBody");
    // The pinned children do not set the body's height, so it is stated here. The width comes from
    // the grid column.
    body->set_custom_minimum_size({0, KEY_CARD_H});
    body->set_mouse_filter(MouseFilter::Pass);

    // A card can be built without a game: the clock and the limit text are then empty and the art
    // is not greyed.
    const bool timed = offers::is_timed(offer);
    auto clock = line_text(host, game ? key_clock_text(*game, offer, words_of(host)) : std::string(),
                           ui_kit::FONT_BADGE, timed ? ui_kit::ORANGE : CLOCK_PLAIN, 3, "KeyClock");
    clock->set_auto_translate(AutoTranslate::Off);
    embolden(host, *clock);
    pin(*body, std::move(clock), Sides(0, 0, 1, 0), Sides(8, 6, -8, 28));

    const std::string name = display_name(host, offer);
    auto title = line_text(host, name, 25, TITLE_GOLD, 4, "WareTitle");
    title->set_auto_translate(AutoTranslate::Off);
    Label *shown_title =
        static_cast<Label *>(pin(*body, std::move(title), Sides(0, 0, 1, 0), Sides(8, 30, -8, 62)));
    ui_kit::_fit_now(*shown_title, name, 320, 25, 18);

    // Being sold out changes only the art here; the price button below is built either way.
    const bool sold = game && offers::remaining(*game, offer) <= 0;
    auto glow = std::make_unique<TextureRect>("KeyArtGlow");
    glow->set_texture(soft_glow(keys_cache(host)));
    glow->set_ignore_texture_size(true);
    glow->set_stretch_mode(StretchMode::KeepAspectCentered);
    glow->set_filter(CanvasItem::FilterMode::Linear);
    glow->set_modulate_color(offer_fx::lightened(key_tab_rgb(key_glow_rgb(offer)), 0.1f));
    glow->set_meta(screen_pass::LIGHT_OVERLAY, true);
    glow->set_meta(screen_pass::NO_TILE_BACKING, true);
    glow->set_mouse_filter(MouseFilter::Ignore);
    // Square in the right half: as wide as the half allows, up to its own size, so it stays on the card.
    pin(*body, std::move(glow), Sides(0.5f, 0, 1, 0), Sides(0, 60, 0, 60 + GLOW_PX));
    ResourceCache *files = keys_cache(host);
    auto art = _art(host, files ? key_chest_art(files->files(), offer) : std::string(), ART_PX);
    art->set_name("KeyArt");
    if (sold)
        art->set_modulate(Color(KEY_DIM, KEY_DIM, KEY_DIM, 1));
    // The art shares the glow's centre: 0.75 of the width is the middle of the right half, and its
    // height runs from 96.5 to 233.5, around the glow's middle at 60 + 105 = 165.
    pin(*body, std::move(art), Sides(0.75f, 0, 0.75f, 0),
        Sides(-ART_PX / 2, 60 + (GLOW_PX - ART_PX) / 2, ART_PX / 2, 60 + (GLOW_PX + ART_PX) / 2));

    // Entries that are not objects are dropped before the slots are worked out, so slots and rows
    // have the same length and the column is shared only by rewards that are drawn. The pointers
    // lead into `offer`, which outlives this loop.
    const List &rewards = json::list(offer, "rewards");
    std::vector<const Dict *> rows;
    for (const Value &r : rewards)
        if (r.is_object())
            rows.push_back(&r.as_object());
    const std::vector<LineSlot> slots = key_reward_slots(int(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i)
        _place(*body, ware_pill(host, *rows[i], slots[i]), slots[i].rect);

    // The button's parts are found by name and resized before pin takes the button over. A button
    // without those nodes keeps its sizes, because the cast of a missing node gives null.
    auto buy = price_button(host, offer, BUY_W, BUY_H, true, confirm);
    if (auto *key_icon = dynamic_cast<Control *>(buy->find("OfferKeyIcon")))
        key_icon->set_custom_minimum_size({36, 36});
    if (auto *cost = dynamic_cast<Label *>(buy->find("OfferKeyAmount")))
        cost->add_theme_font_size_override("font_size", 28);
    // Keeps the button 8 px above the band: its bottom is 30 + 8 = 38 px and its top 97 px from
    // the card's lower edge, so at the least height of 311 it spans 214 to 273. The reward column
    // ends at 208.
    pin(*body, std::move(buy), Sides(0.5f, 1, 0.5f, 1),
        Sides(-BUY_W / 2, -BAND_H - 8 - BUY_H, BUY_W / 2, -BAND_H - 8));

    auto band = std::make_unique<PanelContainer>("KeyLimitBand");
    auto band_style = ui_kit::flat(Color(0, 0, 0, 0.45f), Color::bytes(0x6e, 0x4a, 0x2c), 1, 0);
    // Thin enough for the band's own height.
    band_style->set_content_margins(Sides(8, 2, 8, 2));
    band->add_theme_stylebox_override("panel", band_style);
    // The band takes no input, so a tap on it still counts as a tap on the card.
    band->set_mouse_filter(MouseFilter::Ignore);
    auto limit = line_text(host, game ? limit_text(*game, offer, words_of(host)) : std::string(), 20,
                           BAND_TEXT, 3, "KeyLimitText");
    limit->set_auto_translate(AutoTranslate::Off);
    embolden(host, *limit);
    band->add(std::move(limit));
    pin(*body, std::move(band), Sides(0, 1, 1, 1), Sides(0, -BAND_H, 0, 0));

    _detail_tap(*card, host, id);
    return cell;
}

void refresh_key_clocks(ScreenHost &host, Node &root) {
    GameState *game = host.session().game();
    if (!game)
        return;
    // Read once for the whole walk, as the words are the same for every clock.
    const Words words = words_of(host);
    screen_pass::walk(root, [&](Node &node) {
        auto *label = dynamic_cast<Label *>(&node);
        if (!label || label->name() != "KeyClock")
            return true;
        // The clock stands in the card body, inside the card, inside the chest's cell.
        for (Node *up = label->parent(); up; up = up->parent()) {
            // Climbs to the nearest ancestor whose name has the cell prefix and stops there. If
            // the game no longer has the offer, the label keeps its last text.
            const std::string &name = up->name();
            if (!name.starts_with(CELL_PREFIX))
                continue;
            const Dict &offer = offers::offer(*game, std::string_view(name).substr(CELL_PREFIX.size()));
            if (!offer.empty())
                label->set_text(key_clock_text(*game, offer, words));
            break;
        }
        return true;
    });
}

void build_keys(ScreenHost &host, VBoxContainer &page) {
    ResourceCache *files = keys_cache(host);
    // No icon stands on the page yet, so the trimming is put off until the rows and cards below
    // have been added.
    screen_pass::later(NodeRef(&page), "shop_keys_trim", [files](Node &n) { trim_icons(files, n); });
    GameState *game = host.session().game();
    // Runs before the balance and the list are read, so both show the state it leaves behind.
    if (game)
        offers::check(*game);
    balance_row(host, page);
    GridContainer *grid = shop_cards::grid(page, "KeyShopGrid", 2);
    grid->add_theme_constant_override("h_separation", 12);
    grid->add_theme_constant_override("v_separation", 7);
    // Without a game the page ends here, with a zero balance and an empty grid.
    if (!game)
        return;
    for (const std::string &id : offers::shop_list(*game, {"key_shop"})) {
        const Dict &offer = offers::offer(*game, id);
        if (!offer.empty())
            key_card(host, *grid, offer);
    }
}

} // namespace shop_packs
