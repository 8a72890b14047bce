#pragma once
// The screen half of the tutorial conditions: finding the widget a step points at on the game
// screen, telling whether something drawn later covers it, and the open window. `HostTree` answers
// the rules' `HostView` over a host, so `holds` and `triggered` read the real screen.

#include "tutorial/tutorial_conditions.h"

#include <string>
#include <string_view>
#include <vector>

class Control;
class Node;
class ScreenHost;

namespace tutorial_conditions_ui {

// The first visible widget of the names (patterns with `*` and `?`), name by name, searched in the
// open window first and then below `root`: visible with all its ancestors, of non-zero size, carrying
// `marker` as true when one is named, and not covered when `uncovered` is asked. Null when none.
Control *find_visible(Node &root, Control *window, const std::vector<std::string> &names,
                      std::string_view marker = "", bool uncovered = false);
Control *find_visible(ScreenHost &host, const std::vector<std::string> &names, std::string_view marker = "",
                      bool uncovered = false);
// Something that comes later in child order, on the way up to the root, covers the widget's centre.
bool occluded(const Control &widget);
bool window_open(const ScreenHost &host);
std::string window_title(const ScreenHost &host);

class HostTree : public tutorial_conditions::HostView {
public:
    explicit HostTree(ScreenHost &host) : host_(host) {}
    int64_t page_index() const override;
    bool window_open() const override;
    std::string window_title() const override;
    std::string combat_mode() const override;
    bool finds(const std::vector<std::string> &names, std::string_view marker, bool uncovered) const override;

private:
    ScreenHost &host_;
};

} // namespace tutorial_conditions_ui
