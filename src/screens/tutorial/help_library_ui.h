#pragma once
// The HELP library: a window of one tile per help page, three to a row, in the pages file's order,
// opened by the settings' HELP button. A tile opens its topic (the feature's own help where it has
// one); closing a topic comes back here, and closing the library shows the settings.

#include "base/json.h"

#include <string>
#include <string_view>
#include <vector>

class Label;
class ScreenHost;
class VBoxContainer;

namespace help_library_ui {

inline constexpr const char *NAME = "HelpLibrary";
inline constexpr const char *ICON = "assets/presentation/icons/guide_book.png";
inline constexpr int COLUMNS = 3;
inline constexpr float TILE_H = 152, TILE_ICON = 64, GRID_GAP = 10;

// The page ids, in the file's order.
std::vector<std::string> page_ids(const ScreenHost &host);
// A tile's caption: its list name, else the page title, else the id; translated, " · ?" cut.
std::string caption(const ScreenHost &host, std::string_view id);
// A tile's icon: its own, else the first of the page's card icons (with `{el}` as fire), else the
// guide book, whichever file exists first (asked through the host's picture cache); "" when none does.
std::string icon_of(ScreenHost &host, std::string_view id);
// The arguments of the pages whose numbers come from other rules.
Dict args_for(const ScreenHost &host, std::string_view id);

VBoxContainer *open(ScreenHost &host);
void open_page(ScreenHost &host, std::string_view id);

// `caption` broken after each hyphen when one of its words, in capitals, is wider than `room` at
// `size` in `near`'s face; else `caption` unchanged.
std::string hyphen_breaks(const Label &near, std::string_view caption, float room, int size);

} // namespace help_library_ui
