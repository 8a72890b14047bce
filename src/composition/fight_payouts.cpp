// The fight's payouts: which feature answers each of the fight's questions, and the features' steps
// at each moment of the fight, in the order the fight runs them. The order is part of the game: the
// steps draw from the shared generator and emit events, so moving one changes the fight.

#include "combat/fight_payouts.h"
#include "beasts/beasts.h"
#include "companions/companion_options.h"
#include "companions/companions_v2.h"
#include "companions/familiars.h"
#include "companions/oath_inscriptions.h"
#include "equipment/engraving.h"
#include "equipment/equipment_collection.h"
#include "equipment/regional_essence.h"
#include "growth/promotion.h"
#include "mantles/constellation.h"
#include "mantles/seal_mantles.h"
#include "quests/guide_quests.h"
#include "quests/quest_board.h"
#include "relics/runes.h"
#include "rewards/playtime_gifts.h"
#include "shop/ad_items.h"
#include "shop/offers.h"
#include "shop/proposed_economy.h"
#include "shop/quest_summon.h"
#include "skills/skill_progression.h"
#include "spirits/bound_lanterns.h"
#include "trials/arena_duel.h"
#include "trials/dungeons.h"

namespace {

constexpr KillPayout PAYOUTS_BEFORE_KILL_DROPS[] = {
    familiars::KILL_PAYOUT,
};

constexpr KillPayout PAYOUTS_AFTER_KILL_DROPS[] = {
    runes::KILL_PAYOUT,         regional_essence::KILL_PAYOUT, engraving::KILL_PAYOUT,
    companions_v2::KILL_PAYOUT, guide_quests::KILL_PAYOUT,
};

constexpr KillPayout PAYOUTS_AFTER_KILL_XP[] = {
    proposed_economy::KILL_PAYOUT,
};

constexpr GameStep PAYOUTS_CYCLE_CLEARED[] = {
    seal_mantles::CYCLE_CLEARED,
    quest_summon::CYCLE_CLEARED,
    equipment_collection::CYCLE_CLEARED,
};

constexpr GameStep PAYOUTS_BOSS_START[] = {
    familiars::BOSS_START,
};

constexpr ClockStep PAYOUTS_CLOCKS[] = {
    playtime_gifts::CLOCK_STEP,
};

constexpr TickStep PAYOUTS_FIGHTING[] = {
    bound_lanterns::TICK_STEP,
};

constexpr TickStep PAYOUTS_AFTER_SKILLS[] = {
    familiars::TICK_STEP,
    beasts::TICK_STEP,
};

constexpr TickStep PAYOUTS_BEFORE_REMOVAL[] = {
    promotion::BEFORE_REMOVAL,
    dungeons::TICK_STEP,
    dungeons::BEFORE_REMOVAL,
};

constexpr TickStep PAYOUTS_AFTER_REMOVAL[] = {
    promotion::AFTER_REMOVAL,
    dungeons::AFTER_REMOVAL,
};

constexpr FightPayouts FIGHT_PAYOUTS{
    .splinters = equipment_collection::SPLINTERS,
    .kill =
        {
            .companion_bonus = companions_v2::bonus,
            .before_drops = PAYOUTS_BEFORE_KILL_DROPS,
            .advert_multiplier = ad_items::multiplier,
            .star_gain = constellation::gain,
            .earn_sigils = oath_inscriptions::earn,
            .after_drops = PAYOUTS_AFTER_KILL_DROPS,
            .gold_bonus = bound_lanterns::normal_gold_bonus,
            .after_xp = PAYOUTS_AFTER_KILL_XP,
        },
    .chest =
        {
            .skill_reward = skill_progression::earn_chest,
            .xp_bonus = bound_lanterns::chest_xp_bonus,
            .cycle_cleared = PAYOUTS_CYCLE_CLEARED,
        },
    .boss =
        {
            .enemy_delta = bound_lanterns::enemy_delta,
            .dress_telegraph = companion_options::dress_duel_cast,
            .fight_start = PAYOUTS_BOSS_START,
        },
    .tick =
        {
            .clocks = PAYOUTS_CLOCKS,
            .count_quest = quest_board::bump,
            .promotion_rank = promotion::rank_of,
            .check_offers = offers::check,
            .arena = arena_duel::tick,
            .fighting = PAYOUTS_FIGHTING,
            .after_skills = PAYOUTS_AFTER_SKILLS,
            .before_removal = PAYOUTS_BEFORE_REMOVAL,
            .after_removal = PAYOUTS_AFTER_REMOVAL,
        },
};

} // namespace

const FightPayouts &shipped_fight_payouts() {
    return FIGHT_PAYOUTS;
}
