#pragma once
// Analytics on the game screen: the cloud sync node's analytics attached to the game's channel,
// reading its saved state, and the fight's results handed to the sessions as typed calls. The game
// screen calls `attach` once the game and the cloud sync node exist and keeps the connection.

#include "base/signal.h"

class Clock;
class CloudSync;
class FileSystem;
class GameState;
struct CombatEvent;
namespace analytics_sessions {
class BootSteps;
class Sessions;
} // namespace analytics_sessions

namespace analytics_sessions_ui {

// Answers the connection to the game's combat events; `boot` (optional) hands over its steps.
Connection attach(CloudSync &cloud, GameState &game, FileSystem *files, const Clock &clock,
                  analytics_sessions::BootSteps *boot);
// What analytics learn from one combat event.
void on_combat_event(analytics_sessions::Sessions &sessions, const CombatEvent &event);

} // namespace analytics_sessions_ui
