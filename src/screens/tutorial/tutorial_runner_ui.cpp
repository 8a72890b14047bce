/*
 * Drives one tutorial step by step. _enter sets up a step and shows it; frame then gathers the
 * state of the screen, lets tr::tick decide, and carries out the decision by hiding, redrawing,
 * moving on, rewinding or suspending. run_ holds the running step and is replaced on entering
 * another, while a hook on the target control sets run_.tapped, which is handed to the conditions.
 * A null tutorial_ means nothing is running, and then the button handlers act on the tutorial
 * offer instead.
 */
#include "screens/tutorial/tutorial_runner_ui.h"

#include "engine/containers.h"
#include "engine/input.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "screens/tutorial/tutorial_conditions_ui.h"
#include "screens/tutorial/tutorial_director_ui.h"
#include "screens/tutorial/tutorial_overlay.h"
#include "tutorial/tutorial_state.h"
#include "ui/host_modals.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

namespace tr = tutorial_runner;

namespace tutorial_runner_ui {

Control *find_target(ScreenHost &host, const tutorial_catalog::Step &step) {
    if (step.target.is_null())
        return nullptr;
    return tutorial_conditions_ui::find_visible(host, tutorial_conditions::names(step.target),
                                                step.target_meta);
}

void scroll_into_view(Control &target, const Node &host) {
    // The walk stops at the nearest scroll container; one further out is never moved. A target
    // already fully in view is left alone, so repeated calls do not disturb it.
    for (Node *n = target.parent(); n && n != &host; n = n->parent())
        if (auto *scroll = dynamic_cast<ScrollContainer *>(n)) {
            const Rect2 view = scroll->global_rect(), r = target.global_rect();
            if (r.left() < view.left() || r.top() < view.top() || r.right() > view.right() ||
                r.bottom() > view.bottom())
                scroll->ensure_control_visible(&target);
            return;
        }
}

} // namespace tutorial_runner_ui

TutorialStepRunner::TutorialStepRunner(TutorialDirector &director) : director_(director) {}

std::string TutorialStepRunner::step_id() const {
    return tutorial_ && run_.step.id ? *run_.step.id : std::string();
}

// Without a game no condition holds, so a step is neither skipped nor done on missing data.
bool TutorialStepRunner::_holds(const Value &condition) const {
    const GameState *game = director_.game();
    if (!game)
        return false;
    const tutorial_conditions::Context ctx{&director_,  game->state().view(), &baseline_,
                                           run_.tapped, director_.gates(),    &warned_};
    return tutorial_conditions::holds(condition, ctx);
}

// Keeps a pointer to `t`, so the catalogue entry must outlive the run.
void TutorialStepRunner::begin(const tutorial_catalog::Tutorial &t, int64_t step, bool replay) {
    tutorial_ = &t;
    replay_ = replay;
    quiet_finish_ = false;
    _enter(step);
}

void TutorialStepRunner::end() {
    _let_go();
    tutorial_ = nullptr;
    index_ = -1;
    run_ = {};
    baseline_.clear();
    hidden_ = false;
}

// Also the way out: an index outside the steps finishes the run. The old hook goes first, so a tap
// on the last target can't mark the new step as tapped.
void TutorialStepRunner::_enter(int64_t i) {
    _let_go();
    if (!tutorial_)
        return;
    if (i < 0 || i >= int64_t(tutorial_->steps.size())) {
        director_.finish_run(quiet_finish_);
        return;
    }
    index_ = i;
    const tutorial_catalog::Step &step = tutorial_->steps[size_t(i)];
    run_ = tr::Running{step, tr::shown_kind(step, replay_), false, 0};
    hidden_ = false;
    GameState *game = director_.game();
    // Taken before skip_if is tested, since _holds reads baseline_ and run_ and would otherwise
    // judge by the previous step's values.
    baseline_ = game ? tutorial_conditions::baseline(step.done, game->state().view()) : Dict{};
    if (!replay_)
        if (Dict *record = director_.record())
            tutorial_state::set_active(*record, tutorial_->id, i);
    // Skips in a chain: if skip_if holds for steps 2 and 3 but not 4, entering 2 ends at 4, and
    // neither skipped step is shown or reported to analytics.
    if (!step.skip_if.is_null() && _holds(step.skip_if)) {
        _enter(i + 1);
        return;
    }
    if (!replay_ && game)
        game->analytics().tutorial("step", tutorial_->id, i);
    _show();
}

void TutorialStepRunner::_show() {
    TutorialOverlay *overlay = director_.overlay();
    if (!tutorial_ || !overlay)
        return;
    const tutorial_catalog::Step &step = run_.step;
    const bool last = index_ == int64_t(tutorial_->steps.size()) - 1;
    const tr::Buttons buttons = tr::buttons(run_.kind, last, replay_);
    std::string icon = step.icon;
    if (run_.kind == "banner" && icon.empty())
        icon = tutorial_->icon;
    overlay->show_message(TutorialOverlay::Message{step.title ? *step.title : tutorial_->title,
                                                   ui_kit::tr_text(*overlay, step.text), icon, buttons.next,
                                                   buttons.alt, true});
    hidden_ = false;
    _place();
    if (run_.kind == "banner" && overlay->tree()) {
        // The burst sits on the icon, which has its place once the box is laid out.
        const int64_t at = index_;
        const NodeRef ref(overlay);
        // By the time this runs the step may have changed or the overlay may be gone, so both are
        // checked again.
        overlay->tree()->defer(&director_, [this, at, ref] {
            auto *o = ref.as<TutorialOverlay>();
            if (o && tutorial_ && index_ == at && run_.kind == "banner")
                o->play_fx("burst", o->icon_center(), tr::BURST_PX);
        });
    }
}

Control *TutorialStepRunner::_place() {
    TutorialOverlay *overlay = director_.overlay();
    if (!tutorial_ || !overlay)
        return nullptr;
    ScreenHost &host = director_.host();
    Control *target = tutorial_runner_ui::find_target(host, run_.step);
    Control *window = host.modals().overlay();
    // With a window open, a target outside it is treated like a missing one: the message stays,
    // without a hole, frame or hand.
    if (!target || (window && director_.window_open() && !window->is_ancestor_of(target))) {
        overlay->set_target(std::nullopt, false);
        return nullptr;
    }
    tutorial_runner_ui::scroll_into_view(*target, host);
    Rect2 rect = target->global_rect();
    rect.position -= overlay->global_rect().position;
    const bool acting = run_.kind == "tap" || run_.kind == "action";
    // Tap and action steps dim and block the rest of the screen; an info step does so only with
    // focus, and only acting steps get the hand.
    const bool blocking = acting || (run_.kind == "info" && run_.step.focus);
    overlay->set_target(rect, blocking, acting);
    if (acting)
        _hook(target);
    return target;
}

void TutorialStepRunner::_hook(Control *target) {
    // _place runs again and again from frame, so an unchanged target keeps its connection.
    if (hooked_.get() == target)
        return;
    _let_go();
    hooked_ = NodeRef(target);
    if (auto *button = dynamic_cast<Button *>(target)) {
        hook_ = button->pressed.connect([this] { run_.tapped = true; });
        return;
    }
    hook_ = target->gui_input.connect([this](const InputEvent &e) {
        if (e.kind == InputKind::Pointer && e.phase == PointerPhase::Down && !e.hover)
            run_.tapped = true;
    });
}

void TutorialStepRunner::_let_go() {
    hook_.disconnect();
    hooked_ = NodeRef();
}

void TutorialStepRunner::_go_next(bool ripple) {
    // Both happen before _enter: the ripple needs the old target's rectangle, which the next step
    // replaces, and the swallow window keeps a second quick tap from hitting the next step's
    // target.
    if (TutorialOverlay *overlay = director_.overlay()) {
        if (ripple && overlay->has_target())
            overlay->play_fx("ripple", overlay->target_rect().center(), tr::RIPPLE_PX);
        overlay->swallow(tr::SWALLOW_MS);
    }
    _enter(index_ + 1);
}

void TutorialStepRunner::frame(double dt) {
    if (!tutorial_)
        return;
    ScreenHost &host = director_.host();
    TutorialOverlay *overlay = director_.overlay();
    Control *target = tutorial_runner_ui::find_target(host, run_.step);
    Control *window = host.modals().overlay();
    tr::Frame f;
    f.result_screen = director_.result_screen_up();
    f.window_open = director_.window_open();
    f.banner = director_.encounter_state();
    f.map_open = director_.map_open() && !tutorial_->on_map;
    f.found = target != nullptr;
    f.in_window = target && window && window->is_ancestor_of(target);
    const auto *button = dynamic_cast<const Button *>(target);
    f.disabled = button && button->disabled();
    f.replay = replay_;
    if (run_.kind == "tap" || run_.kind == "action")
        f.done = _holds(run_.step.done);
    f.where = !run_.step.where.is_null() && _holds(run_.step.where);

    const tr::Decision d = tr::tick(*tutorial_, index_, run_, f, dt);
    switch (d.act) {
    case tr::Act::Hide:
        if (overlay)
            overlay->hide();
        hidden_ = true;
        director_.rules().set_quiet(tutorial_director::START_GAP);
        return;
    case tr::Act::Wait:
        if (overlay)
            overlay->hide();
        hidden_ = true;
        return;
    case tr::Act::NextQuiet:
        // Set only around this call, so that finish_run is told of a quiet end if no step is left
        // to show.
        quiet_finish_ = true;
        _enter(index_ + 1);
        quiet_finish_ = false;
        return;
    default:
        break;
    }
    // After hiding, any quiet time left must run out before the message returns; until then the
    // decisions below wait too.
    if (hidden_) {
        if (director_.rules().quiet() > 0)
            return;
        _show();
    }
    switch (d.act) {
    case tr::Act::ToInfo:
        _show();
        return;
    case tr::Act::Next:
        // Refreshes the target first so that the ripple lands where it is now; a vanished target
        // is cleared and gets no ripple.
        _place();
        _go_next(true);
        return;
    case tr::Act::Rewind:
        _enter(d.to);
        return;
    case tr::Act::Suspend:
        director_.suspend_run(false);
        return;
    default:
        _place();
        return;
    }
}

void TutorialStepRunner::next() {
    if (!tutorial_) {
        if (Dict *record = director_.record())
            director_.rules().accept_offer(*record);
        return;
    }
    // Tap and action steps ignore this button: they move on only through the decisions taken in
    // frame.
    if (run_.kind == "info" || run_.kind == "banner")
        _go_next(false);
}

void TutorialStepRunner::later() {
    if (!tutorial_) {
        if (Dict *record = director_.record())
            director_.rules().offer_later(*record, director_.server_now());
        return;
    }
    // Passes true because the player pressed the button; frame passes false when tick decides to
    // suspend.
    director_.suspend_run(true);
}

void TutorialStepRunner::skip() {
    if (!tutorial_) {
        director_.rules().close_offer();
        return;
    }
    director_.skip_run();
}
