#pragma once
// The skill dock's layout: keeps five square slots across the page on any phone, in physical pixels
// that stay touchable. The battle page's slot builder installs the watcher `SkillDockLayout` once on
// the dock's surface; whenever the watcher enters the screen, the screen is resized, or the surface
// or the page's width reference is resized, it recomputes (at the end of the frame) the slot edge
// and the spacings, and hands them to the slots, their contents, the horizontal scroller of the
// compact panel and the mana row. Lengths are density units (skills_density_layout) converted to
// the surface's drawing units by its scale on screen.

#include "engine/containers.h"
#include "engine/control.h"
#include "engine/node.h"

#include <string_view>

namespace skill_dock_layout {

inline constexpr float FILL_MAX_CANVAS = 136;
inline constexpr float PANEL_MAX_CANVAS = FILL_MAX_CANVAS;
inline constexpr float PLUS_RATIO = 0.42f;
inline constexpr int SLOTS_ACROSS = 5;
inline constexpr double SLOT_DP = 48, GUTTER_DP = 8, GAP_DP = 4, LOCK_DP = 24, GAUGE_DP = 14;
inline constexpr int PLUS_MIN_FONT = 16;

inline constexpr std::string_view WATCHER = "SkillDockLayout";
inline constexpr std::string_view INSET = "SkillDockInset";
inline constexpr std::string_view SCROLLER = "PanelLoadoutContinuation";
inline constexpr std::string_view GRID = "ActiveSkillDock";
inline constexpr std::string_view PLUS = "EmptySlotSymbol";
inline constexpr std::string_view SKILL_ICON = "EquippedSkillIcon";
inline constexpr std::string_view PANEL_MANA_VALUE = "PanelManaValue";
inline constexpr std::string_view PANEL_MANA_GAUGE = "PanelManaGauge";
inline constexpr std::string_view BATTLE_MANA = "BattleFocusProgress";

// What one recompute decided, kept for the tests and the next recompute.
struct Result {
    double edge_pixels = 0; // the slot edge in physical pixels
    float edge = 0;         // the slot edge in drawing units (0: no room was measured)
    float gap = 0;          // the grid spacing in drawing units
    bool fill = false;
};

// The slot edge for `room` drawing units across, with `unit` drawing units per dp.
float edge_for(float room, float unit);
// The "+" of an empty slot: max(16, the edge × 0.42 to the nearest whole number).
int plus_font_size(float edge);

class SkillDockLayout : public Node {
public:
    SkillDockLayout(Control &surface, Control *width_reference);
    // Recomputes now (the watcher's own triggers run it at the end of the frame).
    void recompute();
    const Result &last() const { return last_; }
    int recomputes() const { return recomputes_; }

protected:
    void notification(Notice notice) override;

private:
    void queue();
    Control *surface() const;

    NodeRef reference_;
    NodeRef grid_;
    NodeRef scroller_;
    bool running_ = false;
    bool queued_ = false;
    bool saw_scroller_ = false;
    int recomputes_ = 0;
    Result last_;
    ScopedConnection surface_link_, reference_link_;
};

// Adds the watcher to `surface` unless one is there; answers the surface's watcher.
SkillDockLayout *install(Control &surface, Control *width_reference = nullptr);

} // namespace skill_dock_layout
