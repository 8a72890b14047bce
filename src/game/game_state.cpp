#include "game/game_state.h"

#include "base/validator_kit.h"
#include "cloud/broadcasts.h"
#include "economy/ash_hour.h"
#include "economy/engraving.h"
#include "economy/equipment_collection.h"
#include "economy/forge.h"
#include "economy/new_path.h"
#include "economy/proposed_economy.h"
#include "economy/quest_summon.h"
#include "economy/regional_essence.h"
#include "economy/soul_weapons.h"
#include "game/content_cache.h"
#include "game/content_db.h"
#include "game/features.h"
#include "game/player_profile.h"
#include "progression/bound_lanterns.h"
#include "progression/class_summons.h"
#include "progression/content_unlocks.h"
#include "progression/oath_companions.h"
#include "progression/seal_mantles.h"
#include "save/save_paths.h"
#include "save/save_writer.h"
#include "story/quest_progress.h"

#include <sodium.h>

#include <algorithm>
#include <cmath>

const std::vector<std::string> GameState::CASTABLE_ACTIVE_SKILLS = {
    "skill_22", "skill_23", "skill_24", "skill_25", "skill_20", "skill_21",          "skill_10",
    "skill_11", "skill_12", "skill_07", "skill_08", "skill_09", "skill_01",          "skill_02",
    "skill_03", "skill_04", "skill_05", "skill_06", "skill_19", "skill_morvane_arc",
};
const std::vector<std::string> GameState::TARGETED_ACTIVE_SKILLS = {
    "skill_22", "skill_23", "skill_24", "skill_25", "skill_11", "skill_12", "skill_07",
    "skill_08", "skill_09", "skill_01", "skill_02", "skill_04", "skill_19",
};

namespace {

// The tables a game state reads when it is made. They have no fallback: packaged content must hold
// them, and a missing or broken one is a content error reported at start-up.
struct ConstructionTables {
    Dict active_slot_progression;
    Dict normal_profiles;
    Dict encounter_flow;
    Dict field_rules;
    Dict region_quests;
    std::vector<std::string> errors;
};

constexpr const char *ACTIVE_SLOT_PROGRESSION = "data/ui/active_slot_progression.json";
constexpr const char *NORMAL_ATTACK_PROFILES = "data/combat/normal_attack_profiles.json";
constexpr const char *ENCOUNTER_FLOW = "data/combat/encounter_flow.json";
constexpr const char *FIELD_CYCLE = "data/combat/field_cycle.json";
constexpr const char *REGION_QUESTS = "data/story/region_quests.json";

// The field rules the kills and the chest read: a chest needs health to break, and the drop gates are
// percents.
void check_field_rules(const Dict &rules, std::vector<std::string> &errors) {
    const std::string where = std::string("Invalid data: ") + FIELD_CYCLE + " ";
    const Value *health = rules.if_contains("chest_health");
    if (!validator_kit::number_in(health, 0.0, 1e300) || *json::number_of(*health) <= 0.0)
        errors.push_back(where + "chest_health must be a number above 0");
    for (const char *key : {"cube_gate_percent", "dice_gate_percent"})
        if (const Value *gate = rules.if_contains(key); gate && !validator_kit::number_in(gate, 0.0, 100.0))
            errors.push_back(where + key + " must be a percent from 0 to 100");
    if (const Value *per = rules.if_contains("seal_ember_per_mimic");
        per && !validator_kit::whole_in(per, 0.0, double(GameState::CURRENCY_CAP)))
        errors.push_back(where + "seal_ember_per_mimic must be a whole number of at least 0");
}

ConstructionTables read_tables(FileSystem &pack) {
    using content_cache::read_required;
    ConstructionTables tables;
    tables.active_slot_progression = read_required(pack, ACTIVE_SLOT_PROGRESSION, tables.errors);
    tables.normal_profiles = read_required(pack, NORMAL_ATTACK_PROFILES, tables.errors);
    tables.encounter_flow = read_required(pack, ENCOUNTER_FLOW, tables.errors);
    tables.field_rules = read_required(pack, FIELD_CYCLE, tables.errors);
    if (!tables.field_rules.empty())
        check_field_rules(tables.field_rules, tables.errors);
    tables.region_quests = read_required(pack, REGION_QUESTS, tables.errors);
    return tables;
}

// Read once per packaged root for the whole process; game states copy the small tables they keep. A
// root whose tables did not all read is not remembered, so a mended root is read again.
std::shared_ptr<const ConstructionTables> construction_tables(FileSystem *pack) {
    static content_cache::PerRoot<ConstructionTables> cache;
    if (!pack) {
        auto none = std::make_shared<ConstructionTables>();
        none->errors.push_back("Missing data: the packaged root");
        return none;
    }
    return cache.get(*pack, read_tables, [](const ConstructionTables &t) { return t.errors.empty(); });
}

uint64_t system_seed() {
    if (sodium_init() < 0)
        return 0;
    uint64_t seed = 0;
    randombytes_buf(&seed, sizeof seed);
    return seed;
}

} // namespace

GameState::GameState(GameServices services, std::shared_ptr<const ContentDB> content)
    : data(std::move(content)), services_(services) {
    if (!data && services_.pack)
        data = std::make_shared<const ContentDB>(*services_.pack);
    auto tables = construction_tables(services_.pack);
    _active_slot_progression = tables->active_slot_progression;
    _normal_profiles = tables->normal_profiles;
    _encounter_flow = tables->encounter_flow;
    _field_rules = tables->field_rules;
    content_errors_ = tables->errors;
    if (services_.pack) {
        static content_cache::PerRoot<std::vector<std::string>> gate_errors;
        const auto more = gate_errors.get(*services_.pack, content_unlocks::doc_errors);
        content_errors_.insert(content_errors_.end(), more->begin(), more->end());
    }
    if (services_.pack && data) {
        // Kept per root: preview copies are made often and the check would only repeat itself.
        static content_cache::PerRoot<std::vector<std::string>> forge_errors;
        const ContentDB &db = *data;
        const auto found =
            forge_errors.get(*services_.pack, [&](FileSystem &) { return forge::content_errors(db); });
        content_errors_.insert(content_errors_.end(), found->begin(), found->end());
    }

    proposed = std::make_unique<ProposedEconomy>(services_.pack);
    _essence_runtime = std::make_unique<RegionalEssence>();
    _essence_runtime->configure(services_.pack);
    _equipment_collection = std::make_unique<EquipmentCollection>(services_.pack);
    _soul_runtime = std::make_unique<SoulWeapons>(services_.pack, _equipment_collection.get());
    _engraving_rules = engraving::load(services_.pack, *_soul_runtime);
    _quest_summon = std::make_unique<QuestSummon>();
    _class_summons = std::make_unique<ClassSummons>();
    _bound_lanterns = std::make_unique<BoundLanterns>();
    _seal_mantles = std::make_unique<SealMantles>();
    _oath_companions = std::make_unique<OathCompanions>();
    _story_runtime = std::make_unique<QuestProgress>();

    _story_runtime->configure(tables->region_quests);
    rng.set_state(system_seed());
    _idle_combat();
}

// The saver, the last member, joins a save still running before the rest goes.
GameState::~GameState() = default;

std::vector<std::string> GameState::content_errors() const {
    std::vector<std::string> errors = content_errors_;
    for (const std::vector<std::string> *more :
         {&proposed->content_errors(), &_seal_mantles->content_errors(), &_class_summons->content_errors(),
          &_bound_lanterns->content_errors(), &_essence_runtime->content_errors(),
          &_equipment_collection->content_errors(), &_soul_runtime->content_errors(),
          &_engraving_rules->errors})
        errors.insert(errors.end(), more->begin(), more->end());
    return errors;
}

Dict GameState::_result(bool ok, std::string_view message, const Dict &extra) {
    Dict result = extra;
    result["ok"] = ok;
    result["message"] = std::string(message);
    if (!message.empty())
        event.emit(std::string(message));
    if (ok)
        changed.emit();
    return result;
}

void GameState::_idle_combat() {
    _cancel_normal_action("reset");
    fight_.replace(CombatState{});
    combat().hero_position = {90.0, LANE_Y};
    fight_.spawn_queue().clear();
}

double GameState::_event_mult() {
    return std::min(ash_hour::mult() * broadcasts::mult(), broadcasts::MULT_CAP);
}

Dict GameState::reconcile_story(bool existing_character, bool loading) {
    const Value *story = state.if_contains("story");
    Dict result = _story_runtime->evaluate(
        state, story && story->is_object() ? &story->get_object() : nullptr, existing_character, loading);
    if (json::flag(result, "ok")) {
        state["story"] = json::rec(result, "story");
        const Value *quarantined = result.if_contains("quarantined_namespace");
        if (quarantined && quarantined->is_string()) {
            Dict q;
            q["namespace"] = quarantined->get_string();
            q["reason"] = "unsupported_optional_story";
            state["story_quarantine"] = std::move(q);
        }
    }
    return result;
}

namespace {

Dict starting_settings() {
    Dict s;
    s["first_hints"] = true;
    s["sound"] = true;
    s["vibration"] = false;
    s["low_effects"] = false;
    s["fps"] = 60;
    s["abbreviate_large_numbers"] = true;
    s["battery_saver"] = false;
    return s;
}

} // namespace

Dict GameState::starting_state(std::string_view gender, std::string_view class_id) {
    Dict s;
    s["gender"] = std::string(gender);
    s["class_id"] = std::string(class_id);
    s["level"] = 1;
    s["xp"] = 0.0;
    Dict identity;
    identity["gender"] = std::string(gender);
    identity["origin_root_class_id"] = std::string(class_id);
    s["character_identity"] = std::move(identity);
    s["player_profile"] = Dict{};
    s["gold"] = 30.0;
    s["ash_iron"] = 0;
    s["highest_stage"] = 0;
    s["selected_stage"] = 1;
    s["inventory"] = List{};
    s["overflow_items"] = List{};
    Dict equipped;
    equipped["weapon"] = "";
    equipped["armor"] = "";
    equipped["talisman"] = "";
    s["equipped"] = std::move(equipped);
    s["active_slot_floor"] = 1;
    s["skill_slots"] = List{};
    s["skill_ranks"] = Dict{};
    s["tree_ranks"] = Dict{};
    s["skill_auto"] = Dict{};
    Dict acquisition;
    acquisition["version"] = 1;
    acquisition["cards"] = Dict{};
    acquisition["claimed"] = List{};
    s["skill_acquisition"] = std::move(acquisition);
    Dict training;
    training["attack"] = 0;
    training["health"] = 0;
    s["training"] = std::move(training);
    s["auto_progress"] = true;
    s["auto_skills"] = false;
    s["auto_forge"] = false;
    s["auto_salvage_common"] = false;
    s["forge_slot"] = "";
    s["forge_timer"] = 0.0;
    Dict pity;
    pity["rare"] = 0;
    pity["epic"] = 0;
    s["pity"] = std::move(pity);
    s["first_clears"] = List{};
    s["tutorial_item"] = false;
    s["session_seconds"] = 0.0;
    s["last_seen"] = 0;
    s["offline_pending"] = Dict{};
    s["samples"] = List{};
    s["uid_counter"] = 0;
    s["settings"] = starting_settings();
    s["personal_best"] = 0;
    s["save_generation"] = 0;
    s["rng_state"] = "0";
    Dict growth;
    growth["spent"] = Dict{};
    growth["revision"] = 0;
    s["growth_points"] = std::move(growth);
    Dict promotion;
    promotion["rank"] = 0;
    promotion["revision"] = 0;
    s["promotion"] = std::move(promotion);
    List ledger;
    for (const SaveMigrationStep &step : shipped_features().migrations)
        ledger.emplace_back(step.id);
    s["migrations_applied"] = std::move(ledger);
    return s;
}

Dict GameState::new_game(std::string_view gender, std::string_view class_id) {
    const Value *cls = data ? data->classes.if_contains(class_id) : nullptr;
    if ((gender != "female" && gender != "male") || !cls || !cls->is_object())
        return _result(false, "Invalid character selection.");
    if (json::whole(cls->get_object(), "tier", 0) != 0)
        return _result(false, "Choose a starting mantle first.");
    // A reward save still running may roll back into the old state; settle it before replacing it.
    _join_reward_save();

    Dict profile = player_profile::normalize(state.if_contains("player_profile"), gender);
    player_profile::ensure_id(profile);
    player_profile::ensure_name(profile);

    _uid = 0;
    wait_for_save();
    // The first save of the new character must not carry a generation below any file on disk.
    if (!save_path.empty()) {
        for (const std::string &path : SavePaths(save_path).copies()) {
            Dict read = _read_save(path);
            if (!read.empty())
                saver().set_generation(std::max(saver().generation(), json::whole(read, "generation")));
        }
    }

    const int64_t now = services_.server_clock
                            ? json::saturate_int64(std::floor(services_.server_clock->unix()))
                            : int64_t(0);
    Dict s = starting_state(gender, class_id);
    s["player_profile"] = std::move(profile);
    s["last_seen"] = now;
    s["rng_state"] = rng.state_text();
    state = std::move(s);

    _essence_runtime->ensure(state);
    _soul_runtime->ensure(state);
    _quest_summon->ensure(state);
    _equipment_collection->ensure(state);

    Dict weapon = _create_item("item_001", 1, "starter", true);
    Dict armor = _create_item("item_009", 1, "starter", true);
    Dict &worn = state["equipped"].get_object();
    worn["weapon"] = json::text(weapon, "uid");
    worn["armor"] = json::text(armor, "uid");
    state["uid_counter"] = _uid;

    _recalculate();
    _idle_combat();
    reconcile_story();
    state["new_path"] = new_path::fresh();

    // A failed first save is reported; the new character stays in memory and the next save writes it.
    _persist();
    return _result(true, "Your seal has awakened. The Broken Belfry awaits.");
}
