#pragma once
// The adventure map: a full-screen node over the host's page with the drawn board, a road and one
// marker per place, on three tabs: "adventure" (the wanted-hunt regions, THE BOUNTY MARCH), "story"
// (the adventure modes of the catalogue and the oath chapters, THE BROKEN OATH) and "dungeon" (the
// dungeon modes, THE ASH DEEPS). A marker shows its place's state and access line; tapping it opens
// the place's screen or a details panel. Doors in the lower right corner lead to the chronicle and
// back to the battle road.
//
// This is the base screen; the host opens it as the story map (screens/adventure/adventure_story_map.h),
// which adds its own doors. Every tab change rebuilds the whole map; where things go is worked out by the
// pure layout of screens/adventure/adventure_map_layout.h.

#include "adventure/adventure_mode_catalog.h"
#include "combat/combat_events.h"
#include "engine/control.h"
#include "engine/widgets.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class AdventureMapBoard;
class BattleView;
class GameState;
class ScreenHost;
class VBoxContainer;

namespace adventure_map {

using Mode = adventure_mode_catalog::Mode;

// A place on the map: a catalogue mode, a chapter or a wanted region (`wanted` >= 0).
struct MapPlace {
    Mode mode;
    int64_t wanted = -1;
    // The oath chapter a chapter marker opens ("" for the first).
    std::string story_id;
};

// How a marker looks in a state.
struct StateLook {
    std::string seal;
    float icon_side = 30;
    float icon_alpha = 1;
    bool icon_centred = false;
    Color pill_tint;
};
StateLook look_of(std::string_view state);

// The pill's picture before its text, by the access text and state.
enum class PillIcon { None, Candle, Ticket, Lock };
struct Pill {
    std::string text;
    PillIcon icon = PillIcon::None;
};
Pill pill_of(std::string_view text, std::string_view state);

// An access line and its state ("current", "cleared", "locked").
struct Access {
    std::string text;
    std::string state;
    // The seal's red dot (dungeons with entries left).
    bool dot = false;
    Color tint = Color(1, 1, 1);
};
// A dungeon marker: its free entries left and a day when open, else its lock label (or "LOCKED" for
// a mode that is not a live dungeon).
Access dungeon_access(bool live, bool open, int64_t left, int64_t a_day, std::string_view lock_label);
// A wanted region: "CLEAR" once every hunt is done, "%d/%d" while open, else "STAGE %d".
Access wanted_access(int64_t cleared, int64_t total, bool open, int64_t unlock_stage);

// The text of a mode's details panel ("" for a mode without one).
std::string description(std::string_view id);

// The four dungeons the markers open.
inline constexpr std::array<std::string_view, 4> LIVE = {"hollow_cave", "mourning_rift", "unslain_ember",
                                                         "vigil_grove"};
inline constexpr std::array<Vec2, 15> ROAD_PX = {{{190, 96},
                                                  {212, 138},
                                                  {262, 178},
                                                  {252, 216},
                                                  {176, 242},
                                                  {116, 276},
                                                  {100, 318},
                                                  {128, 354},
                                                  {206, 374},
                                                  {272, 400},
                                                  {270, 432},
                                                  {196, 470},
                                                  {112, 520},
                                                  {86, 580},
                                                  {80, 636}}};
inline constexpr std::array<Vec2, 7> LIGHTS_PX = {
    {{178, 92}, {214, 92}, {84, 438}, {118, 412}, {62, 404}, {328, 150}, {150, 470}}};
inline constexpr std::array<Vec2, 9> WANTED_PLACES = {{{208, 566},
                                                       {96, 470},
                                                       {290, 452},
                                                       {92, 366},
                                                       {292, 348},
                                                       {90, 262},
                                                       {294, 248},
                                                       {112, 150},
                                                       {292, 148}}};
inline constexpr std::array<std::string_view, 8> STORY_NODES = {"oath_crossing",  "oath_belfry", "oath_mire",
                                                                "oath_rime",      "oath_forge",  "oath_chasm",
                                                                "oath_astrarium", "oath_marrow"};
// The fixed place of an id, or false.
bool fixed_place(std::string_view id, Vec2 &out);

// A marker: a button "MapNode_<id>" holding its seal, icon, ribbon, pill and the hidden raw access.
class Marker : public Button {
public:
    explicit Marker(const std::string &id) : Button("MapNode_" + id) {}
    MapPlace place;
    Vec2 map_position;
    Label *marker_title = nullptr;
    std::string marker_state = "locked";
    // The title as given, refitted when the floor changes.
    std::string title_text;
};

} // namespace adventure_map

class AdventureMap : public Control {
public:
    static constexpr int Z = 90;
    static constexpr float MIN_BOARD_H = 240;
    static constexpr const char *LOCKED_LINE =
        "Locked: this mode needs its own battle, entry and reward consumer before it opens.";

    AdventureMap();

    // Builds the map on the current tab.
    virtual void _map();
    void set_tab(std::string tab);
    const std::string &tab() const { return tab_; }
    // Gone for good (a run entered from the map plays on the battle page).
    virtual void close();
    // Leaves the screen (the story map parks itself instead).
    virtual void leave() { close(); }
    // Lays the markers, the top band and the doors out on the board; nothing while it has no size.
    void _layout_nodes();

    // Markers.
    adventure_map::Marker *_add_node(const adventure_map::Mode &mode, const std::string &id,
                                     const std::string &title, Vec2 place);
    adventure_map::Marker *_add_wanted_node(int64_t r);
    void set_node_access(adventure_map::Marker &marker, const std::string &text, const std::string &state);
    void _set_node_title(adventure_map::Marker &marker, const std::string &text, int floor = 18);
    // Swaps the marker's icon for the picture at `path`, in the old icon's place.
    void _set_node_icon(adventure_map::Marker &marker, const std::string &path);
    const std::vector<adventure_map::Marker *> &markers() const { return markers_; }

    // Buttons and doors.
    std::unique_ptr<Button> _button(const std::string &label, const std::string &id,
                                    std::function<void()> action);
    std::unique_ptr<Button> _icon_button(const std::string &id, const std::string &icon,
                                         const std::string &tip, std::function<void()> action,
                                         const std::string &caption = "");
    void _add_map_action(std::unique_ptr<Button> button);
    // A corner door of the subclass at place `at` of the row (past its end, or below 0: last).
    Button *_add_door(std::unique_ptr<Button> door, int at = -1);
    void _call_out(Button &button);

    // The details panel.
    VBoxContainer *_panel(const std::string &title);
    void _dismiss();
    virtual void _details(const adventure_map::MapPlace &place);
    virtual void resolve_pending() {}

    bool _chronicle_untouched() const;
    void _clear();

    // The world hold of a fight shown over the map (a story battle, a mine run): the main game's
    // pause flag before it is kept to be given back, and the host stops its own frame work.
    void _hold(bool prior_pause);
    // Ends the hold: the pause flag back, the hold off and a fresh battle snapshot asked for.
    void _release();
    // A trial's combat event played on `battle`; nothing without one.
    void _event(const CombatEvent &event);
    // The host's notifications, heard first: the background and the return set `_suspended`, and
    // both answer whether the map holds the world (the host then leaves them alone).
    virtual bool handle_notification(Notice notice);

    ScreenHost *host = nullptr;
    AdventureMapBoard *board = nullptr;
    Control *detail = nullptr;
    // The fight shown over the map, set by the story map and the mine screen.
    GameState *trial = nullptr;
    BattleView *battle = nullptr;
    Label *score_label = nullptr;
    bool _holding = false;
    bool _prior_pause = false;
    bool _suspended = false;

protected:
    void process(double dt) override;
    void notification(Notice notice) override;
    // The parts of the last build the subclass adds to: the tab row, the area under it (the board
    // and everything over it) and the corner doors.
    Control *tab_row() const { return tabs_; }
    Control *map_area() const { return area_; }
    Control *door_row() const { return doors_; }
    std::string tab_ = "adventure";

private:
    void build_tabs(Control &column);
    void build_doors();
    void place_you_are_here();

    Control *tabs_ = nullptr;
    Control *area_ = nullptr;
    Control *toggle_ = nullptr;
    Control *title_ = nullptr;
    Control *actions_ = nullptr;
    Control *doors_ = nullptr;
    Control *you_are_here_ = nullptr;
    adventure_map::Marker *here_marker_ = nullptr;
    std::vector<adventure_map::Marker *> markers_;
    // What the last rebuild took out, freed on the next frame.
    std::vector<std::unique_ptr<Node>> gone_;
    // The host the world hold was placed on, so a hold is given back only while it lives.
    NodeRef hold_host_;
    int title_floor_ = 0;
    bool shrink_detail_ = false;
};
