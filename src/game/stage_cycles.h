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
#include "game/content_documents.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace stage_cycles {

inline constexpr std::string_view PATH = "data/progression/stage_cycles_v1.json";
inline constexpr std::string_view WHITE = "#ffffff";
// A save's best stage is at most 100,000, so no horizon needs more than this; a content value or a
// best stage past it is held here.
inline constexpr int64_t HORIZON_LIMIT = 200'000;
// The running values are kept every this many generated stages, so a far record starts its walk
// from the nearest one.
inline constexpr int64_t CHECKPOINT_EVERY = 1000;

// floor + (start - floor) e^(-steps / decay), decay at least 1: how a ratio decays toward its floor.
struct Ratio {
    double floor = 1.0;
    double start = 1.0;
    double decay = 1.0;
    double at(double steps) const;
};

struct Tier {
    std::string name;
    std::string tint = std::string(WHITE);
};

// An authored region dressed over the layout of another (`layout_from`, "region_NN").
struct ExtraBiome {
    std::string region_id;
    std::string layout_from;
};

// What the cycles read of the document, checked once with the content database. Without the
// document, or with it switched off, nothing is generated and no milestone is paid.
struct Config {
    bool enabled = false;
    int64_t initial_horizon = 2000;
    int64_t horizon_ahead = 200;
    Ratio health, attack, gold, xp;
    double defense_add = 0.5;
    double ash_iron_add = 0.25;
    std::vector<Tier> tiers;
    std::vector<std::string> torment_tints;
    std::vector<ExtraBiome> extra_biomes;
    // Every `warden_every` stages, at `warden_offset`, a fixed boss; 0 for none.
    int64_t warden_every = 0;
    int64_t warden_offset = 0;
    std::string warden_boss;
    bool has_warden = false;
    // The stage milestones' record, as the document gives it (their module reads it).
    Dict milestones;
};

// The document's settings; a present but wrong value is an error naming the file and the field.
Config parse(const Dict &doc, std::vector<std::string> &errors);
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
// The settings of the database; switched off without the document.
const Config &config(const ContentDB &db);
// {name, tint} of a tier.
Dict tier_info(const Config &cfg, int64_t tier);
// Biome entries {region_id, layout, extra}: the authored regions, then the usable extra biomes.
List biome_list(const ContentDB &db, const Config &cfg, int64_t authored_biomes);

// The generated ladder of one loaded database (defined in the source file).
class Ladder;

// Seeds `cycle_state` from the last authored stage and sets up the ladder; null when the document
// is unusable or fewer than 20 stages are authored.
std::shared_ptr<const Ladder> extend(ContentDB &db);
// The last stage that exists once the horizon covers `highest`: at least the authored ones, and
// never past the last stage the templates can make. Cheap: no record is built.
int64_t ensure(const ContentDB &db, int64_t highest);
// The generated record of region `index`, tier `tier`, made from its biome's region record
// `biome_region` (id `biome_id`) and the tier's {name, tint}.
Dict region_of_biome(const Dict &biome_region, std::string_view biome_id, int64_t index, int64_t tier,
                     const Dict &info);
// A generated stage record made from its number, or an empty record for a number the database's
// horizon does not cover or that is authored.
Dict stage_record(const ContentDB &db, int64_t number);
// The generated record of region `index`, or an empty record when no generated stage within the
// horizon lies in it.
Dict region_record(const ContentDB &db, int64_t index);

std::string _roman(int64_t n);
// Dresses a copied template stage with the enemies, boss and name of `region`.
void _reskin(const ContentDB &db, Dict &row, const Dict &region, int64_t local);

} // namespace stage_cycles
