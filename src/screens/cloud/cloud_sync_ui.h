#pragma once
// The cloud sync node in the scene tree: `CloudSync` under the game screen, running while the game
// tree is paused, so the online gate keeps its timers and its buttons while the game waits behind
// it. It ticks the node every frame, hands its toasts to the host, pauses and resumes the game tree,
// and shows, refreshes or frees the online gate as the node's mode changes.

#include "engine/node.h"

#include <functional>

class CloudSync;
class GameState;
class ScreenHost;
class ServerClock;

namespace online_gate_ui {
class OnlineGate;
}

namespace cloud_sync_ui {

inline constexpr const char *NODE_NAME = "CloudSync";

class CloudSyncNode : public Node {
public:
    CloudSyncNode(ScreenHost &host, CloudSync &cloud);
    void process(double dt) override;
    // The gate follows the node's mode: made on the first show, freed when hidden.
    void sync_gate();
    online_gate_ui::OnlineGate *gate() const;

private:
    ScreenHost *host_;
    CloudSync *cloud_;
    NodeRef gate_;
};

// Makes the node under `host` and sets `cloud` up for `game` (null: no game yet), with the server
// clock the sessions correct; `account_fresh` starts the screen over after a reset in play or for
// a new account's character, `cloud_restored` starts the stage from a save installed in play. The
// first cloud compare waits for `local_ready`; `show_offline` opens the offline reward window (server
// mail of offline hours).
CloudSyncNode &start(ScreenHost &host, CloudSync &cloud, GameState *game, ServerClock *server_clock,
                     std::function<void()> account_fresh = nullptr,
                     std::function<void()> cloud_restored = nullptr,
                     std::function<void()> show_offline = nullptr);

} // namespace cloud_sync_ui
