#pragma once
// The steps of a fight that a trial or preview state plays its own way: the step itself, the stage
// finish, spawning an enemy, the next wave, the boss time limit and the first cast's wait. The fight
// calls them through its game state, so a replaced step costs one virtual call; the game state answers
// with the fight's own rules (src/combat/game_fight.h) and the stage finish's
// (src/rewards/stage_finish.cpp).

#include <string_view>

class FightOverrides {
public:
    virtual void tick(double delta) = 0;
    // The entries everyone calls; each reaches the state's own step in one virtual call.
    void finish_stage(bool success, std::string_view reason = "",
                      std::string_view failure_cause = "unknown") {
        _finish_stage(success, reason, failure_cause);
    }
    void spawn_enemy(std::string_view id, bool elite, double reserved_world_x = -1.0) {
        _spawn_enemy(id, elite, reserved_world_x);
    }
    void next_wave() { _next_wave(); }
    virtual double stage_boss_time_limit() = 0;
    virtual bool first_cast_waits() = 0;

protected:
    ~FightOverrides() = default;
    virtual void _finish_stage(bool success, std::string_view reason = "",
                               std::string_view failure_cause = "unknown") = 0;
    virtual void _spawn_enemy(std::string_view id, bool elite, double reserved_world_x = -1.0) = 0;
    virtual void _next_wave() = 0;
};
