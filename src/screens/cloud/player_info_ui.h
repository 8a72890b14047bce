#pragma once
// Another player's card over any screen: the rank emblem, the name, the hero on the wardrobe dais
// dressed as that player dresses it, the level, the best stage, the guild, and BLOCK (or UNBLOCK) and
// REPORT. It opens at once from what the caller knows (the seed: any of `name`, `rank`, `level`,
// `stage`, `avatar`) and fills in from the player's public card. Everything on the card is another
// player's data: names are plain text, numbers are bounded, and art is named only through the
// known-id tables (an unknown id draws the default figure). One card at most, the host's child
// `LAYER`, above every window; the back request closes it first.

#include "base/json.h"
#include "engine/geometry.h"
#include "presentation/hero_portrait.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class OnlineSocial;
class ScreenHost;

namespace player_info_ui {

inline constexpr const char *LAYER = "PlayerInfoLayer";
inline constexpr int Z = 120;
// A tap that opened the card neither closes it on the dim nor opens another this soon.
inline constexpr double OPEN_GUARD_MS = 350;
inline constexpr float PANEL_W = 500, SCENE_H = 250, EMBLEM = 48, FACE = 48;
inline constexpr const char *BACKDROP = hero_portrait::WARDROBE_STAGE;
inline constexpr const char *LEVEL_STAR = "assets/presentation/icons/star_gold.png";
// The backdrop's size when its picture is missing, its dais point and the hero's scale on it.
inline constexpr Vec2 BACKDROP_SIZE{562, 300};
inline constexpr Vec2 DAIS = hero_portrait::WARDROBE_DAIS;
inline constexpr float HERO_ON_DAIS = hero_portrait::HERO_ON_DAIS;
inline constexpr float DAIS_AT = 0.88f;
inline constexpr const char *BLOCKED = "%s blocked";
inline constexpr const char *UNBLOCKED = "Unblocked";
inline constexpr const char *REPORTED = "Reported";
inline constexpr const char *NOT_REPORTED = "Could not send the report";
inline constexpr const char *REPORT_REASON = "abuse";

// Opens the card of `account` (closing an open one first), unless one opened less than
// `OPEN_GUARD_MS` ago. `social` may be null: the card then shows the seed alone.
void show(ScreenHost &host, OnlineSocial *social, const std::string &account, const Dict &seed = {});
void close(ScreenHost &host);
bool is_open(const ScreenHost &host);

// A whole number for a server value (0 for anything else), and a rank held to 0..99.
int64_t _num(const Value *v);
int64_t held_rank(const Dict &record);
// The figure's dress for a record: gender ("male" only for "male"), garb, sword art and sword look.
// `known_weapon` answers whether the art tables name a weapon id; any other id takes the default.
struct Dress {
    std::string gender = "female";
    int64_t garb = 0;
    std::string art_key;
    std::string sword;
    bool operator==(const Dress &) const = default;
};
Dress dress_of(ScreenHost &host, const Dict &record);
// A figure in `dress`, drawn with sharp pixels and letting touches through; it poses once in a tree.
std::unique_ptr<hero_portrait::ArmedBody> dressed_body(const Dress &dress, std::string name);

// The card of a sample player (a rival of rank 3, level 42, on stage 120).
void show_sample(ScreenHost &host);

} // namespace player_info_ui
