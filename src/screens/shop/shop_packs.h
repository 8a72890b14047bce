#pragma once
// The pack kit: the names, art, colours, clocks, limits and reward texts every screen that shows a
// pack takes from one place (the packs tab, the Ember Key shop, the stage cache banner, the detail
// windows, popups and pass screens, the HUD offer button). The helpers read an offer record and a
// reward row and never change the saved state.
//
// What is pure maths or text is a free function that needs neither a game nor a node tree; the
// translated patterns are handed in through `Words` and filled by our own formatter afterwards, so a
// translation never becomes a format of its own.

#include "base/json.h"
#include "engine/geometry.h"
#include "engine/node.h"
#include "engine/texture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class Button;
class Control;
class FileSystem;
class GameState;
class Label;
class PanelContainer;
class ResourceCache;
class ScreenHost;
class StyleBox;
struct Sides;
class TextureRect;
class VBoxContainer;

namespace shop_packs {

// The translation of an English text; the identity when none is given.
using Words = std::function<std::string(std::string_view)>;
// `text` through `words`, or as it is without them.
std::string said(const Words &words, std::string_view text);

inline constexpr std::string_view CHEST_DIR = "assets/presentation/icons/offers/";
inline constexpr std::string_view HEADER_DIR = "assets/presentation/offers/";
inline constexpr std::string_view FLOW_DIR = "assets/presentation/offers/flow_b/";
inline constexpr std::string_view REGIONS_PATH = "data/regions.json";
inline constexpr std::string_view PROFILES_PATH = "data/world_profiles.json";
// A stage pack belongs to the region that holds the stages after its trigger, this many a region.
inline constexpr int64_t STAGES_PER_REGION = 20;

struct Themed {
    std::string_view key;
    uint32_t rgb;
};
inline constexpr Themed THEME_COLORS[] = {
    {"water", 0x3f8ae6}, {"fire", 0xe8602a},   {"wind", 0x2fc29c},  {"earth", 0xe2aa3a},
    {"focus", 0x4d73e6}, {"hunter", 0xd23a2a}, {"ember", 0xd9822b}, {"stage", 0xc9913f},
};
inline constexpr Themed PERIOD_COLORS[] = {{"day", 0x3fd08c}, {"week", 0x4d9df0}, {"month", 0xb46cf0}};

struct Named {
    std::string_view id;
    std::string_view art;
};
// Pack art by offer id, each a file of `FLOW_DIR` with ".png".
inline constexpr Named PACK_ART[] = {
    {"card_30", "region_chest"},
    {"funds_short", "pouch_diamond"},
    {"daily_1", "brazier_ember"},
    {"daily_2", "brazier_ember"},
    {"weekly_diamond", "chest_gold_weekly"},
    {"jade_card", "chest_jade_card"},
    {"spark_099", "ember_spark"},
    {"week_card", "coffer_week_card"},
    {"growth_fund", "ascent_fund"},
    {"gear_short", "splinter_pouch"},
};
// The offers that open the pack grid, in this order.
inline constexpr std::string_view FIRST_CARDS[] = {"card_30", "funds_short", "daily_1", "weekly_diamond"};
// The reward types whose tiles count copies rather than amounts.
inline constexpr std::string_view HERO_TYPES[] = {"spirit", "skill", "weapon", "accessory", "mantle"};

// One region of the packaged region list; `round` is the pass through the list, from 1, on the
// records `region_of` hands out (0 on the list itself).
struct Region {
    std::string id;
    std::string name;
    std::string art;
    int64_t round = 0;
    bool empty() const { return name.empty() && id.empty(); }
};
// The region list from the two packaged documents' texts, in the order of the regions file. A text
// that does not parse gives an empty list (or, for the profiles, no art); entries without an id
// or a name are skipped, and an art path is kept only for an id that passes the plain id rule.
std::vector<Region> regions_from(std::string_view regions_json, std::string_view profiles_json);
std::vector<Region> read_regions(FileSystem &files);

// The region of a stage pack and its pass, or an empty record (not a stage pack, no trigger
// record, or an empty list).
Region region_of(const Dict &offer, const std::vector<Region> &regions);
// "II" to "X" for the passes 2 to 10, the digits from 11 on; "" below 2.
std::string roman(int64_t pass);
// The translated name, and from the second pass on a blank and the pass's numeral.
std::string region_name(const Region &region, const Words &words = {});
// "Region Pack · <region name>" for a stage pack with a region, else the offer's `name`.
std::string display_name(const Dict &offer, const std::vector<Region> &regions, const Words &words = {});

// The chest kind of the offer's kind art: periodic packs by their period, the starter chest for
// special packs and top-ups, the month chest for the key shop.
std::string kind_art_kind(const Dict &offer);
// The chest files to try for a kind, the kind's own first, then the general one.
std::vector<std::string> chest_candidates(std::string_view kind);
// The `FLOW_DIR` file a pack's own art would be, or "" when it has none.
std::string pack_art_file(const Dict &offer);
// The header art file for the offer's theme (the stage theme for stage packs and `ember`), or "".
std::string key_art_file(const Dict &offer);
// The same choices against the packaged files: the first file that exists, or "" (callers fall
// back as their screens say; missing art never stops a screen).
std::string chest(FileSystem &files, std::string_view kind);
std::string kind_art(FileSystem &files, const Dict &offer);
std::string pack_art(FileSystem &files, const Dict &offer);
std::string key_art(FileSystem &files, const Dict &offer);
uint32_t theme_rgb(const Dict &offer);
uint32_t period_rgb(const Dict &offer);

// The offers of `FIRST_CARDS` first, in that order, then the rest in list order.
std::vector<const Dict *> flow_order(const std::vector<const Dict *> &offers);

// "" below 0 (the pack has no end); with `hms` hours, minutes and seconds of two digits each, hours
// not wrapped at 24; otherwise "Renews in" with days, hours or minutes (at least 1).
std::string clock_text(int64_t seconds, bool hms, const Words &words = {});
// The purchase limit line from `max_buy`, the buys of the current period and the period.
std::string limit_text(int64_t max_buy, int64_t used, std::string_view period, const Words &words = {});
std::string limit_text(const GameState &game, const Dict &offer, const Words &words = {});

// A mantle's grade: its place in the class summon list, from 1; 0 when it is not there.
int64_t mantle_grade(std::string_view id);
// The short amount of a reward row: "G<grade>" for a mantle, nothing for a look, "x<count>" for the
// other hero types, the short number form for the rest.
std::string amount_text(const Dict &reward, bool abbreviated);
std::string amount_text(const Dict &reward);
bool hero_type(std::string_view type);

// Prices and value (shop_packs_price.cpp). The lira price of one US dollar for the fallback text
// under a Turkish locale.
inline constexpr double TRY_FACTOR = 35.0;
// The most characters of a store's price text shown; the rest is cut.
inline constexpr size_t STORE_PRICE_CHARS = 24;
// The price caption of a money pack: the store's own text when it gave one (plain text, cut to
// `STORE_PRICE_CHARS`), else from `base_price_usd`: "$4.99", or under a `tr` locale the lira
// price rounded to fives less a kuruş ("174,99 TL"). "" without a price. The fallback is only shown.
std::string shown_price(const Dict &offer, std::string_view store_text, std::string_view locale);
// "×" and the value multiple with one decimal, or "" when there is none worth showing.
std::string value_text(double multiple);

// Cards (shop_packs_cards.cpp). Below a day "hh:mm:ss", from a day "%dd %dh"; "" below 0.
std::string card_clock_text(int64_t seconds, const Words &words = {});
// The reward rows of the first growth fund step; empty without steps.
List fund_rows(const Dict &offer);
// "Every 20 stages up to %d" with the last step's stage, or "" without steps.
std::string fund_caption(const Dict &offer, const Words &words = {});
// The last space becomes a no-break space so the last two words never part at a line break.
std::string keep_last_pair(std::string_view text);

// Layout texts (shop_packs_layout.cpp). Digits with a comma before every group of three, whatever
// the language; below 0 reads 0.
std::string thousands(int64_t n);
// A card's amount: "G<grade>" for a mantle, nothing for a look, "×<count>" for the other hero
// types, grouped digits below a million and the short number form from a million on.
std::string card_amount(const Dict &reward, bool abbreviated);
std::string card_amount(const Dict &reward);

// Offer tiles and subtitles (shop_packs_pouch.cpp).
struct Subtitle {
    std::string_view trigger;
    std::string_view text;
};
inline constexpr std::string_view STAGE_SUBTITLE = "Supplies for the road ahead.";
inline constexpr Subtitle SUBTITLES[] = {
    {"promotion_timed", "A new rank deserves new strength."},
    {"unlock_timed", "A new power has awakened. Make it grow."},
    {"brand_timed", "A new power has awakened. Make it grow."},
    {"skill_timed", "A new power has awakened. Make it grow."},
    {"class_timed", "A new power has awakened. Make it grow."},
    {"stage_timed", STAGE_SUBTITLE},
    {"session_timed", "A strong start for a new warden."},
    {"away_timed", "Welcome back. This is for you."},
    {"stuck_timed", "Boss too tough? Grow stronger now."},
};
// The flavour line of an offer (English; the caller translates), or "".
std::string_view offer_subtitle(const Dict &offer);
// The icon side of an offer tile: the given size when above 0, else 68 % of a tile wider than 130
// (at most 118) and 72 for narrower tiles.
int tile_icon_size(int width, int given = 0);
// A reward name without its trailing parenthesised part ("Element Stones (each)" → "Element Stones").
std::string tile_name_cut(std::string_view name);
// The count line of an offer tile: "+" and the card amount with an icon of its own, else the card
// amount, or the amount text for the hero types.
std::string tile_count_text(const Dict &reward, bool own_icon, bool abbreviated);

// Icon trimming. Only images of at most this side keep CPU pixels to be trimmed.
inline constexpr int TRIM_MAX_SIDE = 256;
// A cut-out is made only when the drawn part covers less than this share of the image.
inline constexpr double TRIM_KEEP_SHARE = 0.85;
struct PixelRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool operator==(const PixelRect &) const = default;
};
// The part of a `width` by `height` RGBA8 image (rows of `width` × 4 bytes) to draw: the smallest
// rectangle holding every pixel not fully transparent when it is not empty and covers less than
// `TRIM_KEEP_SHARE` of the image; the whole image otherwise, and for images larger than
// `TRIM_MAX_SIDE` on a side or pixels that do not match the size.
PixelRect trim_rect(int width, int height, std::span<const uint8_t> rgba);

// Node builders. They take the host for the game, the translations and the packaged pictures, and
// build plain controls under the node names other screens find them by; none changes the game.

// The app's own copies of what the kit reads once: the region list and the trimmed icons, kept
// with the packaged root's resource cache, so they live as long as the app and are made once.
const std::vector<Region> &regions(ResourceCache *files);
// The region list is read again the next time it is asked for (it was empty, or the files changed).
void forget_regions(ResourceCache *files);
// The same with the host's packaged root and translations.
Region region_of(ScreenHost &host, const Dict &offer);
std::string display_name(ScreenHost &host, const Dict &offer);
Words words_of(const Control &near);

// The packaged picture of `path` (each path looked up once), or none.
TextureRef picture(ScreenHost &host, std::string_view path);
// A label that never wraps and ignores the pointer.
std::unique_ptr<Label> _text(ScreenHost &host, std::string text, int size, Color color, int outline = 3);
// A picture `px` square, aspect kept and centred, sharp pixels, ignoring the pointer; empty when the
// path is empty or no such file exists.
std::unique_ptr<TextureRect> _art(ScreenHost &host, std::string_view path, float px);

// `texture` cut to its drawn part when that part is small enough (see `trim_rect`), as a texture of
// its own; the texture itself otherwise, for a cut-out already and for images larger than
// `TRIM_MAX_SIDE`. Results are cached by the texture's path (or its id) for the life of the app.
TextureRef trimmed(ResourceCache *files, const TextureRef &texture);
// How many textures have been looked at for trimming (cache misses) so far.
int trim_lookups(ResourceCache *files);
// Every picture below `root` that shows item art gets its trimmed texture and the mark
// `icon_fill_off`; glows, backdrops, light overlays and stretched pictures are left alone.
void trim_icons(ResourceCache *files, Node &root);
// `trim_icons` over the host's open window, after this frame's layout.
void _trim_window(ScreenHost &host);

// Clocks: `OfferClock`, rewritten from its own one-second timer while it exists.
std::unique_ptr<Label> _clock(ScreenHost &host, const Dict &offer, int size, Color color);
// `OfferClockPill`: a dark red pill with the clock icon and a white clock.
std::unique_ptr<Control> clock_pill(ScreenHost &host, const Dict &offer, int text_size = 22,
                                    float icon_px = 28);
inline constexpr std::string_view CLOCK_ICON = "assets/presentation/ui/icons_px/encounter_clock.png";
// A nine-slice style of a `FLOW_DIR` file with the texture margins and the content margins (left,
// top, right, bottom); null when the file is not packaged.
std::shared_ptr<StyleBox> flow_box(ScreenHost &host, std::string_view file, const Sides &margin,
                                   const Sides &content);
// `PackDetailTileSlot`, 84 wide, centring `tile`; a tile with a count shows its icon alone, grown to
// the tile's width less 12.
std::unique_ptr<Control> _tile_slot(std::unique_ptr<Control> tile);
inline constexpr float TILE_SLOT_W = 84;
// A reward's chip `OfferReward`: icon, amount, the name as tooltip, a tap inspects it.
std::unique_ptr<PanelContainer> reward_cell(ScreenHost &host, const Dict &reward, bool dim = false);
// The icon of a reward row, the diamond icon when that file is missing.
std::string reward_art(ScreenHost &host, const Dict &reward);

// Price buttons, reward tiles and their decorations (shop_packs_price.cpp).
// What a tap on a ready price button does with the pack's id: the caller's taking of the pack.
using Take = std::function<void(ScreenHost &, const std::string &)>;
// The value help, three lines translated one by one and joined by line breaks; the last is filled
// with the pack's saving.
inline constexpr std::string_view VALUE_HELP =
    "Value counts only this pack's diamonds and jade at the best regular top-up rate. Other items are "
    "extra. The offer ends when the timer runs out.";
inline constexpr std::string_view VALUE_STRIKE =
    "The struck amount is the regular value of this pack's diamonds and jade at the best regular top-up "
    "rate. It is not a former selling price: this pack was never sold for more.";
inline constexpr std::string_view VALUE_SAVES = "Saves %d%% against that rate.";
std::string value_help(const Words &words, int64_t saving_percent);
inline constexpr std::string_view NO_KEYS_MESSAGE = "Not enough Ember Keys.";
inline constexpr std::string_view FREE_PLACEMENT = "free_pack";
inline constexpr std::string_view PRICE_PLATE = "assets/presentation/offers/flow_b/price_plate.png";
inline constexpr uint32_t HERO_RIM = 0xe0352b;
inline constexpr uint32_t PLAIN_RIM = 0x8a6a3a;
// The pack's price caption against the host's store and locale ("" when none).
std::string shown_price(ScreenHost &host, const Dict &offer);
// Whether a money pack can be bought on this device now.
bool store_ready(ScreenHost &host);
std::string value_text(const GameState &game, const Dict &offer);
// `OfferBuy_<id>`: free, Ember Key or money; sold out, ready or not; see the header of the file.
std::unique_ptr<Button> price_button(ScreenHost &host, const Dict &offer, float width = 200,
                                     float height = 56, bool gold = true, Take take = {});
// `OfferKeys`: the Ember Key icon and "+" with the mileage; null without mileage.
std::unique_ptr<Control> key_line(ScreenHost &host, const Dict &offer);
// `OfferTile`, px square: rim, halo for hero rewards, icon, `OfferTileCount`, `OfferTileBadge`.
std::unique_ptr<PanelContainer> reward_tile(ScreenHost &host, const Dict &reward, float px, Color theme);
// `OfferShine` over `target`: a band of light sweeping over it now and then.
Control *add_shine(Control &target);
// The control breathes (1 to 1.045 and back, 0.55 s each way) for as long as it exists.
void pulse(Control &button);
inline constexpr float PULSE_SCALE = 1.045f;
inline constexpr double PULSE_SECONDS = 0.55;

// Card clocks, strips and the entrance (shop_packs_cards.cpp).
std::unique_ptr<Label> _card_clock(ScreenHost &host, const Dict &offer, Color color);
inline constexpr std::string_view CALENDAR_STRIP = "assets/presentation/offers/flow_b/calendar_strip.png";
std::unique_ptr<Control> _daily_strip(ScreenHost &host, const Dict &offer, const Dict &reward,
                                      const std::string &caption = "");
std::unique_ptr<Control> _calendar_strip(ScreenHost &host, const Dict &offer, const Dict &reward);
// The light entrance of the open window (when `animate` is on); answers whether it started.
bool _entrance(ScreenHost &host);

// Offer tiles, the title plaque and the pouch window (shop_packs_pouch.cpp).
std::unique_ptr<PanelContainer> offer_tile(ScreenHost &host, const Dict &reward, float width,
                                           const std::string &icon_path = "",
                                           const std::string &name_text = "", int icon_size = 0);
inline constexpr std::string_view TITLE_PLAQUE = "assets/presentation/offers/flow_b/offer_title_plaque.png";
std::unique_ptr<PanelContainer> title_plaque(ScreenHost &host, const std::string &text,
                                             const std::string &kind = "", float width = 560);
inline constexpr float POUCH_W = 637, POUCH_H = 915;
inline constexpr float TILE_STEP = 119;
// The x of each reward tile's left edge on a well `well_w` wide, `tile_w` wide tiles `TILE_STEP` apart.
std::vector<float> tile_lefts(int count, float well_w, float tile_w);
// Fills the open window's body `box` with the pouch layout; answers the canvas.
Control *_pouch_window(ScreenHost &host, const Dict &offer, VBoxContainer &box, Take take = {});

// Layout helpers (shop_packs_layout.cpp).
inline constexpr float POP_W = 664;
inline constexpr float POP_PAD = 16;
inline constexpr Rect2 CLOSE_RECT(611, -10, 58, 60);
inline constexpr std::string_view CANVAS = "OfferLayoutInner";
// The module's animation switch for the app's run (kept with the resource cache).
bool animate(ResourceCache *files);
void set_animate(ResourceCache *files, bool on);
std::unique_ptr<Control> _chest_stage(ScreenHost &host, std::string_view art, Color glow, float px,
                                      std::string name, bool rays = true);
int seal_word_px(ScreenHost &host);
// The plate drawn `visual_h` high in the middle of the button's full touch height.
void shrink_draw(Button &button, float visual_h, float pad = 8);
// The cut each side `shrink_draw` takes off a plate.
float shrink_cut(float least_h, float visual_h);
Control *_place(Control &parent, std::unique_ptr<Control> child, const Rect2 &rect);
// The fixed-layout canvas `OfferLayoutInner` in the open window's body; the close button moves onto
// it at `close_rect` over two passes (this frame's end and the next).
Control *popup_layout(ScreenHost &host, VBoxContainer &box, float h, float w = POP_W,
                      const Rect2 &close_rect = CLOSE_RECT);
void _own_close(ScreenHost &host, const NodeRef &canvas);
void _bare_window(ScreenHost &host);
void _strip_header(ScreenHost &host);
void _keep_title(ScreenHost &host, const std::string &text);

// The offer popup and its doors (shop_packs_popup.cpp). `popup` shows one offer on its own: the
// pouch window for the diamond pouch, the quiz for a promotion pass, nothing for an id the catalogue
// lacks or a stage pack without a region; it changes no offer state (callers that show a queued offer
// pop it first) and sends "offer_show" at most once per 600 s an offer.
inline constexpr const char *POPUP_NAME = "OfferPopup";
inline constexpr float POPUP_H = 705;
inline constexpr float PLAQUE_W = 517;
inline constexpr float GRID_H = 340;
// The reward grid of the popup by reward count: two columns up to four rewards, three from five,
// rows shrunk to fit the 340 px grid area; more than four rewards make the art 200 px, more than two
// rows the tiles' icons 40 px (0: the tile's own size).
struct RewardGrid {
    int columns = 2;
    int rows = 0;
    float tile_w = 120;
    float tile_h = 160;
    float col_gap = 14;
    float row_gap = 14;
    float area_w = 254;
    int icon = 0;
    float art_px = 280;
};
RewardGrid reward_grid(int count);
// The "?" value help shows only on a timed offer with a value multiple.
bool value_help_shown(const GameState &game, const Dict &offer);
void popup(ScreenHost &host, const std::string &id);
// The same for an offer record at hand (the layout samples).
void show_popup(ScreenHost &host, const Dict &offer);
// The timed session pack with its rewards repeated to `rewards` rows, for the screen table's samples.
inline constexpr std::string_view SAMPLE_OFFER = "session_pack";
Dict sample_offer(const GameState &game, int rewards);
void popup_sample(ScreenHost &host, int rewards);
// Counts one refused spend of diamonds; true when that count opened the diamond pouch just now (its
// popup is then shown and the game saved), so the caller shows nothing more.
bool need_diamonds(ScreenHost &host);
// Closes the open window and shows the shop on its packs tab.
void view_in_shop(ScreenHost &host);
// A window with an empty title whose body is `body`, without its chrome, on the flow chrome frame
// with a 16 px inset: the frame of the popups, the pass screen and the no-ads detail.
VBoxContainer *_framed_window(ScreenHost &host, const std::string &body);
// `OfferViewInShop`: the underlined link to `view_in_shop`, centred on `centre_x`.
Button *view_link(ScreenHost &host, Control &canvas, float centre_x, float top);

// The promotion pass screen (shop_packs_pass.cpp): the quiz of pass offer `id`, rebuilt in place
// after every pick, answer and claim.
void promotion_pass(ScreenHost &host, const std::string &id);

// The shop's pack tabs and detail windows. The packs tab (shop_packs.cpp) and the Ember Key tab
// (shop_packs_keys.cpp) fill a page the shop builds; `confirm` takes a pack the way a tap on its
// card or price button does; `show_detail` opens the detail window of a pack (shop_packs_detail.cpp).
void build(ScreenHost &host, VBoxContainer &page);
void build_keys(ScreenHost &host, VBoxContainer &page);
void confirm(ScreenHost &host, const std::string &offer_id);
void show_detail(ScreenHost &host, const std::string &offer_id);

} // namespace shop_packs
