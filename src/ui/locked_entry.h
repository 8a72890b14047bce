#pragma once
// An entry whose feature is not open yet: dimmed, with a lock badge and the reason as its tooltip;
// a tap plays the error cue and toasts the reason, and once the feature has opened the same tap runs
// the entry's own action. Every feature entry point that a gate or a condition holds back uses it.

#include <functional>
#include <string>
#include <string_view>

class Button;
class ScreenHost;

namespace locked_entry {

inline constexpr const char *BADGE = "LockedEntryBadge";

// Connects `action` to `entry` (not yet in the tree), through the check while `is_open` answers
// false; answers whether the entry was locked.
bool lock(ScreenHost &host, Button &entry, std::function<bool()> is_open, std::string why,
          std::function<void()> action);
// The same held by the feature gate `id`, with the gate's own message.
bool gate(ScreenHost &host, Button &entry, std::string_view id, std::function<void()> action);

} // namespace locked_entry
