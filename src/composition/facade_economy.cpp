// The game state's economy operations: each forwards to the economy part (src/game/game_economy.h),
// whose bodies live with their rules. The stage finish and the foreground presence stay operations of
// the game state, so the trial states that replace them are still called through the object.

#include "game/game_economy.h"
#include "game/game_state.h"

// The call goes straight to the economy part, so nothing is checked here. Both texts are views,
// not copies, and whoever calls must keep their strings alive until the call returns.
void GameState::_finish_stage(bool success, std::string_view reason, std::string_view failure_cause) {
    economy().finish_stage(success, reason, failure_cause);
}

// The caller supplies the time instead of this operation reading a clock, so a test or a replayed
// return can pick the moment. The bool comes back untouched.
bool GameState::record_foreground_presence(int64_t now) {
    return economy().record_foreground_presence(now);
}

Dict GameState::stage_equipment_drop_preview(int64_t number, bool equipment_buff_active) const {
    return economy().stage_equipment_drop_preview(number, equipment_buff_active);
}

Dict GameState::stage_drop_reference_metadata(int64_t number) const {
    return economy().stage_drop_reference_metadata(number);
}

Dict GameState::item_stats(const Dict &item) const {
    return economy().item_stats(item);
}

// Returns a pointer, not a copy: a write through it changes the entry itself, with no save or
// recalculation started here. Nothing here tests it for null, so that is left to the caller. Code
// that needs the item later should keep the uid and look it up again, because a held pointer does
// not follow a moved or removed entry.
Dict *GameState::inventory_item(std::string_view uid) {
    return economy().inventory_item(uid);
}

bool GameState::is_item_equipped(std::string_view uid) const {
    return economy().is_item_equipped(uid);
}

Dict GameState::forge() {
    return economy().forge();
}

Dict GameState::equip(std::string_view uid) {
    return economy().equip(uid);
}

Dict GameState::claim_overflow() {
    return economy().claim_overflow();
}

List GameState::legacy_equipment_catalogue() const {
    return economy().legacy_equipment_catalogue();
}

// Const, unlike equip, so a screen can ask for the comparison through a read-only game before the
// player commits.
Dict GameState::preview_equip_stats(std::string_view uid) const {
    return economy().preview_equip_stats(uid);
}

// One operation both locks and unlocks, with true or false passed on as given.
Dict GameState::set_locked(std::string_view uid, bool value) {
    return economy().set_locked(uid, value);
}

Dict GameState::salvage(std::string_view uid) {
    return economy().salvage(uid);
}

Dict GameState::salvage_common() {
    return economy().salvage_common();
}

Dict GameState::upgrade_cost(std::string_view uid) const {
    return economy().upgrade_cost(uid);
}

Dict GameState::upgrade(std::string_view uid) {
    return economy().upgrade(uid);
}

// The price asked for here comes from the economy part, while train builds its own quote through
// growth_runtime. A change to the training price has to hold on both paths, or the price shown and
// the price paid differ.
double GameState::train_cost(std::string_view stat) const {
    return economy().train_cost(stat);
}

void GameState::recalculate(bool stats_only) {
    economy().recalculate(stats_only);
}

// Returned by value, so the caller's copy stays as it was when the hero changes later;
// _fight_stats hands out a reference instead. It is also not const, so code holding a const game
// cannot call it.
HeroStats GameState::hero_stats() {
    return economy().hero_stats();
}

Dict GameState::stage_reward_plan(int64_t number) const {
    return economy().stage_reward_plan(number);
}

// Takes no stage number, so the reward to retry has to come from what the game already holds, not
// from the caller.
Dict GameState::retry_stage_reward() {
    return economy().retry_stage_reward();
}

Dict GameState::hero_snapshot() {
    return economy().hero_snapshot();
}

List GameState::equipment_collection_rows(std::string_view category) {
    return economy().equipment_collection_rows(category);
}

Dict GameState::equipment_collection_row(std::string_view id) {
    return economy().equipment_collection_row(id);
}

// The expected revision is passed on as the caller read it, neither compared nor raised here. Take
// it from the same view the player acted on; fetching a newer one just before the call would
// defeat the comparison.
Dict GameState::equip_collection_weapon(std::string_view id, int64_t expected_revision) {
    return economy().equip_collection_weapon(id, expected_revision);
}

Dict GameState::equip_collection_talisman(std::string_view id, int64_t expected_revision) {
    return economy().equip_collection_talisman(id, expected_revision);
}

Dict GameState::claim_first_collection_weapon(int64_t expected_revision) {
    return economy().claim_first_collection_weapon(expected_revision);
}

// Quantity and revision are both int64_t and stand side by side, so swapping them still compiles.
// With quantity 5 and revision 40 the call is (id, 5, 40).
Dict GameState::combine_collection(std::string_view id, int64_t quantity, int64_t expected_revision) {
    return economy().combine_collection(id, quantity, expected_revision);
}

Dict GameState::enhance_collection(std::string_view id, int64_t expected_revision) {
    return economy().enhance_collection(id, expected_revision);
}

Dict GameState::summon_collection_weapons(int64_t count, int64_t expected_sequence) {
    return economy().summon_collection_weapons(count, expected_sequence);
}

Dict GameState::summon_collection_talismans(int64_t count, int64_t expected_sequence) {
    return economy().summon_collection_talismans(count, expected_sequence);
}

// Not const although it is a preview, so it needs a game that may be changed.
Dict GameState::collection_summon_preview(int64_t count) {
    return economy().collection_summon_preview(count);
}

Dict GameState::talisman_summon_preview(int64_t count) {
    return economy().talisman_summon_preview(count);
}

bool GameState::free_first_weapon_available() {
    return economy().free_first_weapon_available();
}

Dict GameState::summon_free_first_weapon() {
    return economy().summon_free_first_weapon();
}

// The flag comes last, and a bool and an int64_t convert into each other silently, so an argument
// in the wrong place gives no compile error.
Dict GameState::summon_relics(int64_t count, int64_t expected_sequence, bool free) {
    return economy().summon_relics(count, expected_sequence, free);
}

Dict GameState::relic_summon_preview(int64_t count) {
    return economy().relic_summon_preview(count);
}

Dict GameState::collection_milestone_preview(std::string_view category) {
    return economy().collection_milestone_preview(category);
}

// Slot, sequence and revision share one type and are told apart by position alone. Keep this order
// when adding a caller: slot first, then the sequence, then the revision.
Dict GameState::claim_collection_milestone(std::string_view category, int64_t slot, int64_t sequence,
                                           int64_t revision) {
    return economy().claim_collection_milestone(category, slot, sequence, revision);
}

Dict GameState::exchange_essence(std::string_view target, int64_t amount, int64_t expected_revision) {
    return economy().exchange_essence(target, amount, expected_revision);
}

Dict GameState::essence_snapshot(std::string_view region_id) const {
    return economy().essence_snapshot(region_id);
}

Dict GameState::update_player_profile(std::string_view nickname, std::string_view avatar_id) {
    return economy().update_player_profile(nickname, avatar_id);
}

Dict GameState::soul_weapon_preview(std::string_view id) {
    return economy().soul_weapon_preview(id);
}

Dict GameState::soul_weapons_snapshot() {
    return economy().soul_weapons_snapshot();
}

// The proposal is taken by const reference and goes on as it is; nothing is filled in or corrected
// on the way.
Dict GameState::craft_soul_weapon(std::string_view id, const Dict &proposal) {
    return economy().craft_soul_weapon(id, proposal);
}

Dict GameState::equip_soul_weapon(std::string_view id) {
    return economy().equip_soul_weapon(id);
}

Dict GameState::skill_effect_preview(std::string_view id) const {
    return economy().skill_effect_preview(id);
}

List GameState::quest_reward_rows() {
    return economy().quest_reward_rows();
}

Dict GameState::claim_quest_reward(std::string_view id, int64_t expected_revision) {
    return economy().claim_quest_reward(id, expected_revision);
}

Dict GameState::set_gender(std::string_view id) {
    return economy().set_gender(id);
}

List GameState::available_classes() {
    return economy().available_classes();
}

Dict GameState::choose_class(std::string_view id) {
    return economy().choose_class(id);
}

Dict GameState::evolve(std::string_view id) {
    return economy().evolve(id);
}

int64_t GameState::unspent_points() const {
    return economy().unspent_points();
}

// Answers with a Dict, not a bool, so a caller has to read the verdict out of it.
Dict GameState::node_available(std::string_view id) const {
    return economy().node_available(id);
}

Dict GameState::offline_rates() const {
    return economy().offline_rates();
}

// Const and given its minutes and rates by the caller, so loot can be worked out for a stretch of
// time other than the one being claimed.
Dict GameState::offline_loot(int64_t minutes, const Dict &rates) const {
    return economy().offline_loot(minutes, rates);
}

Dict GameState::prepare_offline(int64_t now) {
    return economy().prepare_offline(now);
}

Dict GameState::grant_offline_hours(int64_t hours) {
    return economy().grant_offline_hours(hours);
}

// Takes just the bonus percent. The time away is not an argument, so it has to be settled in the
// game before the claim, as prepare_offline does with the time it is given.
Dict GameState::claim_offline(int64_t bonus_percent) {
    return economy().claim_offline(bonus_percent);
}
