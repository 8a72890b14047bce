/*
 * Finds things in a spirit snapshot and builds the widgets the spirit views are made of. A view
 * takes a snapshot, opens its window through view_window, stops when that gives null, and then
 * fills the returned box with grids, cards and art. The lookups read the snapshot they are given
 * and leave the game alone. Builders that return a unique_ptr leave it to the caller to add the
 * widget to a parent, while view_window and grid return a plain pointer to something already in
 * place.
 */
#include "screens/spirits/bound_lanterns_parts.h"

#include "base/format.h"
#include "engine/containers.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "screens/spirits/bound_lanterns_ui.h"
#include "spirits/bound_lanterns.h"
#include "ui/button_states.h"
#include "ui/growth_stat_icon.h"
#include "ui/host_feedback.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_content.h"
#include "ui/screen_host.h"
#include "ui/spirit_portrait_ui.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>

namespace bound_lanterns_ui::parts {

std::string slot_caption(int64_t index) {
    // Slot 0 counts as the first slot, so index 1 reads "SLOT 2" and "SLOT 1" is not used.
    return index == 0 ? std::string("PARTNER") : fill("SLOT %d", {index + 1});
}

Dict snapshot(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game)
        return Dict{{"ok", false}};
    // Without a content database the snapshot is still taken, with 0 as the highest stage.
    const ContentDB *db = host.session().db();
    return game->part<BoundLanterns>().snapshot(game->state(), db ? db->max_stage() : 0);
}

const Dict *roster_row(const Dict &view, std::string_view id) {
    // The result points into `view`, so the snapshot must outlive it. Entries that are not objects
    // are skipped and the first match wins.
    for (const Value &entry : json::list(view, "roster"))
        if (entry.is_object() && json::text(entry.get_object(), "id") == id)
            return &entry.get_object();
    return nullptr;
}

int64_t slot_of(const Dict &view, std::string_view uid) {
    // An unfilled slot has an empty uid, so without this check an empty `uid` would match the
    // first unfilled slot.
    if (uid.empty())
        return -1;
    for (const Value &slot : json::list(view, "slots"))
        if (slot.is_object() && json::text(slot.get_object(), "uid") == uid)
            return json::whole(slot.get_object(), "index");
    return -1;
}

std::unique_ptr<Control> spirit_art(ScreenHost &host, const Dict &record, float px, const std::string &name) {
    ResourceCache *files = host.tree() ? host.tree()->service<ResourceCache>() : nullptr;
    const ScreenContent *content = host.session().screen_content();
    TextureRegion frame;
    // An empty record leaves the frame unset, which leads to the level icon below.
    if (files && content && !record.empty())
        frame = spirit_portrait_ui::frame(*files, content->spirit_pets, record);
    if (!frame) {
        auto art = window_kit::_art(window_kit::Icon(LEVEL_ICON), px);
        art->set_name(name);
        return art;
    }
    auto art = std::make_unique<TextureRect>(name);
    art->set_texture(frame.texture);
    art->set_region(frame.region);
    // The texture's own size is ignored so that `px` decides the square; the stretch mode then
    // fits a portrait of another shape without distorting it.
    art->set_ignore_texture_size(true);
    art->set_stretch_mode(StretchMode::KeepAspectCentered);
    art->set_custom_minimum_size({px, px});
    art->set_mouse_filter(MouseFilter::Ignore);
    return art;
}

std::unique_ptr<Control> icon(ScreenHost &host, std::string_view path, float px) {
    static constexpr std::string_view GROWTH = "assets/presentation/growth_stats_v01/";
    if (!path.starts_with(GROWTH) || window_kit::_tex(host, window_kit::Icon(path)))
        return window_kit::_art(window_kit::Icon(path), px);
    std::string kind = "level";
    // A file named "stat_health_v01.png" gives "health"; a name outside these four, such as
    // "stat_luck_v01.png", stays "level".
    for (std::string_view k : {"attack", "health", "crit_chance", "crit_multiplier"})
        if (path.substr(GROWTH.size()) == "stat_" + std::string(k) + "_v01.png")
            kind = k;
    auto drawn = std::make_unique<GrowthStatIcon>(kind);
    drawn->set_custom_minimum_size({px, px});
    drawn->set_mouse_filter(MouseFilter::Ignore);
    return drawn;
}

std::unique_ptr<Control> corner(std::unique_ptr<Control> child, LayoutPreset at, float side, float inset) {
    child->set_anchors_and_offsets_preset(at);
    const bool right = at == LayoutPreset::TopRight || at == LayoutPreset::BottomRight;
    const bool bottom = at == LayoutPreset::BottomLeft || at == LayoutPreset::BottomRight;
    // Offsets count from the anchored corner, so right and bottom corners need negative ones. With
    // side 20 and inset 4 at TopRight, left is -24, right -4, top 4 and bottom 24.
    const float l = right ? -side - inset : inset, t = bottom ? -side - inset : inset;
    child->set_offsets(Sides(l, t, l + side, t + side));
    return child;
}

void element_badge(Control &card, std::string_view element, float px) {
    const std::string_view badge = element_icon(element);
    if (!badge.empty())
        card.add_child(corner(window_kit::_art(window_kit::Icon(badge), px), LayoutPreset::TopLeft, px, 4));
}

// Opens a spirit view whose way back is `back`, else the spirit window.
VBoxContainer *view_window(ScreenHost &host, const std::string &title, const std::string &name,
                           std::function<void()> back) {
    VBoxContainer *box = window_kit::window(host, title, name);
    if (!box)
        return nullptr;
    box->add_theme_constant_override("separation", window_kit::LIST_GAP);
    ScreenHost *h = &host;
    if (!back)
        back = [h] { show(*h); };
    _add_action(host, *box, widgets::small_button(host.kit(), "BACK", {}), std::move(back));
    return box;
}

GridContainer *grid(ScreenHost &host, VBoxContainer &box, const std::string &name, int want, float cell) {
    auto *grid = box.make_child<GridContainer>(name);
    // Each column is counted with its gap of 8: a room of 500 with cells of 120 gives 500 / 128,
    // so 3 columns. `want` must be at least 1 for the clamp to hold.
    const float room = std::max(200.0f, host.size().x - 2 * window_kit::SHEET_SIDE - 48);
    grid->set_columns(std::clamp(int(room / (cell + 8)), 1, want));
    grid->add_theme_constant_override("h_separation", 8);
    grid->add_theme_constant_override("v_separation", 8);
    grid->set_h_size_flags(SizeFlags{Place::Center, false});
    return grid;
}

// A picker card: the art over its caption.
std::unique_ptr<Button> pick_card(ScreenHost &host, const Dict &record, const std::string &caption,
                                  std::function<void()> call, const std::string &name, bool disabled,
                                  const std::string &spirit_name) {
    auto card = std::make_unique<Button>(name);
    card->set_custom_minimum_size({CARD_W, PICK_H});
    button_states::one_look(*card, ui_kit::edged(window_kit::ROW_BG, window_kit::ROW_EDGE, 2, 10));
    // Set after one_look, so this box is what a disabled card shows whatever one_look gave that
    // state.
    card->add_theme_stylebox_override(
        "disabled", ui_kit::edged(window_kit::ROW_DONE_BG, window_kit::ROW_DONE_EDGE, 2, 10));
    if (!spirit_name.empty())
        card->accessible_name = spirit_name;
    auto *column = card->make_child<VBoxContainer>("PickColumn");
    column->set_anchors_and_offsets_preset(LayoutPreset::FullRect, 6);
    // The column covers the whole card, so it lets the mouse through for presses to reach the
    // button.
    column->set_mouse_filter(MouseFilter::Ignore);
    column->set_alignment(BoxAlign::Center);
    auto art = spirit_art(host, record, PICK_ART, "PickArt");
    art->set_h_size_flags(SizeFlags{Place::Center, false});
    if (disabled)
        art->set_modulate(Color{0.55f, 0.55f, 0.55f, 1});
    column->add_child(std::move(art));
    auto label = ui_kit::plain_label(host, caption, ui_kit::FONT_BODY, ui_kit::BONE);
    label->set_name("PickCaption");
    label->set_horizontal_alignment(TextAlign::Center);
    column->add_child(std::move(label));
    card->set_disabled(disabled);
    ScreenHost *h = &host;
    card->pressed.connect([h, call = std::move(call)] {
        h->feedback().play_ui_cue("click");
        call();
    });
    return card;
}

} // namespace bound_lanterns_ui::parts
