/*
 * Builds the developer test panel, a grid of buttons whose actions change the running game, the
 * review file or the screen tour. A press goes from the button, or from press() by caption, into
 * run(), which checks enabled() again, performs the action and, unless it took over the screen,
 * has after() recalculate, save and report. The action list is built once, merging the panel's own
 * entries with the shipped grants by order key. A long hold on the attached label opens the panel,
 * and the QA run is a task that logs its findings.
 */
#include "debug/debug_test_panel.h"

#include "base/clock.h"
#include "base/format.h"
#include "base/log.h"
#include "base/signal.h"
#include "cloud/play_review.h"
#include "debug/host_scene.h"
#include "debug/screen_tour.h"
#include "engine/containers.h"
#include "engine/input.h"
#include "engine/task.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "equipment/best_gear.h"
#include "equipment/equipment_collection.h"
#include "game/game_state.h"
#include "game/server_time.h"
#include "relics/runes.h"
#include "relics/umbral_orb.h"
#include "save/game_saver.h"
#include "screens/equipment/best_gear_prompt.h"
#include "screens/growth/growth_panel.h"
#include "screens/relics/umbral_orb_ui.h"
#include "shell/main_screen.h"
#include "ui/screen_host.h"
#include "ui/window_kit.h"

#include <cmath>
#include <memory>
#include <optional>

namespace debug_test_panel {

namespace dg = debug_grants;

namespace {

// A grant on the host's game; refused without one.
std::function<dg::Done(ScreenHost &)> on_game(std::function<dg::Done(GameState &)> grant) {
    // The game is looked up at each press, not captured, because the action list is built once and
    // kept for the whole run of the program.
    return [grant = std::move(grant)](ScreenHost &host) -> dg::Done {
        GameState *game = host.session().game();
        if (!game)
            return {false, "No game is loaded."};
        return grant(*game);
    };
}

int64_t now_unix(const ScreenHost &host) {
    const Clock *clock = host.session().services().clock;
    return clock ? int64_t(std::floor(clock->unix_ms() / 1000.0)) : 0;
}

// The options go into the tree's tour service before the start, since start() is given only the
// screen. Both checks come before the modal closes, so a refusal leaves the panel up.
dg::Done start_tour(ScreenHost &host, screen_tour::Options options) {
    auto *main = dynamic_cast<MainScreen *>(&host);
    if (!main || !host.tree())
        return {false, "No game screen."};
    host.modals()._close_modal();
    screen_tour::of(*host.tree()).options = std::move(options);
    screen_tour::start(*main);
    return {};
}

// Passes offline_away a moment OFFLINE_SECONDS after the current server second, then closes the
// panel before the offline window takes its place.
dg::Done offline_16m(ScreenHost &host) {
    auto *main = dynamic_cast<MainScreen *>(&host);
    GameState *game = host.session().game();
    if (!main || !game)
        return {false, "No game is loaded."};
    if (!game->development_build())
        return {false, dg::REFUSED};
    const int64_t now = server_time::second(*game);
    dg::offline_away(*game, now + OFFLINE_SECONDS);
    host.modals()._close_modal();
    main->_show_offline();
    return {};
}

// The test flags, honoured only in a development build.
dg::Done flag(ScreenHost &host, bool one_hit) {
    GameState *game = host.session().game();
    if (!game)
        return {false, "No game is loaded."};
    if (!game->development_build())
        return {false, dg::REFUSED};
    // One-hit is a toggle, so a second press turns it off; the save failure is only switched on
    // here, and pressing twice changes nothing more.
    if (one_hit)
        game->set_debug_one_hit(!game->debug_one_hit());
    else
        game->set_debug_fail_next_commit(true);
    return {};
}

dg::Done qa_1030(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game)
        return {false, "No game is loaded."};
    dg::Done done = dg::qa_1030(*game);
    if (done.ok)
        host.set_meta(growth_panel::REQUEST_MARK, dg::QA_GROWTH_REQUEST);
    return done;
}

void qa_say(const std::string &line) {
    log_line::write_line(log_line::Level::Info, std::string(QA_TAG) + " " + line);
}

std::string yes_no(bool value) {
    return value ? "true" : "false";
}

std::string toast_text(ScreenHost &host) {
    return host.feedback().toast() ? host.feedback().toast()->text() : std::string();
}

// Null covers three cases alike: no such node, a node that is not a button, and a button that is
// not visible in the tree.
Button *visible_button(Node &under, const std::string &name) {
    auto *button = dynamic_cast<Button *>(under.find(name));
    return button && button->is_visible_in_tree() ? button : nullptr;
}

int64_t pending_count(const GameState &game) {
    return int64_t(json::list(json::rec(game.state(), umbral_orb::KEY), "pending").size());
}

int64_t ash_and_bell(const GameState &game) {
    const Dict &bag = json::rec(json::rec(game.state(), runes::KEY), "bag");
    return json::whole(bag, "rune_ash") + json::whole(bag, "rune_bell");
}

// The revision is read from the saved state right before the call, so a second equip in the same
// run does not send an old one. A reply without a message is told as "ok" or "failed" by its flag.
std::string equip_blade(GameState &game, const std::string &id) {
    if (id.empty())
        return "Not owned.";
    const int64_t revision = json::whole(json::rec(game.state(), EquipmentCollection::KEY), "revision");
    const Dict r = game.part<EquipmentCollection>().equip_weapon(game, id, revision);
    return json::text(r, "message", json::flag(r, "ok") ? "ok" : "failed");
}

// Reads, edits and writes back the whole config, so fields the edit does not touch keep their
// value; a file that can't be read starts from the defaults.
void review_file(ScreenHost &host, const std::function<void(play_review::Config &)> &edit) {
    FileSystem *files = host.session().services().files;
    if (!files)
        return;
    play_review::Config config =
        play_review::read_config(*files, play_review::CONFIG_FILE).value_or(play_review::Config{});
    edit(config);
    play_review::write_config(*files, play_review::CONFIG_FILE, config);
}

std::string review_line(ScreenHost &host, std::string_view when) {
    play_review::Config config;
    if (FileSystem *files = host.session().services().files)
        config = play_review::read_config(*files, play_review::CONFIG_FILE).value_or(play_review::Config{});
    return fill("review %s deferred='%s' asked='%s'", {when, config.deferred, config.asked_version});
}

// Runs as a task so that windows and the review prompt get time to react between steps. The game
// goes on during each co_await, so counts, buttons and toasts are read afresh after it.
Task qa_1029_run(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game)
        co_return;
    // The best-gear prompt: what the rules suggest and what the HUD shows.
    std::string kinds;
    {
        List suggestions;
        const best_gear::Look &look = best_gear::visual(*game);
        for (const best_gear::GearKind &kind : best_gear::shipped_kinds().kinds) {
            const size_t before = suggestions.size();
            kind.suggest(*game, look, suggestions);
            if (suggestions.size() > before)
                kinds += (kinds.empty() ? "" : ",") + std::string(kind.kind);
        }
    }
    std::string hud;
    if (Node *prompt = host.find(BestGearPrompt::NAME)) {
        std::function<void(Node &)> look_in = [&](Node &n) {
            if (dynamic_cast<Button *>(&n) && n.name().starts_with("BestGear_"))
                hud += (hud.empty() ? "" : ",") + n.name();
            for (int i = 0; i < n.child_count(); ++i)
                look_in(*n.child(i));
        };
        look_in(*prompt);
    }
    qa_say(fill("best_gear suggestions=%s hud=%s", {kinds, hud}));

    umbral_orb::debug_orb_pieces(*game);
    for (const char *word : {"Equip", "Dismantle"}) {
        // The first new piece's window holds both buttons.
        umbral_orb_ui::pending_detail(host, 0);
        co_await wait_seconds(QA_SETTLE_S);
        // Looked up after the wait because the detail window needs time to appear; a null button
        // is logged as found=false and its press is skipped.
        Button *button = visible_button(host, std::string("Umbral") + word);
        game->set_auto_save_enabled(true);
        // Armed just before the press so that the button's own commit is the one to fail. If the
        // refusal puts everything back, the log shows equal counts, such as pending 3->3.
        game->set_debug_fail_next_commit(true);
        const int64_t before = pending_count(*game);
        if (button)
            button->pressed.emit();
        co_await wait_seconds(QA_SETTLE_S);
        qa_say(fill(
            "orb %s found=%s pending %d->%d toast='%s'",
            {std::string(word), yes_no(button != nullptr), before, pending_count(*game), toast_text(host)}));
        // A refused commit would have cleared it; an orb window that never opened leaves it set.
        game->set_debug_fail_next_commit(false);
        host.modals()._close_modal();
    }

    // Runes follow the blade that is worn.
    runes::debug_rune_on_worn_blade(*game);
    const std::string worn = runes::equipped_weapon(*game);
    runes::debug_rune_on_other_blade(*game);
    std::string other;
    // Picks a socketed blade other than the worn one; with several, the last one visited wins, and
    // with none the id stays empty and equip_blade answers "Not owned."
    for (const auto &entry : json::rec(json::rec(game->state(), runes::KEY), "sockets"))
        if (entry.key() != worn)
            other = std::string(entry.key());
    const int64_t bag_before = ash_and_bell(*game);
    const std::string equip = equip_blade(*game, other);
    const Dict &sockets = json::rec(json::rec(game->state(), runes::KEY), "sockets");
    const std::string on_other = sockets.contains(other) ? json::print_sorted(sockets.at(other)).text : "[]";
    qa_say(
        fill("runes %s equip=%s bag(ash+bell) %d->%d sockets_on_%s=%s (worn had rune_bell, %s had rune_ash: "
             "one of them must be back in the bag)",
             {other, equip, bag_before, ash_and_bell(*game), other, on_other, other}));
    if (!worn.empty())
        equip_blade(*game, worn);

    // The review prompt on the first day, then once the day is over.
    const int64_t now = now_unix(host);
    review_file(host, [now](play_review::Config &c) {
        // An hour before now keeps the first day running; with no clock, now is 0 and the clamp
        // stops the time going negative. Clearing the asks and versions makes the config look as
        // if no prompt had been shown yet.
        c.first_seen_unix = std::max<int64_t>(0, now - 3600);
        c.asks = 0;
        c.asked_version.clear();
        c.asked_unix = 0;
        c.deferred.clear();
    });
    if (auto *prompt = host.tree() ? host.tree()->service<play_review::Prompt>() : nullptr)
        prompt->note("rare_spirit");
    co_await wait_seconds(1.0);
    qa_say(review_line(host, "first_day"));
    if (FileSystem *files = host.session().services().files)
        dg::review_day_over(*files, now_unix(host));
    co_await wait_seconds(QA_REVIEW_WAIT_S);
    qa_say(review_line(host, "after_day"));
}

dg::Done qa_1029(ScreenHost &host) {
    if (!host.session().game() || !host.tree())
        return {false, "No game is loaded."};
    host.modals()._close_modal();
    host.tree()->start_task(&host, qa_1029_run(host));
    return {};
}

void run(ScreenHost &host, const Action &action) {
    if (!enabled(host))
        return;
    const dg::Done done = action.run(host);
    if (!done.message.empty())
        host.feedback()._toast_message(done.message);
    // An action marked as closing that succeeds has put up its own screen, so the save and the
    // done note are skipped. One that failed still goes through after().
    if (!action.closes || !done.ok)
        after(host, done);
}

} // namespace

// The tour's simulate_release flag switches the panel off even in a development build.
bool enabled(ScreenHost &host) {
    return host.session().services().development && host.tree() &&
           !screen_tour::of(*host.tree()).simulate_release;
}

// Filled on first use and not changed afterwards, so references and pointers to its entries stay
// valid; open() relies on that.
const std::vector<Action> &actions() {
    static const std::vector<Action> list = [] {
        // The panel's own actions, placed among the grants the records name by the same keys.
        const std::pair<uint16_t, Action> own[] = {
            {150, {"Offline 16m", offline_16m, true}},
            {160, {"Screen tour", [](ScreenHost &h) { return start_tour(h, {}); }, true}},
            {170,
             {"Tour: late",
              [](ScreenHost &h) {
                  return start_tour(h,
                                    {{"huge", "1"}, {"fixture", "1"}, {"both_abbrev", "1"}, {"quiet", "1"}});
              },
              true}},
            {180, {"One-hit", [](ScreenHost &h) { return flag(h, true); }}},
            {220, {"Fail next save", [](ScreenHost &h) { return flag(h, false); }}},
            {230,
             {"Review: day over",
              [](ScreenHost &h) -> dg::Done {
                  if (!h.session().services().files)
                      return {false, "No data folder."};
                  return dg::review_day_over(*h.session().services().files, now_unix(h));
              }}},
            {270, {"QA 1.0.30", qa_1030}},
            {280, {"QA 1.0.29", qa_1029}},
        };
        const std::span<const Placed<DebugGrant>> grants = dg::shipped_grants();
        std::vector<Action> merged;
        size_t g = 0;
        // g lives on between calls, so no grant is added twice, and the grants must come sorted by
        // order because the loop stops at the first one not below the limit. A grant of order 155
        // lands between 150 and 160; one of 160 lands after "Screen tour", as equal orders wait
        // for the next call.
        const auto grants_before = [&](uint16_t order) {
            for (; g < grants.size() && grants[g].order < order; ++g)
                merged.push_back({grants[g].hook.label.data(), on_game(grants[g].hook.run)});
        };
        for (const auto &[order, action] : own) {
            grants_before(order);
            merged.push_back(action);
        }
        grants_before(UINT16_MAX);
        return merged;
    }();
    return list;
}

// True means the caption is known, not that the action succeeded or even ran, since run() returns
// early when the panel is not enabled. The first entry with the caption wins.
bool press(ScreenHost &host, const std::string &caption) {
    for (const Action &action : actions())
        if (caption == action.caption) {
            run(host, action);
            return true;
        }
    return false;
}

void after(ScreenHost &host, const dg::Done &done) {
    GameState *game = host.session().game();
    if (!game)
        return;
    game->recalculate();
    std::string failure = done.ok ? std::string() : done.message;
    {
        // A failed save tells its message; it stays on screen in place of the done note.
        std::string told;
        // Any message sent during persist() counts as a failure and replaces the action's own. The
        // string is declared before the connection and so outlives it, and the end of the block
        // stops the listening before the toast below.
        ScopedConnection listen(game->event().connect([&told](const std::string &m) { told = m; }));
        game->saver().persist();
        if (!told.empty())
            failure = told;
    }
    host.session()._update_hud();
    host.feedback()._toast_message(failure.empty() ? std::string(DONE) : failure);
}

void open(ScreenHost &host) {
    if (!enabled(host))
        return;
    VBoxContainer *box = window_kit::window(host, TITLE, WINDOW);
    if (!box)
        return;
    host.modals().set_modal_back([&host] { host.routes()._show_settings(); });
    auto *grid = box->make_child<GridContainer>(GRID);
    grid->set_columns(2);
    grid->add_theme_constant_override("h_separation", GAP);
    grid->add_theme_constant_override("v_separation", GAP);
    grid->set_h_size_flags(SizeFlags{Place::Fill, true});
    for (const Action &action : actions()) {
        // The handler keeps a pointer into the static list, while the host is captured by
        // reference and has to outlive the button.
        const Action *a = &action;
        auto button = widgets::small_button(
            host.kit(), action.caption, [&host, a] { run(host, *a); }, false, BUTTON_W, BUTTON_H);
        button->set_name(std::string("DebugAction_") + action.caption);
        button->set_auto_translate(AutoTranslate::Off);
        button->set_h_size_flags(SizeFlags{Place::Fill, true});
        grid->add_child(std::move(button));
    }
}

void attach(ScreenHost &host, Label *label) {
    if (!label || !enabled(host))
        return;
    label->set_name(ANCHOR);
    label->set_meta("debug_test_panel", true);
    label->set_mouse_filter(MouseFilter::Stop);
    auto pressed = std::make_shared<std::optional<double>>();
    ScreenHost *h = &host;
    label->gui_input.connect([h, label, pressed](const InputEvent &e) {
        if (e.kind != InputKind::Pointer || e.hover)
            return;
        const Clock *clock = h->session().services().clock;
        const double now = clock ? clock->monotonic_ms() : 0.0;
        if (e.phase == PointerPhase::Down) {
            *pressed = now;
            return;
        }
        if (e.phase != PointerPhase::Up && e.phase != PointerPhase::Cancel)
            return;
        // Taken and cleared before the test, so a cancelled or short hold can't count towards the
        // next release. An Up with no Down before it finds no time and is ignored.
        const std::optional<double> since = *pressed;
        pressed->reset();
        if (e.phase == PointerPhase::Up && since && label->has_point(e.local) && now - *since >= HOLD_MS)
            open(*h);
    });
}

void register_scene(Tree &tree) {
    host_scene::register_playing_scene(tree, "debug_panel", "DebugPanelScene", 2,
                                       [](ScreenHost &host, GameState &) { open(host); });
}

} // namespace debug_test_panel
