#pragma once
// The placeholder gear art of the sprite battle view: the attachments document (a pose per frame of
// every clip of both hero bodies the actor manifest lists, and the grips of the four weapon
// families), the four family weapon images, the shared spell sheet and the field chest's opening
// sheet (the payout icons are the gain feed's, drawn with the gain icons). artgen calls `run` after the actor
// sheets are written, since the poses follow the hero cells of the manifest; tests call `write` on a scratch
// root.

#include "base/json.h"

#include <string>

namespace artgen_gear {

inline constexpr const char *ATTACHMENTS = "assets/presentation/actors/attachments.json";
inline constexpr const char *SPELLS = "assets/presentation/fx/spells.png";
inline constexpr const char *MIMIC = "assets/presentation/mimic_v2/mimic_reward_opening_v2.png";
inline constexpr const char *STAMP = "assets/presentation/fx/.artgen";
// The family images, at the icon paths the battle view reads them from.
inline constexpr std::pair<const char *, const char *> WEAPONS[] = {
    {"sword", "assets/presentation/icons/item_001.png"},
    {"axe", "assets/presentation/icons/item_003.png"},
    {"staff", "assets/presentation/icons/item_004.png"},
    {"dagger", "assets/presentation/icons/item_005.png"}};

// The attachments document for the actors of a manifest document.
Dict attachments(const Dict &manifest);

// Writes every piece under the packaged root, reading the manifest there. "" on success, else what
// failed.
std::string write(const std::string &root);

// artgen's part, with its stamp. The exit status.
int run(const std::string &root);

} // namespace artgen_gear
