#pragma once
// The dense layout of the skills screens and of many menus: controls keep a physical size a thumb
// can hit and texts a physical size an eye can read, whatever the screen's stretch. The screen is
// measured in two physical units, dp (1 × the stretch) and sp (1.375 × the stretch), and each
// adapted button, label, skill art and skill grid gets a child "SkillsDensity" that sizes it in those
// units and runs again whenever the control, its parent or the screen changes size.
//
// Screens call `apply` on a whole surface (its live controls; parked page-cache subtrees are left
// out), `apply_control` on single controls (then often set the adapter's `font_sp` and refresh it),
// or only read the units to size their own controls. Marks on controls steer the rules (see the
// constants below); a control with a child named "SkillsDensity" is never adapted again.

#include "engine/control.h"
#include "engine/node.h"

#include <optional>
#include <string_view>

namespace skills_density_layout {

// Physical pixels per dp and per sp.
struct Metrics {
    double dp = 1.0;
    double sp = 1.375;
    bool off() const { return dp <= 0 && sp <= 0; }
};
inline constexpr double DP = 1.0;
inline constexpr double SP = 1.375;
inline constexpr double SP_PER_DP = SP / DP;
// A measured stretch never counts as less than this, so no size divides by zero.
inline constexpr double LEAST_STRETCH = 0.01;

// Lengths in dp and text sizes in sp.
inline constexpr double BUTTON_DP = 56;
inline constexpr double TOUCH_DP = 48;
inline constexpr double SLOT_MIN_DP = TOUCH_DP;
inline constexpr double BOUNDED_DP = 304;
inline constexpr double CELL_MIN_DP = 48, CELL_MAX_DP = 96, COLUMN_DP = 76;
inline constexpr double ART_DP = 56, PORTRAIT_ART_DP = 80, PREVIEW_DP = 140, METRIC_ICON_DP = 16;
inline constexpr double LABEL_SP = 16;

inline constexpr std::string_view ADAPTER = "SkillsDensity";
// Where each adapted control keeps the units of its last refresh, as [dp, sp].
inline constexpr std::string_view KEY = "skills_android_metrics";
// Viewport marks: a forced units pair [dp, sp] (also makes `font_pixels` ignore the font table) and
// a table from a whole sp size (as text) to a pixel size.
inline constexpr std::string_view TEST_METRICS = "skills_density_test_metrics";
inline constexpr std::string_view SP_PIXELS = "skills_android_sp_pixels";

// Control marks.
inline constexpr std::string_view SKIP = "skills_density_skip";
inline constexpr std::string_view BEARER_PREVIEW = "bearer_preview";
inline constexpr std::string_view METRIC_ICON = "skills_metric";
inline constexpr std::string_view ELEMENT_COLUMNS = "element_columns";
inline constexpr std::string_view BOUNDED = "skills_bounded_action";
inline constexpr std::string_view FILL_WIDTH = "fill_width";
inline constexpr std::string_view PLATE_HEIGHT = "skills_plate_height";
// What the dock layout records on each slot button: its edge in pixels and whether the dock fills.
inline constexpr std::string_view DOCK_EDGE = "skills_dock_edge_pixels";
inline constexpr std::string_view DOCK_FILL = "skills_dock_fill";

// Node names the rules know.
inline constexpr std::string_view SLOT_PREFIX = "SkillSlot";
inline constexpr std::string_view CATALOGUE = "SkillCatalogue";
inline constexpr std::string_view CELL_PREFIX = "SkillCatalogue_";
inline constexpr std::string_view RANK_BADGE = "SkillRankBadge";
inline constexpr std::string_view EQUIPPED_BADGE = "SkillEquippedBadge";
inline constexpr std::string_view CARD_COUNT = "SkillCardCount";
inline constexpr std::string_view UPGRADE_COST = "SkillUpgradeCost";
inline constexpr std::string_view METRIC_PREFIX = "SkillMetric_";
inline constexpr std::string_view MODAL_TITLE = "ModalTitle";
inline constexpr std::string_view EMPTY_SLOT = "EmptySlotSymbol";
inline constexpr std::string_view AUTO_TOGGLE = "PanelBattleAuto";
inline constexpr std::string_view AUTO_CAPTION = "AutoStateCaption";
inline constexpr std::string_view AUTO_GEAR = "AutoGearPaint";
inline constexpr std::string_view DETAIL_PORTRAIT = "SkillDetailPortrait";
inline constexpr std::string_view QUOTED = "QuotedActionLayout";
inline constexpr std::string_view ART_SQUARE = "SkillArtSquare";
inline constexpr std::string_view ART_FRAME = "SkillArtFrame";
inline constexpr Color ART_FRAME_COLOR = Color::bytes(0x67, 0x73, 0x74);

// Units.
// The units of the screen `viewport` is shown on: the forced pair when the tree's root carries one,
// else 1 and 1.375 × the stretch (a node outside a tree reads a stretch of 1).
Metrics read_metrics(const Node &viewport);
// The physical width from the control's left edge to the right edge of the visible screen, less
// 8 dp, and at least 48 dp.
double page_width_pixels(const Control &control, Metrics units);
// The units stored on the control by its adapter's last refresh, or (0, 0).
Metrics metrics(const Node &control);
// The pixel size of a text of `sp` sp: sp × the sp unit with a forced pair; otherwise the viewport's
// font table entry for the whole sp, else sp × the sp unit.
double font_pixels(const Node &control, double sp, Metrics units);

// The adapter of one control: a child node that sizes its parent.
class SkillsDensity : public Node {
public:
    SkillsDensity() : Node(std::string(ADAPTER)) {}
    // The text size of an adapted label, in sp.
    double font_sp = LABEL_SP;
    // Sizes the control now (nothing while a refresh runs, outside the tree or while parked).
    void refresh();
    int refreshes() const { return refreshes_; }

protected:
    void notification(Notice notice) override;

private:
    Control *control() const;
    void queue();
    void link();
    bool running_ = false;
    bool queued_ = false;
    int refreshes_ = 0;
    // A button's minimum as built, before the first refresh raised it.
    std::optional<Vec2> own_min_;
    Vec2 applied_min_{-1, -1};
    ScopedConnection own_link_, parent_link_;
};

// Adapts every live control below the surface (not the surface itself); nothing with the units
// off or the surface parked.
void apply(Control &surface);
// Installs and refreshes the adapter when the control qualifies. Answers the control's adapter
// (the one it had, if any), or null when it does not qualify.
SkillsDensity *apply_control(Control &control);
SkillsDensity *adapter_of(const Control &control);
// Whether `apply_control` would adapt the control.
bool qualifies(const Control &control);

} // namespace skills_density_layout
