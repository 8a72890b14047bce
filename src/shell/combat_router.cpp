// The combat-event router: the one place where the main game's combat events reach the battle view,
// and the overlay order kept every frame. So far it forces a snapshot on the normal-attack events
// and hands the cues to the view; the encounter banners, result screens and sound cues join it with
// the battle HUD.

#include "game/game_state.h"
#include "presentation/battle_view.h"
#include "shell/main_screen.h"
#include "ui/encounter_presentation.h"

#include <algorithm>
#include <tuple>

void MainScreen::_combat_event_timed(const std::string &kind, const Dict &payload) {
    _combat_event(kind, payload);
}

void MainScreen::_combat_event(const std::string &kind, const Dict &payload) {
    if (kind == "enemy_attack_start" && json::num(payload, "windup", 1.0) <= 0.0 && _battle)
        _battle->play_enemy_attack(json::text(payload, "source_uid"));
    // The view sees the swing's start, contact and end in the frame they happen.
    if (kind == "normal_attack_start" || kind == "normal_attack_contact" || kind == "normal_attack_end" ||
        kind == "normal_attack_cancel")
        _snapshot_timer = 1.0;
    if (_encounter && game)
        _encounter->receive(kind, payload, game->combat);
    if (kind == "result" && json::flag(payload, "boss"))
        _auto_boss_after_result(payload);
    if (kind == "field_cycle_complete" && _battle)
        _battle->play_field_reward(payload);
    if (kind == "seal_ember_gain" && _battle)
        _battle->play_seal_ember_gain(payload);
    if (!_battle)
        return;
    if (kind == "hit")
        _battle->show_hit(payload);
    else if (kind == "miss")
        _battle->show_miss(payload);
    else if (kind == "skill_proc")
        _battle->play_skill_proc(payload);
    else if (kind == "skill")
        _battle->play_skill(payload);
    else if (kind == "action")
        _battle->play_action(json::text(payload, "action", "attack"));
}

// One deferred result screen a frame, once the screen is free.
void MainScreen::_flush_deferred_results() {
    if (_deferred_results.empty() || overlay() || find_child("RewardReveal"))
        return;
    std::function<void()> show = std::move(_deferred_results.front());
    _deferred_results.pop_front();
    if (show)
        show();
}

// Visible overlay layers stay last among the host's children, in ascending z order (ties keep
// their order); nothing moves when they already are.
void MainScreen::enforce_overlay_order() {
    struct Layer {
        int z;
        int index;
        Node *node;
    };
    std::vector<Layer> layers;
    for (Node *child : children()) {
        auto *c = dynamic_cast<CanvasItem *>(child);
        if (c && c->is_visible() && c->z_index() >= OVERLAY_Z)
            layers.push_back({c->z_index(), child->index(), child});
    }
    if (layers.empty())
        return;
    std::vector<Layer> wanted = layers;
    std::stable_sort(wanted.begin(), wanted.end(), [](const Layer &a, const Layer &b) {
        return std::tie(a.z, a.index) < std::tie(b.z, b.index);
    });
    const int first = child_count() - int(wanted.size());
    bool in_order = true;
    for (size_t i = 0; i < wanted.size(); ++i)
        in_order = in_order && wanted[i].node->index() == first + int(i);
    if (in_order)
        return;
    for (const Layer &layer : wanted)
        move_child(layer.node, -1);
}
