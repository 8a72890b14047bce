/*
 * Times the main part of each frame and logs slow frames and a summary per time window. A frame
 * runs from begin_main through any number of lap calls to end_main, while charge_event adds costs
 * by kind. sample takes the frame's delta, collects it with the last main time and decides which
 * lines to write. Laps and events are kept for one more frame, because a hitch report describes
 * the frame before. When inactive, these calls return at once.
 */
#include "shell/proto_perf_sampler.h"

#include "base/format.h"
#include "base/log.h"
#include "engine/app.h"
#include "engine/tree.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounded to `places` decimals; what is not a number counts as 0 so the line always prints.
double rounded(double x, int places) {
    if (!std::isfinite(x))
        return 0.0;
    // One place scales by 10 and any other request by 100, so 12.345 becomes 12.3 or 12.35 at most
    // two decimals deep.
    const double scale = places == 1 ? 10.0 : 100.0;
    return std::round(x * scale) / scale;
}

// Laps below the threshold are left out to keep the line short. The test uses the exact time,
// before rounding.
Dict shown_laps(const proto_perf::Laps &laps) {
    Dict out;
    for (const auto &[name, ms] : laps)
        if (ms >= ProtoPerf::SHOWN_FROM_MS)
            out[name] = rounded(ms, 1);
    return out;
}

// "(cpu, gpu)".
std::string render_pair(const PerfFigures &f, int places) {
    return "(" + trimmed_decimal(rounded(f.render_cpu_ms, places), places) + ", " +
           trimmed_decimal(rounded(f.render_gpu_ms, places), places) + ")";
}

// Times under the same name add up: laps of 2 and 3 ms give 5. A string is built only for a name
// not seen yet.
void add_ms(proto_perf::Laps &laps, std::string_view name, double ms) {
    auto it = laps.find(name);
    if (it == laps.end())
        it = laps.emplace(std::string(name), 0.0).first;
    it->second += ms;
}

} // namespace

// Falls back to the sampler's own clock. A clock passed in is not owned and must outlive the
// sampler.
ProtoPerf::ProtoPerf(bool active, const Clock *clock)
    : active_(active), clock_(clock ? clock : &system_), tick_(active) {}

void ProtoPerf::begin_main() {
    if (!active_)
        return;
    frame_start_ = clock_->monotonic_ms();
    lap_start_ = frame_start_;
    frame_open_ = true;
    // What the frame before marked and charged stays for the reports of this one.
    prev_sections_.swap(sections_);
    sections_.clear();
    prev_events_.swap(events_);
    events_.clear();
    tick_.take_laps(prev_tick_);
}

void ProtoPerf::lap(std::string_view name) {
    // A mark outside the frame (a refresh run from an operation) has no lap to close.
    if (!active_ || !frame_open_)
        return;
    const double now = clock_->monotonic_ms();
    add_ms(sections_, name, now - lap_start_);
    lap_start_ = now;
}

// Closes the remaining time as "rest", so the laps add up to the main time. A start at 100, marks
// at 104 and 110 and an end at 112 give 4, 6 and 2, together 12.
void ProtoPerf::end_main() {
    if (!active_ || !frame_open_)
        return;
    lap("rest");
    main_ms_ = lap_start_ - frame_start_;
    frame_open_ = false;
}

void ProtoPerf::charge_event(std::string_view kind, double ms) {
    // A single NaN or infinity would spoil the sum for its kind, so it is dropped.
    if (!active_ || !std::isfinite(ms))
        return;
    add_ms(events_, kind, ms);
}

void ProtoPerf::sample(double delta, std::string_view phase) {
    if (!active_)
        return;
    // A negative or non-finite delta counts as 0, so the window never runs backwards.
    const double seconds = std::isfinite(delta) ? std::max(0.0, delta) : 0.0;
    const double interval = seconds * 1000.0;
    window_ += seconds;
    mains_.push_back(main_ms_);
    intervals_.push_back(interval);

    if (interval > HITCH_MS) {
        const json::Printed line = json::print_sorted(hitch(interval, phase));
        if (line.ok())
            log_line::write_line(log_line::Level::Info, "MORVANE_HITCH=" + line.text);
        // Cleared once reported, so a later hitch does not show the same navigation time again.
        tick_.clear_nav_ms();
    }
    if (window_ >= WINDOW_SECONDS) {
        if (!intervals_.empty()) {
            const json::Printed line = json::print_sorted(summary(phase));
            if (line.ok())
                log_line::write_line(log_line::Level::Info, "MORVANE_PERF=" + line.text);
        }
        // The window starts over even if the summary could not be printed.
        reset();
    }
}

void ProtoPerf::reset() {
    window_ = 0.0;
    intervals_.clear();
    mains_.clear();
}

// Expects ascending values. With 100 of them, 0.95 reads index 95; 1.0 would give index 100 and is
// held at 99, the largest.
double ProtoPerf::percentile(const std::vector<double> &sorted, double q) {
    if (sorted.empty())
        return 0.0;
    const size_t count = sorted.size();
    const size_t at = std::min(count - 1, size_t(std::floor(double(count) * q)));
    return sorted[at];
}

PerfFigures ProtoPerf::figures_now() const {
    // The callback is optional; without it the reports carry default figures.
    return figures ? figures() : PerfFigures{};
}

Dict ProtoPerf::hitch(double interval_ms, std::string_view phase) const {
    const PerfFigures f = figures_now();
    Dict d;
    d["ms"] = rounded(interval_ms, 1);
    d["phase"] = phase;
    d["ticks_ms"] = json::saturate_int64(clock_->monotonic_ms());
    d["process_ms"] = rounded(f.process_ms, 1);
    d["nav_ms"] = rounded(tick_.last_nav_ms(), 1);
    d["main_ms"] = rounded(main_ms_, 1);
    d["sections"] = shown_laps(prev_sections_);
    d["events"] = shown_laps(prev_events_);
    d["tick"] = shown_laps(prev_tick_);
    d["render_cpu_gpu"] = render_pair(f, 1);
    d["draw_calls"] = f.draw_calls;
    d["objects"] = f.objects;
    d["nodes"] = f.nodes;
    d["tex_mb"] = rounded(f.texture_bytes / (1024.0 * 1024.0), 1);
    return d;
}

Dict ProtoPerf::summary(std::string_view phase) const {
    if (intervals_.empty())
        return {};
    const PerfFigures f = figures_now();
    // Sorted as copies, because the method is const and the samples stay in order of arrival.
    std::vector<double> intervals = intervals_;
    std::sort(intervals.begin(), intervals.end());
    std::vector<double> mains = mains_;
    std::sort(mains.begin(), mains.end());
    const auto over = [&](double limit) {
        // Counts strictly greater values: with 10, 20 and 30, a limit of 20 gives 1.
        return int64_t(intervals.end() - std::upper_bound(intervals.begin(), intervals.end(), limit));
    };
    Dict d;
    d["window_seconds"] = rounded(window_, 2);
    d["samples"] = int64_t(intervals.size());
    d["phase"] = phase;
    d["engine_fps"] = rounded(f.engine_fps, 2);
    d["process_interval_p50_ms"] = rounded(percentile(intervals, 0.5), 2);
    d["process_interval_p95_ms"] = rounded(percentile(intervals, 0.95), 2);
    d["process_interval_p99_ms"] = rounded(percentile(intervals, 0.99), 2);
    d["process_interval_max_ms"] = rounded(intervals.back(), 2);
    d["over_33ms"] = over(OVER_33_MS);
    d["over_100ms"] = over(OVER_100_MS);
    d["main_p50_ms"] = rounded(percentile(mains, 0.5), 2);
    d["main_p95_ms"] = rounded(percentile(mains, 0.95), 2);
    d["main_max_ms"] = rounded(percentile(mains, 1.0), 2);
    d["render_cpu_gpu_ms"] = render_pair(f, 2);
    d["fps_cap"] = f.fps_cap;
    d["engine_static_memory_bytes"] = f.static_memory_bytes;
    d["scope"] = SCOPE;
    return d;
}

PerfFigures ProtoPerf::engine_figures(Tree &tree) {
    PerfFigures f;
    const FrameStats &frame = tree.stats();
    f.process_ms = frame.process_ms;
    f.engine_fps = frame.fps;
    f.nodes = frame.nodes;
    f.fps_cap = tree.platform().frame_cap();
    // The render figures keep their defaults unless the platform is an App with a render backend.
    if (auto *app = dynamic_cast<App *>(&tree.platform()); app && app->render_backend()) {
        const RenderStats &render = app->render_backend()->stats();
        f.render_cpu_ms = render.render_ms;
        f.draw_calls = render.draw_calls;
        f.objects = render.items;
        f.texture_bytes = double(render.texture_bytes);
    }
    return f;
}
