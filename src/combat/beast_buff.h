#pragma once
// The partner beast's record of one fight: the trigger events counted towards its condition, the buff
// it granted while it runs, and the seconds since the hero last cast an active skill in the Rift. It
// lives in the combat record from the partner's first count or Rift step, starts over with every new
// fight and is never saved; the record form is for the path transaction.

#include "base/json.h"

#include <cstdint>
#include <optional>
#include <string>

struct BeastBuff {
    int64_t count = 0;
    // The buff's end on the beast clock; absent while no buff runs.
    std::optional<double> until;
    // The percent and effect ("attack" or "move_speed") of the last firing.
    double value = 0.0;
    std::string effect;
    double rift_idle = 0.0;

    bool running() const { return until.has_value(); }
    bool operator==(const BeastBuff &) const = default;
};

// {count, until (while it runs), value, effect, rift_idle}.
Dict to_json(const BeastBuff &b);
BeastBuff beast_buff_from(const Dict &d);
