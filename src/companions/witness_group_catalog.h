#pragma once
// The support companions' group catalogue: for each of the four, the rows of its training groups I to
// III, and the fixed rules of the advanced (group II) trainings. The content database reads the file
// once at start-up and keeps it only when every check holds; a missing file leaves it empty, and then
// no advanced training is ready. Witness support asks it which advanced tracks may be trained and what
// one of their ranks costs and is worth.

#include "base/files.h"
#include "base/json.h"
#include "game/content_documents.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;

namespace witness_group_catalog {

inline constexpr std::string_view PATH = "data/progression/witness_groups.json";

// The fixed rules every accepted catalogue carries.
inline constexpr double ADVANCED_CAP = 20.0;
inline constexpr double ADVANCED_COST_BASE = 12.0;
inline constexpr double ADVANCED_COST_GROWTH_MAX = 1.2;
inline constexpr double ADVANCED_STEP_MAX = 0.005;

struct Rules {
    double advanced_cap = 0.0;
    double advanced_cost_base = 0.0;
    double advanced_cost_growth = 0.0;
    double advanced_step = 0.0;
};

// The document as the database accepted it; empty (not loaded) when missing or rejected.
struct Catalog {
    Dict document;
    Rules rules;
    bool loaded = false;
};

// Every check the document fails, each naming `path` and the field; empty for a sound one.
std::vector<std::string> problems(const Dict &document, std::string_view path);

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};

// The database's catalogue (an empty one without a database).
const Catalog &of(const ContentDB *db);

// Copies of what the catalogue holds; empty when it is.
Dict document(const ContentDB *db);
Dict member(const ContentDB *db, std::string_view id);
Dict rules(const ContentDB *db);
List rows(const ContentDB *db, std::string_view id, std::string_view group);
// A group II row of the member stands for `track` and is a ready candidate.
bool advanced_ready(const ContentDB *db, std::string_view id, std::string_view track);

} // namespace witness_group_catalog
