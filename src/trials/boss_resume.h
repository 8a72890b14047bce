#pragma once
// Boss attempts that survive the background. A world or guild boss attack runs in the transient
// combat record, which the return from the background throws away (the save is reloaded and the
// stage restarted). On pause the open attempt's closing, with the damage so far, goes into its
// client's pending file; on return the host takes the open fight before the reload and, once the
// stage has restarted, hands it back as the combat event the fight would have ended with, so the
// usual result handling closes it. An arena duel was settled by the server before it played, so
// nothing is kept on pause; its result is handed back the same way. The host calls these from its
// application notifications.

#include "base/json.h"

#include <string>

class GameState;
class OnlineSocial;

namespace boss_resume {

// An open fight: the combat event's kind ("world_boss_result", "guild_boss_result", "arena_result")
// and its payload (the attempt record, or the duel's settled result with `won`); empty when nothing
// is open.
struct OpenFight {
    std::string event;
    Dict payload;
    bool empty() const { return event.empty(); }
};

// The app goes to the background (not under an advert), before the save: the open attempt's closing
// is kept by its client, nothing is sent. Nothing for a settled attempt or one without an id.
void on_pause(GameState &game, OnlineSocial &social);
// The open fight of the combat record, taken before the save is reloaded: an open boss attempt, else
// a running duel's held result. A duel without one is logged and ends with the reload.
OpenFight open_result(GameState &game);
// After the reload and the restarted stage: the open fight's combat event on the game.
void deliver(GameState &game, const OpenFight &open);
// Sends the kept closings of the world boss and then of the guild boss.
void retry(OnlineSocial &social);

// The most a world boss run's damage may be: what its bars could hold.
double most_damage(const GameState &game);

} // namespace boss_resume
