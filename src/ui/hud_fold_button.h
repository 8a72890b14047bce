#pragma once
// The HUD's drawer button ("Side icons"): the left column's top cell of the HUD grid. A tap opens or
// closes the More drawer (the saved `settings.hud_more_open`, saved at once), and another page finds
// it closed; it draws the drawer's backing plate under the icons that show, lights its dot when a side icon
// hidden in the closed drawer wants attention, and hides the whole group of side icons whenever the HUD
// cannot show them (a window, a special fight, an expanded panel, a short arena). Its frame's work runs after
// the other HUD widgets' (a deferred call), so its hiding wins within a frame.

#include "engine/widgets.h"

#include <array>
#include <string_view>

class ScreenHost;

class HudFoldButton : public Button {
public:
    static constexpr const char *NODE_NAME = "HudFoldButton";
    static constexpr const char *PLATE = "HudDrawerPlate";
    static constexpr const char *ARROW = "MoreArrow";
    static constexpr const char *DOT = "HudFoldDot";
    // The side icons it governs, looked up as the host's direct children.
    static constexpr std::array<std::string_view, 9> FOLDED = {
        "NoviceDiaryButton",   "QuestButton", "AdItemsButton",    "ErrandButton",   "OfferHudButton",
        "OfflineRewardButton", "GuideButton", "RewardsHubButton", "CommunityButton"};
    static constexpr int Z = 21;
    static constexpr int PLATE_Z = 19;
    // An arena shorter than this leaves no room for the side icons.
    static constexpr float LEAST_ARENA_H = 380;

    explicit HudFoldButton(ScreenHost &host);

    // Whether a side icon hidden in the closed drawer shows its dot.
    bool drawer_alert() const;
    // One frame's work (the per-frame handler defers to it).
    void sync();
    Control *plate() const;
    Control *dot() const { return dot_; }

protected:
    void process(double dt) override;

private:
    void toggle();
    // Writes the drawer's state and saves it at once.
    void set_open(bool open);
    ScreenHost *host_;
    Control *dot_ = nullptr;
    Control *arrow_ = nullptr;
    NodeRef plate_;
    bool plate_ready_ = false;
    bool save_failed_ = false;
    // The page the drawer was last seen on; -1 before the first frame.
    int page_ = -1;
};

namespace hud_fold_button {
// Adds the hidden button to the host once; answers it.
HudFoldButton *setup(ScreenHost &host);
// A side icon's attention dot: the entry button's own, else its toolkit red dot.
Control *dot_of(const Node &icon);
} // namespace hud_fold_button
