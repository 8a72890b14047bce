#pragma once
// Skill mastery: Mastery points earned by collections (skills, spirits and companions that all reach a
// level) and spent on the awakenings of the element pages and on the levels of the mastery tree. An
// awakened page raises the damage and the strikes of its element's damage skills; the tree's family
// nodes raise the damage of a whole attack family, its stat nodes add percent bonuses to the hero and
// its reward seals pay a wallet. Points are never stored: only what was bought is saved, and the spend
// is derived from it. Mastery opens at a promotion rank.
//
// The fight reads the two multipliers on every damage cast (SKILL_TUNING), the stat recalculation
// calls `apply_stats`, the save check calls `valid`; the mastery windows (skill_mastery_ui) read the
// rest and act through `awaken` and `buy_node`.

#include "base/files.h"
#include "base/json.h"
#include "base/save_check.h"
#include "combat/strike_hooks.h"
#include "game/content_loaders.h"
#include "game/features.h"
#include "game/hero_stat_record.h"
#include "game/stat_hooks.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;

namespace skill_mastery {

inline constexpr std::string_view KEY = "skill_mastery";
inline constexpr std::string_view PATH = "data/progression/skill_mastery_v1.json";
inline constexpr std::string_view TREE_PATH = "data/progression/skill_mastery_tree_v1.json";
inline constexpr int64_t DEFAULT_UNLOCK_RANK = 9;
// A node's level and a collection's level never pass this.
inline constexpr int64_t LEVEL_LIMIT = 1'000'000;

// The pages document: the element pages in display order and the awakening steps every page shares.
struct Awakening {
    int64_t cost = 0;
    double damage = 1.0;
    int64_t hits = 1;
    std::string label;
    bool requires_family_equipped = false;
};
struct Pages {
    bool loaded = false;
    std::vector<std::string> pages;
    std::vector<Awakening> awakenings;
    int64_t unlock_rank = DEFAULT_UNLOCK_RANK;
    bool has_page(std::string_view element) const;
    int64_t steps() const { return int64_t(awakenings.size()); }
};
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};

// The tree document: the collections that earn points, the attack families, the stat codes and the
// nodes of every grade.
struct Member {
    std::string kind;
    std::string id;
    std::string passive; // "companion_passive" only
};
struct Collection {
    int64_t point = 0;
    std::vector<Member> members;
    int64_t max = 0;
};
struct Family {
    std::string key;
    std::vector<std::string> skills;
};
// Node types: a family awakening, a stat bonus, a reward seal.
inline constexpr int64_t FAMILY_NODE = 0, STAT_NODE = 1, SEAL_NODE = 2;
struct Node {
    int64_t i = 0;
    int64_t grade = 1;
    int64_t n = 0;
    int64_t x = 1;
    int64_t y = 1;
    std::vector<int64_t> need;
    int64_t type = STAT_NODE;
    int64_t upgrade = 0;
    double value = 0.0;
    int64_t attack_type = 0;
    std::string reward_wallet;
    int64_t reward_amount = 0;
    int64_t cost = 0;
    int64_t max = 1;
};
struct Tree {
    bool loaded = false;
    std::vector<Collection> collections;
    std::vector<Family> families;
    std::map<int64_t, std::string> effects; // stat code to stat name
    std::vector<Node> nodes;                // content order
    std::map<int64_t, size_t> index;        // `i` to its place in `nodes`
    int64_t grades = 0;
    const Node *node(int64_t i) const;
    const Family *family(std::string_view key) const;
    // The stat a code names; "" for none.
    std::string effect(int64_t code) const;
};
std::shared_ptr<const void> load_tree(FileSystem &files, std::vector<std::string> &errors);
// Families and skill members must name catalogue skills.
void resolve_tree(const ContentDB &db, const void *loaded, std::vector<std::string> &errors);
inline constexpr ContentDocument TREE_CONTENT{TREE_PATH, load_tree, resolve_tree};

// The two documents of a database (defaults for none).
inline constexpr content_loaders::Lookup<Pages, CONTENT> doc{};
inline constexpr content_loaders::Lookup<Tree, TREE_CONTENT> tree{};
// The node with index `i`, or null.
const Node *node(const ContentDB *db, int64_t i);

// The saved record, or the default view {version 1, revision 0, pages {}}.
Dict view(const Dict &state);
// Whether the promotion rank reaches `unlock_rank`, and that rank's name ("rank %d" past the table).
bool unlocked(const ContentDB *db, const Dict &state);
bool unlocked(const GameState &game);
std::string unlock_rank_name(const ContentDB *db);
// "Reach %s to open Mastery." with that name.
std::string closed_text(const ContentDB *db);

// Pages.
int64_t step(const ContentDB *db, const Dict &state, std::string_view element);
// The catalogue damage skills of the element, in catalogue order; and those grouped by their row's
// `family`, groups of two or more only.
std::vector<std::string> page_skills(const ContentDB *db, std::string_view element);
std::vector<std::vector<std::string>> page_families(const ContentDB *db, std::string_view element);
// Every skill of at least one of the page's families is equipped.
bool family_equipped(const GameState &game, std::string_view element);
// A catalogue row counts as a damage skill only with its `effect` written as "damage".
bool is_damage_skill(const ContentDB *db, std::string_view id);

// Points.
int64_t member_level(const Dict &state, const Member &member);
int64_t collection_level(const Dict &state, const Collection &collection);
int64_t points_earned(const ContentDB *db, const Dict &state);
int64_t points_spent(const ContentDB *db, const Dict &state);
int64_t points_available(const ContentDB *db, const Dict &state);

// Buys the page's next awakening; a result record.
Dict awaken(GameState &game, std::string_view element);

// Families and the combat multipliers, read per cast.
std::string family_of(const ContentDB *db, std::string_view id);
int64_t family_step(const ContentDB *db, const Dict &state, std::string_view family);
// `damage` of awakening `s` (from 1); 1 at step 0.
double step_damage(const ContentDB *db, int64_t s);
int64_t hits_multiplier(const ContentDB *db, const Dict &state, std::string_view id);
double damage_multiplier(const ContentDB *db, const Dict &state, std::string_view id);

// The tree.
int64_t grades(const ContentDB *db);
std::vector<const Node *> grade_nodes(const ContentDB *db, int64_t grade);
int64_t node_level(const ContentDB *db, const Dict &state, int64_t index);
const Node *_by_number(const ContentDB *db, int64_t grade, int64_t number);
bool grade_open(const ContentDB *db, const Dict &state, int64_t grade);
bool node_open(const ContentDB *db, const Dict &state, int64_t index);
// Whether the next level of a node can be bought now; `node` is null for an index that names none.
struct Quote {
    bool ok = false;
    std::string reason;
    int64_t level = 0;
    int64_t max = 0;
    int64_t cost = 0;
    const Node *node = nullptr;
};
Quote node_quote(const ContentDB *db, const Dict &state, int64_t index);
// Buys one level; a result record.
Dict buy_node(GameState &game, int64_t index);

// The seven stats of the tree, in percent points.
inline constexpr std::array<std::string_view, 7> TREE_STATS = {
    "attack_percent",       "health_percent",      "gold_percent",         "exp_percent",
    "skill_damage_percent", "boss_damage_percent", "normal_damage_percent"};
Dict tree_totals(const ContentDB *db, const Dict &state);
void apply_stats(HeroStats &stats, const ContentDB *db, const Dict &state);

// True without the sub-state; otherwise its shape and bounds, the pages and nodes against loaded
// content. A page or node the content no longer has is let through. Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// Its step in the hero stat recalculation.
void apply_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep STAT_STEP{"skill_mastery", StatPoint::SkillBonuses, nullptr, apply_to_hero, 250};

// What the fight asks of the mastery: a damage skill's hits and the factor of its hits.
int64_t tuned_hits(const GameState &game, std::string_view id, int64_t hits);
double tuned_damage(const GameState &game, std::string_view id);
inline constexpr SkillTuning SKILL_TUNING{.hits = tuned_hits, .damage = tuned_damage};

// Everything the game registers of the feature, for the feature list.
inline constexpr Placed<ContentDocument> FEATURE_CONTENT[] = {{340, CONTENT}, {350, TREE_CONTENT}};
inline constexpr FeatureStrikes FEATURE_STRIKES{
    .skill_tunings = placed<10, SKILL_TUNING>,
};
inline constexpr Feature FEATURE{
    .name = "skill_mastery",
    .saved = SAVED,
    .stat_steps = {&STAT_STEP},
    .content = FEATURE_CONTENT,
    .strikes = &FEATURE_STRIKES,
};

} // namespace skill_mastery
