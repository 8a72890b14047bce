/*
 * Turns the packaged equipment documents into one read-only Content and answers from it everything
 * about the weapons and talismans held in a saved state: rows for display, stat bonuses, quotes,
 * player operations and the check of a save. Reading reports problems but still fills in what it
 * can, and validity later depends on there being none. Bonuses are worked out from the saved
 * `types` and `equipped` alone and kept in a one-entry memo until either changes. A player
 * operation compares the revision the player saw, takes a snapshot, edits the live state, raises
 * the revision, recalculates the hero and commits. The two Deathless pieces sit beside the
 * contract's types, with index 0 for the weapon and 1 for the accessory throughout.
 */
#include "equipment/equipment_collection.h"

#include "base/format.h"
#include "base/validator_kit.h"
#include "combat/paperdoll_look.h"
#include "equipment/economy_hooks.h"
#include "equipment/worn_weapon.h"
#include "game/content_cache.h"
#include "game/content_db.h"
#include "game/content_loaders.h"
#include "game/game_state.h"
#include "game/reference_math.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>

namespace {

// The contract, tables, enhance and awakening documents are required: without one of them the
// content does not count as loaded. Goals, art and localization are optional and simply read as
// empty fields.
constexpr std::string_view CONTRACT = EquipmentCollection::PATH;
constexpr const char *GOALS = "data/equipment/normal_copy_goals.json";
constexpr const char *TABLES = "data/economy/rea700_tables.json";
constexpr const char *ENHANCE = "data/economy/equipment_enhance_v1.json";
constexpr const char *AWAKENING = "data/economy/equipment_awakening_v1.json";
constexpr const char *ART = "data/equipment/greatsword_art_v1.json";
constexpr const char *LOCALIZATION = "data/localization.json";

// The position in this array is the index used for `order`, `immortal`, `immortal_id` and
// `source_id`, and category_index must give the same numbers.
constexpr std::string_view CATEGORIES[2] = {"weapon", "accessory"};
// Recorded quotes have keys of one or two digits, so 99 is the highest level that can carry its
// own quote. _enhance_quote derives a price from there on.
constexpr int64_t RECORDED_LEVELS = 100;

constexpr const char *CHANGED = "Equipment changed. Review it again.";

// An unknown category gives -1, which callers must test before using it as an array index.
int category_index(std::string_view category) {
    return category == "weapon" ? 0 : category == "accessory" ? 1 : -1;
}

// The result refers into `state`, so it must be fetched again after anything that may replace the
// sub-state, such as ensure or a snapshot followed by edits.
const Dict &collection_of(const Dict &state) {
    return json::rec(state, EquipmentCollection::KEY);
}

// Null stands for both a type the player has no entry for and an entry that is not a record. The
// helpers below accept that null and read it as nothing owned.
const Dict *record_of(const Dict &collection, std::string_view id) {
    const Value *v = json::rec(collection, "types").if_contains(id);
    return v ? v->if_object() : nullptr;
}

// A negative stored count reads as 0, so sums and comparisons over copies never start below zero.
int64_t copies_of(const Dict *record) {
    return record ? std::max<int64_t>(0, json::whole(*record, "copies")) : 0;
}

// The level is not clamped here. A negative or too high one finds no curve factor later and so
// normally yields no effects.
int64_t level_of(const Dict *record) {
    return record ? json::whole(*record, "enhancement_level") : 0;
}

bool discovered(const Dict *record) {
    return record && EquipmentCollection::_discovered(*record);
}

// The revision is the token a screen hands back with an operation; a different number means the
// collection was edited in between.
int64_t revision_of(const Dict &collection) {
    return json::whole(collection, "revision");
}

// Why a commit over `quote` is refused: the collection changed since the player looked, or the
// quote's own reason; nothing when it goes ahead.
std::optional<Dict> collection_refusal(GameState &game, int64_t expected_revision, const Dict &quote) {
    // The revision is tested before the quote, so a player acting on an old view is told to look
    // again and not given a reason that belongs to a state they have not seen.
    if (expected_revision != revision_of(collection_of(game.state())))
        return game.result(false, CHANGED);
    if (!json::flag(quote, "ok"))
        return game.result(false, json::text(quote, "message"),
                           Dict{{"reason", json::text(quote, "reason")}});
    return std::nullopt;
}

void bump_revision(Dict &collection) {
    // The count stops at LIMIT, because collection_rules rejects a revision above it and the save
    // would no longer pass.
    collection["revision"] = std::min(EquipmentCollection::LIMIT, revision_of(collection) + 1);
}

bool is_protected(const Dict &collection, std::string_view id) {
    // Entries that are not strings match nothing and are passed over.
    for (const Value &v : json::list(collection, "protected_types"))
        if (v.is_string() && v.get_string() == id)
            return true;
    return false;
}

// The record of `id` for an edit that may spend copies: its discovered value is written first, so a
// type spent to 0 copies stays discovered.
Dict &spendable_record(Dict &collection, std::string_view id) {
    Dict &record = json::rec_mut(json::rec_mut(collection, "types"), id);
    // This has to run before the copies are lowered. For a record with no `discovered` field the
    // answer comes from the count, so 5 copies spent to 0 would otherwise turn an owned type into
    // an unknown one.
    record["discovered"] = EquipmentCollection::_discovered(record);
    return record;
}

// Adds copies and makes the record complete enough for collection_rules, creating it when the type
// is new. Granting 0 copies still marks the type as discovered, and an existing enhancement level
// is kept.
Dict &granted_record(Dict &collection, std::string_view id, int64_t copies) {
    Dict &record = json::rec_mut(json::rec_mut(collection, "types"), id);
    // The sum stops at LIMIT, the highest count the save check accepts; anything above it is
    // dropped.
    record["copies"] = std::min(EquipmentCollection::LIMIT, copies_of(&record) + copies);
    if (!record.contains("enhancement_level"))
        record["enhancement_level"] = 0;
    record["discovered"] = true;
    return record;
}

// Linear growth of a tenth of the base per level: level 0 gives 1.0 and level 25 gives 3.5.
double growth(int64_t level) {
    return 1.0 + 0.1 * double(level);
}

// Two numbers [x, y], or nothing.
std::optional<std::pair<double, double>> point_of(const Dict &d, std::string_view key) {
    const List &l = json::list(d, key);
    if (l.size() != 2 || !json::is_number(l[0]) || !json::is_number(l[1]))
        return std::nullopt;
    return std::pair{*json::number_of(l[0]), *json::number_of(l[1])};
}

// An empty rotation means that no `icon_rotation` is written to the row, which differs from a
// rotation of 0.
struct Icon {
    std::string texture;
    std::optional<double> rotation;
};

} // namespace

// Everything derived from the documents, built once and then shared as const. The lookups hand out
// references and pointers into it, so it has to outlive their use.
struct EquipmentCollection::Content {
    // Every document is there, so the content database took the problems.
    bool loaded = false;
    // Problems found while building. Any entry here makes `valid` treat the collection as not
    // configured, even when every required document was present.
    std::vector<std::string> errors;
    Dict contract, goals, enhance, awakening, art, material;
    // The indexes point into the contract's list as it was read. prepare edits rows in place but
    // must not insert, remove or reorder them, or these would name other types.
    std::map<std::string, size_t, std::less<>> rows; // id -> index in contract `types`
    std::vector<std::string> order[2];               // contract ids by category
    // The awakening document's definition plus a `category` and an `immortal` flag added by build.
    // Its id stays empty when the definition is missing, which is how the rest of the code knows
    // there is no such piece.
    Dict immortal[2];
    std::string immortal_id[2];
    // The type whose copies are combined into the Deathless piece and later spent to awaken it.
    // Its recorded quotes also price the piece's enhancement.
    std::string source_id[2];
    // Curve value by enhancement level, with level 0 at index 0.
    std::vector<int64_t> levels;
    // The list keeps the document's order, which weapon_bonus follows when it sums. The map serves
    // lookups by id and holds the last base when an id is repeated.
    std::vector<std::pair<std::string, int64_t>> entries;
    std::map<std::string, int64_t, std::less<>> entry_base;
    // owned_critical_percent adds up the list row by row, while a single weapon's effects read the
    // map, where the last row for an id wins.
    std::vector<std::pair<std::string, double>> criticals;
    std::map<std::string, double, std::less<>> last_critical;
    // Price by the level being left, so index 0 is the step from level 0 to 1. It serves only as a
    // ratio for scaling recorded quotes.
    std::vector<double> price;
    int64_t base_cap = 0, cap_per_big_step = 0, steps_per_big_step = 1, max_step = 0;
    int64_t light_shard_limit = 0;
    // Quotes by type id and then by level. The inner map is ordered, which lets _enhance_quote
    // find the nearest recorded level below a given one.
    std::map<std::string, std::map<int64_t, Dict>, std::less<>> quotes;
    // Weapon ids (the Deathless weapon included) whose paperdoll sword icon exists.
    std::map<std::string, std::string, std::less<>> paperdoll_icon;

    // Only rows that are records reach `rows`, so the object can be taken without testing its kind
    // again.
    const Dict *regular(std::string_view id) const {
        auto it = rows.find(id);
        return it == rows.end() ? nullptr : &json::list(contract, "types")[it->second].get_object();
    }
    // The empty check keeps an empty id, such as an empty equipment slot, from matching a
    // Deathless piece that has no definition.
    int immortal_index(std::string_view id) const {
        for (int i = 0; i < 2; ++i)
            if (!immortal_id[i].empty() && immortal_id[i] == id)
                return i;
        return -1;
    }
    // Deathless ids are tried first, so a contract type with the same id would be hidden behind
    // the Deathless one.
    const Dict *find(std::string_view id) const {
        if (const int i = immortal_index(id); i >= 0)
            return &immortal[i];
        return regular(id);
    }
    const Dict &art_entry(std::string_view key) const { return json::rec(json::rec(art, "weapons"), key); }
    // The definition's texture with the greatsword art in place of a non-paperdoll one.
    std::string own_texture(const Dict &def, std::string_view id) const {
        if (!json::flag(def, "pd_icon") && !json::flag(def, "immortal"))
            if (const Dict &entry = art_entry(id); !entry.empty())
                return json::text(entry, "texture");
        return json::text(def, "texture");
    }
    // Picks a picture in order: an existing paperdoll icon for weapons, then the art document's
    // texture under `art_key` or the id, then the definition's own. `full` asks for the angle from
    // the art's two points; without it an art icon carries no rotation.
    Icon icon(const Dict &def, std::string_view id, bool full) const {
        if (json::text(def, "category") == "weapon")
            if (auto it = paperdoll_icon.find(id); it != paperdoll_icon.end())
                return {it->second, it->second.ends_with("/fwd.png") ? -std::numbers::pi / 4 : 0.0};
        const Dict &entry = art_entry(json::text(def, "art_key", id));
        if (const std::string texture = json::text(entry, "texture"); !texture.empty()) {
            Icon out{texture, std::nullopt};
            if (full) {
                auto tip = point_of(entry, "tipPx"), pommel = point_of(entry, "pommelPx");
                double theta = 0.0;
                // Turns the pommel-to-tip line to one fixed angle. With the tip at (100, 0) and
                // the pommel at (0, 100), theta is -45 degrees and the rotation is 0. If either
                // point is missing, theta stays 0 and the rotation is -45 degrees.
                if (tip && pommel)
                    theta = std::atan2(tip->second - pommel->second, tip->first - pommel->first);
                out.rotation = -std::numbers::pi / 4 - theta;
            }
            return out;
        }
        return {own_texture(def, id), std::nullopt};
    }
    int64_t factor(int64_t level) const {
        // -1 marks a level outside the curve. It cannot be mistaken for a curve value, because
        // build accepts only values of at least 0.
        return level >= 0 && level < int64_t(levels.size()) ? levels[size_t(level)] : -1;
    }
    // An empty record means the weapon has no curve entry or the level is off the curve, and
    // callers treat that as a type that does not count.
    Dict weapon_effects(std::string_view id, int64_t level) const {
        auto base = entry_base.find(id);
        const int64_t f = factor(level);
        if (base == entry_base.end() || f < 0)
            return {};
        const int64_t equipped = reference_math::equipment_attack_value(base->second, f);
        Dict e;
        e["equipped_percent"] = equipped;
        // Owning gives three tenths of the equipped value whether or not the piece is worn: an
        // equipped value of 200 adds 60.
        e["owned_percent"] = 0.3 * double(equipped);
        auto critical = last_critical.find(id);
        e["critical_percent"] = critical == last_critical.end()
                                    ? 0.0
                                    : reference_math::equipment_owned_critical(critical->second, level);
        e["gold_percent"] =
            json::num(json::rec(json::rec(enhance, "weapon_owned"), id), "gold") * growth(level);
        return e;
    }
    Dict talisman_effects(std::string_view id, int64_t level) const {
        const Value *a = json::rec(enhance, "accessory").if_contains(id);
        const int64_t f = factor(level);
        // A talisman with no accessory row, or a level off the curve, falls back to the effects
        // the contract lists under the id and the level written as text.
        if (!a || !a->is_object() || f < 0)
            return json::rec(json::rec(json::rec(contract, "effect_points"), id), std::to_string(level));
        const Dict &row = a->get_object();
        const int64_t equipped = reference_math::equipment_attack_value(json::whole(row, "value"), f);
        Dict e;
        e["equipped_percent"] = equipped;
        e["owned_percent"] = 0.3 * double(equipped);
        // Mana and its regeneration stay the same at each level; only experience grows. An `exp`
        // of 4 gives 4 at level 0 and 8 at level 10.
        e["mana_regen_percent"] = json::num(row, "mana_regen");
        e["mana_percent"] = json::num(row, "mana");
        e["exp_percent"] = json::num(row, "exp") * growth(level);
        return e;
    }
    // Step 0 uses the definition's `base` row and step n uses row n - 1 of the steps list. The
    // empty static record lets a missing row be returned by reference.
    const Dict &value_row(int category, int64_t step) const {
        if (step == 0)
            return json::rec(immortal[category], "base");
        const List &steps = json::list(awakening, category == 0 ? "weapon_steps" : "accessory_steps");
        // A negative step turns into a huge unsigned index and so fails the size test below,
        // giving the empty record.
        const size_t i = size_t(step - 1);
        static const Dict none;
        return i < steps.size() && steps[i].is_object() ? steps[i].get_object() : none;
    }
    // The awakening step chooses the row of base values and the enhancement level then scales it,
    // so both have to be in range. Otherwise the result is empty.
    Dict deathless_effects(int category, int64_t level, int64_t step) const {
        const int64_t f = factor(level);
        if (level < 0 || step < 0 || step > max_step || f < 0)
            return {};
        const Dict &v = value_row(category, step);
        const int64_t equipped = reference_math::equipment_attack_value(json::whole(v, "value"), f);
        Dict e;
        e["equipped_percent"] = equipped;
        e["owned_percent"] = 0.3 * double(equipped);
        if (category == 0) {
            e["critical_percent"] = reference_math::equipment_owned_critical(json::num(v, "critical"), level);
            e["gold_percent"] = json::num(v, "gold") * growth(level);
        } else {
            e["mana_percent"] = json::num(v, "mp_amount");
            e["mana_regen_percent"] = json::num(v, "mp_charge");
            e["exp_percent"] = json::num(v, "exp") * growth(level);
        }
        return e;
    }
    // Effects of a definition at a level and (for a Deathless piece) a step.
    Dict effects(const Dict &def, std::string_view id, int64_t level, int64_t step) const {
        // `step` matters only to Deathless pieces, so callers may pass 0 for a regular type.
        if (const int i = immortal_index(id); i >= 0)
            return deathless_effects(i, level, step);
        const std::string category = json::text(def, "category");
        if (category == "weapon")
            return weapon_effects(id, level);
        if (category == "accessory")
            return talisman_effects(id, level);
        return {};
    }
    // Reads a saved step without relying on it: anything but a whole number in the accepted range
    // counts as 0, and a step above the maximum counts as the maximum. With max_step 10, a stored
    // 12 reads as 10.
    int64_t clamped_step(const Dict *record) const {
        if (!record)
            return 0;
        const Value *v = record->if_contains("awakening");
        return v && EquipmentCollection::integer(v) ? std::clamp<int64_t>(json::whole(*v), 0, max_step) : 0;
    }
    int64_t highest_cap() const {
        // Whole big steps only. With a base cap of 100, 10 levels per big step, 5 steps in each
        // and max_step 12, the result is 100 + 10 * 2 = 120. A divisor of 0 is taken as 1.
        return base_cap + cap_per_big_step * (max_step / std::max<int64_t>(1, steps_per_big_step));
    }
};

namespace {

using Content = EquipmentCollection::Content;

bool whole_at_least(const Value *v, double lo) {
    // The upper bound lies just below 2^53, so accepted numbers are exact even when the document
    // wrote them as reals.
    return validator_kit::whole_in(v, lo, 9e15);
}

// Gives weapons the icon of the sword their paperdoll holds, where that image exists. It needs
// `contract` and `immortal_id` filled in, and it changes only this content's own copy of the
// definitions.
void prepare(Content &c, FileSystem &files, const Dict &swords) {
    // Several weapons can share one sword, so each path is looked up in the file system once.
    std::map<std::string, bool> seen;
    auto image = [&](const std::string &path) {
        if (path.empty() || !path_ok(path))
            return false;
        auto it = seen.find(path);
        if (it == seen.end())
            it = seen.emplace(path, files.exists(path)).first;
        return it->second;
    };
    auto sword_icon = [&](const std::string &sword) { return json::text(json::rec(swords, sword), "icon"); };
    for (Value &v : json::list_mut(c.contract, "types")) {
        Dict *row = v.if_object();
        if (!row || json::text(*row, "category") != "weapon")
            continue;
        const std::string id = json::text(*row, "id");
        const std::string icon = sword_icon(paperdoll_look::sword_for_weapon(id, swords));
        // Without a packaged image the row keeps its own texture and gets no `pd_icon`, so the
        // greatsword art can still replace it.
        if (!image(icon))
            continue;
        (*row)["texture"] = icon;
        (*row)["pd_icon"] = true;
        c.paperdoll_icon[id] = icon;
    }
    // The Deathless weapon is not a contract row, so its icon is set separately from a fixed sword
    // name.
    if (const std::string icon = sword_icon("lastlight"); image(icon) && !c.immortal_id[0].empty()) {
        c.immortal[0]["texture"] = icon;
        c.paperdoll_icon[c.immortal_id[0]] = icon;
    }
}

// Builds the content in dependency order: type ids first, then the Deathless pieces that point at
// them, then curves, caps, quotes and recipes. A problem is recorded and reading goes on, so one
// pass reports as many as it can.
Content build(FileSystem &files, const Dict &swords) {
    Content c;
    auto error = [&c](std::string_view path, const std::string &field, std::string_view what) {
        c.errors.push_back(content_error::line(path, field, what));
    };
    bool missing = false;
    auto required = [&](std::string_view path) {
        // The shared error list is passed in, so a document that cannot be read is reported along
        // with the field problems.
        content_cache::Document d = content_error::required(files, path, c.errors);
        missing = missing || !d.ok();
        return std::move(d.doc);
    };
    c.contract = required(CONTRACT);
    Dict tables = required(TABLES);
    c.enhance = required(ENHANCE);
    c.awakening = required(AWAKENING);
    // These three do not touch `missing`. Without them there are no goal thresholds, no greatsword
    // art, and a built-in name for the material.
    c.goals = json::rec(content_cache::read_document(files, GOALS).doc, "goals");
    c.art = content_cache::read_document(files, ART).doc;
    c.material = json::rec(json::rec(content_cache::read_document(files, LOCALIZATION).doc, "strings"),
                           "currency.seal_ember");

    // Types.
    const List &types = json::list(c.contract, "types");
    // The loop runs by index because `rows` stores positions in the full list, including rows that
    // are skipped here.
    for (size_t i = 0; i < types.size(); ++i) {
        const Dict *row = types[i].if_object();
        const std::string where = "types[" + std::to_string(i) + "]";
        if (!row) {
            error(CONTRACT, where, "must be a record");
            continue;
        }
        const std::string id = json::text(*row, "id");
        const int category = category_index(json::text(*row, "category"));
        if (id.empty())
            error(CONTRACT, where + ".id", "needs a text id");
        if (category < 0)
            error(CONTRACT, where + ".category", "must be weapon or accessory");
        // A row without an id or a known category cannot be indexed, so it stays out of `rows` and
        // `order`, and its texture is not judged.
        if (id.empty() || category < 0)
            continue;
        // emplace keeps the first row under a repeated id.
        if (!c.rows.emplace(id, i).second)
            error(CONTRACT, where + ".id", id + " is listed twice");
        c.order[category].push_back(id);
        const Value *texture_value = row->if_contains("texture");
        const std::string texture = json::text(*row, "texture");
        // Only weapons must have a texture. A talisman may leave it out, but any texture that is
        // given has to be a packaged path.
        if (texture_value && !texture_value->is_string())
            error(CONTRACT, where + ".texture", "must be a text");
        else if (category == 0 && texture.empty())
            error(CONTRACT, where + ".texture", id + " has no texture");
        if (!texture.empty() && !path_ok(texture))
            error(CONTRACT, where + ".texture", "not a packaged path");
    }
    for (const auto &kv : json::rec(c.art, "weapons"))
        if (const std::string t = json::text(c.art_entry(kv.key()), "texture"); !t.empty() && !path_ok(t))
            error(ART, "weapons." + std::string(kv.key()) + ".texture", "not a packaged path");

    // Deathless definitions.
    const Dict &immortal = json::rec(c.awakening, "immortal");
    // Each category's Deathless piece must name that category's Mythic Grade 1 type as its source.
    // If several types match, the last one in contract order is expected.
    for (int k = 0; k < 2; ++k) {
        const std::string_view category = CATEGORIES[k];
        std::string mythic;
        for (const std::string &id : c.order[k]) {
            const Dict &row = *c.regular(id);
            if (json::text(row, "rarity") == "Mythic" && json::whole(row, "grade") == 1)
                mythic = id;
        }
        const std::string where = "immortal." + std::string(category);
        const Value *def = immortal.if_contains(category);
        // With no usable id the slot stays empty, and the lookups then behave as if the category
        // had no Deathless piece.
        if (!def || !def->is_object() || json::text(def->get_object(), "id").empty()) {
            error(AWAKENING, where + ".id", "the Deathless " + std::string(category) + " is missing");
            continue;
        }
        c.immortal[k] = def->get_object();
        // The shared code reads `category` from a definition, and `immortal` keeps own_texture
        // from replacing the picture with greatsword art.
        c.immortal[k]["category"] = std::string(category);
        c.immortal[k]["immortal"] = true;
        c.immortal_id[k] = json::text(c.immortal[k], "id");
        c.source_id[k] = json::text(c.immortal[k], "source");
        if (mythic.empty() || c.source_id[k] != mythic)
            error(AWAKENING, where + ".source", "must be the Mythic Grade 1 " + std::string(category));
        if (const std::string t = json::text(c.immortal[k], "texture"); !t.empty() && !path_ok(t))
            error(AWAKENING, where + ".texture", "not a packaged path");
        if (!whole_at_least(c.immortal[k].if_contains("combine_count"), 1))
            error(AWAKENING, where + ".combine_count", "must be a whole number of at least 1");
    }

    // Curves and caps.
    const Dict &curve = json::rec(tables, "equipment_attack_curve");
    const List &level_values = json::list(curve, "level_values");
    for (size_t i = 0; i < level_values.size(); ++i) {
        if (!whole_at_least(&level_values[i], 0)) {
            error(TABLES, "equipment_attack_curve.level_values[" + std::to_string(i) + "]",
                  "must be a whole number of at least 0");
            // Reading stops at the first bad value because position is the level: leaving one out
            // would move each later value down a level. The length check further on then also
            // reports a curve that ends too soon.
            break;
        }
        c.levels.push_back(json::whole(level_values[i]));
    }
    const List &entries = json::list(curve, "entries");
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string where = "equipment_attack_curve.entries[" + std::to_string(i) + "]";
        const Dict *e = entries[i].if_object();
        const std::string id = e ? json::text(*e, "id") : "";
        const Dict *def = c.regular(id);
        // Entries are found by id and not by position, so a bad one can be skipped without
        // shifting the others.
        if (!def || json::text(*def, "category") != "weapon") {
            error(TABLES, where + ".id", id + " has no weapon definition");
            continue;
        }
        if (!whole_at_least(e->if_contains("base"), 0))
            error(TABLES, where + ".base", "must be a whole number of at least 0");
        c.entries.emplace_back(id, json::whole(*e, "base"));
        c.entry_base[id] = json::whole(*e, "base");
    }
    const List &owned_critical = json::list(tables, "equipment_owned_critical");
    for (size_t i = 0; i < owned_critical.size(); ++i) {
        const std::string where = "equipment_owned_critical[" + std::to_string(i) + "]";
        const Dict *e = owned_critical[i].if_object();
        if (!e) {
            error(TABLES, where, "must be a record");
            continue;
        }
        if (!json::finite_of(e->if_contains("base_percent")))
            error(TABLES, where + ".base_percent", "not a finite number");
        c.criticals.emplace_back(json::text(*e, "id"), json::num(*e, "base_percent"));
        c.last_critical[json::text(*e, "id")] = json::num(*e, "base_percent");
    }
    const List &price = json::list(c.enhance, "price");
    for (size_t i = 0; i < price.size(); ++i) {
        const std::optional<double> gold = json::finite_of(&price[i]);
        if (!gold)
            error(ENHANCE, "price[" + std::to_string(i) + "]", "not a finite number");
        // A price that is not finite is stored as 0 and not left out, so that the index remains
        // the level.
        c.price.push_back(gold.value_or(0.0));
    }
    const Dict &rules = json::rec(c.awakening, "rules");
    if (!whole_at_least(rules.if_contains("max_step"), 0))
        error(AWAKENING, "rules.max_step", "must be a whole number");
    if (!validator_kit::whole_in(rules.if_contains("light_shard_limit"), 0,
                                 double(EquipmentCollection::LIMIT)))
        error(AWAKENING, "rules.light_shard_limit", "must be a whole number from 0 to 1e12");
    for (const char *key : {"base_cap", "cap_per_big_step", "steps_per_big_step"})
        if (const Value *v = c.enhance.if_contains(key); v && !whole_at_least(v, 0))
            error(ENHANCE, key, "must be a whole number of at least 0");
    // The numbers are clamped after being reported, so the rest of the build can calculate with
    // them even when the document is wrong. At the extremes the cap is about 10^6 + 10^6 * 10^6,
    // which still fits in 64 bits.
    c.max_step = std::clamp<int64_t>(json::whole(rules, "max_step"), 0, 1'000'000);
    c.light_shard_limit =
        std::clamp<int64_t>(json::whole(rules, "light_shard_limit"), 0, EquipmentCollection::LIMIT);
    c.base_cap = std::clamp<int64_t>(json::whole(c.enhance, "base_cap"), 0, 1'000'000);
    c.cap_per_big_step = std::clamp<int64_t>(json::whole(c.enhance, "cap_per_big_step"), 0, 1'000'000);
    c.steps_per_big_step = std::clamp<int64_t>(json::whole(c.enhance, "steps_per_big_step"), 0, 1'000'000);
    const int64_t cap = c.highest_cap();
    // Level 0 takes a place of its own, so a cap of 120 needs 121 curve values.
    if (int64_t(c.levels.size()) <= cap)
        error(TABLES, "equipment_attack_curve.level_values", "must reach level " + std::to_string(cap));
    // The last price needed is for leaving level cap - 1, so a cap of 120 needs 120 prices, with
    // indexes 0 to 119.
    if (int64_t(c.price.size()) < cap)
        error(ENHANCE, "price", "must reach level " + std::to_string(cap - 1));
    for (const char *key : {"weapon_steps", "accessory_steps"}) {
        const List &steps = json::list(c.awakening, key);
        // value_row reads step n from row n - 1, so the list has to be exactly as long as the
        // highest step.
        if (int64_t(steps.size()) != c.max_step)
            error(AWAKENING, key, "needs one row per step");
        bool rows_whole = true;
        // Stops after the first bad row, though both fields of that row are reported.
        for (size_t i = 0; i < steps.size() && rows_whole; ++i) {
            const std::string where = std::string(key) + "[" + std::to_string(i) + "]";
            const Dict *row = steps[i].if_object();
            if (!row) {
                error(AWAKENING, where, "must be a record");
                rows_whole = false;
                continue;
            }
            for (const char *field : {"copies", "light_shards"})
                if (!whole_at_least(row->if_contains(field), 0)) {
                    error(AWAKENING, where + "." + field, "must be a whole number of at least 0");
                    rows_whole = false;
                }
        }
    }

    // Quotes, recipes, refinement.
    for (const auto &kv : json::rec(c.contract, "enhance_quotes")) {
        const std::string where = "enhance_quotes." + std::string(kv.key());
        if (!kv.value().is_object()) {
            error(CONTRACT, where, "must be a record");
            continue;
        }
        auto &levels = c.quotes[std::string(kv.key())];
        for (const auto &q : kv.value().get_object()) {
            // Only plain level numbers from 0 to 99 are kept: "7" and "42" pass, while "07" and
            // "100" are left out without an error. That check also means the later conversion to a
            // number cannot fail.
            const std::string key(q.key());
            // A level past the recorded range is priced from a recorded one below it.
            if (key.empty() || key.size() > 2 || !std::all_of(key.begin(), key.end(), ::isdigit) ||
                (key.size() == 2 && key[0] == '0'))
                continue;
            if (!q.value().is_object()) {
                error(CONTRACT, where + "." + key, "must be a record");
                continue;
            }
            levels[std::stoll(key)] = q.value().get_object();
        }
    }
    // The destination may be a Deathless piece, so this check has to come after those definitions
    // are loaded.
    for (const auto &kv : json::rec(c.contract, "combine_recipes")) {
        const Dict *r = kv.value().if_object();
        const std::string where = "combine_recipes." + std::string(kv.key());
        if (!r)
            error(CONTRACT, where, "must be a record");
        else if (!c.find(json::text(*r, "destination")))
            error(CONTRACT, where + ".destination", json::text(*r, "destination") + " has no definition");
        else if (!whole_at_least(r->if_contains("count"), 1))
            error(CONTRACT, where + ".count", "must be a whole number of at least 1");
    }
    for (const auto &kv : json::rec(c.awakening, "refine")) {
        const Dict *t = kv.value().if_object();
        // roll_refine pairs amounts and weights by position, hence the equal lengths.
        if (!t || json::list(*t, "amounts").size() != json::list(*t, "weights").size())
            error(AWAKENING, "refine." + std::string(kv.key()), "needs amounts and weights of one length");
    }
    if (!c.find(json::text(json::rec(c.contract, "first_weapon_reward"), "id")))
        error(CONTRACT, "first_weapon_reward.id", "has no definition");

    // Runs last because it overwrites `texture` in the contract rows; the checks above have to
    // judge the paths that the document itself gave.
    prepare(c, files, swords);
    // Field errors leave this true. It turns false only when one of the four required documents
    // could not be read.
    c.loaded = !missing;
    return c;
}

} // namespace

// The summaries of one collection state, each empty until it is first asked for. Since one memo
// serves one state at a time, switching between two states makes it work everything out again.
struct EquipmentCollection::Memo {
    std::string key;
    // The values the key was printed from: while they are unchanged the key is too, without printing.
    bool seen = false;
    // Copies of the values, not references, because the state they came from may be edited in
    // place afterwards.
    Value types, equipped;
    std::optional<Dict> weapon_bonus, talisman, power, awakening;
    std::optional<double> critical;
    std::optional<std::string> active;
};

// A summary kept in the memo under the state's key: made by `make` from the documents and the
// sub-state on a miss, served as kept on a hit.
template <class T, class Make>
const T &EquipmentCollection::memoised(const Dict &state, std::optional<T> Memo::*slot, Make make) const {
    // Fetching the memo first drops summaries that belong to another state. A summary may depend
    // only on `types` and `equipped`; if it read another field of the collection, it could be
    // served stale.
    Memo &m = memo(state);
    if (!(m.*slot))
        m.*slot = make(*content_, collection_of(state));
    return *(m.*slot);
}

namespace {

// True only when both values certainly print alike in the canonical print (42 and 42.0 included);
// anything it is unsure of answers false and is settled by printing.
bool prints_alike(const Value &a, const Value &b) {
    if (a.is_double() || b.is_double()) {
        if (a.is_double() && b.is_double())
            return a.get_double() == b.get_double() &&
                   std::signbit(a.get_double()) == std::signbit(b.get_double());
        const Value &real = a.is_double() ? a : b;
        const Value &whole = a.is_double() ? b : a;
        const double d = real.get_double();
        // A real matches an integer only when it is whole and below 2^53 in size, where each
        // integer has an exact double. Negative zero is excluded, since the integer 0 has no sign.
        return whole.is_int64() && std::fabs(d) < 9007199254740992.0 && d == std::trunc(d) &&
               int64_t(d) == whole.get_int64() && !(d == 0.0 && std::signbit(d));
    }
    // An integer stored as signed on one side and unsigned on the other gives false here even if
    // the numbers agree; the printed key then decides.
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case boost::json::kind::object: {
        const Dict &x = a.get_object(), &y = b.get_object();
        if (x.size() != y.size())
            return false;
        // Fields are matched by name, so their order does not matter, in line with the sorted
        // print used for the key.
        for (const auto &kv : x) {
            const Value *other = y.if_contains(kv.key());
            if (!other || !prints_alike(kv.value(), *other))
                return false;
        }
        return true;
    }
    case boost::json::kind::array: {
        const List &x = a.get_array(), &y = b.get_array();
        if (x.size() != y.size())
            return false;
        for (size_t i = 0; i < x.size(); ++i)
            if (!prints_alike(x[i], y[i]))
                return false;
        return true;
    }
    default:
        return a == b;
    }
}

} // namespace

std::shared_ptr<const Content> EquipmentCollection::read(FileSystem &pack, const Dict &swords) {
    return std::make_shared<const Content>(build(pack, swords));
}

// The content keeps its own copy of the problems: a game over it refuses to judge a saved collection.
// With a document missing the database takes none of them (they follow from the gap); the game tells them.
std::shared_ptr<const void> equipment_collection::load_content(FileSystem &files,
                                                               std::vector<std::string> &errors) {
    // The look's own problems are told by its document.
    std::shared_ptr<const Content> c = EquipmentCollection::read(files, paperdoll_look::ready_swords(files));
    if (c->loaded)
        errors.insert(errors.end(), c->errors.begin(), c->errors.end());
    // The database keeps this without its type, and the readers below cast it back to Content.
    // What is returned here and what they cast to have to stay the same type.
    return c;
}

const Dict &equipment_collection::greatsword_art(const ContentDB *db) {
    static const Dict none;
    const auto *c = db ? static_cast<const EquipmentCollection::Content *>(db->document(CONTENT)) : nullptr;
    return c ? c->art : none;
}

// Returns a copy by level, empty when there is no database or the document was not read.
std::vector<int64_t> equipment_collection::attack_curve(const ContentDB *db) {
    const auto *c = db ? static_cast<const EquipmentCollection::Content *>(db->document(CONTENT)) : nullptr;
    return c ? c->levels : std::vector<int64_t>{};
}

EquipmentCollection::EquipmentCollection(const ContentDB *db) : memo_(std::make_unique<Memo>()) {
    // Only the address is kept, so whatever holds the content must live longer than this object.
    content_ = &content_loaders::packaged_or_stand_in<Content>(db, equipment_collection::CONTENT,
                                                               "Equipment collection");
}

// Members are set up in the order they are declared, not the order written here, so `own_` must
// stay declared ahead of `content_`, which takes its pointer from it.
EquipmentCollection::EquipmentCollection(std::shared_ptr<const Content> content)
    : own_(std::move(content)), content_(own_.get()), memo_(std::make_unique<Memo>()) {}

// Defined here because destroying the unique_ptr needs the full Memo type, which only this source
// file has.
EquipmentCollection::~EquipmentCollection() = default;

const std::vector<std::string> &EquipmentCollection::content_errors() const {
    return content_->errors;
}

const std::vector<std::string> &EquipmentCollection::untold_errors() const {
    return content_loaders::untold_errors(*content_);
}

const Dict &EquipmentCollection::contract() const {
    return content_->contract;
}

const Dict &EquipmentCollection::awakening() const {
    return content_->awakening;
}

// Makes sure the sub-state is a record, which the operations below rely on when they take it as an
// object. An existing record is given only a missing `first_weapon_claimed`; a value of another
// kind is replaced by a fresh collection.
template <class State> void EquipmentCollection::ensure(State &state) const {
    if (Value *v = state.if_contains(KEY); v && v->is_object()) {
        if (!v->get_object().contains("first_weapon_claimed"))
            v->get_object()["first_weapon_claimed"] = false;
        return;
    }
    // These starting values satisfy collection_rules: version 1, counts of 0, and empty text in
    // both slots.
    Dict d;
    d["version"] = 1;
    d["revision"] = 0;
    d["cubes"] = 0;
    d["types"] = Dict{};
    Dict equipped;
    equipped["weapon"] = "";
    equipped["accessory"] = "";
    d["equipped"] = std::move(equipped);
    d["protected_types"] = List{};
    d["first_weapon_claimed"] = false;
    state[KEY] = std::move(d);
}

// A stored field decides when there is one, and anything but true counts as false. Without it,
// owning a copy is enough, so {copies: 3} is discovered while {copies: 3, discovered: false} is
// not.
bool EquipmentCollection::_discovered(const Dict &record) {
    if (const Value *d = record.if_contains("discovered"))
        return d->is_bool() && d->get_bool();
    return copies_of(&record) > 0;
}

// The accepted range for saved counts, levels, steps and the revision: a whole number from 0 to
// LIMIT.
bool EquipmentCollection::integer(const Value *value) {
    return validator_kit::whole_in(value, 0.0, double(LIMIT));
}

// Definitions.

Dict EquipmentCollection::definition(std::string_view id) const {
    const Content &c = *content_;
    // A Deathless definition is returned as it is; the greatsword art below replaces only the
    // texture of contract types without a paperdoll icon.
    if (const int i = c.immortal_index(id); i >= 0)
        return c.immortal[i];
    const Dict *row = c.regular(id);
    if (!row)
        return {};
    Dict out = *row;
    if (!json::flag(out, "pd_icon"))
        if (const Dict &entry = c.art_entry(id); !entry.empty())
            out["texture"] = json::text(entry, "texture");
    return out;
}

Dict EquipmentCollection::immortal_definition(std::string_view id) const {
    const int i = content_->immortal_index(id);
    return i < 0 ? Dict{} : content_->immortal[i];
}

// A recipe from the contract wins. Otherwise the source type of a Deathless piece gets one made
// here, which turns `combine_count` copies into that piece.
Dict EquipmentCollection::recipe_for(std::string_view id) const {
    const Content &c = *content_;
    if (const Value *r = json::rec(c.contract, "combine_recipes").if_contains(id); r && r->is_object())
        return r->get_object();
    for (int k = 0; k < 2; ++k)
        if (!c.source_id[k].empty() && c.source_id[k] == id && !c.immortal_id[k].empty()) {
            Dict r;
            r["enabled"] = true;
            r["count"] = json::whole(c.immortal[k], "combine_count");
            r["destination"] = c.immortal_id[k];
            return r;
        }
    return {};
}

// Works from the definitions alone, so it can show a level or step the player does not have. An
// unknown id gives an empty record.
Dict EquipmentCollection::effects_at(std::string_view id, int64_t level, int64_t step) const {
    const Dict *def = content_->find(id);
    return def ? content_->effects(*def, id, level, step) : Dict{};
}

// Rows.

List EquipmentCollection::rows(Dict &state, std::string_view category) const {
    List out;
    const int k = category_index(category);
    if (k < 0)
        return out;
    // Contract order first and the Deathless piece last, which is the order the list is shown in.
    for (const std::string &id : content_->order[k])
        out.emplace_back(row(state, id));
    if (!content_->immortal_id[k].empty())
        out.emplace_back(row(state, content_->immortal_id[k]));
    return out;
}

// The full display record of one type: its definition, what the save says about it, and its
// quotes. It may write to `state`, because a missing sub-state is created first; references into
// the collection are therefore taken only after that.
Dict EquipmentCollection::row(Dict &state, std::string_view id) const {
    ensure(state);
    const Content &c = *content_;
    const Dict *def = c.find(id);
    if (!def)
        return {};
    const Dict &collection = collection_of(state);
    const Dict *record = record_of(collection, id);
    Dict r = definition(id);
    const std::string category = json::text(r, "category");
    const bool owned = discovered(record);
    const int64_t level = level_of(record);
    r["copies"] = copies_of(record);
    r["enhancement_level"] = level;
    r["discovered"] = owned;
    // A worn id that is not owned is not shown as equipped, even though the slot still names it.
    r["equipped"] = owned && json::text(json::rec(collection, "equipped"), category) == id;
    const Dict recipe = recipe_for(id);
    const bool available = !recipe.empty() && json::flag(recipe, "enabled");
    r["combine_available"] = available;
    const int k = c.immortal_index(id);
    // Copies needed for one combination: the piece's own count for a Deathless one, the recipe's
    // count when a recipe is enabled, and otherwise the goal listed for the type.
    r["combine_threshold"] = k >= 0      ? json::whole(*def, "combine_count")
                             : available ? json::whole(recipe, "count")
                                         : json::whole(c.goals, id);
    const Icon icon = c.icon(*def, id, true);
    if (!icon.texture.empty())
        r["texture"] = icon.texture;
    if (icon.rotation)
        r["icon_rotation"] = *icon.rotation;
    if (k >= 0) {
        const int64_t step = c.clamped_step(record);
        r["awakening"] = step;
        r["effects"] = c.deathless_effects(k, level, step);
        // The quote comes from the source type's records, while the level is the Deathless piece's
        // own.
        r["enhance_quote"] = _enhance_quote(state, c.source_id[k], category, level);
        r["awaken_quote"] = awaken_quote(state, id);
    } else {
        r["effects"] = c.effects(*def, id, level, 0);
        r["enhance_quote"] = _enhance_quote(state, id, category, level);
    }
    return r;
}

// The reduced form of `row`: no definition fields, no quotes and no angle worked out from art
// points. It takes a const state and creates nothing, so a state without a collection reads as
// nothing owned.
Dict EquipmentCollection::light(const Dict &state, std::string_view id) const {
    const Content &c = *content_;
    const Dict *def = c.find(id);
    if (!def)
        return {};
    const Dict &collection = collection_of(state);
    const Dict *record = record_of(collection, id);
    const std::string category = json::text(*def, "category");
    const bool owned = discovered(record);
    Dict r;
    r["id"] = std::string(id);
    r["category"] = category;
    r["copies"] = copies_of(record);
    r["enhancement_level"] = level_of(record);
    r["discovered"] = owned;
    r["equipped"] = owned && json::text(json::rec(collection, "equipped"), category) == id;
    r["effects"] = c.effects(*def, id, level_of(record), c.clamped_step(record));
    const Icon icon = c.icon(*def, id, false);
    if (!icon.texture.empty())
        r["texture"] = icon.texture;
    if (icon.rotation)
        r["icon_rotation"] = *icon.rotation;
    return r;
}

Dict EquipmentCollection::light_row(Dict &state, std::string_view id) const {
    ensure(state);
    return light(state, id);
}

// The equipped id counts only if it is a discovered weapon with effects at its level and a picture
// to show. Otherwise the answer is empty, even though the slot still holds the id.
std::string EquipmentCollection::active_weapon(const Dict &state) const {
    return memoised(state, &Memo::active, [&](const Content &c, const Dict &collection) {
        const std::string id = json::text(json::rec(collection, "equipped"), "weapon");
        const Dict *def = id.empty() ? nullptr : c.find(id);
        const Dict *record = record_of(collection, id);
        const bool counts = def && json::text(*def, "category") == "weapon" && discovered(record) &&
                            !c.effects(*def, id, level_of(record), c.clamped_step(record)).empty() &&
                            !c.icon(*def, id, false).texture.empty();
        return counts ? id : "";
    });
}

std::string EquipmentCollection::held_art(const Dict &state) const {
    const std::string id = active_weapon(state);
    // The Deathless weapon may borrow its art from another entry through `art_key`; without one
    // its own id is used.
    if (!id.empty() && id == content_->immortal_id[0])
        return json::text(content_->immortal[0], "art_key", id);
    return id;
}

// Summaries.

EquipmentCollection::Memo &EquipmentCollection::memo(const Dict &state) const {
    // Finds out whether the kept summaries still fit the state. The cheap comparison of values
    // comes first; if it is unsure, both parts are printed in sorted form and compared with the
    // stored key.
    const Dict &collection = collection_of(state);
    const Value *types = collection.if_contains("types");
    const Value *equipped = collection.if_contains("equipped");
    // A missing part is compared as null, the same thing the printed key uses for it.
    static const Value none;
    if (memo_->seen && prints_alike(types ? *types : none, memo_->types) &&
        prints_alike(equipped ? *equipped : none, memo_->equipped))
        return *memo_;
    std::string key;
    bool printable = true;
    for (const char *part : {"types", "equipped"}) {
        const Value *v = collection.if_contains(part);
        json::Printed printed =
            v ? json::print_sorted(*v, json::Reals::Canonical) : json::Printed{"null", ""};
        printable = printable && printed.ok();
        key += printed.text;
        key += '\n';
    }
    // A value that cannot be printed gives no key, so it is never served from the memo.
    if (!printable || key != memo_->key) {
        *memo_ = Memo{};
        memo_->key = std::move(key);
    }
    // The copies are renewed even when the key matched, so the next call can take the quick way.
    // After an unprintable value `seen` stays false and the quick way is closed.
    memo_->seen = printable;
    memo_->types = types ? *types : none;
    memo_->equipped = equipped ? *equipped : none;
    return *memo_;
}

Dict EquipmentCollection::weapon_bonus(const Dict &state) const {
    return memoised(state, &Memo::weapon_bonus, [&](const Content &c, const Dict &collection) {
        // Sums in the order of the curve entries and not of the saved types, so the rounding of
        // the total does not depend on the order in which types were obtained.
        double owned = 0.0;
        List types;
        auto count = [&](const std::string &id) {
            const Dict *def = c.find(id);
            const Dict *record = record_of(collection, id);
            if (!def || json::text(*def, "category") != "weapon" || !discovered(record))
                return;
            const Dict e = c.effects(*def, id, level_of(record), c.clamped_step(record));
            // Types without effects are left out of both the sum and `owned_types`.
            if (e.empty())
                return;
            owned += json::num(e, "owned_percent");
            types.emplace_back(id);
        };
        for (const auto &entry : c.entries)
            count(entry.first);
        // The Deathless weapon is not a contract type and so never a curve entry of its own unless
        // the contract also lists its id; it is counted separately.
        if (!c.immortal_id[0].empty())
            count(c.immortal_id[0]);
        const std::string active = active_weapon(state);
        int64_t equipped = 0;
        if (!active.empty()) {
            const Dict *record = record_of(collection, active);
            // The lookup cannot give null here, because active_weapon answers only with ids that
            // have a definition.
            equipped =
                json::whole(c.effects(*c.find(active), active, level_of(record), c.clamped_step(record)),
                            "equipped_percent");
        }
        Dict d;
        d["owned_percent"] = owned;
        d["equipped_percent"] = equipped;
        // The total combines both parts through reference_math, while the raw total is their plain
        // sum. The worn weapon counts in both parts.
        d["total_percent"] = reference_math::equipment_attack_percent(equipped, owned);
        d["raw_total_percent"] = owned + double(equipped);
        d["owned_types"] = std::move(types);
        d["active_weapon"] = active;
        return d;
    });
}

// Adds the critical percent of the discovered weapons at their levels, worn or not.
double EquipmentCollection::owned_critical_percent(const Dict &state) const {
    return memoised(state, &Memo::critical, [&](const Content &c, const Dict &collection) {
        double sum = 0.0;
        for (const auto &[id, base] : c.criticals) {
            const Dict *record = record_of(collection, id);
            // The sum goes through f32 after each addition, so the order of the rows can affect
            // the last digits. The Deathless weapon is added afterwards without that rounding.
            if (discovered(record))
                sum = reference_math::f32(sum +
                                          reference_math::equipment_owned_critical(base, level_of(record)));
        }
        if (const std::string &id = c.immortal_id[0]; !id.empty()) {
            const Dict *record = record_of(collection, id);
            if (discovered(record))
                sum += json::num(c.deathless_effects(0, level_of(record), c.clamped_step(record)),
                                 "critical_percent");
        }
        return sum;
    });
}

Dict EquipmentCollection::talisman_bonus(const Dict &state) const {
    return memoised(state, &Memo::talisman, [&](const Content &c, const Dict &collection) {
        const std::string worn = json::text(json::rec(collection, "equipped"), "accessory");
        double owned = 0.0, equipped = 0.0;
        // Walks the saved types, so entries with no definition or of the other category have to be
        // filtered out here.
        for (const auto &kv : json::rec(collection, "types")) {
            const std::string_view id = kv.key();
            const Dict *def = c.find(id);
            const Dict *record = kv.value().if_object();
            if (!def || json::text(*def, "category") != "accessory" || !discovered(record))
                continue;
            const Dict e = c.effects(*def, id, level_of(record), c.clamped_step(record));
            if (e.empty())
                continue;
            owned += json::num(e, "owned_percent");
            // The worn talisman adds its equipped value on top of the owned value it has just
            // given. With owned shares of 60 and 30 and a worn value of 200, the total is 290.
            if (id == worn)
                equipped = json::num(e, "equipped_percent");
        }
        Dict d;
        d["owned_percent"] = owned;
        d["equipped_percent"] = equipped;
        d["total_percent"] = owned + equipped;
        return d;
    });
}

// A record of discovered weapon ids with their levels, leaving out copies so that the result says
// only what was reached.
Dict EquipmentCollection::weapon_power(const Dict &state) const {
    return memoised(state, &Memo::power, [&](const Content &c, const Dict &collection) {
        Dict d;
        for (const auto &kv : json::rec(collection, "types")) {
            const Dict *def = c.find(kv.key());
            const Dict *record = kv.value().if_object();
            if (!def || json::text(*def, "category") != "weapon" || !discovered(record))
                continue;
            d[kv.key()] = Dict{{"enhancement_level", level_of(record)}, {"discovered", true}};
        }
        return d;
    });
}

Dict EquipmentCollection::awakening_bonus(const Dict &state) const {
    return memoised(state, &Memo::awakening, [&](const Content &c, const Dict &collection) {
        double gold = 0.0, exp = 0.0, mana = 0.0, regen = 0.0;
        // `with_gold` is false for talismans, so a gold figure in their effects is ignored. Gold
        // comes from the Deathless pieces and from the weapons in `weapon_owned`.
        auto add = [&](const Dict &e, bool with_gold) {
            if (with_gold)
                gold += json::num(e, "gold_percent");
            exp += json::num(e, "exp_percent");
            mana += json::num(e, "mana_percent");
            regen += json::num(e, "mana_regen_percent");
        };
        for (int k = 0; k < 2; ++k) {
            // An undefined Deathless piece has an empty id, which is tested before the record is
            // used.
            const Dict *record = record_of(collection, c.immortal_id[k]);
            if (!c.immortal_id[k].empty() && discovered(record))
                add(c.deathless_effects(k, level_of(record), c.clamped_step(record)), true);
        }
        for (const auto &kv : json::rec(c.enhance, "weapon_owned")) {
            const Dict *record = record_of(collection, kv.key());
            if (discovered(record) && kv.value().is_object())
                gold += json::num(kv.value().get_object(), "gold") * growth(level_of(record));
        }
        for (const auto &kv : json::rec(c.enhance, "accessory")) {
            const Dict *record = record_of(collection, kv.key());
            if (discovered(record))
                add(c.talisman_effects(kv.key(), level_of(record)), false);
        }
        Dict d;
        d["gold_percent"] = gold;
        d["exp_percent"] = exp;
        d["mana_percent"] = mana;
        d["mana_regen_percent"] = regen;
        return d;
    });
}

void EquipmentCollection::apply_awakening(HeroStats &stats, const Dict &state) const {
    apply_awakening_bonus(stats, awakening_bonus(state));
}

// Gold and experience are added as fractions, while mana and its regeneration multiply what is
// already there: a mana_max of 200 with 15 percent becomes 230. A second call on the same stats
// would apply the bonus again, so it belongs once in each recalculation.
void EquipmentCollection::apply_awakening_bonus(HeroStats &stats, const Dict &bonus) {
    // NaN is tested first because clamp would let it through. The result is kept finite and at
    // least 0.
    auto bounded = [](double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1e300); };
    stats.inscription_gold += json::num(bonus, "gold_percent") / 100.0;
    stats.inscription_xp += json::num(bonus, "exp_percent") / 100.0;
    stats.mana_max = bounded(stats.mana_max * (1.0 + json::num(bonus, "mana_percent") / 100.0));
    stats.focus_regen = bounded(stats.focus_regen * (1.0 + json::num(bonus, "mana_regen_percent") / 100.0));
    stats.equipment_awakening = bonus;
}

// Equipping and the first weapon.

Dict EquipmentCollection::equip_weapon(GameState &game, std::string_view id,
                                       int64_t expected_revision) const {
    // Building the row also creates a missing sub-state, which the next line needs in order to
    // take it as an object.
    Dict r = row(game.state().edit(), id);
    Dict &collection = game.state()[KEY].get_object();
    if (expected_revision != revision_of(collection))
        return game.result(false, CHANGED);
    // Beyond being owned, a weapon needs effects and a texture, much like what active_weapon asks
    // for, so that it counts once it is equipped.
    if (r.empty() || json::text(r, "category") != "weapon" || !json::flag(r, "discovered") ||
        json::rec(r, "effects").empty() || json::text(r, "texture").empty())
        return game.result(false, "This weapon is unavailable.");
    // Read before any edit, so that the message can compare what was worn before and after.
    const worn_weapon::Worn before = worn_weapon::of(game);
    // The snapshot must be taken before the first edit, since the commit is given it as the state
    // from before the operation.
    Dict snapshot = game.path_transaction_snapshot();
    {
        Dict &live = game.state()[KEY].get_object();
        Dict &equipped = json::rec_mut(live, "equipped");
        // Copied as text before the slot is overwritten, because the hook is told both the old and
        // the new weapon.
        const std::string previous = json::text(equipped, "weapon");
        equipped["weapon"] = std::string(id);
        bump_revision(live);
        // Runs before the recalculation and the commit, so that whatever the hook changes in the
        // state belongs to the same transaction.
        shipped_economy_hooks().blade_equipped(game, previous, id);
    }
    game.recalculate();
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, "Equip could not be saved. Your previous weapon remains active.");
    return game.result(true,
                       worn_weapon::equip_message(json::text(r, "name"), before, worn_weapon::of(game)));
}

// Works like equip_weapon but asks for no texture, since a talisman may have none, and calls no
// economy hook.
Dict EquipmentCollection::equip_talisman(GameState &game, std::string_view id,
                                         int64_t expected_revision) const {
    Dict r = row(game.state().edit(), id);
    if (expected_revision != revision_of(collection_of(game.state())))
        return game.result(false, CHANGED);
    if (r.empty() || json::text(r, "category") != "accessory" || !json::flag(r, "discovered") ||
        json::rec(r, "effects").empty())
        return game.result(false, "This talisman is unavailable.");
    Dict snapshot = game.path_transaction_snapshot();
    Dict &live = game.state()[KEY].get_object();
    json::rec_mut(live, "equipped")["accessory"] = std::string(id);
    bump_revision(live);
    game.recalculate();
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, "Equip not saved. Previous talisman kept.");
    return game.result(true, json::text(r, "name") + " equipped.");
}

// Grants the reward straight into a state, with no commit, recalculation or message; those are
// left to the caller. It returns true only when something was granted, so a second call changes
// nothing.
template <class State> bool EquipmentCollection::grant_first_weapon(State &state) const {
    ensure(state);
    Dict &collection = state[KEY].get_object();
    const std::string id = json::text(json::rec(content_->contract, "first_weapon_reward"), "id");
    if (json::flag(collection, "first_weapon_claimed") || !content_->find(id))
        return false;
    granted_record(collection, id, 1);
    collection["first_weapon_claimed"] = true;
    Dict &equipped = json::rec_mut(collection, "equipped");
    // A weapon already chosen is not replaced; only an empty slot receives the reward.
    if (json::text(equipped, "weapon").empty())
        equipped["weapon"] = id;
    bump_revision(collection);
    return true;
}

int64_t EquipmentCollection::owned_copies(const Dict &state, std::string_view id) {
    return copies_of(record_of(collection_of(state), id));
}

// Does not raise the revision, so a caller granting several types can do so once at the end with
// raise_revision. A negative count is taken as 0, which still marks the type as discovered.
template <class State>
void EquipmentCollection::grant_copies(State &state, std::string_view id, int64_t copies) const {
    ensure(state);
    Dict &collection = state[KEY].get_object();
    granted_record(collection, id, std::max<int64_t>(0, copies));
}

template <class State> void EquipmentCollection::raise_revision(State &state) {
    bump_revision(json::rec_mut(state, KEY));
}

// The templates are defined in this source file, so other files can link only the state types
// listed here. A further state type needs its own lines.
template void EquipmentCollection::ensure(Dict &) const;
template void EquipmentCollection::ensure(SavedState &) const;
template bool EquipmentCollection::grant_first_weapon(Dict &) const;
template bool EquipmentCollection::grant_first_weapon(SavedState &) const;
template void EquipmentCollection::grant_copies(Dict &, std::string_view, int64_t) const;
template void EquipmentCollection::grant_copies(SavedState &, std::string_view, int64_t) const;
template void EquipmentCollection::raise_revision(Dict &);
template void EquipmentCollection::raise_revision(SavedState &);

// The player's own claim, as a full transaction. It asks for at least one opened field chest and,
// unlike grant_first_weapon, leaves the equipped slot as it is.
Dict EquipmentCollection::claim_first_weapon(GameState &game, int64_t expected_revision) const {
    ensure(game.state());
    const Dict &collection = collection_of(game.state());
    const std::string id = json::text(json::rec(content_->contract, "first_weapon_reward"), "id");
    if (expected_revision != revision_of(collection) || json::flag(collection, "first_weapon_claimed") ||
        !content_->find(id))
        return game.result(false, "This reward was already claimed or equipment changed.");
    if (json::whole(json::rec(game.state(), "quest_rewards"), "chests") < 1)
        return game.result(false, "Complete your first field chest.");
    Dict snapshot = game.path_transaction_snapshot();
    Dict &live = game.state()[KEY].get_object();
    granted_record(live, id, 1);
    // Set in the same transaction as the copy, so the two are committed together and the reward
    // cannot be claimed twice.
    live["first_weapon_claimed"] = true;
    bump_revision(live);
    game.recalculate();
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, "Reward could not be saved. Your earned claim remains available.");
    return game.result(true, "First weapon claimed.", Dict{{"id", id}, {"count", 1}});
}

std::string EquipmentCollection::material_name(std::string_view locale) const {
    // Locales beginning with "tr" use the Turkish name and all others the English one. If the
    // localization entry is missing, the fixed name is used.
    const std::string name = json::text(content_->material, locale.starts_with("tr") ? "tr" : "en");
    return name.empty() ? "Soul Splinter" : name;
}

// Enhancement.

int64_t EquipmentCollection::max_enhance_level(const Dict &collection, std::string_view category) const {
    const Content &c = *content_;
    const int k = category_index(category);
    const int64_t step = k < 0 ? 0 : c.clamped_step(record_of(collection, c.immortal_id[k]));
    return c.base_cap + c.cap_per_big_step * (step / std::max<int64_t>(1, c.steps_per_big_step));
}

int64_t EquipmentCollection::enhance_cap(const Dict &state, std::string_view category) const {
    return max_enhance_level(collection_of(state), category);
}

// The price of the next level, or an empty record when there is none: at the cap, without recorded
// quotes for the type, or when the price cannot be worked out.
Dict EquipmentCollection::_enhance_quote(const Dict &state, std::string_view source_id,
                                         std::string_view category, int64_t level) const {
    const Content &c = *content_;
    if (level < 0 || level >= enhance_cap(state, category))
        return {};
    auto recorded = c.quotes.find(source_id);
    if (recorded == c.quotes.end())
        return {};
    const auto &levels = recorded->second;
    if (level < RECORDED_LEVELS)
        if (auto it = levels.find(level); it != levels.end())
            return it->second;
    // Finds the highest recorded level below this one, and never above 99. For level 120 the
    // search starts from 99, for an unrecorded level 40 from 39.
    auto above = levels.upper_bound(std::min<int64_t>(RECORDED_LEVELS - 1, level - 1));
    if (above == levels.begin() || level >= int64_t(c.price.size()))
        return {};
    const auto &[lo, quote] = *std::prev(above);
    const double low_price = lo < int64_t(c.price.size()) ? c.price[size_t(lo)] : 0.0;
    // Scales the recorded cost by the ratio of the two prices and rounds up. If level 99 costs 50
    // with a price of 1000 and level 120 has a price of 3000, the quote is 150. The divisor is at
    // least 1, so a price of 0 cannot divide by zero.
    const double cubes =
        std::ceil(json::num(quote, "cubes") * c.price[size_t(level)] / std::max(1.0, low_price));
    const auto whole = json::to_int64(cubes);
    if (!std::isfinite(cubes) || !whole || *whole < 0)
        return {};
    Dict out;
    // Capped at MAX_QUOTE because `enhance` refuses a price above it.
    out["cubes"] = std::min(*whole, MAX_QUOTE);
    out["next_level"] = level + 1;
    return out;
}

Dict EquipmentCollection::enhance(GameState &game, std::string_view id, int64_t expected_revision) const {
    Dict r = row(game.state().edit(), id);
    const Dict &collection = collection_of(game.state());
    if (expected_revision != revision_of(collection))
        return game.result(false, CHANGED);
    // Refers into `r`, which has to stay alive and unchanged until the cost and the next level
    // have been read.
    const Dict &quote = json::rec(r, "enhance_quote");
    const int64_t level = json::whole(r, "enhancement_level");
    // The default of -1 makes a quote without `next_level` fail the comparison with level + 1 for
    // a saved level of 0 or more.
    const int64_t next = json::whole(quote, "next_level", -1);
    const std::string category = json::text(r, "category");
    // A recorded quote is content: one that skips past the cap or costs nothing sensible is refused,
    // so the saved level always stays within what the check accepts.
    const Value *price = quote.if_contains("cubes");
    if (r.empty() || !json::flag(r, "discovered") || quote.empty() ||
        !validator_kit::whole_in(price, 0, MAX_QUOTE) || next != level + 1 ||
        next > max_enhance_level(collection, category))
        return game.result(false, "Enhancement is unavailable for this equipment.");
    const int64_t cost = json::whole(*price);
    // The balance is read from the state now and not from the quote, so splinters gained since the
    // screen was drawn count.
    if (json::whole(collection, "cubes") < cost)
        return game.result(false, fill("Not enough %s.", {material_name()}));
    Dict snapshot = game.path_transaction_snapshot();
    Dict &live = game.state()[KEY].get_object();
    live["cubes"] = json::whole(live, "cubes") - cost;
    json::rec_mut(json::rec_mut(live, "types"), id)["enhancement_level"] = next;
    bump_revision(live);
    game.recalculate();
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, fill("Enhancement could not be saved. %s was kept.", {material_name()}));
    return game.result(true, "Equipment enhanced.");
}

// Combination.

template <class State>
Dict EquipmentCollection::combine_preview(State &state, std::string_view id, int64_t quantity) const {
    ensure(state);
    auto refuse = [](const char *message) { return Dict{{"ok", false}, {"message", message}}; };
    const Dict &collection = collection_of(state);
    const Dict recipe = recipe_for(id);
    const std::string destination = json::text(recipe, "destination");
    const int64_t count = json::whole(recipe, "count");
    if (!content_->find(id) || recipe.empty() || !json::flag(recipe, "enabled") ||
        !content_->find(destination) || count < 1)
        return refuse("This combination is unavailable.");
    if (quantity < 1 || quantity > MAX_COMBINE_QUANTITY)
        return refuse("Choose a valid quantity.");
    if (is_protected(collection, id))
        return refuse("Protected equipment cannot be combined.");
    const Dict *target = record_of(collection, destination);
    // A Deathless piece can be made only while it is not yet discovered, even if its copies are at
    // 0.
    if (content_->immortal_index(destination) >= 0 && discovered(target))
        return refuse("The Deathless piece is already owned.");
    // The product is formed in 128 bits, because the quantity times a count from the content might
    // not fit in 64. Once it is known to be no more than the copies held, it can be narrowed
    // again.
    const __int128 consume = __int128(quantity) * __int128(count);
    if (__int128(copies_of(record_of(collection, id))) < consume)
        return refuse("Five matching copies are required.");
    // Refused when the grant would pass LIMIT, because granted_record would cut it off and the
    // player would lose the difference. With room for 3 more copies, a quantity of 5 is refused.
    if (__int128(copies_of(target)) > __int128(LIMIT) - quantity)
        return refuse("Collection capacity reached.");
    Dict p;
    p["ok"] = true;
    p["source"] = std::string(id);
    p["destination"] = destination;
    p["consume"] = int64_t(consume);
    p["grant"] = quantity;
    p["revision"] = revision_of(collection);
    return p;
}

Dict EquipmentCollection::combine(GameState &game, std::string_view id, int64_t quantity,
                                  int64_t expected_revision) const {
    ensure(game.state());
    if (expected_revision != revision_of(collection_of(game.state())))
        return game.result(false, CHANGED);
    Dict preview = combine_preview(game.state(), id, quantity);
    // The refusal is passed on as combine_preview made it, without going through game.result.
    if (!json::flag(preview, "ok"))
        return preview;
    Dict snapshot = game.path_transaction_snapshot();
    Dict &live = game.state()[KEY].get_object();
    Dict &source = spendable_record(live, id);
    // The count is written before the destination is granted: adding a new type can make the
    // record grow and move its entries, after which `source` would no longer be usable. The
    // preview has already made sure that enough copies are there.
    source["copies"] = copies_of(&source) - json::whole(preview, "consume");
    granted_record(live, json::text(preview, "destination"), quantity);
    bump_revision(live);
    shipped_economy_hooks().quest_count(game, "combines", quantity);
    game.recalculate();
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, "Combination could not be saved. Copies were kept.");
    return game.result(true, "Equipment combined.", Dict{{"transaction", preview}});
}

// Combines as much as possible of each type in contract order. Each type is a transaction of its
// own, so one that fails does not undo those before it, and `made` counts only the successful
// ones.
Dict EquipmentCollection::batch_combine(GameState &game, std::string_view category) const {
    ensure(game.state());
    const int k = category_index(category);
    int64_t made = 0;
    if (k >= 0) {
        std::vector<std::string> ids = content_->order[k];
        if (!content_->immortal_id[k].empty())
            ids.push_back(content_->immortal_id[k]);
        // The contract's recipes are read directly and not through recipe_for, so the Deathless
        // recipe made there is left out of a batch.
        const Dict &recipes = json::rec(content_->contract, "combine_recipes");
        for (const std::string &id : ids) {
            const Dict &recipe = json::rec(recipes, id);
            if (recipe.empty() || !json::flag(recipe, "enabled"))
                continue;
            // Read again for each type, since an earlier combination raises the revision and may
            // have added copies that this type can use.
            const Dict &collection = collection_of(game.state());
            // Whole groups only: 27 copies at 5 each give 5 combinations and leave 2. A count
            // below 1 is taken as 1 to avoid dividing by zero; `combine` still refuses such a
            // recipe.
            const int64_t quantity =
                std::min(MAX_COMBINE_QUANTITY, copies_of(record_of(collection, id)) /
                                                   std::max<int64_t>(1, json::whole(recipe, "count")));
            if (quantity < 1)
                continue;
            Dict done = combine(game, id, quantity, revision_of(collection));
            if (json::flag(done, "ok"))
                made += quantity;
        }
    }
    Dict extra{{"made", made}};
    if (made > 0)
        return game.result(true, fill("Combined %d.", {made}), extra);
    return game.result(false, "Nothing to combine.", extra);
}

template <class State>
bool EquipmentCollection::can_batch_combine(State &state, std::string_view category) const {
    const int k = category_index(category);
    if (k < 0)
        return false;
    const Dict &recipes = json::rec(content_->contract, "combine_recipes");
    for (const std::string &id : content_->order[k]) {
        const Dict &recipe = json::rec(recipes, id);
        if (!recipe.empty() && json::flag(recipe, "enabled") &&
            json::flag(combine_preview(state, id, 1), "ok"))
            return true;
    }
    return false;
}

// Awakening and refinement.

Dict EquipmentCollection::awaken_quote(const Dict &state, std::string_view id) const {
    const Content &c = *content_;
    Dict q;
    q["ok"] = false;
    const int k = c.immortal_index(id);
    if (k < 0) {
        q["reason"] = "unavailable";
        q["message"] = "Only Deathless equipment awakens.";
        return q;
    }
    q["reason"] = "";
    q["message"] = "";
    const Dict &collection = collection_of(state);
    const Dict *record = record_of(collection, id);
    // The step is not clamped here; one at or above the maximum is simply reported as fully
    // awakened.
    const int64_t step = record ? json::whole(*record, "awakening") : 0;
    const std::string skill = json::text(c.immortal[k], "skill");
    q["step"] = step;
    q["next"] = step + 1;
    q["material"] = c.source_id[k];
    q["skill"] = skill;
    // Writes the reason into `q` and returns a copy of it. `ok` is false from the start, so each
    // refusal needs no more than this, and success must set `ok` before the last call.
    auto reason = [&q](const char *why, const char *message) {
        q["reason"] = why;
        q["message"] = message;
        return q;
    };
    if (step >= c.max_step) {
        q["copies"] = 0;
        q["light_shards"] = 0;
        return reason("max", "Fully awakened.");
    }
    const Dict &cost = c.value_row(k, step + 1);
    const int64_t copies = json::whole(cost, "copies"), shards = json::whole(cost, "light_shards");
    const int64_t have_copies = copies_of(record_of(collection, c.source_id[k]));
    const int64_t have_shards =
        std::max<int64_t>(0, json::whole(json::rec(state, "wallets"), "light_shards"));
    q["copies"] = copies;
    q["light_shards"] = shards;
    q["have_copies"] = have_copies;
    q["have_shards"] = have_shards;
    if (!discovered(record))
        return reason("locked", "Combine 5 Mythic Grade 1 first.");
    if (json::num(json::rec(state, "skill_ranks"), skill) < 1)
        return reason("skill", "Learn the required skill first.");
    // Protection matters only when the step uses copies; a step paid in shards alone passes.
    if (copies > 0 && is_protected(collection, c.source_id[k]))
        return reason("protected", "The material is protected.");
    if (have_copies < copies)
        return reason("copies", "Not enough Mythic Grade 1 copies.");
    if (have_shards < shards)
        return reason("shards", "Not enough Light Shards.");
    q["ok"] = true;
    return reason("", "Ready to awaken.");
}

Dict EquipmentCollection::awaken(GameState &game, std::string_view id, int64_t expected_revision) const {
    ensure(game.state());
    const Dict quote = awaken_quote(game.state(), id);
    if (std::optional<Dict> refused = collection_refusal(game, expected_revision, quote))
        return *refused;
    // Cannot be -1 here, because the quote is refused for anything that is not a Deathless piece.
    const int k = content_->immortal_index(id);
    const int64_t copies = json::whole(quote, "copies"), shards = json::whole(quote, "light_shards");
    const int64_t next = json::whole(quote, "next");
    Dict snapshot = game.path_transaction_snapshot();
    Dict &live = game.state()[KEY].get_object();
    if (copies > 0) {
        Dict &source = spendable_record(live, content_->source_id[k]);
        source["copies"] = copies_of(&source) - copies;
    }
    if (shards > 0) {
        Dict &wallets = json::rec_mut(game.state(), "wallets");
        wallets["light_shards"] = json::whole(wallets, "light_shards") - shards;
    }
    // The collection is fetched from the state again: writing `wallets` may have added a key to
    // the state and moved its entries, so `live` must not be used any more.
    json::rec_mut(json::rec_mut(game.state()[KEY].get_object(), "types"), id)["awakening"] = next;
    bump_revision(game.state()[KEY].get_object());
    // Only the talisman, index 1, yields fragments. The hook runs before the commit, so they are
    // part of the same transaction.
    const int64_t fragments = k == 1 ? shipped_economy_hooks().talisman_fragments(game, 1) : 0;
    game.recalculate();
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, "Awakening could not be saved. Materials were kept.");
    return game.result(true, fill("Awakened to step %d.", {next}),
                       Dict{{"step", next}, {"umbral_fragments", fragments}});
}

Dict EquipmentCollection::refine_table(std::string_view id) const {
    const Value *t = json::rec(content_->awakening, "refine").if_contains(id);
    return t && t->is_object() ? t->get_object() : Dict{};
}

// Lists the possible amounts with their weights and tells whether a copy can be refined. The last
// copy may be spent too, because spendable_record keeps the type discovered.
template <class State> Dict EquipmentCollection::refine_preview(State &state, std::string_view id) const {
    ensure(state);
    Dict p;
    p["ok"] = false;
    const Dict table = refine_table(id);
    if (table.empty()) {
        p["reason"] = "unavailable";
        p["message"] = "Only Mythic Grade 1 can be refined.";
        return p;
    }
    const Dict &collection = collection_of(state);
    const int64_t spare = copies_of(record_of(collection, id));
    const int64_t wallet = std::max<int64_t>(0, json::whole(json::rec(state, "wallets"), "light_shards"));
    p["reason"] = "";
    p["message"] = "Ready to refine.";
    p["spare"] = spare;
    p["wallet"] = wallet;
    p["limit"] = content_->light_shard_limit;
    p["amounts"] = json::list(table, "amounts");
    p["weights"] = json::list(table, "weights");
    auto refuse = [&p](const char *why, const char *message) {
        p["reason"] = why;
        p["message"] = message;
        return p;
    };
    if (is_protected(collection, id))
        return refuse("protected", "Protected equipment cannot be refined.");
    if (spare < 1)
        return refuse("copies", "No spare copy to refine.");
    // Refused at the limit, so each accepted refinement has room for at least one shard.
    if (wallet >= content_->light_shard_limit)
        return refuse("limit", "Light Shards are at the limit.");
    p["ok"] = true;
    return p;
}

Dict EquipmentCollection::refine(GameState &game, std::string_view id, int64_t expected_revision) const {
    ensure(game.state());
    const Dict preview = refine_preview(game.state(), id);
    if (std::optional<Dict> refused = collection_refusal(game, expected_revision, preview))
        return *refused;
    Dict snapshot = game.path_transaction_snapshot();
    // The generator's state is kept from before the roll and put back if the commit fails. Trying
    // again then gives the same roll, and a failed save cannot be used to draw a new one.
    const uint64_t generator = game.rng().state();
    const int64_t rolled =
        roll_refine(json::list(preview, "amounts"), json::list(preview, "weights"), game.rng().randf());
    const int64_t wallet = json::whole(preview, "wallet"), limit = json::whole(preview, "limit");
    // Cuts the roll to the room left: with 95 held, a limit of 100 and a roll of 10, 5 are
    // granted. The result reports both numbers.
    const int64_t granted = std::clamp<int64_t>(rolled, 0, std::max<int64_t>(0, limit - wallet));
    Dict &live = game.state()[KEY].get_object();
    Dict &record = spendable_record(live, id);
    record["copies"] = copies_of(&record) - 1;
    bump_revision(live);
    json::rec_mut(game.state(), "wallets")["light_shards"] = wallet + granted;
    game.recalculate();
    if (!game.commit_path_transaction(std::move(snapshot))) {
        game.rng().set_state(generator);
        return game.result(false, "Refine could not be saved. The copy was kept.");
    }
    return game.result(true, fill("+%d Light Shards.", {granted}),
                       Dict{{"rolled", rolled}, {"granted", granted}});
}

// A weighted draw. With weights 70, 25 and 5 and u = 0.8 the point is 80; the running sums are 70
// and 95, so the second amount is chosen.
int64_t EquipmentCollection::roll_refine(const List &amounts, const List &weights, double u) {
    const size_t n = std::min(amounts.size(), weights.size());
    double total = 0.0;
    for (const Value &w : weights)
        total += json::number_of(w).value_or(0.0);
    // `u` is kept below 1, so that the point stays under the total and some row is reached. NaN
    // counts as 0.
    const double point = (std::isnan(u) ? 0.0 : std::clamp(u, 0.0, 0.999999)) * total;
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) {
        sum += json::number_of(weights[i]).value_or(0.0);
        // Strictly less, so a row of weight 0 is not chosen even when the point is 0.
        if (point < sum)
            return json::whole(amounts[i]);
    }
    // Reached when no running sum passes the point, for example when all the weights are 0; the
    // last amount is used then.
    return amounts.empty() ? 0 : json::whole(amounts.back());
}

// Validation and recovery.

namespace {

// The collection rules of a present sub-state; the first broken one in `why`.
bool collection_rules(const EquipmentCollection &ec, const Content &c, const Dict &d,
                      bool allow_empty_equipped, std::string &why) {
    using namespace validator_kit;
    auto broken = [&why](std::string rule) {
        why = std::move(rule);
        return false;
    };
    if (!whole_in(d.if_contains("version"), 1, 1))
        return broken("version must be 1");
    if (!EquipmentCollection::integer(d.if_contains("revision")) ||
        !EquipmentCollection::integer(d.if_contains("cubes")))
        return broken("revision and cubes must be whole numbers from 0 to 1e12");
    // The later steps take these three as objects and a list without asking again, so this test
    // has to stay ahead of them.
    if (!is_record(d.if_contains("types")) || !is_record(d.if_contains("equipped")) ||
        !is_list(d.if_contains("protected_types")))
        return broken("types, equipped and protected_types must be records and a list");
    const Dict &equipped = d.at("equipped").get_object();
    for (std::string_view category : CATEGORIES) {
        const Value *v = equipped.if_contains(category);
        if (!is_text(v))
            return broken("equipped " + std::string(category) + " must be text");
        const std::string id(v->get_string());
        const Dict *def = c.find(id);
        // Empty text means an empty slot and is accepted. Whether a named type is also owned is
        // tested at the end.
        if (!id.empty() && (!def || json::text(*def, "category") != category))
            return broken("equipped " + std::string(category) + " names no such type");
    }
    for (const Value &v : d.at("protected_types").get_array())
        if (!v.is_string() || !c.find(v.get_string()))
            return broken("protected_types names an unknown type");
    for (const auto &kv : d.at("types").get_object()) {
        const std::string id(kv.key());
        const Dict *def = c.find(id);
        const Dict *record = kv.value().if_object();
        if (!def)
            return broken("unknown type " + id);
        if (!record || !EquipmentCollection::integer(record->if_contains("copies")) ||
            !EquipmentCollection::integer(record->if_contains("enhancement_level")))
            return broken(id + " needs whole copies and enhancement_level");
        if (const Value *f = record->if_contains("discovered"); f && !f->is_bool())
            return broken(id + " discovered must be true or false");
        // Only a Deathless piece may carry a step, and none above max_step. The other rules about
        // steps rely on clamped_step, which copes with values not yet checked.
        if (const Value *a = record->if_contains("awakening");
            a &&
            (c.immortal_index(id) < 0 || !EquipmentCollection::integer(a) || json::whole(*a) > c.max_step))
            return broken(id + " awakening is out of range");
        // The cap comes from the Deathless step in the same collection, so a level above the base
        // cap is accepted only together with the awakening that allows it.
        if (json::whole(*record, "enhancement_level") > ec.max_enhance_level(d, json::text(*def, "category")))
            return broken(id + " enhancement_level is above the cap");
    }
    if (const Value *f = d.if_contains("first_weapon_claimed"); f && !f->is_bool())
        return broken("first_weapon_claimed must be true or false");
    // Skipped when the caller accepts slots naming an unowned type, which recover_empty_equipped
    // needs in order to reach them.
    if (!allow_empty_equipped)
        for (std::string_view category : CATEGORIES) {
            const std::string id = json::text(equipped, category);
            if (!id.empty() && !discovered(record_of(d, id)))
                return broken("equipped " + std::string(category) + " is not owned");
        }
    return true;
}

} // namespace

bool EquipmentCollection::valid(const Dict &state, SaveCheck &check, bool allow_empty_equipped) const {
    const Content &c = *content_;
    // A saved collection is judged only against complete content without errors; with broken
    // definitions a good save could look wrong.
    if (!validator_kit::configured_record_or_absent(state, KEY, c.loaded && c.errors.empty(), check))
        return false;
    const Value *v = state.if_contains(KEY);
    std::string why;
    if (!v || collection_rules(*this, c, v->get_object(), allow_empty_equipped, why))
        return true;
    return validator_kit::fail(check, KEY, why);
}

// Empties the slots that name a type the player does not own, and returns their categories. It
// acts only when the collection keeps all the other rules, so a state broken in another way is
// left untouched for `valid` to refuse.
List EquipmentCollection::recover_empty_equipped(Dict &state) const {
    const Content &c = *content_;
    Value *v = state.if_contains(KEY);
    std::string why;
    if (!v || !v->is_object() || !c.loaded || !c.errors.empty() ||
        !collection_rules(*this, c, v->get_object(), true, why))
        return {};
    Dict &collection = v->get_object();
    Dict &equipped = collection["equipped"].get_object();
    List cleared;
    for (std::string_view category : CATEGORIES) {
        const std::string id = json::text(equipped, category);
        if (!id.empty() && !discovered(record_of(collection, id))) {
            equipped[category] = "";
            cleared.emplace_back(category);
        }
    }
    // One raise covers both slots, and a collection that needed no repair keeps its revision.
    if (!cleared.empty())
        bump_revision(collection);
    return cleared;
}

namespace equipment_collection {

bool valid_saved(const Dict &state, SaveCheck &check) {
    // With no game there is no collection to ask, and runtime_valid receives null in its place.
    return runtime_valid(check.game ? &check.game->part<EquipmentCollection>() : nullptr, SAVED.key, state,
                         check);
}

void repair_read(const GameState *game, Dict &state) {
    if (game)
        game->part<EquipmentCollection>().recover_empty_equipped(state);
}

void ensure_loaded(GameState &game, Dict &state) {
    game.part<EquipmentCollection>().ensure(state);
}

// The balance is saved under `cubes`. It is clamped for reading, so a negative number counts as 0
// and one above the currency cap as the cap.
int64_t soul_splinters(const Dict &state) {
    return std::clamp<int64_t>(json::whole(json::rec(state, EquipmentCollection::KEY), "cubes"), 0,
                               GameState::CURRENCY_CAP);
}

// Returns what was really added, which is less than asked near the cap: with 3 units of room,
// adding 10 gives 3. The revision is left alone, so an open quote stays usable.
int64_t add_soul_splinters(GameState &game, int64_t amount) {
    if (amount <= 0)
        return 0;
    game.part<EquipmentCollection>().ensure(game.state());
    Dict &collection = game.state()[EquipmentCollection::KEY].get_object();
    const int64_t held = soul_splinters(game.state());
    const int64_t added = std::min(amount, GameState::CURRENCY_CAP - held);
    collection["cubes"] = held + added;
    return added;
}

// The hero is recalculated only when the grant went through, as that is when the stats can change.
void grant_first_weapon_on_cycle(GameState &game) {
    if (game.part<EquipmentCollection>().grant_first_weapon(game.state()))
        game.recalculate();
}

std::string collection_weapon(const GameState &game) {
    return game.part<EquipmentCollection>().active_weapon(game.state());
}

} // namespace equipment_collection

template Dict EquipmentCollection::combine_preview(Dict &, std::string_view, int64_t) const;
template Dict EquipmentCollection::combine_preview(SavedState &, std::string_view, int64_t) const;
template bool EquipmentCollection::can_batch_combine(Dict &, std::string_view) const;
template bool EquipmentCollection::can_batch_combine(SavedState &, std::string_view) const;
template Dict EquipmentCollection::refine_preview(Dict &, std::string_view) const;
template Dict EquipmentCollection::refine_preview(SavedState &, std::string_view) const;

std::unique_ptr<EquipmentCollection> equipment_collection::make_runtime(GameState &game) {
    return std::make_unique<EquipmentCollection>(game.data().get());
}

// Gives the player at least one copy of each type in both categories, the Deathless pieces
// included, and keeps higher counts and existing levels.
debug_grants::Done equipment_collection::debug_all_gear(GameState &game) {
    return debug_grants::transaction(game, [&] {
        const EquipmentCollection &rules = game.part<EquipmentCollection>();
        rules.ensure(game.state());
        // `rows` wants a state it may write to, so it is given a copy. The edits are collected in
        // a second copy and put into the game in one step at the end.
        Dict probe = game.state().view();
        Dict collection = json::rec(game.state(), EquipmentCollection::KEY);
        Dict &types = json::rec_mut(collection, "types");
        for (const char *category : {"weapon", "accessory"})
            for (const Value &row : rules.rows(probe, category)) {
                const std::string id = json::text(row.as_object(), "id");
                if (id.empty())
                    continue;
                Dict &record = json::rec_mut(types, id);
                record["copies"] = std::max<int64_t>(
                    1, std::clamp<int64_t>(json::whole(record, "copies"), 0, EquipmentCollection::LIMIT));
                if (!record.contains("enhancement_level"))
                    record["enhancement_level"] = 0;
                record["discovered"] = true;
            }
        // The first weapon is among the types granted, so its reward is marked as taken.
        collection["first_weapon_claimed"] = true;
        debug_grants::bump(collection);
        game.state()[EquipmentCollection::KEY] = std::move(collection);
        return std::string();
    });
}

// Brings about the case of a worn weapon with no copies left. `discovered` is set to true, so the
// weapon still counts as owned and stays active.
debug_grants::Done equipment_collection::debug_zero_worn_blade(GameState &game) {
    return debug_grants::transaction(game, [&] {
        const Value *held = game.state().if_contains(EquipmentCollection::KEY);
        if (!held || !held->is_object())
            return std::string();
        Dict collection = held->get_object();
        const std::string worn = json::text(json::rec(collection, "equipped"), "weapon");
        Dict &types = json::rec_mut(collection, "types");
        // Without a worn weapon or a record for it there is nothing to change, and the state is
        // left as it was.
        if (worn.empty() || !types.contains(worn) || !types.at(worn).is_object())
            return std::string();
        Dict &record = types.at(worn).as_object();
        record["copies"] = 0;
        record["discovered"] = true;
        debug_grants::bump(collection);
        game.state()[EquipmentCollection::KEY] = std::move(collection);
        return std::string();
    });
}

Dict equipment_collection::weapon_reading(const GameState &game) {
    return game.part<EquipmentCollection>().weapon_bonus(game.state());
}

Dict equipment_collection::critical_reading(const GameState &game) {
    // The number is wrapped in a record, so that this reading has the same form as the other
    // three.
    Dict d;
    d["percent"] = game.part<EquipmentCollection>().owned_critical_percent(game.state());
    return d;
}

Dict equipment_collection::talisman_reading(const GameState &game) {
    return game.part<EquipmentCollection>().talisman_bonus(game.state());
}

Dict equipment_collection::awakening_reading(const GameState &game) {
    return game.part<EquipmentCollection>().awakening_bonus(game.state());
}
