#pragma once
// Keeps the captions of a button whole: every label inside the button gets a minimum width that
// fits its text as shown (translated, upper case included), never more than the button's room, and
// keeps it fitted when the text or the language changes.

#include "engine/widgets.h"

namespace menu_label_pin {

inline constexpr const char *WATCH = "MenuLabelPinWatch";

// Pins every label of the button; returns the button.
Button &pin(Button &button);
// The width the label's shown text takes in its font (0 without a font).
float text_width(const Label &label);

} // namespace menu_label_pin
