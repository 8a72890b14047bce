/*
 * Carries the catalogue skills' fight state into a record and back. The two directions must agree
 * on the keys, and a buff's stat travels as text through text_of and buff_stat_from. The stage and
 * mode last checked stay out of the record, so a state read back starts without them.
 */
#include "combat/catalogue_battle.h"

namespace {

template <class T> Dict numbers(const CatalogueBattle::ById<T> &by_id) {
    Dict d;
    for (const auto &[id, v] : by_id)
        d[id] = v;
    return d;
}

} // namespace

std::string_view text_of(BuffStat stat) {
    switch (stat) {
    case BuffStat::Attack:
        return "attack";
    case BuffStat::AttackSpeed:
        return "attack_speed";
    case BuffStat::MoveSpeed:
        return "move_speed";
    }
    // Reached only for a value outside the enumerators; it agrees with buff_stat_from, which reads
    // unknown texts as the attack.
    return "attack";
}

BuffStat buff_stat_from(std::string_view text) {
    if (text == "attack_speed")
        return BuffStat::AttackSpeed;
    if (text == "move_speed")
        return BuffStat::MoveSpeed;
    return BuffStat::Attack;
}

// Leaves out checked_stage and checked_mode, which only remember the last key check; a defaulted
// comparison would tell equal fights apart by them.
bool CatalogueBattle::operator==(const CatalogueBattle &o) const {
    return key == o.key && elapsed == o.elapsed && cd == o.cd && count == o.count && stacks == o.stacks &&
           buffs == o.buffs && record == o.record && evade == o.evade && dirty == o.dirty;
}

Dict to_json(const CatalogueBattle &b) {
    Dict d;
    d["key"] = b.key;
    d["elapsed"] = b.elapsed;
    d["cd"] = numbers(b.cd);
    d["count"] = numbers(b.count);
    d["stacks"] = numbers(b.stacks);
    List buffs;
    for (const CatalogueBuff &buff : b.buffs) {
        Dict entry;
        entry["id"] = buff.id;
        entry["stat"] = text_of(buff.stat);
        entry["percent"] = buff.percent;
        entry["time"] = buff.time;
        // Ordinary buffs are written without the key, so the reader has to cope with entries that
        // lack it.
        if (buff.brand)
            entry["brand"] = true;
        buffs.emplace_back(std::move(entry));
    }
    d["buffs"] = std::move(buffs);
    Dict record;
    for (const auto &[id, r] : b.record)
        record[id] = Dict{{"window", r.window}, {"stored", r.stored}};
    d["record"] = std::move(record);
    d["evade"] = b.evade;
    d["dirty"] = b.dirty;
    return d;
}

CatalogueBattle catalogue_battle_from(const Dict &d) {
    CatalogueBattle b;
    b.key = json::text(d, "key");
    b.elapsed = json::num(d, "elapsed");
    // A cooldown that does not read as a number gets no entry, while the counts and stacks below
    // keep one for each key.
    for (const auto &kv : json::rec(d, "cd"))
        if (auto v = json::number_of(kv.value()))
            b.cd[std::string(kv.key())] = *v;
    for (const auto &kv : json::rec(d, "count"))
        b.count[std::string(kv.key())] = json::whole(kv.value());
    for (const auto &kv : json::rec(d, "stacks"))
        b.stacks[std::string(kv.key())] = json::whole(kv.value());
    for (const Value &v : json::list(d, "buffs")) {
        const Dict *entry = v.if_object();
        if (!entry)
            continue;
        b.buffs.push_back(CatalogueBuff{json::text(*entry, "id"), buff_stat_from(json::text(*entry, "stat")),
                                        json::num(*entry, "percent"), json::num(*entry, "time"),
                                        json::flag(*entry, "brand")});
    }
    for (const auto &kv : json::rec(d, "record")) {
        const Dict *entry = kv.value().if_object();
        if (entry)
            b.record[std::string(kv.key())] =
                CatalogueRecording{json::num(*entry, "window"), json::num(*entry, "stored")};
    }
    b.evade = json::num(d, "evade");
    // A record without the flag reads as dirty, so the next publish recalculates the hero's stats.
    b.dirty = json::flag(d, "dirty", true);
    return b;
}
