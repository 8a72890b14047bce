#pragma once
// What a screen may ask of the game screen that hosts it: the game and its content, the routes, the
// one open window, the toast, the interface sound and the HUD's refresh, and the widgets every
// screen is dressed with. The main screen is the one host; screens, windows and battle layers take
// a `ScreenHost &` and act through these operations, so they never include the main screen itself
// and a change to its internals does not recompile them.

#include "base/clock.h"
#include "base/files.h"
#include "base/json.h"
#include "cloud/app_version.h"
#include "engine/control.h"
#include "engine/style_box.h"
#include "engine/texture.h"
#include "shop/ad_service.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class BattleView;
namespace offers_store {
class Purchases;
}
class Button;
class ContentDB;
class Device;
class GameState;
class HBoxContainer;
class Label;
class MarginContainer;
class PanelContainer;
class ProtoAudio;
class ScrollContainer;
struct ScreenContent;
class ScreenRegistry;
class VBoxContainer;
struct VisualEnvelope;

// What the host is made with.
struct HostServices {
    FileSystem *files = nullptr; // the app data folder
    FileSystem *pack = nullptr;  // the packaged root
    const Clock *clock = nullptr;
    const ServerClock *server_clock = nullptr;
    // The same clock for the cloud sync node, the one that corrects it.
    ServerClock *server_clock_sync = nullptr;
    bool development = false;
    // Started with `--offline`: the game runs without a server.
    bool offline = false;
    // The software renderer counts as a display, so a headless run warms up as a window does.
    bool software_display = false;
    // The build's version, shown in the settings window.
    std::string version = std::string(app_version::NAME);
    // The phone's battery and local time; null: unknown.
    Device *device = nullptr;
};

class ScreenHost : public Control, public ad_service::Host {
public:
    static constexpr int ROUTE_BATTLE = 0;
    static constexpr const char *DEFAULT_FAILURE = "This action could not be completed.";
    // The frame colour of a plain button.
    static constexpr Color EDGE = Color::bytes(0x6e, 0x52, 0x35);
    // The battle page's arena edges: the gauge inset, and QUIT's top, width and side inset.
    static constexpr float GAUGE_SIDE = 12, QUIT_TOP = 150, QUIT_W = 88, QUIT_SIDE = 78;
    static constexpr float STAGE_SLOT_EMPTY = 28;

    using Control::Control;

    // The game, its content and the services the host was made with.
    GameState *game() const override = 0;
    // The screen's own game without keeping it alive; empty before start-up makes it.
    virtual std::weak_ptr<GameState> game_handle() const = 0;
    virtual const ContentDB *db() const = 0;
    // The screens' own documents (src/ui/screen_content.h); null before start-up reads them.
    virtual const ScreenContent *screen_content() const = 0;
    virtual const HostServices &services() const = 0;
    // The device for the battery and the clock; null: unknown.
    virtual Device *device() const = 0;
    virtual bool started() const = 0;
    virtual bool suspended() const = 0;

    // Routes and pages.
    virtual int page_index() const = 0;
    // The pages and windows this host opens by id (src/ui/screen_registry.h); null: none.
    virtual const ScreenRegistry *screen_registry() const { return nullptr; }
    virtual void _navigate(int index) = 0;
    // The route whose panel is expanded over the arena (-1: none).
    virtual int expanded_panel_route() const = 0;
    // A story scene is playing over the page.
    virtual bool story_scene_active() const = 0;
    // The character page on one of its tabs (0 "Enhance", 2 "Promotion").
    virtual void _open_character_section(int section) = 0;
    // "Attribute Info": the element matchups, with BACK.
    virtual void _show_attribute_info() = 0;
    // The detail window of a learned skill: its name, EQUIP into a slot or REMOVE from one.
    virtual void _show_skill_detail(std::string_view id) = 0;
    // The live slot assignment of a learned skill: the skills page with its open slots lit.
    virtual void _show_skill_slots(std::string_view id) = 0;
    // Runs a player action: a refusal is toasted with the "error" cue, a success plays
    // `success_cue`; then the page is rebuilt at the next signature check when `rebuild_page`.
    virtual void _perform(const std::function<Dict()> &action, std::string_view success_cue = "",
                          bool rebuild_page = true) = 0;
    // The strip of skill controls under the skills page (the loadout strip); null before start-up.
    virtual VBoxContainer *panel_battle_chrome() const = 0;
    // The hero profile on its first tab, and the body change window ("female" or "male"; `after`
    // runs on confirm and on cancel).
    virtual void _show_player_profile() = 0;
    virtual void _change_gender(const std::string &id, std::function<void()> after = {}) = 0;
    virtual void _show_settings() = 0;
    // Emptied, the page is rebuilt at the next signature check.
    virtual void clear_page_signature() = 0;
    // The shown page catches up with counters that moved without a build, where it knows how.
    virtual void _refresh_page_in_place() {}
    // The HUD's refresh, the frame cap and the automatic gear step, for screens that change what
    // they show.
    virtual void _update_hud() = 0;
    // The battle page gets a fresh snapshot on the next frame (after a side-mode fight gave the
    // world back).
    virtual void request_snapshot() {}
    virtual void _apply_frame_cap() = 0;
    virtual void _sync_auto_gear(double delta) = 0;

    // Windows: one at a time. `_modal` closes the open one and answers the content box.
    virtual Control *overlay() const = 0;
    virtual VBoxContainer *_modal(const std::string &title, bool compact = false) = 0;
    virtual void _close_modal() = 0;
    // The open window's parts; null while no window is open.
    virtual VBoxContainer *modal_box() const = 0;
    virtual PanelContainer *modal_panel() const = 0;
    virtual ScrollContainer *modal_scroll() const = 0;
    virtual Label *modal_title_text() const = 0;
    virtual Button *modal_close() const = 0;
    virtual HBoxContainer *modal_header() const = 0;
    virtual VBoxContainer *modal_column() const = 0;
    virtual MarginContainer *modal_frame() const = 0;
    // The open window is dressed as a full system screen.
    virtual bool system_screen() const = 0;
    virtual void make_system_screen() = 0;
    // The open window's panel fixed at `height`; its body takes what the header and footers leave.
    virtual void _fix_modal_height(float height) = 0;
    // Runs instead of closing the open window on a back request or its close button.
    virtual void set_modal_back(std::function<void()> back) = 0;
    // Window parking: a window asks `window_reuse` before it builds (true: a kept one was shown
    // again, nothing to build) and marks its new content box with `window_park_mark`. A host that
    // keeps no windows always builds.
    virtual bool window_reuse(const std::string &id, const List &extra = {}) {
        (void)id;
        (void)extra;
        return false;
    }
    virtual void window_park_mark(const std::string &id, VBoxContainer *box, const List &extra = {}) {
        (void)id;
        (void)box;
        (void)extra;
    }
    // Task Rewards ("TaskRewards"): the task rows with their claims and GO routes. A host without it
    // opens nothing.
    virtual void _show_quest_rewards() {}
    // The first-steps guide ("MORVANE GUIDE"); a host without it opens nothing.
    virtual void _show_morvane_guide() {}
    // The stage selection window, which opens only in field and dungeon fights.
    virtual void _show_stages(std::string_view region_id = "") { (void)region_id; }
    // The equipment page on one category ("weapon" or "accessory").
    virtual void _open_equipment_category(std::string_view category) {
        (void)category;
        _navigate(1);
    }
    // The soul forge window; `has_soul_weapons` tells whether this host offers it.
    virtual bool has_soul_weapons() const { return false; }
    virtual void _show_soul_weapons() {}
    // Redraws the navigation dock's selected route; a host without a dock does nothing.
    virtual void refresh_nav_visuals() {}
    // A screen that must hear the host's notifications first registers under `key`; null removes it.
    virtual void set_host_mark(std::string_view key, Node *node) {
        (void)key;
        (void)node;
    }
    // The live node registered under `key`, or null.
    virtual Node *host_mark(std::string_view key) const {
        (void)key;
        return nullptr;
    }
    virtual void close_chat_for_result() = 0;
    // Above 0: the display order of every window opened from now on (a frame over the fight).
    virtual void set_modal_floor(int z) = 0;
    // The defeat panel kept built between defeats: handed over while it shows, kept back after.
    virtual Node *defeat_panel_kept() const = 0;
    virtual std::unique_ptr<Node> take_defeat_panel() = 0;
    virtual void keep_defeat_panel(std::unique_ptr<Node> panel) = 0;

    // Feedback: the toast and the interface sound.
    virtual Label *toast() const = 0;
    virtual void hide_toast() = 0;
    void _toast_message(const std::string &message) override = 0;
    // The advert service of this host's tree (src/screens/shop/ad_service_ui.cpp).
    PluginRegistry *ad_plugins() const override;
    ad_service::Service *ad_instance(bool make) const override;
    // The store's purchases of the running game; null where money packs cannot be bought.
    virtual offers_store::Purchases *purchases() const { return nullptr; }
    // A screen that holds the world counts the toast down in place of the host's stopped loop.
    virtual void count_toast_down(double dt) { (void)dt; }
    // A refusal that answers the player's own tap: shown even where the fight's repeated refusals
    // (mana, cooldown, reach) are kept off the toast.
    virtual void _toast_answer(const std::string &message) { _toast_message(message); }
    virtual void play_ui_cue(std::string_view cue) = 0;
    // The cue of an operation's answer ("reward" when it went through, "error" when not), a refusal's
    // message toasted; answers whether it went through.
    bool _answer_cue(const Dict &result) {
        const bool ok = json::flag(result, "ok");
        play_ui_cue(ok ? "reward" : "error");
        if (!ok)
            _toast_message(json::text(result, "message"));
        return ok;
    }
    // The sound node, for screens that route a fight of their own (none before start-up).
    virtual ProtoAudio *audio_mixer() const = 0;
    // A side mode's own music context ("" lets the fight and the region decide), passed on to the
    // sound node at once.
    virtual std::string music_context() const { return ""; }
    virtual void set_music_context(std::string key) { (void)key; }

    // The fight's places: the battle view, the battle page's arena and the strip over the other
    // routes' pages.
    virtual BattleView *battle_view() const = 0;
    // The same view as a plain control, for the kit, which only needs its place.
    virtual Control *battle_view_control() const = 0;
    virtual Control *battle_space() const = 0;
    virtual Control *context_arena() const = 0;
    virtual VisualEnvelope _stage_visual_envelope(int64_t stage) = 0;

    // Widgets.
    virtual std::unique_ptr<Label> _label(std::string text, int font_size = 28, Color color = WHITE,
                                          std::string_view role = "auto") = 0;
    virtual std::unique_ptr<Button> _button(std::string text, std::function<void()> action,
                                            Color accent = EDGE) = 0;
    // A plated button ("ember" when primary, else "iron") with a 20 px caption, at least `width` by
    // `height` (never below 48 high). A press plays "click", then runs the action.
    virtual std::unique_ptr<Button> _small_button(std::string text, std::function<void()> action,
                                                  bool primary = true, float width = 0,
                                                  float height = 48) = 0;
    // A packaged picture, or none when it is missing.
    virtual TextureRef _hud_picture(std::string_view path) = 0;
    // A picture `extent` square that passes touches on; a drawn glyph stands in for a missing one.
    virtual std::unique_ptr<Control> _hud_glyph(std::string_view path, float extent) = 0;

    // The battle page's dressing, shared by the fights that draw their own frame.
    virtual StyleBoxRef dock_stone_style() = 0;
    virtual void _style_auto_control(Button &button) = 0;
    // Auto-cast on or off, saved, and every auto-cast control repainted.
    virtual void _toggle_skill_auto() = 0;
    virtual StyleBoxRef _stage_header_style() = 0;
    virtual void _fit_stage_number(Label &label) = 0;
    virtual void _stage_caption_weight(Label &label) = 0;
    virtual void _fit_stage_caption(Label &label, const std::string &caption) = 0;
    // The element a skill is shown in: its catalogue or table element, "physical" by default.
    virtual std::string _skill_presentation_element(std::string_view id) const = 0;
    // Every style of a QUIT button gets the horizontal content margin of QUIT.
    virtual void tight_quit(Button &button) = 0;
    // The PASSIVE chip of a passive skill's slot.
    virtual std::unique_ptr<PanelContainer> passive_slot_tag() = 0;
};
