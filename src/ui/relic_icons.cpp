/*
 * Turns a relic id into an icon path. An id with no definition becomes an empty record instead of
 * an error, so it runs through the same fallbacks as a known relic.
 */
#include "ui/relic_icons.h"

#include "game/game_state.h"
#include "shop/proposed_economy.h"

namespace relic_icons {

Dict definition(const Dict &rules, std::string_view id) {
    const Dict &defs = json::rec(json::rec(rules, "relic"), "defs");
    const Value *def = id.empty() ? nullptr : defs.if_contains(id);
    return def && def->is_object() ? def->get_object() : Dict();
}

std::string for_definition(FileSystem &pack, const stat_icons::Table &stats, const Dict &def) {
    const std::string own = json::text(def, "icon");
    // The definition's own path must pass both the path check and the lookup in the pack; failing
    // either moves on to the effect's icon.
    if (!own.empty() && path_ok(own) && pack.exists(own))
        return own;
    if (std::string effect = stat_icons::for_id(stats, pack, json::text(def, "effect")); !effect.empty())
        return effect;
    return std::string(SEAL_GLYPH);
}

std::string for_relic(const GameState &game, const stat_icons::Table &stats, std::string_view id) {
    FileSystem *pack = game.services().pack;
    if (!pack)
        return std::string(SEAL_GLYPH);
    return for_definition(*pack, stats, definition(game.part<ProposedEconomy>().rules(), id));
}

} // namespace relic_icons
