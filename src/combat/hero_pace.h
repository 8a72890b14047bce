#pragma once
// The hero's pace: a flat bonus to the attack speed of every weapon, from
// "data/combat/hero_pace_v1.json" (optional: without it, no bonus). The hero's stats read it; it is
// read and checked once with the content database.

#include "game/content_documents.h"

#include <string_view>

class ContentDB;

namespace hero_pace {

inline constexpr std::string_view PATH = "data/combat/hero_pace_v1.json";

struct Rules {
    // Added to 1 with the other attack speed shares.
    double attack_speed_bonus = 0.0;
};

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
const Rules &rules(const ContentDB &db);

} // namespace hero_pace
