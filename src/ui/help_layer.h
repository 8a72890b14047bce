#pragma once
// The rules layer of the online screens: a dimmed full-screen layer above every window, with a
// framed panel of a title, a close button, a column the caller fills (scrolling past 72 % of the
// screen's height) and an OK button. The back request closes it before anything under it.

#include <string>

class Button;
class Control;
class ScreenHost;
class VBoxContainer;
struct Color;

namespace help_layer {

inline constexpr const char *LAYER = "HelpLayer";
inline constexpr int Z = 115;
inline constexpr float WIDTH = 600, SIDE_ROOM = 64, HEIGHT_SHARE = 0.72f;
// A release on the dim closes the layer only this long after it opened.
inline constexpr double DIM_GRACE_MS = 350;
inline constexpr float OK_W = 160, OK_H = 56, CLOSE_SIDE = 56;

// Closes any layer and opens one titled `title` (translated by the caller); returns its column,
// named `node_name`, whose children stand 10 apart.
VBoxContainer *open(ScreenHost &host, const std::string &title, const std::string &node_name);
// Adds "OK" (named `ok_name`) under the scroll area; it closes the layer.
Button *finish(ScreenHost &host, VBoxContainer &box, const std::string &ok_name);
void close(ScreenHost &host);
bool is_open(const ScreenHost &host);
// The window kit's lead art (an icon over a glow) added to the column.
Control *lead(VBoxContainer &box, const std::string &icon, float px, const std::string &node_name);
Control *lead(VBoxContainer &box, const std::string &icon, float px, const std::string &node_name,
              Color glow);

// The layer on a sample, the first help page's cards as rule lines, for the developer scene and the
// layout check until the online screens open it.
void show_sample(ScreenHost &host);

} // namespace help_layer
