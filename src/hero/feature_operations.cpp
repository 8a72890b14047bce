// Feature operations of the game state.

#include "base/format.h"
#include "cloud/game_analytics.h"
#include "cloud/social_rules.h"
#include "combat/classic_skill_runtime.h"
#include "combat/combat_state.h"
#include "combat/ice_binding_plan.h"
#include "combat/supplemental_skill_runtime.h"
#include "equipment/equipment_collection.h"
#include "equipment/regional_essence.h"
#include "equipment/soul_weapons.h"
#include "game/content_db.h"
#include "game/game_economy.h"
#include "game/game_state.h"
#include "game/player_profile.h"
#include "game/social_word_content.h"
#include "save/game_saver.h"
#include "shop/proposed_economy.h"
#include "shop/quest_summon.h"
#include "shop/summon_milestones.h"

#include <algorithm>
#include <optional>

// Nodes marked `auto_grant` are given their first rank once they are available, in content order;
// one whose gate is still closed waits for a later victory.
void GameEconomy::auto_grant_nodes() {
    // Each grant goes into tree_ranks at once, and node_available reads that record again for the
    // next node. A grant can therefore open a later node in the same pass, while a node listed
    // before its prerequisite waits for the next call. The normal point gate applies too: level 1
    // gives 0 points, so a node costing 1 is first granted at level 2.
    if (game().state().empty() || !game().data())
        return;
    for (const auto &entry : game().data()->nodes) {
        if (!entry.value().is_object() || !json::flag(entry.value().get_object(), "auto_grant"))
            continue;
        if (json::flag(node_available(entry.key()), "ok"))
            json::rec_mut(game().state(), "tree_ranks")[entry.key()] = 1;
    }
}

Dict GameEconomy::exchange_essence(std::string_view target, int64_t amount, int64_t expected_revision) {
    return game().part<RegionalEssence>().exchange(game(), target, amount, expected_revision);
}

Dict GameEconomy::essence_snapshot(std::string_view region_id) const {
    // An empty region id means the region of the stage the hero is fighting on. Without loaded
    // content it stays empty and is handed on like that.
    std::string region(region_id);
    if (region.empty() && game().data()) {
        // The clamp runs on 64 bits before the value is narrowed to int, so a stage of 0 or less
        // reads as stage 1 and a huge one cannot wrap.
        const StageRecord stage =
            game().data()->stage(int(std::clamp<int64_t>(game().combat().stage, 1, 1'000'000)));
        region = json::text(*stage, "region_id");
    }
    return game().part<RegionalEssence>().snapshot(game().state(), region);
}

// Equipment collection.

List GameEconomy::equipment_collection_rows(std::string_view category) {
    return game().part<EquipmentCollection>().rows(game().state().edit(), category);
}

Dict GameEconomy::equipment_collection_row(std::string_view id) {
    return game().part<EquipmentCollection>().row(game().state().edit(), id);
}

Dict GameEconomy::equip_collection_weapon(std::string_view id, int64_t expected_revision) {
    return game().part<EquipmentCollection>().equip_weapon(game(), id, expected_revision);
}

Dict GameEconomy::equip_collection_talisman(std::string_view id, int64_t expected_revision) {
    return game().part<EquipmentCollection>().equip_talisman(game(), id, expected_revision);
}

Dict GameEconomy::claim_first_collection_weapon(int64_t expected_revision) {
    return game().part<EquipmentCollection>().claim_first_weapon(game(), expected_revision);
}

Dict GameEconomy::combine_collection(std::string_view id, int64_t quantity, int64_t expected_revision) {
    return game().part<EquipmentCollection>().combine(game(), id, quantity, expected_revision);
}

Dict GameEconomy::enhance_collection(std::string_view id, int64_t expected_revision) {
    return game().part<EquipmentCollection>().enhance(game(), id, expected_revision);
}

// Equipment and relic draws.

Dict GameEconomy::summon_collection_weapons(int64_t count, int64_t expected_sequence) {
    // Weapons and talismans share one draw routine and one preview routine, and the last argument
    // picks the pool. Talismans go by "accessory" there, so the draw and its preview must pass the
    // same word.
    return game().part<ProposedEconomy>().draw_weapon(game(), count, expected_sequence, "weapon");
}

Dict GameEconomy::summon_collection_talismans(int64_t count, int64_t expected_sequence) {
    return game().part<ProposedEconomy>().draw_weapon(game(), count, expected_sequence, "accessory");
}

Dict GameEconomy::collection_summon_preview(int64_t count) {
    return game().part<ProposedEconomy>().weapon_preview(game(), count, "weapon");
}

Dict GameEconomy::talisman_summon_preview(int64_t count) {
    return game().part<ProposedEconomy>().weapon_preview(game(), count, "accessory");
}

bool GameEconomy::free_first_weapon_available() {
    return game().part<ProposedEconomy>().free_first_available(game().state().edit());
}

Dict GameEconomy::summon_free_first_weapon() {
    return game().part<ProposedEconomy>().draw_free_first(game());
}

Dict GameEconomy::summon_relics(int64_t count, int64_t expected_sequence, bool free) {
    return game().part<ProposedEconomy>().draw_relic(game(), count, expected_sequence, free);
}

Dict GameEconomy::relic_summon_preview(int64_t count) {
    return game().part<ProposedEconomy>().relic_preview(game(), count);
}

Dict GameEconomy::collection_milestone_preview(std::string_view category) {
    return summon_milestones::preview(game(), category);
}

Dict GameEconomy::claim_collection_milestone(std::string_view category, int64_t slot, int64_t sequence,
                                             int64_t revision) {
    return summon_milestones::claim(game(), category, slot, sequence, revision);
}

// The local profile.
namespace {
// The result is a view into the caller's text, so it must not outlive that text. Only spaces,
// tabs, line feeds and carriage returns are cut, and only at the ends; a text made of nothing else
// comes back empty.
std::string_view trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}
} // namespace

Dict GameEconomy::update_player_profile(std::string_view nickname, std::string_view avatar_id) {
    // Every refusal below is given before the state is touched, so a refused profile needs no
    // undoing.
    auto refuse = [](std::string_view message) {
        Dict r;
        r["ok"] = false;
        r["message"] = std::string(message);
        return r;
    };
    if (game().state().empty())
        return refuse("Create a character first.");
    // This check sees the nickname as typed; the word check and the stored name use the trimmed
    // copy.
    if (std::string error = player_profile::nickname_error(nickname); !error.empty())
        return refuse(error);
    const std::string name(trimmed(nickname));
    if (social_rules::name_has_profanity(name, social_word_content::words(game().data().get())))
        return refuse("Name not allowed");
    // The avatar id is matched exactly against the fixed list, so an unknown or empty id cannot
    // reach the saved profile.
    if (std::find(player_profile::AVATARS.begin(), player_profile::AVATARS.end(), avatar_id) ==
        player_profile::AVATARS.end())
        return refuse("Choose an available avatar.");
    game().saver().join_reward_save();
    // The whole state is copied before the first write, because a failed save puts all of it back,
    // not just the profile.
    Dict previous = game().state();
    // The edits are made on a local record and moved into the state in one assignment, so the
    // state never holds a half-filled profile.
    Dict profile = player_profile::normalize(game().state().if_contains("player_profile"),
                                             json::text(game().state(), "gender"));
    player_profile::ensure_id(profile);
    profile["nickname"] = name;
    profile["avatar_id"] = std::string(avatar_id);
    game().state()["player_profile"] = std::move(profile);
    Dict saved = game().save_game(false);
    // On a failed save the old state returns and the saver's own answer goes to the caller. The
    // changed signal is skipped, since nothing has changed for its listeners.
    if (!json::flag(saved, "ok")) {
        game().state() = std::move(previous);
        return saved;
    }
    game().changed().emit();
    Dict r;
    r["ok"] = true;
    r["message"] = "Profile saved locally. This name is not globally reserved.";
    return r;
}

// Soul weapons.

Dict GameEconomy::soul_weapon_preview(std::string_view id) {
    return game().part<SoulWeapons>().preview(game(), id);
}

Dict GameEconomy::soul_weapons_snapshot() {
    // This has to precede the reads: the snapshot's state and attack are both taken from the saved
    // state after the ensure call has had its turn on it.
    game().part<SoulWeapons>().ensure(game().state());
    Dict snapshot;
    snapshot["state"] = json::rec(game().state(), SoulWeapons::KEY);
    snapshot["recipes"] = game().part<SoulWeapons>().recipes();
    snapshot["attack"] = game().part<SoulWeapons>().attack_bonus(game().state());
    return snapshot;
}

Dict GameEconomy::craft_soul_weapon(std::string_view id, const Dict &proposal) {
    return game().part<SoulWeapons>().craft(game(), id, proposal);
}

Dict GameEconomy::equip_soul_weapon(std::string_view id) {
    return game().part<SoulWeapons>().equip(game(), id);
}

// Skill previews and quest rewards.

Dict GameEconomy::skill_effect_preview(std::string_view id) const {
    // Four ids belong to the classic runtime. Any other id, even an unknown one, is left to the
    // supplemental runtime to answer.
    const bool classic = id == "skill_22" || id == "skill_23" || id == "skill_24" || id == "skill_25";
    return classic ? classic_skill_runtime::rank_preview(game(), id)
                   : supplemental_skill_runtime::rank_preview(game(), id);
}

List GameEconomy::quest_reward_rows() {
    return game().part<QuestSummon>().rows(game().state());
}

Dict GameEconomy::claim_quest_reward(std::string_view id, int64_t expected_revision) {
    return game().part<QuestSummon>().claim(game(), id, expected_revision);
}

// The hero's body.

namespace {

// Anything but "female", an empty text included, gets "avatar_arel".
std::string_view default_avatar(std::string_view gender) {
    return gender == "female" ? "avatar_ira" : "avatar_arel";
}

} // namespace

Dict GameEconomy::set_gender(std::string_view id) {
    if (game().state().empty())
        return game().result(false, "Create a character first.");
    if (id != "female" && id != "male")
        return game().result(false, "Invalid selection.");
    const std::string current = json::text(game().state(), "gender");
    // Picking the present body succeeds without cost or save. The test stands before the wallet
    // check, so it also succeeds with no diamonds.
    if (id == current)
        return game().result(true, "");
    const int64_t cost = social_rules::GENDER_CHANGE_COST;
    const int64_t diamonds = json::whole(json::rec(game().state(), "wallets"), "diamond");
    // Holding exactly the cost is enough, and the balance written below can then reach 0 but not
    // fall under it.
    if (diamonds < cost)
        return game().result(false, "Not enough diamonds");

    // The snapshot must come before the first write, since the purchase touches the wallet,
    // profile, gender and identity together and a failed save has to undo them as one.
    Dict snapshot = game().path_transaction_snapshot();
    json::rec_mut(game().state(), "wallets")["diamond"] = diamonds - cost;
    // The avatar follows the body only while it is still the old body's default. A hero going from
    // male to female changes "avatar_arel" to "avatar_ira", while any other avatar stays. The
    // comparison needs the old gender, which is why it was copied into current.
    if (Value *profile = game().state().if_contains("player_profile"); profile && profile->is_object()) {
        Dict &p = profile->get_object();
        if (json::text(p, "avatar_id") == default_avatar(current))
            p["avatar_id"] = std::string(default_avatar(id));
    }
    // The gender is stored twice, at the top of the state and in character_identity. Both must be
    // written together or their readers would disagree.
    game().state()["gender"] = std::string(id);
    json::rec_mut(game().state(), "character_identity")["gender"] = std::string(id);
    // Recalculation can write to the saved state through its preparation steps, so it runs before
    // the save and those changes are stored with the purchase.
    recalculate();
    // Diamonds were spent: a change that could not be saved is not kept.
    Dict saved = game().save_game(true);
    if (!json::flag(saved, "ok")) {
        game().restore_path_snapshot(std::move(snapshot));
        game().saver().discard_failed_save_temp();
        return saved;
    }
    // The spend is reported only after the save succeeded, so a purchase that was rolled back is
    // not counted.
    game().analytics().spend("diamond", cost, "body_change");
    return game().result(true, id == "female" ? "Ira awakens." : "Arel awakens.");
}

// The retired class paths.

Dict GameEconomy::_class_eligibility(std::string_view id) const {
    // The checks run in a fixed order and the first that fails supplies the reason, so the player
    // sees one obstacle at a time.
    auto answer = [](bool available, std::string reason) {
        return Dict{{"available", available}, {"reason", std::move(reason)}};
    };
    // A row can only be found when content is loaded, so the code after this check uses data()
    // without testing it again.
    const Value *row = game().data() ? game().data()->classes.if_contains(id) : nullptr;
    if (!row || !row->is_object())
        return answer(false, "Mantle not found.");
    if (game().state().empty())
        return answer(false, "Create a character first.");
    const std::string current = json::text(game().state(), "class_id");
    if (id == current)
        return answer(false, "Your current path.");
    const Dict &cls = row->get_object();
    if (json::whole(cls, "tier") == 0)
        return answer(false, "Your starting family was chosen at awakening.");
    // A path opens only from its direct parent, so a tier cannot be skipped.
    if (json::text(cls, "parent_class_id") != current)
        return answer(false, "Continue from the preceding path in your chosen family.");
    const Dict &unlock = json::rec(cls, "unlock");
    const int64_t level_gate = json::whole(unlock, "level");
    const int64_t stage_gate = ContentDB::stage_number(json::text(unlock, "stage_id"));
    if (json::whole(game().state(), "level", 1) < level_gate ||
        json::whole(game().state(), "highest_stage") < stage_gate)
        return answer(false, fill("Requires level %d and stage %d.", {level_gate, stage_gate}));
    const std::string root = json::text(cls, "root_class_id");
    if (game().data()->root_id(current) != root)
        return answer(false, "Switch to this evolution's starting mantle first.");
    // Points are counted from the saved ranks: each rank is multiplied by its node's cost, and
    // only nodes of the family's root class count. Ranks of 2 and 1 at cost 1 give 3, which meets
    // the default threshold. Ranks whose node is no longer in the content are passed over.
    int64_t points = 0;
    for (const auto &entry : json::rec(game().state(), "tree_ranks")) {
        const Value *node = game().data()->nodes.if_contains(entry.key());
        if (!node || !node->is_object() || json::text(node->get_object(), "class_id") != root)
            continue;
        // Both factors are held between 0 and 1,000,000, so one product is at most 10^12 and fits
        // easily in 64 bits, and a negative rank cannot lower the sum.
        const int64_t rank = std::clamp<int64_t>(json::whole(entry.value()), 0, 1'000'000);
        points += rank * std::clamp<int64_t>(json::whole(node->get_object(), "point_cost_per_rank", 1), 0,
                                             1'000'000);
    }
    if (points < json::whole(unlock, "base_tree_points", 3))
        return answer(false, "Spend 3 points in the starting mantle tree.");
    return answer(true, "");
}

List GameEconomy::available_classes() {
    List rows;
    if (!game().data())
        return rows;
    for (const auto &entry : game().data()->classes) {
        if (!entry.value().is_object())
            continue;
        // The row is a copy, so adding the two answers leaves the shared content unchanged.
        Dict row = entry.value().get_object();
        const Dict eligibility = _class_eligibility(entry.key());
        row["available"] = eligibility.at("available");
        row["reason"] = eligibility.at("reason");
        rows.emplace_back(std::move(row));
    }
    return rows;
}

Dict GameEconomy::choose_class(std::string_view /*id*/) {
    // The refusal is the same for every id and leaves the state alone, even for a path that
    // available_classes lists as available.
    return game().result(false, "Profession paths have been retired.");
}

Dict GameEconomy::evolve(std::string_view /*id*/) {
    return game().result(false, "Profession paths have been retired.");
}

// The talent tree.

List GameEconomy::_active_nodes() const {
    return {};
}

int64_t GameEconomy::unspent_points() const {
    // The count comes from the level alone: level 10 gives 9 whatever tree_ranks holds. The floor
    // keeps a level below 1 from giving a negative number.
    return std::max<int64_t>(0, json::whole(game().state(), "level", 1) - 1);
}

Dict GameEconomy::node_available(std::string_view id) const {
    // Nothing is written here, so the check can be asked at any time. The first failing gate gives
    // the message, and auto_grant_nodes relies on the same "ok" flag.
    auto answer = [](bool ok, std::string message) {
        return Dict{{"ok", ok}, {"message", std::move(message)}};
    };
    const Value *row = game().data() ? game().data()->nodes.if_contains(id) : nullptr;
    if (!row || !row->is_object())
        return answer(false, "Talent not found.");
    const Dict &node = row->get_object();
    // This one node has a gate written in code instead of in its content row: it depends on the
    // recorded first clears. It must pass the ordinary gates below as well.
    if (id == "class_koz_node_7" &&
        !ice_binding_plan::region_earned(game().data()->stages, json::list(game().state(), "first_clears")))
        return answer(false, "Clear the first region's final boss to learn Frost Bind.");
    // The node's class has to be in the lineage of the hero's class, so talents of an earlier
    // class in that lineage remain open.
    const std::vector<std::string> lineage = game().data()->lineage(json::text(game().state(), "class_id"));
    if (std::find(lineage.begin(), lineage.end(), json::text(node, "class_id")) == lineage.end())
        return answer(false, "This talent belongs to another mantle path.");
    const Dict &ranks = json::rec(game().state(), "tree_ranks");
    // A node without rank_max has a single rank, so one grant completes it.
    if (json::whole(ranks, id) >= json::whole(node, "rank_max", 1))
        return answer(false, "This talent is complete.");
    const int64_t level = json::whole(node, "requires_level");
    if (json::whole(game().state(), "level", 1) < level)
        return answer(false, fill("Requires level %d.", {level}));
    // A node without a stage id has no stage gate; the level gate above is independent of it.
    if (const std::string stage_id = json::text(node, "requires_stage_id"); !stage_id.empty()) {
        const int64_t stage = ContentDB::stage_number(stage_id);
        if (json::whole(game().state(), "highest_stage") < stage)
            return answer(false, fill("Requires stage %d.", {stage}));
    }
    // Every listed prerequisite needs at least one rank. An entry that is not text refuses the
    // node instead of being skipped, so malformed content keeps a talent closed.
    for (const Value &need : json::list(node, "requires_node_ids"))
        if (!need.is_string() || json::whole(ranks, need.get_string()) <= 0)
            return answer(false, "Unlock the prerequisite talent first.");
    // The comparison covers the cost of one more rank, 1 if the row names none.
    if (unspent_points() < json::whole(node, "point_cost_per_rank", 1))
        return answer(false, "Gain a level to earn another talent point.");
    return answer(true, "");
}
