#pragma once
// The HUD's guide button: its tap opens the first-steps guide (MORVANE GUIDE), and its pulsing dot
// shows while a task reward is ready to claim. Polled on its first frame, then once a
// second.

#include "ui/quest_button.h"

class GuideButton : public HudEntryButton {
public:
    static constexpr const char *NODE_NAME = "GuideButton";
    static constexpr const char *ICON = "assets/presentation/icons/guide_book.png";

    explicit GuideButton(ScreenHost &host);

protected:
    bool poll() override;
    void open() override;
};

namespace guide_button {
// Adds the hidden button to the host once; answers it.
GuideButton *setup(ScreenHost &host);
} // namespace guide_button
