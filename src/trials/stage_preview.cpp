/*
 * Builds the record that describes one stage without playing it. for_stage reads the stage row,
 * totals the spawns of each wave, scales gold and experience to the wave size, and ends by calling
 * drops for the item list. drops can also be called alone; it does not check that the stage
 * exists. Neither changes any saved state.
 */
#include "trials/stage_preview.h"

#include "game/catalogue_stage_drops.h"
#include "game/content_db.h"

#include <algorithm>
#include <cmath>

namespace stage_preview {

List drops(const ContentDB &db, int64_t number, const Dict &equipment_preview, const Dict &collection_row) {
    namespace d = catalogue_stage_drops;
    const d::Table &drops = d::table(db);
    // The drop tables take an int, so a number outside that range is held at its nearest end
    // instead of wrapping.
    int n = int(std::clamp<int64_t>(number, INT32_MIN, INT32_MAX));
    List out;
    const Value *chance = equipment_preview.if_contains("effective_probability");
    // Equipment is listed when its source is verified, it is eligible and the chance is a number;
    // otherwise the list starts with the soul splinter. This rate is passed on as it stands, while
    // the percentages below are divided by 100.
    if (json::text(equipment_preview, "source_status") == "verified" &&
        json::flag(equipment_preview, "eligible") && chance && json::is_number(*chance))
        out.emplace_back(
            Dict{{"item", json::text(equipment_preview, "category")},
                 {"type_id", json::text(equipment_preview, "type_id")},
                 {"icon", json::text(collection_row, "texture")},
                 {"rate", json::number_of(*chance).value_or(0.0)},
                 {"amount_min", 1},
                 {"amount_max", 1},
                 {"rarity", equipment_preview.contains("rarity") ? equipment_preview.at("rarity") : Value()},
                 {"grade", equipment_preview.contains("grade") ? equipment_preview.at("grade") : Value()}});
    int64_t cube = d::cube(drops, n);
    out.emplace_back(Dict{{"item", "soul_splinter"},
                          {"icon", SOUL_SPLINTER_ICON},
                          {"rate", d::CUBE_GATE_PERCENT / 100.0},
                          {"amount_min", cube},
                          {"amount_max", cube}});
    double stones = d::stone_percent(drops, n);
    // A chance of 0 leaves the element stones out altogether; the entries before and after are
    // added whatever the stage.
    if (stones > 0.0)
        out.emplace_back(Dict{{"item", "element_stones"},
                              {"icon", ELEMENT_STONES_ICON},
                              {"rate", stones / 100.0},
                              {"amount_min", d::STONE_MIN},
                              {"amount_max", d::STONE_MAX}});
    int64_t dice = d::dice(drops, n);
    out.emplace_back(Dict{{"item", "oath_sigil"},
                          {"icon", OATH_SIGIL_ICON},
                          {"rate", d::DICE_GATE_PERCENT / 100.0},
                          {"amount_min", dice},
                          {"amount_max", dice}});
    return out;
}

Dict for_stage(const ContentDB &db, int64_t number, const Dict &equipment_preview,
               const Dict &collection_row) {
    if (number < 1 || number > INT32_MAX)
        return {};
    // held has to outlive row, which refers to the record through it.
    const StageRecord held = db.stage(int(number));
    const Dict &row = *held;
    if (row.empty())
        return {};

    List counts;
    int64_t shown = 0;
    for (const auto &w : json::list(row, "waves")) {
        int64_t total = 0;
        if (const Dict *wave = w.if_object())
            for (const auto &s : json::list(*wave, "spawns"))
                if (const Dict *spawn = s.if_object())
                    total += std::max<int64_t>(0, json::whole(*spawn, "count", 0));
        // A malformed wave still adds a 0, so wave_counts keeps one entry per wave, in order.
        counts.emplace_back(total);
        shown = std::max(shown, total);
    }
    int64_t reference =
        json::flag(row, "density_applied")
            ? catalogue_stage_drops::monster_count(catalogue_stage_drops::table(db), int(number))
            : shown;
    // A wave larger than the reference spreads the reference wave's income over its kills: 40
    // shown against 10 gives 0.25, so 8 gold becomes 2 a kill and 40 kills still pay 80. A smaller
    // wave keeps the full 1, and the divisor of at least 1 avoids 0 / 0 when no wave spawns
    // anything.
    double share = double(std::min(shown, reference)) / double(std::max<int64_t>(1, shown));
    const Dict &curve = json::rec(row, "catalogue_curve");

    const Dict &terminal = json::rec(row, "terminal");
    std::string boss_id = json::text(terminal, "boss_id");
    if (boss_id.empty())
        boss_id = json::text(terminal, "enemy_id");
    return Dict{{"stage", number},
                {"name", json::text(row, "name_en")},
                {"waves", int64_t(counts.size())},
                {"enemies_per_wave", shown},
                {"wave_counts", counts},
                {"reference_per_wave", reference},
                {"boss", Dict{{"id", boss_id},
                              {"name", json::text(terminal, "name_en")},
                              {"kind", json::text(terminal, "kind")}}},
                {"per_kill",
                 Dict{{"gold", json::num(curve, "gold") * share}, {"xp", json::num(curve, "exp") * share}}},
                {"drops", drops(db, number, equipment_preview, collection_row)}};
}

} // namespace stage_preview
