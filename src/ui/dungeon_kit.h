#pragma once
// The page kit of lobby and entry screens (dungeons, trials, bosses, companions): full-height lobby
// pages and entry windows on the host's one modal, scene and hero panels, framed cards, chips and
// amount tiles, the large entry plates and window actions, reward buttons, the depth dial, the
// multiplier row, the caption fitter that never trims, and the pulsing notice dot. Everything is
// made with the widget and window kits; pictures that are not packaged are left out, never drawn
// as a gap.

#include "engine/containers.h"
#include "engine/widgets.h"
#include "ui/window_kit.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ScreenHost;

namespace dungeon_kit {

using window_kit::Icon;

// Sizes.
inline constexpr float HERO_ART = 240;
inline constexpr Vec2 ACTION_SIZE{200, 64};
inline constexpr Vec2 PLATE_SIZE{320, 96};
inline constexpr float HERO_HEIGHT = 264;
inline constexpr float SCENE_MIN_H = 180;
inline constexpr float CHIP_HEIGHT = 48, CHIP_ICON = 32;
inline constexpr float TOOL_HEIGHT = 64;
inline constexpr float DOT_SIDE = 16;
inline constexpr Vec2 DOT_OFFSET{-18, 2};
inline constexpr float DIM = 0.55f;
inline constexpr int MODAL_ORDER = 100;
inline constexpr int ENTRY_SPACING = 16;

// Icon keys the screens name their chips and tiles by.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 12> ICONS = {{
    {"clock", "assets/presentation/ui/icons_px/encounter_clock.png"},
    {"hourglass", "assets/presentation/ui/encounter_hourglass_v1_tight.png"},
    {"quill", "assets/presentation/icons/ash_candle_v01.png"},
    {"candle", "assets/presentation/icons/rift_candle_v01.png"},
    {"xp", "assets/presentation/icons/currency_exp.png"},
    {"gold", "assets/presentation/ui/icons_px/currency_gold.png"},
    {"diamond", "assets/presentation/ui/icons_px/currency_diamond.png"},
    {"jade", "assets/presentation/icons/hollow_jade.png"},
    {"key", "assets/presentation/icons/offers/ember_key_v2.png"},
    {"ticket", "assets/presentation/icons/errands/skill_ticket.png"},
    {"class_ticket", "assets/presentation/icons/errands/class_ticket.png"},
    {"lock", "assets/presentation/ui/icons_px/glyph_lock.png"},
}};
// The path of an icon key; any other text is taken as a path.
std::string icon_path(std::string_view key_or_path);
// The far backdrop of a dungeon arena.
std::string arena(std::string_view id);

// Windows and pages.
struct Lobby {
    VBoxContainer *box = nullptr; // the page's content column
    HBoxContainer *bar = nullptr; // the page sheet's bottom action row
};
// A host window as a full-height page: the title centred on a plaque and, when the picture is
// packaged, the backdrop covering the panel at `dim` brightness ("LobbyBackdrop").
Lobby lobby_page(ScreenHost &host, const std::string &title, const std::string &name,
                 const std::string &backdrop = "", float dim = DIM);
// A host window above every other window (the modal layer drawn at order 100), its column named
// `name` with 16 between children.
VBoxContainer *entry_window(ScreenHost &host, const std::string &title, const std::string &name);
// The open window over the view height less the two shares, its title centred.
void tall_window(ScreenHost &host, double top_frac, double bottom_frac = -1);
// Centres the open window's title; `size` above 0 sets its font size too.
void center_title(ScreenHost &host, int size = 0);
// The open window's header row and its title label; null without them.
HBoxContainer *_header(ScreenHost &host);
Label *header_title(HBoxContainer *header);
// Moves the button into the open window's header, before its help and close buttons; nothing
// without a header (the button stays where it is).
void header_button(ScreenHost &host, Button &button);
// A centred, wrapped body note right under the header; null without a header.
Label *pinned_note(ScreenHost &host, const std::string &text);

// Panels.
// A framed picture panel of at least `min_h` named `name` added to `box`: the art covering it, a
// foe picture of `foe_px` centred over it when given. Returned for content laid on top.
PanelContainer *scene_panel(Control &box, const Icon &art, const Icon &foe = {}, float foe_px = 0,
                            float min_h = SCENE_MIN_H, const std::string &name = "ScenePanel");
// The arena panel of a dungeon: its far backdrop with an actor picture.
std::unique_ptr<PanelContainer> arena_scene(std::string_view id, const Icon &actor, float actor_px,
                                            float min_h = SCENE_MIN_H,
                                            const std::string &name = "ArenaScene");
// The hero panel added to `column`: the backdrop "EntryArena" when packaged (covering, dimmed), the
// art centred at `HERO_ART`, a top row with `corner` and, with `on_help`, a 56-square "?" named
// `help_name` (tooltip "Details").
PanelContainer *entry_hero(ScreenHost &host, Control &column, const Icon &art, const Icon &backdrop,
                           std::unique_ptr<Control> corner, std::function<void()> on_help,
                           const std::string &help_name = "EntryHelp", float height = HERO_HEIGHT);
// The framed card style of boards and information cards.
StyleBoxRef card_box(const Node *near = nullptr);
// A VBox in a card box named `name` added to `parent`, taking the spare width when `grow`.
VBoxContainer *card_column(Control &parent, const std::string &name, bool grow = true);
// A dark well named `name` (inner margin 10) that fills `box`; returns its list (rows 10 apart).
VBoxContainer *list_well(Control &box, const std::string &name);
// A centred row added to `parent`.
HBoxContainer *centered_row(Control &parent, const std::string &name, int gap = 16);
// A stretching spacer added to `box`.
Control *gap(Control &box, float ratio = 1);

// Chips and tiles.
// A chip 48 high: the icon (a key of `ICONS` or a path) at 32 and the label "InfoChipText" in the
// colour; `tip` is its tooltip, and an explained icon explains itself on a tap.
std::unique_ptr<PanelContainer> info_chip(const Node &near, const std::string &icon, const std::string &text,
                                          Color color = ui_kit::BONE, const std::string &tip = "");
// A framed square `px` wide: the art "RewardArt" (`art` px, 0: 0.68 of `px`) and, when given, the
// untranslated amount badge "RowIconBadge".
std::unique_ptr<PanelContainer> amount_tile(const Node &near, const Icon &icon, const std::string &amount,
                                            float px = 96, float art = 0);

// Buttons.
// The large entry button: the caption and, when `count` is given, a count pill "CountPill"; a
// disabled plate shows the disabled caption and takes no taps.
std::unique_ptr<Button> enter_plate(ScreenHost &host, const std::string &caption, const std::string &count,
                                    std::function<void()> call, bool primary = true,
                                    const std::string &name = "EnterPlate", bool disabled = false,
                                    Vec2 size = PLATE_SIZE);
// A window action: primary only when `primary` and not disabled, the icon before the text, the
// caption fitted to the width.
std::unique_ptr<Button> entry_action(ScreenHost &host, const std::string &text, std::function<void()> call,
                                     bool primary = true, const std::string &name = "EntryAction",
                                     bool disabled = false, const std::string &icon = "",
                                     Vec2 size = ACTION_SIZE);
// A captioned tool button 64 high with its icon over the caption.
std::unique_ptr<Button> corner_tool(ScreenHost &host, const std::string &caption, const std::string &icon,
                                    std::function<void()> call);
// A framed reward button: the icon and amount; `on_tap` when given, else a tap explains a known
// icon or toasts `tip`. Gold rimmed when `selected`.
std::unique_ptr<Button> reward_button(ScreenHost &host, const std::string &icon, const std::string &amount,
                                      const std::string &tip, std::function<void()> on_tap = {},
                                      bool selected = false);
// The ember plate on a button, its caption in the bold kit face of `near`'s tree.
Button &ember_button(const Node &near, Button &button);
// The gear button that opens the battle presets window on layer `z`.
std::unique_ptr<Button> settings_button(ScreenHost &host, int z = MODAL_ORDER);

// The depth dial added to `box`: the caption, the number, and previous and next buttons (named
// `names[0]`, `names[1]`, tooltips `tips`) enabled by `can_prev` and `can_next`.
HBoxContainer *depth_dial(ScreenHost &host, Control &box, const std::string &caption, int64_t number,
                          std::function<void()> on_prev, std::function<void()> on_next, bool can_prev,
                          bool can_next, const std::array<std::string, 2> &names = {"DialPrev", "DialNext"},
                          const std::array<std::string, 2> &tips = {"", ""});
// The multiplier row `name` added to `box`: "X1" to "X" + `top`, the active one primary, each
// disabled unless `can(m)`; a tap calls `pick(m)`. `name_of(m)` names a button (else "Mult<m>").
HBoxContainer *entry_mult(ScreenHost &host, Control &box, const std::string &name, int top, int active,
                          const std::function<bool(int)> &can, std::function<void(int)> pick,
                          const std::function<std::string(int)> &name_of = {});

// Texts.
// The largest font size from `max_size` down to `min_size` at which `text` (translated, in
// capitals) fits `width`, set on the control; a label stops clipping. The text is never trimmed.
int fit(Control &control, std::string_view text, float width, int max_size,
        int min_size = ui_kit::FONT_BADGE);

// The notice dot: 16 square, pulsing, "RedDot", its left edge `offset.x` from the parent's right
// edge and its top `offset.y` down. One per parent.
class PulseDot : public Control {
public:
    static constexpr double PERIOD = 1.2;
    PulseDot();
    // The present brightness of the pulse, 0.6 to 1.
    float pulse() const { return pulse_; }

protected:
    void process(double dt) override;
    void notification(Notice notice) override;
    void draw(Canvas &canvas) override;

private:
    double phase_ = 0;
    float pulse_ = 1;
};
Control *red_dot(Control &parent, Vec2 offset = DOT_OFFSET);

} // namespace dungeon_kit
