#pragma once
// The main screen's frame-time sampler. The per-frame loop marks named sections of each frame
// (`begin_main`, `lap`, `end_main`), the combat-event router charges what each event kind cost
// (`charge_event`) and `sample` takes each frame's length: a frame above 50 ms writes one
// "MORVANE_HITCH=" line with the breakdown of the frame before it, and every 30 s of sampled frames
// one "MORVANE_PERF=" summary, each a JSON object on one line.
//
// Only an instance made active measures: the main screen makes it active in a development build on
// the phone (`proto_perf::SAMPLED_BUILD`). An inactive one returns from every entry point at once and
// reads no clock. The simulation's laps come from the sampler's own tick profiler
// (combat/proto_perf.h), which the frame loop lends to the game for each step.

#include "base/clock.h"
#include "base/json.h"
#include "combat/proto_perf.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

class Tree;

// What the platform measured of the last frame. What ours cannot measure stays 0.
struct PerfFigures {
    double process_ms = 0.0;
    double render_cpu_ms = 0.0;
    double render_gpu_ms = 0.0;
    double engine_fps = 0.0;
    int64_t draw_calls = 0;
    int64_t objects = 0; // drawn in the frame
    int64_t nodes = 0;   // alive in the tree
    double texture_bytes = 0.0;
    int64_t fps_cap = 0;
    int64_t static_memory_bytes = 0;
};

class ProtoPerf {
public:
    static constexpr double HITCH_MS = 50.0;
    static constexpr double WINDOW_SECONDS = 30.0;
    static constexpr double OVER_33_MS = 33.4;
    static constexpr double OVER_100_MS = 100.0;
    // Shorter entries are left out of a long-frame line.
    static constexpr double SHOWN_FROM_MS = 1.0;
    static constexpr const char *SCOPE = "debug process intervals; not a battery or GPU timing certification";

    // `clock` (borrowed; null: the system's) gives monotonic milliseconds.
    ProtoPerf(bool active, const Clock *clock);
    bool active() const { return active_; }

    // A frame of the per-frame handler.
    void begin_main();
    void lap(std::string_view name);
    void end_main();
    void charge_event(std::string_view kind, double ms);
    // Once per sampled frame: its length in seconds and the combat phase.
    void sample(double delta, std::string_view phase);
    // Empties the window (its clock and lists).
    void reset();

    // The simulation's lap timer, on when the sampler was made active.
    proto_perf::TickProfiler &tick() { return tick_; }
    const proto_perf::TickProfiler &tick() const { return tick_; }

    // The sampler's monotonic clock, for callers that time their own work while it is active.
    double now_ms() const { return clock_->monotonic_ms(); }

    // Where the platform figures come from; none: all 0.
    std::function<PerfFigures()> figures;
    // The figures of a running app's tree: frame timing, render counters and the frame cap.
    static PerfFigures engine_figures(Tree &tree);

    // What the reports would show now.
    double window_seconds() const { return window_; }
    size_t samples() const { return intervals_.size(); }
    const proto_perf::Laps &previous_sections() const { return prev_sections_; }
    const proto_perf::Laps &previous_events() const { return prev_events_; }
    const proto_perf::Laps &previous_tick_laps() const { return prev_tick_; }

    // The window's summary record, as "MORVANE_PERF=" prints it; empty for an empty window.
    Dict summary(std::string_view phase) const;
    // The long-frame record of a frame of `interval_ms`, as "MORVANE_HITCH=" prints it.
    Dict hitch(double interval_ms, std::string_view phase) const;
    // The sorted value at index min(count - 1, floor(count x q)); 0 for none.
    static double percentile(const std::vector<double> &sorted, double q);

private:
    PerfFigures figures_now() const;

    bool active_ = false;
    SystemClock system_;
    const Clock *clock_ = nullptr;

    double window_ = 0.0;
    std::vector<double> intervals_;
    std::vector<double> mains_;

    bool frame_open_ = false;
    double frame_start_ = 0.0;
    double lap_start_ = 0.0;
    double main_ms_ = 0.0;
    proto_perf::Laps sections_;
    proto_perf::Laps prev_sections_;
    proto_perf::Laps events_;
    proto_perf::Laps prev_events_;
    proto_perf::Laps prev_tick_;
    proto_perf::TickProfiler tick_;
};
