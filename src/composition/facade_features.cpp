// The game state's progression, story and tutorial operations, each handed to the module whose rules
// it is; the screens and the rules call them on the game.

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

// The facade's spirit operations.

Dict GameState::claim_spirit(std::string_view id, int64_t expected_revision) {
    // The lanterns are a part the game holds, while the copy operations below are free functions.
    // Both get the game itself as first argument, so they work on the state of the object that was
    // called.
    return part<BoundLanterns>().claim_spirit(*this, id, expected_revision);
}

// Uid and axis are both text, so swapping them compiles; the ingredients are read through a const
// reference.
Dict GameState::grow_spirit(std::string_view uid, std::string_view axis, int64_t expected_revision,
                            const List &ingredients) {
    return part<BoundLanterns>().grow(*this, uid, axis, expected_revision, ingredients);
}

// Grade, slot and revision are three int64_t in a row, told apart by position alone.
Dict GameState::equip_spirit_copy(std::string_view id, int64_t grade, int64_t slot,
                                  int64_t expected_revision) {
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
    return runes::socket(*this, weapon_id, index, rune_id);
}

Dict GameState::rune_carve_word(std::string_view word_id) {
    // The weapon is looked up at the moment of the call, so a word goes to whatever is equipped
    // then. rune_socket differs: its caller names the weapon.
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
    return skill_progression::upgrade(*this, id);
}

Dict GameState::skill_summon_quote(int64_t count) {
    return skill_progression::summon_quote(*this, count);
}

// The revision is handed on unchanged, so it should be the one that belonged to the quote the
// player saw.
Dict GameState::summon_skill_cards(int64_t count, int64_t revision) {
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
    // The quote for exactly one rank is made inside the purchase call, so the price is worked out
    // from the current state and a caller cannot pass in an old one.
    return growth_runtime::buy(*this, growth_runtime::quote(*this, stat, 1));
}

// The facade's promotion operations.

Dict GameState::promotion_info() {
    return promotion::next_info(*this);
}

Dict GameState::promote() {
    return promotion::start_trial(*this);
}

// The drill ledger window enters the yard through the game at the deepest depth.
Dict GameState::dungeon_enter(std::string_view id, int64_t mult, bool exp_drill, std::string_view reward) {
    // The closing 0 is the depth and is fixed here. A caller that needs another depth has to call
    // dungeons::enter itself.
    return dungeons::enter(*this, id, mult, exp_drill, reward, 0);
}

// The event multiplier the field's rewards take.

double GameState::_event_mult() const {
    return ash_hour::event_mult(*this);
}

// Story (src/story/story_commits.cpp).

Dict GameState::reconcile_story(bool existing_character, bool loading) {
    // Two bools stand side by side, so check their order at each new call: the existing character
    // first, then loading.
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
    return tutorial_operations::tutorial_record(*this);
}

void GameState::tutorial_gates_seen() {
    tutorial_operations::tutorial_gates_seen(*this);
}

// Reports with a bare bool and no message, so a caller that wants to tell the player about a
// failure must word it itself.
bool GameState::save_tutorials() {
    return tutorial_operations::save_tutorials(*this);
}

Dict GameState::set_tutorials_enabled(bool on) {
    return tutorial_operations::set_tutorials_enabled(*this, on);
}

// The facade's garb operation.

Dict GameState::set_worn_garb(int64_t rank) {
    // Comes first because everything below reads or writes the state, which is empty until a
    // character exists.
    if (state().empty())
        return result(false, "Create a character first.");
    // Rank 0 means wearing no garb, so it skips the ownership test. Any other value, negative ones
    // included, has to pass owns: with rank 3 the call goes on only if garb 3 is owned.
    if (rank != 0 && !wardens_garb::owns(*this, rank))
        return result(false, "Earn this garb with a promotion first.");
    // Has to stand before the copy below. A copy taken while a reward save is still open could
    // lack what that save settles, and a rollback would then bring the older state back.
    saver().join_reward_save();
    // What the save writes besides the profile is put back too, as it was.
    Dict previous = state();
    // Works on a separate profile, so the state stays untouched until the finished profile is
    // moved in. A save without a profile gives a null pointer here, which normalize receives
    // together with the gender.
    Dict profile =
        player_profile::normalize(state().if_contains("player_profile"), json::text(state(), "gender"));
    player_profile::ensure_id(profile);
    // No garb is stored as a missing key, not as 0: rank 0 removes worn_garb, rank 2 writes 2.
    if (rank == 0)
        json::erase_stable(profile, "worn_garb");
    else
        profile["worn_garb"] = rank;
    state()["player_profile"] = std::move(profile);
    Dict saved = save_game(false);
    // On failure the whole earlier state returns, not just the profile, and the save's own answer
    // goes to the caller with its reason. The cached garb was not changed yet, so it still agrees
    // with the restored state.
    if (!json::flag(saved, "ok")) {
        state() = std::move(previous);
        return saved;
    }
    // Refreshed after the save has succeeded, and read back from the state instead of copied from
    // rank, so the cache follows the same rule as any other reading of the worn garb.
    _worn_garb = wardens_garb::worn(*this);
    return result(true, "");
}
