#pragma once
// Stage cycles: stages and regions generated past the authored catalogue, endlessly and ahead of the
// player. Each new region repeats the layout of an authored region (a biome); extra biomes dress an
// authored layout with another region's enemies and boss; every full turn through the biomes raises
// a tier that names and tints the new regions. Strength and rewards grow by per-stage ratios that
// decay toward a floor; warden stages end with a fixed boss.
//
// The content database calls `extend` after a clean load and `ensure` whenever the player's best
// stage may have risen. Generated content lives in the database until the next load and is never
// saved: the same content always rebuilds the same stages.

#include "base/files.h"
#include "base/json.h"
#include "game/content_db.h"

#include <cstdint>
#include <string>

namespace stage_cycles {

inline constexpr std::string_view PATH = "data/progression/stage_cycles_v1.json";
inline constexpr std::string_view WHITE = "#ffffff";
// A save's best stage is at most 100,000, so no horizon needs more than this; a content value or a
// best stage past it is held here instead of filling memory with millions of stages.
inline constexpr int64_t HORIZON_LIMIT = 200'000;

// The cycle document (a copy); empty when missing, broken or not enabled.
Dict config(FileSystem &files);
// {name, tint} of a tier.
Dict tier_info(const Dict &cfg, int64_t tier);
// Biome entries {region_id, layout, extra}: the authored regions, then the usable extra biomes.
List biome_list(const ContentDB &db, const Dict &cfg, int64_t authored_biomes);

void extend(ContentDB &db);
// Reads the catalogue through `db` and writes the generated stages and regions through `out`, the
// same database's growing tables.
void ensure(const ContentDB &db, ContentDB::Growth out, int64_t highest);

std::string _roman(int64_t n);
double _ratio(const Dict &curve, double steps);
// Dresses a copied template stage with the enemies, boss and name of `region`.
void _reskin(const ContentDB &db, Dict &row, const Dict &region, int64_t local);

} // namespace stage_cycles
