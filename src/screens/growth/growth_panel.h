#pragma once
// The training page: the rows through which the player buys character levels with experience and
// the seven trained stats with gold, on the hero page's "Enhance" tab (the level row, the amount row
// and the stat rows) and, level row and amount row only, above the growth points card of its
// "Growth" tab. The prices stay current while gold flows in: a 0.5 s stamp check requotes only what
// changed, and after the first build at most one uncached quote runs a frame, the row bought from
// first. A buy button buys on a tap and, held, again after `HOLD_DELAY` and then at the hold pace.
//
// The panel is a node under the page it was built into and goes with it; the amount chosen lives on
// the host (`growth_request`), so a rebuilt page shows it again. Main thread only.

#include "base/json.h"
#include "engine/node.h"
#include "growth/growth_runtime.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Button;
class Control;
class GameState;
class Label;
class ProgressBar;
class ScreenHost;
class VBoxContainer;

namespace growth_panel {

inline constexpr double HOLD_DELAY = 0.4;
inline constexpr double HOLD_REPEAT = 0.09;
inline constexpr double REFRESH_PERIOD = 0.5;
inline constexpr int REQUOTES_PER_FRAME = 1;
inline constexpr float ROW_ICON = 96, BUY_W = 150, BUY_H = 96;

// Node names other screens and the tests find.
inline constexpr const char *PANEL = "GrowthPanel";
inline constexpr const char *AMOUNTS = "GrowthAmounts";
inline constexpr const char *ROW_PREFIX = "GrowthStat_";
inline constexpr const char *BUY_PREFIX = "GrowthBuy_";
inline constexpr const char *CYCLE = "GrowthAmountCycle";
inline constexpr const char *BUDGET = "EnhanceGoldBudget";
inline constexpr const char *LORE = "MorvaneLoreOpen";
inline constexpr const char *HELP = "GrowthHelp";
inline constexpr const char *PREVIEW = "GrowthPreviewField";
inline constexpr const char *PRICE = "GrowthBuyPrice";
inline constexpr const char *CAPTION = "GrowthBuyCaption";
inline constexpr const char *COIN = "PriceCoin";
inline constexpr const char *LOCK = "PriceLock";
inline constexpr const char *LEVEL_EXP = "LevelExpValue";
// The host mark holding the amount request.
inline constexpr const char *REQUEST_MARK = "growth_request";
inline constexpr const char *LORE_ART = "assets/presentation/icons/morvane_lore/lore_might.png";
inline constexpr const char *COIN_ART = "assets/presentation/ui/icons_px/currency_gold.png";

// The stat rows of "Enhance", in page order.
inline constexpr std::array<std::string_view, 7> ENHANCE_STATS = {
    "attack", "health", "recovery", "crit_multiplier", "crit_chance", "death_strike", "death_strike_chance"};

// The amount request: 1, 10, 100 or -1 (MAX); anything else on the host reads as 1.
int64_t request(const ScreenHost &host);
// 1 → 10 → 100 → MAX → 1.
int64_t next_request(int64_t request);
// "x1", "x10", "x100" or "MAX".
std::string request_text(int64_t request);

// Whether the saved experience pays the next character level now: the level row and the dock's
// HERO button light their dots, so a new player finds where levels are bought.
bool level_ready(const GameState &game);

// Texts of a row.
std::string display_name(std::string_view stat);
// The host's wallet number form: abbreviated as the settings say (the default), else grouped.
std::string wallet_number(const GameState *game, double value);
// A stat value as the row shows it, its long form (grouped digits) and the form of a gain.
std::string value_form(const GameState *game, std::string_view stat, double value);
std::string long_form(const GameState *game, std::string_view stat, double value);
std::string gain_form(const GameState *game, std::string_view stat, double gain);

// What a row shows for a quote: pure, so the rules of the display are tested without a window.
enum class PriceTone { White, Red, Muted };
struct RowView {
    std::string title;
    std::string rank;
    std::string preview;
    bool preview_gold = false;
    std::string caption;
    std::string price;
    PriceTone tone = PriceTone::Muted;
    bool coin = false;
    bool lock = false;
    bool ok = false;
    std::string tooltip;
    std::string accessible;
    // The level row's share of the next level, 0 to 100.
    double share = 0;
};
RowView row_view(const GameState &game, std::string_view stat, const Dict &quote);

class GrowthPanel : public Node {
public:
    GrowthPanel(ScreenHost &host, VBoxContainer &target, bool only_level);

    // Builds the rows into the target and quotes them all; called once.
    void build();
    // The timer's work (also when a kept page comes back): refresh, and on the Growth tab bring the
    // growth points card along when the level changed.
    void tick();
    // One refresh: the stamp check, then the rows whose keys changed, within the requote budget.
    void refresh();
    // A press of a row's buy button; `repeat` for the presses a hold makes.
    void tap(std::string_view stat, bool repeat);
    void flush();

    bool only_level() const { return only_level_; }
    bool dirty() const { return dirty_; }
    // Rows waiting for a requote, and the uncached quotes made so far.
    std::vector<std::string> pending() const;
    int quotes_made() const { return quotes_made_; }
    const Dict *quote_of(std::string_view stat) const;

private:
    struct Row {
        std::string stat;
        Dict quote;
        std::string key;
        NodeRef button, title, rank, preview, caption, price, coin, lock, bar, bar_text, dot;
        bool shown_ok = false;
        bool styled = false;
        bool inside = true;
        // A hold that left the button or failed buys nothing more until the next real press.
        bool hold_stopped = false;
        double last_hold_ms = -1, last_took_ms = 0;
    };

    void build_amounts(VBoxContainer &target);
    void build_row(VBoxContainer &target, std::string_view stat);
    void redraw(Row &row);
    void update_budget();
    void mark_dirty(std::string_view stat);
    void follow_up();
    bool on_screen() const;
    bool covered() const;
    Row *row(std::string_view stat);
    void refresh_points();

    ScreenHost &host_;
    NodeRef target_, budget_;
    bool only_level_;
    int64_t request_ = 1;
    std::vector<Row> rows_;
    std::string stamp_, gold_text_;
    std::string priority_;
    bool follow_up_scheduled_ = false;
    bool quoted_once_ = false;
    bool dirty_ = false, points_dirty_ = false;
    int64_t last_level_ = -1;
    bool ticked_ = false;
    int quotes_made_ = 0;
    int64_t quote_frame_ = -1;
    int quotes_this_frame_ = 0;
    std::vector<std::string> pending_;
};

// Builds the panel into `target` and starts its refresh; the panel is a child of `target`.
GrowthPanel *build(ScreenHost &host, VBoxContainer &target, bool only_level = false);
// The live panel under `page`, or null.
GrowthPanel *find(Node &page);

} // namespace growth_panel
