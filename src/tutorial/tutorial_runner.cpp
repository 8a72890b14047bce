/*
 * Decides frame by frame what a running tutorial step does, from findings handed in as `Frame`.
 * The checks in `tick` are ordered and the first that applies wins: covered, tip without its
 * target, disabled button, condition done, target lost. `Running` is the only state kept between
 * frames: `tick` adds up the lost seconds there and reads the step's own copy, so a step turned
 * into a message stays one.
 */
#include "tutorial/tutorial_runner.h"

namespace tutorial_runner {

namespace {

bool runner_banner_busy(const std::string &banner) {
    return banner == "boss_warning" || banner == "victory" || banner == "clear_result" || banner == "defeat";
}

bool runner_has_target(const tutorial_catalog::Step &step) {
    return !step.target.is_null();
}

} // namespace

std::string shown_kind(const tutorial_catalog::Step &step, bool replay) {
    if (replay && (step.kind == "action" || step.spend))
        return "info";
    return step.kind;
}

Buttons buttons(std::string_view kind, bool last_step, bool replay) {
    if (kind == "info")
        return {last_step ? GOT_IT : NEXT, ""};
    if (kind == "banner")
        return {SHOW_ME, replay ? "" : LATER};
    return {};
}

// Changes the kind in both places and the text, nothing else. The target and `where` stay, so
// later frames still judge by them whether a window covers the message.
void to_info(Running &r) {
    r.step.kind = "info";
    r.step.text = r.step.fallback.empty() ? std::string(tutorial_catalog::DEFAULT_FALLBACK) : r.step.fallback;
    r.kind = "info";
}

Decision tick(const tutorial_catalog::Tutorial &t, int64_t index, Running &r, const Frame &f, double dt) {
    const tutorial_catalog::Step &step = r.step;
    const bool targeted = runner_has_target(step);
    const bool fallback = !step.where.is_null();
    // Covered by a window: the target untapped, and either lost where it has no way round it, or found
    // outside the window.
    const bool covered =
        targeted && f.window_open && !r.tapped &&
        ((!f.found && ((step.auto_close && !f.replay) || !fallback)) || (f.found && !f.in_window));
    // Returns before `lost` is touched, so time spent covered neither counts towards a loss nor
    // clears one.
    if (f.result_screen || covered || runner_banner_busy(f.banner))
        return {Act::Hide};
    const bool tip = r.kind == "info" && step.auto_close && targeted && !f.replay;
    if (tip && (f.map_open || !f.found)) {
        // With frames of 0.25 s the first three wait and the fourth reaches 1.0 and gives way.
        r.lost += dt;
        if (r.lost >= LOST_REWIND)
            return {Act::NextQuiet};
        return {Act::Wait};
    }
    if (r.kind == "action" && f.found && f.disabled && !step.fallback_wait) {
        to_info(r);
        return {Act::ToInfo};
    }
    const bool acting = r.kind == "tap" || r.kind == "action";
    if (acting && f.done)
        return {Act::Next};
    // The ways out are tried in order: the message after 1 s if `where` holds, a rewind after 1 s,
    // suspension after 25 s. Only steps before `index` are searched, so a `rewind` id not found
    // there falls through to the suspension.
    if (acting && targeted && !f.found) {
        r.lost += dt;
        if (fallback && r.lost >= LOST_REWIND && f.where) {
            to_info(r);
            return {Act::ToInfo};
        }
        if (step.rewind && r.lost >= LOST_REWIND)
            for (int64_t k = 0; k < index; ++k)
                if (t.steps[size_t(k)].id == step.rewind)
                    return {Act::Rewind, k};
        if (r.lost >= LOST_SUSPEND)
            return {Act::Suspend};
        return {Act::Show};
    }
    // One frame with the target found clears the count, so the limits measure an unbroken loss:
    // 0.9 s lost, found once, and it starts again from 0.
    r.lost = 0;
    return {Act::Show};
}

} // namespace tutorial_runner
