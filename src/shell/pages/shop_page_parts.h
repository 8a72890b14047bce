#pragma once
// The builders the shop page's files share: texts and pictures, the plated buttons with content laid
// over them, the summon cards and draw rows, and the favour buttons. Only the page's own files
// include it.

#include "base/json.h"
#include "engine/geometry.h"
#include "ui/host_feedback.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class BoxContainer;
class Button;
class Control;
class GameState;
class HBoxContainer;
class Label;
class ScreenHost;
class VBoxContainer;

namespace shop_page {

struct State;

inline constexpr std::string_view DIAMOND_ICON = "assets/presentation/ui/icons_px/currency_diamond.png";
inline constexpr std::string_view TICKET_ICON = "assets/presentation/icons/errands/skill_ticket.png";
inline constexpr std::string_view AD_BADGE = "assets/presentation/ui/ad_gold/ad_play_badge.png";
inline constexpr std::string_view CLOCK_ICON = "assets/presentation/ui/icons_px/encounter_clock.png";
inline constexpr std::string_view BACKDROP = "assets/presentation/menu_backdrops/shop_relic_broker.png";
inline constexpr std::string_view BROKER_ART = "assets/presentation/shop_npc/cindra_v2.png";
inline constexpr std::string_view COFFER_ART = "assets/presentation/shop_npc/coffer_v2.png";
inline constexpr std::string_view CHECK_MARK = "assets/presentation/icons/attendance_check.png";

// The caption colour of a control that is not ready.
inline constexpr Color BLOCKED_TEXT = Color::bytes(0xa8, 0x9c, 0x86);

// The card picture of an icon key ("weapon", "accessory", "skill", "relic").
std::string card_icon(std::string_view key);

// The screen's shop state, or null on a host that keeps none.
State *state_of(ScreenHost &host);
// Rebuilds the shown page at the end of this frame.
void rebuild(ScreenHost &host);
// Seconds of the host's steady clock, for the analytics throttles.
double now_s(const ScreenHost &host);

// A label that never wraps, with a dark outline, passing touches on.
std::unique_ptr<Label> _text(ScreenHost &host, const std::string &text, int size, Color colour);
// A square picture `edge` wide, aspect kept, sharp pixels, passing touches on; null when missing.
std::unique_ptr<Control> _icon(ScreenHost &host, std::string_view path, float edge);
// A plated button ("ember" ready or selected, "iron" otherwise) named `name`, `height` high.
std::unique_ptr<Button> _plain_button(ScreenHost &host, const std::string &name, std::function<void()> action,
                                      std::string_view variant, float height);
// Lays `content` over the button inside a 4-pixel margin; the button grows to hold it.
void _inside(Button &button, std::unique_ptr<BoxContainer> content);
// A summon card's plain plate named `name` under `parent` and the column inside it, `gap` apart.
VBoxContainer *summon_card(Control &parent, const std::string &name, int gap);
// The square "%" odds button named "ShopOdds_" + `key`.
std::unique_ptr<Button> odds_button(ScreenHost &host, std::string_view key, std::function<void()> open);
// A disabled control's reason, shown as a toast with the error cue when it is tapped.
void set_blocked(Control &control, const std::string &reason);

// A quote of a summon operation, as the page reads it.
struct Quote {
    Dict raw;
    bool ok = false;
    bool locked = false;
    bool free_first = false;
    int64_t count = 0;
    int64_t cost = 0;
    std::string currency;
    std::string currency_label;
    std::string message;
    std::string reason;
};
Quote read_quote(const Dict &raw, int64_t count);
// The price picture of a quote: the skill ticket for a ticket currency, else the diamond.
std::string _cost_icon(const Quote &quote);
// The accessible name of a draw button.
std::string draw_name(const Quote &quote);

// A tap on a draw button that is not ready: the error cue, the diamond shortage entry for want of
// diamonds, else the quote's message.
void refuse_draw(ScreenHost &host, const Quote &quote);
// The draw buttons of `quotes` under `parent` named `prefix` + count, or the first locked quote's
// reason in their place (`prefix` + "LockReason").
void _draw_row(ScreenHost &host, Control &parent, const std::vector<Quote> &quotes,
               std::function<void(const Quote &)> commit, const std::string &prefix, bool stacked = false);

// A favour button named `id` at the end of `parent`.
Button *_ad_button(ScreenHost &host, Control &parent, int64_t count, int64_t wait, int64_t left,
                   std::function<void()> action, const std::string &id, const std::string &block = "");

// The summon cards of the Arms sub-tab and the relic summon into the broker's card column.
void _equipment(ScreenHost &host, VBoxContainer &column);
void _relic(ScreenHost &host, VBoxContainer &column);
// The coffer button on the broker's picture.
void _gift_button(ScreenHost &host, Control &picture);
// Any milestone of blades or talismans can be claimed now.
bool coffer_ready(GameState &game);
// The Wares tab.
void _goods(ScreenHost &host, VBoxContainer &page);

// The reveal of drawn gear or relics (the `received` rows of a draw).
void open_results(ScreenHost &host, const Dict &result);
// What follows a draw: a refusal's message as a toast, else the HUD, the reveal (`reveal`, the
// landed reveal when empty) and a new page.
using Reveal = std::function<void(ScreenHost &, const Dict &)>;
void drawn(ScreenHost &host, const Dict &result, const Reveal &reveal = {});
// A favour's advert at `placement`; once watched, `draw` runs on the game and `drawn` follows (the
// open window closes first when `close_window`).
void favour_advert(ScreenHost &host, std::string_view placement, std::function<Dict(GameState &)> draw,
                   bool close_window = false);

} // namespace shop_page
