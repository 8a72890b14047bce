#pragma once
// The day cells of the sign-in calendars (the daily attendance, the new path's seven days): a day
// already taken keeps its cell but dims what it gave and wears the check mark.

#include "engine/widgets.h"
#include "ui/window_kit.h"

#include <string>

namespace calendar_day {

// Dims `column` and puts the `side` square check mark, named `name`, in the top right of `cell`.
inline void mark_taken(Control &cell, Control &column, const std::string &name, float side) {
    column.set_modulate(Color(1, 1, 1, window_kit::CHIP_DIM));
    auto check = window_kit::_art(window_kit::Icon(window_kit::CHECK_ICON), side);
    check->set_name(name);
    check->set_h_size_flags(SizeFlags{Place::End, false});
    check->set_v_size_flags(SizeFlags{Place::Begin, false});
    cell.add(std::move(check));
}

} // namespace calendar_day
