/*
 * Turns the table of offers into a window of tappable tiles. `show` asks `tiles` which offers are
 * open, lays one `_tile` per id into a grid as wide as the screen allows, and dresses the finished
 * window. A press goes to `_open`, which leads to the invite window or to one of the host's
 * routes. Nothing is cached here: open offers are worked out from the game state and the cloud at
 * each call, and the string id ties the table, the gift and the action together.
 */
#include "screens/cloud/community_ui.h"

#include "cloud/invite_client.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "rewards/discord_reward.h"
#include "rewards/share_reward.h"
#include "screens/cloud/invite_ui.h"
#include "ui/button_states.h"
#include "ui/flow_chrome_kit.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/letter_plate.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>

namespace community_ui {

namespace {

constexpr float COMMUNITY_GIFT_ICON = 36;

// Null for an id outside the table; `_tile` then returns a bare button with no content and no
// press action.
const Tile *community_tile(std::string_view id) {
    for (const Tile &offer : TILES)
        if (offer.id == id)
            return &offer;
    return nullptr;
}

// The tile is one button: what it holds lets the touch through to it.
void community_pass_touches(Node &node) {
    // Walks the whole subtree, also below nodes that are not controls. It reaches only children
    // that exist at the time of the call, so it must run after the tile is filled.
    for (Node *child : node.children()) {
        if (auto *control = dynamic_cast<Control *>(child))
            control->set_mouse_filter(MouseFilter::Ignore);
        community_pass_touches(*child);
    }
}

// As many tiles to a line as the window's width takes, never more than there are.
int community_columns(const ScreenHost &host, int count) {
    // A host that has no size yet is taken as 720 wide, so the columns can still be worked out.
    const float view =
        (host.size().x > 0 ? host.size().x : 720.0f) - host.modals().safe_margins().horizontal();
    // The window's panel, less its flow frame on both sides.
    const float room = std::min(view - 40.0f, 660.0f) - 2 * (flow_chrome_kit::FRAME_RIM + 2);
    // The last tile in a line needs no gap after it, so one gap is added to the room before
    // dividing. Three tiles need 3 * 196 + 2 * 8 = 604: a room of 604 gives 612 / 204 = 3, and 603
    // gives 2.
    const int fit = int(std::floor((room + float(TILE_GAP)) / (TILE_W + float(TILE_GAP))));
    // The inner maximum keeps the upper bound at 1 or more, because clamp needs its low bound not
    // above its high one.
    return std::clamp(fit, 1, std::max(1, count));
}

} // namespace

std::vector<std::string> tiles(const ScreenHost &host) {
    const GameState *game = host.session().game();
    // An empty state counts as no game, so the claim checks below always read a filled one.
    if (!game || game->state().empty())
        return {};
    std::vector<std::string> open;
    for (const Tile &offer : TILES) {
        bool shown = false;
        if (offer.id == "invite")
            shown = invite_client::enabled(invite_ui::cloud_of(host));
        else if (offer.id == "share")
            shown = !share_reward::claimed(game->state());
        else if (offer.id == "discord")
            shown = !discord_reward::claimed(game->state());
        if (shown)
            open.emplace_back(offer.id);
    }
    return open;
}

int64_t gift(std::string_view id) {
    if (id == "share")
        return share_reward::DIAMONDS;
    if (id == "discord")
        return discord_reward::DIAMONDS;
    // Also the answer for an id that is not in the table.
    return INVITE_DIAMONDS;
}

void show(ScreenHost &host) {
    VBoxContainer *box = window_kit::window(host, TITLE, NAME);
    const std::vector<std::string> open = tiles(host);
    if (open.empty()) {
        // The window already exists at this point because it is made before the offers are asked,
        // so it has to be closed again.
        host.modals()._close_modal();
        return;
    }
    box->add_theme_constant_override("separation", window_kit::LIST_GAP);
    auto *row = box->make_child<GridContainer>(TILES_ROW);
    row->set_columns(community_columns(host, int(open.size())));
    row->add_theme_constant_override("h_separation", TILE_GAP);
    row->add_theme_constant_override("v_separation", TILE_GAP);
    row->set_h_size_flags({Place::Center, false});
    for (const std::string &id : open)
        row->add_child(_tile(host, id));
    flow_chrome_kit::dress_window(host);
}

std::unique_ptr<Button> _tile(ScreenHost &host, std::string_view id) {
    const Tile *offer = community_tile(id);
    auto tile = std::make_unique<Button>(std::string(TILE_PREFIX) + std::string(id));
    tile->set_custom_minimum_size({TILE_W, TILE_H});
    button_states::one_look(*tile,
                            ui_kit::flat(flow_chrome_kit::ROW_FILL, flow_chrome_kit::ROW_BORDER, 2, 8));
    if (!offer)
        return tile;
    tile->accessible_name = offer->caption;
    auto *column = tile->make_child<VBoxContainer>("CommunityTileColumn");
    column->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    column->set_alignment(BoxAlign::Center);
    column->add_theme_constant_override("separation", window_kit::ROW_GAP);

    auto art = letter_plate::tile(host, offer->art, offer->caption, ART_PX);
    art->set_name("CommunityArt");
    art->set_h_size_flags({Place::Center, false});
    column->add_child(std::move(art));
    auto caption = ui_kit::label(host, offer->caption, ui_kit::FONT_BODY, ui_kit::GOLD);
    caption->set_name("CommunityCaption");
    caption->set_horizontal_alignment(TextAlign::Center);
    column->add_child(std::move(caption));

    auto *line = column->make_child<HBoxContainer>("CommunityGiftLine");
    line->set_alignment(BoxAlign::Center);
    line->add_theme_constant_override("separation", 4);
    line->add_child(window_kit::icon_tile(host, window_kit::Icon(invite_ui::DIAMOND_ICON),
                                          window_kit::TILE_RIM, COMMUNITY_GIFT_ICON));
    auto amount = ui_kit::plain_label(host, "+" + window_kit::fmt_num(double(gift(id))), ui_kit::FONT_BODY,
                                      ui_kit::BONE);
    amount->set_name(GIFT);
    amount->set_auto_translate(AutoTranslate::Off);
    line->add_child(std::move(amount));
    // Placed after the last child is added; a label or icon added later would keep its own mouse
    // filter and could take the tap.
    community_pass_touches(*tile);

    ScreenHost *h = &host;
    // The press can come long after `id`'s characters are gone, so the handler keeps its own copy
    // of the string.
    const std::string key(id);
    tile->pressed.connect([h, key] { _open(*h, key); });
    return tile;
}

void _open(ScreenHost &host, std::string_view id) {
    host.feedback().play_ui_cue("click");
    // Invite returns early and leaves the closing call below unused; the origin passed along lets
    // that window lead back here. The other offers close this window before their route runs.
    if (id == "invite")
        return invite_ui::show(host, "community");
    host.modals()._close_modal();
    if (id == "share")
        host.routes()._share_game_link();
    else if (id == "discord")
        host.routes()._open_discord();
}

} // namespace community_ui
