/*
 * Opens a window with a card for each known recipe, built from the saved soul weapons and a forge
 * quote from the game. Pressing a card's button calls the game, and the answer goes through
 * `soul_forge_after`, which gives sound and message and calls `show` again. The window is thus
 * rebuilt from the changed state rather than edited in place.
 */
#include "economy/soul_forge_ui.h"

#include "base/format.h"
#include "economy/soul_weapons.h"
#include "engine/containers.h"
#include "game/game_state.h"
#include "ui/screen_host.h"
#include "ui/window_kit.h"

#include <string>

namespace soul_forge_ui {

namespace {

void soul_forge_after(ScreenHost &host, const Dict &result) {
    const bool ok = json::flag(result, "ok");
    host.play_ui_cue(ok ? "forge" : "error");
    if (!json::text(result, "message").empty())
        host._toast_message(json::text(result, "message"));
    host.clear_page_signature();
    host._update_hud();
    // Runs after refusals too, so a card with an outdated quote is replaced by one with a new
    // quote.
    show(host);
}

bool soul_forge_known(const Dict &sub, const std::string &id) {
    for (const Value &v : json::list(sub, "blueprints"))
        if (v.is_string() && v.get_string() == id)
            return true;
    return false;
}

// A recipe's row, and the reason its FORGE is refused ("" when it is not).
struct SoulForgeRow {
    window_kit::CardSpec card;
    std::string refusal;
};

SoulForgeRow soul_forge_row(ScreenHost &host, GameState &game, const std::string &id) {
    const SoulWeapons &souls = game.soul_runtime();
    // The recipe must exist: `show` skips ids without one before it calls this.
    const Dict &recipe = *souls.recipe(id);
    const Dict &sub = json::rec(game.state(), SoulWeapons::KEY);
    SoulForgeRow row;
    window_kit::CardSpec &card = row.card;
    card.name = "SoulRecipe_" + id;
    card.compact = true;
    card.icon = souls.icon(id);
    card.title = json::text(recipe, "name", id);
    card.keep_subtitle = true;
    const std::string attack = fill("ATK +%d", {json::whole(recipe, "attack")});
    window_kit::ActionSpec action;
    action.width = window_kit::ACTION_W;
    action.height = window_kit::COMPACT_ROW_ICON;
    if (souls.owned(game.state(), id)) {
        card.subtitle = attack;
        // The weapon in hand gets a button without a call, since there is nothing left to do for
        // it.
        if (json::text(sub, "equipped") == id) {
            card.state = "done";
            action.state = "claimed";
            action.text = "IN HAND";
            action.name = "SoulInHand_" + id;
        } else {
            action.state = "go";
            action.text = "EQUIP";
            action.name = "SoulForgeEquip_" + id;
            // The id is copied into the call, which outlives this function; the host is held by
            // reference and must outlive the card.
            action.call = [&host, id] { soul_forge_after(host, host.game()->equip_soul_weapon(id)); };
        }
    } else {
        // The forge spends on the quote this row shows; a stale one is refused by the rules.
        const Dict quote = game.soul_weapon_preview(id);
        const bool known = soul_forge_known(sub, id);
        // With a blueprint the line reads like "ATK +25 · " and the quote's message; without one
        // it names the stage to clear.
        card.subtitle = known ? attack + " · " + json::text(quote, "message")
                              : fill("Clear Stage %d", {json::whole(recipe, "blueprint_stage")});
        action.text = "FORGE";
        action.name = "SoulForgeCraft_" + id;
        if (json::flag(quote, "ok")) {
            card.state = "ready";
            action.state = "go";
            action.call = [&host, id, quote] {
                soul_forge_after(host, host.game()->craft_soul_weapon(id, quote));
            };
        } else {
            // No call is set here, and the message is kept apart so that `show` can put it in the
            // tooltip.
            action.state = "locked";
            row.refusal = json::text(quote, "message");
        }
    }
    card.action = std::move(action);
    return row;
}

} // namespace

void show(ScreenHost &host) {
    GameState *game = host.game();
    if (!game || game->state().empty())
        return;
    // The snapshot completes the saved soul weapons (earned blueprints among them) before reading.
    game->soul_weapons_snapshot();
    // Opened before the list is tested, so an empty list still shows a window with its one line.
    VBoxContainer *box = window_kit::window(host, TITLE, NAME);
    box->add_theme_constant_override("separation", window_kit::LIST_GAP);
    const std::vector<std::string> &order = game->soul_runtime().order();
    if (order.empty()) {
        box->add_child(window_kit::_row_label(host, "No soul weapons can be forged yet."));
        return;
    }
    for (const std::string &id : order) {
        if (!game->soul_runtime().recipe(id))
            continue;
        // The tooltip search relies on the button name set in `soul_forge_row`; owned weapons have
        // an empty refusal and get no tooltip.
        const SoulForgeRow row = soul_forge_row(host, *game, id);
        PanelContainer *card = window_kit::list_card(host, *box, row.card);
        // A refused forge says why where the player looks for it.
        if (auto *forge = dynamic_cast<Control *>(card->find("SoulForgeCraft_" + id));
            forge && !row.refusal.empty())
            forge->tooltip = row.refusal;
    }
}

} // namespace soul_forge_ui
