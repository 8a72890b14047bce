#pragma once
// The tests' way into what the economy part keeps to itself: the rarity rolls, the light fingerprint,
// the retired class and talent answers, the legacy overflow type, the failed stage's snapshot and the
// foreground presence file. A test asserts through the operations wherever they say enough.

#include "game/game_economy.h"
#include "game/game_state.h"

#include <cstdint>
#include <string>
#include <string_view>

class EconomyProbe {
public:
    explicit EconomyProbe(GameState &game) : economy_(game.economy()) {}

    std::string weighted_rarity(const Dict &weights) { return economy_._weighted_rarity(weights); }
    std::string pity_rarity(const Dict &weights) { return economy_._pity_rarity(weights); }
    std::string overflow_collection_type(const Dict &item) const {
        return economy_._overflow_collection_type(item);
    }
    Dict attempt_snapshot(const Dict &terminal) const { return economy_._attempt_snapshot(terminal); }
    static Dict integer_hash_values(const Dict &values) { return GameEconomy::_integer_hash_values(values); }
    int64_t build_light_fingerprint() const { return economy_._build_light_fingerprint(); }
    Dict class_eligibility(std::string_view id) const { return economy_._class_eligibility(id); }
    List active_nodes() const { return economy_._active_nodes(); }
    int64_t foreground_presence_anchor() const { return economy_._foreground_presence_anchor(); }
    std::string presence_path() const { return economy_._presence_path(); }

private:
    GameEconomy &economy_;
};
