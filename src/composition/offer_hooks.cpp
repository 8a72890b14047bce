// Who answers the offers rules: each slot of the offers' hooks is filled by the one feature whose
// record names it (composition/feature_list.h).

#include "shop/offer_hooks.h"
#include "composition/feature_list.h"

namespace {

namespace offer_answers = feature_list::offers;

// Built at compile time, so the table is ready before other code runs and no start-up order
// matters. Designated initialisers must follow the order in which OfferHooks declares its members,
// so a new slot goes in at its declared place. A slot left out here may compile without an error
// and would then hold just its default.
constexpr OfferHooks OFFER_HOOKS{
    .rank = offer_answers::RANK.answer,
    .gate_open = offer_answers::GATE_OPEN.answer,
    .brand_open_count = offer_answers::BRAND_OPEN_COUNT.answer,
    .mantles_discovered = offer_answers::MANTLES_DISCOVERED.answer,
    .diary_tier = offer_answers::DIARY_TIER.answer,
    .diary_current_tier = offer_answers::DIARY_CURRENT_TIER.answer,
    .diary_score = offer_answers::DIARY_SCORE.answer,
    .event_purchasable = offer_answers::EVENT_PURCHASABLE.answer,
    .event_visible = offer_answers::EVENT_VISIBLE.answer,
    .event_period_key = offer_answers::EVENT_PERIOD_KEY.answer,
    .event_period_end = offer_answers::EVENT_PERIOD_END.answer,
    .event_pass_bought = offer_answers::EVENT_PASS_BOUGHT.answer,
    .event_melt = offer_answers::EVENT_MELT.answer,
    .event_currency_icon = offer_answers::EVENT_CURRENCY_ICON.answer,
    .add_moon_wax = offer_answers::ADD_MOON_WAX.answer,
    .add_oath_sigils = offer_answers::ADD_OATH_SIGILS.answer,
    .add_mantles = offer_answers::ADD_MANTLES.answer,
    .add_spirits = offer_answers::ADD_SPIRITS.answer,
    .add_equipment = offer_answers::ADD_EQUIPMENT.answer,
    .credit_dungeon_currency = offer_answers::CREDIT_DUNGEON_CURRENCY.answer,
    .mantle_portrait = offer_answers::MANTLE_PORTRAIT.answer,
};

} // namespace

// Hands out a reference to the one constant table, which lives as long as the program, so callers
// may keep it.
const OfferHooks &shipped_offer_hooks() {
    return OFFER_HOOKS;
}
