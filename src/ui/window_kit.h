#pragma once
// The window kit: what the game's modal windows are built from. A window opens through the host's
// one modal (`window`) and may take a page shape (`page_sheet`, `lock_size`, `pin_top`), header
// tools (`header_wallet`, `help_note`) and a footer fixed under its scrolling body. Bodies are made
// of the kit's rows and tiles (list cards, icon tiles, reward chips, value bars, section headers,
// tab bars, ladders) and its buttons, all on the kit's plated small button (ui/host_widgets.h).
// Node names and marks are the ones screens, tutorials and the tour find controls by.
//
// Pictures are named by packaged path (or given as a texture) and resolved once, when their
// control enters the tree, never while drawing; a missing file shows nothing. The check and lock
// marks of buttons and locked rows are drawn glyphs.
//
// Also the number texts every window row, chip and stat line writes its amounts with.

#include "base/json.h"
#include "engine/containers.h"
#include "engine/style_box.h"
#include "engine/texture.h"
#include "engine/widgets.h"
#include "ui/ui_kit.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ScreenHost;

namespace window_kit {

// Numbers.
// From a magnitude of 1,000,000 the short form; a whole value grouped by thousands; any other
// value with at most two decimals, trailing zeros dropped. Not finite: the short form's "∞".
std::string fmt_num(double v);
// A percentage: from 10,000 the short form; from 100 the grouped whole part; from 1 at most two
// decimals; 0 as "0"; below 1 at most four decimals, "<0.0001" for a positive value that would
// show as 0; then "%". With `sign`, a positive value gets a "+" in front.
std::string fmt_pct(double v, bool sign = false);
// The digits of `n` with a comma before every group of three from the right, "-" in front of a
// negative.
std::string _grouped(int64_t n);

// Titles of the windows dressed as full system screens.
inline constexpr std::array<std::string_view, 19> SYSTEM_SCREEN_TITLES = {"MORVANE FIRMAMENT",
                                                                          "ENGRAVING",
                                                                          "HERO'S LEGACY",
                                                                          "MANTLE",
                                                                          "MASTERY",
                                                                          "MEMORY TREE",
                                                                          "OATH INSCRIPTIONS",
                                                                          "RELICS",
                                                                          "RUNES",
                                                                          "SKILL REFINEMENT GROUNDS",
                                                                          "SKILL STONES",
                                                                          "SOUL FORGE",
                                                                          "SPIRITS",
                                                                          "SPIRIT EVOLUTION",
                                                                          "UMBRAL ORB",
                                                                          "VIGIL FONT",
                                                                          "WRAITHKIN",
                                                                          "WYRMBLOOD",
                                                                          "CHARACTER STATUS"};
// Window names dressed as system screens too.
inline constexpr std::array<std::string_view, 6> SYSTEM_SCREEN_WINDOWS = {
    "FamiliarWindow", "SkillMasteryTreeWindow", "SpiritInventoryModal", "SpiritCatalogueModal",
    "NoviceDiary",    "DrillLedgerWindow"};
// The side of a system screen's close button, and the least size of its page bar's buttons.
inline constexpr double SYSTEM_CLOSE_SIDE = 80.0;
inline constexpr Vec2 SYSTEM_ACTION_MIN{180, 80};
// A title of the list, alone or followed by a blank and more words.
bool is_system_screen_title(std::string_view title);
bool is_system_screen_window(std::string_view name);

// Art.
inline constexpr std::string_view CHECK_ICON = "assets/presentation/icons/attendance_check.png";
inline constexpr std::string_view LOCK_ICON = "assets/presentation/ui/icons_px/glyph_lock.png";
inline constexpr std::string_view PLAQUE = "assets/presentation/ui/stage_plaque.png";
inline constexpr std::string_view LEAD_HALO = "assets/presentation/offers/fx_halo.png";
inline constexpr std::string_view BATTLE_GLYPH = "assets/presentation/ui/icons_px/glyph_battle.png";
inline constexpr std::string_view GUIDE_BOOK_ICON = "assets/presentation/ui/icons_px/glyph_guide_book.png";

// Colours: bars, glows, rows, tiles and the places of a ladder.
inline constexpr Color BAR_FILL = Color::bytes(0xc0, 0x8a, 0x3e);
inline constexpr Color BAR_FULL = Color::bytes(0x8f, 0xd1, 0x6f);
inline constexpr Color BAR_BACK = Color::bytes(0x14, 0x0f, 0x0b);
inline constexpr Color GLOW_GOLD = Color::bytes(0xec, 0xb8, 0x5e);
inline constexpr Color GLOW_EMBER = Color::bytes(0xe0, 0x60, 0x3a);
inline constexpr Color ROW_BG = Color::bytes(0x2a, 0x20, 0x18);
inline constexpr Color ROW_EDGE = Color::bytes(0x6e, 0x52, 0x35);
inline constexpr Color ROW_READY_BG = Color::bytes(0x3a, 0x2c, 0x1c);
inline constexpr Color ROW_READY_EDGE = Color::bytes(0xec, 0xb8, 0x5e);
inline constexpr Color ROW_DONE_BG = Color::bytes(0x24, 0x1c, 0x16);
inline constexpr Color ROW_DONE_EDGE = Color::bytes(0x4a, 0x3a, 0x2c);
inline constexpr Color TILE_RIM = Color::bytes(0x6e, 0x52, 0x35);
inline constexpr Color TILE_FILL = Color::bytes(0x16, 0x11, 0x0d);
inline constexpr Color CELL_BG = Color::bytes(0x1c, 0x15, 0x10);
inline constexpr Color CELL_EDGE = Color::bytes(0x4a, 0x3a, 0x2c);
inline constexpr std::array<Color, 3> PLACE_TINT = {
    Color::bytes(0xec, 0xb8, 0x5e), Color::bytes(0xc9, 0xd1, 0xd9), Color::bytes(0xc9, 0x8a, 0x4b)};

// Sizes.
inline constexpr int LIST_GAP = 8;           // between the rows of a list window
inline constexpr int ROW_GAP = 14;           // inside a list row
inline constexpr float ROW_ICON = 96;        // the row picture
inline constexpr float ROW_MIN_HEIGHT = 128; // a list card
inline constexpr float COMPACT_ROW_HEIGHT = 96;
inline constexpr float COMPACT_ROW_ICON = 72;
inline constexpr float CHIP_W = 96; // a reward chip's side
inline constexpr float ACTION_W = 150, ACTION_H = 96;
inline constexpr float PRICE_W = 240, PRICE_H = 96;
inline constexpr float FOOTER_W = 260;
inline constexpr float SINGLE_ACTION_MIN_W = 240; // a row of one button
inline constexpr float HELP_SIDE = 56;
inline constexpr float WALLET_ICON = 36;
inline constexpr float TAB_HEIGHT = 64;
inline constexpr float SHEET_SIDE = 8; // a page sheet's side margins
// A longer subtitle goes into the card's tooltip unless the card asks to keep it whole.
inline constexpr size_t SUBTITLE_KEEP = 26;

// A picture: a packaged path, or a texture made in code.
struct Icon {
    std::string path;
    TextureRef texture;
    Icon() = default;
    Icon(const char *p) : path(p ? p : "") {}
    Icon(std::string p) : path(std::move(p)) {}
    Icon(std::string_view p) : path(p) {}
    Icon(TextureRef t) : texture(std::move(t)) {}
    bool empty() const { return path.empty() && !texture; }
};

// A reward shown by a button or a chip: its icon and its amount text.
struct Reward {
    Icon icon;
    std::string amount;
    bool empty() const { return icon.empty() && amount.empty(); }
};

// One action button of a list card: `state` ("claim", "pending", "go", "claimed", "locked")
// sets its caption, look and enabling (see `action_button`); `name` names it.
struct ActionSpec {
    std::string state;
    std::string name;
    std::string text;
    Reward reward;
    float width = ACTION_W;
    float height = ACTION_H;
    std::function<void()> call;
};

// A list card: see `list_card`.
struct CardSpec {
    std::string name;
    bool compact = false;
    std::string state; // "", "ready" (highlighted) or "done" (muted title, dimmed chip)
    Icon icon;
    Color icon_rim = TILE_RIM;
    std::string icon_badge;
    Dict icon_reward; // the reward row a tap on the icon inspects (the mark `inspect_reward`)
    std::string title;
    std::string subtitle;
    std::string sub_name = "RowSubtitle";
    bool keep_subtitle = false;
    std::optional<std::pair<double, double>> progress; // value, maximum
    std::string bar_text;
    std::optional<Reward> chip;
    std::optional<ActionSpec> action;
    std::vector<ActionSpec> extra; // further buttons, before the action
};

// A button of `action_row`.
struct ButtonSpec {
    std::string text;
    std::function<void()> call;
    std::string name;
    bool primary = false;
    bool disabled = false;
    Icon icon;
    float width = 0;
    float height = 0; // 0: the row's height
};

// A need of `locked_state`: its text and whether it is met.
struct Need {
    std::string text;
    bool met = false;
};

// A tier of `reward_ladder`: places `from` to `to`, an optional label in place of the places, and
// its rewards.
struct LadderTier {
    int from = 1;
    int to = 1;
    std::string label;
    std::vector<Reward> rewards;
};

// Windows.
// Opens the host's window titled `title` (compact), names its body `name` and marks it
// "window_kit"; a name of `SYSTEM_SCREEN_WINDOWS` makes it a system screen. Returns the body.
VBoxContainer *window(ScreenHost &host, const std::string &title, const std::string &name);
// The open window as a page sheet: its top `top_frac` of the view height below the screen's top,
// narrow sides, reaching the screen's bottom when `edge`; returns its page bar's action row
// "PageActions" (in "PageBar", hidden while empty). Without an open window, a new row that is in
// no window (held hidden by the host until the next such call).
HBoxContainer *page_sheet(ScreenHost &host, double top_frac = 0.21, bool edge = true);
// Whether the open window is a page sheet the screen's whole height, which hides the page.
bool whole_sheet(ScreenHost &host);
// The open window's "PageActions" row, made with its "PageBar" when missing; null without a
// window. The buttons of a system screen's page bar are at least `SYSTEM_ACTION_MIN`.
HBoxContainer *_page_actions(ScreenHost &host);
// The open window's close button, or null.
Button *page_close(ScreenHost &host);
// The open window at least `top` below the screen's top; nothing for a system screen.
void pin_top(ScreenHost &host, float top);
// Sets the open window's frame margins, each at least the screen's safe margin, and answers those
// it set: every shape a window takes keeps clear of a notch and a home bar.
Sides frame_margins(ScreenHost &host, Sides wanted);
// The open window `height` high (0: the whole height the screen leaves it).
void lock_size(ScreenHost &host, float height = 0);
// A system screen's picture, dimmed, under the open window's content; nothing when it is not
// packaged or the window has one already.
void system_backdrop(ScreenHost &host, std::string_view path);
// The height of the open window's body without scrolling; 0 without a window.
float room(ScreenHost &host);
// The row fixed under the open window's scrolling body, above its page bar ("WindowFixedFooter"),
// made when missing; null without a window.
HBoxContainer *fixed_footer(ScreenHost &host);
// Sizes a header's "?" and close buttons alike and moves them to its end, help before close.
void tidy_header(HBoxContainer &header);
// The icon and the short form of `amount` in the open window's header, before its help and close
// buttons, with the tooltip of `title` and "Owned"; null when the window has no header.
HBoxContainer *header_wallet(ScreenHost &host, const Icon &icon, double amount, const std::string &title,
                             const std::string &node_name = "HeaderWallet");
// A "?" button ("WindowHelp", 56 square, tooltip "Details") that opens `help_cards`: in the header
// when `parent` is the open window's body and the header shows no "?" yet, else in a right-aligned
// row "WindowHelpRow" added to `parent`.
Button *help_note(ScreenHost &host, Control &parent, const std::string &text, std::vector<Icon> icons = {});
// The full-screen help sheet "HelpCards" above everything: the translated text cut into one card per
// sentence and per line, each with the icon of its index, led by the first icon (else the guide
// book). Any tap closes it.
Control *help_cards(ScreenHost &host, const std::string &text, const std::vector<Icon> &icons = {});
inline constexpr int HELP_CARDS_LAYER = 200;
// The full-screen layer of a sheet that any tap closes (the help cards, an icon's help card): it takes
// every touch and frees itself on a releasing tap. An open one of the same name leaves the host at once,
// so the new one has the name; the new one covers the host at `z` over a dim `dim_name`, and the
// caller adds it to the host once its content is built.
std::unique_ptr<Control> tap_away_layer(ScreenHost &host, std::string_view name, int z,
                                        std::string_view dim_name, float dim_alpha);
// The cards of a help text: cut after ".", "!", "?" or "。" followed by a blank or the end, and at
// line breaks; blanks around each card trimmed, empty ones dropped.
std::vector<std::string> _help_sentences(std::string_view text);
// Fills a window body: the lead art (`art` when that file exists, else chosen by the OK button's
// name, else none), the centred message and a row of a primary OK and a plain cancel button named
// `ok_name` and `cancel_name`. Returns the row.
HBoxContainer *confirm(ScreenHost &host, VBoxContainer &box, const std::string &message,
                       const std::string &ok_text, std::function<void()> ok_call,
                       const std::string &cancel_text, std::function<void()> cancel_call,
                       const std::string &ok_name, const std::string &cancel_name,
                       const std::string &art = "");
// The window title on a plaque, centred.
Label *plaque_title(ScreenHost &host);
// Spacers around the body's children from `from` on, so they sit in the middle of its height.
void center_body(VBoxContainer &box, int from = 0);
// An empty "BodySpacer" that takes the spare height and no touches.
std::unique_ptr<Control> _body_spacer();

// Buttons.
// The kit's plated look on a button ("ember" when primary, else "iron") with its caption colours.
void _kit_button(const Node &near, Button &button, bool primary = false);
// The state button: "claim" (CLAIM, primary) and "pending" (CLAIM, plain) are enabled and show
// `reward` in place of the caption when given; "go" (GO) is enabled and primary; "claimed" (DONE,
// check mark) and "locked" (LOCKED, lock mark) are disabled and plain. `text` replaces the
// default caption. The caption is the label "ActionCaption"; a reward is the stack "RewardStack"
// of "RewardArt" over "RewardAmount".
std::unique_ptr<Button> action_button(ScreenHost &host, std::string_view state, std::function<void()> call,
                                      const std::string &text = "", const Reward &reward = {},
                                      float width = ACTION_W, float height = ACTION_H);
std::unique_ptr<Button> action_button(ScreenHost &host, const ActionSpec &spec);
// A row "WindowActions" (8 apart) of the kit's small buttons sharing its width, each `height`
// high; a row of one button is centred and at least 240 wide. Added to `parent`; returns the row.
HBoxContainer *action_row(ScreenHost &host, Control &parent, const std::vector<ButtonSpec> &specs,
                          float height = 64);
// A button showing "PriceCaption" over the row "PriceRow" of the icon and "PriceAmount"; the
// primary look only when `primary` and not `disabled`.
std::unique_ptr<Button> price_button(ScreenHost &host, const std::string &caption, const Icon &icon,
                                     const std::string &amount, std::function<void()> call,
                                     bool primary = true, const std::string &name = "", bool disabled = false,
                                     float width = PRICE_W, float height = PRICE_H);
// A centred button `width` wide and of the standard control height under `parent`, or with no
// parent in the open window's fixed footer; null when there is neither.
Button *footer_button(ScreenHost &host, Control *parent, const std::string &text, std::function<void()> call,
                      bool primary = true, const std::string &name = "", bool disabled = false,
                      float width = FOOTER_W);

// Rows, cards and tiles.
// The framed card of one list row: stretched across, at least 128 high, passing touches on, its
// fill and edge by `state` ("ready", "done" or plain), which it carries as the mark `row_state`.
std::unique_ptr<PanelContainer> row_card(std::string_view state = "");
// A row card named `spec.name` added to `parent`: its first child "RowLine" holds the icon tile
// "RowIcon" (first, when there is an icon), the text column "RowText" (the title "RowTitle" in
// at most two lines, muted when done; the subtitle, named `sub_name`, only when given, clipped
// with an ellipsis, or in the card's tooltip when longer than 26 characters unless kept; the
// value bar of `progress`), the reward chip "RewardChip" (dimmed when done), the `extra` buttons
// and the action button named by its spec. Returns the card.
PanelContainer *list_card(ScreenHost &host, Control &parent, const CardSpec &spec);
// A framed square "RowIcon" of side `px` (dark fill, 2 px rim, 4 px inset): with a badge, the
// picture above the text "RowIconBadge" (fitted to `px` less 10 from 26 down to 16), else the
// picture alone at `px` less 8.
std::unique_ptr<PanelContainer> icon_tile(const Node &near, const Icon &icon, Color rim = TILE_RIM,
                                          float px = ROW_ICON, const std::string &badge = "");
// A small white label "CornerBadge" in the tile's top right corner.
Label *corner_badge(const Node &near, Control &tile, const std::string &text);
// A square frame "IconFrame" around a picture.
std::unique_ptr<PanelContainer> icon_frame(const Node &near, const Icon &picture, Color rim = TILE_RIM,
                                           float size = 112);
// A framed chip "RewardChip" `side` square: the stack "RewardStack" of the art "RewardArt" (`art_px`,
// 0: the side less 40) over "RewardAmount" (fitted from the header size down to 16 into the side
// less 10), dimmed to 55 % when `dim`.
std::unique_ptr<PanelContainer> reward_chip(const Node &near, const Icon &icon, const std::string &amount,
                                            bool dim = false, float art_px = 0, float side = CHIP_W);
inline constexpr float CHIP_DIM = 0.55f;
// A progress bar "ValueBar": the maximum at least 1, the value held within 0 and it, the fill in
// `BAR_FULL` once full; its centred caption "RowBarValue" is `caption`, or both values in the short
// form ("%s / %s") when empty.
std::unique_ptr<ProgressBar> value_bar(const Node &near, double value, double maximum, Color fill = BAR_FILL,
                                       const std::string &caption = "");
// Adds to `row` the current value, an arrow and the next value in green; the arrow hides when
// `next` is empty.
void value_cells(Control &row, const std::string &now, const std::string &next, int size = ui_kit::FONT_BODY);
// A gold section title with, when `right` is not empty, a muted note "SectionNote" at its right
// end, over a rule. Added to `parent`; returns it.
VBoxContainer *section_header(Control &parent, const std::string &text, const std::string &right = "");
// A rule line "RuleLine" led by an icon with a text.
HBoxContainer *rule_line(Control &box, const Icon &icon, const std::string &text);
// The thin rule "FooterRule" above a footer.
Control *footer_rule(Control &box);
// A small rounded tag: the fill darkened from `color`, its border `color`, the text lightened; at
// least 96 wide.
std::unique_ptr<PanelContainer> chip(const Node &near, const std::string &text, Color color);
// A text column "InfoBlock" beside a picture, added to `parent`.
VBoxContainer *info_block(Control &parent);
// A stat line: the label at the left, the value at the right. Added to `parent`.
HBoxContainer *stat_row(Control &parent, const std::string &label, const std::string &value);
// Stat lines `columns` to a row. Added to `parent`.
GridContainer *stat_grid(Control &parent, const std::vector<std::pair<std::string, std::string>> &rows,
                         int columns = 2);
// The locked card "LockedState": the lead art when given, the purpose and one row per need, a
// check and green text when met, a lock and gold text when not.
PanelContainer *locked_state(Control &parent, const Icon &art, const std::string &purpose,
                             const std::vector<Need> &needs);
// A row "TabBar" of tab buttons 64 high, the `active` one primary and marked; `names[i]` names tab
// i (else "Tab<i>"), `dots[i]` adds a red dot, `locked[i]` disables it. A tap calls `on_select(i)`.
HBoxContainer *tab_bar(ScreenHost &host, Control &parent, const std::vector<std::string> &labels, int active,
                       std::function<void(int)> on_select, const std::vector<std::string> &names = {},
                       const std::vector<bool> &dots = {}, const std::vector<bool> &locked = {});
// A ladder "RewardLadder": per tier a row named `row_prefix` + `from` with the places ("1", or
// "4-10"; the first three unlabelled rows in their place tints) or the translated label, then a
// chip per reward.
VBoxContainer *reward_ladder(Control &box, const std::vector<LadderTier> &tiers,
                             const std::string &row_prefix);
// A centred stage added to `box`: the icon at `px` over ray and halo glows tinted `glow`. Returns
// the icon's node, named `node_name`.
Control *lead_art(Control &box, const Icon &icon, float px = 96, const std::string &node_name = "LeadArt",
                  Color glow = GLOW_GOLD);

// Taps and explanations. A tap is a press and a release no more than `TAP_SLOP` units apart while
// the control itself moved no more than that (a list scrolled under the finger); inside a scroll
// area a press that turns into a drag is no tap at all. A tap target takes the press (innermost
// first), so the buttons and targets inside it keep theirs.
inline constexpr float TAP_SLOP = 14;
inline constexpr std::string_view TIP_AT_CONTROL = "tip_at_control";
inline constexpr std::string_view INSPECT_REWARD = "inspect_reward";
// Runs `action` on a tap of `control`; a second call replaces the action.
void tap_only(Control &control, std::function<void()> action);
// The tooltip becomes `title`; a tap opens the icon help card with the icon, the title, the line and
// the item's details (at the control when it carries the mark `tip_at_control`). Returns the control.
Control &tip(Control &control, const Icon &icon, const std::string &title, const std::string &line = "",
             const std::string &item = "");
// A tap opens the explanation of the icon from the toolkit's table; nothing for an icon without one.
void _explain_on_tap(Control &control, const Icon &icon);
// Marks the control with the reward row (the mark `inspect_reward`) and makes a tap `inspect` it;
// `back` runs when the player leaves the window it opens. An empty row leaves the control as it is.
void inspectable(Control &control, const Dict &reward, std::function<void()> back = {});
// Opens the detail of a reward row through the screen that owns it: a `skill` row of a known skill,
// a `spirit` row with an item (grade 5 unless given), a `weapon` or `accessory` row with an item, a
// `mantle` row with an item, a `look` row of a look that exists; any other row opens
// `reward_info`. The host's back action becomes `back`. Nothing for an empty row.
void inspect(ScreenHost &host, const Dict &row, std::function<void()> back = {});
// The reward information window (body named `name`): titled with the reward's name, its art, "x"
// and the amount when above 0, and the item's details when the row names a known item.
VBoxContainer *reward_info(ScreenHost &host, const Dict &row, const std::string &name = "RewardInfoWindow");
// The name a reward row is shown under: its item's name (of the items table, or the skill's for a
// skill row), else the name of its type's icon, else the type itself.
std::string _reward_name(ScreenHost &host, const Dict &row);
// The game screen a control lies under, or null.
ScreenHost *_host_of(const Node &node);

// Helpers.
// A word-wrapping row label.
std::unique_ptr<Label> _row_label(const Node &near, const std::string &text, int size = ui_kit::FONT_BODY,
                                  Color color = ui_kit::BONE);
// A picture `px` square, aspect kept and centred, taking no touches; a path is looked up when the
// picture first enters the tree (its path is the mark "art").
std::unique_ptr<TextureRect> _art(const Icon &icon, float px);
// The texture of an icon now, or none when its file is missing.
TextureRef _tex(ScreenHost &host, const Icon &icon);
// A flat cell frame: the kit's dark cell unless told otherwise.
std::shared_ptr<StyleBoxFlat> _cell_style(Color bg = CELL_BG, Color edge = CELL_EDGE, float width = 2);

// A drawn mark: the check or the lock glyph.
enum class Glyph : uint8_t { Check, Lock };
std::unique_ptr<Control> glyph(Glyph kind, float side, Color color);

} // namespace window_kit
