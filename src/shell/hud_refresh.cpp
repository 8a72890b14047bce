// The HUD refresh: the header blocks (the top bar), the battle page's readouts (the stage plate,
// the field gauges, the boss gauges with QUIT, the mana row and the skill slots) and the page
// signature, and the HUD lookups the frame loop shares with it.

#include "base/big_number.h"
#include "base/format.h"
#include "combat/element_affinity.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "shell/main_screen.h"
#include "shell/proto_audio.h"
#include "shell/proto_perf_sampler.h"
#include "ui/ad_gold_hud.h"
#include "ui/hud_gauges.h"
#include "ui/player_top_bar.h"

#include <algorithm>
#include <cmath>

void MainScreen::_update_hud() {
    if (_top_bar)
        _top_bar->refresh(game ? game->state : Dict());
    _perf->lap("hud_top_bar");
    if (audio)
        _update_hud_audio();
    _perf->lap("hud_audio");
    if (_started && game && !game->state.empty())
        _refresh_battle_hud();
}

// The music follows the stage's region (a generated region plays the loops of the one it is made
// from), the side mode, the menu and a living boss; a level gained is heard once.
void MainScreen::_update_hud_audio() {
    std::string region = "region_01";
    std::string boss;
    if (game && db) {
        const CombatState &c = game->combat;
        const int stage = int(std::clamp<int64_t>(c.stage, 0, INT32_MAX));
        const Dict row = db->region_for_stage(stage);
        const std::string id = json::text(row, "id", region);
        region = json::text(row, "template_region_id", id);
        const bool boss_alive = std::any_of(c.enemies.begin(), c.enemies.end(), [](const Enemy &e) {
            return e.alive() && ((e.terminal && e.boss) || e.region_boss);
        });
        if (boss_alive)
            boss = std::string(text_of(c.terminal_kind));
    }
    audio->set_region(region);
    audio->set_context(_audio_context_key());
    audio->set_menu_active(!_started);
    audio->set_boss_tier(boss);
    const int64_t level = game && _started ? json::whole(game->state, "level") : 0;
    if (_hud_level > 0 && level > _hud_level)
        audio->play_sound("level_up");
    _hud_level = level;
}

// The battle mana gauge follows the mana every frame, once a refresh has set its maximum.
void MainScreen::_sync_bars_fast() {
    if (!game || !_battle_xp || !_battle_xp->is_visible_in_tree())
        return;
    const double most = game->mana_max();
    if (_battle_xp->max_value() != most)
        return;
    _battle_xp->set_value(std::clamp(game->combat.focus, 0.0, most));
}

// What the current page shows, so the page is rebuilt only when it changed. The battle page does
// not show the level or the best stage.
std::string MainScreen::_page_signature() const {
    if (!game || game->state.empty())
        return {};
    const Dict &s = game->state;
    if (_page_index == ROUTE_BATTLE && _expanded_panel_route < 0) {
        std::string slots;
        for (const Value &v : json::list(s, "skill_slots"))
            slots += (v.is_string() ? std::string(v.get_string()) : std::string()) + ",";
        return json::text(s, "class_id") + "|" + json::text(s, "gender") + "|" + slots;
    }
    return std::to_string(json::whole(s, "level")) + "|" + std::to_string(json::whole(s, "highest_stage")) +
           "|" + json::text(s, "class_id") + "|" + json::text(s, "gender");
}

Control *MainScreen::_hud_search(Node *where, std::string_view name, const std::string &key) {
    if (auto it = _hud_corner_cache.find(key); it != _hud_corner_cache.end()) {
        // A kept node must still bear the name it was found by.
        if (it->second.alive() && it->second.inside_tree() && it->second.get()->name() == name)
            return it->second.as<Control>();
        _hud_corner_cache.erase(it);
    }
    if (!where)
        return nullptr;
    const double now = services_.clock ? services_.clock->monotonic_ms() : 0.0;
    if (auto miss = _hud_misses.find(key); miss != _hud_misses.end()) {
        if (now - miss->second < 250.0)
            return nullptr;
        _hud_misses.erase(miss);
    }
    auto *found = dynamic_cast<Control *>(where->find(name));
    if (found)
        _hud_corner_cache[key] = NodeRef(found);
    else
        _hud_misses[key] = now;
    return found;
}

namespace {

std::string shown(const Control *c, const std::string &text) {
    UiContext *u = c ? c->ui() : nullptr;
    TranslationService *tr = u ? u->translations() : nullptr;
    return tr ? tr->tr(text) : text;
}

int stage_row(int64_t stage) {
    return int(std::clamp<int64_t>(stage, 1, INT32_MAX));
}

} // namespace

void MainScreen::_refresh_battle_hud() {
    GameState &g = *game;
    const CombatState &c = g.combat;
    const Dict &state = g.state;
    if (_ad_gold_hud)
        _ad_gold_hud->sync(json::num(state, "gold", 0.0));

    // The retry of a victory whose save failed.
    if (_reward_retry_button &&
        _reward_retry_button->is_visible() != (c.phase() == FightPhase::RewardPending)) {
        _reward_retry_button->set_visible(c.phase() == FightPhase::RewardPending);
        _schedule_battle_fit();
    }

    // Stage captions: area A, stage S, region R.
    const StageRecord row = db ? db->stage(stage_row(c.stage)) : StageRecord();
    std::string region = db ? db->region_name(stage_row(c.stage)) : std::string();
    if (region.empty())
        region = "The Broken Belfry";
    std::string area = json::text(*row, "name_en", region);
    std::string stage_line = fill("STAGE %d", {c.stage});
    if (c.mode == FightMode::Dungeon) {
        const std::string name = json::text(c.dungeon, "name");
        if (!name.empty())
            area = name;
        stage_line = fill("DEPTH %d", {json::whole(c.dungeon, "level", 1)});
    } else if (c.mode == FightMode::Trial) {
        const Dict &trial = json::rec(c.dungeon, "trial");
        area = json::text(trial, "boss_name", area);
    }

    // Field progress on the battle page and on the arena strip.
    const Dict field = g.field_cycle_snapshot();
    for (Control *where : {_context_arena, _battle_space}) {
        if (!where)
            continue;
        for (const char *name : {"FieldProgress", "PanelFieldProgress"}) {
            auto *bar = dynamic_cast<ProgressBar *>(where->find_child(name));
            if (!bar)
                continue;
            const int64_t target = std::max<int64_t>(1, json::whole(field, "target"));
            const int64_t kills = json::whole(field, "kills");
            bar->set_range(0, double(target));
            bar->set_value(double(kills));
            bar->set_visible(json::text(field, "mode") == "field");
            bar->accessible_name = fill("Field progress: %d / %d kills toward next chest", {kills, target});
            bar->tooltip =
                fill("Field cycle · %d / %d kills\nResets after the chest. Does not unlock the boss.",
                     {kills, target});
            if (auto *clock = dynamic_cast<Label *>(bar->find_child("FieldCycleClock"))) {
                const int64_t secs = json::saturate_int64(std::floor(std::max(0.0, c.field_elapsed)));
                char at[32];
                std::snprintf(at, sizeof at, "%lld:%02lld", (long long)(secs / 60), (long long)(secs % 60));
                clock->set_text(fill("%d/%d · %s", {kills, target, std::string(at)}));
            }
        }
    }

    // A special fight hides the plate buttons; QUIT leaves it.
    const bool in_dungeon = c.mode == FightMode::Dungeon;
    const bool in_fight = c.mode != FightMode::Field || c.encounter_phase() == EncounterPhase::Terminal;
    _hud_was_in_fight = in_fight;
    for (const char *name : {"StageMapButton", "PanelStageMapButton"})
        if (auto *b = dynamic_cast<Button *>(_hud_search(this, name, name))) {
            _dungeon_hide(*b, in_fight);
            b->set_disabled(c.mode != FightMode::Field && !in_dungeon);
            b->set_modulate(Color(1, 1, 1, b->disabled() ? 0.4f : 1.0f));
        }
    const bool boss_ready = g.boss_challenge_ready();
    for (const char *name : {"StageBossButton", "PanelStageBossButton"})
        if (auto *b = dynamic_cast<Button *>(_hud_search(this, name, name))) {
            _dungeon_hide(*b, in_fight);
            _dungeon_exit_for(*b, false);
            b->set_disabled(!boss_ready);
            b->set_modulate(Color(1, 1, 1, b->disabled() && !in_dungeon ? 0.4f : 1.0f));
            b->tooltip = "Challenge this stage's guardian. Field chest progress is independent.";
        }

    // The skills page's mana row.
    if (_panel_chrome && _panel_chrome->is_visible()) {
        const double most = g.mana_max();
        const double now = std::clamp(c.focus, 0.0, most);
        if (auto *value = dynamic_cast<Label *>(_panel_chrome->find("PanelManaValue")))
            _fit_mana_caption(*value, fill("MP %d", {json::saturate_int64(std::floor(now))}));
        if (auto *gauge = dynamic_cast<FocusGauge *>(_panel_chrome->find("PanelManaGauge"))) {
            gauge->set_range(0, most);
            gauge->set_value(now);
        }
    }

    const std::string description =
        stage_line + " · " + region + " · " + shown(_stage_title, json::text(*row, "name_en"));
    if (!_stage_title)
        return;
    if (_stage_number && _stage_number->text() != stage_line) {
        _stage_number->set_text(stage_line);
        _fit_stage_number(*_stage_number);
    }
    if (_stage_title->text() != area)
        _fit_stage_caption(*_stage_title, area);
    _stage_title->accessible_name = description;
    const std::string detail = c.phase() == FightPhase::RewardPending
                                   ? std::string("Victory awaiting save · keep the game open")
                                   : std::string();
    std::string cast;
    if (c.encounter_phase() == EncounterPhase::Terminal && c.boss_telegraph.active) {
        const std::string name =
            !c.boss_telegraph.label.empty() ? c.boss_telegraph.label : std::string("Incoming attack");
        const std::string hint = c.boss_telegraph.counter_hint.empty() ? std::string("Time your skills")
                                                                       : c.boss_telegraph.counter_hint;
        cast = fill("CAST · %s · %s", {name, hint});
    }
    if (_stage_detail)
        _stage_detail->set_text(detail);
    if (_stage_cast)
        _stage_cast->set_text(cast);
    std::string tip = shown(_stage_title, detail);
    if (!cast.empty())
        tip += " · " + shown(_stage_title, cast);
    _stage_title->tooltip = description + "\n" + tip;
    if (auto *map = dynamic_cast<Control *>(_hud_search(_page, "StageMapButton", "page:StageMapButton")))
        map->tooltip = shown(map, area) + "\n" + shown(map, detail) +
                       (cast.empty() ? std::string() : "\n" + shown(map, cast));

    // The boss gauges and QUIT show while a boss fights.
    if (_encounter_gauges) {
        const std::optional<FightTarget> boss = _fight_target(field);
        _encounter_gauges->set_visible(boss.has_value());
        if (_encounter_quit) {
            _encounter_quit->set_visible(boss.has_value());
            _encounter_quit->set_disabled(c.phase() == FightPhase::RewardPending);
        }
        if (boss) {
            EncounterGauges &gauges = *_encounter_gauges;
            const double limit = g.stage_boss_time_limit();
            const int64_t left = _boss_time_remaining();
            gauges.time_ratio = std::clamp((limit - c.terminal_elapsed) / std::max(0.01, limit), 0.0, 1.0);
            gauges.health_ratio = std::clamp(boss->hp / std::max(1.0, boss->max_hp), 0.0, 1.0);
            gauges.time_caption = fill(shown(&gauges, "%d s"), {left});
            gauges.health_layer = -1;
            gauges.layer_caption.clear();
            if (auto *skull = dynamic_cast<Control *>(gauges.find_child("EncounterHealthSymbol")))
                skull->set_visible(true);
            gauges.health_caption = !boss->caption.empty() ? boss->caption
                                                           : BigNumber::short_text(boss->hp) + " / " +
                                                                 BigNumber::short_text(boss->max_hp);
            if (in_dungeon && c.dungeon.contains("lines"))
                gauges.health_caption += fill(" ×%d", {json::whole(c.dungeon, "lines") + 1});
            const std::string who = !boss->name.empty() ? boss->name : std::string("Boss");
            const std::string threat = !c.boss_telegraph.active ? std::string("No incoming cast")
                                                                : (c.boss_telegraph.counter_hint.empty()
                                                                       ? std::string("Incoming attack")
                                                                       : c.boss_telegraph.counter_hint);
            gauges.tooltip = fill(
                "%s · %s / %s Health · %d s remaining · %s",
                {who, BigNumber::short_text(boss->hp), BigNumber::short_text(boss->max_hp), left, threat});
            if (services_.pack)
                gauges.set_boss_element(*services_.pack,
                                        Value(element_affinity::defender_element(*services_.pack, *boss)));
            _center_gauge_row(&gauges, _encounter_quit, _battle_space);
            gauges.queue_redraw();
        }
    }

    const bool auto_on = json::flag(state, "auto_skills");
    if (_battle_auto) {
        _battle_auto->tooltip = auto_on ? "Auto-cast enabled" : "Auto-cast disabled";
        _battle_auto->accessible_name = _battle_auto->tooltip;
        _battle_auto->set_modulate(WHITE);
    }
    const double mana = g.mana_max();
    const double focus = std::clamp(c.focus, 0.0, mana);
    if (_battle_level) {
        _fit_mana_caption(*_battle_level, fill("MP %d", {json::saturate_int64(std::floor(focus))}));
        char exact[64];
        std::snprintf(exact, sizeof exact, "%.6g", std::isfinite(c.focus) ? c.focus : 0.0);
        _battle_level->accessible_name = fill("Mana: %s / %s", {std::string(exact), _focus_number(mana)});
    }
    if (_battle_xp) {
        _battle_xp->set_range(0, mana);
        _battle_xp->set_value(focus);
        _battle_xp->tooltip = _battle_level ? _battle_level->accessible_name : std::string();
        _battle_xp->accessible_name = _battle_xp->tooltip;
    }
    if (_timed_status)
        _timed_status->set_text("");
    _refresh_skill_slots();
}

void MainScreen::_refresh_skill_slots() {
    GameState &g = *game;
    const CombatState &c = g.combat;
    const List &slots = json::list(g.state, "skill_slots");
    const int64_t capacity = g.active_skill_capacity();
    const bool in_combat = g.is_in_combat();
    const bool travel = c.encounter_phase() == EncounterPhase::Travel;
    for (size_t i = 0; i < _skill_buttons.size() && i < _skill_labels.size(); ++i) {
        Button *button = _skill_buttons[i];
        Label *label = _skill_labels[i];
        if (!button || !label)
            continue;
        const std::string id =
            i < slots.size() && slots[i].is_string() ? std::string(slots[i].get_string()) : std::string();
        const bool locked = int64_t(i) >= capacity;
        const double cd = id.empty() ? 0.0 : json::num(c.skills_cooldown, id, 0.0);
        const bool ready = !id.empty() && g.skill_is_ready(id);
        const double cost = id.empty() ? 0.0 : g.skill_cost(id);
        bool disabled =
            (locked && int64_t(i) != capacity) ||
            (!locked && !id.empty() && (!in_combat || travel || !ready || cd > 0.0 || c.focus < cost));
        const bool charge = !locked && !id.empty() && g.is_charge_skill(id);
        std::string detail = locked        ? g.active_slot_requirement(int64_t(i))
                             : cd > 0.0    ? fill("%.1f s", {cd})
                             : !id.empty() ? fill("%.0f Mana", {cost})
                                           : std::string("Choose skill");
        if (charge)
            detail = ready ? std::string("READY")
                           : fill("%d/%d", {g.skill_charge(id), g.skill_required_strikes(id)});
        std::string description;
        if (locked)
            description = g.active_slot_requirement(int64_t(i));
        else if (id.empty())
            description = "Choose an available skill";
        else if (charge)
            description = fill("%s · %.0f Mana · %d/%d strikes",
                               {g.skill_name(id), cost, g.skill_charge(id), g.skill_required_strikes(id)});
        else
            description =
                fill("%s · %.0f Mana · %.1f s cooldown", {g.skill_name(id), cost, g.skill_cooldown(id)});
        if (cd > 0.0)
            description += fill(" · %.1f s remaining", {cd});
        else if (!id.empty() && c.focus < cost)
            description += " · Insufficient Mana";
        const bool passive = !id.empty() && g.is_passive_skill(id);
        if (passive) {
            disabled = locked;
            detail = "PASSIVE";
            description = g.skill_name(id) + " · Passive while equipped";
        }
        const bool moving_ready =
            !locked && !id.empty() && in_combat && travel && ready && cd <= 0.0 && c.focus >= cost;
        const bool dim = disabled && !moving_ready;
        if (moving_ready)
            description += " · Moving to next group";
        label->set_text(detail);
        button->set_disabled(disabled);
        button->tooltip = description;
        button->accessible_description = description;
        button->accessible_name = !id.empty() ? fill("Slot %d: %s", {int64_t(i + 1), g.skill_name(id)})
                                  : locked    ? std::string("Locked")
                                              : std::string("Choose an available skill");
        if (auto *veil = dynamic_cast<SkillCooldownVeil *>(button->find_child("CooldownVeil"))) {
            veil->unavailable = dim;
            const bool charged = !locked && !id.empty() && g.is_charge_skill(id);
            veil->charge_count =
                charged && !ready ? int(std::clamp<int64_t>(g.skill_charge(id), 0, INT32_MAX)) : -1;
            veil->charge_needed =
                charged ? int(std::clamp<int64_t>(g.skill_required_strikes(id), 0, INT32_MAX)) : 0;
            veil->remaining_seconds = cd;
            if (charged)
                veil->remaining_ratio =
                    veil->charge_count < 0
                        ? 0.0
                        : std::clamp(1.0 - double(veil->charge_count) / std::max(1, veil->charge_needed), 0.0,
                                     1.0);
            else
                veil->remaining_ratio =
                    id.empty() ? 0.0 : std::clamp(cd / std::max(0.01, g.skill_cooldown(id)), 0.0, 1.0);
            veil->queue_redraw();
        }
    }
}
