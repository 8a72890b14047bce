#pragma once
// The HUD gate: the placement rules the battle HUD's widgets share. A widget asks it whether a fight
// takes over the HUD, whether a screen layer covers it, whether its last layout still holds, and
// where the bands over the arena lie. It keeps nothing of its own: the host's layout signature is
// kept on the host (computed once a frame) and each widget's last check on the widget.

#include "engine/geometry.h"

#include <string>

class Control;
class ScreenHost;
class Node;

namespace hud_gate {

// How long a widget's layout holds while the host's layout does not change.
constexpr double SETTLE_MS = 500.0;
// Node metadata the gate keeps.
constexpr const char *HOST_SIGNATURE = "hud_gate_layout";
constexpr const char *HOST_SIGNATURE_FRAME = "hud_gate_layout_frame";
constexpr const char *WIDGET_SIGNATURE = "hud_gate_signature";
constexpr const char *WIDGET_CHECKED_AT = "hud_gate_checked_at";
// Screen layers: direct children drawn from this z index up.
constexpr int SCREEN_LAYER_Z = 90;
// The band above the chat strip: the strip's height and the gap over it.
constexpr float CHAT_H = 48.0f;
constexpr float CHAT_GAP = 12.0f;
// The spirits strip's width and the gap before the battle analysis column.
constexpr float SPIRITS_W = 144.0f;
constexpr float ANALYSIS_GAP = 10.0f;

// A fight that takes over the HUD: the main combat is not in field mode, is in its terminal
// encounter, or the world is held. False without a host.
bool special_fight(const ScreenHost *host);
// A visible direct child of the host at z index 90 or more, other than the modal window and the
// toast.
bool screen_layer_open(const ScreenHost *host);
// True while the host's layout signature equals the one stamped on `widget` less than 0.5 s ago;
// otherwise stamps the widget with the present signature and time and answers false. Removing the
// widget's stamp forces the next call to answer false.
bool settled(Node *widget, const ScreenHost *host);
// The host's layout signature as the gate compares it; the same within one frame.
std::string layout_signature(const ScreenHost &host);

// Bands over the arena, for the visible screen rectangle `view`.
float spirits_left(const Rect2 &view);
float analysis_left(const Rect2 &view);
float band_bottom(const Rect2 &view, const Rect2 &arena);
// A corner button's place: 8 px in from the view's right edge, 2 px below the arena's top or the
// view's top, whichever is lower.
Vec2 corner_position(const Control &control, const Rect2 &view, float arena_top);

} // namespace hud_gate
