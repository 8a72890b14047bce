#include "progression/dungeons.h"

#include "base/format.h"
#include "base/validator_kit.h"
#include "combat/combat_state.h"
#include "combat/encounter_end.h"
#include "combat/enemy.h"
#include "game/content_cache.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "progression/drill_ledger.h"
#include "progression/morvane_lore.h"

#include <algorithm>

namespace dungeons {

namespace {

constexpr std::pair<std::string_view, Kind> DUNGEON_KIND_NAMES[] = {
    {"training", Kind::Training}, {"score_boss", Kind::ScoreBoss}, {"crystal", Kind::Crystal},
    {"drill", Kind::Drill},       {"world_boss", Kind::WorldBoss},
};

// Reads one record's fields, each error naming `where` + the key.
struct DungeonFields {
    const Dict &row;
    std::string where;
    std::vector<std::string> &errors;

    void fail(std::string_view key, std::string_view what) const {
        errors.push_back(content_error::line(PATH, where + std::string(key), what));
    }
    void text(std::string_view key, std::string &out, bool required) const {
        const Value *v = row.if_contains(key);
        if (!v) {
            if (required)
                fail(key, "missing");
        } else if (!v->is_string() || (required && v->get_string().empty())) {
            fail(key, required ? "not a non-empty text" : "not a text");
        } else {
            out = std::string(v->get_string());
        }
    }
    template <class Out> void whole(std::string_view key, Out &out, int64_t lo, int64_t hi) const {
        const Value *v = row.if_contains(key);
        if (!v)
            return;
        if (!validator_kit::whole_in(v, double(lo), double(hi)))
            fail(key, fill("not a whole number from %d to %d", {lo, hi}));
        else
            out = json::whole(*v);
    }
};

Catalogue read_dungeon_catalogue(FileSystem &files, std::vector<std::string> &errors) {
    Catalogue c;
    const content_cache::Document read = content_error::read(files, PATH, errors);
    if (!read.ok())
        return c;
    const DungeonFields top{read.doc, "", errors};
    top.whole("daily_free_entries", c.daily_free_entries, 0, 1000);
    const Value *entries = read.doc.if_contains("dungeons");
    if (!entries || !entries->is_object()) {
        top.fail("dungeons", entries ? "not a record" : "missing");
        return c;
    }
    for (const auto &kv : entries->get_object()) {
        const std::string where = "dungeons." + std::string(kv.key());
        const Dict *row = kv.value().if_object();
        if (!row) {
            errors.push_back(content_error::line(PATH, where, "not a record"));
            continue;
        }
        const DungeonFields f{*row, where + ".", errors};
        Dungeon d;
        d.id = std::string(kv.key());
        f.text("name", d.name, true);
        f.text("story", d.story, false);
        std::string kind;
        f.text("kind", kind, true);
        const auto named = std::find_if(std::begin(DUNGEON_KIND_NAMES), std::end(DUNGEON_KIND_NAMES),
                                        [&](const auto &k) { return k.first == kind; });
        if (named != std::end(DUNGEON_KIND_NAMES))
            d.kind = named->second;
        else if (!kind.empty())
            f.fail("kind", "not training, score_boss, crystal, drill or world_boss");
        f.whole("unlock_stage", d.unlock_stage, 1, 1'000'000'000);
        f.whole("free_entries", d.free_entries, 0, 1000);
        f.whole("max_mult", d.max_mult, 1, 1000);
        f.whole("waves", d.waves, 1, 1000);
        if (const Value *v = row->if_contains("seconds")) {
            const std::optional<double> n = json::finite_of(v);
            if (!n || *n <= 0.0)
                f.fail("seconds", "not a number above 0");
            else
                d.seconds = *n;
        }
        if (const Value *v = row->if_contains("clear_on_reward")) {
            if (!v->is_bool())
                f.fail("clear_on_reward", "not true or false");
            else
                d.clear_on_reward = v->get_bool();
        }
        c.dungeons.push_back(std::move(d));
    }
    return c;
}

} // namespace

const Dungeon *Catalogue::find(std::string_view id) const {
    for (const Dungeon &d : dungeons)
        if (d.id == id)
            return &d;
    return nullptr;
}

std::shared_ptr<const void> load_catalogue(FileSystem &files, std::vector<std::string> &errors) {
    return std::make_shared<const Catalogue>(read_dungeon_catalogue(files, errors));
}

const Catalogue &catalogue(const GameState &game) {
    return content_document::of<Catalogue>(game.data() ? game.data()->document(CONTENT) : nullptr);
}

const Dungeon *find(const GameState &game, std::string_view id) {
    return catalogue(game).find(id);
}

bool cleared(const Dungeon *dungeon, bool success, bool rewarded) {
    return success || (dungeon && dungeon->clear_on_reward && rewarded);
}

void tick(GameState & /*game*/, double /*dt*/) {}

// Every dead enemy counts once, by uid, whichever step removes it.
void before_remove(GameState &game) {
    if (game.combat().mode != FightMode::Dungeon)
        return;
    DungeonRun &run = game.combat().dungeon;
    for (const Enemy &e : game.combat().enemies)
        if (e.hp <= 0.0 && !e.uid.empty() && run.counted.insert(e.uid).second)
            run.kills += 1;
}

void after_remove(GameState & /*game*/) {}

void on_damage(GameState &game, Enemy & /*enemy*/, double actual, double /*amount*/) {
    if (game.combat().mode != FightMode::Dungeon || !(actual > 0.0))
        return;
    DungeonRun &run = game.combat().dungeon;
    run.damage = std::min(1e300, run.damage + actual);
    run.hits += 1;
}

void break_layer_now(GameState &game, Enemy &enemy) {
    if (game.combat().mode != FightMode::Dungeon || enemy.hp > 0.0 || !enemy.layers || *enemy.layers <= 1 ||
        game.combat().dungeon.kind != DungeonKind::Crystal)
        return;
    game.combat().dungeon.layers_broken += 1;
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

// The encounter ends where it stands, "won" whatever the outcome; a lore fight is settled by its
// trials and a drill yard run by the ledger, saved as one change; the other kinds' payouts arrive
// with their runs.
void dungeons::finish(GameState &game, bool success) {
    encounter_end::finish(game, true, 2.0, encounter_end::Swing::Cancel);
    const DungeonRun run = game.combat().dungeon;
    if (run.kind == DungeonKind::Lore) {
        morvane_lore::settle(game, run, success);
        return;
    }
    if (run.kind != DungeonKind::Drill)
        return;
    Dict snapshot = game._path_transaction_snapshot();
    const Dict settled = drill_ledger::settle(game, run.damage, run.hits, run.xp_per_hit, !run.exp_drill,
                                              run.mult.value_or(1));
    if (!json::flag(settled, "ok")) {
        game._restore_path_snapshot(std::move(snapshot));
        game._result(false, json::text(settled, "message"));
        return;
    }
    if (!game._commit_path_transaction(std::move(snapshot))) {
        game._result(false, "The Ledger could not be saved.");
        return;
    }
    game._result(true, json::text(settled, "message"));
}

namespace dungeons {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace dungeons

void dungeons::finish_side_mode(GameState &game, bool success, std::string_view /*failure_cause*/) {
    finish(game, success);
}
