// The game state's fight operations, each handed to the fight part, which holds their rules
// (src/combat/game_fight.h).

#include "combat/enemy.h"
#include "combat/game_fight.h"
#include "game/content_db.h"
#include "game/game_state.h"

// The operations here that go through fight_ use it without a null test, so the fight part has to
// exist before the first of them is called.
void GameState::_idle_combat() {
    fight_->idle_combat();
}

void GameState::tick(double delta) {
    fight_->tick(delta);
}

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

// The caller says whether the fight was paused before the hold; it is not worked out here. Passing
// a fixed value instead would lose the pause state the player had.
void GameState::release_fight(bool was_paused) {
    fight_->release_fight(was_paused);
}

bool GameState::is_in_combat() const {
    return fight_->is_in_combat();
}

double GameState::group_world_x(std::string_view id) {
    return fight_->group_world_x(id);
}

// The enemy is taken by a reference that may be changed, so its placing happens in the caller's
// own object. ledger takes it const and just reads it.
void GameState::place_ahead(Enemy &enemy) {
    fight_->place_ahead(enemy);
}

void GameState::ledger(std::string_view source, double amount, const Enemy &enemy) {
    fight_->ledger(source, amount, enemy);
}

Dict GameState::take_damage_ledger() {
    return fight_->take_damage_ledger();
}

// A reference to stats the fight part keeps, not a copy. Copy the values when they must outlast a
// later change to the stats.
const HeroStats &GameState::_fight_stats() const {
    return fight_->fight_stats();
}

double GameState::mana_max() const {
    return fight_->mana_max();
}

// Called on the class, not through fight_, so the result rests on the four arguments and not on
// the running fight. Accuracy and evasion are both doubles, and swapping them compiles but turns
// the odds around.
double GameState::stage_miss_chance(double accuracy, double evasion, bool boss, int64_t stage) {
    return GameFight::stage_miss_chance(accuracy, evasion, boss, stage);
}

// Also independent of the running fight; the knee comes before the dodge value.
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

// Returns its own strings, so the list stays valid after the slots or the learned skills change.
std::vector<std::string> GameState::available_skills() const {
    return fight_->available_skills();
}

// Takes no level, while level_active_capacity at the end of the file is given one and can
// therefore answer for a level the hero does not have.
int64_t GameState::active_skill_capacity() const {
    return fight_->active_skill_capacity();
}

std::string GameState::active_slot_requirement(int64_t index) const {
    return fight_->active_slot_requirement(index);
}

Dict GameState::active_slot_early_quote(int64_t index) const {
    return fight_->active_slot_early_quote(index);
}

// Takes the index alone, with no quote or revision, so the price cannot be fixed by an earlier
// active_slot_early_quote and has to be settled when the slot is opened.
Dict GameState::open_active_slot_early(int64_t index) {
    return fight_->open_active_slot_early(index);
}

Dict GameState::set_skill_slot(int64_t index, std::string_view id) {
    return fight_->set_skill_slot(index, id);
}

// Clears by skill id, while set_skill_slot works by slot index, so the caller need not know where
// the skill sits.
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

// The switch and the priority are given together, so a caller that changes one must pass the other
// along, for example as read from skill_auto_policy.
Dict GameState::set_skill_auto(std::string_view id, bool enabled, int64_t priority) {
    return fight_->set_skill_auto(id, enabled, priority);
}

Dict GameState::set_auto_skills(bool enabled) {
    return fight_->set_auto_skills(enabled);
}

// Takes a raw Value instead of a Dict, so data of any JSON kind can be judged before code relies
// on its shape.
bool GameState::valid_skill_acquisition(const Value &value) const {
    return fight_->valid_skill_acquisition(value);
}

bool GameState::valid_skill_auto(const Value &policies) const {
    return fight_->valid_skill_auto(policies);
}

int64_t GameState::level_active_capacity(int64_t level) const {
    return fight_->level_active_capacity(level);
}
