#pragma once
// The forge's content check. The forge, equip, lock, upgrade, claim, preview and training operations
// are the game state's (src/economy/forge.cpp).

#include <string>
#include <vector>

class ContentDB;

namespace forge {
// Every rarity the forge table can roll, pity included, needs items with the source "forge".
std::vector<std::string> content_errors(const ContentDB &db);
} // namespace forge
