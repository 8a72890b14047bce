#pragma once
// Enemy footprints in world units, from the battle view's art: how wide a body is and how far it
// reaches ahead of its position. The spawner spaces packs with the widths and gives a leader a
// contact frontage from both; the battle view draws half widths with the same shares.
//
// Every function takes the tables, so a caller can measure against other art; the game's tables are
// the battle view's constant ones with the packaged foot reach file, read with the content database.

#include "base/files.h"
#include "base/json.h"
#include "combat/enemy.h"
#include "game/content_documents.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

class ContentDB;

namespace actor_footprint {

inline constexpr double POSITION_X_SCALE = 300.0 / 340.0;
inline constexpr double WIDTH_PER_HEIGHT = 0.6;
inline constexpr double RANK_SHARE = 0.5;
inline constexpr double BOSS_GRANDEUR = 1.45;
inline constexpr double DEFAULT_BODY_HEIGHT = 56.0;
inline constexpr double DEFAULT_SPACING = 26.0;
inline constexpr std::string_view FOOT_REACH_PATH = "data/presentation/actor_foot_reach_v1.json";
const std::map<std::string, double, std::less<>> &WIDTH_OVERRIDES();

// The art metrics and foot reach a measurement reads. An empty map stands for a table that could
// not be read.
struct Tables {
    std::map<std::string, double, std::less<>> body_heights;
    std::map<std::string, double, std::less<>> actor_scales;
    std::map<std::string, double, std::less<>> reach_px;
};

// The foot reach file (optional: without it no body reaches ahead of its position), read and checked
// once with the content database into the battle view's tables.
std::shared_ptr<const void> load_tables(FileSystem &pack, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{FOOT_REACH_PATH, load_tables, nullptr};
std::shared_ptr<const Tables> tables(const ContentDB &db);

// The stock figure of an enemy without art of its own: by its fallback enemy, else by its kind.
std::string stand_in_art(const Enemy &enemy);
std::string art_name(const Tables &t, const Enemy &enemy);
double width_world(const Tables &t, const Enemy &enemy);
double front_world(const Tables &t, const Enemy &enemy);
double spacing(const Tables &t, const Enemy &a, const Enemy &b, double minimum = DEFAULT_SPACING);

} // namespace actor_footprint
