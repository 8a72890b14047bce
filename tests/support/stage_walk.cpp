/*
 * Works out the generated stages beyond the authored ones by stepping through them in order,
 * carrying enemy stats and rewards forward from the last authored stage. Every step updates the
 * running values, but a full record is built only for a wanted stage or one that may later serve
 * as a template. A record is a copy of its template with new numbers, passed through the density,
 * drop and curve steps. `printed_ladder` instead prints the stages and regions the database itself
 * answers with, as sorted text.
 */
#include "support/stage_walk.h"

#include "base/format.h"
#include "game/catalogue_stage_curve.h"
#include "game/catalogue_stage_drops.h"
#include "game/stage_cycles.h"
#include "game/wave_density.h"

#include <algorithm>
#include <cmath>

namespace test_support {
namespace {

using namespace stage_cycles;

// NaN needs its own test because it compares false with everything; infinity comes out as 1e300.
double bounded(double v) {
    if (std::isnan(v) || v < 0.0)
        return 0.0;
    return std::min(v, 1e300);
}

// Below 2^53 a rounded double converts to an integer exactly, so 2.5 is stored as the integer 3.
// Larger values stay doubles, which also avoids a cast beyond the integer range.
Value whole_value(double v) {
    double r = std::round(bounded(v));
    if (r < 9007199254740992.0)
        return Value(int64_t(r));
    return Value(r);
}

} // namespace

WalkedLadder walk_ladder(const ContentDB &db, int64_t highest, const std::set<int64_t> &wanted) {
    WalkedLadder out;
    const int64_t authored = db.ladder() ? json::whole(db.cycle_state, "authored") : db.max_stage();
    out.max_stage = authored;
    // On this early return the result has the authored count as its last stage, with no stages and
    // no regions filled in.
    const Config &cfg = config(db);
    if (!cfg.enabled || authored < 20 || !db.errors.empty())
        return out;

    const StageRecord last = db.stage(int(authored));
    const Dict &stats = json::rec(*last, "base_enemy_stats");
    const Dict &reward = json::rec(*last, "reward");
    double hp = bounded(json::num(stats, "health")), atk = bounded(json::num(stats, "attack"));
    double df = bounded(json::num(stats, "defense"));
    double gold = bounded(json::num(reward, "gold")), xp = bounded(json::num(reward, "xp"));
    double ash = bounded(json::num(reward, "ash_iron"));

    // Each input is clamped before the addition, which keeps the sum small. With an initial
    // horizon of 100, 40 ahead and a highest stage of 80, the walk ends at 120, provided the limit
    // allows it.
    highest = std::clamp<int64_t>(highest, 0, HORIZON_LIMIT);
    int64_t initial = std::clamp<int64_t>(cfg.initial_horizon, 0, HORIZON_LIMIT);
    int64_t ahead = std::clamp<int64_t>(cfg.horizon_ahead, 0, HORIZON_LIMIT);
    int64_t horizon = std::min(std::max(initial, highest + ahead), HORIZON_LIMIT);

    List biomes = biome_list(db, cfg, authored / 20);
    int64_t count = int64_t(biomes.size());
    // The loop divides by this count and takes remainders with it.
    if (count == 0)
        return out;
    // A generated stage a later one copies is kept as well.
    int64_t last_template_region = 0;
    for (const auto &b : biomes)
        last_template_region = std::max(last_template_region, json::whole(b.as_object(), "layout", 0));

    Dict regions = db.regions;
    // Holds the authored stages and the generated ones kept as templates. A map keeps pointers to
    // its elements valid while others are inserted.
    std::map<int64_t, Dict> made;
    for (int64_t n = 1; n <= authored; ++n)
        made[n] = *db.stage(int(n));
    auto stage_at = [&](int64_t n) -> const Dict * {
        auto it = made.find(n);
        return it == made.end() ? nullptr : &it->second;
    };

    int64_t warden_every = cfg.warden_every;
    int64_t warden_offset = cfg.warden_offset;
    std::string warden_boss = cfg.warden_boss;
    double defense_add = cfg.defense_add;
    double ash_add = cfg.ash_iron_add;

    for (int64_t number = authored + 1; number <= horizon; ++number) {
        // Regions are 20 stages long and biomes repeat, with the tier rising by one per full
        // round. Stage 45 is local stage 5 of region 3; with two biomes it uses the first one
        // again, at tier 1.
        int64_t region_index = 1 + (number - 1) / 20;
        int64_t local = 1 + (number - 1) % 20;
        const Dict &biome = biomes[size_t((region_index - 1) % count)].as_object();
        int64_t tier = (region_index - 1) / count;
        int64_t layout = json::whole(biome, "layout", 0);
        bool extra = json::flag(biome, "extra");
        std::string biome_id = json::text(biome, "region_id");

        // Stopping here leaves `max_stage` at the last stage that was completed.
        if (layout < 1 || layout > HORIZON_LIMIT / 20)
            break;
        // Layout 2 with local stage 5 copies stage 25.
        const Dict *tmpl = stage_at((layout - 1) * 20 + local);
        if (!tmpl)
            break;

        std::string region_id = ContentDB::region_id(region_index);
        const Dict &existing = json::rec(regions, region_id);
        // A published region that was not generated is left alone. A generated one is rebuilt only
        // if its index, template or tier differs.
        bool rewrite =
            existing.empty() || !json::flag(existing, "published") || json::flag(existing, "generated");
        if (rewrite &&
            !(json::flag(existing, "generated") && json::whole(existing, "index") == region_index &&
              json::text(existing, "template_region_id") == biome_id &&
              json::whole(existing, "tier") == tier))
            regions[region_id] = region_of_biome(json::rec(regions, biome_id), biome_id, region_index, tier,
                                                 tier_info(cfg, tier));

        // Counts from 1 at the first generated stage. The factor for each step multiplies the
        // previous result, so growth compounds and no stage can be skipped; defense and ash iron
        // grow by a fixed amount instead.
        double steps = double(number - authored);
        hp = bounded(hp * cfg.health.at(steps));
        atk = bounded(atk * cfg.attack.at(steps));
        gold = bounded(gold * cfg.gold.at(steps));
        xp = bounded(xp * cfg.xp.at(steps));
        df = bounded(df + defense_add);
        ash = bounded(ash + ash_add);
        out.max_stage = number;

        // Tested only after the running values have moved on, since later stages depend on them
        // even when this one is dropped.
        bool keep = wanted.count(number) > 0 || region_index <= last_template_region;
        if (!keep)
            continue;

        Dict row = *tmpl;
        std::string template_id = json::text(*tmpl, "id");
        if (extra)
            _reskin(db, row, json::rec(regions, biome_id), local);
        // The template may itself have been through the density step, so its mark, health
        // multiplier and spawn counts are reset before that step runs on this row.
        json::erase_stable(row, "density_applied");
        row["wave_health_multiplier"] = 1.0;
        for (auto &w : json::list_mut(row, "waves"))
            if (w.is_object())
                for (auto &s : json::list_mut(w.as_object(), "spawns"))
                    if (s.is_object())
                        s.as_object()["count"] = 1;
        row["id"] = ContentDB::stage_id(int(number));
        row["region_id"] = region_id;
        row["local_stage"] = local;
        row["global_stage"] = number;
        row["generated"] = true;
        row["template_stage"] = template_id;
        // Rounding touches only the stored row; the running values keep their fractions, so no
        // rounding error builds up.
        row["base_enemy_stats"] =
            Dict{{"health", whole_value(hp)}, {"attack", whole_value(atk)}, {"defense", whole_value(df)}};
        row["reward"] =
            Dict{{"gold", whole_value(gold)}, {"ash_iron", whole_value(ash)}, {"xp", whole_value(xp)}};
        Dict &terminal = json::rec_mut(row, "terminal");
        // A region boss pays 30% of the stage's gold again on first clear, 300 for 1000, plus the
        // full ash iron.
        if (json::text(terminal, "kind") == "region_boss")
            row["first_clear_extra"] =
                Dict{{"gold", whole_value(0.3 * gold)}, {"ash_iron", whole_value(ash)}};
        else
            row["first_clear_extra"] = Dict{};
        // Cleared so that the copy does not repeat the template's unlocks.
        row["first_clear_unlocks"] = List{};
        row["early_skill_unlocks"] = List{};

        // With a warden every 10 stages and an offset of 5, stage 45 gets one and stage 50 does
        // not. The first test also guards the remainder against zero, and region bosses are never
        // replaced.
        if (warden_every > 0 && number % warden_every == warden_offset &&
            json::text(terminal, "kind") != "region_boss" && db.bosses.contains(warden_boss)) {
            // These describe the enemy being replaced and would otherwise stay beside the warden's
            // id.
            for (std::string_view key : {"enemy_id", "visual_id", "art_status"})
                json::erase_stable(terminal, key);
            terminal["kind"] = "boss";
            terminal["id"] = warden_boss;
            terminal["boss_id"] = warden_boss;
            terminal["name_en"] = json::text(json::rec(db.bosses, warden_boss), "name_en", "Warden");
            row["warden"] = true;
        }

        wave_density::apply(catalogue_stage_drops::table(db), row, number);
        catalogue_stage_curve::apply(catalogue_stage_curve::curve(db), catalogue_stage_drops::table(db), row,
                                     number);
        // Set again so that the row carries its own number whatever the two steps above did to it.
        row["global_stage"] = number;
        // Copied here, before the row may be moved away below.
        if (wanted.count(number))
            out.stages[number] = row;
        if (region_index <= last_template_region)
            made[number] = std::move(row);
    }
    out.regions = std::move(regions);
    return out;
}

std::string printed_ladder(const ContentDB &db) {
    Dict stages;
    for (int n : db.published_stage_numbers())
        stages[ContentDB::stage_id(n)] = *db.stage(n);
    Dict regions = db.regions;
    // Rounds up so that a partly filled last region counts: 40 stages give 2 regions, 41 give 3.
    // An empty answer leaves the entry from `db.regions` as it was.
    for (int64_t index = 1; index <= (int64_t(db.max_stage()) + 19) / 20; ++index)
        if (Dict region = db.region(ContentDB::region_id(index)); !region.empty())
            regions[ContentDB::region_id(index)] = std::move(region);
    return json::print_sorted(Dict{{"stages", stages}, {"regions", regions}}).text;
}

} // namespace test_support
