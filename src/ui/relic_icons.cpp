#include "ui/relic_icons.h"

#include "game/content_cache.h"
#include "game/game_state.h"
#include "ui/stat_icons.h"

namespace relic_icons {

Dict definition(FileSystem &pack, std::string_view id) {
    auto doc = content_cache::document(pack, RULES_PATH);
    const Dict &defs = json::rec(json::rec(*doc, "relic"), "defs");
    const Value *def = id.empty() ? nullptr : defs.if_contains(id);
    return def && def->is_object() ? def->get_object() : Dict();
}

std::string for_definition(FileSystem &pack, const Dict &def) {
    const std::string own = json::text(def, "icon");
    if (!own.empty() && path_ok(own) && pack.exists(own))
        return own;
    if (std::string effect = stat_icons::for_id(pack, json::text(def, "effect")); !effect.empty())
        return effect;
    return std::string(SEAL_GLYPH);
}

std::string for_relic(const GameState &game, std::string_view id) {
    FileSystem *pack = game.services().pack;
    if (!pack)
        return std::string(SEAL_GLYPH);
    return for_definition(*pack, definition(*pack, id));
}

} // namespace relic_icons
