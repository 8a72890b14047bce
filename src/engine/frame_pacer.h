#pragma once
// Holds a running window to its frame cap. The display's word that presenting waits for vsync is
// trusted only while presented frames really come no faster than the cap: some drivers (software GL
// without a display) report vsync and never wait. Otherwise frames wait by the clock, on a schedule
// of one period per frame, so late wake-ups do not add up and early ones do not speed the game up.
// Pure arithmetic on the times it is given: the app feeds it its clock, tests a hand-driven one.

class FramePacer {
public:
    // A run of this many presented frames checks the display's vsync.
    static constexpr int VSYNC_CHECK_FRAMES = 30;
    // The run may be this much shorter than its frames at the cap before vsync is given up.
    static constexpr double VSYNC_SLACK = 0.05;
    // A display this close to the cap (Hz) is left to hold it by itself.
    static constexpr double REFRESH_MATCH = 1.5;

    // Frames per second; 0 for none.
    void set_cap(int fps);
    int cap() const { return cap_; }
    // What the display reports: whether presenting waits for it and its refresh rate (0: unknown).
    void set_display(bool vsync, double refresh_hz);

    // After a frame has been presented, at `now` seconds: how long to wait before the next one.
    double after_present(double now);

    // Whether presenting is (still) left to hold the cap.
    bool leaves_cap_to_vsync() const;
    // Whether measuring showed the reported vsync not to wait.
    bool vsync_disproved() const { return vsync_disproved_; }

private:
    void restart();

    int cap_ = 60;
    bool vsync_ = false;
    double refresh_ = 0.0;
    bool vsync_disproved_ = false;
    // The vsync check: when the current run began and how many frames it has.
    double run_start_ = 0.0;
    int run_frames_ = -1; // -1: no frame yet
    // The clock schedule: when the next frame is due.
    bool scheduled_ = false;
    double next_due_ = 0.0;
};
