/*
 * Joins the tutorial rules, which choose what runs, to the step runner and the overlay that shows
 * it on the game screen. Each frame `process` hands the rules a time step, the game state and the
 * player's record; they look at the screen through the director and answer through calls such as
 * `begin` and `ended`, which drive the runner and the overlay. Overlay buttons go to the runner,
 * whose ends come back through `finish_run`, `skip_run` and `suspend_run`. `start_up` has to run
 * once the director is a child of the host. The free functions at the end also cope with a host
 * that has no director.
 */
#include "screens/tutorial/tutorial_director_ui.h"

#include "base/clock.h"
#include "cloud/game_analytics.h"
#include "engine/platform.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "growth/content_unlocks.h"
#include "screens/tutorial/tutorial_conditions_ui.h"
#include "screens/tutorial/tutorial_library_ui.h"
#include "screens/tutorial/tutorial_overlay.h"
#include "tutorial/tutorial_state.h"
#include "ui/encounter_presentation.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <cmath>

namespace {

namespace td = tutorial_director;

// The director keeps the result as a reference for its whole life, so the empty fallback is static
// rather than a temporary.
const tutorial_catalog::Catalog &director_catalog(const ScreenHost &host) {
    static const tutorial_catalog::Catalog none;
    return host.session().db() ? tutorial_catalog::of(*host.session().db()) : none;
}

// A node queued for freeing can still be found among the children, so it is counted as gone here.
// A missing child, or one that is not a canvas item, is not shown either.
bool director_child_shown(const ScreenHost &host, const char *name) {
    const auto *c = dynamic_cast<const CanvasItem *>(host.find_child(name));
    return c && !c->queued_for_freeing() && c->is_visible();
}

constexpr float DIRECTOR_FX_PX = 96, DIRECTOR_SWITCH_W = 120;
constexpr const char *DIRECTOR_RESULT_LAYERS[] = {"RewardReveal", "DefeatPanel", "PromotionCeremony"};

} // namespace

// Members are built in declaration order, and `rules_` takes `catalog_`, so `catalog_` must stay
// declared before it. Both `rules_` and `runner_` receive a director that is still under
// construction.
TutorialDirector::TutorialDirector(ScreenHost &host, const tutorial_catalog::Catalog *catalog)
    : Node(NODE), host_(host), catalog_(catalog ? *catalog : director_catalog(host)), rules_(catalog_, *this),
      runner_(*this) {
    set_process(true);
}

TutorialDirector::~TutorialDirector() {
    if (Node *o = overlay_.get(); o && o->parent())
        o->queue_free();
}

// Can return a director that is already queued for freeing; `ensure` tests for that itself and
// then makes a new one.
TutorialDirector *TutorialDirector::of(const Node *host) {
    return host ? dynamic_cast<TutorialDirector *>(host->find_child(NODE)) : nullptr;
}

TutorialDirector *TutorialDirector::ensure(ScreenHost &host) {
    if (TutorialDirector *made = of(&host); made && !made->queued_for_freeing())
        return made;
    if (!host.session().db())
        return nullptr;
    // A host outside a tree has no platform to ask and counts as headless.
    const bool headless = !host.tree() || host.tree()->platform().headless();
    if (headless && !json::flag(host.meta(), ALLOW_HEADLESS))
        return nullptr;
    // `start_up` comes after the adding, so the overlay lands later than the director in the
    // host's child order.
    auto *made = dynamic_cast<TutorialDirector *>(host.add_child(std::make_unique<TutorialDirector>(host)));
    if (made)
        made->start_up();
    return made;
}

void TutorialDirector::start_up() {
    auto made = std::make_unique<TutorialOverlay>(host_);
    TutorialOverlay *o = made.get();
    host_.add_child(std::move(made));
    overlay_ = NodeRef(o);
    o->next_pressed.connect([this] { runner_.next(); });
    o->skip_pressed.connect([this] { runner_.skip(); });
    o->secondary_pressed.connect([this] { runner_.later(); });
    // Restoring comes last because the rules may resume a tutorial, and by then the overlay is in
    // place with its buttons connected. Without a ready game nothing is restored.
    if (Dict *r = record())
        rules_.restore(*r);
}

void TutorialDirector::notification(Notice notice) {
    if (notice == Notice::Exiting)
        if (Node *o = overlay_.get(); o && !o->queued_for_freeing())
            o->queue_free();
}

TutorialOverlay *TutorialDirector::overlay() const {
    return overlay_.as<TutorialOverlay>();
}

// The one test of readiness: `record`, `save` and `analytics` go through it, so before a session
// has started, or while its state is empty, they give null or do nothing.
GameState *TutorialDirector::game() const {
    GameState *g = host_.session().game();
    return g && host_.session().started() && !g->state().empty() ? g : nullptr;
}

// Points into the game's own record, not at a copy: what the rules write there is what `save`
// later stores.
Dict *TutorialDirector::record() const {
    GameState *g = game();
    return g ? &g->tutorial_record() : nullptr;
}

double TutorialDirector::now() const {
    const Clock *clock = host_.session().services().clock;
    return clock ? clock->monotonic_ms() / 1000.0 : 0.0;
}

// Rounds down to whole seconds, so 100.9 gives 100, and returns 0 without a server clock.
int64_t TutorialDirector::server_now() const {
    const ServerClock *clock = host_.session().services().server_clock;
    return clock ? json::saturate_int64(std::floor(clock->unix())) : 0;
}

const content_unlocks::Gates *TutorialDirector::gates() const {
    return host_.session().db() ? &content_unlocks::gates(*host_.session().db()) : nullptr;
}

List TutorialDirector::pending() const {
    const Dict *r = record();
    return r ? json::list(*r, "queue") : List{};
}

bool TutorialDirector::safe_to_start(std::string_view id) const {
    const tutorial_catalog::Tutorial *t = catalog_.get_def(id);
    return t && td::safe_to_start(*t, *this);
}

void TutorialDirector::process(double dt) {
    // The injected clock drives the gaps, so a test moves them by hand; without one the frame's own
    // time does.
    double step = dt;
    if (host_.session().services().clock) {
        const double ms = host_.session().services().clock->monotonic_ms();
        // `last_ms_` starts at -1, so the first frame steps by 0 instead of by the whole clock
        // reading. After that, 1000 ms followed by 1016 ms gives 0.016 s, and a clock that runs
        // backwards gives 0 rather than a negative step.
        step = last_ms_ < 0 ? 0.0 : std::max(0.0, (ms - last_ms_) / 1000.0);
        last_ms_ = ms;
    }
    GameState *g = game();
    if (!g) {
        // The rules still get their frame without a game, with null for state and record, while
        // the gate poll and the runner stand still.
        rules_.frame(step, now(), server_now(), nullptr, nullptr, *this, gates());
        return;
    }
    // The seen gates keep up at the scan's pace; the record is read after, as the scan reads it.
    gates_poll_ += step;
    if (gates_poll_ >= td::POLL) {
        // Reset to zero instead of reduced by the interval, so one long frame causes a single scan
        // and not a burst of them.
        gates_poll_ = 0;
        if (!td::off(g->tutorial_record()))
            g->tutorial_gates_seen();
    }
    Dict &r = g->tutorial_record();
    rules_.frame(step, now(), server_now(), &g->state().view(), &r, *this, gates(),
                 g->state().replacements());
    // Asked after the rules' frame: a tutorial they began just now gets its first runner frame at
    // once, and one they just ended gets none.
    if (!rules_.active_id().empty())
        runner_.frame(step);
}

// The screen.

int64_t TutorialDirector::page_index() const {
    return host_.routes().page_index();
}

bool TutorialDirector::window_open() const {
    return tutorial_conditions_ui::window_open(host_);
}

std::string TutorialDirector::window_title() const {
    return tutorial_conditions_ui::window_title(host_);
}

std::string TutorialDirector::combat_mode() const {
    return tutorial_conditions_ui::HostTree(host_).combat_mode();
}

bool TutorialDirector::finds(const std::vector<std::string> &names, std::string_view marker,
                             bool uncovered) const {
    return tutorial_conditions_ui::find_visible(host_, names, marker, uncovered) != nullptr;
}

bool TutorialDirector::ready() const {
    return game() != nullptr;
}

bool TutorialDirector::story_playing() const {
    return host_.routes().story_scene_active();
}

// The card counts from the moment it exists, visible or not, unlike the result layers, which must
// be visible.
bool TutorialDirector::icon_help_shown() const {
    const Node *card = host_.find_child("IconHelp");
    return card && !card->queued_for_freeing();
}

bool TutorialDirector::result_screen_up() const {
    for (const char *name : DIRECTOR_RESULT_LAYERS)
        if (director_child_shown(host_, name))
            return true;
    return false;
}

// Takes the first encounter among the host's direct children; the text is empty when there is
// none.
std::string TutorialDirector::encounter_state() const {
    for (int i = 0; i < host_.child_count(); ++i)
        if (const auto *e = dynamic_cast<const EncounterPresentation *>(host_.child(i)))
            return std::string(text_of(e->state));
    return {};
}

bool TutorialDirector::map_open() const {
    return host_.routes().host_mark("sealed_mine_ui") != nullptr;
}

// Starting, stopping and the ends.

bool TutorialDirector::start(std::string_view id) {
    Dict *r = record();
    return r && rules_.start(*r, id);
}

bool TutorialDirector::replay(std::string_view id) {
    Dict *r = record();
    // The id is checked before the window is closed, so an unknown one leaves the screen as it
    // was.
    if (!r || !catalog_.get_def(id))
        return false;
    if (window_open())
        host_.modals()._close_modal();
    return rules_.replay(record(), id, now());
}

void TutorialDirector::stop() {
    rules_.suspend(record(), now());
}

void TutorialDirector::finish_run(bool quietly) {
    rules_.finish(record(), now(), quietly);
}

void TutorialDirector::skip_run() {
    // The step index is read before the rules run, since they may call `ended`, which ends the
    // runner.
    rules_.skip(record(), runner_.index());
}

void TutorialDirector::suspend_run(bool later) {
    rules_.suspend(record(), now(), later);
}

// Back means LATER on an offer and skip on a running tutorial. With no message on screen, or
// neither of the two active, the request is left to the host.
bool TutorialDirector::handle_back() {
    TutorialOverlay *o = overlay();
    if (!o || !o->is_visible() || !o->message_visible())
        return false;
    if (rules_.active_id().empty()) {
        if (rules_.offer_id().empty())
            return false;
        runner_.later();
        return true;
    }
    runner_.skip();
    return true;
}

void TutorialDirector::set_enabled(bool on) {
    if (Dict *r = record())
        rules_.set_enabled(*r, on);
}

// Goes into the rules, which mark the record; the window itself is opened by the overload without
// arguments, the one they call back.
void TutorialDirector::ask_opt_in(Dict &record) {
    rules_.ask_opt_in(record);
}

// What the rules tell the screen.

void TutorialDirector::begin(const tutorial_catalog::Tutorial &t, int64_t step, bool replay) {
    runner_.begin(t, step, replay);
}

void TutorialDirector::ended(bool complete) {
    // The runner is ended even when the overlay is already gone.
    runner_.end();
    TutorialOverlay *o = overlay();
    if (!o)
        return;
    // Read before `hide_all`, so the completion effect plays where the icon stood.
    const Vec2 at = o->icon_center();
    o->hide_all();
    if (complete)
        o->play_fx("complete", at, DIRECTOR_FX_PX);
}

void TutorialDirector::show_offer(const tutorial_catalog::Tutorial &t) {
    TutorialOverlay *o = overlay();
    if (!o)
        return;
    o->show_message(TutorialOverlay::Message{t.title, ui_kit::tr_text(*o, td::OFFER_TEXT), t.icon,
                                             tutorial_runner::SHOW_ME, tutorial_runner::LATER, false});
    // An offer points at no widget, so a target left from an earlier step is cleared.
    o->set_target(std::nullopt, false);
}

void TutorialDirector::hide_offer() {
    // Offer and running steps share one overlay. Hiding it while a tutorial is active would wipe
    // that tutorial's message.
    if (TutorialOverlay *o = overlay(); o && rules_.active_id().empty())
        o->hide_all();
}

void TutorialDirector::ask_opt_in() {
    tutorial_director_ui::open_opt_in(host_);
}

void TutorialDirector::save() {
    if (GameState *g = game())
        g->save_tutorials();
}

void TutorialDirector::analytics(std::string_view event, std::string_view id, int64_t step) {
    if (GameState *g = game())
        g->analytics().tutorial(event, id, step);
}

// The host's entry points.

std::string tutorial_director_ui::active_id(const Node &host) {
    const TutorialDirector *d = TutorialDirector::of(&host);
    return d ? d->active_id() : std::string();
}

bool tutorial_director_ui::handle_back(ScreenHost &host) {
    TutorialDirector *d = TutorialDirector::of(&host);
    return d && d->handle_back();
}

namespace {

// The answer reaches the host's director when there is one, else the record through the game.
void director_answer(ScreenHost &host, bool show) {
    // The back action is itself a SHOW answer, so it is dropped before the window closes and
    // cannot answer a second time.
    host.modals().set_modal_back({});
    if (TutorialDirector *d = TutorialDirector::of(&host))
        d->set_enabled(show);
    else if (GameState *g = host.session().game(); g && !g->state().empty())
        g->set_tutorials_enabled(show);
    host.modals()._close_modal();
    if (!show)
        host.feedback()._toast_message(TutorialDirector::OFF_TOAST);
}

} // namespace

VBoxContainer *tutorial_director_ui::open_opt_in(ScreenHost &host) {
    VBoxContainer *box = host.modals()._modal(TutorialDirector::OPT_IN_TITLE, true);
    if (!box)
        return nullptr;
    box->set_name("TutorialOptIn");
    box->set_meta("window_kit", true);
    const std::string message = ui_kit::tr_text(*box, TutorialDirector::OPT_IN_QUESTION) + "\n" +
                                ui_kit::tr_text(*box, TutorialDirector::OPT_IN_NOTE);
    // The button actions outlive this call, so they hold a pointer to the host and nothing local.
    ScreenHost *h = &host;
    window_kit::confirm(
        host, *box, message, "SHOW", [h] { director_answer(*h, true); }, "SKIP",
        [h] { director_answer(*h, false); }, "TutorialOptInShow", "TutorialOptInSkip",
        std::string(tutorial_library_ui::ICON));
    host.modals().set_modal_back([h] { director_answer(*h, true); });
    return box;
}

void tutorial_director_ui::settings_row(ScreenHost &host, VBoxContainer &box) {
    GameState *game = host.session().game();
    if (!game || game->state().empty())
        return;
    // The record stores the negative: a missing or false `off` shows the switch as ON.
    const bool on = !json::flag(game->tutorial_record(), "off");
    auto *row = box.make_child<HBoxContainer>("Setting_tutorials");
    auto caption = ui_kit::label(host, "Tutorials", ui_kit::FONT_BODY);
    caption->set_h_size_flags(EXPAND_FILL);
    row->add_child(std::move(caption));
    ScreenHost *h = &host;
    auto toggle = std::make_unique<Button>("TutorialSwitch", on ? "ON" : "OFF");
    window_kit::_kit_button(host, *toggle, on);
    toggle->set_custom_minimum_size({DIRECTOR_SWITCH_W, ui_kit::CONTROL});
    // `on` is fixed when the row is built, and a press asks for its opposite: a row showing ON
    // calls `set_enabled(false)`. The switch does not change its own text; the settings window is
    // built again and reads the new value.
    toggle->pressed.connect([h, on] {
        h->feedback().play_ui_cue("click");
        if (TutorialDirector *d = TutorialDirector::of(h))
            d->set_enabled(!on);
        else if (GameState *g = h->session().game())
            g->set_tutorials_enabled(!on);
        // Deferred because building the settings window again replaces the button whose signal is
        // still being handled.
        if (h->tree())
            h->tree()->defer(h, [h] { h->routes()._show_settings(); });
    });
    toggle->set_name("TutorialSwitch");
    row->add_child(std::move(toggle));
}
