#pragma once
// Time sources behind an interface so tests drive them by hand.

#include <cstdint>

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

// Server-corrected Unix time. Until the cloud sync sets an anchor it is the device clock, and
// there is no offline floor.
class ServerClock {
public:
    explicit ServerClock(const Clock &clock) : clock_(&clock) {}

    // Unix seconds with fraction.
    double unix() const;
    // Whole UTC days of `unix()`.
    int64_t today() const;
    // Earliest Unix second from which time away counts; -1 while the server gave no cap.
    int64_t offline_floor() const { return offline_floor_; }

    const Clock &clock() const { return *clock_; }

protected:
    const Clock *clock_;
    int64_t offline_floor_ = -1;
};
