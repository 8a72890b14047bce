/*
 * Turns a TrialRecord into its record form and back, with the enum tables giving both directions
 * their texts. An empty record and an empty Dict stand for each other. A promotion kind and a
 * chapter kind share the one "kind" key, told apart by the "chronicle_" prefix, so the writer and
 * the reader must change together.
 */
#include "combat/trial_record.h"

#include "combat/enum_texts.h"

namespace {

// An unknown text reads as the first entry.
constexpr EnumTexts<TrialKind, 3> TRIAL_KINDS{
    {{TrialKind::Duel, "duel"}, {TrialKind::Horde, "horde"}, {TrialKind::Effigy, "effigy"}}};
constexpr EnumTexts<ChapterKind, 4> CHAPTER_KINDS{{{ChapterKind::None, ""},
                                                   {ChapterKind::Boss, "boss"},
                                                   {ChapterKind::Kills, "kills"},
                                                   {ChapterKind::Horde, "horde"}}};

// Keeps an absent or non-numeric value apart from a stored 0, which the optional fields need:
// absent seconds mean the fight's default, not a limit of zero.
std::optional<double> trial_record_number(const Dict &d, std::string_view key) {
    const Value *v = d.if_contains(key);
    if (!v || !json::is_number(*v))
        return std::nullopt;
    return json::number_of(*v);
}

} // namespace

std::string_view text_of(TrialKind kind) {
    return enum_text(TRIAL_KINDS, kind);
}

TrialKind trial_kind_from(std::string_view text) {
    return enum_value(TRIAL_KINDS, text);
}

std::string_view text_of(ChapterKind kind) {
    return enum_text(CHAPTER_KINDS, kind);
}

ChapterKind chapter_kind_from(std::string_view text) {
    return enum_value(CHAPTER_KINDS, text);
}

Dict to_json(const TrialRecord &t) {
    if (t.empty())
        return Dict{};
    Dict d{{"rank", t.rank},
           {"name", t.name},
           {"boss_name", t.boss_name},
           {"kind", text_of(t.kind)},
           {"boss_id", t.boss_id},
           {"kills", t.kills},
           {"kill_goal", t.kill_goal},
           {"health", t.health},
           {"attack", t.attack},
           {"defense", t.defense},
           {"stats_stage", t.stats_stage},
           {"finale", t.finale}};
    // Optional fields are written only when set, so that they come back as unset rather than as 0.
    if (t.seconds)
        d["seconds"] = *t.seconds;
    List counted;
    for (const std::string &uid : t.counted)
        counted.push_back(Value(uid));
    d["counted"] = std::move(counted);
    if (t.add_health)
        d["add_health"] = *t.add_health;
    if (t.add_attack)
        d["add_attack"] = *t.add_attack;
    if (t.boss_spawned)
        d["boss_spawned"] = true;
    // A chapter overwrites the promotion kind set above: ChapterKind::Kills goes out as
    // "chronicle_kills", and on reading t.kind becomes Duel because the trial table doesn't know
    // that text.
    if (t.chapter != ChapterKind::None) {
        d["kind"] = "chronicle_" + std::string(text_of(t.chapter));
        d["unit_health"] = t.unit_health;
        d["unit_attack"] = t.unit_attack;
    }
    return d;
}

TrialRecord trial_record_from(const Dict &d) {
    TrialRecord t;
    t.rank = json::whole(d, "rank", 0);
    t.name = json::text(d, "name");
    t.boss_name = json::text(d, "boss_name");
    const std::string kind = json::text(d, "kind");
    t.kind = trial_kind_from(kind);
    // The prefix is 10 characters long, so "chronicle_boss" leaves "boss" for the chapter table.
    // Without the prefix the chapter stays None, which keeps a plain "horde" a promotion trial.
    if (kind.starts_with("chronicle_"))
        t.chapter = chapter_kind_from(std::string_view(kind).substr(10));
    t.seconds = trial_record_number(d, "seconds");
    t.boss_id = json::text(d, "boss_id");
    t.kills = json::whole(d, "kills", 0);
    t.kill_goal = json::whole(d, "kill_goal", 0);
    // Entries that aren't strings are skipped, and the set folds repeated uids into one.
    for (const Value &uid : json::list(d, "counted"))
        if (uid.is_string())
            t.counted.insert(std::string(uid.as_string()));
    t.health = json::num(d, "health", 0.0);
    t.attack = json::num(d, "attack", 0.0);
    t.defense = json::num(d, "defense", 0.0);
    t.stats_stage = json::whole(d, "stats_stage", 0);
    t.finale = json::flag(d, "finale");
    t.add_health = trial_record_number(d, "add_health");
    t.add_attack = trial_record_number(d, "add_attack");
    t.boss_spawned = json::flag(d, "boss_spawned");
    t.unit_health = json::num(d, "unit_health", 0.0);
    t.unit_attack = json::num(d, "unit_attack", 0.0);
    return t;
}
