/*
 * Converts enemies to JSON records and back, along with the texts of their enums. Plain members go
 * through field tables that to_json and enemy_from share, so a field added to a table is both
 * written and read. Debuffs, the arena look, the trait list and the brand states are handled by
 * hand between the tables, and a change to one of those must be made in both functions. Optional
 * parts that are unset are left out or written as an empty record, and reading turns both back
 * into unset.
 */
#include "combat/enemy.h"

#include "combat/enum_texts.h"
#include "combat/record_fields.h"

#include <cmath>

namespace {

// These texts are what gets written for a kind. Reading goes through enemy_kind_from, which
// accepts more than this table lists.
constexpr EnumTexts<EnemyKind, 7> KINDS{{{EnemyKind::None, ""},
                                         {EnemyKind::Normal, "normal"},
                                         {EnemyKind::Fast, "fast"},
                                         {EnemyKind::Tank, "tank"},
                                         {EnemyKind::Ranged, "ranged"},
                                         {EnemyKind::Boss, "boss"},
                                         {EnemyKind::FieldChest, "field_chest"}}};
constexpr EnumTexts<EnemyAction, 3> ACTIONS{
    {{EnemyAction::Idle, "idle"}, {EnemyAction::Cast, "cast"}, {EnemyAction::Attack, "attack"}}};
// The text "boss" stands in the table of kinds as well. Each enum is looked up in its own table,
// so the two don't clash.
constexpr EnumTexts<TerminalKind, 5> TERMINAL_KINDS{{{TerminalKind::None, ""},
                                                     {TerminalKind::Leader, "leader"},
                                                     {TerminalKind::Miniboss, "miniboss"},
                                                     {TerminalKind::Boss, "boss"},
                                                     {TerminalKind::RegionBoss, "region_boss"}}};

// An unset debuff becomes an empty record instead of a missing member, and enemy_debuff_from reads
// that back as unset.
Dict debuff_record(const std::optional<EnemyDebuff> &debuff, bool counted) {
    Dict d;
    if (!debuff)
        return d;
    d["kind"] = debuff->kind;
    // The hit count is written only for the debuff of basic hits. A channel debuff is saved
    // without it, so a count set there doesn't survive a round trip.
    if (counted)
        d["every_hits"] = debuff->every_hits;
    d["dot_coefficient"] = debuff->dot_coefficient;
    d["duration"] = debuff->duration;
    return d;
}

using record_fields::field;

// The members of every spawned enemy, up to its debuffs.
constexpr RecordFields SPAWN_FIELDS{field("uid", &Enemy::uid),
                                    field("id", &Enemy::id),
                                    field("name", &Enemy::name),
                                    field("type", &Enemy::type),
                                    field("boss", &Enemy::boss),
                                    field("elite", &Enemy::elite),
                                    field("stage_guardian", &Enemy::stage_guardian),
                                    field("terminal", &Enemy::terminal),
                                    field("terminal_kind", &Enemy::terminal_kind),
                                    field("region_boss", &Enemy::region_boss),
                                    field("visual_id", &Enemy::visual_id),
                                    field("fallback_enemy_id", &Enemy::fallback_enemy_id),
                                    field("guard_time", &Enemy::guard_time),
                                    field("guard_reduction", &Enemy::guard_reduction),
                                    field("enrage_time", &Enemy::enrage_time),
                                    field("enrage_bonus", &Enemy::enrage_bonus),
                                    field("hp", &Enemy::hp),
                                    field("max_hp", &Enemy::max_hp),
                                    field("attack", &Enemy::attack),
                                    field("defense", &Enemy::defense),
                                    field("evasion", &Enemy::evasion),
                                    field("accuracy", &Enemy::accuracy),
                                    field("stage_miss", &Enemy::stage_miss),
                                    field("position", &Enemy::position),
                                    field("movement_policy", &Enemy::movement_policy),
                                    field("contact_frontage", &Enemy::contact_frontage),
                                    field("action", &Enemy::action),
                                    field("attack_timer", &Enemy::attack_timer),
                                    field("interval", &Enemy::interval),
                                    field("channel", &Enemy::channel),
                                    field("stagger", &Enemy::stagger),
                                    field("slow", &Enemy::slow),
                                    field("slow_time", &Enemy::slow_time),
                                    field("channel_seconds", &Enemy::channel_seconds)};
// Its burns and poisons, then the members present only on some enemies.
constexpr RecordFields STATUS_FIELDS{field("burn_time", &Enemy::burn_time),
                                     field("burn_stacks", &Enemy::burn_stacks),
                                     field("burn_dps", &Enemy::burn_dps),
                                     field("poison_time", &Enemy::poison_time),
                                     field("poison_stacks", &Enemy::poison_stacks),
                                     field("poison_dps", &Enemy::poison_dps),
                                     field("affinity_element", &Enemy::affinity_element),
                                     field("resistances", &Enemy::resistances),
                                     field("combat_role", &Enemy::combat_role),
                                     field("display_scale", &Enemy::display_scale),
                                     field("field_stage", &Enemy::field_stage),
                                     field("field_run", &Enemy::field_run),
                                     field("field_cycle", &Enemy::field_cycle),
                                     field("witness_opening_applied", &Enemy::witness_opening_applied),
                                     field("field_chest", &Enemy::field_chest),
                                     field("ledger", &Enemy::ledger),
                                     field("boss_id", &Enemy::boss_id),
                                     field("windup", &Enemy::windup),
                                     field("held_for_show", &Enemy::held_for_show),
                                     field("vuln_time", &Enemy::vuln_time),
                                     field("vuln_multiplier", &Enemy::vuln_multiplier),
                                     field("dodge_all", &Enemy::dodge_all),
                                     field("rift_shield", &Enemy::rift_shield),
                                     field("layers", &Enemy::layers),
                                     field("layers_max", &Enemy::layers_max),
                                     field("spirit_hp_cut_immune", &Enemy::spirit_hp_cut_immune),
                                     field("spirit_ai_delta", &Enemy::spirit_ai_delta),
                                     field("spirit_freeze_remaining", &Enemy::spirit_freeze_remaining),
                                     field("spirit_first_normal_seen", &Enemy::spirit_first_normal_seen),
                                     field("spirit_last_normal_uid", &Enemy::spirit_last_normal_uid),
                                     field("execute_immune", &Enemy::execute_immune),
                                     field("hp_ratio_immune", &Enemy::hp_ratio_immune),
                                     field("mirror_x", &Enemy::mirror_x)};
// After an arena rival's look: its next swing, and whether it is an add called in or a hunted boss.
constexpr RecordFields ADD_FIELDS{field("swing_combo", &Enemy::swing_combo),
                                  field("art_status", &Enemy::art_status),
                                  field("summoned", &Enemy::summoned), field("wanted", &Enemy::wanted)};
// A boss trait's counters after the skill actions it has seen.
constexpr RecordFields TRAIT_FIELDS{
    field("trait_regrown", &Enemy::trait_regrown), field("trait_stacks", &Enemy::trait_stacks),
    field("trait_base_attack", &Enemy::trait_base_attack),
    field("physical_reduction_bonus", &Enemy::physical_reduction_bonus), field("role", &Enemy::role)};

} // namespace

// The reverse of debuff_record. Only a fully empty record means no debuff; a record with any
// member at all yields one, even if its kind is missing.
std::optional<EnemyDebuff> enemy_debuff_from(const Dict &d) {
    if (d.empty())
        return std::nullopt;
    EnemyDebuff debuff;
    debuff.kind = json::text(d, "kind");
    debuff.dot_coefficient = json::num(d, "dot_coefficient");
    debuff.duration = json::num(d, "duration");
    debuff.every_hits = json::whole(d, "every_hits");
    return debuff;
}

std::string_view text_of(EnemyKind kind) {
    return enum_text(KINDS, kind);
}

EnemyKind enemy_kind_from(std::string_view text) {
    // Must come before the fallback at the end, which would otherwise turn an enemy without a kind
    // into a normal one.
    if (text.empty())
        return EnemyKind::None;
    // A second spelling that is accepted on reading only. Such an enemy is written back as
    // "ranged".
    if (text == "ranged_caster")
        return EnemyKind::Ranged;
    const EnemyKind kind = enum_value(KINDS, text);
    // A text the table doesn't know counts as a normal enemy, so "golem" gives Normal and never
    // None.
    return kind == EnemyKind::None ? EnemyKind::Normal : kind;
}

std::string_view text_of(EnemyAction action) {
    return enum_text(ACTIONS, action);
}
EnemyAction enemy_action_from(std::string_view text) {
    return enum_value(ACTIONS, text);
}
std::string_view text_of(TerminalKind kind) {
    return enum_text(TERMINAL_KINDS, kind);
}
TerminalKind terminal_kind_from(std::string_view text) {
    return enum_value(TERMINAL_KINDS, text);
}

// The members are added in the order of these calls. That is why the fields are split over several
// tables, with the members written by hand in between.
Dict to_json(const Enemy &e) {
    Dict d;
    SPAWN_FIELDS.write(d, e);
    // The flag tells whether the hit count is written: not for the channel debuff, but for the one
    // of basic hits below.
    d["channel_debuff"] = debuff_record(e.channel_debuff, false);
    d["basic_hit_count"] = e.basic_hit_count;
    d["basic_hit_debuff"] = debuff_record(e.basic_hit_debuff, true);
    STATUS_FIELDS.write(d, e);
    if (e.arena_look) {
        Dict look{{"gender", e.arena_look->gender}, {"weapon", e.arena_look->weapon}};
        // JSON has no way to write infinity or NaN, so such a value is left out. Reading then
        // gives 0.0 in its place.
        if (std::isfinite(e.arena_look->garb))
            look["garb"] = e.arena_look->garb;
        d["arena_look"] = std::move(look);
    }
    ADD_FIELDS.write(d, e);
    // The list is written only when it has entries. Their order is kept, and enemy_from appends
    // them in the same order.
    if (!e.trait_seen.empty()) {
        List seen;
        for (const std::string &uid : e.trait_seen)
            seen.emplace_back(uid);
        d["trait_seen"] = std::move(seen);
    }
    TRAIT_FIELDS.write(d, e);
    if (e.brand_bleed)
        d["brand_bleed"] = to_json(*e.brand_bleed);
    // Only the end time is stored, as a bare number. The presence of the member is what says that
    // the immunity exists.
    if (e.brand_daze_immune)
        d["brand_daze_immune"] = e.brand_daze_immune->until;
    return d;
}

// Starts from a default enemy and reads the parts in the order to_json writes them. Each part is
// found by its key, so the order of members in the record doesn't matter.
Enemy enemy_from(const Dict &d) {
    Enemy e;
    SPAWN_FIELDS.read(d, e);
    e.channel_debuff = enemy_debuff_from(json::rec(d, "channel_debuff"));
    e.basic_hit_count = json::whole(d, "basic_hit_count");
    e.basic_hit_debuff = enemy_debuff_from(json::rec(d, "basic_hit_debuff"));
    STATUS_FIELDS.read(d, e);
    // Anything but a record leaves the look unset, so the enemy is treated as having none.
    if (const Value *look = d.if_contains("arena_look"); look && look->is_object()) {
        const Dict &l = look->get_object();
        const Value *garb = l.if_contains("garb");
        // A missing garb and one that is no number both become 0.0, while the look itself is kept.
        e.arena_look =
            Enemy::ArenaLook{json::text(l, "gender"), garb ? json::number_of(*garb).value_or(0.0) : 0.0,
                             json::text(l, "weapon")};
    }
    ADD_FIELDS.read(d, e);
    // Entries that are not strings are skipped, and the remaining uids move up.
    for (const Value &uid : json::list(d, "trait_seen"))
        if (uid.is_string())
            e.trait_seen.emplace_back(uid.get_string());
    TRAIT_FIELDS.read(d, e);
    // A value of another type is ignored and leaves the bleed unset. The contents of the record
    // are read by brand_bleed_from.
    if (const Value *bleed = d.if_contains("brand_bleed"); bleed && bleed->is_object())
        e.brand_bleed = brand_bleed_from(bleed->get_object());
    // Tests for the key and not for the number, so an immunity whose end time is 0 is still
    // restored as present.
    if (d.contains("brand_daze_immune"))
        e.brand_daze_immune = BrandDazeImmune{json::num(d, "brand_daze_immune")};
    return e;
}

// Writes one record per enemy in the order of the vector, so an index in the list is also the
// index of the enemy.
List to_json(const std::vector<Enemy> &enemies) {
    List list;
    for (const Enemy &e : enemies)
        list.emplace_back(to_json(e));
    return list;
}

// Entries that are no records are dropped without a placeholder, so the result can be shorter than
// the list. From a record, a number and a record come two enemies, the second at index 1 instead
// of 2.
std::vector<Enemy> enemies_from(const List &list) {
    std::vector<Enemy> out;
    for (const Value &v : list)
        if (v.is_object())
            out.push_back(enemy_from(v.get_object()));
    return out;
}
