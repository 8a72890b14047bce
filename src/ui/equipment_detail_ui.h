#pragma once
// The pieces the equipment, relic and rune detail windows share: the drawn arrow between a value now
// and the next one, and the effect line that uses it.

#include "engine/control.h"
#include "engine/geometry.h"
#include "ui/drawn_arrow.h"

#include <memory>
#include <string>

class HBoxContainer;
class Label;
class Node;
class ScreenHost;

namespace equipment_detail_ui {

// The drawn arrow of the effect lines, from the kit.
using Arrow = drawn_arrow::Arrow;

// Fills `row` with the stat's icon, the title, the value now, an arrow and the next value in green
// (no arrow and no next value when `next` is empty).
void _effect_line(ScreenHost &host, HBoxContainer &row, const std::string &title, const std::string &now,
                  const std::string &next, const std::string &stat_key);
// The detail windows' one-line text at their own size, unwrapped, named `name`.
std::unique_ptr<Label> _detail_text(const Node &near, const std::string &text, Color color, const char *name);

} // namespace equipment_detail_ui
