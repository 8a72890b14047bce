/*
 * Builds a developer scene that shows sample shop controls over a running game. The registered
 * callback first runs seed, which turns saving off and writes a key balance and one purchase into
 * the game state. It then runs show, which parses the JSON samples and lays the resulting controls
 * out on a full-screen page, with a pouch window opened through the host's modals. The sample ids
 * and prices are matched to what seed writes, so change them together.
 */
#include "debug/shop_kit_scene.h"

#include "base/json.h"
#include "composition/scene_seed.h"
#include "debug/host_scene.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game/save_mode.h"
#include "screens/shop/shop_packs.h"
#include "shop/offers.h"
#include "ui/host_modals.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

#include <string>

namespace shop_kit_scene {

namespace {

// Text that fails to parse, or is not an object, gives an empty record instead of an error, so a
// typo in a sample shows up only in the picture.
Dict sample(std::string_view text) {
    json::Parsed p = json::parse_object(text);
    return p.ok() && p.value.is_object() ? p.value.as_object() : Dict{};
}

// With 800 keys held, the 1200 chest is 400 short and the 600 chest is affordable. The two free
// gifts differ only by id: seed records one purchase of kit_free_sold, which reaches its max_buy
// of 1.
const char *const BUTTONS[] = {
    R"({"id":"kit_free","name":"Daily Gift","free":true,"max_buy":1})",
    R"({"id":"kit_free_sold","name":"Daily Gift","free":true,"max_buy":1})",
    R"({"id":"kit_keys_short","name":"Key Chest","cost":{"amount":1200}})",
    R"({"id":"kit_keys_ready","name":"Key Chest","cost":{"amount":600}})",
    R"({"id":"kit_money","name":"Starter Pack","sku":"kit_money","base_price_usd":4.99})",
};

const char *const TILES[] = {
    R"({"type":"diamond","amount":1200})",
    R"({"type":"skill","amount":3,"item":"skill_none"})",
    R"({"type":"ember_key","amount":120})",
    R"({"type":"tidestone","amount":40})",
};

constexpr const char *POUCH = R"({"id":"funds_short","name":"Diamond Pouch","kind":"special","theme":"water",
    "free":true,"max_buy":1,"mileage":120,
    "rewards":[{"type":"diamond","amount":1200},{"type":"hollow_jade","amount":60}]})";

} // namespace

void seed(GameState &game) {
    game.set_auto_save_enabled(false);
    if (SaveMode *mode = game.services().save_mode)
        mode->read_only = true;
    // Starts from a copy of the present wallets, so the record handed on keeps the other balances
    // and changes only the keys.
    Dict wallets = json::rec(game.state(), "wallets");
    wallets["ember_key"] = KEYS_HELD;
    scene_seed::apply(game, Dict{{"wallets", wallets}});
    // The sold gift is a sample, no offer of the catalogue, so no valid save can hold its purchase:
    // it is written straight into this game, which never saves.
    Dict &state = game.state().edit();
    Dict &offers = json::rec_mut(state, offers::KEY);
    json::rec_mut(offers, "bought")["kit_free_sold"] = 1;
}

Control *show(ScreenHost &host) {
    auto *page = host.make_child<Control>(std::string(PAGE));
    page->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    page->set_mouse_filter(MouseFilter::Ignore);
    auto *back = page->make_child<ColorRect>("ShopKitBackdrop", Color::bytes(0x16, 0x10, 0x0c));
    back->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    back->set_mouse_filter(MouseFilter::Ignore);
    // The tiles above the window and the buttons below it, clear of the toast at the top.
    auto *tiles = page->make_child<HBoxContainer>("ShopKitTiles");
    tiles->set_anchors(Sides(0, 0, 1, 0));
    tiles->set_offsets(Sides(8, 56, -8, 56));
    tiles->set_alignment(BoxAlign::Center);
    auto *buttons = page->make_child<HBoxContainer>("ShopKitButtons");
    buttons->set_anchors(Sides(0, 1, 1, 1));
    // The strip spans 64 to 16 above the bottom edge, 48 high, matching the 48 passed to
    // price_button below.
    buttons->set_offsets(Sides(8, -64, -8, -16));
    buttons->set_alignment(BoxAlign::Center);
    buttons->add_theme_constant_override("separation", 6);
    tiles->add_theme_constant_override("separation", 6);
    for (const char *text : BUTTONS)
        buttons->add(shop_packs::price_button(host, sample(text), 130, 48));
    for (const char *text : TILES)
        tiles->add(shop_packs::offer_tile(host, sample(text), 120));
    // The window drawn as the offer popup draws it: its canvas alone, without the host's frame.
    if (VBoxContainer *box = host.modals()._modal("Diamond Pouch")) {
        shop_packs::_bare_window(host);
        shop_packs::_pouch_window(host, sample(POUCH), *box);
    }
    // The page is returned even when no modal box was obtained; the pouch is then simply left out.
    return page;
}

void register_scene(Tree &tree) {
    host_scene::register_playing_scene(tree, std::string(SCENE), "ShopKitScene", SETTLE_FRAMES,
                                       [](ScreenHost &host, GameState &game) {
                                           // Seeding comes first so that the keys and the purchase
                                           // are already in the state when the controls are built.
                                           seed(game);
                                           show(host);
                                       });
}

} // namespace shop_kit_scene
