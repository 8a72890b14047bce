#pragma once
// The step runner on the game screen: it enters the steps of the running tutorial, shows each in the
// tutorial overlay, finds the widget a step points at, keeps it scrolled into view and highlighted
// as it moves, hooks its press, and answers the overlay's buttons. What a frame decides (hiding,
// going on, the lost-target policy) is the rules' `tutorial_runner::tick`; this side only finds
// what the screen shows and acts on the answer. It belongs to the director (tutorial_director_ui.h)
// and ends tutorials through it.

#include "base/json.h"
#include "base/signal.h"
#include "engine/node.h"
#include "tutorial/tutorial_catalog.h"
#include "tutorial/tutorial_runner.h"

#include <cstdint>
#include <set>
#include <string>

class Control;
class ScreenHost;
class TutorialDirector;

namespace tutorial_runner_ui {

// The step's target: the first visible widget of its names carrying its marker (covered ones
// count); null for a step without one or when none shows.
Control *find_target(ScreenHost &host, const tutorial_catalog::Step &step);
// The nearest scroll area above `target` (looking up to `host`) is scrolled, as little as it takes,
// to show the target whole when it does not already; areas further up are left alone.
void scroll_into_view(Control &target, const Node &host);

} // namespace tutorial_runner_ui

class TutorialStepRunner {
public:
    explicit TutorialStepRunner(TutorialDirector &director);

    // A tutorial begins at `step`.
    void begin(const tutorial_catalog::Tutorial &t, int64_t step, bool replay);
    // The tutorial has ended: the target is let go and nothing of the step is kept.
    void end();
    // One frame of the running step, after the director's own.
    void frame(double dt);

    // The overlay's three buttons while a tutorial runs.
    void next();
    void later();
    void skip();

    bool running() const { return tutorial_ != nullptr; }
    int64_t index() const { return index_; }
    std::string step_id() const;
    const tutorial_runner::Running &step() const { return run_; }
    // The last finish was an auto-closing tip giving way: it plays no effect.
    bool quiet_finish() const { return quiet_finish_; }

private:
    void _enter(int64_t i);
    void _show();
    // Finds and highlights the target, hooking its press; null when it is not found.
    Control *_place();
    void _go_next(bool ripple);
    void _hook(Control *target);
    void _let_go();
    bool _holds(const Value &condition) const;

    TutorialDirector &director_;
    const tutorial_catalog::Tutorial *tutorial_ = nullptr;
    bool replay_ = false;
    int64_t index_ = -1;
    tutorial_runner::Running run_;
    Dict baseline_;
    bool hidden_ = false;
    bool quiet_finish_ = false;
    NodeRef hooked_;
    ScopedConnection hook_;
    mutable std::set<std::string> warned_;
};
