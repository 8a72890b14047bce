// The per-frame handler, the heartbeat of the running game. Every frame: the screen's housekeeping
// (overlay order, deferred results, hints, the automatic boss, the frame cap, the battle view's
// covered rate, the gear animation); then, once a character plays, presence, a running story
// scene, the encounter presentation, one simulation tick once a whole step of time has gathered
// (no catch-up), the fast bars, the toast, the battle snapshot about 30 times a second and, every
// 0.15 s, the HUD refresh and the page signature check.

#include "cloud/analytics_sessions.h"
#include "cloud/cloud_sync.h"
#include "cloud/plugin.h"
#include "engine/containers.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "presentation/battle_view.h"
#include "screens/tutorial/tutorial_director_ui.h"
#include "shell/main_screen.h"
#include "shell/proto_perf_sampler.h"
#include "ui/encounter_presentation.h"

#include <cmath>

void MainScreen::process(double dt) {
    // A frame time that is no number or negative counts as none; a long one still loses its excess.
    const double frame = std::isfinite(dt) ? std::max(0.0, dt) : 0.0;
    if (PluginRegistry *plugins = tree()->service<PluginRegistry>())
        plugins->poll();
    if (game())
        game()->advance_frame_serial();
    // In the background play time stands still, as the phone stops the app there.
    if (analytics_sessions::Sessions *analytics = _cloud ? _cloud->analytics() : nullptr;
        analytics && !_suspended)
        analytics->frame(frame);

    _perf->begin_main();
    _expansion_dim_tap_guard();
    enforce_overlay_order();
    _flush_deferred_results();
    _perf->lap("pre");
    const bool playing = game() && _started && !game()->state().empty();
    _hint_frame = frame;
    if (playing && !overlay() &&
        (!tree()->platform().headless() || json::flag(meta(), TutorialDirector::ALLOW_HEADLESS)))
        first_use_hint();
    if (playing && !_suspended && !_boot_holding)
        _auto_boss_tick(frame);
    _apply_frame_cap();
    _keep_toast_clear_of_window();
    _cover_battle_redraw();
    _sync_auto_gear(frame);

    if (!game() || !_started || _suspended) {
        if (_toast_time > 0.0) {
            _toast_time = std::max(0.0, _toast_time - frame);
            if (_toast_time <= 0.0 && _toast)
                _toast->set_visible(false);
        }
        return;
    }

    _foreground_presence_timer += frame;
    if (_foreground_presence_timer >= PRESENCE_EVERY) {
        _foreground_presence_timer = 0.0;
        game()->record_foreground_presence();
    }

    // While a story scene plays the world stands still: no tick, no snapshot, no HUD, no toast.
    if (!_story_active.empty()) {
        _story_remaining = std::max(0.0, _story_remaining - frame);
        if (_story_remaining <= 0.0)
            _finish_story_scene("completed");
        return;
    }

    const Rect2 presentation = _encounter_presentation_inputs();
    _perf->lap("pre2");
    if (_encounter) {
        const Dict &settings = json::rec(game()->state(), "settings");
        _encounter->step(frame, game()->combat(), presentation, json::flag(settings, "low_effects"),
                         json::flag(settings, "abbreviate_large_numbers", true));
    }
    _perf->lap("encounter");

    bool ticked = false;
    _tick_accumulator += frame;
    if (_boot_holding) {
        // Time under the boot cover is dropped.
        _tick_accumulator = 0.0;
    } else if (_tick_accumulator >= SIM_STEP - FRAME_SLACK) {
        game()->lend_tick_profiler(&_perf->tick());
        game()->tick(_tick_accumulator);
        game()->lend_tick_profiler(nullptr);
        _tick_accumulator = 0.0;
        ticked = true;
        ++_ticks;
    }
    _perf->lap("tick");

    _sync_bars_fast();
    _perf->lap("orbs_bars");
    _perf->sample(frame, text_of(game()->combat().phase()));

    _refresh_timer += frame;
    _snapshot_timer += frame;
    _toast_time = std::max(0.0, _toast_time - frame);
    _toast_visibility_running();

    // The tick and the snapshot fall on different frames when the frame rate allows; a snapshot
    // waits at most one frame after a tick.
    const bool due =
        _snapshot_timer >= 1.0 / 30.0 - FRAME_SLACK &&
        (!ticked || _snapshot_timer >= 2.0 / 30.0 - FRAME_SLACK || frame >= SIM_STEP - FRAME_SLACK);
    if (due && _battle) {
        _snapshot_timer = 0.0;
        _battle->set_snapshot(_battle_snapshot());
    } else if (ticked) {
        // A forced snapshot may have moved the cadence off the ticks: the frame after a tick sends.
        _snapshot_timer = std::max(_snapshot_timer, 1.0 / 30.0 - FRAME_SLACK);
    }
    _perf->lap("snapshot");

    if (_refresh_timer >= HUD_EVERY) {
        _refresh_timer = 0.0;
        _update_hud();
        _perf->lap("hud");
        _page_signature_check();
    }
    _perf->end_main();
}

BattleSnapshot MainScreen::_battle_snapshot() {
    const int64_t stage = game()->combat().stage;
    SnapshotScene scene;
    scene.terminal_visual = _terminal_visual(stage);
    scene.region_id = _battle_region_id();
    scene.epic_boss = _epic_boss_fight();
    scene.stage_visual_envelope = _stage_visual_envelope(stage);
    scene.hero_buffs = _hero_buff_stats();
    scene.environment_only = _expanded_panel_route == _page_index;
    auto rect = [](const Rect2 &r) { return SnapshotRect{r.position.x, r.position.y, r.size.x, r.size.y}; };
    scene.arena_rect = rect(_combat_arena_rect());
    scene.reference_arena_rect = rect(_combat_reference_arena_rect());
    scene.boss_hud_rect = rect(_combat_boss_hud_rect());
    scene.epic_hud_bottom = _combat_epic_hud_bottom();
    scene.epic_band_top = _combat_epic_band_top();
    scene.boss_time_remaining = _boss_time_remaining();
    return battle_snapshot::build(*game(), std::move(scene));
}

// An expired toast is hidden on every page; one hidden while time remained comes back only off the
// battle page or as a route gate's notice. A gain is not read over a layer above the toast.
void MainScreen::_toast_visibility_running() {
    if (!_toast)
        return;
    if (_toast_time > 0.0 && _toast->is_visible() && _toast->tooltip.starts_with("+") && _reading_layer_up())
        _toast_time = 0.0;
    const bool show = _toast_time > 0.0;
    if (_toast->is_visible() != show)
        _toast->set_visible(show && (_page_index != ROUTE_BATTLE || _route_gate_notice));
}

// The page is rebuilt when what it shows changed, but never under a window or during a drag.
void MainScreen::_page_signature_check() {
    if (overlay() || !_scroll || _scroll->active_gesture())
        return;
    if (_signature == _page_signature())
        return;
    const float scroll = _scroll->scroll_vertical();
    _rebuild_page();
    // The skills page keeps its own section scroll positions.
    if (_page_index != 2)
        tree()->defer(this, [this, scroll] {
            if (_scroll)
                _scroll->set_scroll_vertical(scroll);
        });
}

// The presentation covers the whole host, so everything it is told is in the host's units.
Rect2 MainScreen::_encounter_presentation_inputs() {
    if (!_encounter)
        return Rect2();
    const Vec2 host = global_position();
    Rect2 arena = _combat_arena_rect();
    if (_battle)
        arena.position += _battle->global_position() - host;

    const bool battle_page = _page_index == ROUTE_BATTLE;
    const std::string_view gauge_name = battle_page ? "FieldProgress" : "PanelFieldProgress";
    Node *gauge = _field_gauge_ref.get();
    const bool cached = gauge && !gauge->queued_for_freeing() && gauge->inside_tree() &&
                        _field_gauge_page == _page_index && gauge->name() == gauge_name;
    if (!cached) {
        Node *under = battle_page ? static_cast<Node *>(_root_box) : static_cast<Node *>(_context_arena);
        gauge = under ? under->find(gauge_name) : nullptr;
        _field_gauge_ref = NodeRef(gauge);
        _field_gauge_page = _page_index;
    }
    if (auto *g = dynamic_cast<Control *>(gauge))
        _encounter->field_gauge_rect = Rect2(g->global_position() - host, g->size());
    else
        _encounter->field_gauge_rect = Rect2();

    const float top = _encounter->global_position().y;
    float floor = 0.0f;
    auto raise = [&](const Control *c, float extra = 0.0f) {
        floor = std::max(floor, c->global_rect().bottom() + extra - top);
    };
    const CombatState &combat = game()->combat();
    if (combat.encounter_phase() == EncounterPhase::Terminal || combat.mode != FightMode::Field)
        for (const char *name :
             {"QuitEncounter", "EncounterGauges", "PanelQuitEncounter", "PanelEncounterGauges"})
            if (Control *c = _hud_search(this, name, name); c && c->is_visible_in_tree())
                raise(c);
    for (Control *area : {_battle_space, _context_arena}) {
        if (!area)
            continue;
        for (const char *name : {"BattleGoldReadout", "PanelGoldReadout", "AdGoldPill"}) {
            const std::string key = std::string(name) + "@" + std::to_string(area->id());
            // The arena duel fades the gold readouts out.
            if (Control *c = _hud_search(area, name, key);
                c && c->is_visible_in_tree() && c->global_modulate().a > 0.05f)
                raise(c);
        }
    }
    if (auto *tray = dynamic_cast<Control *>(find_child("BuffTray")); tray && tray->is_visible_in_tree())
        raise(tray, 4.0f);
    _encounter->hud_floor = floor;
    _encounter->full_screen = battle_page && _expanded_panel_route == -1;
    return arena;
}

// How often the battle view redraws under what covers it.
void MainScreen::_cover_battle_redraw() {
    if (!_battle)
        return;
    double hz = 0.0;
    // A page over the arena strip leaves the fight showing; one expanded over it hides it.
    auto *map = dynamic_cast<CanvasItem *>(find_child("AdventureMapPrototype"));
    if ((map && map->is_visible()) ||
        (_started && _page_index != ROUTE_BATTLE && _expanded_panel_route == _page_index))
        hz = 4.0;
    else if (overlay())
        hz = 20.0;
    _battle->covered_hz = hz;
}

bool MainScreen::tutorial_running() const {
    return !tutorial_director_ui::active_id(*this).empty();
}
