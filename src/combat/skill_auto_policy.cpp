// The per-skill auto-cast policy and its saved form.

#include "base/validator_kit.h"
#include "combat/catalogue_skill_runtime.h"
#include "combat/combat_state.h"
#include "combat/game_fight.h"
#include "combat/step_timers.h"
#include "game/content_db.h"
#include "game/game_economy.h"
#include "game/game_state.h"
#include "save/game_saver.h"

#include <algorithm>
#include <cmath>

// A record of at most as many entries as there are skills; each key an active skill, each value
// exactly {enabled: bool, priority: whole 1..99}.
bool GameFight::valid_skill_auto(const Value &policies) const {
    const Dict *d = policies.if_object();
    if (!d || !game_->data() || d->size() > game_->data()->skills.size())
        return false;
    for (const auto &entry : *d) {
        const Value *skill = game_->data()->skills.if_contains(entry.key());
        if (!skill || !skill->is_object() || json::text(skill->get_object(), "kind") != "active")
            return false;
        const Dict *policy = entry.value().if_object();
        if (!policy || policy->size() != 2)
            return false;
        const Value *enabled = policy->if_contains("enabled");
        const Value *priority = policy->if_contains("priority");
        if (!validator_kit::is_flag(enabled) || !validator_kit::whole_in(priority, 1.0, 99.0))
            return false;
    }
    return true;
}

Dict GameFight::skill_auto_policy(std::string_view id) const {
    const Value *entry = json::rec(game_->state(), "skill_auto").if_contains(id);
    if (entry && entry->is_object())
        return entry->get_object();
    return Dict{{"enabled", true}, {"priority", 50}};
}

// Allowed in every phase, locked fights included: it changes no slot.
Dict GameFight::set_skill_auto(std::string_view id, bool enabled, int64_t priority) {
    const std::vector<std::string> available = available_skills();
    const Value *skill = game_->data() ? game_->data()->skills.if_contains(id) : nullptr;
    if (std::find(available.begin(), available.end(), id) == available.end() || !skill ||
        !skill->is_object() || json::text(skill->get_object(), "kind") != "active" || priority < 1 ||
        priority > 99)
        return game_->result(false, "Choose an unlocked skill and a priority from 1 to 99.");
    game_->saver().join_reward_save();
    Dict previous = game_->state();
    json::rec_mut(game_->state(), "skill_auto")[std::string(id)] =
        Dict{{"enabled", enabled}, {"priority", priority}};
    if (game_->auto_save_enabled() && !game_->save_path().empty() && !game_->saver().commit_save()) {
        game_->state() = std::move(previous);
        game_->saver().discard_failed_save_temp();
        return game_->result(false, "Your Auto preference could not be saved. Please try again.");
    }
    game_->economy().invalidate_combat_sample();
    return game_->result(true, "Skill Auto preference saved.");
}

// Allowed in every phase: it changes no slot. A game that does not save (a trial) only switches.
Dict GameFight::set_auto_skills(bool enabled) {
    game_->saver().join_reward_save();
    Dict previous = game_->state();
    game_->state()["auto_skills"] = enabled;
    if (game_->auto_save_enabled() && !game_->save_path().empty() && !game_->saver().commit_save()) {
        game_->state() = std::move(previous);
        game_->saver().discard_failed_save_temp();
        return game_->result(false, "Your Auto setting could not be saved. Please try again.");
    }
    return game_->result(true, enabled ? "Auto-cast on." : "Auto-cast off.");
}

namespace catalogue_skill_runtime {

// Asked several times a step: the two saved keys are looked for first where they stood last time.
bool _auto(const GameState &game, std::string_view id) {
    ActingSkillsMemo &memo = game.part<ActingSkillsMemo>();
    const Value *on = game.state().find_kept("auto_skills", memo.at_auto_on);
    if (!on || !on->is_bool() || !on->get_bool())
        return false;
    const Value *policies = game.state().find_kept("skill_auto", memo.at_auto_policies);
    const Value *entry = policies && policies->is_object() ? policies->get_object().if_contains(id) : nullptr;
    return !entry || !entry->is_object() || json::flag(entry->get_object(), "enabled", true);
}

// The same for an acting row, kept while neither saved entry moves. Until the state has moved on
// once with both standing still, each answer is read afresh: a write may still come through a
// reference taken when the entry's stamp moved.
bool _auto(const GameState &game, const Row &row) {
    ActingSkillsMemo &memo = game.part<ActingSkillsMemo>();
    const SavedState &state = game.state();
    const uint64_t revision = state.revision() + state.key_changes();
    if (memo.auto_at != revision) {
        memo.auto_at = revision;
        const std::array<uint64_t, 2> stamps{state.stamp_kept("auto_skills", memo.at_auto_on),
                                             state.stamp_kept("skill_auto", memo.at_auto_policies)};
        memo.auto_settled = stamps == memo.auto_stamps;
        memo.auto_stamps = stamps;
        if (!memo.auto_settled)
            memo.auto_answers.clear();
    }
    if (!memo.auto_settled)
        return _auto(game, row.id);
    for (const auto &[known, answer] : memo.auto_answers)
        if (known == &row)
            return answer;
    const bool answer = _auto(game, row.id);
    memo.auto_answers.emplace_back(&row, answer);
    return answer;
}

double _wait_left(GameState &game, const CatalogueBattle &battle, std::string_view id, double value) {
    const auto it = battle.cd.find(id);
    if (it != battle.cd.end())
        return it->second;
    if (!game.first_cast_waits())
        return 0.0;
    return eff_cooldown(game, id, value) * catalogue(game).rules.first_cast_wait;
}

namespace {

// The cooldown of a skill with one step taken off, written back: the first use in a fight starts
// from the wait of `_wait_left`. One look-up while the entry stands.
double run_down(GameState &game, CatalogueBattle &battle, const Row &row, double dt) {
    const auto it = battle.cd.find(std::string_view(row.id));
    if (it != battle.cd.end())
        return it->second -= dt;
    const double left = _wait_left(game, battle, row.id, row.trigger_value) - dt;
    battle.cd.emplace(row.id, left);
    return left;
}

// The acting list as the step began: a fire may emit and a receiver may make the list anew, so the
// step walks a copy, made in the room the last step's copy left.
class ActingCopy {
public:
    explicit ActingCopy(const GameState &game)
        : memo_(game.part<ActingSkillsMemo>()), rows_(std::move(memo_.walked)) {
        const std::vector<const Row *> &now = acting(game);
        rows_.assign(now.begin(), now.end());
    }
    ~ActingCopy() { memo_.walked = std::move(rows_); }
    ActingCopy(const ActingCopy &) = delete;
    ActingCopy &operator=(const ActingCopy &) = delete;
    const std::vector<const Row *> &rows() const { return rows_; }

private:
    ActingSkillsMemo &memo_;
    std::vector<const Row *> rows_;
};

} // namespace

void _tick_record(GameState &game, CatalogueBattle &battle, const Row &row, double dt, double cooldown) {
    const std::string_view id = row.id;
    CatalogueRecording &entry = battle.record[row.id];
    if (entry.window > 0.0) {
        // An open window holds the cooldown; with Auto off its damage waits for a tap.
        entry.window -= dt;
        if (step_timers::ran_out(entry.window)) {
            entry.window = 0.0;
            if (_auto(game, row))
                _release(game, id, battle.record[row.id], true);
        }
        return;
    }
    double &cd = battle.cd[row.id];
    cd -= dt;
    if (step_timers::ran_out(cd) && _auto(game, row) && _fire(game, row) == CastOutcome::Cast)
        _battle(game).cd[row.id] = cooldown;
}

// Each due skill fires in the acting order; a refusal is tried again at the next step. A fire may
// emit and a receiver may change the fight, so the record is taken again after each one.
void tick(GameState &game, double dt) {
    if (game.combat().hero_hp <= 0.0)
        return;
    CatalogueBattle &battle = _battle(game);
    const double before = battle.elapsed;
    battle.elapsed += dt;
    const ActingCopy copy(game);
    const std::vector<const Row *> &acting = copy.rows();
    _upkeep(game, battle, dt, acting);
    // Steps where nothing fires keep the record they started with.
    bool acted = false;
    for (const Row *row : acting) {
        CatalogueBattle &b = acted ? _battle(game) : battle;
        const std::string &id = row->id;
        const double v = row->trigger_value;
        switch (row->trigger) {
        case Trigger::Cooldown: {
            const double left = run_down(game, b, *row, dt);
            if (step_timers::ran_out(left) && _auto(game, *row)) {
                acted = true;
                if (_fire(game, *row) == CastOutcome::Cast)
                    _battle(game).cd[id] = eff_cooldown(game, id, v);
            }
            break;
        }
        case Trigger::DelayedCooldown: {
            const double d = row->initial_delay;
            if (!step_timers::reached(b.elapsed, d)) {
                b.cd[id] = d - b.elapsed;
                break;
            }
            double &cd = b.cd[id];
            cd -= b.elapsed - std::max(before, d);
            if (step_timers::ran_out(cd)) {
                acted = true;
                if (_fire(game, *row) == CastOutcome::Cast)
                    _battle(game).cd[id] = eff_cooldown(game, id, v);
            }
            break;
        }
        case Trigger::AttackCount:
            // The strikes needed are at least one, so an empty count never fires.
            if (!row->stacking && charge(game, id) > 0 && _auto(game, *row) &&
                charge(game, id) >= eff_strikes(game, id, v)) {
                acted = true;
                if (_fire(game, *row) == CastOutcome::Cast)
                    _battle(game).count[id] = 0;
            }
            break;
        case Trigger::AlwaysOn:
            if (!step_timers::reached(before, 0.8) && step_timers::reached(b.elapsed, 0.8)) {
                acted = true;
                _show(game, id);
            }
            break;
        case Trigger::TimeRamp:
            if (v > 0.0 && std::floor((b.elapsed + step_timers::SLACK) / v) >
                               std::floor((before + step_timers::SLACK) / v)) {
                acted = true;
                _fire(game, *row);
            }
            break;
        case Trigger::RecordRelease:
            acted = true;
            _tick_record(game, b, *row, dt, eff_cooldown(game, id, v));
            break;
        }
    }
    _publish(game);
}

// While travelling only cooldowns run, and only movement skills fire.
void travel_tick(GameState &game, double dt) {
    if (game.combat().hero_hp <= 0.0)
        return;
    CatalogueBattle &battle = _battle(game);
    const ActingCopy copy(game);
    const std::vector<const Row *> &acting = copy.rows();
    _upkeep(game, battle, dt, acting);
    for (const Row *row : acting) {
        if (row->trigger != Trigger::Cooldown)
            continue;
        CatalogueBattle &b = _battle(game);
        const std::string &id = row->id;
        const double left = run_down(game, b, *row, dt);
        const bool moves = row->movement == "dash" || row->effect == Effect::BuffMoveSpeed;
        if (moves && step_timers::ran_out(left) && _auto(game, *row) &&
            _fire(game, *row) == CastOutcome::Cast)
            _battle(game).cd[id] = eff_cooldown(game, id, row->trigger_value);
    }
    _publish(game);
}

} // namespace catalogue_skill_runtime
