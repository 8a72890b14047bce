#pragma once
// The record of a running companion advancement duel in the combat record: whose duel it is, the grade
// it began at, its time limit and the element whose skills stay unready. Set when the duel starts
// (src/companions/companion_options_duel.cpp), read by the fight while the mode is "advance"; never
// saved. The record form is for the path transaction.

#include "base/json.h"

#include <cstdint>
#include <string>

struct AdvanceDuel {
    std::string cid;
    int64_t step = 0;
    double seconds = 45.0;
    // A catalogue element ("fire", "water", "earth", "wind"); "" locks no skill.
    std::string element;
    bool operator==(const AdvanceDuel &) const = default;
};

Dict to_json(const AdvanceDuel &d);
AdvanceDuel advance_duel_from(const Dict &d);
