#pragma once
// The Ember Key tab of the shop: the balance row and the grid of chests bought with Ember Keys, one
// key card a chest, and the reward line the pack cards stack in their reward well. The placement of
// a card's reward lines and the art and glow of a chest are plain functions; the builders read the
// game through the host and change it only through the pack's price button.

#include "base/json.h"
#include "engine/geometry.h"
#include "engine/image.h"
#include "engine/texture.h"
#include "screens/shop/shop_packs.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Control;
class HBoxContainer;
class Node;
class ResourceCache;

namespace shop_packs {

// The glow behind a chest's art by offer id; any other chest glows in its period's colour.
inline constexpr Themed KEY_GLOW_BY_ID[] = {
    {"key_element_box", 0xe8702a},
    {"key_support_chest", 0x38c8c0},
    {"key_diamond_box", 0x5ab0ff},
    {"key_jade_box", 0x40e080},
};
// A chest's own art by offer id, each a file of `FLOW_DIR` with ".png"; others show their kind's art.
inline constexpr Named KEY_ART[] = {
    {"key_diamond_box", "chest_ice_diamond"},
    {"key_jade_box", "chest_jade_green"},
};
// The least height of a key card.
inline constexpr float KEY_CARD_H = 311;
inline constexpr std::string_view KEYS_HELP = "Every purchase brings Ember Keys. Spend them here on chests.";
inline constexpr std::string_view KEYS_TITLE = "Ember Keys";
inline constexpr std::string_view KEYS_HELP_ICONS[] = {"assets/presentation/ui/icons_px/currency_diamond.png",
                                                       "assets/presentation/ui/icons_px/glyph_bag.png"};
// How far a sold-out chest's art and a dimmed reward icon are greyed.
inline constexpr float KEY_DIM = 0.55f;
inline constexpr int SOFT_GLOW_SIDE = 128;

uint32_t key_glow_rgb(const Dict &offer);
// The `FLOW_DIR` file of the chest's own art, or "" when it has none.
std::string key_art_file(std::string_view offer_id);
// The chest's own art when it is packaged, else its kind's art (or "").
std::string key_chest_art(FileSystem &files, const Dict &offer);

// Where a card's reward line stands, from the card's top-left corner, and how large it is drawn.
struct LineSlot {
    Rect2 rect;
    float icon = 0;
    int text_size = 0;
    bool operator==(const LineSlot &) const = default;
};
// One or two rewards side by side, three or more in a column sharing 140 px.
std::vector<LineSlot> key_reward_slots(int count);
// The clock of a chest: its time left as the offer clocks show it, or "" for a chest that never ends.
std::string key_clock_text(const GameState &game, const Dict &offer, const Words &words = {});

// The white radial glow behind chest art: opaque at the centre, 0.55 at 0.45 of the radius, clear
// at the rim; made once for the packaged root.
Image soft_glow_image(int side = SOFT_GLOW_SIDE);
TextureRef soft_glow(ResourceCache *files);

// One reward line: the icon path, the amount text, the reward's name and, when `has_reward`, the
// reward row a tap inspects.
struct LineRow {
    std::string icon;
    std::string amount;
    std::string name;
    Dict reward;
    bool has_reward = false;
};
// `PackRewardRow`: the icon (greyed when `dim`) and `PackRewardAmount`, the name as tooltip.
std::unique_ptr<HBoxContainer> _reward_line(ScreenHost &host, const LineRow &row, bool dim);
// Adds the card of `offer` to `parent` and answers its cell `KeyCell_<id>`.
Control *key_card(ScreenHost &host, Control &parent, const Dict &offer);
// Every `KeyClock` under `root` recomputed from the chest of the cell that holds it.
void refresh_key_clocks(ScreenHost &host, Node &root);

} // namespace shop_packs
