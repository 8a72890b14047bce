// The per-frame handler: the toast's time, the cover hint for the battle view, then one tick of
// the accumulated time once it reaches a simulation step (no catch-up), the HUD and presence.

#include "cloud/plugin.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "presentation/battle_view.h"
#include "shell/main_screen.h"

#include <cmath>

void MainScreen::process(double dt) {
    if (_toast_time > 0 && std::isfinite(_toast_time)) {
        _toast_time = std::max(0.0, _toast_time - dt);
        if (_toast_time <= 0)
            _toast->set_visible(false);
    }
    // A gain is not read over a layer above the toast.
    if (_toast && _toast->is_visible() && _toast->tooltip.starts_with("+") && _reading_layer_up()) {
        _toast->set_visible(false);
        _toast_time = 0.0;
    }
    if (PluginRegistry *plugins = tree()->service<PluginRegistry>())
        plugins->poll();
    _cover_battle_redraw();
    // Screens may ask for the same preview several times in a frame; a new frame asks anew.
    if (game)
        ++game->frame_serial;
    if (!_started || _suspended || _boot_holding || !game)
        return;
    _tick_accumulator += dt;
    if (_tick_accumulator >= SIM_STEP - FRAME_SLACK) {
        game->tick(_tick_accumulator);
        _tick_accumulator = 0.0;
        ++_ticks;
        if (_battle) {
            _sync_battle_arena();
            const CombatState &c = game->combat;
            Dict snapshot;
            snapshot["hero_position"] = to_json(c.hero_position);
            snapshot["hero_hp"] = c.hero_hp;
            snapshot["hero_max_hp"] = c.hero_max_hp;
            snapshot["enemies"] = to_json(c.enemies);
            snapshot["elapsed"] = c.elapsed;
            snapshot["phase"] = std::string(text_of(c.phase()));
            snapshot["stage"] = c.stage;
            _battle->receive(snapshot);
        }
    }
    _hud_timer += dt;
    if (_hud_timer >= HUD_EVERY) {
        _hud_timer = 0.0;
        _update_hud();
    }
    _presence_timer += dt;
    if (_presence_timer >= PRESENCE_EVERY) {
        _presence_timer = 0.0;
        game->record_foreground_presence();
    }
}

// The fight is drawn in the battle page's arena, or in the strip above the other pages.
void MainScreen::_sync_battle_arena() {
    if (!_battle)
        return;
    Control *area = _battle_space;
    if (!area && _context_arena && _context_arena->is_visible_in_tree())
        area = _context_arena;
    if (area)
        _battle->set_arena(Rect2(area->global_position() - _battle->global_position(), area->size()));
}

// How often the battle view redraws under what covers it.
void MainScreen::_cover_battle_redraw() {
    if (!_battle)
        return;
    int hz = 0;
    if (_started && _page_index != ROUTE_BATTLE)
        hz = 4;
    else if (overlay())
        hz = 20;
    _battle->covered_hz = hz;
}
