#pragma once
// The day cells of the sign-in calendars (the daily attendance, the new path's seven days): a column
// under the day's caption holds what the day gives; a day already taken keeps its cell but dims what
// it gave and wears the check mark.

#include "base/format.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <cstdint>
#include <string>

namespace calendar_day {

// The centred column "<prefix>DayColumn" of `cell`, opening with the caption "DAY <day>"
// ("<prefix>DayCaption", in gold on the calendar's big day), translated once and then shown as it is.
inline VBoxContainer *column(Control &cell, const Control &near, int64_t day, bool big,
                             const std::string &prefix, MouseFilter touches) {
    auto *column = cell.make_child<VBoxContainer>(prefix + "DayColumn");
    column->set_alignment(BoxAlign::Center);
    column->set_mouse_filter(touches);
    auto caption = ui_kit::label(near, fill(ui_kit::tr_text(near, "DAY %d"), {day}), ui_kit::FONT_SMALL,
                                 big ? ui_kit::GOLD : ui_kit::BONE);
    caption->set_name(prefix + "DayCaption");
    caption->set_auto_translate(AutoTranslate::Off);
    caption->set_horizontal_alignment(TextAlign::Center);
    column->add(std::move(caption));
    return column;
}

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
