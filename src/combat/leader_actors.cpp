#include "combat/leader_actors.h"

#include "game/content_cache.h"
#include "game/content_db.h"

namespace leader_actors {

namespace {
std::shared_ptr<const Dict> document(FileSystem &pack) {
    return content_cache::document(pack, PATH);
}
} // namespace

std::string actor(const ContentDB &db, const Dict &terminal) {
    if (json::text(terminal, "kind") != "leader")
        return "";
    auto doc = document(db.files());
    const std::string by_terminal = json::text(json::rec(*doc, "terminals"), json::text(terminal, "id"));
    if (!by_terminal.empty())
        return by_terminal;
    const Value *enemy = db.enemies.if_contains(json::text(terminal, "enemy_id"));
    if (!enemy || !enemy->is_object())
        return "";
    const std::string visual = json::text(enemy->get_object(), "visual_id");
    return visual.empty() ? "" : json::text(json::rec(*doc, "overseers"), visual);
}

} // namespace leader_actors
