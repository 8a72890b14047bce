#pragma once
// The chat panel's sending side: the rules of composing a skill set to share, the undo bar's line,
// and the popups the panel opens (stickers, the preset question for a set another player shared).
// Every send goes through the online social node, which answers {ok, message}; the panel toasts a
// failure's message and makes up no error text of its own except NOT_SENT for a share.

#include "base/json.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class Control;
class ScreenHost;

namespace chat_input {

inline constexpr double UNDO_SECONDS = 6.0;
inline constexpr float PICK_SLOT = 104;
inline constexpr float PICK_CELL = 84;
inline constexpr const char *PLACEHOLDER = "Message";
inline constexpr const char *ASK_TITLE = "Add to which preset?";
inline constexpr const char *IN_USE = "In use: %s";
inline constexpr const char *UPDATED = "Preset %s updated";
inline constexpr const char *NOT_OWNED = " · %d skill%s not owned";
inline constexpr const char *ASK_LAYER = "SkillSharePresetAsk";
inline constexpr const char *UNDO_BAR = "ChatUndoBar";

// The pending set with `id` put in its first gap, else appended below ten; unchanged when the skill
// is already in it or the set is full.
List pick_add(const List &pending, const std::string &id);
// The pending set with entry `index` emptied, trailing gaps dropped.
List pick_clear(const List &pending, size_t index);
// The undo bar's line, `updated` being the translated UPDATED and `not_owned` the translated
// NOT_OWNED.
std::string undo_line(const std::string &updated, const std::string &not_owned, const std::string &preset,
                      int64_t missing);

// The sticker popup: a tab per pack over a grid of the shown pack's stickers; a tap on a tab calls
// `show_pack`, on a sticker `send`.
std::unique_ptr<Control> sticker_popup(ScreenHost &host, const std::string &pack,
                                       std::function<void(const std::string &)> show_pack,
                                       std::function<void(const std::string &)> send);
// The preset question over the panel: one button per battle preset, `active` drawn primary; a tap
// on a preset calls `choose`, "X" or the dim outside the box `close`.
std::unique_ptr<Control> preset_question(ScreenHost &host, int64_t active,
                                         std::function<void(int64_t)> choose, std::function<void()> close);

} // namespace chat_input
