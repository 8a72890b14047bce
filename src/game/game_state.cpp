/*
 * Builds a game state and gives it a character. The constructor settles the content database,
 * reads the construction tables from it, has the composition root make the parts, then seeds the
 * generator and idles the fight; the later steps reach the parts through pointers that `make`
 * sets, so this order matters. `new_game` checks the choice, settles running saves, swaps in
 * `starting_state` and then adds what needs a live game: feature sub-states, starter items, stats
 * and story. Its outcomes go back through `result`, which also tells the listeners.
 */
#include "game/game_state.h"

#include "game/construction_tables.h"
#include "game/content_db.h"
#include "game/features.h"
#include "game/game_economy.h"
#include "game/game_parts.h"
#include "game/player_profile.h"
#include "game/server_time.h"

#include <sodium.h>

#include <algorithm>
#include <cmath>

const std::vector<std::string> GameState::CASTABLE_ACTIVE_SKILLS = {
    "skill_22", "skill_23", "skill_24", "skill_25", "skill_20", "skill_21",          "skill_10",
    "skill_11", "skill_12", "skill_07", "skill_08", "skill_09", "skill_01",          "skill_02",
    "skill_03", "skill_04", "skill_05", "skill_06", "skill_19", "skill_morvane_arc",
};
// A subset of CASTABLE_ACTIVE_SKILLS in the same relative order: 13 of its 20 ids. The castable
// ones left out are skill_20, skill_21, skill_10, skill_03, skill_05, skill_06 and
// skill_morvane_arc.
const std::vector<std::string> GameState::TARGETED_ACTIVE_SKILLS = {
    "skill_22", "skill_23", "skill_24", "skill_25", "skill_11", "skill_12", "skill_07",
    "skill_08", "skill_09", "skill_01", "skill_02", "skill_04", "skill_19",
};

namespace {

uint64_t system_seed() {
    // libsodium answers 1 when it is already initialised, so every game state may call this again;
    // only a negative answer is a failure.
    if (sodium_init() < 0)
        return 0;
    uint64_t seed = 0;
    randombytes_buf(&seed, sizeof seed);
    return seed;
}

} // namespace

GameState::GameState(GameServices services, std::shared_ptr<const ContentDB> content)
    : data_(std::move(content)), services_(services) {
    // Content handed in wins, which is how a preview shares its game's database instead of reading
    // the tables again. With neither content nor a pack, `data_` stays null and the error below is
    // recorded.
    if (!data_ && services_.pack)
        data_ = std::make_shared<const ContentDB>(*services_.pack);
    // Only the making of the runtimes needs this table, so it is not kept; without content it goes
    // to `make` empty.
    Dict region_quests;
    if (data_) {
        using namespace construction_tables;
        _active_slot_progression = table(*data_, ACTIVE_SLOT_PROGRESSION_CONTENT, content_errors_);
        _normal_profiles = table(*data_, NORMAL_ATTACK_PROFILES_CONTENT, content_errors_);
        _encounter_flow = table(*data_, ENCOUNTER_FLOW_CONTENT, content_errors_);
        _field_rules = table(*data_, FIELD_CYCLE_CONTENT, content_errors_);
        region_quests = table(*data_, REGION_QUESTS_CONTENT, content_errors_);
    } else {
        content_errors_.push_back("Missing data: the packaged root");
    }
    const GamePartsKit &kit = shipped_game_parts();
    // The object is still under construction here: a virtual call made by a part now reaches
    // GameState's own version, not the override of a preview or trial.
    parts_.reset(kit.make(*this, region_quests));
    entropy_ = system_seed;
    rng().set_state(entropy_());
    _idle_combat();
}

// The parts, the last member, go first: the saver joins a save still running before the rest goes.
GameState::~GameState() = default;

// Works on a copy, so asking twice does not list the runtimes' problems twice.
std::vector<std::string> GameState::content_errors() const {
    std::vector<std::string> errors = content_errors_;
    shipped_game_parts().runtime_errors(*parts_, errors);
    return errors;
}

// `ok` and `message` are written after `extra` is copied and win over keys of the same name. A
// refusal with a message emits `event` alone, and a success with an empty message emits `changed`
// alone.
Dict GameState::result(bool ok, std::string_view message, const Dict &extra) {
    Dict record = extra;
    record["ok"] = ok;
    record["message"] = std::string(message);
    if (!message.empty())
        event().emit(std::string(message));
    if (ok)
        changed().emit();
    return record;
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
    // A new character is built in the current layout, so every shipped step is entered as already
    // applied. A new migration that adds a key therefore needs that key given to new characters
    // too, here or in a new-character step.
    List ledger;
    for (const SaveMigrationStep &step : shipped_features().migrations)
        ledger.emplace_back(step.id);
    s["migrations_applied"] = std::move(ledger);
    return s;
}

Dict GameState::new_game(std::string_view gender, std::string_view class_id) {
    // Both refusals come before the first edit, so a bad choice leaves the current character as it
    // was. Without content no class is found and the choice is refused.
    const Value *cls = data() ? data()->classes.if_contains(class_id) : nullptr;
    if ((gender != "female" && gender != "male") || !cls || !cls->is_object())
        return result(false, "Invalid character selection.");
    if (json::whole(cls->get_object(), "tier", 0) != 0)
        return result(false, "Choose a starting mantle first.");
    // A reward save still running may roll back into the old state; settle it before replacing it.
    _join_reward_save();

    // Taken from the outgoing state before it is replaced, so the player's profile carries over to
    // the new character.
    Dict profile = player_profile::normalize(state().if_contains("player_profile"), gender);
    player_profile::ensure_id(profile);
    player_profile::ensure_name(profile);

    _uid = 0;
    wait_for_save();
    // The first save of the new character must not carry a generation below any file on disk.
    _catch_up_save_generation();

    const int64_t now = server_time::second(*this);
    Dict s = starting_state(gender, class_id);
    s["player_profile"] = std::move(profile);
    s["last_seen"] = now;
    // The generator is not seeded again: the new character goes on from where it stands, and this
    // replaces the "0" of `starting_state`.
    s["rng_state"] = rng().state_text();
    state() = std::move(s);

    const GamePartsKit &kit = shipped_game_parts();
    for (const LoadStep &step : kit.new_character)
        step.run(*this, state().edit());

    Dict weapon = economy().create_item("item_001", 1, "starter", true);
    Dict armor = economy().create_item("item_009", 1, "starter", true);
    // Taken only after both items are made: `create_item` may write to the state, and a reference
    // held across such a write could be left dangling.
    Dict &worn = state()["equipped"].get_object();
    worn["weapon"] = json::text(weapon, "uid");
    worn["armor"] = json::text(armor, "uid");
    state()["uid_counter"] = _uid;

    // Follows the wearing of the starter gear, so that the first stats count it.
    recalculate();
    _idle_combat();
    reconcile_story();
    for (const LoadStep &step : kit.new_character_after_story)
        step.run(*this, state().edit());

    // A failed first save is reported; the new character stays in memory and the next save writes it.
    _persist();
    return result(true, "Your seal has awakened. The Broken Belfry awaits.");
}
