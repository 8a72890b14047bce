#include "progression/companion_options.h"

#include "base/validator_kit.h"
#include "combat/encounter_end.h"
#include "game/content_cache.h"
#include "game/game_state.h"
#include "progression/witness_support.h"

#include <cmath>

void companion_options::apply(HeroStats & /*stats*/, const Dict & /*state*/) {}

// The duel's own rewards arrive with the companions; until then it only ends, "won" either way.
void companion_options::finish_duel(GameState &game, bool success) {
    encounter_end::finish(game, true, 2.0, encounter_end::Swing::Keep,
                          success ? encounter_end::Close::Complete : encounter_end::Close::Failed);
}

namespace companion_options {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace companion_options

// No companion duel has a companion to show yet: its telegraphs stay as the boss made them.
void companion_options::dress_duel_cast(GameState & /*game*/, BossTelegraph & /*telegraph*/) {}

namespace companion_options {

namespace {

constexpr int64_t STEPS = 49;

const Dict *options_record(const Dict &state) {
    const Value *v = state.if_contains(KEY);
    return v ? v->if_object() : nullptr;
}

// A whole number from a saved or packaged value within bounds, else none.
std::optional<int64_t> whole_within(const Value *v, int64_t low, int64_t high) {
    const std::optional<double> n = v ? json::number_of(*v) : std::nullopt;
    if (!n || !std::isfinite(*n) || *n != std::floor(*n) || *n < double(low) || *n > double(high))
        return std::nullopt;
    return int64_t(*n);
}

} // namespace

Member member(const Dict &state, std::string_view id) {
    Member m;
    const Dict *record = options_record(state);
    const Value *members = record ? record->if_contains("members") : nullptr;
    const Value *entry = members && members->is_object() ? members->get_object().if_contains(id) : nullptr;
    const Dict *d = entry ? entry->if_object() : nullptr;
    if (!d)
        return m;
    m.step = whole_within(d->if_contains("step"), 0, STEPS).value_or(0);
    const Value *look = d->if_contains("look");
    if (look && look->is_string())
        m.look = std::string(look->get_string());
    return m;
}

int64_t revision(const Dict &state) {
    const Dict *record = options_record(state);
    return record ? whole_within(record->if_contains("revision"), 0, INT64_MAX / 2).value_or(0) : 0;
}

std::vector<Costume> costumes(const Dict &party_doc, std::string_view id) {
    std::vector<Costume> out;
    for (const Value &m : json::list(party_doc, "members")) {
        const Dict *member = m.if_object();
        if (!member || json::text(*member, "id") != id)
            continue;
        if (const Value *rows = member->if_contains("costumes"); rows && rows->is_array()) {
            for (const Value &r : rows->get_array()) {
                const Dict *row = r.if_object();
                if (!row || json::text(*row, "actor").empty())
                    continue;
                Costume c;
                c.actor = json::text(*row, "actor");
                c.grade = whole_within(row->if_contains("grade"), 0, STEPS).value_or(0);
                c.name = json::text(*row, "name");
                c.ranks = whole_within(row->if_contains("ranks"), 0, INT64_MAX / 2);
                out.push_back(std::move(c));
            }
            return out;
        }
        const List &names = json::list(*member, "tier_names");
        const List &actors = json::list(*member, "actors");
        for (size_t i = 0; i < actors.size(); ++i) {
            if (!actors[i].is_string() || actors[i].get_string().empty())
                continue;
            Costume c;
            c.actor = std::string(actors[i].get_string());
            c.grade = int64_t(7 * i);
            c.name = i < names.size() && names[i].is_string() ? std::string(names[i].get_string()) : "";
            out.push_back(std::move(c));
        }
        return out;
    }
    return out;
}

std::vector<Costume> costumes(FileSystem &pack, std::string_view id) {
    return costumes(*content_cache::document(pack, PARTY_PATH), id);
}

int64_t rank_total(const Dict &state, std::string_view id) {
    const witness_support::Definition *def = witness_support::definition(id);
    int64_t total = 0;
    if (def)
        for (std::string_view track : def->tracks)
            total += witness_support::rank(state, id, track);
    return total;
}

bool costume_open(const Dict &state, std::string_view id, const Costume &row) {
    if (member(state, id).step >= row.grade)
        return true;
    return row.ranks && rank_total(state, id) >= *row.ranks;
}

std::optional<Costume> worn(const Dict &state, std::string_view id, const std::vector<Costume> &rows) {
    const std::string look = member(state, id).look;
    const Costume *last_open = nullptr;
    for (const Costume &row : rows) {
        if (!costume_open(state, id, row))
            continue;
        if (!look.empty() && row.actor == look)
            return row;
        last_open = &row;
    }
    if (!last_open)
        return std::nullopt;
    return *last_open;
}

std::optional<Costume> worn(FileSystem &pack, const Dict &state, std::string_view id) {
    return worn(state, id, costumes(pack, id));
}

} // namespace companion_options

namespace companion_options {

void apply_to_hero(GameState &game, HeroStats &stats) {
    apply(stats, game.state());
}

} // namespace companion_options

void companion_options::finish_side_mode(GameState &game, bool success, std::string_view /*failure_cause*/) {
    finish_duel(game, success);
}
