#pragma once
// The game screen: it starts the game (content, the player's game state, load or create), holds the
// shell (top bar, the page of the current route, the battle strip, the navigation row), the one
// modal window, the toast pill and the per-frame handler that ticks the game. Screens receive it as
// their `ScreenHost` (ui/screen_host.h) and act through the parts of it they need (the host's
// interfaces, ui/host_*.h, which it implements); what it keeps is its own (the tests reach it
// through their screen probe).
//
// The host owns the content database and the game state it makes at start-up; the file systems,
// clocks and interface services come from the `Shell` that made it and outlive it.

#include "base/clock.h"
#include "base/files.h"
#include "base/json.h"
#include "base/signal.h"
#include "combat/acc_dodge_pct.h"
#include "combat/battle_snapshot.h"
#include "combat/combat_events.h"
#include "combat/dungeon_run.h"
#include "combat/enemy.h"
#include "engine/containers.h"
#include "engine/control.h"
#include "engine/input.h"
#include "engine/style_box.h"
#include "engine/widgets.h"
#include "game/save_mode.h"
#include "shell/developer_hooks.h"
#include "shop/ad_service.h"
#include "trials/auto_boss.h"
#include "ui/host_battle.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/screen_registry.h"
#include "ui/world_hold.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class AdGoldHud;
class CloudSync;
namespace analytics_sessions {
class BootSteps;
}
class EncounterGauges;
class FocusGauge;
class ProtoAudio;
struct AudioSettings;
class BattleView;
class BootCover;
class ContentDB;
class Device;
class EncounterPresentation;
class GameState;
class LiquidResourceRow;
class PlayerTopBar;
struct ResultSheet;
class ProtoPerf;
class TextField;
namespace screen_tour {
struct HostAccess;
}

class MainScreen : public ScreenHost,
                   public HostSession,
                   public HostRoutes,
                   public HostModals,
                   public HostFeedback,
                   public HostBattle,
                   public ad_service::Host,
                   public WorldHoldTable {
public:
    // The simulation step the per-frame handler waits for, less the slack that keeps a 30 Hz tick
    // from missing a frame.
    static constexpr double SIM_STEP = 1.0 / 30.0;
    static constexpr double FRAME_SLACK = 0.004;
    static constexpr double TOAST_SECONDS = 2.2;
    static constexpr double HUD_EVERY = 0.15;
    static constexpr double PRESENCE_EVERY = 5.0;
    static constexpr double BATTLE_STRIP_SHARE = 0.34;
    // The hero page, where levels and training are bought.
    static constexpr int ROUTE_HERO = 5;
    static constexpr const char *CONTENT_STOP = "Content could not be loaded: ";
    static constexpr int CONTENT_STOP_SHOWN = 5;
    static constexpr const char *QUIET_BACKGROUND = "3e3229";

    explicit MainScreen(HostServices services);
    ~MainScreen() override;

    // The game, its content and the device.
    GameState *game() const override { return current_game_; }
    std::weak_ptr<GameState> game_handle() const override { return game_; }
    const SavedState *saved_state() const override;
    const ContentDB *db() const override { return db_.get(); }
    const ScreenContent *screen_content() const override { return screen_content_.get(); }
    // The content database, shared with the games made from it.
    const std::shared_ptr<const ContentDB> &content() const { return db_; }
    Device *device() const override { return device_; }
    // The start-up's steps in the order they ran.
    const std::vector<std::string> &boot_steps() const { return _boot_steps; }
    void set_modal_back(std::function<void()> back) override { _modal_back = std::move(back); }

    bool started() const override { return _started; }
    bool content_stopped() const { return _content_stopped; }
    bool boot_holding() const { return _boot_holding; }
    // The start-up warms its pages.
    bool warming_pages() const { return boot_warming; }
    int page_index() const override { return _page_index; }
    Control *overlay() const override;
    // The open window's parts; null while no window is open.
    VBoxContainer *modal_box() const override { return _modal_box; }
    PanelContainer *modal_panel() const override { return _modal_panel; }
    ScrollContainer *modal_scroll() const override { return _modal_scroll; }
    Label *modal_title_text() const override { return _modal_title_text; }
    Button *modal_close() const override { return _modal_close; }
    HBoxContainer *modal_header() const override { return _modal_header; }
    VBoxContainer *modal_column() const override { return _modal_column; }
    // Where the panel sits on the screen: its margins place it, centred in what they leave.
    MarginContainer *modal_frame() const override { return _modal_frame; }
    // The open window is dressed as a full system screen.
    bool system_screen() const override;
    const std::string &overlay_title() const { return _overlay_title; }
    BattleView *battle_view() const override { return _battle; }
    Control *battle_view_control() const override;
    // The sound node, for screens that route a fight of their own (none before start-up).
    ProtoAudio *audio_mixer() const override { return audio; }
    std::string music_context() const override { return audio_context; }
    void set_music_context(std::string key) override;
    // The battle page's arena and the strip over the other routes' pages.
    Control *battle_space() const override { return _battle_space; }
    Control *context_arena() const override { return _context_arena; }
    Label *toast() const override { return _toast; }
    double toast_time() const { return _toast_time; }
    // The toast goes at once, as when its time runs out (a notice it would cover takes its place).
    void hide_toast() override {
        _toast_time = 0.0;
        if (_toast)
            _toast->set_visible(false);
    }
    int ticks() const { return _ticks; }
    EncounterPresentation *encounter_presentation() const { return _encounter; }
    double context_body_height_fraction() const { return _context_body_height_fraction; }
    const HostServices &services() const override { return services_; }
    // The developer tools of this run (the shell's, which outlive the screen); null: none.
    void set_developer_hooks(const DeveloperHooks *hooks) { _developer = hooks; }
    // The boot cover while it is up.
    BootCover *boot_cover() const;

    // Windows: one at a time. `_modal` closes the open one and answers the content box.
    VBoxContainer *_modal(const std::string &title, bool compact = false) override;
    void _close_modal() override;
    void _dismiss_modal();
    // The open window over the whole screen with the larger close button and a page bar.
    void make_system_screen() override;
    // The open window's panel fixed at `height`; its body takes what the header and footers leave.
    void _fix_modal_height(float height) override;
    virtual void _show_creation(bool corrupt);
    virtual void _start_new(std::string_view gender, std::string_view class_id, std::string_view nickname);
    void _show_settings() override;
    // The open settings window's guest-save reminder shows exactly while the account can still be
    // linked.
    void sync_guest_note();
    // The cloud sync node made at start-up (none before it, or when the content stopped it).
    CloudSync *cloud_sync() const { return _cloud.get(); }
    offers_store::Purchases *purchases() const override { return _purchases.get(); }
    // Window reuse for feature windows (ScreenHost): this screen keeps no windows, so it always
    // builds, and a marked window closes as any other.
    void _show_offline();
    void _on_cloud_restored();
    // `stay_with` reopens what the prompt covered when the player stays (the creation window).
    void _show_quit_confirm(std::function<void()> stay_with = {});
    // The 14 languages by their own names; a choice applies and saves it, then shows the settings.
    void _show_language_list();
    void _quit_after_save();

    // Feedback.
    void _toast_message(const std::string &message) override;
    // The advert service of this screen's tree (src/screens/shop/ad_service_ui.h).
    PluginRegistry *ad_plugins() const override;
    ad_service::Service *ad_instance(bool make) const override;
    void _toast_answer(const std::string &message) override;
    Dict _run_shown(const std::function<Dict()> &action, ResultShown shown) override;
    // A screen that holds the world counts the toast down in place of the stopped loop.
    void count_toast_down(double dt) override {
        if (_toast_time <= 0.0)
            return;
        _toast_time = std::max(0.0, _toast_time - dt);
        if (_toast_time <= 0.0 && _toast)
            _toast->set_visible(false);
    }
    // Runs a player action: a failure is toasted with the "error" cue, a success plays the cue. An
    // action without a result (empty function) counts as a success.
    void _perform(const std::function<Dict()> &action, std::string_view success_cue = "",
                  bool rebuild_page = true) override;
    // The same, for a window that shows a success itself (`shown` other than `Toast`): the
    // operation's own message is kept off the toast, a refusal and other news still reach it.
    void _perform(const std::function<Dict()> &action, ResultShown shown, std::string_view success_cue = "",
                  bool rebuild_page = true);
    void play_ui_cue(std::string_view cue) override;

    // Routes and pages.
    void _navigate(int index) override;
    // The live slot assignment for a skill: the skills page with its slots lit; the next slot
    // tapped takes it (shell/hero_services.cpp).
    void _show_skill_slots(std::string_view id) override;
    // A navigation or window breadcrumb, kept out of the logs while the warm-up runs: the crash log
    // gets its first `CRUMB_CHARS` characters, the last-screen file its first 40.
    void _crumb(const std::string &line);
    static constexpr size_t CRUMB_CHARS = 80;
    virtual void _rebuild_page();
    void _update_hud() override;
    void _update_hud_audio();
    // The back button: the first matching layer acts.
    void _handle_back();
    // The settings change of one key through a path transaction, then the settings applied.
    bool _change_setting(const std::string &key, Value value);
    void _apply_settings();
    // The sound settings of the saved `settings` (the defaults for what is missing).
    AudioSettings _audio_settings() const;
    void _apply_frame_cap() override;
    void _cover_battle_redraw();
    void _set_boot_hold(bool on);
    // The navigation captions at the largest size, from their wanted one down to `NAV_FONT_LEAST`
    // (and never under `NAV_TEXT_LEAST_PIXELS` on the screen), at which the row fits the screen's
    // width; where seven finger-wide tabs or their captions cannot fit one row, the tabs take
    // two or three rows.
    void _fit_nav_captions();
    static constexpr int NAV_FONT_LEAST = 14;
    static constexpr float NAV_TEXT_LEAST_PIXELS = 12;
    // The frame rate the settings and the screen ask for now.
    int wanted_frame_rate() const;

    // Life on the phone: background and resume, and the watchdog that repairs a stalled world.
    static constexpr double WATCH_EVERY = 2.0;
    static constexpr int WATCH_STRIKES = 2;
    static constexpr const char *RESTORE_FAILED =
        "Saved data could not be restored. Your current session is still available.";
    // The cause this check repaired ("" when none); the watchdog's timer calls it every 2 s.
    std::string world_watchdog_check();
    void _resume_from_background();
    // Sharing the game and the community link (src/shell/community_links.cpp): the share sheet of
    // the plugin, or the store link copied where there is none; a successful share or an opened
    // invite, while its reward is open, notes the time, and a return to the foreground at least
    // `SHARE_AWAY_MS` later pays the reward and shows it. An earlier return ends the note unpaid.
    static constexpr double SHARE_AWAY_MS = 4000.0;
    static constexpr const char *LINK_COPIED = "Store link copied. Paste it to share.";
    void _share_game_link() override;
    void _open_discord() override;
    void _share_returned();
    void _discord_returned();
    // The settings' SHARE and DISCORD buttons, the latter with a red dot while its reward is open.
    void _community_rows(VBoxContainer &box);
    bool suspended() const override { return _suspended; }
    bool window_focused() const { return _window_focused; }
    int64_t last_touch_ms() const { return _last_touch_ms; }
    bool _advert_showing() const;

    Signal<> page_rebuilt;
    // Builders that stand in for a route's own page (developer scenes and tests).
    void set_page_builder(int route, std::function<void(MainScreen &, VBoxContainer &)> build) {
        page_builders[route] = std::move(build);
    }
    void clear_page_builders() { page_builders.clear(); }

    // A forced snapshot: the battle view gets a new one on the next frame (normal-attack events,
    // the battle fit, a released world hold).
    void request_snapshot() override { _snapshot_timer = 1.0; }
    // The game the hit and dodge chance texts answer for: this screen's own, never a preview's or a
    // trial's.
    const acc_dodge_pct::Binding &chance_texts() const { return _chance_texts; }

    int expanded_panel_route() const override { return _expanded_panel_route; }
    bool story_scene_active() const override { return !_story_active.empty(); }
    bool tutorial_running() const override;

    // The frame loop's steps owned by the battle page, the HUD and the router (least forms until
    // those arrive in their files).
    void _expansion_dim_tap_guard();
    void first_use_hint();
    void _auto_boss_tick(double delta);
    void _sync_auto_gear(double delta) override;
    void _sync_bars_fast();
    // The story scenes (src/shell/story_scene.cpp). `_start_story_scene` reserves the scene and shows
    // it; false when one plays already, the scene has no passage or the reservation was not saved.
    bool _start_story_scene(std::string_view id, const Dict &action);
    // Shows a passage as a playing scene without reserving it (the developer scene's way in).
    bool _present_story_scene(std::string_view id);
    // Ends the playing scene as "completed", "skipped" or "interrupted"; nothing without one.
    void _finish_story_scene(std::string_view disposition = "skipped");
    // Where a boss's and a region's lines would go; they show nothing.
    void _flavor_toast(std::string_view /*message*/) {}
    void _story_taunt(std::string_view boss_id);
    // Whether the node or a node above it, below the page container, is parked or kept across
    // clears: not part of the live page.
    bool _in_parked_page_child(const Node *node) const;
    // The page signature of the page as it should be built now.
    std::string _page_signature() const;
    // A control found by name under `where` and kept by `key`; a miss is not searched again for
    // 250 ms.
    Control *_hud_search(Node *where, std::string_view name, const std::string &key);

    // The combat-event router and the overlay order kept every frame.
    void _combat_event_timed(const CombatEvent &event);
    virtual void _combat_event(const CombatEvent &event);
    void _combat_event_before(const CombatEvent &event);
    void _combat_event_after(const CombatEvent &event);
    void _flush_deferred_results();
    void enforce_overlay_order();
    // While the world is held the keeper runs the overlay order in place of the stopped loop.
    bool offers_overlay_order() const override { return true; }
    void keep_overlay_order() override { enforce_overlay_order(); }
    // Overlay layers: direct children drawn from this z index up stay last, in z order.
    static constexpr int OVERLAY_Z = 90;
    // Result screens wait for the last blow to be seen: this long after a win or a loss, then until
    // no window is open. Without a display they are shown at once.
    static constexpr double RESULT_BEAT_WIN = 1.7;
    static constexpr double RESULT_BEAT_LOSS = 0.6;
    static constexpr int TELEGRAPH_VIBRATION_MS = 60;
    void _after_battle_beat(bool won, std::function<void()> show) override;
    void _defer_result(std::function<void()> show);
    void close_chat_for_result() override;
    Sides safe_margins() const override;
    // This screen opens every window in the same order.
    void set_modal_floor(int z) override { (void)z; }
    void set_host_mark(std::string_view key, Node *node) override;
    void refresh_nav_visuals() override;
    Node *host_mark(std::string_view key) const override;
    int deferred_result_count() const { return int(_deferred_results.size()); }
    // Overlay moves made by `enforce_overlay_order` so far.
    int overlay_moves() const { return _overlay_moves; }
    // The boss result screen for one result record.
    virtual void _show_boss_result(const Dict &record);
    // Offers the doubled reward of `paid` on a result sheet when a double is available.
    // Its tap closes the sheet (or runs `after` when the sheet is gone), then plays the advert.
    void _attach_x2(ResultSheet &sheet, std::string_view kind, const Dict &paid,
                    std::function<void()> after = {});
    Node *defeat_panel_kept() const override { return _defeat_panel_cache.get(); }
    bool boss_result_pending() const override { return !_boss_result_pending.empty(); }
    std::unique_ptr<Node> take_defeat_panel() override { return std::move(_defeat_panel_cache); }
    void keep_defeat_panel(std::unique_ptr<Node> panel) override { _defeat_panel_cache = std::move(panel); }
    // Emptied, the page is rebuilt at the next signature check.
    void clear_page_signature() override { _signature.clear(); }
    // The character page on one of its tabs (0 "Enhance", 2 "Promotion").
    void _open_character_section(int section) override;
    // "Attribute Info": the element matchups, with BACK.
    void _show_attribute_info() override;
    // One line of a story passage in a window box: the speaker, then the text.
    void _add_passage_text(Control &box, const std::string &speaker, const std::string &text);
    // The body change window for "female" or "male"; `after` runs on confirm and on cancel.
    void _change_gender(const std::string &id, std::function<void()> after = {}) override;
    // A stage (re)started: the story scene its boundary opens, if any.
    void _story_boundary(const StageBoundaryEvent &event);
    void _dungeon_result(const DungeonResultEvent &result);

    // Where the fight shows, in the battle view's units (empty: nowhere).
    Rect2 _combat_arena_rect() const;
    Rect2 _combat_reference_arena_rect() const;
    Rect2 _combat_boss_hud_rect() const;
    double _combat_epic_hud_bottom() const;
    double _combat_epic_band_top() const;
    int64_t _boss_time_remaining() const;
    // The stage detail line, its terminal labels and the number texts of the battle page.
    static std::string _terminal_label(std::string_view kind);
    std::string _encounter_detail(int64_t stage) const;
    std::string _wallet_number(double value) const;
    void _show_bound_lanterns();
    // Task Rewards and the soul forge it leads to (src/shell/quest_rewards.cpp).
    void _show_quest_rewards() override;
    void _show_morvane_guide() override;
    bool has_soul_weapons() const override { return true; }
    void _show_soul_weapons() override;
    // Visual envelopes kept per stage: the cache empties before it would hold more than this.
    static constexpr size_t VISUAL_ENVELOPES_KEPT = 33;
    size_t visual_envelopes_cached() const { return _visual_envelopes.size(); }
    // What the snapshot carries of the stage.
    std::string _battle_region_id() const;
    std::string _terminal_visual(int64_t stage);
    bool _epic_boss_fight() const;
    // The mixer's context: `audio_context`, else the side mode's music key, else "" (the region's).
    std::string _audio_context_key() const;
    std::vector<std::string> _hero_buff_stats() const;
    VisualEnvelope _stage_visual_envelope(int64_t stage) override;
    // The snapshot the battle view gets now.
    BattleSnapshot _battle_snapshot();

    // The battle page: its tree, the auto-cast control and toggle, the dock's stone, leaving an
    // encounter and the character status sheet.
    static constexpr float QUIT_PAD = 8;
    StyleBoxRef dock_stone_style() override;
    void _style_auto_control(Button &button) override;
    void _toggle_skill_auto() override;
    void _confirm_quit_encounter();
    void _show_character_status();
    static std::string _stat_value(double value);
    // Whole-number text, the short form from 1000 up.
    static std::string _number(double value);
    // Every style of a QUIT button gets the horizontal content margin `QUIT_PAD`.
    void tight_quit(Button &button) override;
    void _fit_mana_caption(Label &label, const std::string &text);

    // The stage plate, the field gauge and the automatic boss challenge.
    static constexpr float STAGE_SLOT = 76, STAGE_MAP_SLOT = 52, STAGE_SLOT_H = 48;
    static constexpr int STAGE_CAPTION_MAX = 20, STAGE_CAPTION_MIN = 16, STAGE_CAPTION_TWO_MIN = 16;
    StyleBoxRef _stage_header_style() override;
    std::unique_ptr<Button> _stage_access_button(const std::string &name);
    std::unique_ptr<Button> _boss_access_button(const std::string &name);
    void _fit_stage_number(Label &label) override;
    void _stage_caption_weight(Label &label) override;
    void _fit_stage_caption(Label &label, const std::string &caption) override;
    void _refit_stage_caption(Label &label);
    float _stage_caption_room(Label &label);
    void _dungeon_hide(Button &button, bool hide);
    void _stage_slot(Button &button, bool hidden);
    void _dungeon_exit_for(Button &button, bool in_dungeon);
    ProgressBar *_add_field_progress(Control &parent, const std::string &name);
    Button *_add_auto_boss_toggle(ProgressBar &gauge);
    void _auto_boss_repaint();
    void _auto_boss_paint(Button &toggle);
    StyleBoxRef _auto_boss_box(bool on);
    void _auto_boss_pressed();
    void _auto_boss_on_event(const CombatEvent &event);
    // What a lost boss fight changes of the automatic challenge.
    void _auto_boss_after_result(const StageResultEvent &result);
    void _add_matchup_chip(Control &chips, std::string_view skill_id);
    void _drop_page_hint();
    void _arena_strip_tap(const InputEvent &event);
    void _fit_expansion_dim();
    void _dim_tap(const InputEvent &event);
    void _toggle_catalogue_expansion();
    static constexpr double AUTO_BOSS_EVERY = 0.5;
    static constexpr int64_t AUTO_BOSS_DUE_MS = 4000;
    // Seconds of the monotonic clock, on which losses are timed.
    double _auto_boss_now() const;
    static constexpr double UNLOCK_POLL_EVERY = 2.0;
    bool _auto_boss_enabled() const;
    void _announce_unlocks();
    // The stage map of a region (the current stage's when empty), only in the field or a dungeon;
    // the detail of one stage; moving to a stage; the stage efficiency window.
    void _show_stages(std::string_view region_id = "") override;
    void _show_stage_drop_info(int64_t number);
    void _select_stage(int64_t number);
    void _show_stage_efficiency();

    // The active skill slots and a tap on one: a waiting skill is placed, a locked slot offers its
    // opening, an empty one a picker, a passive one says so, any other casts.
    void _build_active_slots(Control &parent, bool compact = false);
    void _use_slot(int index);

    // The hero services (shell/hero_services.cpp): the stat table and the bust of the status
    // sheet, the slot opening window, the skill picker of an empty slot and the base skill detail.
    static constexpr const char *LIVE_ASSIGNMENT = "LiveSkillSlotAssignment";
    // Adds a stat table `name` to `parent`; grouped: "Attack", "Defense", "Rewards" and "Elements"
    // in two-column grids.
    void _build_stat_table(VBoxContainer &parent, const Dict &stats, const std::string &name, bool grouped);
    // The hero's bust by the saved gender (the id is not used).
    TextureRef _profile_avatar_texture(const std::string &id = "");
    void _show_slot_unlock(int index);
    void _show_skill_picker(int index);
    void _show_skill_detail(std::string_view id) override;
    void _show_player_profile() override;
    void _end_skill_assignment();
    const std::string &pending_skill_assignment() const { return _pending_skill_assignment; }
    // The battle page's readouts and the slots' states, from the game state.
    void _refresh_battle_hud();
    // The resource row in `_resource_orbs`, when it holds one: moving while play is calm, fed the hero's
    // health, focus and ward.
    void _sync_resource_orbs();
    void _refresh_skill_slots();

    // The HUD's node lookup: by root and name, a hit kept while it stays where it was found, a miss
    // trusted for a second and never across a page rebuild.
    Control *_hud_find(Node *root, std::string_view name);
    // The "LEVEL UP!" flash: on for `LEVEL_FLASH_MS` after the level rose or the bar filled; the first
    // call only records. A one-shot refresh brings the percentage back when it ends.
    bool _level_flash_active(bool ready);
    // The navigation bar's attention dots, at most once a second.
    void _refresh_nav_dots();
    // The route the dock shows selected: the page's, unless a screen over it claims another.
    virtual int _shown_route() const { return _page_index; }
    static constexpr int64_t LEVEL_FLASH_MS = 2200;
    static constexpr double HUD_MISS_MS = 1000.0;
    struct HudFindEntry {
        NodeRef node;
        int64_t generation = 0;
        double at_ms = 0.0;
    };
    // Readouts written in `_update_hud`, block by block.
    void _hud_header(const Dict &state);
    void _hud_stage_captions(std::string &area, std::string &stage_line, std::string &region);
    void _hud_panel_readouts(const Dict &field);
    void _hud_battle_gauges(const Dict &field);
    double _hud_now_ms() const;
    // Short mana text: "<0.1", a whole number, or one decimal cut.
    static std::string _focus_number(double value);
    // The enemy a gauge row shows: the living boss or terminal enemy of a boss fight, else in a side
    // run the living enemies pooled into one bar (with the run's caption); none without either.
    // A wave run's bar is remembered, so it never rises within a run.
    struct FightTarget : Enemy {
        std::string caption;
    };
    std::optional<FightTarget> _fight_target(const Dict &field);
    void _wave_run_bar(FightTarget &out, int64_t wave, int64_t waves, double pool_hp, double pool_max,
                       const DungeonRun &run);

    // The battle fit: the arena strip's height for the page, the compact arena, AUTO and QUIT at the
    // arena's edges and the header's touch targets. Requests merge into one run at the end of the
    // frame, at most `BATTLE_FITS_PER_FRAME` runs a frame; a request made during a run, or past the
    // frame's runs, waits for the next frame.
    static constexpr int BATTLE_FITS_PER_FRAME = 4;
    // Share of the viewport height the arena strip takes above a route's page.
    static double page_battle_share(int route);
    void _schedule_battle_fit();
    // The battle page's stage plate and the field gauge under it, before the fit moves the gauge
    // below a plate grown to finger size.
    static constexpr float STAGE_PLATE_H = 88, FIELD_GAUGE_TOP = 102, FIELD_GAUGE_H = 30;
    void _fit_battle_layout();
    void _fit_header_target();
    // 48 screen pixels in canvas units, by the main window's on-screen scale.
    float _touch_target() const;
    double _context_combat_minimum_height();
    void _center_gauge_row(Control *row, Control *quit, Control *area);
    int battle_fit_runs() const { return _battle_fit_count; }
    bool battle_fit_pending() const { return _battle_fit_pending; }

    // The panel battle chrome of the skills page (the mana row, the slot row in one scrolling line
    // and the expand control) with its own AUTO in the arena strip; rebuilt only when its key
    // changes. Also the slot row's corner chips and tags.
    void _build_panel_battle_chrome();
    void _build_panel_expand();
    std::string _panel_chrome_key();
    // The chrome step of a page rebuild for routes 2, 5 and 7.
    void _rebuild_panel_chrome();
    // The expand control for a page that shows it outside the chrome (the hero page's tab strip):
    // the chrome brought up to date for this page, then its control, made afresh when the chrome
    // gave its own away on an earlier visit. The caller takes it over; null before start-up.
    Control *_panel_expand_for_page();
    VBoxContainer *panel_battle_chrome() const override { return _panel_chrome; }
    static constexpr int SLOT_CHIP_FONT = 15;
    static constexpr float SLOT_CHIP_INSET = 0.17f, PASSIVE_TAG_W = 86;
    void _paint_slot_auto_tag(Control &tag);
    void _paint_slot_auto_tags();
    StyleBoxRef _slot_chip_style();
    void _fit_slot_chip(Control &chip, bool top);
    void _fit_slot_auto_tag(Control &tag);
    std::unique_ptr<PanelContainer> passive_slot_tag() override;
    // The element a skill is shown in: its catalogue or table element, "physical" by default.
    std::string _skill_presentation_element(std::string_view id) const override;

    // The pages and windows this screen opens, by id (shell/screen_list.cpp); a window opened by id
    // (false: no window has it).
    const ScreenRegistry &screens() const { return _screens; }
    const ScreenRegistry *screen_registry() const override { return &_screens; }
    bool open_window(std::string_view id);

    // The battle page's skill slot buttons, in slot order.
    const std::vector<Button *> &skill_buttons() const { return _skill_buttons; }

protected:
    friend class ScreenProbe;
    friend struct screen_tour::HostAccess;

    void _register_screens();
    ScreenRegistry _screens;

    // The screen's own state: what its operations read and write, and what the derived screens and
    // the probe reach.
    // Set while the warm-up's windows are open: UI cues are silent, crumbs are not written and
    // screens hold back their own prompts.
    bool boot_warming = false;
    std::vector<std::string> _boot_steps;
    // Screens that run over the host register here by key (the adventure map under
    // "sealed_mine_ui") so others can find and close them.
    std::map<std::string, NodeRef, std::less<>> host_marks;
    // Runs instead of closing the open window on a back request or its close button, when set.
    std::function<void()> _modal_back;
    // A side mode's own music (the chronicle player's "story_chronicle"); empty: the fight decides.
    std::string audio_context;
    // Every repair the watchdog made, in order.
    std::vector<std::string> world_recoveries;
    // Whether an advert covers the app; null asks the advert service.
    std::function<bool()> advert_showing;
    std::map<int, std::function<void(MainScreen &, VBoxContainer &)>> page_builders;
    // The frame loop's clocks and the story scene.
    double _snapshot_timer = 0.0;
    double _refresh_timer = 0.0;
    double _foreground_presence_timer = 0.0;
    // When a share or an opened invite was noted (monotonic ms; negative: none), and the share sheet's
    // answer.
    double _share_noted_ms = -1.0;
    double _discord_noted_ms = -1.0;
    ScopedConnection _share_result;
    Dict _story_active;
    double _story_remaining = 0.0;
    NodeRef _story_window;
    // The region of the last stage boundary, for its entry line.
    std::string _story_region_seen;
    // The frame-time sampler, active only in a development build on the phone.
    std::unique_ptr<ProtoPerf> _perf;
    // The route whose panel is expanded over the arena (-1: none), and whether the toast shown is a
    // route gate's notice.
    int _expanded_panel_route = -1;
    bool _route_gate_notice = false;
    bool result_beat_enabled = true;
    // The newest boss result not yet presented; empty when none.
    Dict _boss_result_pending;
    int _overlay_moves = 0;
    // The toast shown is a flavour toast ("%s defeated").
    bool _toast_is_flavor = false;
    // The defeat panel kept built between defeats (none while it shows).
    std::unique_ptr<Node> _defeat_panel_cache;
    double _auto_gear_phase = 0.0;
    std::optional<auto_boss::Loss> _auto_boss_lost;
    double _auto_boss_clock = 0.0;
    bool _auto_boss_attempt = false;
    bool _auto_boss_due = false;
    int64_t _auto_boss_due_at = 0;
    StyleBoxRef _auto_box_on, _auto_box_off;
    int _hint_page = -1;
    double _unlock_poll = 0.0;
    // The frame time the hints gather toward the next announcement.
    double _hint_frame = 0.0;
    bool _auto_boss_art_resolved = false;
    TextureRef _auto_boss_on_art, _auto_boss_off_art;
    ScopedConnection _auto_boss_link;
    bool _hud_was_in_fight = false;
    std::map<std::pair<uint64_t, std::string>, HudFindEntry, std::less<>> _hud_find_cache;
    int64_t _hud_find_generation = 0;
    double _level_flash_until_ms = 0.0;
    int64_t _level_flash_seen_level = -1;
    bool _level_flash_seen_ready = false;
    double _nav_dots_at = -1000000.0;
    // A skill waiting to be placed into a slot; every unlocked slot takes it.
    std::string _pending_skill_assignment;
    // The header controls the top bar hands over (none until it does), and the level label's fit key.
    Label *_header_name = nullptr;
    Label *_header_level = nullptr;
    Label *_header_xp_percentage = nullptr;
    ProgressBar *_header_health = nullptr;
    ProgressBar *_header_xp = nullptr;
    Label *_gold = nullptr;
    Label *_iron = nullptr;
    double _wave_bar_low = 1.0;
    int64_t _wave_bar_wave = 0;
    // The run the bar last saw, told apart by its id, kind, depth and multiplier, and whether it
    // had ended then.
    std::string _wave_bar_run;
    bool _wave_bar_run_over = false;
    std::string _panel_chrome_built_key;
    std::vector<Button *> _panel_chrome_buttons;
    std::vector<Label *> _panel_chrome_labels;
    int panel_chrome_builds = 0;
    // The battle page's controls (none off the battle page).
    Label *_stage_number = nullptr;
    Label *_stage_title = nullptr;
    Label *_stage_detail = nullptr;
    Label *_stage_cast = nullptr;
    EncounterGauges *_encounter_gauges = nullptr;
    Button *_encounter_quit = nullptr;
    Label *_timed_status = nullptr;
    Button *_battle_auto = nullptr;
    Label *_battle_level = nullptr;
    FocusGauge *_battle_xp = nullptr;
    Button *_reward_retry_button = nullptr;
    AdGoldHud *_ad_gold_hud = nullptr;
    // The same gold readout and pill over the battle strip beside the other pages.
    AdGoldHud *_panel_gold_hud = nullptr;
    std::vector<Button *> _skill_buttons;
    std::vector<Label *> _skill_labels;

    void notification(Notice notice) override;
    void process(double dt) override;

    // Seams the host's later layers replace.
    virtual std::unique_ptr<BattleView> _create_battle_view();
    virtual void _build_battle_page(VBoxContainer &page);
    // Warms pages and windows under the boot cover, reporting to it, then calls `done`; here it
    // calls it at once.
    virtual void _boot_warm(BootCover *cover, std::function<void()> done) {
        (void)cover;
        done();
    }
    // What the host adds once the start-up first waits or ends.
    virtual void _host_additions() {}
    // Start-up steps the host's theme and audio replace.
    virtual void _theme_setup();
    virtual void _build_shell();
    virtual void _create_audio();
    // The warm-ups run only on a screen that is shown (not headless, unless the software renderer
    // counts as a display) and is the current scene.
    bool _may_warm() const;
    void _boot_step(std::string label) {
        if (!_boot_done)
            _boot_steps.push_back(std::move(label));
    }
    virtual bool _restore_cached_page() { return false; }
    // A restored skills or hero page catches up with what it shows live: a stale expand control gives
    // way to the chrome's, the skills element grid is built again, the hero page's running timers
    // fire once.
    virtual void _finish_restored_panel_page();
    void _swap_stale_panel_expand();
    // The header rows a restored page brings back, still parked while the page catches up.
    virtual std::vector<Node *> _restored_page_rows() const { return {}; }

    // Start-up, in order.
    void _boot();
    void _host_additions_once();
    void _finish_boot();
    bool _load_content();
    void _stop_for_content(const std::vector<std::string> &content,
                           const std::vector<std::string> &game_errors);
    void _load_story_passages();
    void _connect_game();
    // The cloud sync node: usable only where the game's own plugin is registered.
    void _create_cloud_sync();
    void _open_store();
    // Analytics for the game on the cloud sync node's transport, and the start-up steps they time.
    void _attach_analytics();
    void _analytics_step(std::string_view step);
    void _load_or_create();
    void _begin_play();
    void _start_world_watchdog();
    void _close_request();
    // The application events (pause, resume, focus, language, close, back, deletion) in their order.
    void _application_event(Notice notice);
    BootCover *_show_boot_cover();

    // Toast layout.
    void _restore_notification_parent();
    // `answers_tap` shows a refusal the fight otherwise keeps quiet.
    void show_toast(const std::string &raw, bool answers_tap);
    void _fit_toast_to_window();
    // A toast up over the window is fitted again to the window as last laid out (once a frame).
    void _keep_toast_clear_of_window();
    void _fit_toast_below_feed();
    // The top of a band of the window's frame free of readable parts, nearest its middle.
    std::optional<float> _toast_free_band(const Rect2 &frame, float height);
    float toast_safe_top() const;
    bool _reading_layer_up() const;
    void _style_toast(bool plate);
    void _place_toast();

    // Touch adapters for what enters the screen: scroll areas become drag-to-scroll surfaces and
    // plain buttons get the scroll-aware tap, both at the end of the frame.
    virtual void _on_ui_scroll_added(Node *node);
    // Forgets the open window's parts without freeing anything (its overlay has gone already).
    void _forget_modal();

    void _show_battle_context(bool on);
    // The encounter presentation's rectangle, field gauge, HUD floor and screen mode.
    Rect2 _encounter_presentation_inputs();
    void _toast_visibility_running();
    void _page_signature_check();
    void _refresh_settings_window();
    void _build_placeholder(VBoxContainer &page, int route);
    // The battle page's controls are forgotten before the page box is cleared.
    void _forget_battle_page();
    Control *_expansion_dim = nullptr;

    // The battle fit's scheduler.
    void _battle_fit_run();
    bool _battle_fit_pending = false;
    bool _battle_fit_running = false;
    int64_t _battle_fit_frame = -1;
    int _battle_fit_frame_runs = 0;
    int _battle_fit_count = 0;
    VBoxContainer *_panel_chrome = nullptr;
    NodeRef _panel_chrome_first;
    StyleBoxRef _slot_chip_box;

    HostServices services_;
    const DeveloperHooks *_developer = nullptr;
    // The widgets' fonts and pictures come from this screen's tree, their press cue from its sound;
    // the game screen's art dresses their buttons.
    widgets::Kit kit_{*this, *this};
    // Whether this app's saves reach the disk; every game state made here shares it.
    SaveMode save_mode_;
    std::shared_ptr<GameState> game_;
    // The game the screen drives: its own, or one a test puts in its place.
    GameState *current_game_ = nullptr;
    std::shared_ptr<const ContentDB> db_;
    std::unique_ptr<const ScreenContent> screen_content_;
    // The device for the battery and the clock; starts as the services' one.
    Device *device_ = nullptr;
    acc_dodge_pct::Binding _chance_texts;
    std::vector<ScopedConnection> links_;
    // While an operation runs under `_run_shown`, the game's messages wait here for its answer.
    int _results_running = 0;
    std::vector<std::string> _results_told;
    std::unique_ptr<analytics_sessions::BootSteps> _analytics_boot;
    std::unique_ptr<CloudSync> _cloud;
    // Made once the save is loaded, when it walks the store's paid purchases.
    std::unique_ptr<offers_store::Purchases> _purchases;

    BattleView *_battle = nullptr;
    Control *_battle_space = nullptr;
    // The battle page's slot for a resource row, emptied whenever the page is rebuilt. Nothing fills
    // it yet; the row is seen in `--scene liquid_orbs`.
    LiquidResourceRow *_resource_orbs = nullptr;
    EncounterPresentation *_encounter = nullptr;
    ProtoAudio *audio = nullptr;
    MarginContainer *_safe_area = nullptr;
    VBoxContainer *_root_box = nullptr;
    PlayerTopBar *_top_bar = nullptr;
    Control *_context_arena = nullptr;
    PanelContainer *_page_body = nullptr;
    ScrollContainer *_scroll = nullptr;
    VBoxContainer *_page = nullptr;
    GridContainer *_nav_row = nullptr;
    std::vector<Button *> _nav;
    Label *_toast = nullptr;
    NodeRef _overlay;
    NodeRef _boot_cover;
    MarginContainer *_modal_frame = nullptr;
    PanelContainer *_modal_panel = nullptr;
    VBoxContainer *_modal_column = nullptr;
    HBoxContainer *_modal_header = nullptr;
    Label *_modal_title_text = nullptr;
    Button *_modal_close = nullptr;
    ScrollContainer *_modal_scroll = nullptr;
    VBoxContainer *_modal_box = nullptr;
    std::string _overlay_title;
    std::string _last_modal_title;
    float _last_modal_scroll = 0;
    Label *_quit_message = nullptr;
    Button *_quit_button = nullptr;
    bool _quit_failed = false;

    int _page_index = ROUTE_BATTLE;
    bool _started = false;
    bool _suspended = false;
    bool _content_stopped = false;
    bool _boot_holding = false;
    bool _window_focused = true;
    int64_t _last_touch_ms = 0;
    std::map<std::string, int, std::less<>> _watch_strikes;
    // The pause save's failure, kept so the resume retries it before reloading an older file.
    bool _pause_save_failed = false;
    double _tick_accumulator = 0.0;
    double _toast_time = 0.0;
    double _context_body_height_fraction = 0.38;
    NodeRef _field_gauge_ref;
    int _field_gauge_page = -1;
    std::map<std::string, NodeRef, std::less<>> _hud_corner_cache;
    std::map<std::string, double, std::less<>> _hud_misses; // key -> when the miss was seen (ms)
    std::deque<std::function<void()>> _deferred_results;
    std::map<int64_t, std::string> _terminal_visuals;
    std::map<int64_t, VisualEnvelope> _visual_envelopes;
    int _ticks = 0;
    int64_t _hud_level = 0; // the level the HUD last saw, for the level-up cue
    int _frame_cap_written = -1;
    std::string _signature;
    bool _settings_open = false;
    bool _corrupt_shown = false;
    bool _host_added = false;
    bool _boot_done = false;
};
