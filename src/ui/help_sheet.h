#pragma once
// The help sheet: a window showing one help page (src/tutorial/help_pages.h): a lead (the topic's
// backdrop, or the first card's icon, with the goal line) and numbered cards of icon, heading and
// text, every `{key}` filled from the opening window's values. Leaving it runs that window's `back`,
// which reopens it. Every window's "?" opens it, as do the HELP library and the tutorial library.

#include "base/json.h"

#include <functional>
#include <string>
#include <string_view>

class BoundLanterns;
class Button;
class Control;

class ScreenHost;
class VBoxContainer;
namespace help_pages {
struct Pages;
}

namespace help_sheet {

// The window's content box.
inline constexpr const char *NAME = "HelpSheet";
// The lead icon starts at `LEAD_ART` and grows with the room up to `LEAD_ART_MAX`; card icons are
// `ICON`; a backdrop lead is at least `SCENE_MIN_H` high.
inline constexpr float LEAD_ART = 176, LEAD_ART_MAX = 320, ICON = 72, SCENE_MIN_H = 300;

// Opens page `id` as the host's window and returns its content box, to which a caller may add more.
// An id without a page opens a window titled "?" (its backdrop alone when it has one), and logs once
// per host.
VBoxContainer *open(ScreenHost &host, std::string_view id, const Dict &args = {},
                    std::function<void()> back = {});

// A "?" button named `name` (tooltip "Help") at the end of the open window's header, sized with its
// close button; pressing runs `open`. Nothing when the window has no header.
void header_button(ScreenHost &host, const std::string &name, std::function<void()> open);

// The pages of the host's content; none without content.
const help_pages::Pages &pages(const ScreenHost &host);

// The packaged backdrop of a topic, or "" (whether the file exists is asked when it is shown).
std::string scene_of(std::string_view id);

// A title without a trailing " · ?", trimmed.
std::string clean_title(std::string_view title);

// A page text as shown: translated, every `{key}` of `args` filled, then stray runs of four or
// more digits grouped.
std::string say(const Control &near, std::string_view text, const Dict &args);

// `text` with every `{key}` of `args` replaced by its value (numbers in the window kit's number form);
// a place without an argument stays as written. Our own replacer: a text is never a format string.
std::string fill_places(std::string_view text, const Dict &args);

// Every run of four or more digits standing alone (not after a Latin letter, a digit, ".", ",", ":"
// or "#", nor before a Latin letter or a digit) in the window kit's number form.
std::string group_digit_runs(std::string_view text);

// A card's icon path with its places filled by the raw values, or "" when the filled path would
// leave the packaged root or holds anything but lower-case letters, digits and "_/.-".
std::string fill_icon(std::string_view path, const Dict &args);

// The spirit pages' places: bonus, s2, s3, p2, p3, mana, cd, pstat.
Dict spirit_args(const BoundLanterns &runtime);

// A dungeon's help page is this followed by the dungeon's id.
inline constexpr std::string_view DUNGEON_PAGE = "dungeon_";

// The places a topic fills from the rules: the growth pages' `points` (points a level) and `reset`
// (the reset's diamonds), the spirit pages' as above, a dungeon page's free entries, lines, waves,
// shards and layers, the mantle summon page's prices and pity; nothing for the other pages.
Dict topic_args(const ScreenHost &host, std::string_view id);

// The "?" of a feature window: a 56-unit square named `name` that opens page `id` with `args` (the
// topic's own when empty) and whose way back runs `back`, which reopens the window. It sits in the
// open window's header, before its close button, when `parent` is that window's body and the header
// shows no "?" yet; else in a right-aligned row "WindowHelpRow" added to `parent`.
inline constexpr const char *BUTTON = "WindowHelp";
Button *button(ScreenHost &host, Control &parent, std::string id, std::function<void()> back, Dict args = {},
               const std::string &name = BUTTON);

} // namespace help_sheet
