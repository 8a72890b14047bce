// The game screen's start-up, shell, routes, back chain and life-cycle notices.

#include "shell/main_screen.h"

#include "base/log.h"
#include "cloud/analytics_sessions.h"
#include "cloud/cloud_sync.h"
#include "cloud/emulated_config.h"
#include "cloud/play_review.h"
#include "cloud/plugin.h"
#include "engine/audio.h"
#include "engine/platform.h"
#include "engine/resources.h"
#include "engine/thread_load.h"
#include "engine/timer.h"
#include "engine/tree.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game/social_word_content.h"
#include "presentation/battle_view.h"
#include "presentation/boot_cover.h"
#include "presentation/catalogue_skill_fx.h"
#include "presentation/legend_skill_view.h"
#include "save/game_saver.h"
#include "screens/cloud/analytics_sessions_ui.h"
#include "screens/cloud/cloud_sync_ui.h"
#include "screens/cloud/leaderboard_ui.h"
#include "screens/cloud/name_picker_ui.h"
#include "screens/cloud/push_prompt_ui.h"
#include "screens/combat/battle_analysis.h"
#include "screens/combat/defeat_panel.h"
#include "screens/shop/ad_service_ui.h"
#include "screens/shop/patch_notes_ui.h"
#include "screens/skills/skill_element_grid.h"
#include "shell/player_top_bar.h"
#include "shell/proto_perf_sampler.h"
#include "shell/shell.h"
#include "shell/toast_pill.h"
#include "shop/offers_store.h"
#include "story/story_passages.h"
#include "ui/ad_gold_hud.h"
#include "ui/encounter_presentation.h"
#include "ui/hud_gauges.h"
#include "ui/mobile_touch_targets.h"
#include "ui/page_parking.h"
#include "ui/proto_audio.h"
#include "ui/screen_content.h"
#include "ui/screen_pass.h"
#include "ui/ui_kit.h"

#include <cmath>
#include <random>
#include <utility>

namespace {

// The navigation row: route and caption.
struct NavEntry {
    int route;
    const char *caption;
};
constexpr NavEntry NAV[] = {{0, "BATTLE"}, {1, "GEAR"}, {2, "SKILLS"},   {5, "HERO"},
                            {6, "ALLIES"}, {7, "SHOP"}, {8, "ADVENTURE"}};

} // namespace

MainScreen::MainScreen(HostServices services)
    : ScreenHost("Main", {this, this, this, this, this, this, &kit_}), services_(std::move(services)) {
    _perf = std::make_unique<ProtoPerf>(proto_perf::SAMPLED_BUILD, services_.clock);
    _perf->figures = [this] { return tree() ? ProtoPerf::engine_figures(*tree()) : PerfFigures{}; };
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    set_mouse_filter(MouseFilter::Ignore);
    set_process_mode(ProcessMode::Always);
    device_ = services_.device;
    // Start-up steps are timed from here, the game screen's making at the process's start.
    if (services_.clock)
        _analytics_boot = std::make_unique<analytics_sessions::BootSteps>(*services_.clock,
                                                                          services_.clock->monotonic_ms());
    _register_screens();
}

MainScreen::~MainScreen() {
    // The controls below listen to the game state: they go while it still lives.
    while (child_count() > 0)
        remove_child(child(-1)).reset();
    links_.clear();
    if (game_)
        game_->saver().wait_for_save();
}

PluginRegistry *MainScreen::ad_plugins() const {
    return tree() ? tree()->service<PluginRegistry>() : nullptr;
}

ad_service::Service *MainScreen::ad_instance(bool make) const {
    return ad_service_ui::service(tree(), make, services().development);
}

Control *MainScreen::overlay() const {
    return static_cast<Control *>(_overlay.get());
}

void MainScreen::notification(Notice notice) {
    Control::notification(notice);
    switch (notice) {
    case Notice::Ready:
        _boot();
        break;
    case Notice::BackRequest:
    case Notice::CloseRequest:
    case Notice::AppPaused:
    case Notice::AppResumed:
    case Notice::FocusIn:
    case Notice::FocusOut:
    case Notice::LanguageChanged:
    case Notice::Predelete:
        _application_event(notice);
        break;
    case Notice::ViewResized:
        if (_safe_area && tree()) {
            const Platform &platform = tree()->platform();
            const double scale = std::max(0.01, platform.stretch_scale());
            const SafeArea area = platform.safe_area();
            _safe_area->set_margins(Sides(float(area.left / scale), float(area.top / scale),
                                          float(area.right / scale), float(area.bottom / scale)));
            _schedule_battle_fit();
        }
        break;
    default:
        break;
    }
}

// Start-up, in the order the rest of the game relies on. The first frame is the boot hold: loading
// a save waits until that frame has been drawn.
void MainScreen::_boot() {
    log_line::info("MORVANE_BOOT", "main_ready");
    _analytics_step("main_ready");
    _theme_setup();
    _build_shell();
    _boot_step("shell");
    _create_audio();
    _boot_step("audio");
    set_process(true);
    if (!_load_content()) {
        _host_additions_once();
        return;
    }
    _start_world_watchdog();
    _boot_step("watchdog");
    _load_story_passages();
    auto encounter = std::make_unique<EncounterPresentation>(services_.pack);
    encounter->set_z_index(22);
    _encounter = add(std::move(encounter));
    // The battle analysis button listens to the game's fights itself.
    add(std::make_unique<BattleAnalysisButton>())->setup(*this);
    _connect_game();
    _boot_step("signals");
    _create_cloud_sync();
    _attach_analytics();
    _set_boot_hold(true);
    // Up from the first frame, so the boot screen's bar carries straight on into the warm-up.
    if (_may_warm())
        _show_boot_cover();
    // The start-up waits here for the boot hold's frame, and on a phone for the online gate.
    _host_additions_once();
    auto go_on = [this] {
        log_line::info("MORVANE_BOOT", "online");
        tree()->after_frames(this, 1, [this] {
            _boot_step("load");
            _load_or_create();
            _boot_step("local_save_ready");
            if (_cloud)
                _cloud->local_ready();
            if (_started && _may_warm()) {
                _boot_step("warm_up");
                _boot_warm(_show_boot_cover(), [this] { _finish_boot(); });
                return;
            }
            if (BootCover *cover = boot_cover())
                // Nothing to warm: the creation window needs the player's touch now, not after the bar.
                cover->dismiss();
            _finish_boot();
        });
    };
    if (_cloud && _cloud->gate_required()) {
        if (BootCover *cover = boot_cover())
            cover->connecting = true;
        links_.emplace_back(_cloud->gate_passed.connect([this, go_on] {
            if (BootCover *cover = boot_cover())
                cover->connecting = false;
            _analytics_step("online");
            go_on();
        }));
        return;
    }
    go_on();
}

void MainScreen::_create_cloud_sync() {
    PluginRegistry *plugins = tree() ? tree()->service<PluginRegistry>() : nullptr;
    // The emulated server filters chat with the packaged word list too; it shares the content's copy.
    std::shared_ptr<const social_rules::WordList> words;
    if (db_)
        words = std::shared_ptr<const social_rules::WordList>(db_, &social_word_content::words(db_.get()));
    cloud_backend::EmulatedFiles emulated{services_.server_store, std::nullopt};
    if (services_.pack)
        emulated.config = services_.pack->read_text(emulated_config::PATH);
    _cloud = services_.clock
                 ? std::make_unique<CloudSync>(cloud_backend::create(
                       plugins, *services_.clock, services_.offline, services_.files, words, emulated))
                 : std::make_unique<CloudSync>(std::make_unique<cloud_backend::Unavailable>());
    // An open settings window follows the account while it shows.
    links_.emplace_back(_cloud->status_changed.connect([this] { sync_guest_note(); }));
    cloud_sync_ui::start(
        *this, *_cloud, game(), services_.server_clock_sync,
        [this] {
            // The new world starts with a new character: the screen starts over at the end of the frame.
            _started = false;
            _close_modal();
            if (tree())
                tree()->change_scene(Shell::SCENE);
        },
        [this] { _on_cloud_restored(); }, [this] { _show_offline(); });
    // The social node's own windows: the first-time name picker and the notice pre-prompt.
    links_.emplace_back(_cloud->social().name_picker_wanted.connect(
        [this](bool first_online) { name_picker_ui::show(*this, _cloud->social(), first_online); }));
    links_.emplace_back(_cloud->social().push_prompt_wanted.connect(
        [this] { push_prompt_ui::show(*this, _cloud->social()); }));
}

// Another save now lies under the game: play starts over from it on the first page.
void MainScreen::_on_cloud_restored() {
    if (!game() || game()->state().empty())
        return;
    _auto_boss_attempt = false;
    _auto_boss_lost.reset();
    _close_modal();
    game()->stop_combat();
    game()->set_defer_saves(false);
    _begin_play();
    game()->begin_stage(std::max<int64_t>(1, json::whole(game()->state(), "selected_stage", 1)));
    _show_offline();
}

void MainScreen::_attach_analytics() {
    if (!_cloud || !game() || !services_.clock)
        return;
    links_.emplace_back(analytics_sessions_ui::attach(*_cloud, *game(), services_.files, *services_.clock,
                                                      _analytics_boot.get()));
    // The stage milestone 25 is a happy moment for the review prompt.
    _cloud->analytics()->happy_moment = [this](std::string_view kind) {
        if (auto *review = tree() ? tree()->service<play_review::Prompt>() : nullptr)
            review->note(kind);
    };
}

void MainScreen::_analytics_step(std::string_view step) {
    if (_analytics_boot)
        _analytics_boot->step(step);
}

void MainScreen::_host_additions_once() {
    if (_host_added)
        return;
    _host_added = true;
    _host_additions();
    _boot_step("host_additions");
}

void MainScreen::_finish_boot() {
    if (BootCover *cover = boot_cover())
        cover->release = true;
    _set_boot_hold(false);
    _boot_step("release");
    _boot_done = true;
    log_line::info("MORVANE_BOOT", "ready");
    _analytics_step("ready");
    // A returning player hears once what the installed version changed, when nothing else asks first.
    if (_started)
        patch_notes_ui::open_when_due(*this);
    // Only over a loaded save: a request waits in place through the character creation.
    if (_started && _developer && _developer->started)
        _developer->started(*this);
}

bool MainScreen::_may_warm() const {
    return tree() && (!tree()->platform().headless() || services_.software_display) &&
           tree()->current_scene() == this;
}

BootCover *MainScreen::boot_cover() const {
    return _boot_cover.as<BootCover>();
}

BootCover *MainScreen::_show_boot_cover() {
    if (BootCover *cover = boot_cover(); cover && !cover->queued_for_freeing())
        return cover;
    auto *cover = make_child<BootCover>();
    _boot_cover = NodeRef(cover);
    if (CloudSync *cloud = _cloud.get()) {
        cover->gate_mode = [cloud] { return cloud->gate_mode(); };
        cover->cloud_status = [cloud] { return cloud->status(); };
    }
    return cover;
}

void MainScreen::_theme_setup() {
    std::unique_ptr<BattleView> view = _create_battle_view();
    view->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    view->set_mouse_filter(MouseFilter::Ignore);
    _battle = static_cast<BattleView *>(add_child(std::move(view)));
    links_.push_back(page_rebuilt.connect([this] {
        if (_battle)
            _battle->note_page_rebuilt();
    }));
    // The scenery is laid out before the first fight.
    BattleSnapshot scenery;
    scenery.fill_viewport = true;
    scenery.environment_only = true;
    _battle->set_snapshot(std::move(scenery));
    _boot_step("theme");
    _boot_step("battle_view");
}

std::unique_ptr<BattleView> MainScreen::_create_battle_view() {
    return std::make_unique<BattleView>();
}

Control *MainScreen::battle_view_control() const {
    return _battle;
}

void MainScreen::_build_shell() {
    links_.push_back(tree()->node_added.connect([this](Node *node) { _on_ui_scroll_added(node); }));
    auto safe = std::make_unique<MarginContainer>("SafeArea");
    safe->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    safe->set_mouse_filter(MouseFilter::Ignore);
    const Platform &platform = tree()->platform();
    const double scale = std::max(0.01, platform.stretch_scale());
    const SafeArea area = platform.safe_area();
    safe->set_margins(Sides(float(area.left / scale), float(area.top / scale), float(area.right / scale),
                            float(area.bottom / scale)));
    _safe_area = static_cast<MarginContainer *>(add_child(std::move(safe)));
    _root_box = _safe_area->make_child<VBoxContainer>("RootColumn");
    _root_box->add_theme_constant_override("separation", 0);
    _root_box->set_mouse_filter(MouseFilter::Ignore);

    PlayerTopBar::Links links;
    links.open_settings = [this] { _show_settings(); };
    links.open_profile = [this] { _show_player_profile(); };
    links.open_ranking = [this] { leaderboard_ui::show(*this, _cloud ? &_cloud->social() : nullptr); };
    links.can_link = [this] { return _cloud && _cloud->can_link(); };
    _top_bar = player_top_bar::build(*this, *_root_box, std::move(links));
    _header_name = _top_bar->name_label();
    _header_level = _top_bar->level_label();
    _header_health = _top_bar->health_gauge();
    _header_xp = _top_bar->xp_bar();
    _header_xp_percentage = _top_bar->xp_caption();
    _gold = _top_bar->gold_label();
    _iron = _top_bar->diamond_label();

    // The battle strip shown above every page but the battle page; a tap goes back to the fight.
    _context_arena = _root_box->make_child<Control>("PersistentBattleContext");
    _context_arena->set_mouse_filter(MouseFilter::Ignore);
    _context_arena->set_custom_minimum_size(
        {0, std::floor(float(platform.view_size().y) * float(BATTLE_STRIP_SHARE))});
    auto *closer = _context_arena->make_child<Button>("ContextArenaCloser");
    closer->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    closer->add_theme_stylebox_override("normal", ui_kit::flat(Color(0, 0, 0, 0), Color(0, 0, 0, 0), 0, 0));
    closer->add_theme_stylebox_override("hover", ui_kit::flat(Color(0, 0, 0, 0), Color(0, 0, 0, 0), 0, 0));
    closer->add_theme_stylebox_override("pressed",
                                        ui_kit::flat(Color(0, 0, 0, 0.15f), Color(0, 0, 0, 0), 0, 0));
    closer->gui_input.connect([this](const InputEvent &e) { _arena_strip_tap(e); });
    _context_arena->set_visible(false);
    _panel_gold_hud = _context_arena->make_child<AdGoldHud>(true);
    _panel_gold_hud->setup(*this);
    // The dim over an expanded catalogue follows the strip as the battle fit sizes it.
    _context_arena->resized.connect([this] { _fit_expansion_dim(); });

    // The skills page's battle chrome, filled by the page rebuild.
    _panel_chrome = _root_box->make_child<VBoxContainer>("PanelBattleChrome");
    _panel_chrome->add_theme_constant_override("separation", 0);
    _panel_chrome->set_mouse_filter(MouseFilter::Ignore);
    _panel_chrome->set_visible(false);

    _page_body = _root_box->make_child<PanelContainer>("PageBody");
    _page_body->set_v_size_flags(EXPAND_FILL);
    _page_body->set_mouse_filter(MouseFilter::Ignore);
    _page_body->add_theme_stylebox_override("panel",
                                            ui_kit::flat(Color(0, 0, 0, 0), Color(0, 0, 0, 0), 0, 0));
    _scroll = _page_body->make_child<ScrollContainer>("PageScroll");
    _scroll->set_mouse_filter(MouseFilter::Pass);
    _page = _scroll->make_child<QuietPage>("Page");
    // The page is at least as tall as its scroll area, so its quiet background reaches the bottom.
    _scroll->resized.connect([this] {
        _page->set_custom_minimum_size({0, _scroll->size().y});
        _schedule_battle_fit();
    });
    _page->set_h_size_flags(EXPAND_FILL);
    _page->set_v_size_flags(EXPAND_FILL);
    _page->set_mouse_filter(MouseFilter::Ignore);

    _nav_row = _root_box->make_child<GridContainer>("NavigationBar");
    _nav_row->set_columns(int(std::size(NAV)));
    _nav_row->add_theme_constant_override("h_separation", 2);
    _nav_row->add_theme_constant_override("v_separation", 2);
    for (const NavEntry &entry : NAV) {
        auto *b = _nav_row->make_child<Button>(std::string("Nav_") + entry.caption, entry.caption);
        b->set_h_size_flags(EXPAND_FILL);
        b->set_custom_minimum_size({0, ui_kit::CONTROL_LG});
        // A finger tall on any screen; the row's width is shared out by `_fit_nav_captions`.
        mobile_touch_targets::fit(*b, {0, mobile_touch_targets::FINGER_PIXELS});
        b->add_theme_font_size_override("font_size", ui_kit::FONT_SMALL);
        b->set_meta("page_id", entry.route);
        const int route = entry.route;
        b->pressed.connect([this, route] { _navigate(route); });
        // HERO's dot says a level is paid for; the allies' and the shop's say something waits there.
        if (route == ROUTE_HERO || route == 6 || route == 7) {
            auto *dot = b->make_child<ColorRect>("NavigationDot", ui_kit::RED);
            dot->set_size({12, 12});
            dot->set_position({6, 6});
            dot->set_mouse_filter(MouseFilter::Ignore);
            dot->set_visible(false);
        }
        _nav.push_back(b);
    }
    _nav_row->set_visible(false);
    // The captions' font may come after the row was first laid out: a row pushed wide fits again.
    // A fit made while the layout runs would be laid out only by the next change: it waits for the
    // end of the frame.
    auto fit_later = [this] {
        if (tree())
            tree()->defer(this, [this] { _fit_nav_captions(); });
    };
    links_.push_back(resized.connect(fit_later));
    links_.push_back(_nav_row->resized.connect(fit_later));
    _top_bar->set_visible(false);

    // Dims the fight above an expanded catalogue; a tap on it folds the catalogue away.
    auto dim = std::make_unique<ColorRect>("ExpandedPanelBattleDim", Color(0, 0, 0, 0.55f));
    dim->set_top_layer(40);
    dim->set_visible(false);
    dim->gui_input.connect([this](const InputEvent &e) { _dim_tap(e); });
    _expansion_dim = static_cast<Control *>(add_child(std::move(dim)));

    auto toast = std::make_unique<ToastPill>();
    _toast = static_cast<Label *>(add_child(std::move(toast)));
    _restore_notification_parent();
    _toast->set_visible(false);
}

void MainScreen::_create_audio() {
    // Variant and pitch draw from the device's randomness, never from the saved game generator.
    std::random_device device;
    const uint64_t seed = (uint64_t(device()) << 32) ^ device();
    audio = make_child<ProtoAudio>(tree()->service<AudioEngine>(), services_.pack, services_.clock,
                                   tree()->platform().headless(), seed, thread_load::of(tree()));
}

const SavedState *MainScreen::saved_state() const {
    return current_game_ ? &current_game_->state() : nullptr;
}

bool MainScreen::_load_content() {
    auto content = std::make_shared<ContentDB>(*services_.pack);
    GameServices gs;
    gs.files = services_.files;
    gs.pack = services_.pack;
    gs.clock = services_.clock;
    gs.server_clock = services_.server_clock;
    gs.development = services_.development;
    gs.save_mode = &save_mode_;
    // Made even over broken content, only to hear what else is wrong with it; it loads nothing.
    auto made = std::make_unique<GameState>(gs, content);
    made->set_auto_save_enabled(content->errors.empty());
    std::vector<std::string> errors = content->errors;
    for (std::string &e : made->content_errors())
        errors.push_back(std::move(e));
    if (!errors.empty()) {
        _stop_for_content(content->errors, made->content_errors());
        return false;
    }
    db_ = content;
    screen_content_ = std::make_unique<const ScreenContent>(ScreenContent::load(*services_.pack));
    if (_battle)
        _battle->take_screen_content(*screen_content_);
    // The skill effects' and legend visuals' sheets load on the workers while the rest of the
    // start-up runs.
    if (!tree()->platform().headless())
        if (ResourceCache *files = tree()->service<ResourceCache>()) {
            const std::optional<skill_fx_document::Effects> &effects = screen_content_->skill_effects;
            std::vector<std::string> sheets =
                CatalogueSkillFx::prefetch_paths(effects ? &*effects : nullptr, *files);
            for (std::string &path : LegendSkillView::prefetch_paths(screen_content_->legend_skills, *files))
                sheets.push_back(std::move(path));
            for (const std::string &path : sheets)
                thread_load::request(thread_load::of(tree()), path);
        }
    _boot_step("content");
    game_ = std::move(made);
    current_game_ = game_.get();
    _chance_texts.bind(game_);
    game()->set_defer_saves(true);
    _boot_step("game");
    return true;
}

// Content that does not load stops the game for good: the reason stays up, nothing is loaded,
// created or written.
void MainScreen::_stop_for_content(const std::vector<std::string> &content,
                                   const std::vector<std::string> &game_errors) {
    _content_stopped = true;
    std::string shown;
    auto add = [&shown](const std::vector<std::string> &list, size_t most) {
        for (size_t i = 0; i < list.size(); ++i) {
            log_line::error("MORVANE_CONTENT", list[i]);
            if (i < most)
                shown += (shown.empty() ? "" : "; ") + list[i];
        }
        if (list.size() > most)
            shown += " …";
    };
    add(content, size_t(CONTENT_STOP_SHOWN));
    add(game_errors, game_errors.size());
    _toast_message(CONTENT_STOP + shown);
    _toast_time = INFINITY;
    // Nobody reads a headless screen: the run ends now, failed, for the script that started it.
    if (tree() && tree()->platform().headless())
        tree()->quit(1);
}

// The passages are read and checked with the content; a broken document stopped the start-up.
void MainScreen::_load_story_passages() {
    const size_t count = db_ ? story_passages::passages(*db_).scenes.size() : 0;
    log_line::info("MORVANE_STORY", std::to_string(count) + " story passages");
}

Sides MainScreen::safe_margins() const {
    return _safe_area ? _safe_area->margins() : Sides();
}

void MainScreen::_connect_game() {
    links_.emplace_back(game()->event().connect([this](const std::string &message) {
        if (_results_running > 0)
            _results_told.push_back(message);
        else
            _toast_message(message);
    }));
    links_.emplace_back(game()->changed().connect([this] { _refresh_timer = HUD_EVERY; }));
    links_.emplace_back(
        game()->combat_event().connect([this](const CombatEvent &event) { _combat_event_timed(event); }));
    // Without a display nobody watches the last blow: results show at once.
    result_beat_enabled = !tree()->platform().headless();
    if (_battle)
        _battle->set_world(game(), db_.get());
}

void MainScreen::_load_or_create() {
    Dict loaded = game()->load_game();
    if (json::flag(loaded, "ok")) {
        log_line::info("MORVANE_BOOT", "save_loaded");
        _analytics_step("save_loaded");
        game()->set_defer_saves(false);
        _begin_play();
        game()->begin_stage(std::max<int64_t>(1, json::whole(game()->state(), "selected_stage", 1)));
        _boot_step("begin_stage");
        _show_offline();
        _boot_step("offline");
        return;
    }
    _show_creation(json::flag(loaded, "corrupt"));
    _boot_step("creation");
    log_line::info("MORVANE_BOOT", "creation_shown");
    _analytics_step("creation_shown");
}

// Purchases paid in the store and not yet delivered (a closed app, a save that failed) arrive now.
void MainScreen::_open_store() {
    PluginRegistry *plugins = tree() ? tree()->service<PluginRegistry>() : nullptr;
    if (!_purchases)
        _purchases = std::make_unique<offers_store::Purchases>(
            *game(), plugins ? plugins->get(MORVANE_CLOUD) : nullptr, _cloud ? _cloud->backend() : nullptr);
    _purchases->deliver_pending();
}

// Play has begun: the shell shows, settings hold, the battle route is built.
void MainScreen::_begin_play() {
    _started = true;
    _top_bar->set_visible(true);
    _nav_row->set_visible(true);
    _apply_settings();
    _boot_step("settings");
    _page_index = -1;
    _navigate(ROUTE_BATTLE);
    _boot_step("first_page");
    _open_store();
}

void MainScreen::_set_boot_hold(bool on) {
    _boot_holding = on;
    _tick_accumulator = 0.0;
    if (audio)
        audio->hold_for_boot(on);
}

// Routes 3 and 4 are folded into 1 and 8.
void MainScreen::_navigate(int index) {
    if (_top_bar)
        _top_bar->set_menu_open(false);
    _finish_story_scene("skipped");
    if (index == 3)
        index = 1;
    else if (index == 4)
        index = 8;
    _crumb("page " + std::to_string(index));
    if (index != _page_index && _page_index >= 0)
        play_ui_cue("ui_tab");
    if (_page_index == ROUTE_BATTLE && index != ROUTE_BATTLE) {
        const Rect2 arena = _combat_reference_arena_rect();
        const float viewport = tree() ? tree()->platform().view_size().y : 0;
        if (arena.size.x > 0 && arena.size.y > 0)
            _context_body_height_fraction = arena.size.y / std::max(1.0f, viewport);
    }
    _page_index = index;
    if (!_started)
        return;
    _scroll->set_scroll_vertical(0);
    _rebuild_page();
}

void MainScreen::refresh_nav_visuals() {
    // The open page's button is shown dimmed; a route shown over the page (the map) is shown
    // pressed instead, since pressing it again must still reach its handler.
    const int shown = _shown_route();
    for (Button *b : _nav) {
        const int route = int(json::whole(b->get_meta("page_id")));
        const bool over_page = shown != _page_index && route == shown;
        b->set_toggle_mode(over_page);
        b->set_pressed_no_signal(over_page);
        b->set_disabled(route == shown && !over_page);
    }
}

void MainScreen::_rebuild_page() {
    ++_hud_find_generation;
    _forget_battle_page();
    // Parked pages of the cache and the children kept across clears stay.
    for (Node *child : _page->children_copy()) {
        if (page_parking::parked(child))
            continue;
        if (!screen_pass::marked(*child, "keep_on_clear"))
            _page->remove_child(child).reset();
        else if (auto *kept = dynamic_cast<Control *>(child))
            // Kept for the page that built it, which shows it again; hidden under every other page.
            kept->set_visible(false);
    }
    const bool battle = _page_index == ROUTE_BATTLE;
    _show_battle_context(_started && !battle);
    if (tree())
        _context_arena->set_custom_minimum_size(
            {0, std::floor(tree()->platform().view_size().y * float(BATTLE_STRIP_SHARE))});
    const bool expanded = _started && !battle && _expanded_panel_route == _page_index;
    _expansion_dim->set_visible(expanded);
    if (Node *closer = _context_arena->find_child("ContextArenaCloser"))
        static_cast<Control *>(closer)->set_visible(!expanded);
    // The quiet background covers the fight behind every page but the battle page: the body's
    // fill reaches its edges, the page paints its backdrop over it.
    if (battle)
        _page_body->add_theme_stylebox_override("panel",
                                                ui_kit::flat(Color(0, 0, 0, 0), Color(0, 0, 0, 0), 0, 0));
    else
        _page_body->add_theme_stylebox_override(
            "panel", ui_kit::flat(*Color::from_hex(QUIET_BACKGROUND), Color(0, 0, 0, 0), 0, 0));
    if (auto *quiet = dynamic_cast<QuietPage *>(_page)) {
        quiet->quiet_background = !battle;
        quiet->backdrop = nullptr;
        quiet->backdrop_tint = Color(0.62f, 0.58f, 0.55f, 1.0f);
        quiet->queue_redraw();
    }
    refresh_nav_visuals();
    const bool restored = _restore_cached_page();
    if (!restored) {
        if (battle)
            _build_battle_page(*_page);
        else
            _build_placeholder(*_page, _page_index);
    }
    // After the page, so a page restored from the cache points the slots at the live chrome.
    if (_started && (_page_index == 2 || _page_index == 5 || _page_index == 7))
        _rebuild_panel_chrome();
    if (_started && _page_index == 2)
        skill_element_grid::build_preset_tabs(*this);
    // After the chrome step, so the restored page takes over the chrome that stays, never one that
    // step has just thrown away.
    if (restored && (_page_index == 2 || _page_index == 5))
        _finish_restored_panel_page();
    _panel_chrome->set_visible(_started && _page_index == 2);
    _signature = _page_signature();
    _update_hud();
    _fit_expansion_dim();
    page_rebuilt.emit();
    _schedule_battle_fit();
}

void MainScreen::_finish_restored_panel_page() {
    if (!_page)
        return;
    _swap_stale_panel_expand();
    if (_page_index == 2)
        skill_element_grid::build(*this, *_page);
    if (_page_index != 5)
        return;
    // Parked timers stood still while their page was away: what they stamp (countdowns, refresh
    // times) is brought up to now once.
    std::vector<Timer *> running;
    std::vector<Node *> open{_page};
    while (!open.empty()) {
        Node *node = open.back();
        open.pop_back();
        if (node != _page && _in_parked_page_child(node))
            continue;
        if (auto *timer = dynamic_cast<Timer *>(node); timer && timer->running())
            running.push_back(timer);
        for (Node *child : node->children())
            open.push_back(child);
    }
    for (Timer *timer : running)
        timer->timeout.emit();
}

// A page that took the chrome's expand control over (the hero page's tab strip) still holds the one
// of its own visit; the chrome's live control takes its place, its size and its index.
void MainScreen::_swap_stale_panel_expand() {
    constexpr std::string_view EXPAND = "ExpandPanelBattle";
    Node *live = _panel_chrome ? _panel_chrome->find_child(EXPAND) : nullptr;
    if (!live || live->queued_for_freeing())
        return;
    std::vector<Node *> roots;
    for (Node *child : _page->children())
        if (!_in_parked_page_child(child))
            roots.push_back(child);
    for (Node *row : _restored_page_rows())
        roots.push_back(row);
    for (Node *root : roots) {
        Node *stale = root->name() == EXPAND ? root : root->find(EXPAND);
        if (!stale || stale == live || stale->queued_for_freeing())
            continue;
        Node *parent = stale->parent();
        const int index = stale->index();
        auto *stale_control = dynamic_cast<Control *>(stale);
        auto *live_control = dynamic_cast<Control *>(live);
        if (stale_control && live_control)
            live_control->set_custom_minimum_size(stale_control->custom_minimum_size());
        std::unique_ptr<Node> gone = parent->remove_child(stale);
        live->reparent(parent, index);
        if (Tree *t = tree())
            t->free_later(std::move(gone));
        return;
    }
}

bool MainScreen::_in_parked_page_child(const Node *node) const {
    for (const Node *n = node; n && n != _page; n = n->parent())
        if (screen_pass::marked(*n, screen_pass::PAGE_CACHED) || screen_pass::marked(*n, "keep_on_clear"))
            return true;
    return false;
}

void MainScreen::_build_placeholder(VBoxContainer &page, int route) {
    if (auto it = page_builders.find(route); it != page_builders.end() && it->second) {
        it->second(*this, page);
        return;
    }
    if (const ScreenEntry *entry = _screens.page(route); entry && entry->build_page && route != ROUTE_BATTLE)
        entry->build_page(*this, page);
}

void MainScreen::_show_battle_context(bool on) {
    _context_arena->set_visible(on);
}

// The tabs share the screen's width: where their captions at the wanted size would push the row past
// it (seven tabs on a 720 wide phone), every caption steps down together until the row fits.
void MainScreen::_fit_nav_captions() {
    if (!_nav_row || _nav.empty() || size().x <= 0 || !tree())
        return;
    const Sides margins = _safe_area ? _safe_area->margins() : Sides();
    const float room = size().x - margins.left - margins.right;
    for (Button *b : _nav)
        if (!b->has_meta("nav_font_wanted"))
            b->set_meta("nav_font_wanted", b->theme_font_size());
    const int wanted = int(json::whole(_nav.front()->get_meta("nav_font_wanted")));
    const double stretch = std::max(0.01, tree()->platform().stretch_scale());
    const int least = std::max(NAV_FONT_LEAST, int(std::ceil(NAV_TEXT_LEAST_PIXELS / stretch)));
    const float finger = float(std::ceil(mobile_touch_targets::FINGER_PIXELS / stretch));
    const float gap = float(_nav_row->theme_constant("h_separation", 0));
    const int tabs = int(_nav.size());
    auto fits_at = [&](int font) {
        for (Button *b : _nav)
            if (b->theme_font_size() != font) {
                b->add_theme_font_size_override("font_size", font);
                b->update_minimum_size();
            }
        return _nav_row->combined_minimum_size().x <= room;
    };
    // One row while every tab is a finger wide and the captions stay readable, else fewer columns.
    for (int columns : {tabs, (tabs + 1) / 2, (tabs + 2) / 3}) {
        _nav_row->set_columns(columns);
        if (columns > 1 && columns * finger + (columns - 1) * gap > room && columns != (tabs + 2) / 3)
            continue;
        bool fitted = false;
        for (int font = std::max(wanted, least); font >= least && !fitted; --font)
            fitted = fits_at(font);
        if (fitted)
            break;
    }
    _nav_row->update_minimum_size();
}
