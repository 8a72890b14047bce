#pragma once
// The HUD's entry buttons to the quest board and the task rewards: a flat icon button with a caption
// under it and a red attention dot, placed in its HUD grid cell by the gate (by node name), shown
// only over a visible arena of a game in play with no window open and no special fight.
// Each polls its feature once a second for the dot; a tap opens the feature's window. The host makes
// each once, hidden; `HudEntryButton` is the family, `QuestButton` the quest board's.

#include "engine/widgets.h"

#include <string_view>

class ScreenHost;

class HudEntryButton : public Button {
public:
    static constexpr float SIZE = 64;
    static constexpr float CAPTION_H = 18;
    static constexpr int Z = 20;

    // Its cell is the gate's for `name`.
    HudEntryButton(ScreenHost &host, std::string_view name, std::string_view icon, std::string_view caption);

    // One frame's visibility and place; polls the dot on its own clock.
    void sync(double dt);
    Control *dot() const { return dot_; }
    bool dot_shown() const;

protected:
    void process(double dt) override;
    // Whether the feature has something for the player now.
    virtual bool poll() = 0;
    virtual void open() = 0;
    // The first poll: after one whole second, or at once.
    bool poll_at_start_ = false;
    ScreenHost *host;
    Control *dot_ = nullptr;

private:
    Label *caption_ = nullptr;
    double clock_ = 0;
    bool polled_ = false;
};

class QuestButton : public HudEntryButton {
public:
    static constexpr const char *NODE_NAME = "QuestButton";
    static constexpr const char *ICON = "assets/presentation/icons/quest_scroll.png";
    static constexpr float DOT_RADIUS = 7;

    explicit QuestButton(ScreenHost &host);

protected:
    bool poll() override;
    void open() override;
};

namespace quest_button {
// Adds the hidden button to the host once; answers it.
QuestButton *setup(ScreenHost &host);
} // namespace quest_button
