#pragma once
// A fight record's plain members listed once, each with its key, so that its text form and its reading
// cannot drift apart: writing puts them in the list's order; reading, into a fresh record, takes each
// from its key, and a missing or mistyped value leaves that member's default; an optional member is
// written only when present. A member written or read some other way stays beside the list in the
// record's own functions. The combat records, the enemy, the battle snapshot and the boss attempt's
// event use it.

#include "base/json.h"
#include "combat/combat_state.h"
#include "combat/dungeon_run.h"
#include "combat/enemy.h"
#include "combat/point.h"
#include "combat/trial_record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace record_fields {

template <class Record, class Member> struct Field {
    std::string_view key;
    Member Record::*member;
};

template <class Record, class Member>
constexpr Field<Record, Member> field(std::string_view key, Member Record::*member) {
    return {key, member};
}

// One member's text form.
inline void put(Dict &d, std::string_view key, double v) {
    d[key] = v;
}
inline void put(Dict &d, std::string_view key, int64_t v) {
    d[key] = v;
}
inline void put(Dict &d, std::string_view key, bool v) {
    d[key] = v;
}
inline void put(Dict &d, std::string_view key, const std::string &v) {
    d[key] = v;
}
inline void put(Dict &d, std::string_view key, const Dict &v) {
    d[key] = v;
}
// The fight's enumerations by their texts; points and nested records by their own text forms.
template <class E>
requires std::is_enum_v<E>
void put(Dict &d, std::string_view key, E v) {
    d[key] = text_of(v);
}
template <class Nested>
requires std::is_class_v<Nested>
void put(Dict &d, std::string_view key, const Nested &v) {
    d[key] = to_json(v);
}

// One member read back.
inline void take(const Dict &d, std::string_view key, double &out) {
    out = json::num(d, key, out);
}
inline void take(const Dict &d, std::string_view key, int64_t &out) {
    out = json::whole(d, key, out);
}
inline void take(const Dict &d, std::string_view key, bool &out) {
    out = json::flag(d, key, out);
}
inline void take(const Dict &d, std::string_view key, std::string &out) {
    out = json::text(d, key, out);
}
inline void take(const Dict &d, std::string_view key, Dict &out) {
    out = json::rec(d, key);
}
inline void take(const Dict &d, std::string_view key, Point &out) {
    out = point_from(json::rec(d, key), out);
}
// The fight's enumerations by their texts, each through its own reader.
inline constexpr std::tuple ENUM_READERS{&phase_from,        &mode_from,         &hero_action_from,
                                         &enemy_kind_from,   &enemy_action_from, &element_from,
                                         &terminal_kind_from};
template <class E>
requires std::is_enum_v<E>
void take(const Dict &d, std::string_view key, E &out) {
    out = std::get<E (*)(std::string_view)>(ENUM_READERS)(json::text(d, key, text_of(out)));
}
inline void take(const Dict &d, std::string_view key, std::vector<Enemy> &out) {
    out = enemies_from(json::list(d, key));
}
inline void take(const Dict &d, std::string_view key, BossTelegraph &out) {
    out = boss_telegraph_from(json::rec(d, key));
}
inline void take(const Dict &d, std::string_view key, TrialRecord &out) {
    out = trial_record_from(json::rec(d, key));
}
inline void take(const Dict &d, std::string_view key, DungeonRun &out) {
    out = dungeon_run_from(json::rec(d, key));
}

// An optional member is written only when present and read only when its key is there.
template <class T> void put(Dict &d, std::string_view key, const std::optional<T> &v) {
    if (v)
        put(d, key, *v);
}
template <class T> void take(const Dict &d, std::string_view key, std::optional<T> &out) {
    if (!d.contains(key))
        return;
    T v{};
    take(d, key, v);
    out = std::move(v);
}

} // namespace record_fields

template <class Record, class... Members> class RecordFields {
public:
    constexpr explicit RecordFields(const record_fields::Field<Record, Members> &...fields)
        : fields_(fields...) {}

    void write(Dict &d, const Record &r) const {
        std::apply([&](const auto &...f) { (record_fields::put(d, f.key, r.*f.member), ...); }, fields_);
    }
    void read(const Dict &d, Record &r) const {
        std::apply([&](const auto &...f) { (record_fields::take(d, f.key, r.*f.member), ...); }, fields_);
    }

private:
    std::tuple<record_fields::Field<Record, Members>...> fields_;
};
