#pragma once
// The review prompt on the game screen: the `PlayReview` node that drives the app's prompt each
// frame with the calm checks over the host, and the settings' rate action. The host boots it
// during its start-up; on a device without the review card nothing is made.

#include "engine/node.h"

#include <string>
#include <string_view>

class ScreenHost;

namespace play_review_ui {

inline constexpr const char *NODE_NAME = "PlayReview";
// Said when the device opens no browser for a link (the store page, the community invite).
inline constexpr std::string_view LINK_FAILED = "The link could not be opened.";

// Nothing holds the screen: no advert, a game started, no modal window, no story passage, no
// promotion ceremony or chat panel, no special fight.
bool calm(const ScreenHost &host);
// Starts the tree's prompt and adds the node under the scene root, once.
void boot(ScreenHost &host);
// The settings' rate button: reports the action, then asks for the card or opens the store page.
std::string rate(ScreenHost &host);
// Opens the app's store page in the browser; says so when the device cannot.
void open_store(ScreenHost &host);

class PlayReview : public Node {
public:
    explicit PlayReview(ScreenHost &host);
    void process(double dt) override;

private:
    NodeRef host_;
};

} // namespace play_review_ui
