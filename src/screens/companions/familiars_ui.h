#pragma once
// The familiars' screens ("wraithkin"): the art helpers every familiar screen shares (which picture a
// level shows, its stars and rarity colour, the element tints, the fused figure of the battle familiar
// holding the weapon familiar, the familiar card, the strike chips and the detail card's stat lines),
// and the familiar window with its kin, slot, summon, odds and combine pages.
// The battle HUD's portrait draws its art with `fused_preview` and takes its rim from `element_tint`;
// the skills page's "Wraithkin" entry and the portrait's tap without a strike open `show`.
//
// Pictures are optional: missing tier art falls back to the base art, a missing weapon is left out
// and a missing body shows a drawn tile with the name. The element recolour is made on the CPU once
// per (picture, element, part) and kept with the resource cache, so it is bounded by the art set.
// What the window remembers between openings (tab, slot, selection, combine picks) is kept on the
// host, never saved.

#include "base/json.h"
#include "engine/geometry.h"
#include "engine/image.h"
#include "engine/texture.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Button;
class Control;
class ResourceCache;
class ScreenHost;
namespace familiars {
struct Content;
}

namespace familiars_ui {

// Art.
inline constexpr std::string_view ART_DIR = "assets/presentation/familiars/";
inline constexpr std::string_view SOUL_ICON = "assets/presentation/icons/skill_tab/wraithkin.png";
inline constexpr std::string_view STAR_ICON = "assets/presentation/icons/star_gold.png";
inline constexpr std::string_view DIAMOND = "assets/presentation/ui/icons_px/currency_diamond.png";
inline constexpr std::string_view CIRCLE_ART = "assets/presentation/menu_art_t50/familiar_circle_v1.png";
inline constexpr std::string_view BANNER_ART = "assets/presentation/menu_art_t50/sanctum_circle_scene.png";
inline constexpr std::string_view AD_BADGE = "assets/presentation/ui/ad_gold/ad_play_badge.png";

// Answers whether a packaged picture exists; an empty one answers no.
using Exists = std::function<bool(std::string_view)>;
Exists exists_in(ResourceCache *art);

// Level 0 to 3 → 0, 4 to 6 → 1, 7 to 9 → 2, from 10 → 3.
int form_tier(int64_t level);
// The picture of an id at a level: its tier's own art when it exists, else the base art; "" for an
// id that cannot name a file.
std::string form_path(std::string_view id, int64_t level, const Exists &exists = {});
// The weapon picture at the level's tier, else at tier 0; "" when neither exists.
std::string weapon_path(std::string_view id, int64_t level, const Exists &exists = {});
// The form art without its backdrop, for the fused figure: "" when it does not exist.
std::string clean_path(std::string_view id, int64_t level, const Exists &exists = {});
// The base picture's path, whether or not it exists; "" for an id that cannot name a file.
std::string art_path(std::string_view id);

// Stars: up to level 4 that many gold ones, above it level − 4 red ones.
inline constexpr Color RED_STAR{1.0f, 0.35f, 0.3f};
int star_count(int64_t level);
bool stars_red(int64_t level);
std::unique_ptr<Control> star_row(int64_t level, float px = 11);

// The stored rarity name of a level's grade, clamped to the seven names; its colour.
std::string_view rarity(const familiars::Content &c, int64_t level);
Color rim(const familiars::Content &c, int64_t level);

// Element tints; any other element (or none) is violet.
inline constexpr std::array<std::pair<std::string_view, Color>, 4> ELEMENT_TINT = {{
    {"fire", Color::bytes(0xff, 0x7a, 0x3a)},
    {"water", Color::bytes(0x5f, 0xb0, 0xff)},
    {"wind", Color::bytes(0x7f, 0xe0, 0xa0)},
    {"earth", Color::bytes(0xe0, 0xb0, 0x60)},
}};
inline constexpr Color NO_ELEMENT_TINT = Color::bytes(0xb4, 0x8c, 0xff);
Color element_tint(std::string_view element);
bool has_tint(std::string_view element);

// The fused figure.
struct Hand {
    std::string_view id;
    std::array<Vec2, 4> at;
};
inline constexpr std::array<Hand, 4> HAND = {{
    {"cannon", {{{0.67f, 0.53f}, {0.7f, 0.53f}, {0.71f, 0.58f}, {0.64f, 0.55f}}}},
    {"fox", {{{0.66f, 0.57f}, {0.7f, 0.6f}, {0.68f, 0.57f}, {0.69f, 0.62f}}}},
    {"painter", {{{0.66f, 0.58f}, {0.69f, 0.62f}, {0.73f, 0.66f}, {0.68f, 0.6f}}}},
    {"shaman", {{{0.73f, 0.53f}, {0.75f, 0.52f}, {0.7f, 0.62f}, {0.73f, 0.57f}}}},
}};
inline constexpr Vec2 DEFAULT_HAND{0.68f, 0.58f};
inline constexpr float GRIP = 0.22f;
inline constexpr float WEAPON_SCALE = 0.85f;
inline constexpr float BODY_LEFT = 0.12f;
Vec2 hand_of(std::string_view id, int64_t level);

// The bounds of a texture's visible pixels (kept per path by the cache); the whole texture when its
// pixels cannot be read; empty for no texture.
Rect2 used_rect(ResourceCache *art, const TextureRef &texture);

// Where the parts of the figure go, in pixels of a stage `px` high and 1.5 `px` wide. A weapon of
// size zero is left out (empty boxes, the grip at the origin).
struct FusedLayout {
    Rect2 body, body_opaque;
    Vec2 hand;
    Rect2 weapon, weapon_opaque;
    Vec2 grip;
};
FusedLayout fused_layout(Vec2 body_size, Rect2 body_used, Vec2 weapon_size, Rect2 weapon_used, float px,
                         Vec2 hand, float left = -1);

// The element recolour of a picture: the body takes the tint across its shading, the weapon only on
// its bright and coloured parts. `recolored` keeps one texture per (path, element, part) with the
// cache; none for an element without a tint or a missing picture.
Image recolor(const Image &source, Color tint, bool body);
TextureRef recolored(ResourceCache &art, std::string_view path, std::string_view element, bool body);
// Recoloured textures kept so far (the bound the art set sets).
size_t recolor_count(ResourceCache &art);

// The battle familiar's body holding the weapon familiar, recoloured by the attribute element, in a
// holder "FusedFamiliarArt" 1.5 × `px` wide and `px` high (parts placed as shares, so the holder
// may be stretched), carrying the marks "element" and "tint"; none without a battle familiar. With
// `glow_plate`, a rounded plate in the tint stands behind the body.
std::unique_ptr<Control> fused_preview(const Dict &state, float px, ResourceCache *art,
                                       bool glow_plate = false);
// Whether the holder shows any picture.
bool has_art(const Control &fused);

// The familiar card "FamiliarCard_<key>": 124 × 146, its art at its tier, stars, name and badges.
inline constexpr Vec2 CARD_SIZE{124, 146};
inline constexpr Color CHOSEN_RIM = Color::bytes(0xe0, 0xa0, 0x30);
std::unique_ptr<Button> _card(ScreenHost &host, std::string_view k, int64_t count,
                              std::function<void()> on_tap, bool chosen = false, bool locked = false,
                              bool equipped = false);
// A picture of a familiar at a level `px` square; the drawn tile with the name when it is missing.
std::unique_ptr<Control> form_art(ScreenHost &host, std::string_view id, int64_t level, float px);

// The strike summary: hits, percent, reach, then the element, the finisher and the boss share.
std::vector<std::string> strike_chips(const familiars::Content &c, const Dict &state);
// The detail card's [label, now, next] lines of a copy key.
struct StatLine {
    std::string label, now, next;
};
std::vector<StatLine> stat_lines(const familiars::Content &c, std::string_view k, const Dict &state);

// The window ("WRAITHKIN"): `show` opens the remembered tab once the gate "wraithkin" is open.
inline constexpr const char *WINDOW_NAME = "FamiliarWindow";
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 3> SLOT_NAMES = {{
    {"attribute", "Attribute"},
    {"battle", "Battle"},
    {"weapon", "Weapon"},
}};
std::string_view slot_caption(std::string_view slot);
void show(ScreenHost &host);
void open_tab(ScreenHost &host, std::string_view which);
void open_slot(ScreenHost &host, std::string_view slot);
void odds(ScreenHost &host);
// The summon price of a count, as the rules charge it.
int64_t price(const familiars::Content &c, int64_t n);
// The reveal of drawn keys, with its repeat buttons.
void _results(ScreenHost &host, const std::vector<std::string> &got);
// What the window remembers.
struct Memory {
    std::string tab = "kin";
    std::string slot_open = "attribute";
    std::string selected;
    std::vector<std::string> picks;
};
Memory memory(const ScreenHost &host);
void remember(ScreenHost &host, const Memory &m);
// Opens a `--scene familiars[:page]` page: "", "summon", "combine", "odds", "kinship", "ossuary",
// "crypt" or "covens"; false for another page.
bool open_scene(ScreenHost &host, std::string_view page);

} // namespace familiars_ui
