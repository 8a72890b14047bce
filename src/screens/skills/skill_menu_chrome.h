#pragma once
// The dressing the skills page and the windows opened over it share: framed text plates on their
// buttons, buttons never wider than 304 dp, window titles that wrap, and the density layout. The
// host installs the watcher "SkillMenuChrome" on such a surface; it dresses the surface's live
// controls once at the end of the frame it arrives in, and again at the end of any frame in which
// the surface gains nodes or the screen changes size. A parked surface waits until it is unparked.
// Reward readability adapters are taken off the dressed controls, so that only the density layout
// sizes them.

#include "base/signal.h"
#include "engine/node.h"

#include <string_view>

class Control;

namespace skill_menu_chrome {

inline constexpr std::string_view WATCHER = "SkillMenuChrome";
inline constexpr std::string_view READABILITY = "RewardReadability";
inline constexpr std::string_view SECONDARY = "skills_secondary_action";
// The plate height the dressing asks of every button, in the density layout's units.
inline constexpr double PLATE_DP = 48;

class SkillMenuChrome : public Node {
public:
    SkillMenuChrome() : Node(std::string(WATCHER)) {}
    // Dresses the surface now (nothing while a dressing runs, outside the tree, or while parked).
    void refresh();
    int refreshes() const { return refreshes_; }

protected:
    void notification(Notice notice) override;

private:
    Control *surface() const;
    void queue();
    bool running_ = false;
    bool queued_ = false;
    int refreshes_ = 0;
    ScopedConnection added_link_;
};

// Adds the watcher to the surface unless it has one; answers the surface's watcher.
SkillMenuChrome *install(Control &surface);

} // namespace skill_menu_chrome
