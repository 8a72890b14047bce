/*
 * Reads companion looks from the party document and works out which one a companion wears, and
 * ends the companion duel. Looks are parsed once into the content database, or on request from a
 * document the caller holds. The saved step and the training total then decide which looks are
 * open, and worn picks among those. Saved values are read leniently, a bad one falling back to a
 * default, while problems in the party document are collected as errors.
 */
#include "progression/companion_options.h"

#include "base/validator_kit.h"
#include "combat/encounter_end.h"
#include "game/content_cache.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "progression/witness_support.h"

#include <cmath>

// Leaves the stats untouched, so the hero stat step that calls it through apply_to_hero adds
// nothing.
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

// Upper bound of both the saved step and a costume's grade, so every grade accepted from a
// costumes row can be reached by some step.
constexpr int64_t STEPS = 49;

const Dict *options_record(const Dict &state) {
    const Value *v = state.if_contains(KEY);
    return v ? v->if_object() : nullptr;
}

// A whole number from a saved or packaged value within bounds, else none.
std::optional<int64_t> whole_within(const Value *v, int64_t low, int64_t high) {
    const std::optional<double> n = v ? json::number_of(*v) : std::nullopt;
    // Finiteness and bounds are settled before the cast, which would be undefined for a value
    // outside int64_t. Callers pass at most INT64_MAX / 2: as a double it rounds to 2^62, which
    // still fits, while INT64_MAX would round to 2^63, which does not.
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
    // A step of 50 or 2.5 reads as 0 rather than being clamped, and the look beside it is still
    // read.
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

namespace {

// Reads one record's fields, each error naming the party document and `where` + the key.
struct LookFields {
    // The row and the error list are borrowed, so both must outlive this reader.
    const Dict &row;
    // Path prefix ending in a dot, or empty at the top, so that a key can be appended directly:
    // "members[2].costumes[0]." gives "members[2].costumes[0].grade".
    std::string where;
    std::vector<std::string> &errors;

    void fail(std::string_view key, std::string_view what) const {
        errors.push_back(content_error::line(PARTY_PATH, where + std::string(key), what));
    }
    // The list at `key`, null when it is missing or no list (reported).
    const List *list(std::string_view key) const {
        const Value *v = row.if_contains(key);
        // A missing list is allowed and stays silent; only a value of another type is reported.
        if (v && !v->is_array())
            fail(key, "not a list");
        return v ? v->if_array() : nullptr;
    }
    // A required non-empty text; "" when it is missing or wrong (reported).
    std::string name(std::string_view key) const {
        const Value *v = row.if_contains(key);
        if (!v)
            fail(key, "missing");
        else if (!v->is_string() || v->get_string().empty())
            fail(key, "not a non-empty text");
        return v && v->is_string() ? std::string(v->get_string()) : "";
    }
};

// A bad grade, name or ranks is reported but the row stays, with that field at its default. Only a
// row that is no record or has no actor is dropped.
std::vector<Costume> read_member_costumes(const LookFields &member, const List &rows) {
    std::vector<Costume> out;
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string at = member.where + "costumes[" + std::to_string(i) + "]";
        const Dict *row = rows[i].if_object();
        if (!row) {
            member.errors.push_back(content_error::line(PARTY_PATH, at, "not a record"));
            continue;
        }
        const LookFields f{*row, at + ".", member.errors};
        Costume c;
        c.actor = f.name("actor");
        if (const Value *grade = row->if_contains("grade")) {
            if (const std::optional<int64_t> n = whole_within(grade, 0, STEPS))
                c.grade = *n;
            else
                f.fail("grade", "not a whole number from 0 to 49");
        }
        if (const Value *name = row->if_contains("name")) {
            if (name->is_string())
                c.name = std::string(name->get_string());
            else
                f.fail("name", "not a text");
        }
        if (const Value *ranks = row->if_contains("ranks")) {
            // Left unset when the value is bad, so such a row opens by its grade alone.
            c.ranks = whole_within(ranks, 0, INT64_MAX / 2);
            if (!c.ranks)
                f.fail("ranks", "not a whole number of at least 0");
        }
        if (!c.actor.empty())
            out.push_back(std::move(c));
    }
    return out;
}

// Names and actors are paired by position. A missing or bad name leaves the costume unnamed, and a
// bad actor is skipped without shifting the tiers after it.
std::vector<Costume> read_member_tiers(const LookFields &member) {
    std::vector<Costume> out;
    const List *names = member.list("tier_names");
    if (names)
        for (size_t i = 0; i < names->size(); ++i)
            if (!(*names)[i].is_string())
                member.fail("tier_names[" + std::to_string(i) + "]", "not a text");
    const List *actors = member.list("actors");
    if (!actors)
        return out;
    for (size_t i = 0; i < actors->size(); ++i) {
        const Value &actor = (*actors)[i];
        if (!actor.is_string() || actor.get_string().empty()) {
            member.fail("actors[" + std::to_string(i) + "]", "not a non-empty text");
            continue;
        }
        Costume c;
        c.actor = std::string(actor.get_string());
        // The grade follows the place in the list: actors[2] opens at step 14 and actors[7] at 49,
        // the highest step. Tier looks have no ranks, so the step is their only way to open.
        c.grade = int64_t(7 * i);
        c.name = names && i < names->size() && (*names)[i].is_string() ? std::string((*names)[i].get_string())
                                                                       : "";
        out.push_back(std::move(c));
    }
    return out;
}

const std::vector<Costume> &looks_of(const Looks &looks, std::string_view id) {
    // Static, so the reference returned for an unknown id stays valid after the call.
    static const std::vector<Costume> none;
    const auto found = looks.members.find(id);
    return found == looks.members.end() ? none : found->second;
}

} // namespace

Looks read_looks(const Dict &party_doc, std::vector<std::string> &errors) {
    Looks looks;
    const LookFields top{party_doc, "", errors};
    const List *members = top.list("members");
    if (!members)
        return looks;
    for (size_t i = 0; i < members->size(); ++i) {
        const std::string at = "members[" + std::to_string(i) + "]";
        const Dict *m = (*members)[i].if_object();
        if (!m) {
            errors.push_back(content_error::line(PARTY_PATH, at, "not a record"));
            continue;
        }
        const LookFields member{*m, at + ".", errors};
        const std::string id = member.name("id");
        const List *rows = member.list("costumes");
        // A costumes list replaces the tier actors even when it is empty; the tiers are read only
        // when that list is absent or of the wrong type.
        std::vector<Costume> found = rows ? read_member_costumes(member, *rows) : read_member_tiers(member);
        // With a repeated id the first member's looks stay, because emplace does not overwrite.
        if (!id.empty())
            looks.members.emplace(id, std::move(found));
    }
    return looks;
}

std::shared_ptr<const void> load_looks(FileSystem &files, std::vector<std::string> &errors) {
    const content_cache::Document read = content_error::read(files, PARTY_PATH, errors);
    // The type is erased here, and costumes reads it back as Looks; the two must name the same
    // type.
    return std::make_shared<const Looks>(read_looks(read.doc, errors));
}

std::vector<Costume> costumes(const Dict &party_doc, std::string_view id) {
    // The screens check the document themselves; here a problem only leaves its row out.
    std::vector<std::string> problems;
    // The parsed looks are a temporary that ends with this statement, so the result has to be a
    // copy and not a reference.
    return looks_of(read_looks(party_doc, problems), id);
}

const std::vector<Costume> &costumes(const ContentDB &db, std::string_view id) {
    return looks_of(content_document::of<Looks>(db.document(LOOKS_CONTENT)), id);
}

int64_t rank_total(const Dict &state, std::string_view id) {
    const witness_support::Definition *def = witness_support::definition(id);
    int64_t total = 0;
    // An id without a definition totals 0, which still meets a look whose ranks is 0.
    if (def)
        for (std::string_view track : def->tracks)
            total += witness_support::rank(state, id, track);
    return total;
}

bool costume_open(const Dict &state, std::string_view id, const Costume &row) {
    // Either way is enough. With grade 14 and ranks 30, step 14 opens the look without training,
    // and a total of 30 opens it at step 0.
    if (member(state, id).step >= row.grade)
        return true;
    return row.ranks && rank_total(state, id) >= *row.ranks;
}

// Take looks A, B and C with grades 0, 7 and 14, no ranks, and step 7. Choosing A wears A;
// choosing C, still closed, or nothing wears B. The fallback is the last open row in list order,
// not the one with the highest grade, so reordering the rows changes what is worn.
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

std::optional<Costume> worn(const GameState &game, std::string_view id) {
    // Content must be present before it is dereferenced below; without it the answer is the same
    // as when no look is open.
    if (!game.data())
        return std::nullopt;
    return worn(game.state(), id, costumes(*game.data(), id));
}

} // namespace companion_options

namespace companion_options {

void apply_to_hero(GameState &game, HeroStats &stats) {
    apply(stats, game.state());
}

} // namespace companion_options

// The cause is ignored: success alone chooses between the Complete and Failed close.
void companion_options::finish_side_mode(GameState &game, bool success, std::string_view /*failure_cause*/) {
    finish_duel(game, success);
}
