#pragma once
// The bound spirits' record of one fight: which swing last woke each support spirit, and how often they
// restored focus and by how much. It lives in the combat record, starts over with every new fight and is
// never saved; the record form is for the path transaction and keeps the names the events use.

#include "base/json.h"

#include <cstdint>
#include <map>
#include <string>

struct SpiritBattle {
    // The founding spirit's last contact.
    std::string last_action_uid;
    int64_t procs = 0;
    double mana_added = 0.0;
    // Spirit id to the uid of the swing that last woke it.
    std::map<std::string, std::string, std::less<>> contacts;

    bool operator==(const SpiritBattle &) const = default;
};

// {last_action_uid, procs, mana_added, contacts}.
Dict to_json(const SpiritBattle &b);
SpiritBattle spirit_battle_from(const Dict &d);
