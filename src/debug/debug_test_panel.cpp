#include "debug/debug_test_panel.h"

#include "base/clock.h"
#include "base/log.h"
#include "base/signal.h"
#include "debug/host_scene.h"
#include "debug/screen_tour.h"
#include "engine/containers.h"
#include "engine/input.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "shell/main_screen.h"
#include "ui/growth_panel.h"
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
    return [grant = std::move(grant)](ScreenHost &host) -> dg::Done {
        GameState *game = host.game();
        if (!game)
            return {false, "No game is loaded."};
        return grant(*game);
    };
}

int64_t now_unix(const ScreenHost &host) {
    const Clock *clock = host.services().clock;
    return clock ? int64_t(std::floor(clock->unix_ms() / 1000.0)) : 0;
}

dg::Done start_tour(ScreenHost &host, screen_tour::Options options) {
    auto *main = dynamic_cast<MainScreen *>(&host);
    if (!main || !host.tree())
        return {false, "No game screen."};
    host._close_modal();
    screen_tour::of(*host.tree()).options = std::move(options);
    screen_tour::start(*main);
    return {};
}

dg::Done offline_16m(ScreenHost &host) {
    auto *main = dynamic_cast<MainScreen *>(&host);
    GameState *game = host.game();
    if (!main || !game)
        return {false, "No game is loaded."};
    if (!game->development_build())
        return {false, dg::REFUSED};
    const ServerClock *clock = game->services().server_clock;
    const int64_t now = clock ? int64_t(std::floor(clock->unix())) : 0;
    game->state()["offline_pending"] = Dict{};
    game->prepare_offline(now + OFFLINE_SECONDS);
    host._close_modal();
    main->_show_offline();
    return {};
}

// The test flags, honoured only in a development build.
dg::Done flag(ScreenHost &host, bool one_hit) {
    GameState *game = host.game();
    if (!game)
        return {false, "No game is loaded."};
    if (!game->development_build())
        return {false, dg::REFUSED};
    if (one_hit)
        game->set_debug_one_hit(!game->debug_one_hit());
    else
        game->set_debug_fail_next_commit(true);
    return {};
}

dg::Done qa_1030(ScreenHost &host) {
    GameState *game = host.game();
    if (!game)
        return {false, "No game is loaded."};
    dg::Done done = dg::qa_1030(*game);
    if (done.ok)
        host.set_meta(growth_panel::REQUEST_MARK, dg::QA_GROWTH_REQUEST);
    return done;
}

void run(ScreenHost &host, const Action &action) {
    if (!enabled(host))
        return;
    const dg::Done done = action.run(host);
    if (!done.message.empty())
        host._toast_message(done.message);
    if (!action.closes || !done.ok)
        after(host, done);
}

} // namespace

bool enabled(ScreenHost &host) {
    return host.services().development && host.tree() && !screen_tour::of(*host.tree()).simulate_release;
}

const std::vector<Action> &actions() {
    static const std::vector<Action> list = {
        {"Lv. +100", on_game([](GameState &g) { return dg::add_level(g, 100); })},
        {"Lv. 3000", on_game([](GameState &g) { return dg::set_level(g, 3000); })},
        {"All stages", on_game(dg::unlock_stages)},
        {"Gold ×", on_game([](GameState &g) { return dg::add_gold(g, dg::GOLD_GRANT); })},
        {"Diamonds", on_game([](GameState &g) { return dg::add_wallet(g, "diamond", dg::DIAMOND_GRANT); })},
        {"Materials", on_game(dg::grant_materials)},
        {"Entries", on_game(dg::refill_entries)},
        {"Promotion", on_game(dg::max_promotion)},
        {"Promotion 0", on_game(dg::reset_promotion)},
        {"All gear", on_game(dg::grant_all_gear)},
        {"Late unlocks", on_game([](GameState &g) { return dg::grant_late_unlocks(g, false); })},
        {"Tree full", on_game([](GameState &g) { return dg::grant_late_unlocks(g, true); })},
        {"All skills", on_game(dg::grant_all_skills)},
        {"Next errand", on_game(dg::next_errand)},
        {"Offline 16m", offline_16m, true},
        {"Screen tour", [](ScreenHost &h) { return start_tour(h, {}); }, true},
        {"Tour: late",
         [](ScreenHost &h) {
             return start_tour(h, {{"huge", "1"}, {"fixture", "1"}, {"both_abbrev", "1"}, {"quiet", "1"}});
         },
         true},
        {"One-hit", [](ScreenHost &h) { return flag(h, true); }},
        {"Wraithkin Lv5", on_game(dg::grant_wraithkin)},
        {"Blade 0 copies", on_game(dg::zero_worn_blade)},
        {"Crypt clock", on_game([](GameState &g) { return dg::crypt_clock(g, true); })},
        {"Fail next save", [](ScreenHost &h) { return flag(h, false); }},
        {"Review: day over",
         [](ScreenHost &h) -> dg::Done {
             if (!h.services().files)
                 return {false, "No data folder."};
             return dg::review_day_over(*h.services().files, now_unix(h));
         }},
        {"Rune on blade 2", on_game(dg::rune_on_other_blade)},
        {"Mantle 0 copies", on_game(dg::mantle_zero)},
        {"Orb pieces", on_game(dg::orb_pieces)},
        {"QA 1.0.30", qa_1030},
    };
    return list;
}

bool press(ScreenHost &host, const std::string &caption) {
    for (const Action &action : actions())
        if (caption == action.caption) {
            run(host, action);
            return true;
        }
    return false;
}

void after(ScreenHost &host, const dg::Done &done) {
    GameState *game = host.game();
    if (!game)
        return;
    game->_recalculate();
    std::string failure = done.ok ? std::string() : done.message;
    {
        // A failed save tells its message; it stays on screen in place of the done note.
        std::string told;
        ScopedConnection listen(game->event().connect([&told](const std::string &m) { told = m; }));
        game->_persist();
        if (!told.empty())
            failure = told;
    }
    host._update_hud();
    host._toast_message(failure.empty() ? std::string(DONE) : failure);
}

void open(ScreenHost &host) {
    if (!enabled(host))
        return;
    VBoxContainer *box = window_kit::window(host, TITLE, WINDOW);
    if (!box)
        return;
    host.set_modal_back([&host] { host._show_settings(); });
    auto *grid = box->make_child<GridContainer>(GRID);
    grid->set_columns(2);
    grid->add_theme_constant_override("h_separation", GAP);
    grid->add_theme_constant_override("v_separation", GAP);
    grid->set_h_size_flags(SizeFlags{Place::Fill, true});
    for (const Action &action : actions()) {
        const Action *a = &action;
        auto button = host._small_button(
            action.caption, [&host, a] { run(host, *a); }, false, BUTTON_W, BUTTON_H);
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
        const Clock *clock = h->services().clock;
        const double now = clock ? clock->monotonic_ms() : 0.0;
        if (e.phase == PointerPhase::Down) {
            *pressed = now;
            return;
        }
        if (e.phase != PointerPhase::Up && e.phase != PointerPhase::Cancel)
            return;
        const std::optional<double> since = *pressed;
        pressed->reset();
        if (e.phase == PointerPhase::Up && since && label->has_point(e.local) && now - *since >= HOLD_MS)
            open(*h);
    });
}

void register_scene(Tree &tree) {
    host_scene::register_scene(tree, "debug_panel", "DebugPanelScene", 2, [](ScreenHost &host) -> Control * {
        host_scene::when_playing(host, [&host](GameState &) { open(host); });
        return nullptr;
    });
}

} // namespace debug_test_panel
