#pragma once
// A button that looks the same whatever the finger does (a tile, a slot, a picture that is a button):
// one style box for each of the six states a button draws.

#include "engine/style_box.h"
#include "engine/widgets.h"

#include <array>
#include <memory>
#include <string_view>

namespace button_states {

inline constexpr std::array<std::string_view, 6> ALL = {"normal",        "hover",    "pressed",
                                                        "hover_pressed", "disabled", "focus"};

inline void one_look(Button &button, const StyleBoxRef &style) {
    for (std::string_view state : ALL)
        button.add_theme_stylebox_override(state, style);
}

// No frame in any state: the button is only what it holds.
inline void bare(Button &button) {
    one_look(button, std::make_shared<StyleBoxEmpty>());
}

} // namespace button_states
