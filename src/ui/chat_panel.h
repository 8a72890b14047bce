#pragma once
// The chat panel docked over the battle page, the host's child "ChatPanel"; the chat strip below
// the arena is its child "ChatStrip". The chat itself arrives with the social screens; for now
// results can already close a docked panel.

class ScreenHost;

namespace chat_panel {
inline constexpr const char *PANEL_NAME = "ChatPanel";
inline constexpr const char *STRIP_NAME = "ChatStrip";
// Closes the docked panel when one is open.
void close_panel(ScreenHost &host);
} // namespace chat_panel
