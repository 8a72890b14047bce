/*
 * Converts the beast's fight record to JSON and back; a missing end, not a zero, marks that no
 * buff runs.
 */
#include "combat/beast_buff.h"

Dict to_json(const BeastBuff &b) {
    Dict d{{"count", b.count}, {"value", b.value}, {"effect", b.effect}, {"rift_idle", b.rift_idle}};
    if (b.until)
        d["until"] = *b.until;
    return d;
}

BeastBuff beast_buff_from(const Dict &d) {
    BeastBuff b;
    b.count = json::whole(d, "count");
    // Without a finite number `until` stays unset.
    if (const std::optional<double> until = json::finite_of(d, "until"))
        b.until = *until;
    b.value = json::num(d, "value");
    b.effect = json::text(d, "effect");
    b.rift_idle = json::num(d, "rift_idle");
    return b;
}
