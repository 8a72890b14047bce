#pragma once
// An entry whose feature is not open yet: dimmed, with a lock badge and the reason as its tooltip;
// a tap plays the error cue and toasts the reason. The gate is read again at every tap, so once the
// feature has opened the same tap runs the entry's own handlers, in the order they were connected,
// though the entry still looks locked until its screen is built again. Screens call it while they
// build their entries, after connecting the entry's own actions.

#include <functional>
#include <string>
#include <string_view>

class Button;
class Control;
class ScreenHost;

namespace locked_entry {

inline constexpr const char *LOCK_ICON = "assets/presentation/ui/icons_px/glyph_lock.png";
// Tint of a locked entry and of its children.
inline constexpr float DIM = 0.42f;
// The badge's side; it sits in the entry's top-right corner, so an entry at a screen's edge keeps
// its badge on screen.
inline constexpr float BADGE_PX = 32;
// Markers on a locked entry: the gate id (the reason without one) and the reason.
inline constexpr const char *META = "locked_entry";
inline constexpr const char *REASON = "locked_reason";
// The layer over a locked entry, and the badge in it.
inline constexpr const char *BADGE = "LockedEntryLayer";
inline constexpr const char *GLYPH = "LockedEntryGlyph";
// The tag the host's click sound connects under: a lock leaves that handler in place.
inline constexpr char UI_TAP = 0;

// Locks `entry` while `is_open` answers false: its press handlers (or, for another control, its
// input handlers) move aside and run again once the gate opens. False, and nothing changed, when
// the gate is open now.
bool lock(ScreenHost &host, Control &entry, std::function<bool()> is_open, std::string why,
          std::string id = "");
// The same held by the content gate `id`, with the gate's own message.
bool gate(ScreenHost &host, Control &entry, std::string_view id);

// Shorthands for a button built with no action yet: connects `action`, then locks.
bool lock(ScreenHost &host, Button &entry, std::function<bool()> is_open, std::string why,
          std::function<void()> action);
bool gate(ScreenHost &host, Button &entry, std::string_view id, std::function<void()> action);

} // namespace locked_entry
