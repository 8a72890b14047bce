#pragma once
// The "Saver" button: a 64 x 64 HUD button in the arena's top-right corner that opens the power
// saving screen. It places itself every frame through the HUD gate, and shows only over a visible
// arena of a game in play, with no window open and the route's panel not expanded over it.

#include "engine/widgets.h"

class ScreenHost;

class PowerSavingButton : public Button {
public:
    static constexpr const char *NODE_NAME = "PowerSavingButton";
    static constexpr const char *GLYPH = "assets/presentation/ui/battery_icon.png";
    static constexpr float SIZE = 64;
    static constexpr int Z = 20;

    explicit PowerSavingButton(ScreenHost &host);

    // One frame's visibility and place.
    void sync();

protected:
    void process(double dt) override;

private:
    ScreenHost *host;
    Label *caption_ = nullptr;
};

namespace power_saving_button {
// Adds the hidden button to the host once; answers it.
PowerSavingButton *setup(ScreenHost &host);
} // namespace power_saving_button
