// The fight's payouts: which feature answers each of the fight's questions, and the features' steps
// at each moment of the fight, flattened from the feature list by their order keys. The order is part
// of the game: the steps draw from the shared generator and emit events, so moving one changes the
// fight.

#include "combat/fight_payouts.h"
#include "companions/companion_options.h"
#include "companions/companions_v2.h"
#include "companions/oath_inscriptions.h"
#include "composition/feature_list.h"
#include "equipment/equipment_collection.h"
#include "growth/promotion.h"
#include "mantles/constellation.h"
#include "quests/quest_board.h"
#include "shop/ad_items.h"
#include "shop/offers.h"
#include "skills/skill_progression.h"
#include "spirits/bound_lanterns.h"
#include "trials/arena_duel.h"

namespace {

namespace payout_flat = feature_list::payouts;

constexpr FightPayouts FIGHT_PAYOUTS{
    .splinters = equipment_collection::SPLINTERS,
    .kill =
        {
            .companion_bonus = companions_v2::bonus,
            .before_drops = payout_flat::KILL_BEFORE_DROPS.hooks,
            .advert_multiplier = ad_items::multiplier,
            .star_gain = constellation::gain,
            .earn_sigils = oath_inscriptions::earn,
            .after_drops = payout_flat::KILL_AFTER_DROPS.hooks,
            .gold_bonus = bound_lanterns::normal_gold_bonus,
            .after_xp = payout_flat::KILL_AFTER_XP.hooks,
        },
    .chest =
        {
            .skill_reward = skill_progression::earn_chest,
            .xp_bonus = bound_lanterns::chest_xp_bonus,
            .cycle_cleared = payout_flat::CHEST_CYCLE_CLEARED.hooks,
        },
    .boss =
        {
            .enemy_delta = bound_lanterns::enemy_delta,
            .dress_telegraph = companion_options::dress_duel_cast,
            .fight_start = payout_flat::BOSS_FIGHT_START.hooks,
        },
    .tick =
        {
            .clocks = payout_flat::TICK_CLOCKS.hooks,
            .count_quest = quest_board::bump,
            .promotion_rank = promotion::rank_of,
            .check_offers = offers::check,
            .arena = arena_duel::tick,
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
