#pragma once
// The help sheet: a window showing one help page (src/tutorial/help_pages.h) with its `{key}` places
// filled from the opening window's values; leaving it runs that window's `back`, which reopens it.
// Every window's "?" opens it.

#include "base/json.h"

#include <functional>
#include <string>
#include <string_view>

class Button;
class Control;
class ScreenHost;

namespace help_sheet {

inline constexpr const char *NAME = "HelpSheetWindow";

// An id without a page opens a window titled with the id, and logs once per host.
void open(ScreenHost &host, std::string_view id, const Dict &args = {}, std::function<void()> back = {});

// The places a topic fills from the rules: the growth pages' `points` (points a level) and `reset`
// (the reset's diamonds); nothing for the other pages.
Dict topic_args(const ScreenHost &host, std::string_view id);

// The "?" of a feature window: a 56-unit square named `name` that opens page `id` with `args` (the
// topic's own when empty) and whose way back runs `back`, which reopens the window. It sits in the
// open window's header, before its close button, when `parent` is that window's body and the header
// shows no "?" yet; else in a right-aligned row "WindowHelpRow" added to `parent`.
inline constexpr const char *BUTTON = "WindowHelp";
Button *button(ScreenHost &host, Control &parent, std::string id, std::function<void()> back, Dict args = {},
               std::string name = BUTTON);

// `text` with every `{key}` of `args` replaced by its value (numbers in the window kit's number form);
// a place without an argument stays as written. Our own replacer: a text is never a format string.
std::string fill_places(std::string_view text, const Dict &args);

} // namespace help_sheet
