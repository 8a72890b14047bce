#pragma once
// Witness support: the roster of four support companions who join the hero as it first clears their
// stages, their saved record with its training ranks (paid in Soul Splinters), recruitment, the price
// quote, and what the fight asks of them: a factor of the hero's hits and the opening cut of spawned
// enemies. Mara joins through her oath (src/companions/oath_companions.h); every other companion
// feature asks `joined`. The group catalogue (witness_group_catalog.h) says which advanced trainings
// are ready, and the income rules (witness_income_rules.h) judge the record's `income`.

#include "base/json.h"
#include "base/save_check.h"
#include "combat/strike_hooks.h"
#include "game/features.h"
#include "game/hero_stat_record.h"
#include "hero/build_fingerprint.h"

#include <array>
#include <cstdint>
#include <string_view>

class ContentDB;
class GameState;
struct Enemy;

namespace witness_support {

inline constexpr std::string_view KEY = "witness_support_v1";
// The bound of the record's revision, and of every rank.
inline constexpr int64_t CAP = 1'000'000'000'000;
inline constexpr int64_t RANK_MAX = 1'000'000;
// A price above `CAP` becomes this, which no balance can pay.
inline constexpr int64_t UNPAYABLE = CAP + 1;

// The four support companions in roster order: the name shown, the stage whose first clear lets it be
// recruited, the element it is drawn with, the catalogue element its fights use, and its three
// training tracks (group I).
struct Definition {
    std::string_view id;
    std::string_view name;
    int64_t stage;
    std::string_view element;
    std::string_view catalogue_element;
    std::array<std::string_view, 3> tracks;
};
inline constexpr std::array<Definition, 4> DEFINITIONS = {{
    {"mara_bellwatch", "Mara", 10, "light", "earth", {"attack", "health", "crit"}},
    {"veyra", "Veyra", 15, "lightning", "wind", {"accuracy", "attack", "opening"}},
    {"neral", "Neral", 20, "ice", "water", {"mana_regen", "mana", "skill_damage"}},
    {"sera", "Sera", 25, "fire", "fire", {"affliction", "dodge", "gold"}},
}};
inline constexpr std::array<std::string_view, 4> IDS = {"mara_bellwatch", "veyra", "neral", "sera"};
// Every companion's group II track beside its advanced ones.
inline constexpr std::string_view AFFINITY = "affinity";

template <class T> struct TrackRow {
    std::string_view track;
    T value;
};
inline constexpr std::array<TrackRow<std::string_view>, 12> LABELS = {{
    {"attack", "ATK"},
    {"health", "HP"},
    {"crit", "CRIT DMG"},
    {"accuracy", "Accuracy"},
    {"opening", "Opening HP cut"},
    {"mana_regen", "Mana Recovery"},
    {"mana", "Max Mana"},
    {"skill_damage", "Skill damage"},
    {"affliction", "Affliction Resist"},
    {"dodge", "Dodge"},
    {"gold", "Extra Gold"},
    {"affinity", "Affinity damage"},
}};
// The value of one rank.
inline constexpr std::array<TrackRow<double>, 12> STEPS = {{
    {"attack", 0.005},
    {"health", 0.01},
    {"crit", 0.005},
    {"accuracy", 2.0},
    {"opening", 0.0025},
    {"mana_regen", 0.1},
    {"mana", 1.0},
    {"skill_damage", 0.01},
    {"affliction", 0.005},
    {"dodge", 1.0},
    {"gold", 0.01},
    {"affinity", 0.01},
}};
// The rank after which ranks count less; tracks not listed have none.
inline constexpr std::array<TrackRow<double>, 4> SOFT_TOP = {{
    {"accuracy", 20.0},
    {"opening", 20.0},
    {"affliction", 20.0},
    {"dodge", 20.0},
}};
// Each companion's advanced (group II) tracks; Veyra has none. Their step is the catalogue's.
inline constexpr std::array<TrackRow<std::string_view>, 4> ADVANCED = {{
    {"mara_bellwatch", "splinter_yield"},
    {"veyra", ""},
    {"neral", "battle_xp"},
    {"sera", "gold_II"},
}};

// The companion's definition, or null for an id that is no support companion.
const Definition *definition(std::string_view id);
// Whether `track` is one of the companion's advanced tracks.
bool is_advanced(std::string_view id, std::string_view track);

// The saved record. `empty` is what every read falls back to; `view` and `record` are copies.
Dict empty();
Dict view(const Dict &state);
Dict record(const Dict &state, std::string_view id);
// True without the sub-state; otherwise every rule of the record, its members and its income.
bool valid(const Dict &state, SaveCheck &check);
bool valid(const Dict &state);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// Whether the companion has joined: Mara through the oath companion record's `owned`, the others
// through their own support record.
bool joined(const Dict &state, std::string_view id);
// The companion's rank on a track (advanced or not); 0 for an unknown id, a companion that has not
// joined or a record that breaks its rules.
int64_t rank(const Dict &state, std::string_view id, std::string_view track);
// The value of one rank: the table's, or for an advanced track the catalogue's (0 without one).
double step(std::string_view track, const ContentDB *db = nullptr);
// The rank as it counts: past a track's soft top T, ranks approach 2T and never reach it.
double effective_rank(std::string_view track, double r);
double value(const Dict &state, std::string_view id, std::string_view track, const ContentDB *db = nullptr);
// Latched once all four have joined or an advanced rank exists.
bool group_II_open(const Dict &state);

// What training a track's next rank costs now, refusal first; changes nothing.
Dict quote(const GameState &game, std::string_view id, std::string_view track);
// Recruits (`track` "recruit") or trains one rank, in a path transaction.
Dict change(GameState &game, std::string_view id, std::string_view track, int64_t revision);
inline constexpr std::string_view RECRUIT = "recruit";
// The Soul Splinter price of training `track` from rank `r` (`UNPAYABLE` past `CAP`).
int64_t price(std::string_view id, std::string_view track, int64_t r, const ContentDB *db);

// The fight's hooks. The factor of a hit of catalogue element `element` (from a skill when `skill_id`
// is not empty): the affinity and amplify bonuses of that element and the skill damage bonus; an
// element that is none of the four adds nothing.
double damage_multiplier(const HeroStats &stats, std::string_view element, std::string_view skill_id);
// Once per regular enemy: its health and maximum lose the hero's opening share (at most half).
void opening(GameState &game, Enemy &enemy);
// The support's extra Soul Splinters on a payout: none yet.
int64_t splinter_bonus(GameState &game, std::string_view source, double base, const Enemy *enemy);

// The trained ranks of each joined companion with the rules they were trained under; empty when none
// (or the record breaks its rules).
Dict fingerprint(const Dict &state);
// Its piece of the build fingerprint.
Value fingerprint_piece(const GameState &game);
inline constexpr FingerprintPiece FINGERPRINT{"witness_support", fingerprint_piece};

double hit_factor(const GameState &game, const HeroStats &hero, const Enemy &target, std::string_view element,
                  std::string_view skill_id);
inline constexpr HitFactor HIT_FACTOR{hit_factor};
inline constexpr EnemyTouch SPAWN_STEP{opening};

// Everything the game registers of the feature, for the feature list.
inline constexpr FeatureStrikes FEATURE_STRIKES{
    .hit_factors = placed<10, HIT_FACTOR>,
    .spawn_steps = placed<10, SPAWN_STEP>,
};

// Its part of the build fingerprint (src/hero/build_fingerprint.h).
inline constexpr FeatureBuild FEATURE_BUILD{
    .pieces = placed<20, FINGERPRINT>,
};

inline constexpr Feature FEATURE{
    .name = "witness_support",
    .saved = SAVED,
    .strikes = &FEATURE_STRIKES,
    .build = &FEATURE_BUILD,
};

} // namespace witness_support
