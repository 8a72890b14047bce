#pragma once
// The world chat over the battle page. The panel, the host's child "ChatPanel", lists the world
// channel's messages with the system notices, sends under the online name, and opens the card of a
// row's author, where the author is reported or blocked; the strip, the host's child "ChatStrip", lies in the
// band reserved for it at the bottom of the arena and shows the latest message, a tap opening the panel. Both
// tell the online social node which channels they want while they show, and everything they show of other
// players is plain text. The strip shows only while an account is signed in.

#include <string>

class OnlineSocial;
class ScreenHost;

namespace chat_panel {

inline constexpr const char *PANEL_NAME = "ChatPanel";
inline constexpr const char *STRIP_NAME = "ChatStrip";
inline constexpr const char *TITLE = "WORLD CHAT";
inline constexpr const char *EMPTY = "No messages yet. Say hello!";
// Above the HUD icons (which step aside for a screen layer), below the modal windows.
inline constexpr int PANEL_Z = 90;
inline constexpr int STRIP_Z = 20;
// Below this the battle page's arena is too low to hold the panel: it takes the screen's lower part.
inline constexpr float LEAST_HEIGHT = 420;

// The online social node of the host's game, or null.
OnlineSocial *social_of(const ScreenHost &host);
// Opens the panel (or brings the open one up to date).
void open(ScreenHost &host);
bool is_open(const ScreenHost &host);
// Closes the docked panel when one is open.
void close_panel(ScreenHost &host);
// Puts the strip on the host once; it hides itself while it has nothing to show.
void install_strip(ScreenHost &host);
// The strip's line for a message record: "name: text", plain.
std::string strip_line(const std::string &name, const std::string &text);

} // namespace chat_panel
