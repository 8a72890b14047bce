/*
 * Writes the spirits' fight record out as a `Dict` and builds it again from one. Both functions
 * spell the same keys, so a key changed in one must change in the other. `encounter_parts` is
 * written by neither: a record read back has the default parts, with `known` false.
 */
#include "combat/spirit_battle.h"

#include <algorithm>

Dict to_json(const SpiritBattle &b) {
    Dict contacts;
    for (const auto &[id, uid] : b.contacts)
        contacts[id] = uid;
    // The token becomes the key of its plan and is not repeated inside it; reading takes it from
    // the key again.
    Dict pending;
    for (const auto &[token, plan] : b.hp_plans.pending)
        pending[token] = Dict{{"id", plan.id},
                              {"target_uid", plan.target_uid},
                              {"kind", plan.kind},
                              {"elapsed", plan.elapsed},
                              {"normal_uid", plan.normal_uid}};
    return Dict{{"last_action_uid", b.last_action_uid},
                {"procs", b.procs},
                {"mana_added", b.mana_added},
                {"contacts", std::move(contacts)},
                {"spirit_hp_plans", Dict{{"sequence", b.hp_plans.sequence}, {"pending", std::move(pending)}}},
                {"spirit_encounter", Dict{{"key", b.encounter.key},
                                          {"age", b.encounter.age},
                                          {"freeze_spent", b.encounter.freeze_spent}}}};
}

SpiritBattle spirit_battle_from(const Dict &d) {
    SpiritBattle b;
    b.last_action_uid = json::text(d, "last_action_uid");
    b.procs = json::whole(d, "procs");
    b.mana_added = json::num(d, "mana_added");
    // A uid that is not a string is left out, so its spirit reads as having no contact yet.
    for (const auto &kv : json::rec(d, "contacts"))
        if (kv.value().is_string())
            b.contacts[std::string(kv.key())] = std::string(kv.value().get_string());
    const Dict &plans = json::rec(d, "spirit_hp_plans");
    // A negative count is raised to 0: -3 reads as 0, while 7 stays 7.
    b.hp_plans.sequence = std::max<int64_t>(0, json::whole(plans, "sequence"));
    // An entry that is not an object is dropped rather than read as a blank plan.
    for (const auto &kv : json::rec(plans, "pending"))
        if (const Dict *p = kv.value().if_object())
            b.hp_plans.pending[std::string(kv.key())] =
                SpiritPlan{json::text(*p, "id"), json::text(*p, "target_uid"), json::text(*p, "kind"),
                           json::num(*p, "elapsed"), json::text(*p, "normal_uid")};
    const Dict &encounter = json::rec(d, "spirit_encounter");
    b.encounter.key = json::text(encounter, "key");
    b.encounter.age = json::num(encounter, "age");
    b.encounter.freeze_spent = json::flag(encounter, "freeze_spent");
    return b;
}
