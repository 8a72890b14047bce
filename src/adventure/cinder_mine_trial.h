#pragma once
// The battle of one cinder mine run: the trial sandbox on stage 5's arena, whose waves, foes, stats,
// element and time limit come from the run's area row. Every wave of an area has the same size and
// the roster (stage 5's own foes) turns by one each wave; a boss area ends on the stage's terminal
// foe, a plain area wins once its last wave is cleared. Each foe's death is queued once, in order, for
// the mine runtime, which pays and saves kills one at a time; nothing here is saved.

#include "adventure/sealed_mine_trial.h"
#include "combat/element_affinity.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct CombatEvent;

class CinderMineTrial : public SealedMineTrial {
public:
    // The terminal foe's health factor: it has the area's health like every other foe.
    static constexpr double GUARDIAN_HP = 1.0;
    // Fight seconds of a run, waves and boss together.
    static constexpr double TIME_LIMIT = 65.0;
    static constexpr double SECONDS_CAP = 9'000'000.0;
    static constexpr const char *AREA_CLEAR = "area_clear";
    static constexpr const char *TIME_UP = "Time is up.";

    // One foe's death, or the area-clear marker, as the runtime takes it.
    struct Death {
        std::string uid;
        bool terminal = false;
        double elapsed = 0.0;
        bool operator==(const Death &) const = default;
    };

    // `mine_row` is the run's area row, `mine_waves` its wave count (0: the row's own column), and
    // `mine_element` the element of every foe (None: the ordinary one).
    CinderMineTrial(const GameServices &services, std::shared_ptr<const ContentDB> data,
                    std::vector<double> mine_row, int64_t mine_waves, Element mine_element);
    ~CinderMineTrial() override;

    // Opens `stage` for the run `identity` whatever stage the world's hero has reached, then fights it
    // on an untouched copy of the world's saved state. Answers the stage start's record.
    Dict prepare_mine(const GameState &world, int64_t identity, int64_t stage = 5);

    double active_seconds() const { return active_seconds_; }
    // Deaths not yet taken, oldest first.
    std::deque<Death> &death_queue() { return death_queue_; }
    const std::deque<Death> &death_queue() const { return death_queue_; }
    // "" while running; then "won", "timeout", "failed" or "abandoned".
    const std::string &ended_by() const { return ended_by_; }
    const std::vector<std::string> &roster() const { return roster_; }

    // Counts fight time, at most a quarter second a step, and ends the run at the time limit.
    void tick(double seconds) override;
    // Wins a plain area once its last wave is gone.
    void _clear_area();
    void abandon() override;
    // The terminal foe has no clock of its own: the run's limit covers it.
    double stage_boss_time_limit() override;

protected:
    void _finish_stage(bool success, std::string_view reason = "",
                       std::string_view failure_cause = "unknown") override;
    void _next_wave() override;
    void _spawn_enemy(std::string_view id, bool elite, double reserved_world_x = -1.0) override;

private:
    // What the trial must still know of a foe after the fight has taken it off the list.
    struct FoeMark {
        bool boss = false;
        bool terminal = false;
    };
    void _record_death(const CombatEvent &event);
    // A row with a wave count plays the area's waves; an older, shorter one the stage's own.
    bool area_waves() const { return mine_row_.size() > size_t(10); }
    bool ended() const { return !ended_by_.empty() || !terminal_result().empty(); }

    std::vector<double> mine_row_;
    int64_t mine_waves_ = 0;
    Element mine_element_ = Element::None;
    std::vector<std::string> roster_;
    double active_seconds_ = 0.0;
    std::deque<Death> death_queue_;
    std::unordered_set<std::string> seen_;
    std::unordered_map<std::string, FoeMark> marks_;
    std::string ended_by_;
    ScopedConnection deaths_;
};
