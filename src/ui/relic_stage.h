#pragma once
// The relic windows' stage pieces: a segmented ember bar, a wallet chip right after a window's title,
// a stage with the rune circle and statues placed on it by offset from its centre, a statue of a
// growth stat on its pedestal, and the width fix that keeps a price button's texts whole. The
// Wyrmblood, awakening and Vigil Font windows are built from them.

#include "base/json.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "ui/window_kit.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class Button;
class ScreenHost;

namespace relic_stage {

inline constexpr const char *CIRCLE_ART = "assets/presentation/wyrmblood_v1/rune_circle.png";
inline constexpr const char *PEDESTAL_ART = "assets/presentation/wyrmblood_v1/stat_pedestal.png";
inline constexpr Color AMBER = Color::bytes(0xff, 0xb4, 0x3c);
inline constexpr Color EMBER = Color::bytes(0xff, 0x9a, 0x3c);
inline constexpr Color OLD_BAR = Color::bytes(0x9c, 0x8a, 0x70);
inline constexpr Color NEW_BAR = Color::bytes(0xff, 0x8a, 0x2a);

// A growth stat as the windows show it.
struct StatLook {
    std::string_view id, shown, icon;
    // The drawn glyph shown while the icon is not packaged.
    std::string_view glyph = "level";
};
// The shown name and icon of a stat id; the id itself in capitals and no icon for one outside the set.
StatLook look(std::string_view stat);

// The saved state the windows are built from, null without a game.
const Dict *_state(const ScreenHost &host);
// The answer of an operation these windows ran: "upgrade" or "error", the message toasted on a refusal
// (and on success when `toast_success`), and the HUD refreshed.
void _answer(ScreenHost &host, const Dict &result, bool toast_success);

// A segmented bar: `maximum` − 1 separators, the fill graded from the hot colour.
class EmberBar : public Control {
public:
    explicit EmberBar(int64_t value, int64_t maximum = 10, Color hot = EMBER);
    int64_t value() const { return value_; }
    int64_t maximum() const { return maximum_; }
    // The filled share, 0 to 1 (a maximum below 1 counts as 1).
    float fill() const;

protected:
    void on_resized() override { queue_redraw(); }
    void draw(Canvas &canvas) override;

private:
    int64_t value_, maximum_;
    Color hot_;
};

// Pieces other windows reuse.
// A chip of the icon and the short amount right after the window's title, then a 14-unit gap; a tap
// explains it under `title`. Returns the amount label, null without a header.
Label *header_chip(ScreenHost &host, Control &box, const window_kit::Icon &icon, double amount,
                   const std::string &title, const std::string &node_name);
// A stage of fixed height with the rune circle centred on it, `circle_px` wide, at `alpha`.
std::unique_ptr<Control> circle_stage(const std::string &node_name, float height, float circle_px,
                                      float alpha = 0.34f);
// The stat's shown name, its pedestal and icon (grey when dim; a tap explains it) and `value_row`.
std::unique_ptr<VBoxContainer> statue(ScreenHost &host, std::string_view stat,
                                      std::unique_ptr<Control> value_row, bool dim);
// Centres `control` at `size` on the point `at` from the stage's centre.
Control *place(Control &stage, std::unique_ptr<Control> control, Vec2 at, Vec2 size);
// Once on screen, the button's price and caption labels are never narrower than their text.
void price_amount_fix(Button &button);
float _fixed_width(float measured);
std::unique_ptr<Label> nowrap(std::unique_ptr<Label> label);
// A centred one-line number or caption named `name`, shown as written (never translated).
std::unique_ptr<Label> value_text(ScreenHost &host, const std::string &text, Color color,
                                  const std::string &name, int size = ui_kit::FONT_BODY);
std::unique_ptr<Control> _spacer(float ratio);
std::unique_ptr<TextureRect> _icon(std::string_view path, float pixels);
// A growth stat's icon, or its drawn glyph while the icon is not packaged; it takes no touches.
std::unique_ptr<Control> stat_icon(ScreenHost &host, std::string_view stat, float pixels);
// The packaged picture, or a glowing disc of `hot` while it is not packaged.
std::unique_ptr<Control> _picture(ScreenHost &host, std::string_view path, float pixels, Color hot);

} // namespace relic_stage
