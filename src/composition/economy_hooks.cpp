// Who answers the economy's runtimes: each slot of the economy's hooks is filled by the one feature
// whose record names it (composition/feature_list.h).

#include "equipment/economy_hooks.h"
#include "composition/feature_list.h"

namespace {

namespace economy_answers = feature_list::economy;

constexpr EconomyHooks ECONOMY_HOOKS{
    .companion_bonus = economy_answers::COMPANION_BONUS.answer,
    .companion_totals = economy_answers::COMPANION_TOTALS.answer,
    .star_gain = economy_answers::STAR_GAIN.answer,
    .relic_legacy_factor = economy_answers::RELIC_LEGACY_FACTOR.answer,
    .relic_legacy_percent = economy_answers::RELIC_LEGACY_PERCENT.answer,
    .blade_equipped = economy_answers::BLADE_EQUIPPED.answer,
    .quest_count = economy_answers::QUEST_COUNT.answer,
    .talisman_fragments = economy_answers::TALISMAN_FRAGMENTS.answer,
    .offline_sigils = economy_answers::OFFLINE_SIGILS.answer,
};

} // namespace

const EconomyHooks &shipped_economy_hooks() {
    return ECONOMY_HOOKS;
}
