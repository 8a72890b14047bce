// Feature operations of the game state.

#include "cloud/social_rules.h"
#include "economy/equipment_collection.h"
#include "economy/proposed_economy.h"
#include "economy/regional_essence.h"
#include "economy/soul_weapons.h"
#include "economy/summon_milestones.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game/player_profile.h"

#include <algorithm>

// No talent node is active any more; granting waits for the talent rules.
void GameState::_auto_grant_nodes() {}

// The runtime receives the whole game object rather than only the saved record; both the amount
// and the expected revision go through unchecked here, so any refusal is the runtime's.
Dict GameState::exchange_essence(std::string_view target, int64_t amount, int64_t expected_revision) {
    return _essence_runtime->exchange(*this, target, amount, expected_revision);
}

// An explicit region is used as given. An empty one is replaced by the region of the stage the
// combat is on, which needs loaded content; without content the empty id is passed on.
Dict GameState::essence_snapshot(std::string_view region_id) const {
    std::string region(region_id);
    if (region.empty() && data) {
        // The stage is held to 1 through 1,000,000 before the cast, so a stage of 0 looks up stage
        // 1 and a huge 64-bit value cannot be cut off by the narrowing to int.
        const StageRecord stage = data->stage(int(std::clamp<int64_t>(combat.stage, 1, 1'000'000)));
        region = json::text(*stage, "region_id");
    }
    return _essence_runtime->snapshot(state, region);
}

// Equipment collection.

List GameState::equipment_collection_rows(std::string_view category) {
    return _equipment_collection->rows(state, category);
}

Dict GameState::equipment_collection_row(std::string_view id) {
    return _equipment_collection->row(state, id);
}

Dict GameState::equip_collection_weapon(std::string_view id, int64_t expected_revision) {
    return _equipment_collection->equip_weapon(*this, id, expected_revision);
}

Dict GameState::equip_collection_talisman(std::string_view id, int64_t expected_revision) {
    return _equipment_collection->equip_talisman(*this, id, expected_revision);
}

Dict GameState::claim_first_collection_weapon(int64_t expected_revision) {
    return _equipment_collection->claim_first_weapon(*this, expected_revision);
}

Dict GameState::combine_collection(std::string_view id, int64_t quantity, int64_t expected_revision) {
    return _equipment_collection->combine(*this, id, quantity, expected_revision);
}

Dict GameState::enhance_collection(std::string_view id, int64_t expected_revision) {
    return _equipment_collection->enhance(*this, id, expected_revision);
}

// Equipment and relic draws.

Dict GameState::summon_collection_weapons(int64_t count, int64_t expected_sequence) {
    // Weapons and talismans share one draw routine, told apart only by the category string. Each
    // preview below has to pass the same string as its draw, or it would describe the other
    // category.
    return proposed->draw_weapon(*this, count, expected_sequence, "weapon");
}

Dict GameState::summon_collection_talismans(int64_t count, int64_t expected_sequence) {
    return proposed->draw_weapon(*this, count, expected_sequence, "accessory");
}

Dict GameState::collection_summon_preview(int64_t count) {
    return proposed->weapon_preview(*this, count, "weapon");
}

Dict GameState::talisman_summon_preview(int64_t count) {
    return proposed->weapon_preview(*this, count, "accessory");
}

bool GameState::free_first_weapon_available() {
    return proposed->free_first_available(state);
}

Dict GameState::summon_free_first_weapon() {
    return proposed->draw_free_first(*this);
}

Dict GameState::summon_relics(int64_t count, int64_t expected_sequence, bool free) {
    return proposed->draw_relic(*this, count, expected_sequence, free);
}

Dict GameState::relic_summon_preview(int64_t count) {
    return proposed->relic_preview(*this, count);
}

Dict GameState::collection_milestone_preview(std::string_view category) {
    return summon_milestones::preview(*this, category);
}

Dict GameState::claim_collection_milestone(std::string_view category, int64_t slot, int64_t sequence,
                                           int64_t revision) {
    return summon_milestones::claim(*this, category, slot, sequence, revision);
}

// The local profile.
namespace {
// Returns a view into the caller's text without copying, so the result lives only as long as that
// text. Only space, tab, newline and carriage return count as blank; a text made of nothing else
// becomes empty.
std::string_view trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}
} // namespace

// Every check runs before the state is touched, so a refusal leaves nothing to undo. After that
// the change is made in memory, saved, and either announced or rolled back as a whole.
Dict GameState::update_player_profile(std::string_view nickname, std::string_view avatar_id) {
    auto refuse = [](std::string_view message) {
        Dict r;
        r["ok"] = false;
        r["message"] = std::string(message);
        return r;
    };
    if (state.empty())
        return refuse("Create a character first.");
    // The name rule sees the nickname exactly as typed, while the profanity check and the stored
    // profile use the trimmed copy.
    if (std::string error = player_profile::nickname_error(nickname); !error.empty())
        return refuse(error);
    const std::string name(trimmed(nickname));
    if (social_rules::name_has_profanity(name))
        return refuse("Name not allowed");
    // The avatar id must match an entry of the fixed list exactly, including case.
    if (std::find(player_profile::AVATARS.begin(), player_profile::AVATARS.end(), avatar_id) ==
        player_profile::AVATARS.end())
        return refuse("Choose an available avatar.");
    // This has to come before the copy below: whatever it changes in the state is then part of the
    // copy and survives a rollback.
    _join_reward_save();
    Dict previous = state;
    Dict profile =
        player_profile::normalize(state.if_contains("player_profile"), json::text(state, "gender"));
    player_profile::ensure_id(profile);
    profile["nickname"] = name;
    profile["avatar_id"] = std::string(avatar_id);
    state["player_profile"] = std::move(profile);
    Dict saved = save_game(false);
    // A failed save restores the complete earlier state and returns the save's own answer.
    // Listeners are not notified, since for them nothing changed.
    if (!json::flag(saved, "ok")) {
        state = std::move(previous);
        return saved;
    }
    changed.emit();
    Dict r;
    r["ok"] = true;
    r["message"] = "Profile saved locally. This name is not globally reserved.";
    return r;
}

// Soul weapons.

Dict GameState::soul_weapon_preview(std::string_view id) {
    return _soul_runtime->preview(*this, id);
}

Dict GameState::soul_weapons_snapshot() {
    // The soul weapon record is prepared first, because the three reads below draw on the same
    // state.
    _soul_runtime->ensure(state);
    Dict snapshot;
    snapshot["state"] = json::rec(state, SoulWeapons::KEY);
    snapshot["recipes"] = _soul_runtime->recipes();
    snapshot["attack"] = _soul_runtime->attack_bonus(state);
    return snapshot;
}

Dict GameState::craft_soul_weapon(std::string_view id, const Dict &proposal) {
    return _soul_runtime->craft(*this, id, proposal);
}

Dict GameState::equip_soul_weapon(std::string_view id) {
    return _soul_runtime->equip(*this, id);
}
