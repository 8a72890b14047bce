/*
 * Feeds the sandbox fight with waves built from an area row and turns the fight's death events
 * into a queue. Preparing collects the roster first, since starting the stage can already ask for
 * a wave and spawn foes through the overrides here. Each spawn overwrites the foe's stats and
 * leaves a mark under its uid; a later death event is matched against that mark and queued. A run
 * ends through `_finish_stage` or `abandon`, and the first recorded ending makes further ticks do
 * nothing.
 */
#include "adventure/cinder_mine_trial.h"

#include "combat/combat_events.h"
#include "combat/combat_state.h"
#include "combat/game_fight.h"
#include "game/content_db.h"

#include <algorithm>
#include <cmath>

namespace {

// A missing column reads as 0, so short rows need no size check at the call; a stored value comes
// back as it is, even when not finite.
double cinder_trial_column(const std::vector<double> &row, size_t c) {
    return c < row.size() ? row[c] : 0.0;
}

} // namespace

CinderMineTrial::CinderMineTrial(const GameServices &services, std::shared_ptr<const ContentDB> data,
                                 std::vector<double> mine_row, int64_t mine_waves, Element mine_element)
    : SealedMineTrial(services, std::move(data)), mine_row_(std::move(mine_row)), mine_waves_(mine_waves),
      mine_element_(mine_element) {}

CinderMineTrial::~CinderMineTrial() = default;

Dict CinderMineTrial::prepare_mine(const GameState &world, int64_t identity, int64_t stage) {
    // The roster is known before the stage start queues the first wave.
    roster_.clear();
    if (data()) {
        const StageRecord held = data()->stage(int(std::clamp<int64_t>(stage, 0, 100'000'000)));
        for (const Value &wave : json::list(*held, "waves")) {
            const Dict *row = wave.if_object();
            if (!row)
                continue;
            for (const Value &s : json::list(*row, "spawns")) {
                const Dict *spawn = s.if_object();
                const std::string id = spawn ? json::text(*spawn, "enemy_id") : "";
                // Ids keep the order of their first appearance and repeats are dropped, so the
                // turning roster gives no foe extra weight for being listed in several waves.
                if (!id.empty() && std::find(roster_.begin(), roster_.end(), id) == roster_.end())
                    roster_.push_back(id);
            }
        }
    }
    if (roster_.empty())
        roster_.emplace_back("enemy_01");
    Dict opened = prepare_beyond_reach(world, stage, identity);
    if (!json::flag(opened, "ok"))
        return opened;
    // Connected only after a successful start, so a refused stage leaves no new listener behind.
    deaths_ = combat_event().connect([this](const CombatEvent &e) { _record_death(e); });
    return opened;
}

void CinderMineTrial::_next_wave() {
    if (!area_waves()) {
        GameState::_next_wave();
        return;
    }
    if (combat().terminal_started)
        return;
    combat().enter(EncounterPhase::Wave);
    combat().wave_anchor = combat().hero_position.x;
    // A positive `mine_waves_` wins over column 10. The test runs before the counter rises: with 3
    // waves, calls at wave 0, 1 and 2 open waves 1, 2 and 3, and the call at 3 ends the area.
    const int64_t waves = mine_waves_ > 0 ? mine_waves_ : int64_t(cinder_trial_column(mine_row_, 10));
    if (combat().wave >= waves) {
        if (cinder_trial_column(mine_row_, 0) == 1.0) {
            const StageRecord held = fight().combat_stage();
            fight().start_terminal(json::rec(*held, "terminal"));
        } else {
            _clear_area();
        }
        return;
    }
    combat().wave = std::max<int64_t>(0, combat().wave) + 1;
    const double health = fight().hero_health_stat();
    // Each new wave heals 6% of full health, capped at full: with 200 health, 150 becomes 162 and
    // 195 becomes 200.
    combat().hero_hp = std::min(health, combat().hero_hp + 0.06 * health);
    const double per_quarter = cinder_trial_column(mine_row_, 9);
    // The fraction is cut before multiplying, so 2.9 gives 8 foes, not 11. A value that is not
    // finite gives none.
    const int64_t foes =
        std::isfinite(per_quarter) ? std::clamp<int64_t>(int64_t(per_quarter) * 4, 0, 100'000) : 0;
    const int64_t size = int64_t(roster_.size());
    for (int64_t i = 0; i < foes && size > 0; ++i) {
        SpawnEntry entry;
        // With three roster ids, wave 1 takes indexes 1, 2, 0, 1 and wave 2 starts at index 2.
        entry.id = roster_[size_t((i + combat().wave) % size)];
        entry.world_x = group_world_x(entry.id);
        entry.slot = int64_t(fight().spawn_queue().size());
        fight().spawn_queue().push_back(std::move(entry));
    }
    combat().spawn_timer = 0.0;
}

void CinderMineTrial::_spawn_enemy(std::string_view id, bool elite, double reserved_world_x) {
    const size_t before = combat().enemies.size();
    GameState::_spawn_enemy(id, elite, reserved_world_x);
    // The base may add nothing. Without this check, `back()` could be an older foe, whose health
    // would be refilled.
    if (combat().enemies.size() <= before)
        return;
    Enemy &e = combat().enemies.back();
    if (mine_row_.size() >= 3) {
        e.hp = e.max_hp = mine_row_[1] * (e.terminal ? GUARDIAN_HP : 1.0);
        e.attack = mine_row_[2];
    }
    if (mine_row_.size() >= 17) {
        e.evasion = mine_row_[15];
        e.accuracy = mine_row_[16];
    }
    if (mine_element_ != Element::None)
        e.affinity_element = mine_element_;
    marks_[e.uid] = FoeMark{e.boss, e.terminal};
}

void CinderMineTrial::_clear_area() {
    if (ended())
        return;
    combat().terminal_started = true;
    combat().enter(EncounterPhase::Terminal);
    // The marker is queued before the stage finishes, behind the deaths already recorded, and
    // `seen_` keeps it from being queued twice.
    if (seen_.insert(AREA_CLEAR).second)
        death_queue_.push_back(Death{AREA_CLEAR, true, active_seconds_});
    _finish_stage(true, "", "mine_clear");
}

void CinderMineTrial::_record_death(const CombatEvent &event) {
    const auto *death = std::get_if<DeathEvent>(&event);
    if (!death || death->is_hero || death->uid.empty() || seen_.contains(death->uid))
        return;
    // The fight takes a fallen foe off its list before it tells of the death; one still standing
    // under that uid has not died.
    if (const Enemy *standing = fight().enemy_by_uid(death->uid); standing && standing->alive())
        return;
    const auto mark = marks_.find(death->uid);
    // Foes without a mark, and bosses that are not the terminal foe, are left out of the queue.
    if (mark == marks_.end() || (mark->second.boss && !mark->second.terminal))
        return;
    seen_.insert(death->uid);
    death_queue_.push_back(Death{death->uid, mark->second.terminal, active_seconds_});
    marks_.erase(mark);
}

void CinderMineTrial::tick(double seconds) {
    if (ended() || combat().paused)
        return;
    const double step = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 0.25) : 0.0;
    // Time advances before the fight does, so a death in this step carries the time at the step's
    // end. A 1-second call counts as 0.25.
    active_seconds_ = std::min(SECONDS_CAP, active_seconds_ + step);
    SealedMineTrial::tick(step);
    // Checked again after the fight's step, so a win in the step that reaches 65 seconds stands
    // and is not turned into a timeout.
    if (!ended() && area_waves() && active_seconds_ >= TIME_LIMIT)
        _finish_stage(false, TIME_UP, "mine_timeout");
}

void CinderMineTrial::_finish_stage(bool success, std::string_view reason, std::string_view failure_cause) {
    // The base must run first: the ending is read from its `terminal_result`, not from `success`,
    // and nothing is recorded while that is empty.
    SealedMineTrial::_finish_stage(success, reason, failure_cause);
    if (!ended_by_.empty() || terminal_result().empty())
        return;
    if (terminal_result() == "won")
        ended_by_ = "won";
    else if (failure_cause == "mine_timeout")
        ended_by_ = "timeout";
    else
        ended_by_ = "failed";
}

void CinderMineTrial::abandon() {
    if (ended())
        return;
    SealedMineTrial::abandon();
    // Assigned without a check, so this replaces an ending that `_finish_stage` may have recorded
    // during the base call.
    ended_by_ = "abandoned";
}

double CinderMineTrial::stage_boss_time_limit() {
    return 1'000'000'000.0;
}
