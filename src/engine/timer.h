#pragma once
// A countdown node. The tree advances running timers after the frame's `process` pass, only while the
// timer can process: a pausable timer stands still while the tree is paused, one set to keep running
// (the world watchdog) goes on.

#include "base/signal.h"
#include "engine/node.h"

class Timer : public Node {
public:
    explicit Timer(std::string name = "Timer", double wait_time = 1.0, bool one_shot = false);

    // Seconds from start to firing; a repeating timer starts over with this.
    void set_wait_time(double seconds);
    double wait_time() const { return wait_time_; }
    void set_one_shot(bool one_shot) { one_shot_ = one_shot; }
    bool one_shot() const { return one_shot_; }
    // Starts once the timer enters the tree.
    void set_autostart(bool on) { autostart_ = on; }

    // Starts (or restarts) the countdown; a positive `seconds` also sets the wait time.
    void start(double seconds = -1.0);
    void stop();
    bool running() const { return running_; }
    // 0 when stopped.
    double time_left() const { return running_ ? left_ : 0.0; }

    Signal<> timeout;

    // One step of the countdown (the tree calls it; tests may too).
    void advance(double dt);

protected:
    void notification(Notice notice) override;

private:
    double wait_time_;
    double left_ = 0.0;
    bool one_shot_;
    bool running_ = false;
    bool autostart_ = false;
};
