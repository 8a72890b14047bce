#pragma once
// Pieces the spirit views share inside this folder: the snapshot a view opens on, the slot that holds
// an instance, a spirit's picture and the grid whose columns fit the window.

#include "base/json.h"
#include "engine/control.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class Button;
class Control;
class GridContainer;
class ScreenHost;
class VBoxContainer;

namespace bound_lanterns_ui::parts {

// A battle slot's caption: "PARTNER" for slot 0, else "SLOT %d" counted from 1.
std::string slot_caption(int64_t index);
// A fresh snapshot of the host's game: {ok false} without a game.
Dict snapshot(ScreenHost &host);
// The roster row of spirit `id` in the view, or null.
const Dict *roster_row(const Dict &view, std::string_view id);
// The slot of the view holding `uid`, or -1.
int64_t slot_of(const Dict &view, std::string_view uid);
// The record's art (its form's portrait, else the level icon), `px` square, taking no touches.
std::unique_ptr<Control> spirit_art(ScreenHost &host, const Dict &record, float px, const std::string &name);
// The picture of a stat or role icon `px` square; a growth stat picture that is not packaged is drawn
// in code as the growth rows draw it, so no row goes without its sign.
std::unique_ptr<Control> icon(ScreenHost &host, std::string_view path, float px);
// `child` `side` square in a corner of its parent, `inset` in from both edges.
std::unique_ptr<Control> corner(std::unique_ptr<Control> child, LayoutPreset at, float side, float inset);
// The element's badge in the top left corner of `card`, when the element has one.
void element_badge(Control &card, std::string_view element, float px);
// Opens a spirit view at list spacing whose way back (the host's back action) is `back`, else the
// spirit window; returns its body.
VBoxContainer *view_window(ScreenHost &host, const std::string &title, const std::string &name,
                           std::function<void()> back = {});
// A centred grid added to `box`, at most `want` columns of `cell` wide that fit the window.
GridContainer *grid(ScreenHost &host, VBoxContainer &box, const std::string &name, int want, float cell);

// A picker card `CARD_W` by `PICK_H`: the art "PickArt" (the level icon for an empty record; dimmed
// when disabled) over the caption "PickCaption" in its column "PickColumn"; a press plays "click" and
// runs `call`.
std::unique_ptr<Button> pick_card(ScreenHost &host, const Dict &record, const std::string &caption,
                                  std::function<void()> call, const std::string &name, bool disabled,
                                  const std::string &spirit_name);
// The window "CHOOSE ACTIVE SLOT": one button per battle slot named `prefix` and the index, off while
// the slot is closed or holds `uid`; a press runs `pick` with the slot and the snapshot's revision.
void slot_choice(ScreenHost &host, const std::string &prefix, const std::string &uid,
                 std::function<void(int64_t index, int64_t revision)> pick, std::function<void()> back);

} // namespace bound_lanterns_ui::parts
