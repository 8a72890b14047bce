// The game's life on the phone: the application events (language, focus, pause and resume, close,
// back and the host's deletion) in their fixed order, the resume from the background, the world
// watchdog that repairs a stalled world on its second sighting, and the breadcrumbs a crash report
// reads.

#include "base/log.h"
#include "cloud/analytics_sessions.h"
#include "cloud/cloud_sync.h"
#include "cloud/game_analytics.h"
#include "cloud/plugin.h"
#include "engine/thread_load.h"
#include "engine/timer.h"
#include "engine/tree.h"
#include "engine/utf8.h"
#include "game/game_state.h"
#include "screens/adventure/adventure_story_map.h"
#include "screens/cloud/chat_panel.h"
#include "screens/cloud/play_update_ui.h"
#include "screens/combat/defeat_panel.h"
#include "screens/growth/promotion_ui.h"
#include "screens/trials/morvane_chronicle_player.h"
#include "screens/tutorial/tutorial_director_ui.h"
#include "shell/main_screen.h"
#include "shell/proto_perf_sampler.h"
#include "shop/ad_service.h"
#include "trials/boss_resume.h"
#include "ui/power_saving_overlay.h"
#include "ui/proto_audio.h"
#include "ui/reward_reveal.h"
#include "ui/world_hold.h"

#include <cmath>

namespace {

// The native crash log, when the game's plugin offers one; nothing otherwise.
void crash_log(Tree *tree, const std::string &line) {
    PluginRegistry *plugins = tree ? tree->service<PluginRegistry>() : nullptr;
    CloudPlugin *cloud = plugins ? plugins->get(MORVANE_CLOUD) : nullptr;
    if (cloud && cloud->has_method("crash_log"))
        cloud->call("crash_log", List{Value(line)});
}

// Frees a direct child of the host by name at once; answers whether there was one.
bool free_child(MainScreen &host, std::string_view name) {
    Node *child = host.find_child(name);
    if (!child)
        return false;
    host.remove_child(child).reset();
    return true;
}

} // namespace

bool MainScreen::_advert_showing() const {
    return advert_showing ? advert_showing() : ad_service::showing(*this);
}

void MainScreen::set_host_mark(std::string_view key, Node *node) {
    if (node)
        host_marks[std::string(key)] = NodeRef(node);
    else if (auto it = host_marks.find(key); it != host_marks.end())
        host_marks.erase(it);
}

Node *MainScreen::host_mark(std::string_view key) const {
    auto it = host_marks.find(key);
    Node *node = it == host_marks.end() ? nullptr : it->second.get();
    return node && !node->queued_for_freeing() ? node : nullptr;
}

void MainScreen::_application_event(Notice notice) {
    // 1. A language change drops the toast shown in the old language.
    if (notice == Notice::LanguageChanged && _toast && _toast->is_visible()) {
        _toast_time = 0.0;
        _toast->set_text("");
        _toast->set_visible(false);
    }
    // 2. Focus.
    if (notice == Notice::FocusOut) {
        _window_focused = false;
        _apply_frame_cap();
    } else if (notice == Notice::FocusIn || notice == Notice::AppResumed) {
        _window_focused = true;
        _last_touch_ms = services_.clock ? int64_t(std::llround(services_.clock->monotonic_ms())) : 0;
        _apply_frame_cap();
    }
    // 3. The adventure map may keep the event for its own fight.
    if (auto it = host_marks.find(AdventureStoryMap::HOST_MARK); it != host_marks.end())
        if (auto *map = it->second.as<AdventureStoryMap>(); map && map->handle_notification(notice))
            return;
    // 4. The prebuilt defeat panel goes with the host.
    if (notice == Notice::Predelete)
        defeat_panel::free_cache(*this);
    // On the content message nothing can be played: the back button leaves the game, which has
    // written nothing to save.
    if (notice == Notice::BackRequest && _content_stopped) {
        // A headless run has already ended, failed; that status stands.
        if (!tree()->quit_requested())
            thread_load::quit(*tree());
        return;
    }
    // Before play the creation window (or the quit prompt over it) takes the back button.
    if (notice == Notice::BackRequest && !_started && overlay()) {
        _dismiss_modal();
        return;
    }
    // Analytics end the session at a pause or a close and may start another at the return; the
    // in-app update checks at every return.
    if (analytics_sessions::Sessions *analytics = _cloud ? _cloud->analytics() : nullptr) {
        if (notice == Notice::AppPaused)
            analytics->paused();
        else if (notice == Notice::CloseRequest)
            analytics->closing();
        else if (notice == Notice::AppResumed)
            analytics->resumed();
    }
    // The online session counts the time away.
    if (_cloud && notice == Notice::AppPaused)
        _cloud->app_paused();
    else if (_cloud && notice == Notice::CloseRequest)
        _cloud->app_closing();
    else if (_cloud && notice == Notice::AppResumed)
        _cloud->app_resumed();
    // Chat listeners rest while the app is away and resume from where they stopped; reminders are
    // planned for the time away and cancelled on the return.
    if (_cloud && (notice == Notice::AppPaused || notice == Notice::AppResumed))
        _cloud->social().set_paused(notice == Notice::AppPaused);
    if (notice == Notice::AppResumed)
        play_update_ui::resumed(*this);
    // 5. The rest concerns a game in play.
    if (!game() || !_started || game()->state().empty())
        return;
    const bool advert = _advert_showing();
    // 6. Back from the share sheet or the community link.
    if (notice == Notice::AppResumed || notice == Notice::FocusIn)
        tree()->defer(this, [this] {
            _share_returned();
            _discord_returned();
        });
    switch (notice) {
    case Notice::AppPaused:
        // 7. An advert sends the app to the background: the world keeps its place.
        if (advert) {
            game()->save_game();
            return;
        }
        // 9. Into the background.
        _finish_story_scene("interrupted");
        game()->record_foreground_presence();
        _suspended = true;
        _perf->reset();
        if (audio)
            audio->suspend(true);
        // An open boss attack keeps its closing with the damage so far, in case the app never returns.
        if (_cloud)
            boss_resume::on_pause(*game(), _cloud->social());
        // A pending stage reward waits for "Retry Save": no other save may write over its state.
        if (game()->combat().phase() != FightPhase::RewardPending) {
            const Dict saved = game()->save_game();
            _pause_save_failed = !json::flag(saved, "ok");
            if (_pause_save_failed)
                log_line::error("MORVANE_SAVE", "save on pause failed: " + json::text(saved, "message"));
        }
        return;
    case Notice::AppResumed:
        // 8. and 10.
        if (!advert && _suspended)
            tree()->defer(this, [this] { _resume_from_background(); });
        return;
    case Notice::CloseRequest:
        // 11.
        _close_request();
        return;
    case Notice::BackRequest:
        // 12.
        _handle_back();
        return;
    default:
        return;
    }
}

// Closing the window saves once; a failure is logged and the game quits anyway, since the player
// asked the window to go.
void MainScreen::_close_request() {
    tree()->hold_quit();
    _finish_story_scene("interrupted");
    game()->record_foreground_presence();
    Dict saved = game()->save_game();
    if (!json::flag(saved, "ok"))
        log_line::error("MORVANE_SAVE", "save on close failed: " + json::text(saved, "message"));
    thread_load::quit(*tree());
}

// The back button: the first layer that is up acts. Layers not built yet never match.
void MainScreen::_handle_back() {
    if (power_saving_overlay::active(*this))
        return;
    if (tutorial_director_ui::handle_back(*this))
        return;
    // The ceremony lies over everything: it takes the back as it takes a press.
    if (promotion_ui::PromotionCeremony *layer = promotion_ui::ceremony(*this)) {
        layer->back_request();
        return;
    }
    if (auto *reveal = dynamic_cast<RewardRevealSheet *>(find_child(reward_reveal::NODE_NAME));
        reveal && reveal->is_visible()) {
        reveal->_confirm();
        return;
    }
    if (DefeatPanel *defeat = defeat_panel::panel(*this); defeat && defeat->is_visible()) {
        defeat->dismiss();
        return;
    }
    if (free_child(*this, "IconHelp") || free_child(*this, "HelpLayer") ||
        free_child(*this, "PlayerInfoLayer"))
        return;
    if (overlay()) {
        _dismiss_modal();
        return;
    }
    // A chronicle chapter over the held world asks before it lets the player go.
    if (auto *player = dynamic_cast<ChroniclePlayer *>(find_child(morvane_chronicle_player::NODE));
        player && !player->queued_for_freeing()) {
        player->back_request();
        return;
    }
    if (Node *chat = find_child(chat_panel::PANEL_NAME); chat && !chat->queued_for_freeing()) {
        // The preset question goes first, the panel on the next back.
        if (!chat_panel::close_top(*this))
            chat_panel::close_panel(*this);
        return;
    }
    if (_page_index != ROUTE_BATTLE) {
        _navigate(ROUTE_BATTLE);
        return;
    }
    _show_quit_confirm();
}

// Back in the foreground. A failed pause save is tried again first: reloading over it would bring
// back an older file in place of the progress still in memory.
void MainScreen::_resume_from_background() {
    if (!_suspended || !_started || !game())
        return;
    _suspended = false;
    _tick_accumulator = 0.0;
    if (audio)
        audio->suspend(false);
    if (game()->combat().phase() == FightPhase::RewardPending) {
        _apply_settings();
        _rebuild_page();
        return;
    }
    if (_pause_save_failed) {
        const Dict saved = game()->save_game();
        if (!json::flag(saved, "ok")) {
            _apply_settings();
            _rebuild_page();
            _toast_message(json::text(saved, "message", "Your progress could not be saved."));
            return;
        }
        _pause_save_failed = false;
    }
    // The reload throws the fight away: an open boss attack is taken first and handed back after.
    const boss_resume::OpenFight open = boss_resume::open_result(*game());
    const Dict loaded = game()->load_game();
    if (!json::flag(loaded, "ok")) {
        _apply_settings();
        _rebuild_page();
        _toast_message(RESTORE_FAILED);
        return;
    }
    _apply_settings();
    _rebuild_page();
    game()->begin_stage(std::max<int64_t>(1, json::whole(game()->state(), "selected_stage", 1)));
    boss_resume::deliver(*game(), open);
    _show_offline();
}

void MainScreen::_start_world_watchdog() {
    if (find_child("WorldWatchdog"))
        return;
    auto *watchdog = make_child<Timer>("WorldWatchdog", WATCH_EVERY, false);
    watchdog->set_process_mode(ProcessMode::Always);
    watchdog->timeout.connect([this] { world_watchdog_check(); });
    watchdog->start();
}

std::string MainScreen::world_watchdog_check() {
    if (!game() || !_started || game()->state().empty())
        return "";
    const bool held = world_hold::held(this);
    // While minimised on the desktop the loop still runs: a hidden world must stay suspended.
    const bool foreground = !tree() || tree()->platform().in_foreground();
    struct Cause {
        const char *name;
        bool holding;
    };
    const Cause causes[] = {
        {"process", !is_processing() && !held},
        {"suspend", _suspended && !_advert_showing() && foreground},
        {"paused", game()->combat().paused && !held && !overlay()},
    };
    std::string repaired;
    for (const Cause &cause : causes) {
        if (!cause.holding) {
            _watch_strikes.erase(cause.name);
            continue;
        }
        if (++_watch_strikes[cause.name] < WATCH_STRIKES)
            continue;
        _watch_strikes.erase(cause.name);
        const std::string name = cause.name;
        if (name == "process")
            set_process(true);
        else if (name == "suspend")
            _resume_from_background();
        else
            game()->resume();
        repaired = name;
        world_recoveries.push_back(name);
        const std::string line = "world_stall_recovered:" + name +
                                 " stage=" + std::to_string(game()->combat().stage) +
                                 " phase=" + std::string(text_of(game()->combat().encounter_phase()));
        log_line::info("MORVANE_WATCHDOG", line);
        crash_log(tree(), line);
    }
    return repaired;
}

void MainScreen::_crumb(const std::string &line) {
    if (boot_warming)
        return;
    log_line::info("MORVANE_CRUMB", line);
    crash_log(tree(), truncate_chars(line, CRUMB_CHARS));
    if (services_.files)
        game_analytics::note_screen(*services_.files,
                                    truncate_chars(line, game_analytics::LAST_SCREEN_CHARS));
}
