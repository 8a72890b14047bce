#pragma once
// Flavour texts outside the story quests: a line for each boss, for entering each region and for a
// piece of equipment, and the loading screen's tips. The document is optional; without it every look-up
// answers "". It is checked with the content database; the loading screen, which opens before the
// database, reads it once through the same loader when it opens.

#include "base/files.h"
#include "base/rng.h"
#include "game/content_documents.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;

namespace homage {

inline constexpr std::string_view PATH = "data/story/homage_v1.json";

struct Texts {
    std::map<std::string, std::string, std::less<>> boss_taunts;
    std::map<std::string, std::string, std::less<>> region_entry;
    std::map<std::string, std::string, std::less<>> equipment_flavor;
    // In file order.
    std::vector<std::string> loading_tips;
};

// The document; a broken one reports its problems and gives no texts, never part of them.
Texts read(FileSystem &files, std::vector<std::string> &errors);
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
const Texts &texts(const ContentDB &db);

// The lines; "" for an id the document does not list.
std::string taunt(const Texts &texts, std::string_view boss_id);
std::string region_entry(const Texts &texts, std::string_view region_id);
// The rarity does not change the line.
std::string equipment_flavor(const Texts &texts, std::string_view id, std::string_view rarity);

// One of the loading tips, picked with `rng`, a presentation generator and never the game's; "" when
// there is none.
std::string loading_tip(const Texts &texts, Rng &rng);

} // namespace homage
