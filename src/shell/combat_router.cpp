// The combat-event router: the one place where the main game's combat events reach the encounter
// presentation, the battle view, the story scenes, the result screens, the sound and the vibrator,
// in a fixed order. Result screens wait for a beat after the last blow, then for the screen to be
// free; overlay layers are kept on top every frame.

#include "base/device.h"
#include "base/format.h"
#include "cloud/play_review.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "game/game_state.h"
#include "presentation/atlas_audio.h"
#include "presentation/battle_view.h"
#include "progression/dungeons.h"
#include "progression/dungeons_ui.h"
#include "progression/promotion_ui.h"
#include "shell/main_screen.h"
#include "shell/proto_perf_sampler.h"
#include "ui/arena_ui.h"
#include "ui/chat_panel.h"
#include "ui/encounter_presentation.h"
#include "ui/guild_ui.h"
#include "ui/reward_reveal.h"
#include "ui/world_boss_ui.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <vector>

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

bool offered(const BattleView *view, std::string_view operation) {
    return view && view->offers(operation);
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
    // An attack with no wind-up starts its animation at once.
    if (kind == "enemy_attack_start" && json::num(payload, "windup", 1.0) <= 0.0 &&
        offered(_battle, "play_enemy_attack"))
        _battle->play_enemy_attack(json::text(payload, "source_uid"));
    // The view sees the swing's start, contact and end in the frame they happen.
    if (kind == "normal_attack_start" || kind == "normal_attack_contact" || kind == "normal_attack_end" ||
        kind == "normal_attack_cancel")
        _snapshot_timer = 1.0;
    if (_encounter && game())
        _encounter->receive(kind, payload, game()->combat());
    if (kind == "field_cycle_complete" && offered(_battle, "play_field_reward"))
        _battle->play_field_reward(payload);
    if (kind == "seal_ember_gain" && offered(_battle, "play_seal_ember_gain"))
        _battle->play_seal_ember_gain(payload);
    if (kind == "stage_boundary")
        _story_boundary(payload);

    // Result screens of the side fights; the first matching kind wins.
    if (kind == "dungeon_result") {
        _dungeon_result(payload);
    } else if (kind == "arena_result") {
        arena_ui::on_result(*this, payload);
    } else if (kind == "world_boss_result") {
        world_boss_ui::on_result(*this, payload);
    } else if (kind == "guild_boss_result") {
        guild_ui::on_result(*this, payload);
    } else if (kind == "advance_result") {
        const bool success = json::flag(payload, "success");
        ResultSheet sheet;
        sheet.outcome = success ? "victory" : "defeat";
        sheet.name = "duel_result";
        sheet.rewards = json::list(payload, "rewards");
        const std::string name = json::text(payload, "name");
        sheet.sub = !name.empty() ? name : translated(*this, json::text(payload, "message"));
        NodeRef self(this);
        _after_battle_beat(success, [self, sheet = std::move(sheet)]() mutable {
            if (auto *host = self.as<MainScreen>())
                reward_reveal::present(*host, std::move(sheet));
        });
    }

    if (kind == "trial_result") {
        const std::string message = json::text(payload, "message");
        NodeRef self(this);
        if (json::flag(payload, "success") && message.starts_with("Promoted")) {
            play_review::note("promotion");
            const int64_t rank = json::whole(payload, "rank");
            _after_battle_beat(true, [self, rank] {
                if (auto *host = self.as<MainScreen>())
                    promotion_ui::show_ceremony(*host, rank);
            });
        } else {
            _after_battle_beat(false, [self, message] {
                if (auto *host = self.as<MainScreen>())
                    host->_toast_message(message);
            });
        }
    }

    if (_battle) {
        if (kind == "hit")
            _battle->show_hit(payload);
        else if (kind == "miss") {
            if (_battle->offers("show_miss"))
                _battle->show_miss(payload);
        } else if (kind == "skill_proc") {
            if (_battle->offers("play_skill_proc"))
                _battle->play_skill_proc(payload);
        } else if (kind == "skill")
            _battle->play_skill(payload);
        else if (kind == "action")
            _battle->play_action(json::text(payload, "action", "attack"));
    }
    if (audio)
        route_audio(*audio, kind, payload);

    if (kind == "result" && json::flag(payload, "boss")) {
        _auto_boss_after_result(payload);
        // Each beat presents its own copy: a second result inside a running beat must not take the
        // first one's place.
        _boss_result_pending = payload;
        NodeRef self(this);
        _after_battle_beat(json::flag(payload, "success"), [self, record = payload] {
            auto *host = self.as<MainScreen>();
            if (!host || !host->tree())
                return;
            host->tree()->defer(host, [self, record] {
                auto *late = self.as<MainScreen>();
                if (!late)
                    return;
                if (late->_boss_result_pending == record)
                    late->_boss_result_pending = Dict{};
                late->_show_boss_result(record);
            });
        });
    }

    if (kind == "telegraph" && _started && game() &&
        json::flag(json::rec(game()->state, "settings"), "vibration", false))
        if (Device *device = tree() ? tree()->service<Device>() : nullptr)
            device->vibrate(TELEGRAPH_VIBRATION_MS);
}

// The dungeon result sheet: what the run paid, how far a failed run got, and the way back to the
// dungeon's lobby.
void MainScreen::_dungeon_result(const Dict &payload) {
    const std::string id = json::text(payload, "id");
    const bool success = json::flag(payload, "success");
    const Dict paid = json::rec(payload, "reward");
    ResultSheet sheet;
    sheet.rewards = reward_reveal::rows_from_wallet(paid);
    if (!success && paid.contains("fraction")) {
        // A relative nudge before the cut, so 0.29 reads 29% and not 28%.
        double percent = json::num(paid, "fraction") * 100.0;
        if (std::isfinite(percent)) {
            percent = std::clamp(percent + std::abs(percent) * 1e-9, 0.0, 100.0);
            sheet.badge = std::to_string(int64_t(std::trunc(percent))) + "%";
        }
    }
    const Dict def = game() ? dungeons::def(*game(), id) : Dict{};
    std::string sub = json::text(def, "name");
    if (!sub.empty() && game()) {
        const Dict &live = game()->combat().dungeon;
        if (live.contains("level") && json::text(live, "id") == id)
            sub += " · " + fill(translated(*this, "DEPTH %d"), {json::whole(live, "level")});
    }
    sheet.sub = std::move(sub);
    const bool cleared = success || ((id == "hollow_cave" || id == "drill_yard") && !sheet.rewards.empty());
    sheet.outcome = cleared ? "clear" : !sheet.rewards.empty() ? "defeat" : "abandoned";
    sheet.name = "dungeon_result";
    sheet.shortcuts = !cleared;
    if (cleared)
        _attach_x2(sheet, "dungeon", paid);
    NodeRef self(this);
    if (!def.empty())
        sheet.on_close = [self, id] {
            auto *host = self.as<MainScreen>();
            if (!host)
                return;
            const RewardRevealSheet *reveal = reward_reveal::sheet(*host);
            if ((reveal && !reveal->_queue().empty()) || !host->_boss_result_pending.empty() ||
                host->overlay())
                return;
            dungeons_ui::show(*host, id);
        };
    _after_battle_beat(success, [self, sheet = std::move(sheet)]() mutable {
        if (auto *host = self.as<MainScreen>())
            reward_reveal::present(*host, std::move(sheet));
    });
}

// The result beat: the last blow is seen first; a host that left the tree drops the presentation.
void MainScreen::_after_battle_beat(bool won, std::function<void()> show) {
    if (!result_beat_enabled || !inside_tree() || !tree()) {
        _defer_result(std::move(show));
        return;
    }
    // The beat runs on the tree's clock, not the host's: a host that leaves the tree before it ends
    // drops the presentation, and one that was freed is never called.
    NodeRef self(this);
    tree()->after_seconds(nullptr, won ? RESULT_BEAT_WIN : RESULT_BEAT_LOSS, [self, show = std::move(show)] {
        auto *host = self.as<MainScreen>();
        if (host && host->inside_tree())
            host->_defer_result(show);
    });
}

// Presents now, or waits while a window is open.
void MainScreen::_defer_result(std::function<void()> show) {
    if (!show)
        return;
    if (overlay()) {
        _deferred_results.push_back(std::move(show));
        return;
    }
    show();
}

// One deferred result screen a frame, once no window and no result sheet is showing.
void MainScreen::_flush_deferred_results() {
    if (_deferred_results.empty() || overlay() || reward_reveal::is_open(*this))
        return;
    std::function<void()> show = std::move(_deferred_results.front());
    _deferred_results.pop_front();
    if (show)
        show();
}

void MainScreen::close_chat_for_result() {
    if (find_child(chat_panel::PANEL_NAME))
        chat_panel::close_panel(*this);
}

// Visible overlay layers stay last among the host's children, in ascending z order (ties keep
// their order); nothing moves when they already are.
void MainScreen::enforce_overlay_order() {
    auto layer_z = [](Node *node) {
        auto *c = dynamic_cast<CanvasItem *>(node);
        return c && c->is_visible() && c->z_index() >= OVERLAY_Z ? c->z_index() : INT32_MIN;
    };
    // One pass that allocates nothing: the layers already are the last children in z order when
    // no other child follows the first of them and their z never falls.
    const int count = child_count();
    bool seen = false, in_order = true;
    int last_z = INT32_MIN;
    for (int i = 0; i < count && in_order; ++i) {
        const int z = layer_z(child(i));
        if (z == INT32_MIN) {
            in_order = !seen;
        } else {
            in_order = z >= last_z;
            seen = true;
            last_z = z;
        }
    }
    if (!seen || in_order)
        return;
    struct Layer {
        int z;
        int index;
        Node *node;
    };
    std::vector<Layer> layers;
    for (int i = 0; i < count; ++i)
        if (const int z = layer_z(child(i)); z != INT32_MIN)
            layers.push_back({z, i, child(i)});
    std::stable_sort(layers.begin(), layers.end(), [](const Layer &a, const Layer &b) {
        return std::tie(a.z, a.index) < std::tie(b.z, b.index);
    });
    for (const Layer &layer : layers) {
        move_child(layer.node, -1);
        ++_overlay_moves;
    }
}
