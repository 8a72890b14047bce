// The fight's payouts: the one feature that answers each of the fight's questions, and the features'
// steps at each moment of the fight, flattened from the feature list by their order keys. The order is part
// of the game: the steps draw from the shared generator and emit events, so moving one changes the
// fight.

#include "combat/fight_payouts.h"
#include "composition/feature_list.h"

namespace {

namespace payout_flat = feature_list::payouts;

constexpr FightPayouts FIGHT_PAYOUTS{
    .splinters = payout_flat::SPLINTERS.answer,
    .kill =
        {
            .companion_bonus = payout_flat::KILL_COMPANION_BONUS.answer,
            .before_drops = payout_flat::KILL_BEFORE_DROPS.hooks,
            .advert_multiplier = payout_flat::KILL_ADVERT_MULTIPLIER.answer,
            .star_gain = payout_flat::KILL_STAR_GAIN.answer,
            .earn_sigils = payout_flat::KILL_EARN_SIGILS.answer,
            .after_drops = payout_flat::KILL_AFTER_DROPS.hooks,
            .gold_bonus = payout_flat::KILL_GOLD_BONUS.answer,
            .after_xp = payout_flat::KILL_AFTER_XP.hooks,
        },
    .chest =
        {
            .skill_reward = payout_flat::CHEST_SKILL_REWARD.answer,
            .xp_bonus = payout_flat::CHEST_XP_BONUS.answer,
            .cycle_cleared = payout_flat::CHEST_CYCLE_CLEARED.hooks,
        },
    .boss =
        {
            .enemy_delta = payout_flat::BOSS_ENEMY_DELTA.answer,
            .dress_telegraph = payout_flat::BOSS_DRESS_TELEGRAPH.answer,
            .fight_start = payout_flat::BOSS_FIGHT_START.hooks,
        },
    .tick =
        {
            .clocks = payout_flat::TICK_CLOCKS.hooks,
            .count_quest = payout_flat::TICK_COUNT_QUEST.answer,
            .promotion_rank = payout_flat::TICK_PROMOTION_RANK.answer,
            .check_offers = payout_flat::TICK_CHECK_OFFERS.answer,
            .arena = payout_flat::TICK_ARENA.answer,
            .fighting = payout_flat::TICK_FIGHTING.hooks,
            .after_skills = payout_flat::TICK_AFTER_SKILLS.hooks,
            .before_removal = payout_flat::TICK_BEFORE_REMOVAL.hooks,
            .after_removal = payout_flat::TICK_AFTER_REMOVAL.hooks,
        },
};

} // namespace

const FightPayouts &shipped_fight_payouts() {
    return FIGHT_PAYOUTS;
}
