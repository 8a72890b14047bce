// The game state's operations, each forwarded to the part whose rules they are: the fight, the
// economy, the saver, and the progression, story and tutorial modules, one section each.

#include "combat/enemy.h"
#include "combat/game_fight.h"
#include "game/content_db.h"
#include "game/game_economy.h"
#include "game/game_state.h"
#include "game/player_profile.h"
#include "growth/growth_points.h"
#include "growth/growth_runtime.h"
#include "growth/promotion.h"
#include "growth/wardens_garb.h"
#include "relics/runes.h"
#include "rewards/ash_hour.h"
#include "save/game_saver.h"
#include "skills/skill_progression.h"
#include "spirits/bound_lanterns.h"
#include "spirits/spirit_growth_rules.h"
#include "story/story_commits.h"
#include "trials/dungeons.h"
#include "tutorial/tutorial_operations.h"

// The game state's fight operations, each handed to the fight part, which holds their rules
// (src/combat/game_fight.h).

void GameState::_idle_combat() {
    // The fight operations go through fight_ with no test for null, so the fight part has to be in
    // place before the first of them is called.
    fight_->idle_combat();
}

// delta goes on as given, neither clamped nor scaled here, so a rule for a long or zero step
// belongs in the fight part.
void GameState::tick(double delta) {
    fight_->tick(delta);
}

// Nothing comes back, so a caller cannot learn from this call whether an enemy was placed.
void GameState::_spawn_enemy(std::string_view id, bool elite, double reserved_world_x) {
    fight_->spawn_enemy(id, elite, reserved_world_x);
}

void GameState::_next_wave() {
    fight_->next_wave();
}

double GameState::stage_boss_time_limit() {
    return fight_->stage_boss_time_limit();
}

bool GameState::first_cast_waits() {
    return fight_->first_cast_waits();
}

// number is not range-checked at this layer; a refusal can reach the caller only in the returned
// Dict.
Dict GameState::begin_stage(int64_t number) {
    return fight_->begin_stage(number);
}

Dict GameState::stop_combat() {
    return fight_->stop_combat();
}

Dict GameState::pause() {
    return fight_->pause();
}

Dict GameState::resume() {
    return fight_->resume();
}

bool GameState::hold_fight() {
    return fight_->hold_fight();
}

// was_paused comes from the caller, since the facade keeps no note of how the fight stood before
// it was held.
void GameState::release_fight(bool was_paused) {
    fight_->release_fight(was_paused);
}

bool GameState::is_in_combat() const {
    return fight_->is_in_combat();
}

double GameState::group_world_x(std::string_view id) {
    return fight_->group_world_x(id);
}

// The enemy is passed by reference and may be changed in place, unlike in ledger below, which
// takes it as const.
void GameState::place_ahead(Enemy &enemy) {
    fight_->place_ahead(enemy);
}

void GameState::ledger(std::string_view source, double amount, const Enemy &enemy) {
    fight_->ledger(source, amount, enemy);
}

Dict GameState::take_damage_ledger() {
    return fight_->take_damage_ledger();
}

// Hands on a reference, not a copy, so the figures may change under a caller that keeps it over
// later calls; copy the stats to hold them still. hero_stats() returns its own copy instead.
const HeroStats &GameState::_fight_stats() const {
    return fight_->fight_stats();
}

double GameState::mana_max() const {
    return fight_->mana_max();
}

// Called on the class and not through fight_, so it needs no fight part and takes accuracy,
// evasion, boss and stage from its arguments.
double GameState::stage_miss_chance(double accuracy, double evasion, bool boss, int64_t stage) {
    return GameFight::stage_miss_chance(accuracy, evasion, boss, stage);
}

// Static like the miss chance above: the caller supplies both numbers, and no fight instance is
// involved.
double GameState::dodge_chance(double knee, double dodge) {
    return GameFight::dodge_chance(knee, dodge);
}

Dict GameState::begin_stage_boss() {
    return fight_->begin_stage_boss();
}

bool GameState::boss_challenge_ready() const {
    return fight_->boss_challenge_ready();
}

bool GameState::boss_intro_active() const {
    return fight_->boss_intro_active();
}

bool GameState::skip_boss_intro() {
    return fight_->skip_boss_intro();
}

bool GameState::dash_boss_intro() {
    return fight_->dash_boss_intro();
}

double GameState::opening_damage_factor() const {
    return fight_->opening_damage_factor();
}

Dict GameState::field_cycle_snapshot() const {
    return fight_->field_cycle_snapshot();
}

// The list is returned by value, so one kept by a screen does not follow later changes and has to
// be asked for again.
std::vector<std::string> GameState::available_skills() const {
    return fight_->available_skills();
}

int64_t GameState::active_skill_capacity() const {
    return fight_->active_skill_capacity();
}

std::string GameState::active_slot_requirement(int64_t index) const {
    return fight_->active_slot_requirement(index);
}

Dict GameState::active_slot_early_quote(int64_t index) const {
    return fight_->active_slot_early_quote(index);
}

// Takes the slot's index and not the quote, so a price shown earlier from active_slot_early_quote
// is not passed back; what applies is worked out when this is called.
Dict GameState::open_active_slot_early(int64_t index) {
    return fight_->open_active_slot_early(index);
}

Dict GameState::set_skill_slot(int64_t index, std::string_view id) {
    return fight_->set_skill_slot(index, id);
}

// Clears by skill id, while set_skill_slot works by slot index, so a caller that knows just the
// slot must look up its skill first.
Dict GameState::clear_skill_slot(std::string_view id) {
    return fight_->clear_skill_slot(id);
}

void GameState::_sync_skills(bool fill_empty_slots) {
    fight_->sync_skills(fill_empty_slots);
}

bool GameState::skills_locked() const {
    return fight_->skills_locked();
}

std::string GameState::skill_name(std::string_view id) const {
    return fight_->skill_name(id);
}

bool GameState::is_passive_skill(std::string_view id) const {
    return fight_->is_passive_skill(id);
}

double GameState::skill_cost(std::string_view id) const {
    return fight_->skill_cost(id);
}

double GameState::skill_cooldown(std::string_view id) const {
    return fight_->skill_cooldown(id);
}

bool GameState::is_charge_skill(std::string_view id) const {
    return fight_->is_charge_skill(id);
}

int64_t GameState::skill_charge(std::string_view id) const {
    return fight_->skill_charge(id);
}

int64_t GameState::skill_required_strikes(std::string_view id) const {
    return fight_->skill_required_strikes(id);
}

bool GameState::skill_is_ready(std::string_view id) const {
    return fight_->skill_is_ready(id);
}

bool GameState::duel_skill_locked(std::string_view id) const {
    return fight_->duel_skill_locked(id);
}

Dict GameState::cast_skill(std::string_view id) {
    return fight_->cast_skill(id);
}

Dict GameState::skill_auto_policy(std::string_view id) const {
    return fight_->skill_auto_policy(id);
}

// enabled and priority travel together, so a caller that changes one must pass the other's present
// value as well; skill_auto_policy is there to read the policy.
Dict GameState::set_skill_auto(std::string_view id, bool enabled, int64_t priority) {
    return fight_->set_skill_auto(id, enabled, priority);
}

Dict GameState::set_auto_skills(bool enabled) {
    return fight_->set_auto_skills(enabled);
}

bool GameState::valid_skill_acquisition(const Value &value) const {
    return fight_->valid_skill_acquisition(value);
}

bool GameState::valid_skill_auto(const Value &policies) const {
    return fight_->valid_skill_auto(policies);
}

int64_t GameState::level_active_capacity(int64_t level) const {
    return fight_->level_active_capacity(level);
}

// The game state's economy operations: each forwards to the economy part (src/game/game_economy.h),
// whose bodies live with their rules. The stage finish and the foreground presence stay operations of
// the game state, so the trial states that replace them are still called through the object.

void GameState::_finish_stage(bool success, std::string_view reason, std::string_view failure_cause) {
    economy().finish_stage(success, reason, failure_cause);
}

// The time is the caller's, as no clock is read at this layer; now has to be on the same clock as
// earlier calls for the two to compare.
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

// The economy part's pointer is handed on untested, so a caller checks it for null before using
// it, and anything written through it changes the item itself and not a copy.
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

// Const, where equip is not: a screen can show the outcome of a change without holding a game it
// may alter.
Dict GameState::preview_equip_stats(std::string_view uid) const {
    return economy().preview_equip_stats(uid);
}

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

double GameState::train_cost(std::string_view stat) const {
    return economy().train_cost(stat);
}

// stats_only is passed on as it is; the work that the flag leaves out is decided in the economy
// part.
void GameState::recalculate(bool stats_only) {
    economy().recalculate(stats_only);
}

// Returns a copy, so the caller's figures stay as they are when the hero changes afterwards.
HeroStats GameState::hero_stats() {
    return economy().hero_stats();
}

Dict GameState::stage_reward_plan(int64_t number) const {
    return economy().stage_reward_plan(number);
}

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

// The expected revision is not compared here, so this layer turns nothing down as out of date: the
// number goes on to the economy part, and the caller reads the outcome from the returned Dict.
Dict GameState::equip_collection_weapon(std::string_view id, int64_t expected_revision) {
    return economy().equip_collection_weapon(id, expected_revision);
}

Dict GameState::equip_collection_talisman(std::string_view id, int64_t expected_revision) {
    return economy().equip_collection_talisman(id, expected_revision);
}

Dict GameState::claim_first_collection_weapon(int64_t expected_revision) {
    return economy().claim_first_collection_weapon(expected_revision);
}

// quantity and expected_revision are both int64_t and stand side by side, so the compiler cannot
// notice a call that swaps them.
Dict GameState::combine_collection(std::string_view id, int64_t quantity, int64_t expected_revision) {
    return economy().combine_collection(id, quantity, expected_revision);
}

Dict GameState::enhance_collection(std::string_view id, int64_t expected_revision) {
    return economy().enhance_collection(id, expected_revision);
}

// Summons take an expected sequence where equipping and enhancing take an expected revision. Both
// are plain int64_t, so passing one for the other compiles.
Dict GameState::summon_collection_weapons(int64_t count, int64_t expected_sequence) {
    return economy().summon_collection_weapons(count, expected_sequence);
}

Dict GameState::summon_collection_talismans(int64_t count, int64_t expected_sequence) {
    return economy().summon_collection_talismans(count, expected_sequence);
}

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

Dict GameState::summon_relics(int64_t count, int64_t expected_sequence, bool free) {
    return economy().summon_relics(count, expected_sequence, free);
}

Dict GameState::relic_summon_preview(int64_t count) {
    return economy().relic_summon_preview(count);
}

Dict GameState::collection_milestone_preview(std::string_view category) {
    return economy().collection_milestone_preview(category);
}

Dict GameState::claim_collection_milestone(std::string_view category, int64_t slot, int64_t sequence,
                                           int64_t revision) {
    // The slot, the sequence and the revision are three integers in a row, handed on in the order
    // of the declaration; a reordering has to be made in both parts at once.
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

// The proposal is taken by const reference, so the caller's Dict is left unchanged and can be
// shown again after a refusal.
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

Dict GameState::node_available(std::string_view id) const {
    return economy().node_available(id);
}

Dict GameState::offline_rates() const {
    return economy().offline_rates();
}

// The rates are an argument and are not looked up here, so a caller can pass those it took from
// offline_rates() earlier and get loot worked out from the same set it showed.
Dict GameState::offline_loot(int64_t minutes, const Dict &rates) const {
    return economy().offline_loot(minutes, rates);
}

// Takes the moment from the caller, so the time away can be worked out for a chosen now without
// touching the system clock here.
Dict GameState::prepare_offline(int64_t now) {
    return economy().prepare_offline(now);
}

Dict GameState::grant_offline_hours(int64_t hours) {
    return economy().grant_offline_hours(hours);
}

Dict GameState::claim_offline(int64_t bonus_percent) {
    return economy().claim_offline(bonus_percent);
}

// The game state's saving and loading, handed to its saver: the operations a derived game state
// replaces, the commit of a path transaction, and the saver's steps that the game state's own files
// take where they cannot name the saver.

Dict GameState::save_game(bool update_clock) {
    // update_clock is the caller's choice: set_worn_garb below passes false, as changing a garb is
    // no reason to move the saved clock.
    return saver_->save_game(update_clock);
}

Dict GameState::load_game(bool calculate_offline, int64_t now) {
    return saver_->load_game(calculate_offline, now);
}

bool GameState::commit_path_transaction(Dict previous) {
    // previous is taken by value and moved on, so it is copied at most once, where the caller
    // passes a named Dict; a caller that is done with its snapshot can move it in and avoid that
    // copy too.
    return saver_->commit_path_transaction(std::move(previous));
}

void GameState::_join_reward_save() {
    saver_->join_reward_save();
}

void GameState::wait_for_save() {
    saver_->wait_for_save();
}

void GameState::_catch_up_save_generation() {
    saver_->catch_up_save_generation();
}

void GameState::_persist() {
    // Returns nothing, so a caller that has to act on the outcome needs _commit_save, which hands
    // back a bool.
    saver_->persist();
}

bool GameState::_commit_save(bool update_clock) {
    return saver_->commit_save(update_clock);
}

void GameState::_discard_failed_save_temp() {
    saver_->discard_failed_save_temp();
}

// The game state's progression, story and tutorial operations, each handed to the module whose rules
// it is; the screens and the rules call them on the game.

// The facade's spirit operations.

Dict GameState::claim_spirit(std::string_view id, int64_t expected_revision) {
    // The lanterns are a part object that the game holds and finds by its type; the game goes
    // along as an argument because the part's rules work on the game's state.
    return part<BoundLanterns>().claim_spirit(*this, id, expected_revision);
}

Dict GameState::grow_spirit(std::string_view uid, std::string_view axis, int64_t expected_revision,
                            const List &ingredients) {
    // The ingredients are passed by const reference, so the caller's list is not used up by the
    // call.
    return part<BoundLanterns>().grow(*this, uid, axis, expected_revision, ingredients);
}

Dict GameState::equip_spirit_copy(std::string_view id, int64_t grade, int64_t slot,
                                  int64_t expected_revision) {
    // A free function and not the BoundLanterns part: the rules for copies, merging and inventory
    // room take what they need from the game passed in.
    return spirit_growth_rules::equip_spirit_copy(*this, id, grade, slot, expected_revision);
}

Dict GameState::merge_spirit_copies(std::string_view id, int64_t grade, int64_t expected_revision) {
    return spirit_growth_rules::merge_spirit_copies(*this, id, grade, expected_revision);
}

Dict GameState::merge_all_spirit_copies(int64_t expected_revision) {
    return spirit_growth_rules::merge_all_spirit_copies(*this, expected_revision);
}

Dict GameState::expand_spirit_inventory(std::string_view currency, int64_t expected_revision) {
    return spirit_growth_rules::expand_spirit_inventory(*this, currency, expected_revision);
}

// The facade's rune operations.

Dict GameState::rune_socket(std::string_view weapon_id, int64_t index, std::string_view rune_id) {
    // The weapon is named by the caller, so this can be asked of one that is not equipped, unlike
    // the carving below.
    return runes::socket(*this, weapon_id, index, rune_id);
}

Dict GameState::rune_carve_word(std::string_view word_id) {
    // The caller does not choose the weapon: the equipped one is looked up at the moment of the
    // call, so a change of weapon between showing the screen and carving moves the word to the new
    // weapon.
    return runes::carve_word(*this, runes::equipped_weapon(*this), word_id);
}

Dict GameState::rune_temper(std::string_view rune_id) {
    return runes::temper(*this, rune_id);
}

Dict GameState::rune_combine(std::string_view rune_id) {
    return runes::combine(*this, rune_id);
}

Dict GameState::rune_summon(int64_t count, std::string_view funding) {
    return runes::summon(*this, count, funding);
}

Dict GameState::rune_shatter(std::string_view rune_id, int64_t count) {
    return runes::shatter(*this, rune_id, count);
}

Dict GameState::rune_transmute(std::string_view rune_id, std::string_view target_id) {
    return runes::transmute(*this, rune_id, target_id);
}

Dict GameState::rune_reforge() {
    return runes::reforge(*this);
}

Dict GameState::rune_resonate(std::string_view word_id) {
    return runes::resonate(*this, word_id);
}

// The facade's skill operations.

Dict GameState::skill_upgrade_quote(std::string_view id) {
    return skill_progression::quote(*this, id);
}

Dict GameState::upgrade_skill(std::string_view id) {
    // Takes the id alone, so a quote shown earlier is not handed back; skill_progression works
    // from the game as it stands now.
    return skill_progression::upgrade(*this, id);
}

Dict GameState::skill_summon_quote(int64_t count) {
    return skill_progression::summon_quote(*this, count);
}

Dict GameState::summon_skill_cards(int64_t count, int64_t revision) {
    // Unlike the upgrade above, a summon carries the caller's revision, passed on uncompared for
    // the module to judge.
    return skill_progression::summon(*this, count, revision);
}

// The facade's growth point operations.

Dict GameState::growth_points_spend(std::string_view stat, int64_t count) {
    return growth_points::spend(*this, stat, count);
}

Dict GameState::growth_points_reset() {
    return growth_points::reset(*this);
}

Dict GameState::growth_points_summary() {
    return growth_points::summary_of(*this);
}

// The forge's one-rank training, from the facade.

Dict GameState::train(std::string_view stat) {
    // The quote for a single rank is taken and spent in one step, so its price cannot go stale
    // between the two. It goes to buy untested, so a quote that refuses has to be turned down
    // there.
    return growth_runtime::buy(*this, growth_runtime::quote(*this, stat, 1));
}

// The facade's promotion operations.

Dict GameState::promotion_info() {
    return promotion::next_info(*this);
}

Dict GameState::promote() {
    // Starts the promotion's trial and returns; this layer sets no rank itself.
    return promotion::start_trial(*this);
}

// The drill ledger window enters the yard through the game at the deepest depth.
Dict GameState::dungeon_enter(std::string_view id, int64_t mult, bool exp_drill, std::string_view reward) {
    // The last argument is fixed at 0, so a caller that wants to choose it calls dungeons::enter
    // directly.
    return dungeons::enter(*this, id, mult, exp_drill, reward, 0);
}

// The event multiplier the field's rewards take.

double GameState::_event_mult() const {
    // Read afresh on each call and not cached here, so a reward takes the multiplier that holds
    // when it is paid.
    return ash_hour::event_mult(*this);
}

// Story (src/story/story_commits.cpp).

Dict GameState::reconcile_story(bool existing_character, bool loading) {
    // The story calls are static functions that take the game, so there is no story object here to
    // be made first.
    return StoryCommits::reconcile_story(*this, existing_character, loading);
}

Dict GameState::reserve_story_scene(std::string_view id, const Dict &action) {
    return StoryCommits::reserve_story_scene(*this, id, action);
}

Dict GameState::finish_story_scene(std::string_view id, std::string_view disposition) {
    return StoryCommits::finish_story_scene(*this, id, disposition);
}

Dict GameState::replay_story_scene(std::string_view id) {
    return StoryCommits::replay_story_scene(*this, id);
}

// Tutorials (src/tutorial/tutorial_operations.cpp).

Dict &GameState::tutorial_record() {
    // Returns a reference, so a caller's edits land in the record itself; this call saves nothing,
    // so a change meant to last still needs a save.
    return tutorial_operations::tutorial_record(*this);
}

void GameState::tutorial_gates_seen() {
    tutorial_operations::tutorial_gates_seen(*this);
}

bool GameState::save_tutorials() {
    // The bool has to be read: a caller that edited the record and ignores it cannot tell a failed
    // save from a good one.
    return tutorial_operations::save_tutorials(*this);
}

Dict GameState::set_tutorials_enabled(bool on) {
    return tutorial_operations::set_tutorials_enabled(*this, on);
}

// The facade's garb operation.

Dict GameState::set_worn_garb(int64_t rank) {
    // Comes first because the steps below read and write the state of an existing character; with
    // no character there is no profile to change.
    if (state().empty())
        return result(false, "Create a character first.");
    // Rank 0 means wearing no garb, so it skips the ownership test and can be chosen at any time;
    // any other number, a negative one too, must pass owns().
    if (rank != 0 && !wardens_garb::owns(*this, rank))
        return result(false, "Earn this garb with a promotion first.");
    // Must come before the copy below: whatever joining changes in the state is then part of
    // previous, and a failed save here does not undo it.
    saver().join_reward_save();
    // What the save writes besides the profile is put back too, as it was.
    Dict previous = state();
    // normalize returns a profile of its own, so the edits below stay out of the state until it is
    // stored. A state without a profile is passed on as a null pointer from if_contains, and not
    // read here.
    Dict profile =
        player_profile::normalize(state().if_contains("player_profile"), json::text(state(), "gender"));
    // Done before the profile is stored, so the identity and the garb are written by the same save
    // and rolled back together.
    player_profile::ensure_id(profile);
    // No garb is kept as a missing key and not as a zero: rank 3 stores worn_garb as 3, and a
    // later rank 0 removes the key.
    if (rank == 0)
        json::erase_stable(profile, "worn_garb");
    else
        profile["worn_garb"] = rank;
    // The profile is moved, so the local one must not be read after this; the state now holds the
    // new garb, though it is not saved yet.
    state()["player_profile"] = std::move(profile);
    // Calls the object's own save_game and not the saver, so a derived game state that replaces
    // saving is respected. False leaves the clock alone.
    Dict saved = save_game(false);
    if (!json::flag(saved, "ok")) {
        // Puts back the whole state and not just the profile. References into the state taken
        // before this point no longer hold.
        state() = std::move(previous);
        return saved;
    }
    // The cached garb is renewed after the save has succeeded, so a failure leaves the old garb in
    // both the state and the cache. It is read back through worn() and not set from rank, so it
    // follows the module's own reading of the state.
    _worn_garb = wardens_garb::worn(*this);
    return result(true, "");
}
