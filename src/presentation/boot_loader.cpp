/*
 * Loads the main scene's description while a band fills, then switches to the scene it names.
 * `_start` requests the load, `process` polls it and eases the band toward a target, and `_swap`
 * runs once the description is here and the band has arrived. Failures from loading and from
 * swapping meet in `_fail`, which empties `_packed` so that `process` goes back to loading.
 */
#include "presentation/boot_loader.h"

#include "base/log.h"
#include "engine/platform.h"
#include "engine/resources.h"
#include "engine/thread_load.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "presentation/loading_backdrop.h"
#include "presentation/loading_band.h"
#include "ui/i18n_ui.h"

#include <cmath>

BootLoader::BootLoader(const Clock &clock) : Control("BootLoader"), clock_(clock) {
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    set_mouse_filter(MouseFilter::Stop);
}

std::string BootLoader::scene_of(std::string_view description) {
    json::Parsed doc = json::parse_object(description);
    if (!doc.ok())
        return {};
    return json::text(doc.value.get_object(), "scene");
}

double BootLoader::target_for(bool present, std::optional<float> progress, double last) {
    if (present)
        return SWAP_AT;
    // Half the load gives 0.3 x 0.9 x 0.5 = 0.135, and a full one 0.27; the rest is kept for the
    // moment the scene is in hand.
    if (progress)
        return SWAP_AT * LOAD_SHARE * std::clamp(double(*progress), 0.0, 1.0);
    return last;
}

double BootLoader::step_toward(double shown, double target, double dt) {
    // A frame of 0.04 s allows a step of 0.1 in either direction, and a negative `dt` allows none.
    const double most = BAND_SPEED * std::max(0.0, dt);
    if (target > shown)
        return std::min(target, shown + most);
    return std::max(target, shown - most);
}

void BootLoader::notification(Notice notice) {
    Control::notification(notice);
    if (notice == Notice::Ready)
        _start();
}

void BootLoader::_start() {
    _started_msec = clock_.monotonic_ms();
    // The strings table is parsed on a worker while the game loads, so the language is ready when
    // the game screen sets it up. A headless run parses it there itself.
    if (tree() && !tree()->platform().headless())
        if (I18nUi *language = tree()->service<I18nUi>())
            language->prefetch_table();
    LoadingBackdrop::build(*this, true);
    _band = LoadingBand::build(*this, 0.0, false);
    auto *failure = make_child<Label>("BootFailure", FAILURE_TEXT);
    failure->set_anchors(Sides(0, 0.62f, 1, 0.7f));
    failure->set_offsets(Sides(0));
    failure->set_horizontal_alignment(TextAlign::Center);
    failure->set_vertical_alignment(TextVAlign::Center);
    failure->set_font_size(26);
    failure->set_font_color(FAILURE_COLOR);
    failure->set_outline(5, BLACK);
    failure->set_mouse_filter(MouseFilter::Ignore);
    failure->set_visible(false);
    _failure = failure;
    set_process(true);
    thread_load::Table *loads = thread_load::of(*this);
    // Refused when the scene is in memory already, missing, or the loader will not take it.
    if (!thread_load::request(loads, MAIN_SCENE))
        _load_now();
}

void BootLoader::_load_now() {
    thread_load::Table *loads = thread_load::of(*this);
    _packed = loads ? loads->take(MAIN_SCENE) : Resource();
    if (!_packed || !_packed.data)
        _fail();
}

void BootLoader::_fail() {
    _packed = Resource();
    // Set on every failure, before the early return, so each failed retry waits a full period
    // again while the log line and the label come only once.
    _retry_in = RETRY_SECONDS;
    if (_failed)
        return;
    _failed = true;
    log_line::error("BOOT", "The game could not be loaded: " + std::string(MAIN_SCENE));
    _failure->set_visible(true);
    // Nobody reads a headless screen: the run ends now, failed, for the script that started it.
    if (tree() && tree()->platform().headless())
        tree()->quit(1);
}

void BootLoader::process(double dt) {
    if (_swapping)
        return;
    if (!_packed) {
        std::optional<float> progress;
        // `_failed` is never cleared, so after a first failure loading goes through timed retries
        // and no longer through the status poll.
        if (_failed) {
            // Tried again once a second rather than every frame: the band stands where it is.
            _retry_in -= dt;
            if (_retry_in <= 0)
                _load_now();
        } else {
            float p = -1;
            thread_load::Table *loads = thread_load::of(*this);
            switch (loads ? loads->status(MAIN_SCENE, &p) : LoadStatus::Invalid) {
            case LoadStatus::Loaded:
                _packed = loads->take(MAIN_SCENE);
                if (!_packed || !_packed.data)
                    _fail();
                break;
            case LoadStatus::Failed:
            case LoadStatus::Invalid:
                _load_now();
                break;
            case LoadStatus::InProgress:
                // A negative value means the loader reported no progress, and the band then keeps
                // its last target.
                if (p >= 0)
                    progress = p;
                break;
            }
        }
        _target = target_for(bool(_packed), progress, _target);
    } else {
        _target = SWAP_AT;
    }
    _shown = step_toward(_shown, _target, dt);
    _band->set_value(_shown);
    // The small tolerance lets the swap happen even if rounding leaves the band just short. After
    // a failed swap the band still stands here, so a successful retry swaps in the same frame.
    if (_packed && _shown >= SWAP_AT - 0.001)
        _swap();
}

void BootLoader::_swap() {
    const std::string scene = scene_of(*_packed.data);
    if (scene.empty() || !tree()->has_scene(scene)) {
        _fail();
        return;
    }
    _failure->set_visible(false);
    // Set before the change of scene, so any later frame of this screen returns at once and cannot
    // swap twice.
    _swapping = true;
    tree()->change_scene(scene);
}

Dict BootLoader::debug_state() const {
    Dict d;
    d["loaded"] = bool(_packed);
    d["shown"] = _shown;
    d["swapping"] = _swapping;
    d["elapsed_msec"] = int64_t(std::llround(clock_.monotonic_ms() - _started_msec));
    return d;
}
