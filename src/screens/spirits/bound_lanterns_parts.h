#pragma once
// Pieces the spirit views share inside this folder: the snapshot a view opens on, the slot that holds
// an instance, a spirit's picture and the grid whose columns fit the window.

#include "base/json.h"

#include <memory>
#include <string>
#include <string_view>

class Control;
class GridContainer;
class ScreenHost;
class VBoxContainer;

namespace bound_lanterns_ui::parts {

// A battle slot's caption: "PARTNER" for slot 0, else "SLOT %d" counted from 1.
std::string slot_caption(int64_t index);
// A fresh snapshot of the host's game: {ok false} without a game.
Dict snapshot(ScreenHost &host);
// The slot of the view holding `uid`, or -1.
int64_t slot_of(const Dict &view, std::string_view uid);
// The record's art (its form's portrait, else the level icon), `px` square, taking no touches.
std::unique_ptr<Control> spirit_art(ScreenHost &host, const Dict &record, float px, const std::string &name);
// The picture of a stat or role icon `px` square; a growth stat picture that is not packaged is drawn
// in code as the growth rows draw it, so no row goes without its sign.
std::unique_ptr<Control> icon(ScreenHost &host, std::string_view path, float px);
// A centred grid added to `box`, at most `want` columns of `cell` wide that fit the window.
GridContainer *grid(ScreenHost &host, VBoxContainer &box, const std::string &name, int want, float cell);

} // namespace bound_lanterns_ui::parts
