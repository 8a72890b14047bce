/*
 * Builds the help card shown over a host, and the button that opens it. The open function
 * assembles the card from the inside out, then either measures and places it beside an anchor or
 * hands it to a centring container, and finally gives the whole layer to the host. An open card is
 * found again through its node name on the host, which current relies on.
 */
#include "ui/icon_help.h"

#include "engine/input.h"
#include "engine/tree.h"
#include "game/content_db.h"
#include "ui/host_feedback.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>

namespace icon_help {

namespace {

namespace wk = window_kit;

// Takes the node out of pointer handling and hands it back, so it can wrap a make_child call. The
// card's own parts must not catch the tap that is meant for the layer behind them.
template <class T> T *ignore(T *c) {
    c->set_mouse_filter(MouseFilter::Ignore);
    return c;
}

Vec2 view_of(ScreenHost &host) {
    return host.tree() ? host.tree()->platform().view_size() : host.size();
}

// Below the anchor, or above it when the screen has no room below; always inside the screen.
Vec2 beside(const Rect2 &anchor, Vec2 card, Vec2 view) {
    // Example: in a view 800 high, a card 200 high under an anchor spanning 700 to 740 would start
    // at 748 and end at 948, past 792, so it goes above, at 700 - 8 - 200 = 492.
    constexpr float GAP = 8;
    float y = anchor.bottom() + GAP;
    if (y + card.y > view.y - GAP)
        y = anchor.top() - GAP - card.y;
    float x = anchor.center().x - card.x / 2;
    // The inner max keeps the upper limit from falling under GAP when the card is larger than the
    // view, as std::clamp needs ordered limits; such a card starts at GAP and runs over the far
    // edge.
    x = std::clamp(x, GAP, std::max(GAP, view.x - card.x - GAP));
    y = std::clamp(y, GAP, std::max(GAP, view.y - card.y - GAP));
    return {std::floor(x), std::floor(y)};
}

} // namespace

// A slot without a word of its own comes back as it is, and an empty slot gives an empty string,
// on which item_details leaves the row out.
std::string purpose_of(std::string_view slot) {
    if (slot == "weapon")
        return "Weapon";
    if (slot == "talisman" || slot == "accessory")
        return "Talisman";
    if (slot == "armor")
        return "Armor";
    return std::string(slot);
}

VBoxContainer *item_details(const Node &near, Control &parent, const ContentDB &db, std::string_view item,
                            int grade) {
    const Value *found = item.empty() ? nullptr : db.items.if_contains(item);
    const Dict *row = found ? found->if_object() : nullptr;
    // Leaves before the block is made, so an unknown item adds nothing to the parent.
    if (!row)
        return nullptr;
    auto *block = ignore(parent.make_child<VBoxContainer>("ItemDetails"));
    block->add_theme_constant_override("separation", 4);
    auto *name =
        block->add(ui_kit::label(near, json::text(*row, "name_en", item), ui_kit::FONT_BODY, ui_kit::GOLD));
    name->set_name("ItemName");
    name->set_horizontal_alignment(TextAlign::Center);
    wk::stat_row(*block, "Rarity", ContentDB::rarity_name(json::text(*row, "rarity")))
        ->set_name("ItemRarity");
    if (grade > 0)
        wk::stat_row(*block, "Grade", std::to_string(grade))->set_name("ItemGrade");
    const std::string purpose = purpose_of(json::text(*row, "slot"));
    if (!purpose.empty())
        wk::stat_row(*block, "Purpose", purpose)->set_name("ItemPurpose");
    return block;
}

void let_taps_through(Control &layer) {
    layer.set_mouse_filter(MouseFilter::Ignore);
    InputRouter *router = layer.tree() ? InputRouter::of(layer.tree()) : nullptr;
    if (!router)
        return;
    // The filter works through a reference it resolves at each event, so a layer that has gone by
    // then is simply not found.
    NodeRef held(&layer);
    router->set_input_filter(layer, [held](const InputEvent &e) {
        // Closes on the release of a real press; hovering and the press itself do not count. The
        // queued check keeps a second release from freeing the layer twice.
        if (e.kind == InputKind::Pointer && !e.hover && e.phase == PointerPhase::Up)
            if (Node *n = held.get(); n && !n->queued_for_freeing())
                n->queue_free();
        // False on every path, so the event goes on to what lies under the card.
        return false;
    });
}

// A closed card can remain a child of the host until the queued freeing happens; it is reported as
// no card.
Control *current(ScreenHost &host) {
    auto *c = dynamic_cast<Control *>(host.find_child(NODE_NAME));
    return c && !c->queued_for_freeing() ? c : nullptr;
}

Control *open(ScreenHost &host, const wk::Icon &icon, const std::string &title, const std::string &line,
              const std::string &item, Control *anchor) {
    std::unique_ptr<Control> layer = wk::tap_away_layer(host, NODE_NAME, LAYER, "IconHelpDim", 0.6f);

    const Vec2 view = view_of(host);
    // Leaves 32 units of the view's width free: a view 400 wide gets a card of 368, one of 552 or
    // more the full 520.
    const float width = std::min(CARD_WIDTH, view.x - 32);
    auto card = std::make_unique<PanelContainer>("IconHelpCard");
    card->set_mouse_filter(MouseFilter::Ignore);
    auto style = wk::_cell_style(wk::ROW_BG, wk::ROW_READY_EDGE, 2);
    style->set_content_margins(Sides(18, 14, 18, 14));
    card->add_theme_stylebox_override("panel", style);
    card->set_custom_minimum_size({width, 0});
    auto *column = ignore(card->make_child<VBoxContainer>("IconHelpColumn"));
    column->add_theme_constant_override("separation", ui_kit::GAP);
    if (!icon.empty()) {
        auto *art = column->add(wk::_art(icon, ART));
        art->set_name("IconHelpArt");
        art->set_h_size_flags({Place::Center, false});
    }
    auto *band = ignore(column->make_child<PanelContainer>("IconHelpTitleBand"));
    band->add_theme_stylebox_override("panel",
                                      ui_kit::flat(Color::bytes(0x3a, 0x2c, 0x1c), wk::ROW_EDGE, 1, 6));
    auto *heading = band->add(ui_kit::label(host, title, ui_kit::FONT_HEADER, ui_kit::GOLD));
    heading->set_name("IconHelpTitle");
    heading->set_horizontal_alignment(TextAlign::Center);
    if (!line.empty()) {
        auto *words = column->add(wk::_row_label(host, line, ui_kit::FONT_BODY, ui_kit::BONE));
        words->set_name("IconHelpLine");
        words->set_horizontal_alignment(TextAlign::Center);
    }
    if (host.session().db() && !item.empty())
        item_details(host, *column, *host.session().db(), item);

    // This has to follow the filling of the column, because the height is measured from the
    // finished content at the fixed width. An anchor outside the tree has no place on screen, so
    // that card is centred instead.
    if (anchor && anchor->inside_tree()) {
        const float height = card->combined_height_for_width(width);
        Rect2 at = anchor->global_rect();
        // The anchor's rectangle is global, while the card is placed relative to the host.
        at.position -= host.global_position();
        card->set_rect(Rect2(beside(at, {width, height}, view), {width, height}));
        layer->add(std::move(card));
        layer->set_meta("at_control", true);
    } else {
        auto *center = ignore(layer->make_child<CenterContainer>("IconHelpCenter"));
        center->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        center->add(std::move(card));
    }
    host.feedback().play_ui_cue("ui_open");
    // The host takes ownership of the layer here; callers get a plain pointer that ends with it.
    return host.add(std::move(layer));
}

std::unique_ptr<Button> tile(ScreenHost &host, const wk::Icon &icon, const std::string &amount,
                             const std::string &title, const std::string &line,
                             const std::string &node_name) {
    auto button = std::make_unique<Button>(node_name.empty() ? "HelpTile" : node_name);
    auto plate = ui_kit::flat(wk::TILE_FILL, wk::TILE_RIM, 2, 6);
    // One plate serves all the states, so the button looks the same when hovered, pressed or
    // focused.
    for (const char *state : {"normal", "hover", "pressed", "hover_pressed", "disabled", "focus"})
        button->add_theme_stylebox_override(state, plate);
    button->tooltip = title;
    button->set_custom_minimum_size({0, float(ui_kit::CONTROL)});
    auto *face = ignore(button->make_child<HBoxContainer>("HelpTileFace"));
    face->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    face->set_alignment(BoxAlign::Center);
    face->add_theme_constant_override("separation", 6);
    auto *art = face->add(wk::_art(icon, 40));
    art->set_name("HelpTileArt");
    art->set_v_size_flags({Place::Center, false});
    auto *count = face->add(ui_kit::label(host, amount, ui_kit::FONT_BODY, ui_kit::BONE, 3));
    count->set_name("HelpTileAmount");
    // The amount is data, not a phrase to be looked up for translation.
    count->set_auto_translate(AutoTranslate::Off);
    // The face is laid over the button; its width is the button's least.
    button->set_custom_minimum_size(
        {std::max(96.0f, face->combined_minimum_size().x + 16), float(ui_kit::CONTROL)});
    ScreenHost *h = &host;
    // Icon, title and line are copied into the handler because the arguments end with this call,
    // while the host is kept by pointer and must outlive the button. No item or anchor is passed,
    // so the card opens centred and without item details.
    button->pressed.connect([h, icon, title, line] { open(*h, icon, title, line); });
    return button;
}

} // namespace icon_help
