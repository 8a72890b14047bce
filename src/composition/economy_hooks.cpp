// Who answers the economy's runtimes: each slot of the economy's hooks names the feature that fills it.

#include "equipment/economy_hooks.h"
#include "companions/companions_v2.h"
#include "companions/oath_inscriptions.h"
#include "mantles/constellation.h"
#include "quests/quest_board.h"
#include "relics/heros_legacy.h"
#include "relics/runes.h"
#include "relics/umbral_orb.h"

namespace {

constexpr EconomyHooks ECONOMY_HOOKS{
    .companion_bonus = companions_v2::bonus,
    .companion_totals = companions_v2::totals,
    .star_gain = constellation::gain,
    .relic_legacy_factor = heros_legacy::relic_atk_hp_factor,
    .relic_legacy_percent = heros_legacy::relic_result_percent,
    .blade_equipped = runes::follow_blade,
    .quest_count = quest_board::bump,
    .talisman_fragments = umbral_orb::grant_talisman_fragments,
    .offline_sigils = oath_inscriptions::grant,
};

} // namespace

const EconomyHooks &shipped_economy_hooks() {
    return ECONOMY_HOOKS;
}
