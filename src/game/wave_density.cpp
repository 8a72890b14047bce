/*
 * Replaces a stage record's authored waves with equal passes that share one pack. `apply` sums the
 * spawn counts of each species over the waves, splits the size from `size_for` in those
 * proportions, repeats the pack for each pass and rescales the health multiplier to fit. A record
 * whose spawns add up to nothing is left as it was.
 */
#include "game/wave_density.h"

#include "game/catalogue_stage_drops.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace wave_density {

int64_t size_for(const catalogue_stage_drops::Table &drops, int64_t stage) {
    return std::max<int64_t>(MIN_PACK, catalogue_stage_drops::monster_count(drops, int(stage)));
}

void apply(const catalogue_stage_drops::Table &drops, Dict &row, int64_t stage) {
    if (row.contains("reference_farm") || json::flag(row, "density_applied"))
        return;
    const List &authored = json::list(row, "waves");
    if (authored.empty())
        return;
    int64_t target = size_for(drops, stage);

    struct Species {
        std::string id;
        double count = 0.0;
    };
    std::vector<Species> species;
    double old_total = 0.0;
    for (const auto &w : authored) {
        const Dict *wave = w.if_object();
        if (!wave)
            continue;
        for (const auto &s : json::list(*wave, "spawns")) {
            const Dict *spawn = s.if_object();
            if (!spawn)
                continue;
            std::string id = json::text(*spawn, "enemy_id");
            double count = json::num(*spawn, "count", 0.0);
            // One infinite or NaN count would spoil the total and every share divided by it.
            if (!std::isfinite(count))
                count = 0.0;
            auto it =
                std::find_if(species.begin(), species.end(), [&](const Species &sp) { return sp.id == id; });
            if (it == species.end())
                it = species.insert(species.end(), Species{id, 0.0});
            it->count += count;
            old_total += count;
        }
    }
    if (species.empty() || !(old_total > 0.0))
        return;

    List spawns;
    int64_t given = 0;
    for (size_t i = 0; i < species.size(); ++i) {
        // Each share is at least 1 and at most what is left, and the last species takes the rest,
        // so the pack adds up to `target`. Counts 3 and 1 with a target of 10 give 7.5, rounded to
        // 8, then 2.
        int64_t share =
            i + 1 == species.size()
                ? target - given
                : std::max<int64_t>(1, int64_t(std::round(species[i].count / old_total * double(target))));
        share = std::min(share, target - given);
        // With more species than places the late ones drop out: four equal species in a pack of 3
        // leave none for the last.
        if (share <= 0)
            continue;
        spawns.emplace_back(Dict{{"enemy_id", species[i].id}, {"count", share}});
        given += share;
    }

    const Dict *first = authored.front().if_object();
    List passes;
    int64_t count = catalogue_stage_drops::passes(int(stage));
    // Every pass is the first authored wave with its own number and the shared pack; the keys that
    // are replaced anyway are not copied.
    Dict base(first ? first->size() + 4 : 4);
    if (first)
        for (const auto &kv : *first)
            if (kv.key() != "spawns")
                base.emplace(kv.key(), kv.value());
    base["elite_last_enemy"] = false;
    base["spawn_spacing_seconds"] = 0.05;
    base["spawns"] = nullptr;
    passes.reserve(size_t(count));
    for (int64_t p = 1; p <= count; ++p) {
        Dict pass = base;
        pass["wave"] = p;
        pass["spawns"] = spawns;
        passes.emplace_back(std::move(pass));
    }

    // Worked out before `waves` is replaced, since `authored` may point into the row.
    double average = old_total / double(authored.size());
    double health = json::num(row, "wave_health_multiplier", 1.0);
    row["waves"] = std::move(passes);
    // Keeps enemies times multiplier per pass equal to an average authored wave. Two waves of 40
    // enemies in all average 20, so a pack of 10 doubles the multiplier.
    row["wave_health_multiplier"] = health * average / double(target);
    row["max_simultaneous_enemies"] = std::min(target, SCREEN_CAP);
    row["density_applied"] = true;
}

} // namespace wave_density
