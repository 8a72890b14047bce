#pragma once
// The first scene of the game: the loading backdrop and a band without texts while the main scene
// loads on the loader's workers, the band run from 0 to 0.3, then the swap to the main scene,
// whose boot cover carries the same bar on from 0.3 through the tree's `LoadingHandoff`. The main
// scene is the packaged description `scenes/main.json`, naming the registered scene that builds
// the main screen; one that is missing, does not parse or names no scene is a load failure: the
// screen says so, logs it once and tries again every second (headless, the run ends with status 1).

#include "base/clock.h"
#include "base/json.h"
#include "engine/control.h"
#include "engine/resources.h"

#include <optional>
#include <string>
#include <string_view>

class Label;
class LoadingBand;

class BootLoader : public Control {
public:
    static constexpr std::string_view MAIN_SCENE = "scenes/main.json";
    // The band's value at the swap; it moves at most this fast, and load progress alone takes it
    // at most this share of the way there.
    static constexpr double SWAP_AT = 0.3;
    static constexpr double BAND_SPEED = 2.5;
    static constexpr double LOAD_SHARE = 0.9;
    static constexpr double RETRY_SECONDS = 1.0;
    static constexpr const char *FAILURE_TEXT = "The game could not be loaded.";
    static constexpr Color FAILURE_COLOR = Color::bytes(0xf1, 0xe6, 0xcb);

    explicit BootLoader(const Clock &clock);

    // {loaded, shown, swapping, elapsed_msec}.
    Dict debug_state() const;
    LoadingBand *band() const { return _band; }

    // The registered scene a description names; "" when it does not parse or names none.
    static std::string scene_of(std::string_view description);
    // Where the band heads: the swap value once the scene is here, else its share of the load's
    // progress (the last target when no progress came back).
    static double target_for(bool present, std::optional<float> progress, double last);
    // `shown` moved toward `target` by at most the band's speed over `dt`, never past it.
    static double step_toward(double shown, double target, double dt);

protected:
    void notification(Notice notice) override;
    void process(double dt) override;

private:
    void _start();
    // The blocking load of the fallbacks; a failure is shown.
    void _load_now();
    void _fail();
    void _swap();

    const Clock &clock_;
    LoadingBand *_band = nullptr;
    Label *_failure = nullptr;
    double _shown = 0.0;
    double _target = 0.0;
    Resource _packed;
    bool _swapping = false;
    double _started_msec = 0.0;
    bool _failed = false;
    double _retry_in = 0.0;
};
