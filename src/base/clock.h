#pragma once
// Time sources behind an interface so tests drive them by hand.

#include <cstdint>
#include <functional>

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; never goes back.
    virtual double monotonic_ms() const = 0;
    // The device's wall clock as Unix milliseconds.
    virtual double unix_ms() const = 0;
};

class SystemClock : public Clock {
public:
    double monotonic_ms() const override;
    double unix_ms() const override;
};

// Set and advanced by hand.
class ManualClock : public Clock {
public:
    explicit ManualClock(double unix_ms = 1'700'000'000'000.0, double monotonic_ms = 0.0)
        : unix_(unix_ms), mono_(monotonic_ms) {}
    double monotonic_ms() const override { return mono_; }
    double unix_ms() const override { return unix_; }
    // Moves both clocks forward together.
    void advance_ms(double ms) {
        mono_ += ms;
        unix_ += ms;
    }
    void advance_seconds(double s) { advance_ms(s * 1000.0); }
    // Changes only the wall clock, as a player setting the device date would.
    void set_unix_ms(double ms) { unix_ = ms; }
    void set_monotonic_ms(double ms) { mono_ = ms; }

private:
    double unix_;
    double mono_;
};

// The game's "now": server-corrected Unix time. Until the first session answer it is the device
// clock; after `sync` it runs from the server's time on the monotonic clock, so changing the device's
// date no longer moves the game. It also keeps how far the device clock was off at the last sync,
// counts changes of the device clock while the game runs, and holds the earliest moment from which
// time away counts. The shell holds one and hands it to every game state; only the cloud sync node
// changes it, on the main thread.
class ServerClock {
public:
    // How far the device clock may move against the monotonic clock before it counts as changed.
    static constexpr double TAMPER_S = 120.0;
    // The largest skew from the server that still counts as a correct device clock.
    static constexpr double SKEW_S = 600.0;

    explicit ServerClock(const Clock &clock) : clock_(&clock) {}

    // Unix seconds with fraction. After a sync it never goes below the sync's server time.
    double unix() const;
    // Whole UTC days of `unix()`.
    int64_t today() const;

    // Anchors the clock on the server's time; returns the device clock's skew in seconds (positive:
    // the device is ahead).
    double sync(double server_ms);
    bool synced() const { return synced_; }
    double last_skew_s() const { return last_skew_s_; }
    // Synced, and the device clock was off by more than `SKEW_S`.
    bool clock_wrong() const;
    // Whether the device clock moved against the monotonic clock by more than `TAMPER_S` since the
    // last sync or the last change found; a change is counted once.
    bool check_tamper();
    int64_t tamper_events() const { return tamper_events_; }

    // No time away before `unix()` less `cap_s` (a negative cap counts as 0) counts.
    void set_offline_cap(double cap_s);
    // Earliest Unix second from which time away counts; -1 while the server gave no cap.
    int64_t offline_floor() const { return offline_floor_; }

    // Back to the device clock: unsynced, no events, no floor.
    void reset();

    // Milliseconds of the device's own elapsed time (a phone's time since boot, which also counts
    // while the app sleeps) in place of the clock's monotonic time; null: the clock's own. A synced
    // clock carries on from the time it shows, so the switch moves nothing.
    void set_elapsed_source(std::function<double()> elapsed_ms);

    const Clock &clock() const { return *clock_; }

protected:
    const Clock *clock_;
    int64_t offline_floor_ = -1;

private:
    double mono() const { return elapsed_ ? elapsed_() : clock_->monotonic_ms(); }

    std::function<double()> elapsed_;
    bool synced_ = false;
    double server_ms_ = 0.0;
    double mono_at_sync_ = 0.0;
    // Device wall clock minus monotonic clock, at the last sync or the last change found.
    double device_offset_ = 0.0;
    int64_t tamper_events_ = 0;
    double last_skew_s_ = 0.0;
};
