#pragma once
// The power saving screen: a black layer over the game screen while the fight goes on behind it.
// It shows a large clock, the stage and its name, the battery and an "In battle" line, hides every
// other layer of the host, and holds the app at 15 frames per second. A 2.5 s hold anywhere on it
// (the ring fills meanwhile) leaves it. The "Saver" button, the top bar menu and the screenshot
// tour enter it; the frame cap and the back button ask `active`.

#include "engine/control.h"
#include "engine/geometry.h"

#include <string>
#include <string_view>
#include <vector>

class Device;
class Label;
class ScreenHost;

class PowerSavingOverlay : public Control {
public:
    static constexpr const char *NODE_NAME = "PowerSavingOverlay";
    static constexpr double HOLD_SECONDS = 2.5;
    static constexpr int FPS = 15;
    static constexpr int Z = 200;
    static constexpr Color ORANGE = Color::bytes(0xe0, 0xa2, 0x3a);
    static constexpr Color DIM = Color::bytes(0x5c, 0x5a, 0x55);
    static constexpr Color TEXT = Color::bytes(0xcf, 0xca, 0xc0);

    explicit PowerSavingOverlay(ScreenHost &host);
    ~PowerSavingOverlay() override;

    // A finger goes down (the time held so far is kept) or up (it starts again from nothing).
    void press();
    void release();
    double hold_progress() const;
    bool holding() const { return _holding; }
    // The children of the host this overlay hid, still alive.
    size_t hidden_count() const;

    // One frame of the overlay: the once-a-second refresh, the status dots and the hold.
    void step(double dt);

protected:
    void process(double dt) override { step(dt); }
    void notification(Notice notice) override;
    bool input_event(const InputEvent &e) override;

private:
    friend class PowerSavingTouch;
    void _build();
    void _hide_world();
    void _restore_world();
    void _refresh();
    bool _touch(const InputEvent &e);

    ScreenHost *host;
    double _hold = 0.0;
    bool _holding = false;
    std::vector<NodeRef> _hidden;
    double _age = 0.0;
    double _beat = 1.0;
    Label *_clock = nullptr;
    Label *_stage = nullptr;
    Label *_area = nullptr;
    Label *_status = nullptr;
    Label *_battery = nullptr;
    Control *_ring = nullptr;
};

namespace power_saving_overlay {
inline constexpr const char *NODE_NAME = PowerSavingOverlay::NODE_NAME;

// The host's overlay, made when there is none (the world hidden, the frame cap applied); an overlay
// already up is answered as it is.
PowerSavingOverlay *enter(ScreenHost &host);
// Restores what the overlay hid and frees it.
void leave(ScreenHost &host);
bool active(const ScreenHost &host);
// The charge 0..100, or -1 when the device gives none (or there is no device).
int battery_percent(const Device *device);

// The texts it shows.
std::string clock_text(int hour, int minute);
std::string status_text(std::string_view in_battle, double age);
} // namespace power_saving_overlay
