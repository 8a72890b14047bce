// Who answers the offers rules: each slot of the offers' hooks names the feature that fills it.

#include "shop/offer_hooks.h"
#include "companions/oath_inscriptions.h"
#include "events/monthly_event.h"
#include "events/novice_diary.h"
#include "game/game_state.h"
#include "growth/content_unlocks.h"
#include "growth/promotion.h"
#include "growth/wyrmblood.h"
#include "growth/wyrmblood_awakening.h"
#include "mantles/seal_mantles.h"
#include "skills/skill_brands.h"
#include "spirits/spirit_summon.h"
#include "trials/dungeons.h"
#include "trials/vigil_font.h"

namespace {

std::string running_diary_tier(const GameState &game) {
    if (novice_diary::view(game.state()).empty() || novice_diary::finished(game))
        return "";
    return novice_diary::tier(game.state());
}

bool pay_equipment(GameState &game, std::string_view category, std::string_view item, int64_t amount) {
    if (amount <= 0 || novice_diary::equipment_type(game, category, item).empty())
        return false;
    novice_diary::_pay(game, category, amount, item);
    return true;
}

void event_melt(const ContentDB *db, int64_t &per, int64_t &amount) {
    const monthly_event::Leftover l = monthly_event::leftover(db);
    per = l.per;
    amount = l.amount;
}

bool credit_dungeon_currency(GameState &game, std::string_view type, double amount) {
    if (type == "lantern_oil")
        vigil_font::credit(game, amount);
    else if (type == "wyrm_cinder")
        wyrmblood_awakening::credit(game, amount);
    else if (type == "wyrmheart_ash")
        wyrmblood::credit(game, amount, dungeons::level_of(game.state(), "unslain_ember"));
    else
        return false;
    return true;
}

constexpr OfferHooks OFFER_HOOKS{
    .rank = promotion::rank_of,
    .gate_open = [](const GameState &game,
                    std::string_view gate) { return content_unlocks::open(game, gate); },
    .brand_open_count = skill_brands::open_count,
    .mantles_discovered = seal_mantles::discovered,
    .diary_tier = running_diary_tier,
    .diary_current_tier = novice_diary::tier,
    .diary_score = [](const GameState &game) { return novice_diary::score(game); },
    .event_purchasable = monthly_event::purchasable,
    .event_visible = monthly_event::visible,
    .event_period_key = monthly_event::period_key,
    .event_period_end = monthly_event::period_end,
    .event_pass_bought = monthly_event::on_pass_bought,
    .event_melt = event_melt,
    .event_currency_icon = monthly_event::currency_icon,
    .add_moon_wax = monthly_event::add_wax,
    // A full wallet takes nothing, so the row stays claimable.
    .add_oath_sigils = [](Dict &state,
                          int64_t amount) { return oath_inscriptions::credit(state, amount) > 0; },
    .add_mantles = seal_mantles::grant,
    .add_spirits = spirit_summon::pay,
    .add_equipment = pay_equipment,
    .credit_dungeon_currency = credit_dungeon_currency,
    .mantle_portrait = seal_mantles::portrait,
};

} // namespace

const OfferHooks &shipped_offer_hooks() {
    return OFFER_HOOKS;
}
