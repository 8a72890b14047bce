#pragma once
// What the offers rules ask of the feature modules above the economy: the readers of the triggers,
// the monthly event's window and melt, and the credits of the rewards that belong to a feature. The
// feature that answers a slot names it in its own record (FeatureOffers), so the economy never names
// a feature.
//
// The record is constant: nothing in it changes after start-up, and several game states share it.

#include "base/json.h"
#include "game/features.h"

#include <cstdint>
#include <string>
#include <string_view>

class ContentDB;
class GameState;

struct OfferHooks {
    // Trigger readers: the promotion rank, a content gate, the skills ready for a brand, the seal
    // mantles discovered.
    int64_t (*rank)(const GameState &game);
    bool (*gate_open)(const GameState &game, std::string_view gate);
    int64_t (*brand_open_count)(const GameState &game);
    int64_t (*mantles_discovered)(const Dict &state);
    // The novice diary's running tier; "" before it starts and once it is finished.
    std::string (*diary_tier)(const GameState &game);
    // The diary's tier as its screens show it ("novice" before it starts) and its score.
    std::string (*diary_current_tier)(const Dict &state);
    int64_t (*diary_score)(const GameState &game);

    // The monthly event: on sale, visible, its window's start and end (0 and -1 without one).
    bool (*event_purchasable)(const GameState &game);
    bool (*event_visible)(const GameState &game);
    int64_t (*event_period_key)(const GameState &game);
    int64_t (*event_period_end)(const GameState &game);
    // The event pass was delivered.
    void (*event_pass_bought)(GameState &game);
    // Moon Wax melting outside the event: `amount` diamonds for every `per` wax; and its picture
    // ("" without one).
    void (*event_melt)(const ContentDB *db, int64_t &per, int64_t &amount);
    std::string (*event_currency_icon)(const ContentDB *db);
    // Credits that answer whether they paid.
    bool (*add_moon_wax)(Dict &state, int64_t amount);
    bool (*add_oath_sigils)(Dict &state, int64_t amount);
    bool (*add_mantles)(GameState &game, std::string_view id, int64_t amount);
    bool (*add_spirits)(GameState &game, std::string_view id, int64_t grade, int64_t amount);
    // Weapons and talismans, paid by the diary's payer (the type at the item's position in its
    // category); false when the category has no types.
    bool (*add_equipment)(GameState &game, std::string_view category, std::string_view item, int64_t amount);
    // The dungeon currencies a feature keeps ("lantern_oil", "wyrm_cinder", "wyrmheart_ash"), credited
    // inside the caller's transaction; false for any other type.
    bool (*credit_dungeon_currency)(GameState &game, std::string_view type, double amount);
    // A mantle's portrait, "" when it has none.
    std::string (*mantle_portrait)(const GameState &game, std::string_view id);
};

// A feature's answers to the slots above.
struct FeatureOffers {
    Answer<decltype(OfferHooks::rank)> rank{};
    Answer<decltype(OfferHooks::gate_open)> gate_open{};
    Answer<decltype(OfferHooks::brand_open_count)> brand_open_count{};
    Answer<decltype(OfferHooks::mantles_discovered)> mantles_discovered{};
    Answer<decltype(OfferHooks::diary_tier)> diary_tier{};
    Answer<decltype(OfferHooks::diary_current_tier)> diary_current_tier{};
    Answer<decltype(OfferHooks::diary_score)> diary_score{};
    Answer<decltype(OfferHooks::event_purchasable)> event_purchasable{};
    Answer<decltype(OfferHooks::event_visible)> event_visible{};
    Answer<decltype(OfferHooks::event_period_key)> event_period_key{};
    Answer<decltype(OfferHooks::event_period_end)> event_period_end{};
    Answer<decltype(OfferHooks::event_pass_bought)> event_pass_bought{};
    Answer<decltype(OfferHooks::event_melt)> event_melt{};
    Answer<decltype(OfferHooks::event_currency_icon)> event_currency_icon{};
    Answer<decltype(OfferHooks::add_moon_wax)> add_moon_wax{};
    Answer<decltype(OfferHooks::add_oath_sigils)> add_oath_sigils{};
    Answer<decltype(OfferHooks::add_mantles)> add_mantles{};
    Answer<decltype(OfferHooks::add_spirits)> add_spirits{};
    Answer<decltype(OfferHooks::add_equipment)> add_equipment{};
    Answer<decltype(OfferHooks::credit_dungeon_currency)> credit_dungeon_currency{};
    Answer<decltype(OfferHooks::mantle_portrait)> mantle_portrait{};
};

// The game's offer hooks, flattened from the feature list at the composition root.
const OfferHooks &shipped_offer_hooks();
