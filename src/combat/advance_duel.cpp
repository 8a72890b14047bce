/*
 * Converts the duel record to and from its JSON form; a missing `seconds` keeps the struct's own
 * default of 45.
 */
#include "combat/advance_duel.h"

Dict to_json(const AdvanceDuel &d) {
    return Dict{{"cid", d.cid}, {"step", d.step}, {"seconds", d.seconds}, {"element", d.element}};
}

AdvanceDuel advance_duel_from(const Dict &d) {
    AdvanceDuel a;
    a.cid = json::text(d, "cid");
    a.step = json::whole(d, "step");
    a.seconds = json::num(d, "seconds", a.seconds);
    a.element = json::text(d, "element");
    return a;
}
