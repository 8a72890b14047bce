#pragma once
// Boss knockback: one pattern of each boss throws the hero back along the lane when it hurts. While
// the hero flies, lands and runs back, this module owns the hero's position and holds the camera. Its
// state lives in the combat record; its rules are read with the content database from
// "data/combat/boss_knockback_v1.json" (missing: no knockback; a wrong value is a content error).

#include "base/json.h"
#include "game/content_documents.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

class GameState;
struct Enemy;

namespace boss_knockback {
inline constexpr double HERO_SCREEN_X = 90.0;
inline constexpr double WALK_SPEED = 210.0;
inline constexpr std::string_view RULES_PATH = "data/combat/boss_knockback_v1.json";

// The rules document; a missing field keeps its value here.
struct Rules {
    // How far a knockback throws; 0 throws nobody.
    double distance = 0.0;
    // Boss id -> the id of its pattern that throws, in place of the first by kind.
    std::map<std::string, std::string, std::less<>> patterns;
    double first_after = 0.0;
    double cooldown = 12.0;
    double dodge_scale = 1.0;
    double camera_room = 110.0;
    // A score or world boss throws no farther than this; absent: as far as any boss.
    std::optional<double> epic_distance;
    double flight = 0.45;
    double landing = 0.35;
};

// Its content document, read and checked once with the content database.
std::shared_ptr<const void> load_rules(FileSystem &files, std::vector<std::string> &errors);
void resolve_rules(const ContentDB &db, const void *loaded, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{RULES_PATH, load_rules, resolve_rules};
// The rules of the game's content; the defaults without any.
const Rules &rules(const GameState &game);

// The boss's knockback pattern id; "" when it has none.
std::string pattern_for(const GameState &game, std::string_view boss_id);
// A knockback runs; it owns the hero unless it holds (the hero fights from where it stands).
bool active(const GameState &game);
bool owns_hero(const GameState &game);
// No knockback runs and the combat time allows another.
bool ready(const GameState &game);
// After a boss pattern resolved; `hp_before` is the hero's health plus shield before it.
void after_pattern(GameState &game, const Enemy &boss, const Dict &pattern, double hp_before);
// Throws the hero back.
void start(GameState &game, const Enemy *boss = nullptr);
// The knockback's step in place of the hero's; true while it owns the hero.
bool tick(GameState &game, double dt);
// The hero walked to `x` by other means; true while the knockback keeps the camera.
bool follow(GameState &game, double x);
void finish(GameState &game);
// {phase, t} of a running knockback for the battle view; {} without one.
Dict view_state(const GameState &game);
} // namespace boss_knockback
