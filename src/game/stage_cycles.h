#pragma once
// Stage cycles: stages and regions generated past the authored catalogue, endlessly and ahead of the
// player. Each new region repeats the layout of an authored region (a biome); extra biomes dress an
// authored layout with another region's enemies and boss; every full turn through the biomes raises
// a tier that names and tints the new regions. Strength and rewards grow by per-stage ratios that
// decay toward a floor; warden stages end with a fixed boss.
//
// The content database calls `extend` after a clean load, which sets up the ladder: everything a
// generated record is made of. `ensure` answers how far the ladder reaches for a best stage; the
// database keeps that number as its horizon and asks `stage_record` / `region_record` for a record
// when one is wanted, so the cost of a far best stage is one record, not every stage before it.
// Generated content is never saved: the same content always rebuilds the same stages.

#include "base/files.h"
#include "base/json.h"
#include "game/content_db.h"

#include <cstdint>
#include <memory>
#include <string>

namespace stage_cycles {

inline constexpr std::string_view PATH = "data/progression/stage_cycles_v1.json";
inline constexpr std::string_view WHITE = "#ffffff";
// A save's best stage is at most 100,000, so no horizon needs more than this; a content value or a
// best stage past it is held here.
inline constexpr int64_t HORIZON_LIMIT = 200'000;
// The running values are kept every this many generated stages, so a far record starts its walk
// from the nearest one.
inline constexpr int64_t CHECKPOINT_EVERY = 1000;

// The cycle document (a copy); empty when missing, broken or not enabled.
Dict config(FileSystem &files);
// {name, tint} of a tier.
Dict tier_info(const Dict &cfg, int64_t tier);
// Biome entries {region_id, layout, extra}: the authored regions, then the usable extra biomes.
List biome_list(const ContentDB &db, const Dict &cfg, int64_t authored_biomes);

// The generated ladder of one loaded database (defined in the source file).
class Ladder;

// Seeds `cycle_state` from the last authored stage and sets up the ladder; null when the document
// is unusable or fewer than 20 stages are authored.
std::shared_ptr<const Ladder> extend(ContentDB &db);
// The last stage that exists once the horizon covers `highest`: at least the authored ones, and
// never past the last stage the templates can make. Cheap: no record is built.
int64_t ensure(const ContentDB &db, int64_t highest);
// A generated stage record made from its number, or an empty record for a number the database's
// horizon does not cover or that is authored.
Dict stage_record(const ContentDB &db, int64_t number);
// The generated record of region `index`, or an empty record when no generated stage within the
// horizon lies in it.
Dict region_record(const ContentDB &db, int64_t index);

std::string _roman(int64_t n);
double _ratio(const Dict &curve, double steps);
// Dresses a copied template stage with the enemies, boss and name of `region`.
void _reskin(const ContentDB &db, Dict &row, const Dict &region, int64_t local);

} // namespace stage_cycles
