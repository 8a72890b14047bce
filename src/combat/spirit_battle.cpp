#include "combat/spirit_battle.h"

Dict to_json(const SpiritBattle &b) {
    Dict contacts;
    for (const auto &[id, uid] : b.contacts)
        contacts[id] = uid;
    return Dict{{"last_action_uid", b.last_action_uid},
                {"procs", b.procs},
                {"mana_added", b.mana_added},
                {"contacts", std::move(contacts)}};
}

SpiritBattle spirit_battle_from(const Dict &d) {
    SpiritBattle b;
    b.last_action_uid = json::text(d, "last_action_uid");
    b.procs = json::whole(d, "procs");
    b.mana_added = json::num(d, "mana_added");
    for (const auto &kv : json::rec(d, "contacts"))
        if (kv.value().is_string())
            b.contacts[std::string(kv.key())] = std::string(kv.value().get_string());
    return b;
}
