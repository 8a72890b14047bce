/*
 * Turns a row of the stage drop table into a preview record and rolls a kill against that record.
 * `read` collects the reference text and the weapon ids once; `type_for` picks an id from that
 * list, `split_type_id` takes it apart, and `profile` fills in the record. Each refusal in
 * `profile` returns the not-eligible record, so a caller finds the same base keys either way.
 * `roll_succeeds` needs only the record, not the database.
 */
#include "equipment/stage_equipment_drops.h"

#include "game/catalogue_stage_drops.h"
#include "game/content_db.h"
#include "game/game_economy.h"
#include "game/game_state.h"
#include "game/reference_math.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace stage_equipment_drops {
namespace {

constexpr std::string_view FORMULA_REFERENCE =
    "effective_probability = base_probability * buff_multiplier, no upper bound";

// "weapon_common_g1" -> ("weapon", "Common", 1); false for anything not shaped like that.
struct DropPiece {
    std::string category;
    std::string rarity;
    int64_t grade = 0;
};
// Needs exactly two underscores, so "weapon_common" and "weapon_common_g1_x" both fail. The grade
// is a 'g' and a number that runs to the end: `from_chars` stops at the first character it cannot
// use, and the `end` check then turns "g1x" away. `out` is written only after the checks have
// passed.
bool split_type_id(std::string_view id, DropPiece &out) {
    const size_t first = id.find('_');
    if (first == std::string_view::npos)
        return false;
    const size_t second = id.find('_', first + 1);
    if (second == std::string_view::npos || id.find('_', second + 1) != std::string_view::npos)
        return false;
    const std::string_view category = id.substr(0, first);
    const std::string_view rarity = id.substr(first + 1, second - first - 1);
    const std::string_view grade = id.substr(second + 1);
    if (category.empty() || rarity.empty() || grade.size() < 2 || grade[0] != 'g')
        return false;
    int64_t g = 0;
    const auto [end, ec] = std::from_chars(grade.data() + 1, grade.data() + grade.size(), g);
    if (ec != std::errc() || end != grade.data() + grade.size())
        return false;
    out.category = std::string(category);
    out.rarity = std::string(rarity);
    if (out.rarity[0] >= 'a' && out.rarity[0] <= 'z')
        out.rarity[0] = char(out.rarity[0] - 'a' + 'A');
    out.grade = g;
    return true;
}

// The starting record of a preview. The buff fields are filled even here, so the record tells
// whether the buff runs when nothing can drop.
Dict not_eligible(const Sources &sources, int number, bool buff) {
    return Dict{
        {"source_status", "unknown"},
        {"eligible", false},
        {"stage", number},
        {"denominator", "normal_enemy_kill"},
        {"category", ""},
        {"type_id", ""},
        {"rarity", ""},
        {"grade", 0},
        {"base_probability", nullptr},
        {"effective_probability", nullptr},
        {"buff_supported", true},
        {"buff_active", buff},
        {"buff_multiplier", buff ? 2 : 1},
        {"source_reference", sources.source_reference},
        {"formula_reference", FORMULA_REFERENCE},
    };
}

} // namespace

Sources read(FileSystem &files, std::vector<std::string> &errors) {
    Sources out;
    const content_cache::Document drops = content_error::read(files, PATH, errors);
    // A document that is not ok leaves this false, and `profile` then refuses each stage.
    out.present = drops.ok();
    if (const Value *reference = drops.doc.if_contains("source_reference")) {
        if (reference->is_string())
            out.source_reference = std::string(reference->get_string());
        else
            errors.push_back(content_error::line(PATH, "source_reference", "not a text"));
    }
    // The weapon ids of the draw economy's balance, which checks them itself.
    const content_cache::Document balance = content_cache::read_document(files, BALANCE_PATH);
    // An entry that is not text is skipped without leaving a gap, so the later ids move down one
    // place in the list that `type_for` indexes.
    for (const Value &id : json::list(json::rec(balance.doc, "weapon"), "ids"))
        if (const auto *s = id.if_string())
            out.ids.emplace_back(*s);
    return out;
}

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    return std::make_shared<const Sources>(read(files, errors));
}

const Sources &sources(const ContentDB &db) {
    return content_document::of<Sources>(db.document(CONTENT));
}

std::string type_for(const ContentDB &db, int64_t index, std::string_view category) {
    const std::vector<std::string> &ids = sources(db).ids;
    if (ids.empty())
        return {};
    // With 10 ids, index -3 gives the first and 25 the last. The empty list has to return before
    // this, because `std::clamp` must not get an upper bound of -1 below its lower one.
    std::string id = ids[size_t(std::clamp<int64_t>(index, 0, int64_t(ids.size()) - 1))];
    if (category == "accessory") {
        if (const size_t at = id.find("weapon_"); at != std::string::npos)
            id.replace(at, 7, "accessory_");
    }
    return id;
}

Dict profile(const ContentDB &db, int number, bool equipment_buff_active) {
    const Sources &found = sources(db);
    Dict out = not_eligible(found, number, equipment_buff_active);
    if (number < 1 || !found.present)
        return out;

    const catalogue_stage_drops::Table &drops = catalogue_stage_drops::table(db);
    const Dict drop = catalogue_stage_drops::equipment(drops, number);
    // The table holds percent: 0.5 becomes a chance of 0.005. The negated test below also refuses
    // NaN, which `base <= 0.0` would let through.
    const double base = json::num(drop, "percent") / 100.0;
    if (!(base > 0.0))
        return out;
    const int64_t index = json::whole(drop, "index");
    const std::string category = json::text(drop, "category");
    const std::string type_id = type_for(db, index, category);
    DropPiece piece;
    if (!split_type_id(type_id, piece))
        return out;

    // From here on the stage, the chance and the id have passed, so an early return cannot show a
    // half-filled piece.
    out["source_status"] = "verified";
    out["eligible"] = true;
    out["category"] = category;
    out["type_id"] = type_id;
    out["rarity"] = piece.rarity;
    out["grade"] = piece.grade;
    out["equipment_index"] = index;
    out["base_probability"] = base;
    out["effective_probability"] = reference_math::equipment_probability(base, equipment_buff_active);
    out["past_table"] = int64_t(number) > catalogue_stage_drops::_rows(drops);
    return out;
}

bool roll_succeeds(const Dict &preview, double uniform_roll) {
    if (!std::isfinite(uniform_roll) || uniform_roll < 0.0 || uniform_roll > 1.0)
        return false;
    if (!json::flag(preview, "eligible"))
        return false;
    const auto *effective = preview.if_contains("effective_probability");
    const std::optional<double> chance = effective ? json::number_of(*effective) : std::nullopt;
    if (!chance)
        return false;
    // Both values go in as percent: a chance of 0.005 and a roll of 0.25 become 0.5 and 25.
    return reference_math::probability(*chance * 100.0, uniform_roll * 100.0);
}

} // namespace stage_equipment_drops

// Empty without a content database. An unknown stage goes to `profile` as -1, which it refuses;
// the number asked for is then written back in full, so the record does not show -1.
Dict GameEconomy::stage_equipment_drop_preview(int64_t number, bool equipment_buff_active) const {
    if (!game().data())
        return {};
    // The range test comes first so that the cast to `int` cannot turn a large number into another
    // stage.
    const bool known = number >= 1 && number <= INT32_MAX && game().data()->has_stage(int(number));
    Dict profile =
        stage_equipment_drops::profile(*game().data(), known ? int(number) : -1, equipment_buff_active);
    if (!known)
        profile["stage"] = number;
    return profile;
}
