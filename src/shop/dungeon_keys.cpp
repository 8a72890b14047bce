/*
 * Reads and changes the candle counts, which live in two places of the saved state: glow and
 * violet in the adventure record's stock, verdigris in a wallet. Every form of add ends in one
 * template, which takes the held number from count, works out the new one and writes it back to
 * the same place.
 */
#include "shop/dungeon_keys.h"

#include "base/validator_kit.h"
#include "game/game_state.h"

#include <algorithm>

namespace dungeon_keys {

namespace {
// A missing, fractional, negative or over-cap number counts as 0, so the next add starts from 0
// and overwrites it.
int64_t held_candles(const Dict &d, std::string_view key, int64_t cap) {
    const Value *v = d.if_contains(key);
    return validator_kit::whole_in(v, 0.0, double(cap)) ? json::whole(*v) : 0;
}
} // namespace

Dict empty_adventure() {
    return Dict{{"version", 1},      {"revision", 0},
                {"day", -1},         {"stock", Dict{{"glow", 0}, {"violet", 0}, {"verdigris", 0}}},
                {"login_day", -1},   {"glow_spent", 0},
                {"seq", 0},          {"active", Dict{}},
                {"pending", Dict{}}, {"story", List{}},
                {"claimed_run", 0}};
}

int64_t count(const Dict &state, std::string_view colour) {
    if (colour == "verdigris")
        return held_candles(json::rec(state, "wallets"), "grove_ticket", GameState::CURRENCY_CAP);
    if (colour != "glow" && colour != "violet")
        return 0;
    return held_candles(json::rec(json::rec(state, "adventure"), "stock"), colour, STOCK_CAP);
}

template <class State> bool add_candles_to(State &state, std::string_view colour, int64_t n) {
    if (colour != "glow" && colour != "violet" && colour != "verdigris")
        return false;
    if (n == 0)
        return true;
    const bool wallet = colour == "verdigris";
    const int64_t held = count(static_cast<const Dict &>(state), colour);
    // Clamping the step first keeps held + step from overflowing. With 999,990 held, adding 20
    // gives 1,000,000; spending 5 of 3 gives 0 and still answers true, so a caller that must not
    // overspend checks count first.
    const int64_t step = std::clamp<int64_t>(n, -GameState::CURRENCY_CAP, STOCK_CAP);
    const int64_t next =
        step > 0 ? std::max(held, std::min(held + step, STOCK_CAP)) : std::max<int64_t>(0, held + step);
    if (wallet) {
        json::rec_mut(state, "wallets")["grove_ticket"] = next;
        return true;
    }
    // The record has to exist before the nested write, and a value that is not a record is
    // replaced by the full empty form.
    const Dict &read = state;
    const Value *adventure = read.if_contains("adventure");
    if (!adventure || !adventure->is_object())
        state["adventure"] = empty_adventure();
    json::rec_mut(json::rec_mut(state, "adventure"), "stock")[colour] = next;
    return true;
}

bool add(Dict &state, std::string_view colour, int64_t n) {
    return add_candles_to(state, colour, n);
}

bool add(SavedState &state, std::string_view colour, int64_t n) {
    return add_candles_to(state, colour, n);
}

bool add(GameState &game, std::string_view colour, int64_t n) {
    return add(game.state(), colour, n);
}

std::string icon(std::string_view colour) {
    for (const auto &[c, file] : ICONS)
        if (c == colour)
            return std::string(ICON_FOLDER) + std::string(file);
    return std::string(ICON_FOLDER) + std::string(ICONS[0].second);
}

} // namespace dungeon_keys
