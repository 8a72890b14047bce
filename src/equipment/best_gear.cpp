/*
 * Finds owned gear that beats what the hero wears and equips a piece when asked. `suggestions`
 * walks the shipped kinds in their listed order and lets each kind's `suggest` append to one list;
 * `equip` finds the kind again from the text stored in the suggestion and hands the record to that
 * kind's own operation. The collection and soul weapon scans share `Best`, which builds a card
 * record only when a candidate takes the lead. Card colours come from the `Look` that `load`
 * builds from a document, with a fallback for a key its table lacks.
 */
#include "equipment/best_gear.h"

#include "base/format.h"
#include "equipment/equipment_collection.h"
#include "equipment/soul_weapons.h"
#include "equipment/worn_weapon.h"
#include "game/content_cache.h"
#include "game/content_db.h"
#include "game/game_state.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <optional>

namespace best_gear {

namespace {

constexpr const char *RARITY_FALLBACK = "9a948a";
constexpr const char *SOUL_FALLBACK = "c9a6ff";

// Read at the moment of equipping, not stored in the suggestion, so a card built earlier is still
// sent with the current revision.
int64_t collection_revision(const GameState &game) {
    return json::whole(json::rec(game.state(), EquipmentCollection::KEY), "revision");
}

// The hero's attack with the collection weapon `id` in hand, from a preview copy of the game.
double attack_wearing(const GameState &game, std::string_view id) {
    std::unique_ptr<GameState> probe = game.make_preview();
    probe->part<EquipmentCollection>().ensure(probe->state());
    // Written straight into the copy's record without an equip operation, so the live game keeps
    // its weapon.
    json::rec_mut(json::rec_mut(probe->state(), EquipmentCollection::KEY), "equipped")["weapon"] =
        std::string(id);
    // The attack is a derived number, so the swap shows in `hero_stats` only after this.
    probe->recalculate();
    return probe->hero_stats().attack;
}

// A bag weapon in hand has no equipped percent to beat: the best collection weapon is offered only
// when the hero would hit harder with it, and the card then compares attacks.
void against_bag_weapon(GameState &game, Dict &suggestion) {
    const double now = game.hero_stats().attack;
    const double with = attack_wearing(game, json::text(suggestion, "id"));
    // Negated so that a NaN on either side also withdraws the offer. The emptied record is how
    // `collection` learns that nothing is left to offer.
    if (!(with > now)) {
        suggestion.clear();
        return;
    }
    // Replaces the percents written by `collection`, so both numbers on the card are attacks: 500
    // now and 620 with the candidate gives value 620 and worn 500.
    suggestion["value"] = with;
    suggestion["worn"] = now;
}

// Needs two passes, because the equipped row may come after stronger ones and its percent must be
// known before anything is compared. With no row equipped `worn` stays 0, so a candidate needs a
// percent above 0.
void collection(GameState &game, const Look &look, std::string_view kind, List &out) {
    const List rows = game.equipment_collection_rows(kind);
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
        if (!json::flag(row, "discovered") || effects.empty() || json::flag(row, "equipped"))
            continue;
        // Only weapons must have a texture; an accessory without one falls back to its `icon` text
        // below.
        if (kind == "weapon" && json::text(row, "texture").empty())
            continue;
        const double value = json::num(effects, "equipped_percent");
        // The lambda runs inside `offer`, while the captured row is still alive, and only for a
        // new leader. With 10 worn and rows of 15, 12 and 20, records are built for 15 and 20.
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
            s["color"] = colour(look.rarity_colors, label, RARITY_FALLBACK);
            return s;
        });
    }
    // Only the row that won by percent is tried in hand, so one call makes at most one preview
    // copy.
    if (best.record && kind == "weapon" && worn_weapon::of(game).from_bag())
        against_bag_weapon(game, *best.record);
    if (best.record && !best.record->empty())
        out.emplace_back(std::move(*best.record));
}

} // namespace

// Compares flat attack numbers: the snapshot's `attack` against each owned recipe's. Ownership is
// decided by the id being a key of `owned`; the value stored there is not looked at.
void suggest_soul(GameState &game, const Look &look, List &out) {
    const Dict snapshot = game.soul_weapons_snapshot();
    const double worn = json::num(snapshot, "attack");
    const Dict &sub = json::rec(snapshot, "state");
    const std::string held = json::text(sub, "equipped");
    const Dict &owned = json::rec(sub, "owned");
    const SoulWeapons &souls = game.part<SoulWeapons>();
    Best best;
    // Recipe order, so ties go to the first recipe.
    for (const std::string &id : souls.order()) {
        if (id == held || !owned.contains(id))
            continue;
        // Used without a null test, so `order` must list only ids that have a recipe.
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
            // The recipe index counts from 0 and the label from 1, so index 0 reads "Soul 1".
            s["label"] = fill("Soul %d", {json::whole(recipe, "index") + 1});
            s["color"] = colour(look.soul_colors, json::text(recipe, "soul"), SOUL_FALLBACK);
            return s;
        });
    }
    if (best.record)
        out.emplace_back(std::move(*best.record));
}

void suggest_collection_weapon(GameState &game, const Look &look, List &out) {
    collection(game, look, "weapon", out);
}

void suggest_collection_accessory(GameState &game, const Look &look, List &out) {
    collection(game, look, "accessory", out);
}

// Only the id is taken from the suggestion; the strengths shown on the card play no part in
// equipping.
Dict equip_collection_weapon(GameState &game, const Dict &suggestion) {
    return game.equip_collection_weapon(json::text(suggestion, "id"), collection_revision(game));
}

Dict equip_collection_accessory(GameState &game, const Dict &suggestion) {
    return game.equip_collection_talisman(json::text(suggestion, "id"), collection_revision(game));
}

Dict equip_soul(GameState &game, const Dict &suggestion) {
    return game.equip_soul_weapon(json::text(suggestion, "id"));
}

void Best::offer(double v, double worn, const std::function<Dict()> &make) {
    // `value` counts only once a record exists, so its initial 0.0 does not block a negative first
    // candidate: with -5 worn, -2 is kept.
    if (!(v > worn) || (record && !(v > value)))
        return;
    value = v;
    record = make();
}

std::string colour(const std::map<std::string, std::string, std::less<>> &table, std::string_view key,
                   const char *fallback) {
    const auto at = table.find(key);
    return at != table.end() ? at->second : fallback;
}

namespace {

bool gear_hex_colour(const Value &v) {
    // Six or eight digits without a leading mark: "b8b8b8" passes, "#b8b8b8" has seven characters
    // and fails.
    if (!v.is_string() || (v.get_string().size() != 6 && v.get_string().size() != 8))
        return false;
    // The cast matters because `isxdigit` is undefined for a negative `char`.
    return std::all_of(v.get_string().begin(), v.get_string().end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// An absent table is no error. A bad entry is reported and left out while its neighbours are kept,
// so only that label falls back.
void read_gear_colours(const Dict &doc, std::string_view key,
                       std::map<std::string, std::string, std::less<>> &out,
                       std::vector<std::string> &errors) {
    const Value *v = doc.if_contains(key);
    if (!v)
        return;
    if (!v->is_object()) {
        errors.push_back(content_error::line(PATH, key, "not a record"));
        return;
    }
    for (const auto &[name, value] : v->get_object()) {
        if (gear_hex_colour(value))
            out.emplace(std::string(name), std::string(value.get_string()));
        else
            errors.push_back(
                content_error::line(PATH, fill("%s.%s", {key, std::string_view(name)}), "not a hex colour"));
    }
}

} // namespace

// Answers a `Look` even when errors were added, holding whatever could be read. The type is erased
// here and `visual` names it again.
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    auto made = std::make_shared<Look>();
    const content_cache::Document read = content_error::read(files, PATH, errors);
    read_gear_colours(read.doc, "rarity_colors", made->rarity_colors, errors);
    read_gear_colours(read.doc, "soul_colors", made->soul_colors, errors);
    if (const Value *v = read.doc.if_contains("class_color")) {
        if (gear_hex_colour(*v))
            made->class_color = std::string(v->get_string());
        else
            errors.push_back(content_error::line(PATH, "class_color", "not a hex colour"));
    }
    return made;
}

const Look &visual(const GameState &game) {
    return content_document::of<Look>(game.data() ? game.data()->document(CONTENT) : nullptr);
}

List suggestions(GameState &game) {
    const Look &look = visual(game);
    List out;
    for (const GearKind &k : shipped_kinds().kinds)
        k.suggest(game, look, out);
    return out;
}

// The front is the earliest kind in the listed order that has an offer, not the one with the
// largest gain.
Dict top(GameState &game) {
    List all = suggestions(game);
    return all.empty() ? Dict{} : std::move(all.front().as_object());
}

// The empty record that `top` gives when there is nothing to offer has no kind, so it matches no
// entry and ends in the refusal.
Dict equip(GameState &game, const Dict &suggestion) {
    const std::string kind = json::text(suggestion, "kind");
    for (const GearKind &k : shipped_kinds().kinds)
        if (k.kind == kind)
            return k.equip(game, suggestion);
    return game.result(false, "Nothing better to wear.");
}

} // namespace best_gear
