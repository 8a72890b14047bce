// The pack kit's price captions and value badge texts, and the one price button every pack screen
// buys through: "WATCH" for a free pack (an advert pays for it), the Ember Key cost over a key icon
// for a key chest, the store's price for a money pack. A pack that can be taken now is ready: the
// ember (or gold) plate; anything else wears the iron plate, disabled, with the reason as tooltip.
// A money pack is ready only where the store can sell it; its fallback caption is only shown.

#include "base/format.h"
#include "base/json.h"
#include "cloud/plugin.h"
#include "cloud/store.h"
#include "engine/containers.h"
#include "engine/resources.h"
#include "engine/style_box.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "screens/shop/shop_packs.h"
#include "shop/offers.h"
#include "shop/offers_store.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/offer_fx.h"
#include "ui/screen_host.h"
#include "ui/screen_pass.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>

namespace shop_packs {

namespace {

// The first `chars` characters of UTF-8 text, never cutting one in two.
std::string first_chars(std::string_view text, size_t chars) {
    size_t at = 0;
    size_t seen = 0;
    while (at < text.size()) {
        // UTF-8 continuation bytes have the form 10xxxxxx, so the mask lets only the first byte of
        // a character through to be counted.
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
            // The stop comes at the first byte of the next character, so `at` already stands past
            // the last wanted one. With `chars` 1, "₺12" gives all three bytes of "₺".
            if (seen == chars)
                break;
            ++seen;
        }
        ++at;
    }
    return std::string(text.substr(0, at));
}

} // namespace

// Picks the caption in a fixed order: the store's own text, cut to length, then a price worked out
// from the offer's dollar price, then an empty string, for which the price button puts its own
// word.
std::string shown_price(const Dict &offer, std::string_view store_text, std::string_view locale) {
    if (!store_text.empty())
        return first_chars(store_text, STORE_PRICE_CHARS);
    const double base = json::num(offer, "base_price_usd", 0.0);
    // Written as a negated test so that NaN fails it too, along with zero and negative prices.
    if (!(base > 0.0) || !std::isfinite(base))
        return {};
    // Lira prices go to the nearest multiple of 5 and then one kuruş below it: a product of 173 is
    // 34.6 fives, rounds to 35, gives 175 and shows as "174,99 TL".
    if (locale.starts_with("tr")) {
        // std::round rounds halves away from zero.
        const double lira = std::round(base * TRY_FACTOR / 5.0) * 5.0 - 0.01;
        std::string text = fill("%.2f", {lira});
        if (const size_t dot = text.find('.'); dot != std::string::npos)
            text[dot] = ',';
        return text + " TL";
    }
    return fill("$%.2f", {base});
}

std::string value_text(double multiple) {
    // NaN fails the comparison and infinity the second test, so a multiple that can't be worked
    // out gives no badge text.
    if (!(multiple > 0.0) || !std::isfinite(multiple))
        return {};
    // Floored to tenths like the figure itself, so 2.96 never shows as 3.0.
    const double tenths = std::floor(multiple * 10.0 + 1e-9) / 10.0;
    // A multiple under 0.1 floors to zero tenths; it gives no text rather than "×0.0".
    if (!(tenths > 0.0))
        return {};
    return fill("×%.1f", {tenths});
}

namespace {

// Null while the node is outside the tree, or when the tree has no such service.
ResourceCache *price_cache(const Node &node) {
    return node.tree() ? node.tree()->service<ResourceCache>() : nullptr;
}

Color rgb(uint32_t hex) {
    // Shifts bind tighter than `&`, so each channel is moved down first and masked after: 0xe0352b
    // becomes 224, 53, 43.
    return Color::bytes(int(hex >> 16 & 0xff), int(hex >> 8 & 0xff), int(hex & 0xff));
}

// The pack buttons' shine: an upright, fainter band than the price plate's.
constexpr offer_fx::ShineLook PACK_SHINE{"OfferShine", 0.12f, 10.0f, false, Color(1, 0.97f, 0.85f, 0.14f),
                                         1.1,          3.4};

// Makes one button state's look from the shared plate texture, told apart only by its tint. The
// negative top and bottom expand margins pull the drawn plate in by `cut` on both edges, while the
// control keeps its own size.
std::shared_ptr<StyleBoxTexture> plate_look(const TextureRef &plate, Color tint, float cut) {
    auto box = std::make_shared<StyleBoxTexture>();
    box->texture = plate;
    box->texture_margins = Sides(8, 8, 8, 8);
    box->set_content_margins(Sides(14, 2, 14, 2));
    box->modulate = tint;
    box->set_expand_margins(Sides(0, -cut, 0, -cut));
    return box;
}

} // namespace

static double now_seconds(const ScreenHost &host) {
    const Clock *clock = host.session().services().clock;
    // Falls back to zero when the session has no clock, so callers need no check of their own.
    return clock ? double(clock->monotonic_ms()) / 1000.0 : 0.0;
}

bool store_ready(ScreenHost &host) {
    offers_store::Purchases *store = host.session().purchases();
    return store && store->ready();
}

// Gathers what the plain overload needs. The store is asked only for an offer with a sku and only
// once it is ready; in the other cases, or when the sku isn't among its products, the text stays
// empty and the offer's dollar price is used. Without a translation service the locale is empty,
// which leads to the dollar form.
std::string shown_price(ScreenHost &host, const Dict &offer) {
    std::string store_text;
    const std::string sku = json::text(offer, "sku");
    if (!sku.empty() && store_ready(host)) {
        PluginRegistry *plugins = host.tree() ? host.tree()->service<PluginRegistry>() : nullptr;
        const auto products = store::store_products(plugins ? plugins->get(MORVANE_CLOUD) : nullptr);
        if (auto it = products.find(sku); it != products.end())
            store_text = it->second;
    }
    UiContext *ui = host.ui();
    TranslationService *tr = ui ? ui->translations() : nullptr;
    return shown_price(offer, store_text, tr ? std::string_view(tr->locale()) : std::string_view());
}

std::string value_help(const Words &words, int64_t saving_percent) {
    return said(words, VALUE_HELP) + "\n" + said(words, VALUE_STRIKE) + "\n" +
           fill(said(words, VALUE_SAVES), {saving_percent});
}

std::string value_text(const GameState &game, const Dict &offer) {
    return value_text(offers::value_multiple(game, offer));
}

namespace {

// Builds the button without its red dot. It settles the pack's kind and readiness first, lets the
// host's kit make a plain button from them, and then dresses it. Key chests, buttons that are not
// ready and a missing plate texture each return early with the look reached so far.
std::unique_ptr<Button> price_button_body(ScreenHost &host, const Dict &offer, float width, float height,
                                          bool gold, Take take) {
    const std::string id = json::text(offer, "id");
    GameState *game = host.session().game();
    // Without a game nothing counts as sold out, but `ready` below stays false as well, so the
    // button is still disabled.
    const bool sold = game && offers::remaining(*game, offer) <= 0;
    const bool free = json::flag(offer, "free");
    const Value *cost = offer.if_contains("cost");
    // `free` wins over a cost: an offer carrying both is treated as free and its cost is not read.
    const bool keyed = !free && cost && cost->is_object();
    // A missing or negative amount becomes 0, which the key comparison below then treats as a cost
    // that holding no keys can meet.
    const int64_t key_cost = keyed ? std::max<int64_t>(0, json::whole(cost->as_object(), "amount", 0)) : 0;

    std::string caption = free ? std::string("WATCH") : shown_price(host, offer);
    // The order of these tests is the priority: "Sold out" replaces a key cost or price, and "Buy"
    // stands in only when no price could be shown.
    if (keyed)
        caption = thousands(key_cost);
    if (sold)
        caption = "Sold out";
    if (caption.empty())
        caption = "Buy";
    // Only real price texts count here. "Buy", "WATCH" and "Sold out" are words and stay open to
    // translation.
    const bool money_caption = !free && !keyed && !sold && caption != "Buy";
    bool ready = false;
    if (game && !sold)
        ready = free || (keyed && offers::keys(game->state()) >= key_cost) ||
                (!free && !keyed && store_ready(host));

    // Runs as a ready free button is built, not when it is pressed, so rebuilding a screen calls
    // it again.
    if (free && ready && game)
        game->analytics().ad_offer(FREE_PLACEMENT, offers::ad_free(*game), now_seconds(host));

    ScreenHost *h = &host;
    // The press handler outlives this call, so it holds copies of the id and of `take` and no
    // reference to `offer`. It keeps the host by pointer, so the host must live as long as the
    // button.
    auto button = widgets::small_button(
        host.kit(), caption,
        [h, id, take] {
            // An empty `take` is allowed; the press then does nothing.
            if (take)
                take(*h, id);
        },
        ready, width, height);
    button->set_name("OfferBuy_" + id);
    button->set_h_size_flags(SizeFlags{Place::Center, false});
    button->set_disabled(!ready);
    // A store's price is shown as the store wrote it.
    if (money_caption)
        button->set_auto_translate(AutoTranslate::Off);
    // A sold out pack gets no tooltip, since its caption already gives the reason. A free pack
    // that is not ready for want of a game gets none either.
    if (!ready && !sold) {
        if (keyed)
            button->tooltip = std::string(NO_KEYS_MESSAGE);
        else if (!free)
            button->tooltip = std::string(offers::NO_STORE_MESSAGE);
    }
    // The spoken name joins the pack and its caption, which a key chest needs most, because its
    // caption is made invisible just below.
    button->accessible_name = display_name(host, offer) + ", " + ui_kit::tr_text(host, caption);
    button->set_meta(screen_pass::COMPACT_MARKER, true);

    if (keyed) {
        // The caption stays on the button as text but is drawn fully transparent in these states,
        // so that the icon and amount row can take its place without both showing.
        for (std::string_view name : {"font_color", "font_hover_color", "font_pressed_color",
                                      "font_focus_color", "font_disabled_color", "font_outline_color"})
            button->add_theme_color_override(name, Color(0, 0, 0, 0));
        auto *row = button->make_child<HBoxContainer>("OfferKeyPrice");
        row->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        row->set_alignment(BoxAlign::Center);
        // Without this the row, which covers the whole button, would catch the presses meant for
        // it.
        row->set_mouse_filter(MouseFilter::Ignore);
        row->add_theme_constant_override("separation", 4);
        Dict key_row{{"type", "ember_key"}, {"amount", 1}};
        auto icon = _art(host, reward_art(host, key_row), 26);
        icon->set_name("OfferKeyIcon");
        icon->set_v_size_flags(SizeFlags{Place::Center, false});
        row->add(std::move(icon));
        auto amount = _text(host, caption, ui_kit::FONT_BUTTON_SM, WHITE);
        amount->set_name("OfferKeyAmount");
        amount->set_auto_translate(AutoTranslate::Off);
        row->add(std::move(amount));
        // The host's button turns a short caption (a two-digit cost) into a large glyph label of
        // its own; the key row already shows the cost.
        if (auto *glyph = dynamic_cast<Label *>(button->find_child("GlyphCaption"))) {
            glyph->set_text("");
            glyph->set_visible(false);
        }
        // Key chests leave here, ready or not, so they keep the kit's plate and get neither the
        // gold skin nor the shine and pulse.
        return button;
    }
    if (!ready)
        return button;
    ResourceCache *files = price_cache(host);
    if (!gold) {
        TextureRef plate = offer_fx::tex(files, PRICE_PLATE);
        if (!plate)
            return button;
        // Heights under 48 are made by trimming the plate: 40 gives a cut of 4, which on a control
        // 48 tall draws the plate 40 tall. From 48 up nothing is cut.
        const float cut = height < 48 ? (48 - height) / 2 : 0;
        button->add_theme_stylebox_override("normal", plate_look(plate, WHITE, cut));
        button->add_theme_stylebox_override("focus", plate_look(plate, WHITE, cut));
        // Tint channels above 1 brighten the shared texture for hover, and the ones below 1 darken
        // it for a press. No disabled look is set, as only ready buttons get this far.
        button->add_theme_stylebox_override("hover", plate_look(plate, Color(1.12f, 1.08f, 1.0f), cut));
        button->add_theme_stylebox_override("pressed", plate_look(plate, Color(0.85f, 0.8f, 0.75f), cut));
        for (std::string_view name : {"font_color", "font_pressed_color", "font_focus_color"})
            button->add_theme_color_override(name, Color::bytes(0xff, 0xf0, 0xd0));
        button->add_theme_color_override("font_hover_color", Color::bytes(0xff, 0xf6, 0xe0));
        button->add_theme_color_override("font_outline_color", Color(0, 0, 0, 1));
        button->add_theme_constant_override("outline_size", 5);
        button->add_theme_font_size_override("font_size", height < 40 ? 22 : height < 56 ? 24 : 28);
        return button;
    }
    offer_fx::skin_price(*button, files, height >= 72 ? 32 : height >= 64 ? 28 : 22);
    add_shine(*button);
    pulse(*button);
    return button;
}

} // namespace

// Wraps the body because that has several return points; adding the dot here covers them all in
// one place.
std::unique_ptr<Button> price_button(ScreenHost &host, const Dict &offer, float width, float height,
                                     bool gold, Take take) {
    std::unique_ptr<Button> button = price_button_body(host, offer, width, height, gold, std::move(take));
    // The dot goes on last, over the plate and its shine.
    if (json::flag(offer, "free") && !button->disabled()) {
        Control *dot = ui_kit::red_dot(*button);
        dot->set_offsets(Sides(-12, -4, 4, 12));
    }
    return button;
}

std::unique_ptr<Control> key_line(ScreenHost &host, const Dict &offer) {
    const int64_t mileage = json::whole(offer, "mileage", 0);
    // No keys to earn means no row at all, so callers must handle null.
    if (mileage <= 0)
        return nullptr;
    auto row = std::make_unique<HBoxContainer>("OfferKeys");
    row->set_alignment(BoxAlign::End);
    row->add_theme_constant_override("separation", 4);
    row->set_mouse_filter(MouseFilter::Ignore);
    row->add(_art(host, reward_art(host, Dict{{"type", "ember_key"}, {"amount", 1}}), 30));
    auto label = _text(host, fill("+%d", {mileage}), ui_kit::FONT_BODY, ui_kit::GOLD, 4);
    label->set_name("OfferKeysAmount");
    label->set_auto_translate(AutoTranslate::Off);
    label->set_horizontal_alignment(TextAlign::Left);
    // Room for five digits.
    label->set_custom_minimum_size({4 + 0.62f * ui_kit::FONT_BODY * 5, 0});
    row->add(std::move(label));
    return row;
}

// Builds a square tile whose layers are added from back to front: glow, icon, dark band, count,
// badge. Positions follow from `px`: at 72 the icon is 56 wide from y 2 to 58, and the 26 high
// band starts at 46, covering the icon's foot.
std::unique_ptr<PanelContainer> reward_tile(ScreenHost &host, const Dict &reward, float px, Color theme) {
    const bool hero = hero_type(json::text(reward, "type"));
    auto tile = std::make_unique<PanelContainer>("OfferTile");
    tile->set_custom_minimum_size({px, px});
    tile->tooltip = window_kit::_reward_name(host, reward);
    auto style =
        ui_kit::flat(Color::bytes(0x1c, 0x14, 0x10, 235), rgb(hero ? HERO_RIM : PLAIN_RIM), hero ? 3 : 2, 8);
    // A content margin would inset the room, and the positions below, reckoned from the full `px`,
    // would run past the tile.
    style->set_content_margin_all(0);
    if (hero) {
        style->shadow_color = Color::bytes(0xe0, 0x35, 0x2b, 140);
        style->shadow_size = 6;
    }
    tile->add_theme_stylebox_override("panel", style);
    // A PanelContainer lays out its direct children itself, so the freely placed parts go into a
    // plain Control, where their rects hold.
    auto *room = tile->make_child<Control>("OfferTileRoom");
    room->set_mouse_filter(MouseFilter::Ignore);
    if (hero) {
        // The glow is optional: without the halo texture a hero tile still has its rim, shadow and
        // badge.
        if (TextureRef halo = offer_fx::tex(price_cache(host), offer_fx::HALO)) {
            auto *glow = room->make_child<TextureRect>("OfferTileGlow");
            glow->set_texture(halo);
            glow->set_ignore_texture_size(true);
            glow->set_stretch_mode(StretchMode::KeepAspectCentered);
            glow->set_modulate_color(Color(0.9f, 0.2f, 0.15f, 0.28f));
            glow->set_mouse_filter(MouseFilter::Ignore);
            glow->set_meta(screen_pass::LIGHT_OVERLAY, true);
            glow->set_rect(Rect2(4, 4, px - 8, px - 8));
        }
    }
    auto icon = _art(host, reward_art(host, reward), px - 16);
    icon->set_name("OfferTileIcon");
    icon->set_rect(Rect2(8, 2, px - 16, px - 16));
    room->add(std::move(icon));
    auto *band = room->make_child<ColorRect>("OfferTileBand", Color(0, 0, 0, 0.66f));
    const float band_h = px >= 72 ? 26 : 22;
    band->set_rect(Rect2(0, px - band_h, px, band_h));
    band->set_mouse_filter(MouseFilter::Ignore);
    auto count = _text(host, amount_text(reward), px >= 72 ? 22 : 18, WHITE, 6);
    count->set_name("OfferTileCount");
    count->set_auto_translate(AutoTranslate::Off);
    count->set_horizontal_alignment(TextAlign::Center);
    count->set_rect(Rect2(6, px - band_h, px - 12, band_h));
    // `count` is moved from here, so the fitting below works through the pointer that `add`
    // returns.
    Label *shown = room->add(std::move(count));
    ui_kit::_fit_now(*shown, shown->text(), px - 12, px >= 72 ? 22 : 18, 16, false);
    if (hero) {
        auto *badge = room->make_child<Panel>("OfferTileBadge");
        // A corner radius of 9 on an 18 pixel square makes the badge a disc.
        badge->add_theme_stylebox_override("panel", ui_kit::flat(theme, theme, 0, 9));
        badge->set_rect(Rect2(px - 20, 2, 18, 18));
        badge->set_mouse_filter(MouseFilter::Ignore);
    }
    window_kit::inspectable(*tile, reward);
    return tile;
}

Control *add_shine(Control &target) {
    // Looks for a shine by name first, so calling this twice on one target returns the first band
    // and doesn't stack a second.
    if (auto *had = dynamic_cast<Control *>(target.find_child(PACK_SHINE.name)))
        return had;
    return target.add(offer_fx::shine(PACK_SHINE));
}

// Makes the button swell and shrink about its middle. A tween needs the tree, and a button fresh
// from the builder isn't in it yet, so the start may have to wait until the node enters.
void pulse(Control &button) {
    // The callbacks below can run after the button is gone; they go through this reference and do
    // nothing once it no longer resolves.
    NodeRef ref(&button);
    auto start = [ref] {
        auto *c = ref.as<Control>();
        if (!c || !c->tree())
            return;
        c->set_pivot(c->size() * 0.5f);
        auto set = [ref](double k) {
            if (auto *b = ref.as<Control>()) {
                // The size can change after the tween starts, as when a container lays the button
                // out, so the pivot is set again at each step to keep the scaling centred.
                b->set_pivot(b->size() * 0.5f);
                b->set_scale({float(k), float(k)});
            }
        };
        auto tween = c->tree()->create_tween(*c);
        tween->set_loops(0).set_trans(Trans::Sine).set_ease(Ease::InOut);
        tween->method(set, 1.0, double(PULSE_SCALE), PULSE_SECONDS);
        // Ends on the scale the first leg starts from, so a repeat follows without a jump.
        tween->method(set, double(PULSE_SCALE), 1.0, PULSE_SECONDS);
    };
    if (button.inside_tree()) {
        start();
        return;
    }
    // A node can enter the tree more than once, for example when moved to another parent. The flag
    // keeps a second tween from joining the first, and is shared so that copies of the handler see
    // the same value.
    auto done = std::make_shared<bool>(false);
    button.entered.connect([done, start] {
        if (*done)
            return;
        *done = true;
        start();
    });
}

} // namespace shop_packs
