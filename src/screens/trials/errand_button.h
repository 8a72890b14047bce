#pragma once
// The HUD's raven errand button: shown in the column under the arena's corner while an errand is open
// or its time ran out, with a red dot while it is open. Once a second it starts a due errand timer and
// saves the game when it did; a tap opens the errand window.

#include "ui/quest_button.h"

class ErrandButton : public HudEntryButton {
public:
    static constexpr const char *NODE_NAME = "ErrandButton";
    static constexpr const char *ICON = "assets/presentation/icons/errands/raven.png";

    explicit ErrandButton(ScreenHost &host);
    // Whether the last poll found an errand to show.
    bool wanted() const { return wanted_; }

protected:
    void process(double dt) override;
    bool poll() override;
    void open() override;

private:
    bool wanted_ = false;
};

namespace errand_button {
// Adds the hidden button to the host once; answers it.
ErrandButton *setup(ScreenHost &host);
} // namespace errand_button
