#pragma once
// The HUD's play chest: counts down to the day's next play-time chest ("%d:%02d", "Claim" once one
// is reached), glows, pulses and lights its dot while a chest waits, and on a tap opens the smallest
// waiting chest onto the reward sheet. It hides for the rest of the day once all four are opened.

#include "base/json.h"
#include "ui/quest_button.h"

#include <cstdint>
#include <string>

class TextureRect;

namespace play_chest_button {
// The caption for the wait of the day's next chest: "" once every chest is opened, "Claim" once one is
// reached, else whole minutes and seconds (119:59, never folded into hours).
std::string caption(const Dict &state, int64_t today);
// The smallest milestone that can be opened now, or 0.
int64_t next_ready(const Dict &state, int64_t today);
} // namespace play_chest_button

class PlayChestButton : public HudEntryButton {
public:
    static constexpr const char *NODE_NAME = "PlayChestButton";
    static constexpr const char *ICON = "assets/presentation/icons/offers/chest_timed.png";
    static constexpr const char *HALO = "assets/presentation/offers/fx_halo.png";

    explicit PlayChestButton(ScreenHost &host);
    bool is_ready() const { return _is_ready; }
    // Opens the smallest waiting chest.
    void _claim();
    void _refresh();

protected:
    void process(double dt) override;
    bool poll() override;
    void open() override;

private:
    TextureRect *_art = nullptr;
    TextureRect *_halo = nullptr;
    bool _is_ready = false;
};
