#pragma once
// The chat over the battle page. The panel, the host's child "ChatPanel", shows the world channel
// with the system notices, or the player's guild channel, docked over the lower screen (normal),
// from below the top bar (expanded) or as a small strip of the newest lines with its own field
// (mini). It keeps no chat of its own: it draws the online social node's lists again whenever the
// node reports a change, and keeps only each row's translation state. The strip, the host's child
// "ChatStrip", lies in the band reserved for it at the bottom of the arena, previews the newest world
// message (or invites the player to join) and opens the panel; it folds to a bubble, a choice kept in
// the chat settings. Both tell the node which channels they want while they show.

#include "engine/font.h"

#include <string>

class Node;
class OnlineSocial;
class ScreenHost;

namespace chat_panel {

inline constexpr const char *PANEL_NAME = "ChatPanel";
inline constexpr const char *STRIP_NAME = "ChatStrip";
inline constexpr const char *NOTICE = "Keep it kind: insults, slurs and spam are not allowed in chat.";
inline constexpr const char *TYPED_FONT = "assets/presentation/fonts/NotoSerif-wdth-wght.ttf";
inline constexpr const char *ICONS = "assets/presentation/icons/social/%s.png";
inline constexpr const char *SIGN_IN = "Sign in to chat.";
inline constexpr const char *WAITING = "...";
inline constexpr const char *OFFLINE = "Offline";
inline constexpr const char *JOIN_TEXT = "Tap to join the chat";
inline constexpr const char *NOT_SENT = "Not sent";
inline constexpr const char *BLOCKED_TITLE = "Blocked players";
inline constexpr const char *NOBODY = "Nobody";
inline constexpr int MINI_LINES = 9;
// The root's depth on the host: above the HUD, below the modal windows (100) and the player card.
inline constexpr int PANEL_Z = 90;
inline constexpr int STRIP_Z = 20;
// The normal mode's top edge as a share of the screen; expanded mode's without a top bar.
inline constexpr float NORMAL_TOP = 0.28f;
inline constexpr float EXPANDED_TOP = 120;
inline constexpr float LEAST_FRAME = 160;
// Within this of its end the list follows new rows.
inline constexpr float FOLLOW_WITHIN = 160;
inline constexpr int PIN_FRAMES = 12;
inline constexpr int ANCHOR_FRAMES = 6;
inline constexpr float STRIP_ICON_W = 56;
inline constexpr float STRIP_LEAST_W = 200;
// Below this share of the page's size on screen the strip is not offered.
inline constexpr float STRIP_LEAST_SCALE = 0.5f;
inline constexpr float STRIP_SHARE = 0.58f;

// The online social node of the host's game, or null.
OnlineSocial *social_of(const ScreenHost &host);
// The panel on the host, or null.
Node *find(const ScreenHost &host);
// Opens the panel, or turns the open one back to its normal mode.
void open(ScreenHost &host);
bool is_open(const ScreenHost &host);
// Whether the open panel is docked (any mode but mini).
bool is_docked(const ScreenHost &host);
// Closes the panel when one is open.
void close_panel(ScreenHost &host);
// Closes the preset question when it is open; false when there was none.
bool close_top(ScreenHost &host);
// The face of player-typed text: the packaged typed face, else the body face.
FontRef typed_font(const ScreenHost &host);
// Puts the strip on the host once.
void install_strip(ScreenHost &host);
// The strip's line for a message record: "name: text", plain.
std::string strip_line(const std::string &name, const std::string &text);

} // namespace chat_panel
