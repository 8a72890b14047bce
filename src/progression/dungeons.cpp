#include "progression/dungeons.h"

#include "base/validator_kit.h"
#include "combat/combat_state.h"
#include "combat/encounter_end.h"
#include "combat/enemy.h"
#include "game/content_db.h"
#include "game/game_state.h"

#include <algorithm>

namespace dungeons {

Catalogue read(FileSystem &files, std::vector<std::string> &errors) {
    Catalogue c;
    const content_cache::Document d = content_error::read(files, PATH, errors);
    const Value *listed = d.doc.if_contains("dungeons");
    if (!listed)
        return c;
    if (!listed->is_object()) {
        errors.push_back(content_error::line(PATH, "dungeons", "not a record"));
        return c;
    }
    for (const auto &kv : listed->get_object()) {
        const std::string field = "dungeons." + std::string(kv.key());
        const Dict *entry = kv.value().if_object();
        if (!entry) {
            errors.push_back(content_error::line(PATH, field, "not a record"));
            continue;
        }
        // The run counts its waves and the screens show the name.
        if (const Value *waves = entry->if_contains("waves");
            waves && !validator_kit::whole_in(waves, 1.0, 1e6))
            errors.push_back(
                content_error::line(PATH, field + ".waves", "must be a whole number from 1 to 1e6"));
        if (const Value *name = entry->if_contains("name"); name && !name->is_string())
            errors.push_back(content_error::line(PATH, field + ".name", "not a text"));
        c.entries.emplace(std::string(kv.key()), *entry);
    }
    return c;
}

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    return std::make_shared<const Catalogue>(read(files, errors));
}

Dict def(const ContentDB &db, std::string_view id) {
    const auto *c = static_cast<const Catalogue *>(db.document(CONTENT));
    if (!c)
        return {};
    auto it = c->entries.find(id);
    return it == c->entries.end() ? Dict{} : it->second;
}

Dict def(const GameState &game, std::string_view id) {
    return game.data() ? def(*game.data(), id) : Dict{};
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
