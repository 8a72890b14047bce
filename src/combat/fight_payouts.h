#pragma once
// What the fight pays into and asks of the feature modules: a counted field kill, a cleared field
// cycle, the boss fight and the tick's steps. The fight owns these records of plain function pointers
// and never includes a feature; each feature declares its records in its own header and places its
// steps in its feature record (`FeaturePayouts`), from which the composition root flattens the lists
// by their order keys. Most of them run in
// the tick, so nothing here allocates or holds a closure.
//
// The records are constant: nothing in them changes after start-up, and several game states share
// them.

#include "base/json.h"
#include "game/features.h"
#include "game/saved_state.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;
struct Enemy;
struct BossTelegraph;

// A feature's share of a counted field kill on the fight's `stage`. `lap` names its time for the
// performance sampler; "" leaves it to the lap after it.
struct KillPayout {
    void (*run)(GameState &game, int64_t stage);
    std::string_view lap;
};

// A feature's step of the live fight, `dt` seconds long.
struct TickStep {
    void (*run)(GameState &game, double dt);
};

// A feature's step on the saved state alone, run every tick whatever the fight does.
struct ClockStep {
    void (*run)(SavedState &state, double dt, double unix_now);
};

// A feature's answer to a moment of the fight (a cleared cycle, a boss fight's start).
struct GameStep {
    void (*run)(GameState &game);
};

// The Soul Splinters wallet, which the kills' first drop and every field chest pay into.
struct SplinterWallet {
    int64_t (*held)(const Dict &state);
    // Adds `amount` (the caller keeps within the room left) and answers the amount added.
    int64_t (*add)(GameState &game, int64_t amount);
};

struct KillPayouts {
    // A companion reward bonus by name (the Soul Splinters gain).
    double (*companion_bonus)(const GameState &game, std::string_view key);
    // Before the kill's two drop rolls.
    std::span<const KillPayout> before_drops;
    // The factors on a Soul Splinters drop: an advert item's multiplier and a star gain.
    double (*advert_multiplier)(const Dict &state, std::string_view id, double now);
    double (*star_gain)(const ContentDB *db, const Dict &state, std::string_view mode, std::string_view buff);
    // The Oath Sigils a won second roll earns.
    int64_t (*earn_sigils)(GameState &game, int64_t stage, std::string_view mode, double now);
    // After the drops, before the kill's gold.
    std::span<const KillPayout> after_drops;
    // Extra gold on top of the kill's share.
    double (*gold_bonus)(GameState &game, const Enemy &enemy, double base);
    // After the kill's experience, before its gold is reported.
    std::span<const KillPayout> after_xp;
};

struct ChestPayouts {
    // The chest's skill reward {leaves, card, card_count}.
    Dict (*skill_reward)(GameState &game);
    // Extra experience on top of the chest's.
    double (*xp_bonus)(GameState &game, double base);
    // After the cycle count moved on, before the cycle's progress is cleared.
    std::span<const GameStep> cycle_cleared;
};

struct BossPayouts {
    // The boss's share of the step's time.
    double (*enemy_delta)(const GameState &game, const Enemy &enemy, double dt);
    // Dresses a new telegraph (a companion duel's cast).
    void (*dress_telegraph)(GameState &game, BossTelegraph &telegraph);
    // When the boss fight proper begins, after the intro.
    std::span<const GameStep> fight_start;
};

struct TickPayouts {
    // Before the pause check, in every phase.
    std::span<const ClockStep> clocks;
    // The quest counters the whole seconds of play count into.
    void (*count_quest)(GameState &game, std::string_view name, int64_t amount);
    // What the offers look at again when it moves, and their check.
    int64_t (*promotion_rank)(const GameState &game);
    std::vector<std::string> (*check_offers)(GameState &game);
    // The step of an arena fight, which runs instead of the field's.
    void (*arena)(GameState &game, double dt);
    // In a live fight, before its clocks.
    std::span<const TickStep> fighting;
    // After the skills' step.
    std::span<const TickStep> after_skills;
    // Around the removal of the dead.
    std::span<const TickStep> before_removal;
    std::span<const TickStep> after_removal;
};

struct FightPayouts {
    SplinterWallet splinters;
    KillPayouts kill;
    ChestPayouts chest;
    BossPayouts boss;
    TickPayouts tick;
};

// A feature's steps in the lists above, each placed by its order key.
struct FeaturePayouts {
    std::span<const Placed<KillPayout>> kill_before_drops{};
    std::span<const Placed<KillPayout>> kill_after_drops{};
    std::span<const Placed<KillPayout>> kill_after_xp{};
    std::span<const Placed<GameStep>> chest_cycle_cleared{};
    std::span<const Placed<GameStep>> boss_fight_start{};
    std::span<const Placed<ClockStep>> tick_clocks{};
    std::span<const Placed<TickStep>> tick_fighting{};
    std::span<const Placed<TickStep>> tick_after_skills{};
    std::span<const Placed<TickStep>> tick_before_removal{};
    std::span<const Placed<TickStep>> tick_after_removal{};
    // The single questions, each answered by the one feature that names it.
    Answer<SplinterWallet> splinters{};
    Answer<decltype(KillPayouts::companion_bonus)> kill_companion_bonus{};
    Answer<decltype(KillPayouts::advert_multiplier)> kill_advert_multiplier{};
    Answer<decltype(KillPayouts::star_gain)> kill_star_gain{};
    Answer<decltype(KillPayouts::earn_sigils)> kill_earn_sigils{};
    Answer<decltype(KillPayouts::gold_bonus)> kill_gold_bonus{};
    Answer<decltype(ChestPayouts::skill_reward)> chest_skill_reward{};
    Answer<decltype(ChestPayouts::xp_bonus)> chest_xp_bonus{};
    Answer<decltype(BossPayouts::enemy_delta)> boss_enemy_delta{};
    Answer<decltype(BossPayouts::dress_telegraph)> boss_dress_telegraph{};
    Answer<decltype(TickPayouts::count_quest)> tick_count_quest{};
    Answer<decltype(TickPayouts::promotion_rank)> tick_promotion_rank{};
    Answer<decltype(TickPayouts::check_offers)> tick_check_offers{};
    Answer<decltype(TickPayouts::arena)> tick_arena{};
};

// The game's payouts, defined at the composition root.
const FightPayouts &shipped_fight_payouts();
