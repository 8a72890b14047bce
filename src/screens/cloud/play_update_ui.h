#pragma once
// The in-app update on the game screen: the `PlayUpdate` node under the scene root that holds the
// app's updater. The host boots it at start-up and tells it of every return to the app; the online
// gate's UPDATE button calls `open_update`.

#include "cloud/play_update.h"
#include "engine/node.h"

#include <functional>
#include <memory>

class ScreenHost;

namespace play_update_ui {

inline constexpr const char *NODE_NAME = "PlayUpdate";

class PlayUpdate : public Node {
public:
    explicit PlayUpdate(ScreenHost &host);
    play_update::Updater &updater() { return *updater_; }
    // Replaces the store page (tests, a platform of its own).
    std::function<void()> store_opener;

private:
    NodeRef host_;
    std::unique_ptr<play_update::Updater> updater_;
};

// Logs the platform's support; where it has one, makes the node and runs the first check.
void boot(ScreenHost &host);
// Back in the foreground: a check, unless an advert is showing.
void resumed(ScreenHost &host);
void open_update(ScreenHost &host);
PlayUpdate *node(const ScreenHost &host);

} // namespace play_update_ui
