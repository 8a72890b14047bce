/*
 * Each presented frame gets a wait of zero while vsync holds the cap, or else the time left on a
 * clock schedule; a changed cap or display setting restarts both.
 */
#include "engine/frame_pacer.h"

#include <algorithm>
#include <cmath>

void FramePacer::set_cap(int fps) {
    fps = std::max(0, fps);
    if (fps == cap_)
        return;
    cap_ = fps;
    restart();
}

void FramePacer::set_display(bool vsync, double refresh_hz) {
    if (!std::isfinite(refresh_hz) || refresh_hz < 0.0)
        refresh_hz = 0.0;
    if (vsync == vsync_ && refresh_hz == refresh_)
        return;
    vsync_ = vsync;
    refresh_ = refresh_hz;
    restart();
}

// Keeps `vsync_disproved_`, so a display once found not to wait stays on the clock schedule.
void FramePacer::restart() {
    run_frames_ = -1;
    scheduled_ = false;
}

bool FramePacer::leaves_cap_to_vsync() const {
    return cap_ > 0 && vsync_ && !vsync_disproved_ && refresh_ > 0.0 &&
           std::abs(refresh_ - cap_) <= REFRESH_MATCH;
}

double FramePacer::after_present(double now) {
    if (cap_ <= 0)
        return 0.0;
    double period = 1.0 / cap_;
    if (leaves_cap_to_vsync()) {
        if (run_frames_ < 0) {
            run_start_ = now;
            run_frames_ = 0;
        } else if (++run_frames_ == VSYNC_CHECK_FRAMES) {
            // At a cap of 60, 30 frames should take 0.5 s; under 0.475 s disproves vsync, and this
            // same call falls through to the clock.
            if (now - run_start_ < VSYNC_CHECK_FRAMES * period * (1.0 - VSYNC_SLACK))
                vsync_disproved_ = true;
            run_start_ = now;
            run_frames_ = 0;
        }
        if (!vsync_disproved_)
            return 0.0;
    }
    if (!scheduled_) {
        scheduled_ = true;
        next_due_ = now + period;
    } else {
        // Stepping from the due time absorbs lateness: with a 20 ms period, a frame 3 ms late
        // waits 17 ms.
        next_due_ += period;
        // More than a frame behind (a slow frame, a stop in a debugger): start the schedule again
        // rather than running a burst of frames to catch up.
        if (next_due_ < now - period)
            next_due_ = now;
    }
    return std::max(0.0, next_due_ - now);
}
