// The combat-event router: the one place where the main game's combat events reach the battle view
// and the sound, and the overlay order kept every frame. So far it forces a snapshot on the
// normal-attack events, hands the cues to the view and plays the fight's sounds; the result screens
// join it with the battle HUD.

#include "game/game_state.h"
#include "presentation/atlas_audio.h"
#include "presentation/battle_view.h"
#include "shell/main_screen.h"
#include "shell/proto_perf_sampler.h"
#include "ui/encounter_presentation.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

bool is_boss_terminal(std::string_view kind) {
    return kind == "miniboss" || kind == "boss" || kind == "region_boss";
}

// The sound of one event: the first matching row plays.
void route_audio(ProtoAudio &audio, const std::string &kind, const Dict &payload) {
    const bool is_hero = json::flag(payload, "is_hero");
    if (kind == "skill") {
        audio.play_skill(payload);
    } else if (kind == "normal_attack_start") {
        audio.play_sound("slash");
    } else if (kind == "hit" && json::flag(payload, "is_critical") && !is_hero) {
        audio.play_sound("crit");
    } else if (kind == "normal_gold_gain" && json::num(payload, "amount") > 0.0) {
        audio.play_sound("coin");
    } else if (kind == "essence_drop" || kind == "engraving_drop" || kind == "seal_ember_gain") {
        audio.play_sound("gem");
    } else if (kind == "stage_boundary") {
        audio.play_sound("enemy_spawn");
    } else if (kind == "familiar_strike") {
        audio.play_sound("familiar");
    } else if (kind == "terminal_enter" && is_boss_terminal(json::text(payload, "terminal_kind"))) {
        audio.play_sound("boss_appear");
    } else if (kind == "result" && json::flag(payload, "success") && json::flag(payload, "boss")) {
        audio.play_sound("boss_slam");
        audio.play_sound("boss_victory");
    } else if (kind == "normal_attack_contact") {
        // The swing's own contact sound wins over a hit sound set for the next cue.
        if (auto *atlas = dynamic_cast<AtlasAudio *>(&audio))
            atlas->next_event_sound.clear();
        audio.play_sound("blade_hit");
    } else if (kind == "hit" && json::text(payload, "normal_action_uid").empty() &&
               json::text(payload, "skill_action_uid").empty()) {
        audio.play_sound(is_hero ? "hero_hurt" : "blade_hit");
    } else if (kind == "telegraph") {
        const std::string warn = "boss_warn_" + json::text(payload, "effect_kind");
        audio.play_sound(audio.has_cue(warn) ? warn : "boss_bell");
    } else if (kind == "boss_skill") {
        const std::string own = "boss_skill_" + json::text(payload, "boss_id");
        if (audio.has_cue(own))
            audio.play_sound(own);
    } else if (kind == "loot") {
        const std::string rarity = json::text(payload, "rarity");
        audio.play_sound(rarity == "epic" || rarity == "legendary" ? "epic_loot" : "loot");
    } else if (kind == "death" && is_hero) {
        audio.play_sound("defeat");
    } else if (kind == "result" && !json::flag(payload, "success", true) &&
               json::text(payload, "failure_cause") != "hero_death") {
        audio.play_sound("defeat");
    }
}

// Who struck the hero, by what it is.
std::string attacker_sound(const Enemy &e) {
    if (e.boss)
        return "boss_impact";
    if (e.id == "enemy_mire_mudjaw")
        return "hound_bite";
    switch (e.type) {
    case EnemyKind::Fast:
        return "hound_bite";
    case EnemyKind::Tank:
        return "stone_impact";
    case EnemyKind::Ranged:
        return "lantern_cast";
    default:
        return "bone_step";
    }
}

} // namespace

void MainScreen::_combat_event_timed(const std::string &kind, const Dict &payload) {
    if (!_perf->active()) {
        _combat_event(kind, payload);
        return;
    }
    // Charged in whole microseconds.
    const double start = _perf->now_ms();
    _combat_event(kind, payload);
    _perf->charge_event(kind, std::round((_perf->now_ms() - start) * 1000.0) / 1000.0);
}

void MainScreen::_combat_event(const std::string &kind, const Dict &payload) {
    auto *atlas = dynamic_cast<AtlasAudio *>(audio);
    if (kind == "normal_attack_contact" && _battle)
        _battle->note_normal_contact(payload);
    // With the atlas mixer, a blow on the hero sounds as the creature that struck it and starts its
    // attack there; a dark hit with a minion out is the minion's.
    if (kind == "hit" && game && atlas) {
        const CombatState &c = game->combat;
        if (json::flag(payload, "is_hero")) {
            const std::string source = json::text(payload, "source_uid");
            auto it = std::find_if(c.enemies.begin(), c.enemies.end(),
                                   [&](const Enemy &e) { return !source.empty() && e.uid == source; });
            if (it != c.enemies.end()) {
                if (_battle)
                    _battle->play_enemy_attack(source);
                atlas->next_event_sound = attacker_sound(*it);
            }
        } else if (json::text(payload, "element") == "dark" &&
                   json::text(payload, "normal_action_uid").empty() && !c.minion.empty()) {
            if (_battle)
                _battle->play_minion_attack();
            atlas->next_event_sound = "wraith_hit";
        }
    }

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
    if (_battle) {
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
    if (audio)
        route_audio(*audio, kind, payload);

    if (kind == "death" && !json::flag(payload, "is_hero")) {
        if (_battle)
            _battle->play_death(payload);
        if (audio)
            audio->play_sound("enemy_death");
    }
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
