#pragma once
// The top bar over every page: the player's name and level, gold and diamonds, and the settings
// button ("TopMenuSettings").

#include "base/json.h"
#include "engine/containers.h"
#include "engine/widgets.h"

#include <functional>

class PlayerTopBar : public PanelContainer {
public:
    explicit PlayerTopBar(std::function<void()> open_settings);
    // Shows the saved state's profile and wallets (an empty state shows blanks).
    void refresh(const Dict &state);

    Label *name_label() const { return name_; }
    Label *level_label() const { return level_; }
    Label *gold_label() const { return gold_; }
    Label *diamond_label() const { return diamonds_; }
    Button *settings_button() const { return settings_; }

private:
    Label *name_ = nullptr;
    Label *level_ = nullptr;
    Label *gold_ = nullptr;
    Label *diamonds_ = nullptr;
    Button *settings_ = nullptr;
};
