#pragma once
// The forge's content check. The forge, equip, lock, upgrade, claim, preview and training operations
// are the game state's (src/equipment/forge.cpp).

#include "game/content_documents.h"

#include <memory>
#include <string>
#include <vector>

class ContentDB;

namespace forge {
// Every rarity the forge table can roll, pity included, needs items with the source "forge".
std::vector<std::string> content_errors(const ContentDB &db);
// The forge's table is judged once the content database has every table: a document record with no file
// of its own, whose second pass adds those errors.
std::shared_ptr<const void> load_nothing(FileSystem &files, std::vector<std::string> &errors);
void resolve_table(const ContentDB &db, const void *loaded, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{"data/loot.json", load_nothing, resolve_table};
} // namespace forge
