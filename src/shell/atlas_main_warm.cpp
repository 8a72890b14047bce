// The boot warm-up: under the boot cover, every cacheable page and the heaviest windows are built
// once, the sound cues loaded and the defeat panel prepared, so none of them costs a build on its
// first visit. A step machine on frame continuations keeps the waits between steps.

#include "shell/atlas_main.h"

#include "base/log.h"
#include "engine/thread_load.h"
#include "engine/tree.h"
#include "game/saved_state.h"
#include "presentation/boot_cover.h"
#include "presentation/companion_party_view.h"
#include "screens/adventure/adventure_story_map.h"
#include "screens/combat/defeat_panel.h"
#include "screens/skills/skill_element_grid.h"
#include "ui/proto_audio.h"

#include <cmath>
#include <string>

void AtlasMain::_boot_warm(BootCover *cover, std::function<void()> done) {
    _warm_done = std::move(done);
    _warm_cover = NodeRef(cover);
    boot_warm_report = Dict();
    _warm_marks = 0;
    _warm_t0 = services_.clock->monotonic_ms();
    _warm_step_start = _warm_t0;
    if (cover)
        cover->progress = 0.0;

    _warm_steps.clear();
    auto step = [this](std::function<void()> act, int wait) {
        _warm_steps.push_back({std::move(act), wait});
    };
    step(
        [this] {
            if (audio)
                audio->warm_all();
            _warm_mark("audio");
        },
        1);
    // The companions' sheets load on the workers while the cover is up; the party view takes them.
    step(
        [this] {
            if (services_.pack && tree() && !tree()->platform().headless())
                for (const std::string &sheet : CompanionPartyView::boot_sheets(*services_.pack))
                    thread_load::request(thread_load::of(tree()), sheet);
        },
        0);
    // The pictures the boot loader asked the workers for are taken by the modules that draw them.
    step([this] { _warm_mark("textures"); }, 1);
    for (int route : BOOT_WARM_ROUTES) {
        step([this, route] { _navigate(route); }, 2);
        step([this, route] { _warm_mark("page_" + std::to_string(route)); }, 0);
    }
    step([this] { _navigate(ROUTE_BATTLE); }, 1);
    step([this] { _warm_mark("battle"); }, 0);
    step(
        [this] {
            defeat_panel::prebuild(*this);
            _warm_mark("panels");
        },
        0);
    step([this] { boot_warming = true; }, 0);
    for (std::string_view window : BOOT_WARM_WINDOWS) {
        step([this, window] { _warm_window(window); }, 2);
        step([this] { _warm_window_close(); }, 1);
        step([this, window] { _warm_mark("win_" + std::string(window)); }, 0);
    }
    step([this] { boot_warming = false; }, 0);
    step([this] { _warm_finish(); }, 0);
    _run_warm_step(0);
}

void AtlasMain::process(double dt) {
    MainScreen::process(dt);
    _prefetch_skill_grid(dt);
}

// Counted in frame time, so the checks cost nothing queued between frames.
void AtlasMain::_prefetch_skill_grid(double dt) {
    if (_grid_prefetch_done || !std::isfinite(dt))
        return;
    _grid_prefetch_time += dt;
    _grid_prefetch_wait -= dt;
    if (_grid_prefetch_time > GRID_PREFETCH_FOR_S) {
        _grid_prefetch_done = true;
        return;
    }
    if (_grid_prefetch_wait > 0)
        return;
    _grid_prefetch_wait = GRID_PREFETCH_EVERY_S;
    if (_started && _page && _page_index == ROUTE_BATTLE && !overlay() && saved_state() &&
        !saved_state()->empty()) {
        _grid_prefetch_done = true;
        skill_element_grid::warm(*this, *_page);
    }
}

void AtlasMain::_run_warm_step(size_t index) {
    if (index >= _warm_steps.size())
        return;
    // The step may end the warm-up and clear the list.
    std::function<void()> act = _warm_steps[index].act;
    const int wait = _warm_steps[index].wait;
    act();
    if (index + 1 >= _warm_steps.size())
        return;
    if (wait > 0)
        tree()->after_frames(this, wait, [this, index] { _run_warm_step(index + 1); });
    else
        _run_warm_step(index + 1);
}

void AtlasMain::_warm_mark(const std::string &label) {
    const double now = services_.clock->monotonic_ms();
    boot_warm_report[label] = int64_t(std::llround(now - _warm_step_start));
    _warm_step_start = now;
    ++_warm_marks;
    // A cover freed meanwhile only stops the reporting.
    if (BootCover *cover = _warm_cover.as<BootCover>(); cover && !cover->queued_for_freeing())
        cover->progress = double(_warm_marks) / BOOT_WARM_STEPS;
}

void AtlasMain::_warm_finish() {
    // The warm-up windows closed the offline reward shown at start-up.
    if (const SavedState *state = saved_state()) {
        const Value *pending = state->if_contains("offline_pending");
        if (pending && pending->is_object() && !pending->get_object().empty() && !find("OfflineReward"))
            _show_offline();
    }
    const double now = services_.clock->monotonic_ms();
    boot_warm_report["total"] = int64_t(std::llround(now - _warm_t0));
    boot_warm_report["since_start"] = int64_t(std::llround(now));
    boot_warm_report["warm_start"] = int64_t(std::llround(_warm_t0));
    json::Printed printed = json::print(boot_warm_report);
    log_line::info("BOOT_WARM", printed.text);
    std::function<void()> done = std::move(_warm_done);
    _warm_done = nullptr;
    if (done)
        done();
}

void AtlasMain::_warm_window(std::string_view window) {
    if (!saved_state() || saved_state()->empty())
        return;
    open_window(window);
    ++windows_warmed;
}

void AtlasMain::_warm_window_close() {
    if (auto it = host_marks.find(AdventureStoryMap::HOST_MARK); it != host_marks.end()) {
        if (auto *map = it->second.as<AdventureStoryMap>())
            map->leave();
        else if (Node *node = it->second.get())
            node->queue_free();
    }
    // Whatever is still registered afterwards goes too.
    if (auto it = host_marks.find(AdventureStoryMap::HOST_MARK); it != host_marks.end()) {
        if (Node *node = it->second.get(); node && !node->queued_for_freeing())
            node->queue_free();
        host_marks.erase(it);
    }
    _modal_back = nullptr;
    _close_modal();
}
