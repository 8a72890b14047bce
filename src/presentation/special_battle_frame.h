#pragma once
// The special battle frame: the battle screen of a side mode's fight. A side-mode screen runs a
// sandboxed trial game while the main world is held, attaches the frame inside itself and, every
// frame, ticks the trial, sets the banner and gauges and calls `push` and `refresh`; it connects
// the trial's combat events to `route_event` (or to a router of its own). The frame mirrors the
// main battle page with parts of its own bound to the trial: a battle view, the stage banner, a
// quit button, the two encounter gauges, the mana row, the skill dock with its veils, the auto-cast
// toggle, the passive row and the buff tray. It lines its banner, quit button and gauges up with
// the main page's, leaves the host's header and navigation dock uncovered (a tap on the dock only
// says the fight must end first) and, while it exists, makes windows open above itself.
//
// The build, layout and gauges are in special_battle_frame.cpp; the snapshot, the dock refresh and
// the event routing in special_battle_feed.cpp.

#include "base/json.h"
#include "combat/combat_events.h"
#include "engine/containers.h"
#include "engine/control.h"
#include "engine/widgets.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class BattleView;
class EncounterGauges;
class FocusGauge;
class GameState;
class ScreenHost;
class SkillCooldownVeil;
class SkillIcon;
struct BattleSnapshot;
struct Enemy;

// The battle area: it clips the fight and tells the views inside it which game they show. A frame
// is never in the background of its own screen.
class SpecialBattleField : public Control {
public:
    explicit SpecialBattleField(std::string name = "SpecialBattleField") : Control(std::move(name)) {}
    GameState *game = nullptr;
    bool _suspended = false;
};

class SpecialBattleFrame : public Control {
public:
    static constexpr int COLUMNS = 5, ROWS = 2;
    static constexpr float BANNER_TOP = 18.0f, STRIP_TOP = 118.0f, GAUGE_SHIFT = 6.0f;
    static constexpr int MODAL_FLOOR = 300, NAV_TOAST_Z = 310;
    static constexpr float SLOT_MAX = 136, DOCK_SIDE = 14, SLOT_GAP = 4, MIN_FIELD = 120;
    static constexpr float STAGE_PLATE_H = 88;
    static constexpr Color BACKING = Color::bytes(0x1e, 0x16, 0x11);
    static constexpr Color MANA_TEXT = Color::bytes(0x8f, 0xc8, 0xff);
    static constexpr Color ICON_DISABLED{0.78f, 0.8f, 0.84f, 1.0f};
    static constexpr Color AUTO_OFF{0.62f, 0.62f, 0.62f, 1.0f};
    static constexpr const char *NAV_NOTE = "Finish this battle first.";
    static constexpr const char *DEFAULT_FAILURE = "This action could not be completed.";

    // Makes the frame in `parent`, bound to `host` and the trial, and builds it.
    static SpecialBattleFrame *attach(ScreenHost &owner_host, Node &parent, GameState *game_ref,
                                      int64_t stage_number, std::string region = "");

    explicit SpecialBattleFrame(std::string name = "SpecialBattleFrame");
    ~SpecialBattleFrame() override;

    // The banner, the caller's quit button and the gauges.
    void set_banner(const std::string &title, const std::string &number = "");
    Button *add_quit(std::function<void()> action, const std::string &node_name, const std::string &tip = "");
    void set_gauges(double time_ratio, const std::string &time_caption, double health_ratio,
                    const std::string &health_caption);
    void set_wave_gauges(GameState *game_ref, int64_t total_waves);
    bool set_guardian_gauges(GameState *game_ref);
    // The first living boss or terminal enemy, else the last one seen, else none.
    static const Enemy *guardian_of(const GameState *game_ref);
    void hide_gauges();
    // Binds the frame to another trial: the field's game, the slots, the dock.
    void set_trial(GameState *game_ref);
    // The field's own rectangle (origin 0, 0) and the band of banner, strip and gauges over it.
    Rect2 arena_rect() const;
    Rect2 strip_rect() const;

    // The feed: the snapshot for the frame's view (with `extra`'s keys over it), the dock, and one
    // combat event of the trial.
    void push(const Dict &extra = {});
    void refresh();
    void route_event(const CombatEvent &event);
    // The snapshot `push` sends, without `extra`.
    BattleSnapshot snapshot() const;

    // The layout's numbers, pure.
    // The slots' edge for a frame width, no larger than the main dock's first slot when it is at
    // least 48 wide (0: none), never below 1.
    static float slot_edge(float width, float main_slot_width = 0);
    static float dock_height(float edge, int rows);
    static float field_bottom(float top, float bottom, float dock);
    // The wave gauge's progress of a wave whose living enemies have `left` of their health.
    static double wave_progress(int64_t wave, int64_t waves, double left);

    // Fields, as callers and the feed read them.
    ScreenHost *host = nullptr;
    GameState *trial = nullptr;
    int64_t stage = 0;
    std::string region_id;
    SpecialBattleField *field = nullptr;
    BattleView *battle = nullptr;
    VBoxContainer *strip = nullptr;
    PanelContainer *banner = nullptr;
    Label *banner_number = nullptr;
    Label *banner_title = nullptr;
    Button *quit_button = nullptr;
    EncounterGauges *gauges = nullptr;
    Label *mana_value = nullptr;
    FocusGauge *mana_gauge = nullptr;
    GridContainer *dock = nullptr;
    PanelContainer *dock_panel = nullptr;
    Button *auto_button = nullptr;
    Control *backing = nullptr;
    Button *menu_spot = nullptr;
    Control *nav_spot = nullptr;
    bool play_audio = true;

    struct WaveMemory {
        double best = 0.0;
        int64_t wave = 0;
        // The trial's identity, never its address: a new trial at an old address starts afresh.
        uint64_t trial = 0;
    };
    const WaveMemory &wave_memory() const { return wave_memory_; }

    struct Slot {
        Button *button = nullptr;
        std::string id;
        SkillCooldownVeil *veil = nullptr;
        SkillIcon *icon = nullptr;
    };
    const std::vector<Slot> &slots() const { return slots_; }
    // A press on slot `i` and on the auto toggle.
    void cast(int i);
    void toggle_auto();
    // The layout pass run on every resize.
    void lay_out();
    int layouts() const { return layouts_; }

protected:
    void notification(Notice notice) override;
    void on_resized() override;

private:
    void build();
    void build_banner();
    void build_dock();
    void build_slots();
    void add_touch_spots();
    void place_touch_spots();
    void follow_touch_spots();
    void make_gauges();
    void match_main_page();
    void schedule_match();
    void nav_note(const InputEvent &event);
    void toast(const std::string &message);
    // A host part by name outside this frame, shown and with a width when `shown`.
    Control *host_part(std::initializer_list<std::string_view> names, bool shown) const;
    Rect2 in_frame(const Control &control) const;
    Rect2 in_field(const Control &control) const;
    void play_cue(std::string_view cue);

    WaveMemory wave_memory_;
    std::vector<Slot> slots_;
    NodeRef host_ref_;
    NodeRef menu_target_, nav_target_;
    bool match_pending_ = false;
    int layouts_ = 0;
};
