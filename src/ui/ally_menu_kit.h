#pragma once
// The shared look of the ally screens: pill tabs, text tabs, page chips, picture holders, the
// previous and next arrows, captioned bars, caption sizing and the dark inset panel. Builders only;
// nothing here keeps state. Every button they make carries the marks that keep the density and
// compaction passes off it, and every picture the mark that keeps the icon frame from backing it.

#include "engine/containers.h"
#include "engine/widgets.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ally_menu_kit {

inline constexpr float PILL_H = 48;
inline constexpr float PILL_W = 168;
inline constexpr Color MUTED_TEXT = Color::bytes(0xa5, 0x96, 0x83);
inline constexpr Color EMBER = Color::bytes(0xd9, 0x82, 0x2b);
inline constexpr Color RIM = Color::bytes(0x6b, 0x52, 0x36);

inline constexpr int PILL_FONT = 20, PILL_FONT_MIN = 16;
inline constexpr float PILL_TEXT_INSET = 36; // the plate's sides a fitted caption leaves free
inline constexpr int TAB_FONT = 21;
inline constexpr float TAB_MIN_H = 52;
inline constexpr int CHIP_FONT = 22;
inline constexpr float CHIP_SIDE = 48, CHIP_GAP = 14, STAR_PX = 30;
inline constexpr int ARROW_FONT = 84;
inline constexpr Vec2 ARROW_SIZE{64, 96};
inline constexpr Color ARROW_COLOR = Color::bytes(0xe6, 0xb0, 0x4a);
inline constexpr float BAR_H = 30;
inline constexpr float BAR_TALL = 34; // from this height the caption is the larger size
inline constexpr int BAR_FONT = 18, BAR_FONT_TALL = 20;
inline constexpr Color BAR_FILL = Color::bytes(0x58, 0xb3, 0x3a);
inline constexpr Color BAR_CAPTION = Color::bytes(0xf4, 0xe9, 0xd0);
inline constexpr Color FRAME_EDGE = Color::bytes(0x4a, 0x3c, 0x2f);
inline constexpr Color INSET_FILL{0.05f, 0.04f, 0.035f, 0.9f};
inline constexpr Color INSET_EDGE = Color::bytes(0x3a, 0x30, 0x28);

inline constexpr const char *STAR_ICON = "assets/presentation/icons/star_gold.png";

// Node names.
inline constexpr const char *PILL_TABS = "AllyPillTabs";
inline constexpr const char *TEXT_TABS = "AllyTextTabs";
inline constexpr const char *PAGE_CHIPS = "AllyPageChips";
inline constexpr const char *PAGE_STAR = "PageStar";
inline constexpr const char *BAR_CAPTION_NAME = "BarCaption";
inline constexpr const char *TAB_RULE = "TabRule";
inline constexpr const char *TAB_UNDERLINE = "TabUnderline";

// A pill tab: the caption on the ember plate when active, the iron one otherwise, at least
// `width` by `PILL_H` and no wider. With a width above 0 the caption's size is fitted to the width
// less the plate's sides; with 0 the pill keeps its natural width. Pressing runs `action`.
std::unique_ptr<Button> pill(const Node &near, const std::string &caption, bool active,
                             std::function<void()> action, const std::string &name = "",
                             float width = PILL_W);
// The row "AllyPillTabs" of pills 6 apart added to `parent`: pill i is active at `active`, runs
// action i and is named names[i] when given.
HBoxContainer *pill_row(Control &parent, const std::vector<std::string> &captions, int active,
                        const std::vector<std::function<void()>> &actions,
                        const std::vector<std::string> &names = {}, float width = PILL_W);
// The row "AllyTextTabs" of flat text tabs 4 apart sharing the width, added to `parent`; the
// selected one is underlined in ember, a locked one is disabled. Pressing tab i calls
// `on_select(i)`.
HBoxContainer *text_tabs(Control &parent, const std::vector<std::string> &captions, int active,
                         std::function<void(int)> on_select, const std::vector<std::string> &names = {},
                         const std::vector<bool> &locked = {});
// A centred row of `count` numbered square chips "Page1", "Page2" ... added to `parent`, with
// `star` one more, "PageStar", showing the gold star; pressing chip i calls `on_select(i)`, the
// star reporting `count`. A chip whose disabled flag is set is disabled and faded.
HBoxContainer *page_chips(Control &parent, int count, int active, std::function<void(int)> on_select,
                          bool star = false, const std::string &name = PAGE_CHIPS,
                          const std::vector<bool> &disabled = {});
// A square picture holder `px` wide: the packaged image when it exists, aspect kept and centred,
// drawn texel-sharp and letting touches through.
std::unique_ptr<TextureRect> tex(const std::string &path, float px);
// The previous ("‹", accessible name "Previous") or next button: the glyph large on a flat plate,
// never translated. Disabled unless `enabled`.
std::unique_ptr<Button> arrow(const Node &near, const std::string &glyph, std::function<void()> action,
                              const std::string &name, bool enabled = true);
// The window kit's body spacer taking `ratio` of the spare height.
std::unique_ptr<Control> spacer(float ratio);
// A bar filled to `value` of `maximum` (at least 1; the value clamped into it) with the caption
// "BarCaption" centred over it, never translated; at least `width` by `height`.
std::unique_ptr<ProgressBar> bar(const Node &near, double value, double maximum, const std::string &caption,
                                 float height = BAR_H, Color fill = BAR_FILL, float width = 0);
// Holds the button's "ActionCaption" label to the width its caption needs, within the button's
// own minimum width less 28. A button without the label is left as it is. Returns the button.
Button &keep_caption(Button &button);
// The same for every caption and price label inside a button under `root`, each also centred.
void keep_captions(Node &root);
// Makes `box` take the spare height and sizes the captions of its page (its grandparent, or the
// box itself without one) at the end of the frame, once the page is built; a box gone by then is
// left alone.
void page_body(Control &box);
// A dark panel with a thin edge and inner margins of 14 by 8.
std::unique_ptr<PanelContainer> inset(Color fill = INSET_FILL, Color edge = INSET_EDGE);

} // namespace ally_menu_kit
