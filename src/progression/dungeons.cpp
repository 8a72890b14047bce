#include "progression/dungeons.h"

#include "base/validator_kit.h"
#include "combat/combat_state.h"
#include "combat/encounter_end.h"
#include "combat/enemy.h"
#include "game/content_cache.h"
#include "game/game_state.h"

#include <algorithm>

namespace dungeons {

namespace {
struct Catalogue {
    Dict entries;
    bool read = false;
};
} // namespace

Dict def(FileSystem &pack, std::string_view id) {
    static content_cache::PerRoot<Catalogue> cache;
    auto catalogue = cache.get(
        pack,
        [](FileSystem &files) {
            Catalogue c;
            content_cache::Document d = content_cache::read_document(files, PATH);
            c.read = d.ok();
            if (c.read)
                c.entries = json::rec(d.doc, "dungeons");
            return c;
        },
        [](const Catalogue &c) { return c.read; });
    return json::rec(catalogue->entries, id);
}

Dict def(const GameState &game, std::string_view id) {
    FileSystem *pack = game.services().pack;
    return pack ? def(*pack, id) : Dict{};
}

// No dungeon content exists yet: nothing runs, so the steps have nothing to do.
void tick(GameState & /*game*/, double /*dt*/) {}
void before_remove(GameState & /*game*/) {}
void after_remove(GameState & /*game*/) {}
void on_damage(GameState & /*game*/, Enemy & /*enemy*/, double /*actual*/, double /*amount*/) {}

void break_layer_now(GameState &game, Enemy &enemy) {
    if (game.combat().mode != FightMode::Dungeon || enemy.hp > 0.0 || !enemy.layers || *enemy.layers <= 1 ||
        json::text(game.combat().dungeon, "kind") != "crystal")
        return;
    Dict &run = game.combat().dungeon;
    run["layers_broken"] = std::max<int64_t>(0, json::whole(run, "layers_broken")) + 1;
    *enemy.layers -= 1;
    enemy.hp = enemy.max_hp;
}

Dict enter(GameState &game, std::string_view /*id*/, int64_t /*mult*/, bool /*exp_drill*/,
           std::string_view /*reward*/) {
    return game._result(false, "Unknown dungeon.");
}

Dict boss_attempt(GameState & /*game*/) {
    return {};
}

std::string boss_event(const Dict &attempt) {
    return json::flag(attempt, "guild") ? "guild_boss_result" : "world_boss_result";
}

} // namespace dungeons

namespace wanted_hunts {
void abandon(GameState & /*game*/) {}
} // namespace wanted_hunts

// The runs' own payouts arrive with the dungeons; the encounter ends where it stands.
void dungeons::finish(GameState &game, bool /*success*/) {
    encounter_end::finish(game, true, 2.0, encounter_end::Swing::Cancel);
}

namespace dungeons {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace dungeons

void dungeons::finish_side_mode(GameState &game, bool success, std::string_view /*failure_cause*/) {
    finish(game, success);
}
