/*
 * Turns a running arena duel into a JSON record and rebuilds it from one. Optional values are
 * written only when set, so a missing key reads back as unset and not as 0. Reading reports no
 * failure: log entries that are not records are dropped, and other missing values fall back to
 * defaults. A new field has to be added to both directions, or it is lost on the way through the
 * record.
 */
#include "combat/arena_duel_run.h"

namespace {

Dict event_record(const ArenaEvent &e) {
    Dict d{{"t", e.t}, {"by", std::string(1, e.by)}, {"kind", e.kind}, {"dmg", e.dmg}, {"crit", e.crit}};
    // A health of 0 is written like any other; only an unset one leaves the key out.
    if (e.hp_a)
        d["hp_a"] = *e.hp_a;
    if (e.hp_d)
        d["hp_d"] = *e.hp_d;
    return d;
}

ArenaEvent event_from(const Dict &d) {
    ArenaEvent e;
    e.t = json::num(d, "t");
    // Every text but "d" counts as the player, so `by` ends up as one of the two letters.
    e.by = json::text(d, "by") == "d" ? 'd' : 'a';
    e.kind = json::text(d, "kind", "basic");
    e.dmg = json::num(d, "dmg");
    e.crit = json::flag(d, "crit");
    if (d.contains("hp_a"))
        e.hp_a = json::num(d, "hp_a");
    if (d.contains("hp_d"))
        e.hp_d = json::num(d, "hp_d");
    return e;
}

} // namespace

Dict to_json(const ArenaDuelRun &run) {
    List events;
    for (const ArenaEvent &e : run.events)
        events.emplace_back(event_record(e));
    Dict counts;
    for (const auto &[id, n] : run.back.skill_count)
        counts[id] = n;
    Dict back{{"hero_hp", run.back.hero_hp},
              {"focus", run.back.focus},
              {"skill_count", std::move(counts)},
              {"skill_cd", run.back.skill_cd}};
    if (run.back.field_clear_beat)
        back["field_clear_beat"] = *run.back.field_clear_beat;
    // `events` and `back` are moved into the record, so neither may be used after this.
    Dict d{{"hero_x0", run.hero_x0},
           {"t", run.t},
           {"i", run.i},
           {"events", std::move(events)},
           {"winner", run.winner},
           {"result", run.result},
           {"names", List{Value(run.names[0]), Value(run.names[1])}},
           {"hp", List{run.hp[0], run.hp[1]}},
           {"back", std::move(back)},
           {"done", run.done},
           {"beat", run.beat},
           {"seq", run.seq},
           {"skipped", run.skipped}};
    if (run.last_fx)
        d["last_fx"] = *run.last_fx;
    return d;
}

ArenaDuelRun arena_duel_run_from(const Dict &d) {
    ArenaDuelRun run;
    run.hero_x0 = json::num(d, "hero_x0");
    run.t = json::num(d, "t");
    run.i = json::whole(d, "i");
    // List order is kept because `i` is a position in it.
    for (const Value &e : json::list(d, "events"))
        if (e.is_object())
            run.events.push_back(event_from(e.get_object()));
    // Without a stored winner the rival has won, the same default as in the struct.
    run.winner = json::text(d, "winner", "d");
    run.result = json::rec(d, "result");
    const List &names = json::list(d, "names");
    const List &hp = json::list(d, "hp");
    // Names and health share the index of their side. A short list leaves the remaining side at
    // its default, an empty name or a health of 1, and a health that is not a number also becomes
    // 1.
    for (size_t side = 0; side < 2; ++side) {
        if (side < names.size() && names[side].is_string())
            run.names[side] = names[side].get_string();
        if (side < hp.size())
            run.hp[side] = json::number_of(hp[side]).value_or(1.0);
    }
    const Dict &back = json::rec(d, "back");
    run.back.hero_hp = json::num(back, "hero_hp");
    run.back.focus = json::num(back, "focus");
    for (const auto &[id, n] : json::rec(back, "skill_count"))
        run.back.skill_count[std::string(id)] = json::whole(n, 0);
    run.back.skill_cd = json::rec(back, "skill_cd");
    // Presence alone decides: a stored 0 means a pause was running, a missing key that there was
    // none.
    if (back.contains("field_clear_beat"))
        run.back.field_clear_beat = json::num(back, "field_clear_beat");
    run.done = json::flag(d, "done");
    run.beat = json::num(d, "beat");
    run.seq = json::whole(d, "seq");
    run.skipped = json::flag(d, "skipped");
    // An empty text stays distinct from no effect at all, so the key is tested before it is read.
    if (d.contains("last_fx"))
        run.last_fx = json::text(d, "last_fx");
    return run;
}
