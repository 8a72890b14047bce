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
#include "screens/cloud/arena_ui.h"
#include "screens/cloud/chat_panel.h"
#include "screens/cloud/guild_ui.h"
#include "screens/cloud/world_boss_ui.h"
#include "screens/growth/promotion_ui.h"
#include "screens/trials/dungeons_ui.h"
#include "shell/main_screen.h"
#include "shell/proto_perf_sampler.h"
#include "trials/dungeons.h"
#include "ui/encounter_presentation.h"
#include "ui/reward_reveal.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <vector>

namespace {

// One visitor made of a handler per event type.
template <class... Handlers> struct RouterSteps : Handlers... { using Handlers::operator()...; };
template <class... Handlers> RouterSteps(Handlers...) -> RouterSteps<Handlers...>;

// The sound of one event: the first matching row plays.
struct RouterSound {
    ProtoAudio &audio;

    void operator()(const SkillEvent &e) { audio.play_skill(e); }
    void operator()(const NormalAttackStartEvent &) { audio.play_sound("slash"); }
    void operator()(const NormalAttackContactEvent &) {
        // The swing's own contact sound wins over a hit sound set for the next cue.
        if (auto *atlas = dynamic_cast<AtlasAudio *>(&audio))
            atlas->next_event_sound.clear();
        audio.play_sound("blade_hit");
    }
    void operator()(const HitEvent &e) {
        if (e.is_critical && !e.is_hero())
            audio.play_sound("crit");
        else if (e.normal_action_uid.empty() && e.skill_action_uid.empty())
            audio.play_sound(e.is_hero() ? "hero_hurt" : "blade_hit");
    }
    void operator()(const NormalGoldGainEvent &e) {
        if (e.amount > 0.0)
            audio.play_sound("coin");
    }
    void operator()(const EssenceDropEvent &) { audio.play_sound("gem"); }
    void operator()(const EngravingDropEvent &) { audio.play_sound("gem"); }
    void operator()(const SealEmberGainEvent &) { audio.play_sound("gem"); }
    void operator()(const StageBoundaryEvent &) { audio.play_sound("enemy_spawn"); }
    void operator()(const FamiliarStrikeEvent &) { audio.play_sound("familiar"); }
    void operator()(const TerminalEnterEvent &e) {
        if (e.is_boss())
            audio.play_sound("boss_appear");
    }
    void operator()(const StageResultEvent &e) {
        if (e.success && e.boss) {
            audio.play_sound("boss_slam");
            audio.play_sound("boss_victory");
        } else if (e.failed && e.failure_cause != "hero_death") {
            audio.play_sound("defeat");
        }
    }
    void operator()(const TelegraphEvent &e) {
        const std::string warn = "boss_warn_" + e.telegraph.effect_kind;
        audio.play_sound(audio.has_cue(warn) ? warn : "boss_bell");
    }
    void operator()(const BossSkillEvent &e) {
        const std::string own = "boss_skill_" + e.boss_id;
        if (audio.has_cue(own))
            audio.play_sound(own);
    }
    void operator()(const LootEvent &e) {
        audio.play_sound(e.rarity == "epic" || e.rarity == "legendary" ? "epic_loot" : "loot");
    }
    void operator()(const DeathEvent &e) {
        if (e.is_hero)
            audio.play_sound("defeat");
    }
    void operator()(const auto &) {}
};

} // namespace

void MainScreen::_combat_event_timed(const CombatEvent &event) {
    if (!_perf->active()) {
        _combat_event(event);
        return;
    }
    // Charged in whole microseconds.
    const double start = _perf->now_ms();
    _combat_event(event);
    _perf->charge_event(std::string(kind_of(event)), std::round((_perf->now_ms() - start) * 1000.0) / 1000.0);
}

// The steps before the encounter presentation: an attack without a wind-up, the swing's snapshot.
void MainScreen::_combat_event_before(const CombatEvent &event) {
    if (const auto *e = std::get_if<EnemyAttackStartEvent>(&event)) {
        // An attack with no wind-up starts its animation at once.
        if (e->windup <= 0.0 && _battle)
            _battle->play_enemy_attack(e->source_uid);
    } else if (std::holds_alternative<NormalAttackStartEvent>(event) ||
               std::holds_alternative<NormalAttackContactEvent>(event) ||
               std::holds_alternative<NormalAttackEndEvent>(event) ||
               std::holds_alternative<NormalAttackCancelEvent>(event)) {
        // The view sees the swing's start, contact and end in the frame they happen.
        _snapshot_timer = 1.0;
    }
}

// The steps after it, in order: the field's rewards and the story, the side fights' result
// screens, the battle view's cues.
void MainScreen::_combat_event_after(const CombatEvent &event) {
    std::visit(RouterSteps{
                   [this](const FieldCycleCompleteEvent &e) {
                       if (_battle)
                           _battle->play_field_reward(e);
                   },
                   [this](const SealEmberGainEvent &e) {
                       if (_battle)
                           _battle->play_seal_ember_gain(e);
                   },
                   [this](const StageBoundaryEvent &e) { _story_boundary(e); },
                   [this](const TerminalEnterEvent &e) { _story_taunt(e.boss_id); },
                   [this](const TrialFinaleEvent &e) { _story_taunt(e.boss_id); },
                   [this](const DungeonResultEvent &e) { _dungeon_result(e); },
                   [this](const ArenaResultEvent &e) { arena_ui::on_result(*this, e); },
                   [this](const WorldBossResultEvent &e) { world_boss_ui::on_result(*this, e); },
                   [this](const GuildBossResultEvent &e) { guild_ui::on_result(*this, e); },
                   [this](const AdvanceResultEvent &e) {
                       ResultSheet sheet;
                       sheet.outcome = e.success ? "victory" : "defeat";
                       sheet.name = "duel_result";
                       sheet.rewards = e.rewards;
                       sheet.sub = !e.name.empty() ? e.name : translated(*this, e.message);
                       NodeRef self(this);
                       _after_battle_beat(e.success, [self, sheet = std::move(sheet)]() mutable {
                           if (auto *host = self.as<MainScreen>())
                               reward_reveal::present(*host, std::move(sheet));
                       });
                   },
                   [this](const TrialResultEvent &e) {
                       NodeRef self(this);
                       if (e.success && e.message.starts_with("Promoted")) {
                           if (auto *review = tree()->service<play_review::Prompt>())
                               review->note("promotion");
                           _after_battle_beat(true, [self, rank = e.rank] {
                               if (auto *host = self.as<MainScreen>())
                                   promotion_ui::show_ceremony(*host, rank);
                           });
                       } else {
                           _after_battle_beat(false, [self, message = e.message] {
                               if (auto *host = self.as<MainScreen>())
                                   host->_toast_message(message);
                           });
                       }
                   },
                   [this](const HitEvent &e) {
                       if (_battle)
                           _battle->show_hit(e);
                   },
                   [this](const MissEvent &e) {
                       if (_battle)
                           _battle->show_miss(e);
                   },
                   [this](const SkillProcEvent &e) {
                       if (_battle)
                           _battle->play_skill_proc(e);
                   },
                   [this](const SkillEvent &e) {
                       if (_battle)
                           _battle->play_skill(e);
                   },
                   [this](const ActionEvent &e) {
                       if (_battle)
                           _battle->play_action(e.action);
                   },
                   [](const auto &) {},
               },
               event);
}

void MainScreen::_combat_event(const CombatEvent &event) {
    _combat_event_before(event);
    if (_encounter && game())
        _encounter->receive(event, game()->combat());
    _combat_event_after(event);
    if (audio)
        std::visit(RouterSound{*audio}, event);

    if (const auto *result = std::get_if<StageResultEvent>(&event); result && result->boss) {
        _auto_boss_after_result(*result);
        // Each beat presents its own copy: a second result inside a running beat must not take the
        // first one's place.
        _boss_result_pending = result->record;
        NodeRef self(this);
        _after_battle_beat(result->success, [self, record = result->record] {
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

    if (std::holds_alternative<TelegraphEvent>(event) && _started && game() &&
        json::flag(json::rec(game()->state(), "settings"), "vibration", false))
        if (Device *device = tree() ? tree()->service<Device>() : nullptr)
            device->vibrate(TELEGRAPH_VIBRATION_MS);
}

// The dungeon result sheet: what the run paid, how far a failed run got, and the way back to the
// dungeon's lobby.
void MainScreen::_dungeon_result(const DungeonResultEvent &result) {
    const std::string &id = result.id;
    const bool success = result.success;
    const Dict &paid = result.reward;
    ResultSheet sheet;
    sheet.rewards = reward_reveal::rows_from_wallet(paid);
    if (!success && result.fraction) {
        // A relative nudge before the cut, so 0.29 reads 29% and not 28%.
        double percent = *result.fraction * 100.0;
        if (std::isfinite(percent)) {
            percent = std::clamp(percent + std::abs(percent) * 1e-9, 0.0, 100.0);
            sheet.badge = std::to_string(int64_t(std::trunc(percent))) + "%";
        }
    }
    const dungeons::Dungeon *def = game() ? dungeons::find(*game(), id) : nullptr;
    std::string sub = def ? def->name : std::string();
    if (!sub.empty() && game()) {
        const DungeonRun &live = game()->combat().dungeon;
        if (live.level && live.id == id)
            sub += " · " + fill(translated(*this, "DEPTH %d"), {*live.level});
    }
    sheet.sub = std::move(sub);
    const bool cleared = dungeons::cleared(id, success, !sheet.rewards.empty());
    sheet.outcome = cleared ? "clear" : !sheet.rewards.empty() ? "defeat" : "abandoned";
    sheet.name = "dungeon_result";
    sheet.shortcuts = !cleared;
    if (cleared)
        _attach_x2(sheet, "dungeon", paid);
    NodeRef self(this);
    if (def)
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
