#pragma once
// The boot cover: the loading screen the main screen keeps over itself while it starts, so the
// bar the boot loader ran to 0.3 carries on. It lies over the host at z 300 and runs while the
// tree is paused. While the host's warm-up reports progress it heads for 0.97 by that progress;
// otherwise it creeps toward 0.6. The bar never moves back. Released, it waits up to 8 s while the
// first cloud check is still running, then runs the bar to 1.0, clears the hand-off value and
// frees itself.
//
// It reads the online gate's mode and the cloud status through the host's functions, so the
// online gate's card can stand over it and a check that is still running keeps it up a little.

#include "engine/control.h"

#include <functional>
#include <string>

class LoadingBand;

class BootCover : public Control {
public:
    static constexpr int Z = 300;
    static constexpr double START = 0.3;
    static constexpr double CREEP_TO = 0.6;
    static constexpr double CREEP_SPEED = 0.02;
    static constexpr double WARM_TO = 0.97;
    static constexpr double RELEASE_SPEED = 2.5;
    // Longest extra wait after release for the first cloud check, in seconds.
    static constexpr double CHECK_WAIT = 8.0;
    static constexpr const char *CONNECTING = "Connecting...";
    static constexpr const char *PREPARING = "Preparing the world...";

    BootCover();

    // Written by the host: the warm-up's progress (below 0 until it starts, then 0 to 1) and its
    // own status text ("" for the usual one), whether start-up waits at the online gate, and the
    // release.
    double progress = -1.0;
    std::string warm_text;
    bool connecting = false;
    bool release = false;
    // The online gate's mode ("" while none shows) and the cloud sync status; unset reads as "".
    std::function<std::string()> gate_mode;
    std::function<std::string()> cloud_status;

    LoadingBand *band() const { return _band; }
    double value() const;
    // Seconds spent after release waiting for the cloud check.
    double check_waited() const { return _check_waited; }
    // Goes at once, without running the bar out, and clears the hand-off value.
    void dismiss();

protected:
    void notification(Notice notice) override;
    void process(double dt) override;

private:
    void _build();

    LoadingBand *_band = nullptr;
    double _warm_from = -1.0;
    double _check_waited = 0.0;
    bool _done = false;
};
