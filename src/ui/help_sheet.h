#pragma once
// The help sheet: a window showing one help page (src/tutorial/help_pages.h) with its `{key}` places
// filled from the opening window's values; leaving it runs that window's `back`, which reopens it.
// Every window's "?" opens it.

#include "base/json.h"

#include <functional>
#include <string>
#include <string_view>

class ScreenHost;

namespace help_sheet {

inline constexpr const char *NAME = "HelpSheetWindow";

// An id without a page opens a window titled with the id, and logs once per host.
void open(ScreenHost &host, std::string_view id, const Dict &args = {}, std::function<void()> back = {});

// `text` with every `{key}` of `args` replaced by its value (numbers in the window kit's number form);
// a place without an argument stays as written. Our own replacer: a text is never a format string.
std::string fill_places(std::string_view text, const Dict &args);

} // namespace help_sheet
