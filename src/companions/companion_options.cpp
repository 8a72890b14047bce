/*
 * Reads, changes and validates the saved option lines and looks of companions, and turns open
 * lines into hero stat bonuses. Reads go through member(), which swaps damaged fields for
 * defaults, so later calculations work on bounded numbers. A player operation checks its
 * conditions, takes the path snapshot, edits a copy of the member's record and hands it to
 * options_write(), which stores, recalculates and commits. The snapshot must precede any state
 * change, payment included, since a failed save goes back to it. Looks are parsed from the party
 * document and combined with the saved grade and training total to decide what can be worn.
 */
#include "companions/companion_options.h"

#include "base/find_row.h"
#include "base/format.h"
#include "base/validator_kit.h"
#include "companions/companions_v2.h"
#include "companions/oath_inscriptions.h"
#include "companions/witness_support.h"
#include "game/content_cache.h"
#include "game/content_db.h"
#include "game/game_state.h"

#include <algorithm>
#include <cmath>

namespace companion_options {

namespace {

// Null both when the key is absent and when it holds something other than a record, so callers
// need one test for either case.
const Dict *options_record(const Dict &state) {
    const Value *v = state.if_contains(KEY);
    return v ? v->if_object() : nullptr;
}

// A whole number from a saved or packaged value within bounds, else none.
std::optional<int64_t> whole_within(const Value *v, int64_t low, int64_t high) {
    // Infinity and NaN are turned away before the cast to an integer, and fractions are refused
    // instead of rounded: 3.0 gives 3, 3.5 gives none. The bounds are inclusive and compared as
    // doubles.
    const std::optional<double> n = v ? json::number_of(*v) : std::nullopt;
    if (!n || !std::isfinite(*n) || *n != std::floor(*n) || *n < double(low) || *n > double(high))
        return std::nullopt;
    return int64_t(*n);
}

// The index also selects the row of VALUES, so both must keep the same stat order. A negative
// result means the text names no option stat.
int64_t options_stat_index(std::string_view stat) {
    return oath_inscriptions::stat_index(stat);
}

// A saved line as it reads; a damaged one reads as the default line.
Line options_line_of(const Value &v) {
    Line line;
    const Dict *d = v.if_object();
    if (!d)
        return line;
    const Value *stat = d->if_contains("stat");
    const std::optional<int64_t> tier = whole_within(d->if_contains("tier"), 0, TOP_TIER);
    const Value *locked = d->if_contains("locked");
    // The three fields stand or fall together: a good stat with a bad tier still yields the whole
    // default line. That default is locked, so a rewrite passes over it until the player unlocks
    // it.
    if (!stat || !stat->is_string() || options_stat_index(stat->get_string()) < 0 || !tier || !locked ||
        !locked->is_bool())
        return line;
    line.stat = std::string(stat->get_string());
    line.tier = *tier;
    line.locked = locked->get_bool();
    return line;
}

Dict options_line_record(const Line &line) {
    return Dict{{"stat", line.stat}, {"tier", line.tier}, {"locked", line.locked}};
}

// The member's record for writing: the stored one, or the default member's.
Dict options_member_record(const Dict &state, std::string_view id) {
    // Returns a copy, so edits stay out of the game state until options_write() stores them.
    // Copying the whole stored record also carries along the fields an operation does not touch,
    // such as classes, skin and look.
    const Dict *record = options_record(state);
    const Value *members = record ? record->if_contains("members") : nullptr;
    const Value *entry = members && members->is_object() ? members->get_object().if_contains(id) : nullptr;
    if (entry && entry->is_object())
        return entry->get_object();
    List lines;
    for (int64_t i = 0; i < LINES; ++i)
        lines.emplace_back(options_line_record(Line{}));
    return Dict{{"lines", std::move(lines)}, {"step", 0}};
}

// The sub-state for writing: the stored one, or an empty one.
Dict options_view(const Dict &state) {
    const Dict *record = options_record(state);
    if (record)
        return *record;
    return Dict{{"version", 1}, {"revision", 0}, {"members", Dict{}}};
}

// The largest revision written, 999999999999, which is also the upper bound valid() accepts.
constexpr int64_t OPTIONS_REVISION_CAP = 1'000'000'000'000 - 1;

// Stores the sub-state with its revision raised, recalculates and commits; false when the save failed
// (everything is back as it was then).
bool options_write(GameState &game, Dict record, Dict snapshot) {
    // The clamp stops one below the cap before adding 1: a stored -5 becomes 1, and a stored
    // 999999999999 is written as 999999999999 again. The record has to be in the state before
    // recalculate(), because apply_to_hero() reads the lines from there.
    record["version"] = 1;
    record["revision"] =
        std::clamp<int64_t>(json::whole(record, "revision"), 0, OPTIONS_REVISION_CAP - 1) + 1;
    game.state()[KEY] = std::move(record);
    game.recalculate();
    return game.commit_path_transaction(std::move(snapshot));
}

// One rewrite of every open unlocked line: for each, the tier roll, then the stat. Answers the first
// rewritten line that is at `min_tier` or above and of `stat` ("" for any), −1 when none is.
int64_t options_rewrite(Rng &rng, List &lines, int64_t step, int64_t min_tier, std::string_view stat) {
    // Closed and locked lines are skipped before any roll, so they use up no random numbers, while
    // a rewritten line uses two. The loop goes on after a match because one rewrite covers all the
    // eligible lines; later matches are rewritten but not reported.
    int64_t found = -1;
    for (int64_t i = 0; i < LINES && i < int64_t(lines.size()); ++i) {
        const Line held = options_line_of(lines[size_t(i)]);
        if (!line_open(step, i) || held.locked)
            continue;
        Line line;
        line.tier = tier_of(rng.randi_range(0, 99));
        // The range 0 to 10 covers the eleven stats, each as likely as the others, and must follow
        // the size of IDS if stats are added.
        line.stat = std::string(oath_inscriptions::IDS[size_t(rng.randi_range(0, 10))]);
        line.locked = false;
        lines[size_t(i)] = options_line_record(line);
        if (found < 0 && line.tier >= min_tier && (stat.empty() || line.stat == stat))
            found = i;
    }
    return found;
}

// The member's lines for writing, always seven.
List &options_lines(Dict &member) {
    // A missing, mistyped or wrongly sized list is replaced as a whole by default lines. The
    // returned reference points into `member`, so callers finish with it before they move the
    // member into the record.
    Value &held = member["lines"];
    if (!held.is_array() || held.get_array().size() != size_t(LINES)) {
        List lines;
        for (int64_t i = 0; i < LINES; ++i)
            lines.emplace_back(options_line_record(Line{}));
        held = std::move(lines);
    }
    return held.get_array();
}

// Builds an answer without going through game.result(). `ok` and `message` are set after `extra`
// is copied, so they win over keys of the same name in it.
Dict options_plain(bool ok, std::string message, const Dict &extra = {}) {
    Dict r = extra;
    r["ok"] = ok;
    r["message"] = std::move(message);
    return r;
}

} // namespace

// Builds the readable form of a saved companion, one field at a time, so one damaged field does
// not discard the others. Without a record the result is a default Member at step 0.
Member member(const Dict &state, std::string_view id) {
    Member m;
    const Dict *record = options_record(state);
    const Value *members = record ? record->if_contains("members") : nullptr;
    const Value *entry = members && members->is_object() ? members->get_object().if_contains(id) : nullptr;
    const Dict *d = entry ? entry->if_object() : nullptr;
    if (!d)
        return m;
    // Read first because the grade bounds the fields below: at step 7 a class of 9 is dropped and
    // a skin of 9 becomes 0. At step 0 no class can pass, since the range would be 1 to 0.
    m.step = whole_within(d->if_contains("step"), 0, STEPS).value_or(0);
    // A list of any other length is ignored entirely, leaving seven default lines; within a list
    // of seven, a damaged line is replaced singly.
    if (const Value *lines = d->if_contains("lines");
        lines && lines->is_array() && lines->get_array().size() == size_t(LINES))
        for (size_t i = 0; i < size_t(LINES); ++i)
            m.lines[i] = options_line_of(lines->get_array()[i]);
    if (const Value *classes = d->if_contains("classes"); classes && classes->is_array())
        for (const Value &c : classes->get_array())
            if (const std::optional<int64_t> g = whole_within(&c, 1, m.step))
                m.classes.push_back(*g);
    m.skin = whole_within(d->if_contains("skin"), 0, m.step).value_or(0);
    const Value *look = d->if_contains("look");
    if (look && look->is_string())
        m.look = std::string(look->get_string());
    return m;
}

// A missing or damaged revision reads as 0, the value an empty record starts from, so the first
// write gives 1.
int64_t revision(const Dict &state) {
    const Dict *record = options_record(state);
    return record ? whole_within(record->if_contains("revision"), 0, INT64_MAX / 2).value_or(0) : 0;
}

bool line_open(int64_t grade, int64_t line) {
    return grade > line;
}

double line_multiplier(int64_t grade, int64_t line) {
    double m = 1.0;
    for (size_t b = 0; b < BANDS.size(); ++b)
        if (grade > 7 * int64_t(b + 1) + line)
            m = BANDS[b];
    return m;
}

double line_value(const Member &m, int64_t line) {
    if (line < 0 || line >= LINES)
        return 0.0;
    const Line &l = m.lines[size_t(line)];
    const int64_t stat = options_stat_index(l.stat);
    if (stat < 0)
        return 0.0;
    return double(VALUES[size_t(stat)][size_t(std::clamp<int64_t>(l.tier, 0, TOP_TIER))]) *
           line_multiplier(m.step, line);
}

// Counts open lines and the locked ones among them; locks on closed lines do not raise the price.
// With three open and one locked the price is 5 * (1 + 1) = 10, and the highest is 35, with seven
// open and six locked.
int64_t cost(const Member &m) {
    int64_t open = 0;
    int64_t locked = 0;
    for (int64_t i = 0; i < LINES; ++i) {
        if (!line_open(m.step, i))
            continue;
        ++open;
        if (m.lines[size_t(i)].locked)
            ++locked;
    }
    // Zero stands for nothing to rewrite, not for a free rewrite; change() and auto_change()
    // refuse on it.
    if (open == 0 || locked == open)
        return 0;
    return COST_PER_STEP * (locked + 1);
}

// Walks the running sum of the weights and returns the first tier whose sum exceeds the roll. If
// the first two weights were 50 and 30, a roll of 49 would give tier 0 and a roll of 50 tier 1. A
// roll at or past the full sum gives the top tier.
int64_t tier_of(int64_t roll) {
    int64_t running = 0;
    for (size_t t = 0; t < oath_inscriptions::WEIGHTS.size(); ++t) {
        running += oath_inscriptions::WEIGHTS[t];
        if (roll < running)
            return int64_t(t);
    }
    return TOP_TIER;
}

// Values of the same stat add up across lines and companions before they are applied: attack 20
// and attack 6 become 26, not two separate multipliers. Without a members record the result is
// empty, which lets apply() return early.
Dict totals(const Dict &state) {
    Dict t;
    const Dict *record = options_record(state);
    const Value *members = record ? record->if_contains("members") : nullptr;
    if (!members || !members->is_object())
        return t;
    for (const auto &entry : members->get_object()) {
        // A saved record alone gives no bonus; the companion must have joined as well.
        if (!witness_support::joined(state, entry.key()))
            continue;
        const Member m = member(state, entry.key());
        for (int64_t i = 0; i < LINES; ++i)
            if (line_open(m.step, i)) {
                const std::string &stat = m.lines[size_t(i)].stat;
                t[stat] = json::num(t, stat) + line_value(m, i);
            }
    }
    return t;
}

// Turns the totals into stat changes. Attack, health, mana and focus regeneration are scaled by a
// percentage, so attack 26 multiplies by 1.26. Crit, resist, gold and xp are added as hundredths,
// so crit 30 adds 0.30. Recovery, accuracy and dodge are added as they stand.
void apply(HeroStats &stats, const Dict &state) {
    const Dict b = totals(state);
    if (b.empty())
        return;
    auto get = [&b](std::string_view key) { return json::num(b, key); };
    stats.attack = std::clamp(stats.attack * (1.0 + get("attack") / 100.0), 0.0, 1e300);
    // Taken before health changes, because regeneration is then scaled by new over old health: 100
    // health with a 35 bonus becomes 135, and regeneration is multiplied by 1.35. The floor of
    // 0.001 keeps the division from meeting zero.
    const double old_health = std::max(0.001, stats.health);
    stats.health = std::clamp(stats.health * (1.0 + get("health") / 100.0), 0.0, 1e300);
    stats.inscription_hp_regen *= stats.health / old_health;
    stats.inscription_recovery_percent += get("recovery");
    stats.crit_multiplier += get("crit") / 100.0;
    stats.mana_max *= 1.0 + get("mana") / 100.0;
    stats.focus_regen *= 1.0 + get("mana_regen") / 100.0;
    stats.accuracy += get("accuracy");
    stats.dodge += get("dodge");
    // The sum is capped at 0.6, however many resist lines are open.
    stats.affliction_resist = std::min(0.6, stats.affliction_resist + get("resist") / 100.0);
    stats.inscription_gold += get("gold") / 100.0;
    stats.inscription_xp += get("xp") / 100.0;
}

// Flips one open line's lock without charging sigils. The effect on price comes later, through
// cost(): each further locked open line adds 5 to a rewrite, until all are locked and none is
// possible.
Dict toggle_lock(GameState &game, std::string_view id, int64_t line) {
    if (line < 0 || line >= LINES)
        return game.result(false, "Choose an option line.");
    if (!line_open(member(game.state(), id).step, line))
        return game.result(false, "Win this line in an advancement duel.");
    Dict snapshot = game.path_transaction_snapshot();
    Dict record = options_view(game.state());
    Dict m = options_member_record(game.state(), id);
    List &lines = options_lines(m);
    Line held = options_line_of(lines[size_t(line)]);
    held.locked = !held.locked;
    lines[size_t(line)] = options_line_record(held);
    // Replaces this companion's entry alone; the other members stay as they were copied from the
    // state.
    json::rec_mut(record, "members")[id] = std::move(m);
    if (!options_write(game, std::move(record), std::move(snapshot)))
        return game.result(false, "Could not save. Nothing changed.");
    return game.result(true, held.locked ? "Locked." : "Unlocked.");
}

// Performs one paid rewrite. The refusals come before the snapshot, so they leave the state
// untouched.
Dict change(GameState &game, std::string_view id) {
    if (!witness_support::joined(game.state(), id))
        return game.result(false, "This companion has not joined yet.");
    const Member held = member(game.state(), id);
    const int64_t price = cost(held);
    if (price == 0)
        return game.result(false, "Unlock an open line first.");
    if (oath_inscriptions::balance(game.state()) < price)
        return game.result(false, fill("Requires %d Oath Sigils.", {price}));
    Dict snapshot = game.path_transaction_snapshot();
    // Paid after the snapshot and before the write, so payment and new lines are committed
    // together and a failed save undoes both.
    oath_inscriptions::pay(game.state(), price);
    Dict record = options_view(game.state());
    Dict m = options_member_record(game.state(), id);
    // A minimum tier of 6 lies above the top tier, so no line counts as a match, and the answer is
    // not used. The grade comes from `held`, where it has been bounded, not from the raw record.
    options_rewrite(game.rng(), options_lines(m), held.step, TOP_TIER + 1, "");
    json::rec_mut(record, "members")[id] = std::move(m);
    if (!options_write(game, std::move(record), std::move(snapshot)))
        return game.result(false, "Could not save. Nothing changed.");
    return game.result(true, "Options rewritten.");
}

// Runs many rewrites as one transaction: lines change in a copy, sigils are counted locally, and
// the state sees one payment and one write at the end. It stops at the first match, at the rewrite
// limit, or when the balance no longer covers a rewrite.
Dict auto_change(GameState &game, std::string_view id, int64_t min_tier, std::string_view stat,
                 int64_t rewrites) {
    if (!witness_support::joined(game.state(), id))
        return options_plain(false, "This companion has not joined yet.");
    if (game.combat().phase() == FightPhase::RewardPending)
        return options_plain(false, "Save your pending victory first.");
    // An empty stat accepts any stat, so it skips the name check; a negative index means an
    // unknown name.
    if (min_tier < 0 || min_tier > TOP_TIER || (!stat.empty() && options_stat_index(stat) < 0) ||
        rewrites < 1)
        return options_plain(false, "Choose a target.");
    const Member held = member(game.state(), id);
    // One price holds for the whole run, since rewrites leave the number of open and locked lines
    // unchanged until the found line is locked afterwards.
    const int64_t price = cost(held);
    if (price == 0)
        return options_plain(false, "Unlock an open line first.");
    int64_t balance = oath_inscriptions::balance(game.state());
    if (balance < price)
        return options_plain(false, fill("Requires %d Oath Sigils.", {price}));
    Dict snapshot = game.path_transaction_snapshot();
    Dict record = options_view(game.state());
    Dict m = options_member_record(game.state(), id);
    // A reference into `m`, so the rewrites and the final lock land there; `m` may be moved only
    // after the last use of `lines`.
    List &lines = options_lines(m);
    const int64_t limit = std::min(rewrites, AUTO_MAX);
    int64_t changes = 0;
    int64_t found = -1;
    // With a balance of 47, a price of 10 and 10 rewrites asked, four run and 7 sigils remain. The
    // checks above ensure at least one pass, so a completed run has changed something.
    while (changes < limit && balance >= price && found < 0) {
        balance -= price;
        ++changes;
        found = options_rewrite(game.rng(), lines, held.step, min_tier, stat);
    }
    if (found >= 0) {
        // Locking the match keeps the next rewrite from overwriting it. It also raises the next
        // price by 5, or makes it 0 if this was the last unlocked open line.
        Line line = options_line_of(lines[size_t(found)]);
        line.locked = true;
        lines[size_t(found)] = options_line_record(line);
    }
    const int64_t spent = changes * price;
    oath_inscriptions::pay(game.state(), spent);
    json::rec_mut(record, "members")[id] = std::move(m);
    if (!options_write(game, std::move(record), std::move(snapshot)))
        // Nothing was spent: the caller, which adds up the runs, must add nothing.
        return options_plain(false, "Could not save. Nothing changed.",
                             Dict{{"changes", 0}, {"spent", 0}, {"line", -1}});
    game.changed().emit();
    const std::string message =
        found >= 0 ? fill("Found after %d changes (%d sigils). The line is locked.", {changes, spent})
                   : fill("Not found in %d changes (%d sigils).", {changes, spent});
    // A run without a match still answers `ok` true, because it was paid for and saved; `line` is
    // what tells a caller whether the target was found.
    return options_plain(true, message, Dict{{"changes", changes}, {"spent", spent}, {"line", found}});
}

namespace {

// Reads one record's fields, each error naming the party document and `where` + the key.
struct LookFields {
    // Both references are borrowed, so the record and the error list must outlive this reader.
    // Nested readers share one error list, which keeps the problems in reading order.
    const Dict &row;
    std::string where;
    std::vector<std::string> &errors;

    void fail(std::string_view key, std::string_view what) const {
        errors.push_back(content_error::line(PARTY_PATH, where + std::string(key), what));
    }
    // The list at `key`, null when it is missing or no list (reported).
    const List *list(std::string_view key) const {
        // A missing key gives null without an error, while a value of another type gives null and
        // an error.
        const Value *v = row.if_contains(key);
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

// Reads the explicit costume rows. A bad grade, name or ranks is reported and keeps its default
// while the row stays; a row without a usable actor is reported and left out, since the actor is
// what identifies a look.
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
            c.ranks = whole_within(ranks, 0, INT64_MAX / 2);
            if (!c.ranks)
                f.fail("ranks", "not a whole number of at least 0");
        }
        if (!c.actor.empty())
            out.push_back(std::move(c));
    }
    return out;
}

// Builds looks from the parallel lists `actors` and `tier_names`, matched by index. A missing or
// shorter name list leaves the unmatched names empty.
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
        // The grade follows the position in the file, not the number of rows kept: if the second
        // actor is bad, the third still opens at 14. Index 7 gives 49, the last grade.
        c.grade = int64_t(7 * i);
        c.name = names && i < names->size() && (*names)[i].is_string() ? std::string((*names)[i].get_string())
                                                                       : "";
        out.push_back(std::move(c));
    }
    return out;
}

// The static empty list gives an unknown id something lasting to refer to. For a known id the
// reference is into `looks` and ends with it.
const std::vector<Costume> &looks_of(const Looks &looks, std::string_view id) {
    static const std::vector<Costume> none;
    const auto found = looks.members.find(id);
    return found == looks.members.end() ? none : found->second;
}

} // namespace

// Goes through all members even after errors, so one pass collects the problems of the whole
// document. A member without an id is still checked, but not stored.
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
        // A `costumes` list, even an empty one, replaces the tier lists altogether; they are read
        // when `costumes` is missing or not a list.
        std::vector<Costume> found = rows ? read_member_costumes(member, *rows) : read_member_tiers(member);
        std::string fx;
        if (const Value *element = m->if_contains("fx_element")) {
            if (element->is_string())
                fx = std::string(element->get_string());
            else
                member.fail("fx_element", "not a text");
        }
        if (!id.empty()) {
            // emplace() keeps the existing entry, so of two members with the same id the first
            // one's looks and effect element stand.
            looks.members.emplace(id, std::move(found));
            looks.fx_elements.emplace(id, std::move(fx));
        }
    }
    return looks;
}

// The result is handed over without its type, and the readers below get it back through
// content_document::of<Looks>(). The type built here and the type named there must stay the same.
std::shared_ptr<const void> load_looks(FileSystem &files, std::vector<std::string> &errors) {
    const content_cache::Document read = content_error::read(files, PARTY_PATH, errors);
    return std::make_shared<const Looks>(read_looks(read.doc, errors));
}

// Parses the whole document on each call and returns a copy, because the parsed Looks ends with
// the call. The overload for the database returns a reference instead.
std::vector<Costume> costumes(const Dict &party_doc, std::string_view id) {
    // The screens check the document themselves; here a problem only leaves its row out.
    std::vector<std::string> problems;
    return looks_of(read_looks(party_doc, problems), id);
}

const std::vector<Costume> &costumes(const ContentDB &db, std::string_view id) {
    return looks_of(content_document::of<Looks>(db.document(LOOKS_CONTENT)), id);
}

// The pointer refers into `rows`, so it must not be kept longer than that list; null means no look
// has this actor.
const Costume *costume(const std::vector<Costume> &rows, std::string_view actor) {
    return find_row::where(rows, &Costume::actor, actor);
}

// Gives "" alike for no database, an unknown companion and a companion without an effect element.
std::string fx_element(const ContentDB *db, std::string_view id) {
    if (!db)
        return "";
    const Looks &looks = content_document::of<Looks>(db->document(LOOKS_CONTENT));
    const auto found = looks.fx_elements.find(id);
    return found == looks.fx_elements.end() ? "" : found->second;
}

// The tracks are summed, then compared with the passive total, not added to it: tracks of 3 and 4
// with a passive total of 5 give 7. Without a definition the track sum is 0.
int64_t rank_total(const Dict &state, std::string_view id) {
    const witness_support::Definition *def = witness_support::definition(id);
    int64_t total = 0;
    if (def)
        for (std::string_view track : def->tracks)
            total += witness_support::rank(state, id, track);
    return std::max(total, companions_v2::passive_total(state, id));
}

// Either route is enough: a look with grade 14 and ranks 30 opens at step 14 or at a training
// total of 30. Grade 0 is open from the start, and a look without `ranks` opens by grade alone.
bool costume_open(const Dict &state, std::string_view id, const Costume &row) {
    if (row.actor.empty())
        return false;
    if (member(state, id).step >= row.grade)
        return true;
    return row.ranks && rank_total(state, id) >= *row.ranks;
}

// One pass serves both answers: it returns at once on the chosen look if that is open, and
// otherwise remembers the latest open row. Last means last in list order, not highest grade. A
// saved look that is closed or no longer listed falls back without changing the save.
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
    if (!game.data())
        return std::nullopt;
    return worn(game.state(), id, costumes(*game.data(), id));
}

// Judges by grade alone, without the training total, and takes the last fitting row in list order.
// With looks at grades 0, 7 and 14, grade 10 gives the second one's actor.
std::string duel_actor(const std::vector<Costume> &rows, int64_t grade) {
    std::string actor;
    for (const Costume &row : rows)
        if (row.grade <= grade)
            actor = row.actor;
    return actor;
}

Dict equip(GameState &game, std::string_view id, std::string_view actor) {
    if (!witness_support::joined(game.state(), id))
        return game.result(false, "This companion has not joined yet.");
    // The pointer outlives this line because the database overload of costumes() returns a
    // reference; with the overload that returns a list by value it would point into a destroyed
    // temporary. Both the listing and the opening rule are checked before anything is written.
    const Costume *row = game.data() ? costume(costumes(*game.data(), id), actor) : nullptr;
    if (!row || !costume_open(game.state(), id, *row))
        return game.result(false, "Win its advancement duel first.");
    Dict snapshot = game.path_transaction_snapshot();
    Dict record = options_view(game.state());
    Dict m = options_member_record(game.state(), id);
    // Sets the look alone and keeps the rest of the copied record. A companion without a record
    // gets the default one here, including the seven lines valid() requires.
    m["look"] = std::string(actor);
    json::rec_mut(record, "members")[id] = std::move(m);
    if (!options_write(game, std::move(record), std::move(snapshot)))
        return game.result(false, "Could not save. Nothing changed.");
    return game.result(true, "Equipped.");
}

// Checks the raw saved values and reports the first broken rule, whereas member() quietly replaces
// bad values with defaults. Rules shared by the two, such as seven lines and classes up to the
// step, have to be changed in both.
bool valid(const Dict &state, SaveCheck &check) {
    using namespace validator_kit;
    // A party document that did not load says nothing about which looks exist.
    const Looks *looks =
        check.data ? &content_document::of<Looks>(check.data->document(LOOKS_CONTENT)) : nullptr;
    // An empty member list is treated like no document, so saved looks are then checked for being
    // text but not for their names.
    if (looks && looks->members.empty())
        looks = nullptr;
    return record_or_absent(state, KEY, check, [&](const Dict &sub) {
        if (!whole_in(sub.if_contains("version"), 1, 1) || !is_record(sub.if_contains("members")))
            return fail(check, KEY, "must hold version 1 and a members record");
        if (!absent_or_whole_in(sub, "revision", 0, double(OPTIONS_REVISION_CAP)))
            return fail(check, KEY, "revision must be a whole number from 0 to 999999999999");
        for (const auto &entry : sub.at("members").get_object()) {
            // The id must have a companion definition; whether the companion has joined is not
            // asked here.
            if (!witness_support::definition(entry.key()))
                return fail(check, KEY, "members must name companions");
            const Dict *m = entry.value().if_object();
            if (!m)
                return fail(check, KEY, "a member must be a record");
            const Value *lines = m->if_contains("lines");
            if (!is_list(lines) || lines->get_array().size() != size_t(LINES))
                return fail(check, KEY, "a member must hold seven lines");
            if (!number_in(m->if_contains("step"), 0, double(STEPS)))
                return fail(check, KEY, "a member's step must be a number from 0 to 49");
            // The check above has shown that `step` is a number, so there is a value to take. It
            // is the upper bound for classes and skin below, and at step 0 any class is refused.
            const double step = *json::number_of(m->at("step"));
            for (const Value &line : lines->get_array()) {
                const Dict *l = line.if_object();
                const Value *stat = l ? l->if_contains("stat") : nullptr;
                if (!l || !is_text(stat) || options_stat_index(stat->get_string()) < 0 ||
                    !is_flag(l->if_contains("locked")) ||
                    !number_in(l->if_contains("tier"), 0, double(TOP_TIER)))
                    return fail(check, KEY, "a line must hold an option stat, a lock and a tier from 0 to 5");
            }
            if (const Value *classes = m->if_contains("classes")) {
                if (!classes->is_array())
                    return fail(check, KEY, "classes must be a list");
                for (const Value &c : classes->get_array())
                    if (!whole_in(&c, 1, step))
                        return fail(check, KEY, "classes must be grades won");
            }
            if (!absent_or_whole_in(*m, "skin", 0, step))
                return fail(check, KEY, "skin must be a grade won");
            if (const Value *look = m->if_contains("look")) {
                if (!look->is_string())
                    return fail(check, KEY, "look must be a text");
                if (looks && !costume(looks_of(*looks, entry.key()), look->get_string()))
                    return fail(check, KEY, "look must name a costume of its companion");
            }
        }
        return true;
    });
}

// Called during the stat recalculation through STAT_STEP, which is how the lines stored by
// options_write() reach the hero.
void apply_to_hero(GameState &game, HeroStats &stats) {
    apply(stats, game.state());
}

// Passes on just the outcome; the cause of a failure makes no difference to how the duel is
// settled.
void finish_side_mode(GameState &game, bool success, std::string_view /*failure_cause*/) {
    finish_duel(game, success);
}

} // namespace companion_options
