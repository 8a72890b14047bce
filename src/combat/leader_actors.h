#pragma once
// The sprite actor that draws a leader terminal: by the terminal's id, else by the leader enemy's
// look. The spawner gives a leader guardian this look; the battle view draws it. The table is read
// with the content database (missing: no leader has an actor of its own).

#include "base/json.h"
#include "game/content_documents.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

class ContentDB;

namespace leader_actors {
inline constexpr std::string_view PATH = "data/presentation/leader_actors_v1.json";

// Terminal id -> actor, and a leader enemy's `visual_id` -> actor.
struct Table {
    std::map<std::string, std::string, std::less<>> terminals;
    std::map<std::string, std::string, std::less<>> overseers;
};
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};

// "" for a terminal that is not a leader or has no actor.
std::string actor(const ContentDB &db, const Dict &terminal);
} // namespace leader_actors
