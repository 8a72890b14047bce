#pragma once
// The top bar over every page: the profile button ("PlayerProfileButton"), the player's name and
// level, gold and diamonds, the settings button ("TopMenuSettings") and, under them, the
// experience bar with its caption.

#include "base/json.h"
#include "engine/containers.h"
#include "engine/widgets.h"

#include <functional>

class PlayerTopBar : public PanelContainer {
public:
    explicit PlayerTopBar(std::function<void()> open_settings, std::function<void()> open_profile = {});
    // Shows the saved state's profile and wallets (an empty state shows blanks).
    void refresh(const Dict &state);

    Label *name_label() const { return name_; }
    Label *level_label() const { return level_; }
    Label *gold_label() const { return gold_; }
    Label *diamond_label() const { return diamonds_; }
    Button *settings_button() const { return settings_; }
    Button *profile_button() const { return profile_; }
    ProgressBar *xp_bar() const { return xp_; }
    Label *xp_caption() const { return xp_caption_; }

    static constexpr float XP_HEIGHT = 16;

private:
    Label *name_ = nullptr;
    Label *level_ = nullptr;
    Label *gold_ = nullptr;
    Label *diamonds_ = nullptr;
    Button *settings_ = nullptr;
    Button *profile_ = nullptr;
    ProgressBar *xp_ = nullptr;
    Label *xp_caption_ = nullptr;
};
