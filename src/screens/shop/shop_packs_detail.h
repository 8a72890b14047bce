#pragma once
// The pack detail windows: what a tap on a pack (anywhere but its price button) opens. Three forms:
// the reward list of an ordinary pack, the card window of a pack that pays now and then daily (with
// its claim calendar), and the remove-ads window. Each carries the pack's own price button, which
// takes the pack the way every price button does. The choice of form, the rows of the list, the
// calendar's rows and its checked days are plain functions of the offer and its saved state.

#include "base/json.h"
#include "screens/shop/shop_packs.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Control;
class ScreenHost;
class VBoxContainer;

namespace shop_packs {

inline constexpr std::string_view DETAIL_NAME = "PackDetail";
inline constexpr std::string_view NO_ADS_LINE = "Every ad reward without watching, forever.";
inline constexpr std::string_view ADFREE_BELL = "assets/presentation/offers/flow_b/adfree_bell.png";
inline constexpr std::string_view NO_ADS_ICON = "assets/presentation/icons/offers/no_ads.png";
inline constexpr std::string_view RIBBON_PLATE = "assets/presentation/offers/flow_b/ribbon_plate_x2.png";
inline constexpr std::string_view POUCH_DIAMOND = "assets/presentation/offers/flow_b/pouch_diamond.png";
inline constexpr int CALENDAR_ROW = 15;
inline constexpr float MONTH_CARD_W = 646, MONTH_CARD_H = 849;
inline constexpr float ADFREE_W = 666, ADFREE_H = 1060;
inline constexpr float ADFREE_TILE_W = 175, ADFREE_TILE_H = 191;
inline constexpr int ADFREE_TILES_A_ROW = 3;

enum class DetailForm { List, Card, AdFree };
// Remove-ads packs get their own window; packs with both rewards and daily rewards the card window.
DetailForm detail_form(const Dict &offer);

// One row of the reward list: `PackDetailRow` for a reward, `PackDetailDaily` for a daily reward,
// `PackDetailFund` for a reward of the first growth fund step.
struct DetailRow {
    std::string_view node;
    Dict reward;
};
std::vector<DetailRow> detail_rows(const Dict &offer);

// "x" and the amount (1 when missing) with grouped digits; a mantle's grade text.
std::string reward_amount(const Dict &reward);
// A skill's own name, else the reward's translated name.
std::string reward_title(ScreenHost &host, const Dict &reward);

// The cells of each calendar row: at most `CALENDAR_ROW` a row, the last row holding the rest.
std::vector<int> calendar_rows(int64_t days);
// Days already mailed for the pack: the `sent` of its last daily payment entry in the offers state,
// or -1 when there is none.
int64_t sent_days(const Dict &offer_state, std::string_view id);

// One tile of the remove-ads window: a reward, the Ember Keys of a pack without daily rewards, or a
// daily reward ("For %d days").
struct AdFreeTile {
    enum Kind { Reward, Keys, Daily } kind = Reward;
    Dict reward;
};
std::vector<AdFreeTile> adfree_tiles(const Dict &offer);
// Whether the Ember Key line stands beside the remove-ads price button (keys and daily rewards).
bool adfree_key_line(const Dict &offer);

// Opens the form of `offer_id`'s window; nothing for an id outside the catalogue.
void pack_detail(ScreenHost &host, const std::string &offer_id);
void _card_detail(ScreenHost &host, const Dict &offer, VBoxContainer &box);
void _adfree_detail(ScreenHost &host, const Dict &offer);
// A tap on `control` (buttons inside keep theirs) opens the pack's detail window.
void _detail_tap(Control &control, ScreenHost &host, const std::string &offer_id);

} // namespace shop_packs
