#pragma once
// The plain widgets every screen is dressed with: a label, a framed button, the plated small button,
// a packaged picture and a HUD glyph. They are made over the kit the host hands out (`host.kit()`,
// ui/screen_host.h): the node whose tree gives the fonts and the resource cache (the packaged
// root's pictures), the interface sound a press plays, and the game screen's own dressing of a
// framed button. Node names are the ones tests and tutorials find them by ("Label", "Button",
// "HudGlyph").

#include "engine/geometry.h"
#include "engine/texture.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class Button;
class Control;
class HostFeedback;
class Label;
class Node;

namespace widgets {

// The frame colour of a plain button.
inline constexpr Color EDGE = Color::bytes(0x6e, 0x52, 0x35);
// No small button is lower than this.
inline constexpr float SMALL_BUTTON_MIN_HEIGHT = 48;

// What the widgets are made with; the host keeps it for as long as its widgets live.
struct Kit {
    Kit(const Node &near, HostFeedback &cues) : near(&near), cues(&cues) {}
    // Its tree's fonts and resource cache.
    const Node *near;
    // Every press plays "click" here before its action.
    HostFeedback *cues;
    // Dresses a framed button made with `caption` and `accent` over the plain one; none leaves it
    // plain.
    std::function<void(Button &button, const std::string &caption, Color accent)> dress_button;
};

// A label filling its row's width, centred on its line and wrapping by words; "heading" takes the
// heading face at a multiple of 16 (32 at least), "amount" keeps one line.
std::unique_ptr<Label> label(const Kit &kit, std::string text, int font_size = 28, Color color = WHITE,
                             std::string_view role = "auto");
// A framed button, 64 high, in the kit's dressing. A press plays "click", then runs the action.
std::unique_ptr<Button> button(const Kit &kit, std::string text, std::function<void()> action,
                               Color accent = EDGE);
// A plated button ("ember" when primary, else "iron") with a 20 px caption, at least `width` by
// `height` (never below 48 high); a caption of one or two characters is drawn as a glyph on a
// button at least as wide as high. A press plays "click", then runs the action.
std::unique_ptr<Button> small_button(const Kit &kit, std::string text, std::function<void()> action,
                                     bool primary = true, float width = 0, float height = 48);
// A packaged picture, or none when it is missing; asked once when a page is built.
TextureRef hud_picture(const Kit &kit, std::string_view path);
// A picture `extent` square with nearest-pixel filtering that passes touches on; a drawn glyph
// stands in for a missing picture.
std::unique_ptr<Control> hud_glyph(const Kit &kit, std::string_view path, float extent);

} // namespace widgets
