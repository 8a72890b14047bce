#pragma once
// The summon quote controls of the weapon and talisman summon panel: the wallet row (the balance of
// the summon currency, with the Diamond glyph) and the action grid (one "SUMMON ×%d" button per
// quote over its price). Both size themselves in density units and lay themselves out again at the
// end of any frame in which they or the window changed size, so they stay readable and inside the
// panel on any phone. The width rules are free functions, checked by the tests without a tree.

#include <functional>
#include <string>
#include <vector>

class BoxContainer;
class ScreenHost;

namespace summon_quote_controls {

inline constexpr const char *DIAMOND_ICON = "assets/presentation/ui/icons_px/currency_diamond.png";
inline constexpr const char *WEAPON_PREFIX = "CollectionSummon_";
inline constexpr double GLYPH_DP = 20, WALLET_SPACING_DP = 6, WALLET_SP = 16;
inline constexpr double COLUMN_DP = 140, GAP_DP = 8, CAPTION_ROOM = 28;
inline constexpr double BUTTON_MIN_DP = 56, BUTTON_W_DP = 48, FACE_INSET_DP = 18, FACE_PAD_DP = 30;
inline constexpr double PAYMENT_SPACING_DP = 4, LINE_SPACING_DP = 2, FACE_SP = 16, COUNT_SHARE = 0.82;
inline constexpr int CAPTION_SIZE = 24, WALLET_SIZE = 24;
inline constexpr float PLATE_SCALE = 0.6f;

struct Quote {
    int count = 0;
    double cost = 0;
    std::string currency;
    std::string currency_label;
    bool ok = false;
    std::string message;
    double wallet = 0;
};

// Builders: each appends its controls to `box`.
void wallet(ScreenHost &host, BoxContainer &box, const Quote &quote);
void actions(ScreenHost &host, BoxContainer &box, const std::vector<Quote> &quotes,
             std::function<void(const Quote &)> commit, const std::string &prefix);

// The caption of a quote's button and its payment text.
std::string caption(const Quote &quote);
std::string payment(const Quote &quote);

// Columns of the action grid `width_px` device pixels wide (dp and sp in pixels). `caption_too_wide`:
// some caption in capitals is wider than its third of the grid.
int grid_columns(double width_px, double dp, double sp, int buttons, bool caption_too_wide);
// Whether a caption `caption_units` wide (in the grid's units) is too wide for three columns of a
// grid `grid_units` wide.
bool too_wide_for_three(double caption_units, double grid_units, double dp_units);
// The wallet label's minimum width: its natural width, but never more than the row leaves it.
double wallet_label_width(double natural, double row_width, bool glyph, double dp);

} // namespace summon_quote_controls
