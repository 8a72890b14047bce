/*
 * Compares owned gear with the worn piece of each kind and builds display records for the stronger
 * ones. `collection`, `mantle` and `soul` each find the worn strength, pass their candidates
 * through a `Best` and append one record at most. `suggestions` runs them in a fixed order, `top`
 * takes the first record, and `equip` reads "kind" and "id" back out of such a record to call the
 * matching game operation. Strengths are compared within one kind only, as each kind measures them
 * differently.
 */
#include "economy/best_gear.h"

#include "base/format.h"
#include "economy/equipment_collection.h"
#include "economy/soul_weapons.h"
#include "game/content_cache.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "progression/seal_mantles.h"

#include <functional>
#include <optional>

namespace best_gear {

namespace {

constexpr const char *RARITY_FALLBACK = "9a948a";
constexpr const char *CLASS_FALLBACK = "4fd0e0";
constexpr const char *SOUL_FALLBACK = "c9a6ff";

// A missing key or a value that is not a string gives the fallback, so an empty presentation
// document still yields usable colours.
std::string colour(const Dict &table, std::string_view key, const char *fallback) {
    const Value *v = table.if_contains(key);
    return v && v->is_string() ? std::string(v->get_string()) : fallback;
}

// The strongest candidate so far; ties keep the first, and NaN never wins.
struct Best {
    std::optional<Dict> record;
    double value = 0.0;
    // `make` runs only when the candidate takes the lead, so records are not built for the losers.
    // With 10 worn, offers of 10, 15, 15 and 12 build one record, for the first 15.
    void offer(double v, double worn, const std::function<Dict()> &make) {
        if (!(v > worn) || (record && !(v > value)))
            return;
        value = v;
        record = make();
    }
};

void collection(GameState &game, const Dict &look, std::string_view kind, List &out) {
    const List rows = game.equipment_collection_rows(kind);
    // The worn strength is found in a pass of its own, because the worn row may come after
    // stronger ones. It stays 0 with nothing worn, so any piece above 0 can then be offered.
    double worn = 0.0;
    for (const Value &v : rows) {
        const Dict &row = v.get_object();
        if (json::flag(row, "equipped"))
            worn = json::num(json::rec(row, "effects"), "equipped_percent");
    }
    Best best;
    for (const Value &v : rows) {
        const Dict &row = v.get_object();
        const Dict &effects = json::rec(row, "effects");
        // Undiscovered rows, rows without effects and the worn row itself cannot be offered.
        if (!json::flag(row, "discovered") || effects.empty() || json::flag(row, "equipped"))
            continue;
        // A weapon without a texture is passed over; other kinds may lack one and show their
        // "icon" instead.
        if (kind == "weapon" && json::text(row, "texture").empty())
            continue;
        const double value = json::num(effects, "equipped_percent");
        best.offer(value, worn, [&] {
            const std::string id = json::text(row, "id");
            const std::string label = json::text(row, "rarity", "Common");
            Dict s;
            s["kind"] = std::string(kind);
            s["id"] = id;
            s["name"] = json::text(row, "name", id);
            s["value"] = value;
            s["worn"] = worn;
            s["icon"] = json::text(row, "texture", json::text(row, "icon"));
            s["rotation"] = json::num(row, "icon_rotation");
            s["label"] = label;
            s["color"] = colour(json::rec(look, "rarity_colors"), label, RARITY_FALLBACK);
            return s;
        });
    }
    if (best.record)
        out.emplace_back(std::move(*best.record));
}

// Works on one snapshot taken for the highest published stage, or stage 0 without game data. A
// snapshot that is not ok or not enabled gives no suggestion.
void mantle(GameState &game, const Dict &look, List &out) {
    const int64_t published = game.data() ? game.data()->max_stage() : 0;
    const Dict snapshot = game.seal_mantles().snapshot(game.state, published);
    if (!json::flag(snapshot, "ok") || !json::flag(snapshot, "enabled"))
        return;
    const List &rows = json::list(snapshot, "rows");
    auto strength = [](const Dict &row) {
        // Health counts half as much as attack: 20 % attack with 10 % health scores 25, ahead of
        // 22 % attack alone.
        return json::num(row, "equipped_attack_percent") + 0.5 * json::num(row, "equipped_health_percent");
    };
    double worn = 0.0;
    for (const Value &v : rows)
        if (v.is_object() && json::flag(v.get_object(), "equipped"))
            worn = strength(v.get_object());
    Best best;
    for (const Value &v : rows) {
        if (!v.is_object())
            continue;
        const Dict &row = v.get_object();
        // A mantle counts as owned when it has a copy or is marked discovered.
        if (json::flag(row, "equipped") ||
            (json::whole(row, "copies") <= 0 && !json::flag(row, "discovered")))
            continue;
        const double value = strength(row);
        best.offer(value, worn, [&] {
            const std::string id = json::text(row, "id");
            Dict s;
            s["kind"] = "mantle";
            s["id"] = id;
            s["name"] = json::text(row, "name", id);
            s["value"] = value;
            s["worn"] = worn;
            s["icon"] = json::text(row, "portrait_path");
            s["rotation"] = 0.0;
            s["label"] = fill("%d grade", {json::whole(row, "grade", 1)});
            s["color"] = colour(look, "class_color", CLASS_FALLBACK);
            // `equip` sends this back, so the mantle operation receives the revision the
            // suggestion was built from.
            s["revision"] = json::whole(snapshot, "revision");
            return s;
        });
    }
    if (best.record)
        out.emplace_back(std::move(*best.record));
}

// Here the worn strength comes straight from the snapshot's "attack", and ownership from its
// "owned" map; the recipes supply the strength of each candidate.
void soul(GameState &game, const Dict &look, List &out) {
    const Dict snapshot = game.soul_weapons_snapshot();
    const double worn = json::num(snapshot, "attack");
    const Dict &sub = json::rec(snapshot, "state");
    const std::string held = json::text(sub, "equipped");
    const Dict &owned = json::rec(sub, "owned");
    const SoulWeapons &souls = game.soul_runtime();
    Best best;
    // Recipe order, so ties go to the first recipe.
    for (const std::string &id : souls.order()) {
        if (id == held || !owned.contains(id))
            continue;
        // The pointer is used unchecked, so every id in `order()` must have a recipe.
        const Dict &recipe = *souls.recipe(id);
        const double value = json::num(recipe, "attack");
        best.offer(value, worn, [&] {
            Dict s;
            s["kind"] = "soul";
            s["id"] = id;
            s["name"] = json::text(recipe, "name", id);
            s["value"] = value;
            s["worn"] = worn;
            s["icon"] = souls.icon(id);
            s["rotation"] = 0.0;
            // The stored index starts at 0 and the label at 1, so index 0 shows as "Soul 1".
            s["label"] = fill("Soul %d", {json::whole(recipe, "index") + 1});
            s["color"] = colour(json::rec(look, "soul_colors"), json::text(recipe, "soul"), SOUL_FALLBACK);
            return s;
        });
    }
    if (best.record)
        out.emplace_back(std::move(*best.record));
}

} // namespace

const Dict &visual(const GameState &game) {
    // A static empty record, so the returned reference stays valid without a pack.
    static const Dict none;
    FileSystem *pack = game.services().pack;
    if (!pack)
        return none;
    // Kept per packaged root for the process, so the reference stays valid.
    return *content_cache::document(*pack, PATH);
}

// The order of these calls decides which kind `top` offers and must match ORDER. A kind without a
// stronger piece adds nothing, so positions in the list do not identify kinds.
List suggestions(GameState &game) {
    const Dict &look = visual(game);
    List out;
    collection(game, look, "weapon", out);
    collection(game, look, "accessory", out);
    mantle(game, look, out);
    soul(game, look, out);
    return out;
}

Dict top(GameState &game) {
    List all = suggestions(game);
    // The list is local, so its first record can be moved out instead of copied.
    return all.empty() ? Dict{} : std::move(all.front().as_object());
}

Dict equip(GameState &game, const Dict &suggestion) {
    const std::string kind = json::text(suggestion, "kind");
    const std::string id = json::text(suggestion, "id");
    // Weapons and accessories use the collection's revision as it stands at this call; only
    // mantles use the one kept in the suggestion.
    const int64_t revision = json::whole(json::rec(game.state, EquipmentCollection::KEY), "revision");
    if (kind == "weapon")
        return game.equip_collection_weapon(id, revision);
    if (kind == "accessory")
        return game.equip_collection_talisman(id, revision);
    if (kind == "mantle")
        return game.seal_mantles().equip(game, id, json::whole(suggestion, "revision"));
    if (kind == "soul")
        return game.equip_soul_weapon(id);
    // Reached by an empty suggestion, such as `top` returns when nothing is stronger, and by an
    // unknown kind.
    return game._result(false, "Nothing better to wear.");
}

} // namespace best_gear
