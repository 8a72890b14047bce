#pragma once
// What the arena window's two files share: the open window's body, its chips and its notes.

#include "base/json.h"
#include "engine/containers.h"
#include "engine/widgets.h"

#include <memory>
#include <string>
#include <string_view>

class OnlineSocial;
class ScreenHost;

namespace arena_ui::parts {

// The open arena window's body, or null once it closed or another window took its place.
VBoxContainer *window_box(ScreenHost &host);
// An information chip at least `width` wide sharing its row, its number shrunk to fit the width.
std::unique_ptr<PanelContainer> chip(ScreenHost &host, const std::string &icon, const std::string &text,
                                     Color color, const std::string &tip, float width = 150);
// Replaces a chip's text.
void set_chip(Control &chip, const std::string &text);
// The list of a well whose rows run to its edges.
VBoxContainer *flush_well(Control &box, const std::string &name);
// A centred, wrapped, muted note added to `list`.
Label *note(ScreenHost &host, Control &list, const std::string &text, const std::string &name = "ArenaNote");
// Frees every child of `list` at the end of the frame.
void clear(Control &list);

// The tabs' bodies.
void shop_tab(ScreenHost &host, OnlineSocial *social, VBoxContainer &box);
void ranking_tab(ScreenHost &host, OnlineSocial *social, VBoxContainer &box);

} // namespace arena_ui::parts
