// The frame's feed, called by its caller every frame after the trial ticked: the battle snapshot
// for the frame's own view, the dock's refresh, and the routing of the trial's combat events to
// the view and the host's mixer.

#include "base/format.h"
#include "combat/battle_snapshot.h"
#include "engine/translation.h"
#include "engine/ui.h"
#include "game/game_state.h"
#include "presentation/battle_view.h"
#include "presentation/special_battle_frame.h"
#include "ui/host_battle.h"
#include "ui/host_feedback.h"
#include "ui/host_session.h"
#include "ui/hud_gauges.h"
#include "ui/proto_audio.h"
#include "ui/screen_host.h"
#include "ui/skill_icon.h"

#include <algorithm>
#include <cmath>

namespace {

SnapshotRect rect_of(const Rect2 &r) {
    return SnapshotRect{r.position.x, r.position.y, r.size.x, r.size.y};
}

int64_t floor_whole(double x) {
    if (!std::isfinite(x))
        return 0;
    return json::to_int64(std::clamp(std::floor(x), -9.0e18, 9.0e18)).value_or(0);
}

} // namespace

// Builds a fresh record from the trial on each call and changes nothing in the trial or the frame.
// Without a trial it returns a default record. push() is what hands it to the view.
BattleSnapshot SpecialBattleFrame::snapshot() const {
    BattleSnapshot s;
    if (!trial)
        return s;
    GameState &g = *trial;
    const CombatState &c = g.combat();
    const ContentDB *db = g.data().get();
    s.hero = battle_snapshot::hero_of(g);
    s.enemies.reserve(c.enemies.size());
    for (const Enemy &e : c.enemies) {
        // The own type, else the role of the enemy's row, else "normal"; no boss phase or region
        // boss mark, which only the main page's boss bars read.
        SnapshotEnemy entry = battle_snapshot::enemy_entry(db, e);
        entry.boss_phase.reset();
        entry.enemy.region_boss = false;
        entry.has_region_boss = false;
        s.enemies.push_back(std::move(entry));
    }
    s.minion = c.minion;
    s.phase = c.phase();
    s.stage = stage;
    s.region_id = region_id;
    s.fallback_region_id.clear();
    if (host && host->session().game())
        s.stage_visual_envelope = host->battle()._stage_visual_envelope(stage);
    s.boss_telegraph = battle_snapshot::telegraph_of(c.boss_telegraph);
    // The player's own display settings, never the trial's copy.
    static const Dict none;
    // The static empty record stands in while the host has no game, so the four reads below fall
    // back to their defaults: low effects off, shake, damage numbers and short numbers on.
    const Dict &settings =
        host && host->session().game() ? json::rec(host->session().game()->state(), "settings") : none;
    s.low_effects = json::flag(settings, "low_effects", false);
    s.screen_shake = json::flag(settings, "screen_shake", true);
    s.damage_numbers = json::flag(settings, "damage_numbers", true);
    s.abbreviate_large_numbers = json::flag(settings, "abbreviate_large_numbers", true);
    s.vibration = false;
    s.camera_offset = c.camera_offset;
    s.route_distance = c.route_distance;
    s.encounter_phase = c.encounter_phase();
    // None travels as an empty string, any other kind as its text.
    s.terminal_kind =
        c.terminal_kind == TerminalKind::None ? std::string() : std::string(text_of(c.terminal_kind));
    s.fill_viewport = true;
    s.environment_only = false;
    // All rectangles here are in the field's own coordinates with the origin at its top left
    // corner, which suits the view because build() stretches it over the whole field. The
    // reference arena is the same rectangle, and the HUD rectangle reaches down to the lowest of
    // banner, strip and visible gauges.
    s.arena_rect = rect_of(arena_rect());
    s.reference_arena_rect = s.arena_rect;
    s.boss_hud_rect = rect_of(strip_rect());
    s.custom_encounter_hud = true;
    s.hide_player_resource_bars = false;
    s.travel.active = c.encounter_phase() == EncounterPhase::Travel;
    s.travel.progress = c.travel_progress;
    return s;
}

// Feeds two receivers: the gauges get the boss's telegraph, the battle view gets the snapshot.
// Nothing happens without a trial or once the view is missing or waiting to be freed, so the
// gauges keep their last telegraph values then.
void SpecialBattleFrame::push(const Dict &extra) {
    if (!trial || !battle || battle->queued_for_freeing())
        return;
    const BossTelegraph &tel = trial->combat().boss_telegraph;
    if (gauges) {
        if (tel.active) {
            // Counts up while the telegraph runs out: with a duration of 2 and 0.5 remaining, 1 -
            // 0.5 / 2 gives 0.75. The floor of 0.1 keeps a zero duration from dividing by zero,
            // and the clamp covers a remaining time longer than the duration.
            const double ratio = 1.0 - tel.remaining / std::max(0.1, tel.duration);
            gauges->tell_ratio = std::isfinite(ratio) ? std::clamp(ratio, 0.0, 1.0) : 0.0;
            gauges->counter_hint =
                translated(*this, tel.counter_hint.empty() ? "Incoming attack" : tel.counter_hint);
        } else {
            // Gauges keep their fields between frames, so a finished telegraph must be wiped here
            // or its bar and hint would stay.
            gauges->tell_ratio = 0.0;
            gauges->counter_hint.clear();
        }
    }
    BattleSnapshot s = snapshot();
    // Only a call with extras pays for the trip through a keyed record and back; the plain case
    // moves the typed snapshot straight on.
    if (!extra.empty()) {
        // The caller's keys win, read as the view reads any record.
        Dict record = to_json(s);
        for (const auto &kv : extra)
            record[kv.key()] = kv.value();
        s = battle_snapshot_from(record);
    }
    battle->set_snapshot(std::move(s));
}

// Copies the trial's state into the dock's widgets. The touch spots are followed before the early
// return, so they keep up with the host's page even when there is no trial or no mana gauge.
void SpecialBattleFrame::refresh() {
    follow_touch_spots();
    if (!trial || !mana_gauge)
        return;
    const CombatState &c = trial->combat();
    const double focus = c.focus;
    // A maximum below 1 is raised to 1, so the gauge's range cannot be empty.
    const double top = std::max(1.0, trial->mana_max());
    mana_gauge->set_range(0, top, 0);
    // The bar is clamped to its range, the label below is not: focus 120.7 of 100 fills the bar
    // and reads "MP 120".
    mana_gauge->set_value(std::isfinite(focus) ? std::clamp(focus, 0.0, top) : 0.0);
    if (mana_value)
        mana_value->set_text(fill("MP %d", {floor_whole(focus)}));

    const bool on = json::flag(trial->state(), "auto_skills");
    if (auto_button) {
        auto_button->set_meta("auto_on", on);
        auto_button->set_modulate(on ? WHITE : AUTO_OFF);
        auto_button->tooltip = on ? "Auto-cast enabled" : "Auto-cast disabled";
        auto_button->accessible_name = auto_button->tooltip;
        // The host's loop that paints the gear is stopped while the world is held.
        if (host)
            host->session()._sync_auto_gear(0);
    }

    const bool fighting = trial->is_in_combat() && c.phase() == FightPhase::Fighting;
    const bool travel = c.encounter_phase() == EncounterPhase::Travel;
    // Locked and empty slots have no veil. They are skipped, which leaves them disabled as
    // build_slots() made them.
    for (const Slot &slot : slots_) {
        if (!slot.veil || !slot.button)
            continue;
        const std::string &id = slot.id;
        const double cd = json::num(c.skills_cooldown, id, 0.0);
        const bool charge = trial->is_charge_skill(id);
        bool disabled = false;
        // A passive skill's button stays enabled, so a tap reaches cast(), which explains it. Any
        // other skill is disabled outside a running fight, while travelling or until it is ready.
        // Focus below the cost disables it too, except for a charge skill, which is paid for in
        // strikes.
        if (!trial->is_passive_skill(id))
            disabled = !fighting || travel || !trial->skill_is_ready(id) ||
                       (!charge && focus < trial->skill_cost(id));
        slot.button->set_disabled(disabled);
        if (slot.icon)
            slot.icon->set_modulate(disabled ? ICON_DISABLED : WHITE);
        SkillCooldownVeil &veil = *slot.veil;
        veil.unavailable = disabled;
        veil.remaining_seconds = cd;
        if (charge) {
            // A count of -1 stands for "ready, show no count". Otherwise 6 strikes of 8 leave a
            // ratio of 1 - 6 / 8 = 0.25. Counts are clamped before they are narrowed to int, and a
            // need of 0 divides by 1.
            const int64_t needed = trial->skill_required_strikes(id);
            veil.charge_count = trial->skill_is_ready(id)
                                    ? -1
                                    : int(std::clamp<int64_t>(trial->skill_charge(id), 0, INT32_MAX));
            veil.charge_needed = int(std::clamp<int64_t>(needed, 0, INT32_MAX));
            veil.remaining_ratio =
                veil.charge_count < 0
                    ? 0.0
                    : std::clamp(1.0 - double(veil.charge_count) / double(std::max<int64_t>(1, needed)), 0.0,
                                 1.0);
        } else {
            veil.charge_count = -1;
            veil.charge_needed = 0;
            // The share of the cooldown still to wait: 3 seconds left of 12 gives 0.25. The floor
            // of 0.01 guards skills without a cooldown.
            const double ratio = cd / std::max(0.01, trial->skill_cooldown(id));
            veil.remaining_ratio = std::isfinite(ratio) ? std::clamp(ratio, 0.0, 1.0) : 0.0;
        }
        veil.queue_redraw();
    }
}

// Sends one event down two separate chains, first sound, then picture, so a skill can do both. The
// sound does not depend on the view, and it still plays when the view is gone. A hero's death
// matches no branch in either chain.
void SpecialBattleFrame::route_event(const CombatEvent &event) {
    ProtoAudio *mixer = play_audio && host ? host->feedback().audio_mixer() : nullptr;
    if (mixer) {
        if (const auto *skill = std::get_if<SkillEvent>(&event)) {
            mixer->play_skill(*skill);
        } else if (std::holds_alternative<NormalAttackStartEvent>(event)) {
            mixer->play_sound("slash");
        } else if (const auto *death = std::get_if<DeathEvent>(&event); death && !death->is_hero) {
            mixer->play_sound("enemy_death");
        } else if (const auto *hit = std::get_if<HitEvent>(&event);
                   hit && hit->is_critical && !hit->is_hero()) {
            mixer->play_sound("crit");
        } else if (const auto *enter = std::get_if<TerminalEnterEvent>(&event)) {
            if (enter->is_boss())
                mixer->play_sound("boss_appear");
        } else if (const auto *telegraph = std::get_if<TelegraphEvent>(&event)) {
            // The warning is looked up by effect kind, and a kind without a cue of its own rings
            // the common bell. The boss skill branch below has no such fallback and stays silent.
            const std::string cue = "boss_warn_" + telegraph->telegraph.effect_kind;
            mixer->play_sound(mixer->has_cue(cue) ? cue : std::string("boss_bell"));
        } else if (const auto *boss = std::get_if<BossSkillEvent>(&event)) {
            const std::string cue = "boss_skill_" + boss->boss_id;
            if (mixer->has_cue(cue))
                mixer->play_sound(cue);
        }
    }
    if (!battle || battle->queued_for_freeing())
        return;
    // Kinds that are absent here, such as the start of a normal attack or a telegraph, cause no
    // call on the view; a telegraph reaches it through the snapshot instead.
    if (const auto *contact = std::get_if<NormalAttackContactEvent>(&event))
        battle->note_normal_contact(*contact);
    else if (const auto *hit = std::get_if<HitEvent>(&event))
        battle->show_hit(*hit);
    else if (const auto *skill = std::get_if<SkillEvent>(&event))
        battle->play_skill(*skill);
    else if (const auto *proc = std::get_if<SkillProcEvent>(&event))
        battle->play_skill_proc(*proc);
    else if (const auto *action = std::get_if<ActionEvent>(&event))
        battle->play_action(action->action);
    else if (const auto *death = std::get_if<DeathEvent>(&event); death && !death->is_hero)
        battle->play_death(*death);
}
