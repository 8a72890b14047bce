/*
 * Loads the content for skill stones, refining and training grounds, and applies the saved stones
 * and refine rows of skills. The saved side is one record under `KEY`: `view` hands out a copy,
 * `socket` and `combine` edit that copy and put it back through `commit`, while
 * `grant_cave_stones` writes it back itself. Stones are counted in the bag under keys of three
 * parts, kind:element:grade, which `key_ok` checks against the content. Mana, cooldown, strikes
 * and damage sum the matching refine rows on each call and turn the percent into a factor;
 * `apply_stats` adds the lasting bonuses to the hero's stats.
 */
#include "skills/skill_mods.h"
#include "base/ascii_case.h"
#include "base/find_row.h"
#include "base/format.h"
#include "base/validator_kit.h"
#include "combat/catalogue_skill_runtime.h"
#include "combat/element_affinity.h"
#include "combat/enemy.h"
#include "game/content_db.h"
#include "game/feature_kit.h"
#include "game/game_state.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace skill_mods {

namespace {

// Reads one section of the document into the typed content; each wrong value is one error line.
struct ModsReader {
    // Borrowed from the caller of `load`, so the reader must not outlive that list. All sections
    // append to the same one.
    std::vector<std::string> &errors;

    // Only notes the error and lets reading go on, so one load can report several wrong values of
    // the document.
    void fault(std::string_view field, std::string_view what) {
        errors.push_back(content_error::line(PATH, field, what));
    }
    // A record at `key`, or null (a present non-record is an error).
    const Dict *record(const Dict &d, std::string_view key, std::string_view field, bool needed) {
        const Value *v = d.if_contains(key);
        if (!v) {
            // Absence is an error only for a needed record; for an optional one the caller gets
            // null and the content keeps its defaults.
            if (needed)
                fault(field, "missing");
            return nullptr;
        }
        if (!v->is_object()) {
            fault(field, "not a record");
            return nullptr;
        }
        return &v->get_object();
    }
    // A missing list gives null without an error line. A caller that cannot do without the list
    // has to report that itself, as `option` does for its low and high pairs.
    const List *list(const Dict &d, std::string_view key, std::string_view field) {
        const Value *v = d.if_contains(key);
        if (v && !v->is_array()) {
            fault(field, "not a list");
            return nullptr;
        }
        return v ? &v->get_array() : nullptr;
    }
    // `out` is written only on success, so a wrong value leaves the default that the field already
    // held.
    bool number(const Value &v, double &out, std::string_view field) {
        const std::optional<double> n = json::finite_of(&v);
        if (!n) {
            fault(field, "not a finite number");
            return false;
        }
        out = *n;
        return true;
    }
    // Takes a number with no fraction from `minimum` to 1e15: 3.0 passes, 2.5 is an error. Below
    // that ceiling a double still holds whole numbers exactly, so the cast neither rounds nor
    // overflows. On failure `out` keeps its old value.
    bool whole(const Value &v, int64_t &out, std::string_view field, int64_t minimum) {
        double n = 0.0;
        if (!number(v, n, field))
            return false;
        if (n != std::floor(n) || n < double(minimum) || n > 1e15) {
            fault(field, fill("not a whole number from %d", {minimum}));
            return false;
        }
        out = int64_t(n);
        return true;
    }
    // A missing key is no error here; the field keeps its default.
    void whole_at(const Dict &d, std::string_view key, int64_t &out, std::string_view field,
                  int64_t minimum) {
        if (const Value *v = d.if_contains(key))
            whole(*v, out, field, minimum);
    }
    void text(const Value &v, std::string &out, std::string_view field) {
        if (!v.is_string())
            fault(field, "not a text");
        else
            out = std::string(v.get_string());
    }
    // Checks each entry by itself: a wrong one is reported under its own key and left out, and the
    // others still reach `out`.
    void whole_map(const Dict &d, std::string_view key, std::map<std::string, int64_t, std::less<>> &out,
                   std::string_view field, int64_t minimum) {
        const Dict *m = record(d, key, field, false);
        if (!m)
            return;
        for (const auto &[k, v] : *m) {
            int64_t n = 0;
            if (whole(v, n, fill("%s.%s", {field, std::string_view(k)}), minimum))
                out[std::string(k)] = n;
        }
    }
    // A wrong entry is reported and skipped, which moves the later ones down a place: 5, "x", 9 is
    // stored as 5, 9. The error line names the place in the document, not the one in `out`.
    void whole_list(const Dict &d, std::string_view key, std::vector<int64_t> &out, std::string_view field,
                    int64_t minimum) {
        const List *l = list(d, key, field);
        if (!l)
            return;
        for (size_t i = 0; i < l->size(); ++i) {
            int64_t n = 0;
            if (whole((*l)[i], n, fill("%s[%d]", {field, int64_t(i)}), minimum))
                out.push_back(n);
        }
    }

    // Fills the stone kinds, the elements and the numbers for combining and for cave finds. A
    // stone key is valid only if its kind, element and grade were all read here.
    void stones(const Dict &s, Content &c) {
        if (const Dict *kinds = record(s, "kinds", "stones.kinds", false)) {
            for (const auto &[k, v] : *kinds) {
                const std::string where = fill("stones.kinds.%s", {std::string_view(k)});
                const Dict *kind = v.if_object();
                if (!kind) {
                    fault(where, "not a record");
                    continue;
                }
                // The record's key serves as the id and also as the shown name until a `name` text
                // replaces it.
                StoneKind made{std::string(k), std::string(k), {}};
                if (const Value *name = kind->if_contains("name"))
                    text(*name, made.name, where + ".name");
                // Only the keys of `grades` are kept, as the grade part of stone keys; their
                // values are not read.
                if (const Dict *grades = record(*kind, "grades", where + ".grades", true))
                    for (const auto &[g, _] : *grades)
                        made.grades.emplace_back(g);
                // Both grades are required because `combine` turns a into b and
                // `grant_cave_stones` writes these two letters into its keys. A kind without one
                // of them would get stones that `key_ok` refuses.
                for (const char *grade : {"a", "b"})
                    if (std::find(made.grades.begin(), made.grades.end(), grade) == made.grades.end())
                        fault(where + ".grades", fill("no grade %s", {std::string_view(grade)}));
                c.kinds.push_back(std::move(made));
            }
        }
        if (const List *elements = list(s, "elements", "stones.elements"))
            for (size_t i = 0; i < elements->size(); ++i) {
                std::string e;
                text((*elements)[i], e, fill("stones.elements[%d]", {int64_t(i)}));
                // `text` leaves `e` empty for a value that is no text, so this skips both that
                // case and an element written as an empty text. Either would end up as an empty
                // middle part in drawn stone keys.
                if (!e.empty())
                    c.elements.push_back(e);
            }
        whole_at(s, "combine_a_to_b", c.combine_a_to_b, "stones.combine_a_to_b", 1);
        // A file asking for fewer than one hit per stone still needs a hit for each.
        whole_at(s, "cave_hits_per_stone", c.cave_hits_per_stone, "stones.cave_hits_per_stone",
                 INT64_MIN / 2);
        c.cave_hits_per_stone = std::max<int64_t>(1, c.cave_hits_per_stone);
        if (const Value *chance = s.if_contains("cave_grade_b_chance"))
            if (number(*chance, c.cave_grade_b_chance, "stones.cave_grade_b_chance") &&
                (c.cave_grade_b_chance < 0.0 || c.cave_grade_b_chance > 1.0))
                fault("stones.cave_grade_b_chance", "not within 0 to 1");
    }

    // Reads one refine option, whose range is given either as `bounds` or as a `low` and a `high`
    // pair. `tiers` is the number of tiers already read and sets how many bounds are needed.
    void option(std::string_view id, const Dict &o, size_t tiers, Content &c) {
        const std::string where = fill("refine.options.%s", {id});
        Option made;
        made.id = std::string(id);
        if (const Value *trigger = o.if_contains("trigger"))
            text(*trigger, made.trigger, where + ".trigger");
        made.label = made.id;
        if (const Value *label = o.if_contains("label"))
            text(*label, made.label, where + ".label");
        // Only numbers that pass are counted. With four tiers five bounds are needed, so a list of
        // five with one wrong entry gives two error lines: one for the entry and one for the
        // count.
        if (const List *bounds = list(o, "bounds", where + ".bounds")) {
            for (size_t i = 0; i < bounds->size(); ++i) {
                double b = 0.0;
                if (number((*bounds)[i], b, fill("%s.bounds[%d]", {std::string_view(where), int64_t(i)})))
                    made.bounds.push_back(b);
            }
            // Every tier reads its range from two neighbouring bounds.
            if (made.bounds.size() < tiers + 1)
                fault(where + ".bounds", fill("needs %d entries", {int64_t(tiers + 1)}));
        } else {
            // Reached when `bounds` is missing or not a list. Both pairs are then required with
            // exactly two numbers each; a faulty pair leaves the option's own defaults in place.
            for (const char *end : {"low", "high"}) {
                const List *pair = list(o, end, where + "." + end);
                double *into = std::string_view(end) == "low" ? made.low : made.high;
                if (!pair || pair->size() != 2) {
                    fault(where + "." + end, "needs two numbers");
                    continue;
                }
                for (size_t i = 0; i < 2; ++i)
                    number((*pair)[i], into[i],
                           fill("%s.%s[%d]", {std::string_view(where), end, int64_t(i)}));
            }
        }
        c.options.push_back(std::move(made));
    }

    // The tiers have to be read before the options, because `option` checks its bounds against the
    // number of tiers stored by then.
    void refine(const Dict &r, Content &c) {
        if (const List *tiers = list(r, "tiers", "refine.tiers"))
            for (size_t i = 0; i < tiers->size(); ++i) {
                const std::string where = fill("refine.tiers[%d]", {int64_t(i)});
                const Dict *t = (*tiers)[i].if_object();
                if (!t) {
                    fault(where, "not a record");
                    continue;
                }
                // A tier with a wrong or missing field is reported but still stored, so the tier
                // count stays right for the options. Document order matters too: `apply_stats`
                // takes the last tier as the top one.
                Tier made;
                if (const Value *id = t->if_contains("id"))
                    text(*id, made.id, where + ".id");
                if (made.id.empty())
                    fault(where + ".id", "missing");
                if (const Value *w = t->if_contains("weight"))
                    if (number(*w, made.weight, where + ".weight") && made.weight < 0.0)
                        fault(where + ".weight", "below 0");
                made.name = made.id;
                if (const Value *name = t->if_contains("name"))
                    text(*name, made.name, where + ".name");
                if (const Value *color = t->if_contains("color")) {
                    std::string shown;
                    text(*color, shown, where + ".color");
                    // The leading # is optional in the document and dropped in the content:
                    // "#ffcc00" is stored as "ffcc00".
                    if (!shown.empty() && shown[0] == '#')
                        shown.erase(0, 1);
                    const bool hex =
                        shown.size() == 6 && std::all_of(shown.begin(), shown.end(), [](char ch) {
                            // The cast is needed because `isxdigit` is undefined for a negative
                            // char, which a byte outside ASCII can be.
                            return std::isxdigit(static_cast<unsigned char>(ch)) != 0;
                        });
                    // A colour that is no text was already reported by `text`, so only a text of
                    // the wrong form adds an error here. In both cases the tier keeps its default
                    // colour.
                    if (color->is_string() && !hex)
                        fault(where + ".color", "not a colour rrggbb");
                    else if (hex)
                        made.color = shown;
                }
                c.tiers.push_back(std::move(made));
            }
        if (const Dict *options = record(r, "options", "refine.options", false))
            for (const auto &[k, v] : *options) {
                if (const Dict *o = v.if_object())
                    option(k, *o, c.tiers.size(), c);
                else
                    fault(fill("refine.options.%s", {std::string_view(k)}), "not a record");
            }
        whole_list(r, "row_unlock_levels", c.row_unlock_levels, "refine.row_unlock_levels", 0);
        if (const Dict *owned = record(r, "owned", "refine.owned", false))
            for (const auto &[k, v] : *owned) {
                const std::string where = fill("refine.owned.%s", {std::string_view(k)});
                const Dict *o = v.if_object();
                if (!o) {
                    fault(where, "not a record");
                    continue;
                }
                OwnedBonus made;
                if (const Value *stat = o->if_contains("stat"))
                    text(*stat, made.stat, where + ".stat");
                if (const Value *value = o->if_contains("value"))
                    number(*value, made.value, where + ".value");
                // The stat name is not checked against a list here; `apply_stats` gives no bonus
                // for a name it does not know.
                c.owned[std::string(k)] = made;
            }
        // The keys are counts of top tier rows written as text, and `apply_stats` looks up "3",
        // "4" and "5". Zero and negative steps are let in because they mean no bonus there.
        whole_map(r, "owned_steps", c.owned_steps, "refine.owned_steps", INT64_MIN / 2);
        whole_map(r, "dice_by_rarity", c.dice_by_rarity, "refine.dice_by_rarity", 0);
        if (const Value *m = r.if_contains("lock_cost_multiplier"))
            number(*m, c.lock_cost_multiplier, "refine.lock_cost_multiplier");
        whole_at(r, "stones_per_reroll", c.stones_per_reroll, "refine.stones_per_reroll", 0);
    }

    void grounds(const Dict &g, Content &c) {
        if (const List *levels = list(g, "slot_proficiency", "grounds.slot_proficiency"))
            for (size_t i = 0; i < levels->size(); ++i) {
                double at = 0.0;
                // The place in this list matters, so a wrong entry is not skipped: 10, "x", 30
                // keeps only 10. Reading of the section ends here, and the fields below keep their
                // defaults.
                if (!number((*levels)[i], at, fill("grounds.slot_proficiency[%d]", {int64_t(i)})))
                    return;
                c.slot_proficiency.push_back(at);
            }
        whole_at(g, "daily", c.daily, "grounds.daily", 0);
        whole_at(g, "skill_level", c.skill_level, "grounds.skill_level", 0);
        whole_map(g, "seconds_by_rarity", c.seconds_by_rarity, "grounds.seconds_by_rarity", 0);
        whole_list(g, "reward_by_proficiency", c.reward_by_proficiency, "grounds.reward_by_proficiency", 0);
        whole_map(g, "stone_factor_by_rarity", c.stone_factor_by_rarity, "grounds.stone_factor_by_rarity", 0);
    }
};

// The sum of the `value` of the skill's rows of option `opt`; a value that is no finite number
// counts as 0.
double rows_sum(const Dict &state, std::string_view id, std::string_view opt) {
    // Reads the saved record in place, since `view` would copy all of it on each call. A missing
    // or misshapen record simply sums to 0.
    const Value *sub = state.if_contains(KEY);
    const Dict *mods = sub ? sub->if_object() : nullptr;
    if (!mods)
        return 0.0;
    const Dict &entry = json::rec(json::rec(*mods, "refine"), id);
    double sum = 0.0;
    for (const Value &v : json::list(entry, "rows")) {
        const Dict *row = v.if_object();
        if (!row)
            continue;
        // An option may stand in several rows and then adds up: two "mana" rows of 10 and 5 give
        // 15.
        const Value *o = row->if_contains("opt");
        if (!o || !o->is_string() || o->get_string() != opt)
            continue;
        const double value = json::num(*row, "value");
        if (std::isfinite(value))
            sum += value;
    }
    return sum;
}

// A cut of `percent` leaves a share from `least` to 1: rows never add to a cost.
double mods_share(double percent, double least = 0.0) {
    // A sum of 30 leaves 0.7 of the cost, 150 leaves `least`, and a negative sum leaves the full
    // cost.
    return std::clamp(1.0 - percent / 100.0, least, 1.0);
}

// Content keeps a skill's cooldown cuts below 100 %; an edited save still cannot make a skill fire
// every step.
constexpr double LEAST_COOLDOWN_SHARE = 0.01;

// A negative count in a save reads as 0, so it can neither pay for anything nor swallow stones
// added later.
int64_t bag_count(const Dict &bag, std::string_view key) {
    return std::max<int64_t>(0, json::whole(bag, key));
}

// Adds `n`, which may be negative, and holds the result between 0 and `COUNT_CAP`. An entry that
// reaches 0 is removed, so the bag does not collect empty keys. Taking more than is held just ends
// at 0, so callers check the count first.
void bag_add(Dict &bag, std::string_view key, int64_t n) {
    const int64_t next = std::clamp<int64_t>(bag_count(bag, key) + n, 0, COUNT_CAP);
    if (next <= 0)
        json::erase_stable(bag, key);
    else
        bag[key] = next;
}

// Keeps empty parts: "a::b" gives three parts and an empty key gives one. Callers must therefore
// check that there are three before they read the second or third.
std::vector<std::string> key_parts(std::string_view key) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = key.find(':', start);
        parts.emplace_back(
            key.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return parts;
        start = at + 1;
    }
}

const catalogue_skill_runtime::Row *catalogue_row(const GameState &game, std::string_view id) {
    return catalogue_skill_runtime::find(game, id);
}

} // namespace

const Option *Content::option(std::string_view id) const {
    return find_row::where(options, &Option::id, id);
}

const Tier *Content::tier(std::string_view id) const {
    return find_row::where(tiers, &Tier::id, id);
}

const StoneKind *Content::kind(std::string_view id) const {
    return find_row::where(kinds, &StoneKind::id, id);
}

// The smallest and largest value the option can show over all tiers. Minimum and maximum are
// searched for, so bounds or pairs written in falling order work as well.
std::pair<double, double> Content::span(const Option &o) const {
    if (!o.bounds.empty()) {
        const auto [lo, hi] = std::minmax_element(o.bounds.begin(), o.bounds.end());
        return {*lo, *hi};
    }
    const double ends[] = {o.low[0], o.low[1], o.high[0], o.high[1]};
    // With a single tier, or none, only the low pair counts. For low 1, 2 and high 3, 5 the span
    // is 1 to 2 with one tier and 1 to 5 with two or more.
    const double *shown = tiers.size() > 1 ? ends + 4 : ends + 2;
    return {*std::min_element(ends, shown), *std::max_element(ends, shown)};
}

// Returns a content object even on failure: an unreadable document gives plain defaults. A missing
// section is an error but does not keep the others from being read.
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    auto made = std::make_shared<Content>();
    const content_cache::Document d = content_error::read(files, PATH, errors);
    if (!d.ok())
        return made;
    ModsReader read{errors};
    if (const Dict *stones = read.record(d.doc, "stones", "stones", true))
        read.stones(*stones, *made);
    if (const Dict *refine = read.record(d.doc, "refine", "refine", true))
        read.refine(*refine, *made);
    if (const Dict *grounds = read.record(d.doc, "grounds", "grounds", true))
        read.grounds(*grounds, *made);
    return made;
}

const Content &content(const ContentDB &db) {
    return feature_kit::doc<Content>(&db, CONTENT);
}

const Content &content(const GameState &game) {
    return feature_kit::doc<Content>(game.data().get(), CONTENT);
}

Dict empty() {
    return Dict{{"version", 1},      {"revision", 0},    {"bag", Dict{}},
                {"sockets", Dict{}}, {"refine", Dict{}}, {"rng_state", ""}};
}

// Returns a copy, so callers may edit it freely and the game sees nothing until the copy is
// written back. A saved value that is no record counts as absent.
Dict view(const Dict &state) {
    const Value *v = state.if_contains(KEY);
    return v && v->is_object() ? v->get_object() : empty();
}

// Puts an edited copy back, recalculates the hero and then saves. `previous` must be a snapshot
// taken before the state changes; `socket` and `combine` can take it as late as the call itself
// because their edits are still only in `sub`. `extra` goes into the result on success only.
Dict commit(GameState &game, Dict previous, Dict sub, std::string_view message, const Dict &extra) {
    sub["revision"] = std::clamp<int64_t>(json::whole(sub, "revision") + 1, 0, COUNT_CAP);
    game.state()[KEY] = std::move(sub);
    game.recalculate();
    if (!game.commit_path_transaction(std::move(previous)))
        return game.result(false, "Could not be saved. Nothing changed.");
    return game.result(true, message, extra);
}

// Goes on with the stream stored in the record. If there is none, or its text is refused, a new
// one is seeded with a draw from the game's own generator. The caller must store the state again
// after drawing, or the next call repeats the same draws.
Rng open_stream(GameState &game, const Dict &sub) {
    Rng stream;
    const std::string saved = json::text(sub, "rng_state");
    if (saved.empty() || !stream.set_state_text(saved))
        stream.set_state(game.rng().randi());
    return stream;
}

// A key is valid only with exactly three parts: a known kind, a listed element and a grade of that
// same kind. The count is checked first because the other tests index the parts.
bool key_ok(const Content &c, std::string_view key) {
    const std::vector<std::string> parts = key_parts(key);
    if (parts.size() != 3)
        return false;
    const StoneKind *kind = c.kind(parts[0]);
    return kind && std::find(c.elements.begin(), c.elements.end(), parts[1]) != c.elements.end() &&
           std::find(kind->grades.begin(), kind->grades.end(), parts[2]) != kind->grades.end();
}

// Also copes with keys the content does not know: an unknown kind is shown by its id, and a key
// without three parts is returned unchanged.
std::string stone_name(const Content &c, std::string_view key) {
    const std::vector<std::string> parts = key_parts(key);
    if (parts.size() != 3)
        return std::string(key);
    const StoneKind *kind = c.kind(parts[0]);
    return fill("%s · %s · %s", {kind ? std::string_view(kind->name) : std::string_view(parts[0]),
                                 ascii_case::upper_first(parts[1]), ascii_case::upper(parts[2])});
}

std::string socket_of(const Dict &state, std::string_view id) {
    return json::text(json::rec(view(state), "sockets"), id);
}

bool can_socket(const GameState &game, std::string_view id, std::string_view key) {
    const catalogue_skill_runtime::Row *row = catalogue_row(game, id);
    const std::vector<std::string> parts = key_parts(key);
    // The order matters: `key_ok` proves that there are three parts before the second is read as
    // the stone's element.
    return row && key_ok(content(game), key) && parts[1] == row->element;
}

// Sets a stone into a skill, or takes the held one out when `key` is empty. The edits go to the
// copy in `sub`, so each early return leaves the saved state as it was.
Dict socket(GameState &game, std::string_view id, std::string_view key) {
    const Content &c = content(game);
    Dict sub = view(game.state());
    Dict &sockets = json::rec_mut(sub, "sockets");
    Dict &bag = json::rec_mut(sub, "bag");
    const std::string held = json::text(sockets, id);
    if (key.empty()) {
        if (held.empty())
            return game.result(false, "No stone set.");
        json::erase_stable(sockets, id);
        bag_add(bag, held, 1);
        return commit(game, game.path_transaction_snapshot(), std::move(sub), "Stone returned to the bag.");
    }
    if (!can_socket(game, id, key))
        return game.result(false, "The stone must share the skill's element.");
    // Checked before the held stone goes back, so setting the same stone again with none left in
    // the bag is refused.
    if (bag_count(bag, key) < 1)
        return game.result(false, "You have no such stone.");
    // The replaced stone returns to the bag instead of being lost. With 2 of the new stone in the
    // bag, a swap leaves 1 of it and one more of the old.
    if (!held.empty())
        bag_add(bag, held, 1);
    bag_add(bag, key, -1);
    sockets[id] = std::string(key);
    return commit(game, game.path_transaction_snapshot(), std::move(sub),
                  fill("%s set.", {stone_name(c, key)}));
}

Dict combine(GameState &game, std::string_view key) {
    const Content &c = content(game);
    if (!key_ok(c, key) || !key.ends_with(":a"))
        return game.result(false, "Only A stones combine.");
    Dict sub = view(game.state());
    Dict &bag = json::rec_mut(sub, "bag");
    // At least one stone is always asked for; a need of 0 would forge a B stone out of nothing.
    const int64_t need = std::max<int64_t>(1, c.combine_a_to_b);
    if (bag_count(bag, key) < need)
        return game.result(false, fill("Needs %d of the same stone.", {need}));
    bag_add(bag, key, -need);
    // Swaps only the last letter, which the check above proved to be the grade, so kind and
    // element stay the same. With a need of 3, a bag of 7 A stones ends with 4 and one B stone.
    const std::string made = std::string(key.substr(0, key.size() - 1)) + "b";
    bag_add(bag, made, 1);
    return commit(game, game.path_transaction_snapshot(), std::move(sub),
                  fill("%s forged.", {stone_name(c, made)}));
}

// Draws one stone for each full `cave_hits_per_stone` hits and returns their keys, with repeats.
// At 10 hits per stone, 25 hits give 2 stones and the other 5 are not carried over. Unlike
// `commit`, it neither recalculates nor saves, so that is left to the caller.
std::vector<std::string> grant_cave_stones(GameState &game, int64_t hits) {
    const Content &c = content(game);
    const int64_t count = hits / std::max<int64_t>(1, c.cave_hits_per_stone);
    std::vector<std::string> granted;
    // Without kinds or elements there is nothing to draw from.
    if (count <= 0 || c.kinds.empty() || c.elements.empty())
        return granted;
    Dict sub = view(game.state());
    Rng stream = open_stream(game, sub);
    Dict &bag = json::rec_mut(sub, "bag");
    for (int64_t i = 0; i < count; ++i) {
        // Each stone draws its kind, then its element, then its grade. Changing this order would
        // change what a saved stream state yields.
        const StoneKind &kind = c.kinds[size_t(stream.randi_range(0, int64_t(c.kinds.size()) - 1))];
        const std::string &element =
            c.elements[size_t(stream.randi_range(0, int64_t(c.elements.size()) - 1))];
        const char *grade = stream.randf() < c.cave_grade_b_chance ? "b" : "a";
        std::string key = kind.id + ":" + element + ":" + grade;
        bag_add(bag, key, 1);
        granted.push_back(std::move(key));
    }
    // Storing the advanced state lets the next grant go on from here. The revision rises once for
    // the whole grant, not once per stone.
    sub["rng_state"] = stream.state_text();
    sub["revision"] = std::clamp<int64_t>(json::whole(sub, "revision") + 1, 0, COUNT_CAP);
    game.state()[KEY] = std::move(sub);
    return granted;
}

// Only damage skills can be refined; an id that the catalogue does not know is refused too.
bool refinable(const GameState &game, std::string_view id) {
    const catalogue_skill_runtime::Row *row = catalogue_row(game, id);
    return row && row->effect == catalogue_skill_runtime::Effect::Damage;
}

double mana(const Dict &state, std::string_view id, double base) {
    return base * mods_share(rows_sum(state, id, "mana"));
}

double cooldown(const Dict &state, std::string_view id, double base) {
    // The cut stops at one hundredth of the base: rows summing to 120 turn a base of 10 into 0.1,
    // where mana would fall to 0.
    return base * mods_share(rows_sum(state, id, "cooldown"), LEAST_COOLDOWN_SHARE);
}

int64_t strikes(const Dict &state, std::string_view id, double base) {
    const double share = std::max(0.0, 1.0 - rows_sum(state, id, "strikes") / 100.0);
    // The small addend makes up for rounding before the floor. A base of 10 with a cut of 80 comes
    // out just under 2 in doubles and would otherwise drop to 1.
    const double n = std::floor(base * share + 0.0001);
    return std::max<int64_t>(1, json::saturate_int64(n, 1));
}

double duration(const Dict & /*state*/, std::string_view /*id*/, double base) {
    return base;
}

// The factor for one hit on this enemy. "damage" rows count against everyone, "counter" rows only
// when the skill's element is strong against the enemy's. The two multiply: 20 and 50 give 1.2 *
// 1.5 = 1.8.
double damage(const GameState &game, std::string_view id, const Enemy &enemy) {
    double factor = std::max(0.0, 1.0 + rows_sum(game.state(), id, "damage") / 100.0);
    // Without content there is no row, and the function returns before the affinity check, which
    // needs the content.
    const catalogue_skill_runtime::Row *row = game.data() ? catalogue_row(game, id) : nullptr;
    if (!row)
        return factor;
    if (element_affinity::relation(*game.data(), Value(row->element),
                                   Value(text_of(enemy.affinity_element))) == "strong")
        factor *= std::max(0.0, 1.0 + rows_sum(game.state(), id, "counter") / 100.0);
    return factor;
}

// Adds two kinds of bonus: resist and accuracy rows count for equipped skills only, while the
// owned bonus counts for any refined skill with enough top tier rows, equipped or not.
void apply_stats(const GameState &game, HeroStats &stats) {
    const Dict &refine = json::rec(json::rec(game.state(), KEY), "refine");
    if (refine.empty())
        return;
    double resist = 0.0, accuracy = 0.0;
    for (const catalogue_skill_runtime::Row *row : catalogue_skill_runtime::equipped(game)) {
        resist += rows_sum(game.state(), row->id, "resist");
        accuracy += rows_sum(game.state(), row->id, "accuracy");
    }
    if (accuracy > 0.0)
        stats.accuracy += accuracy;

    const Content &c = content(game);
    const std::string top = c.tiers.empty() ? std::string() : c.tiers.back().id;
    for (const auto &[id, entry] : refine) {
        const auto owned = c.owned.find(std::string_view(id));
        if (owned == c.owned.end() || !entry.is_object())
            continue;
        int64_t count = 0;
        // The test for an empty `top` matters when the content has no tiers: a row with an empty
        // tier text would otherwise match and count.
        for (const Value &v : json::list(entry.get_object(), "rows"))
            if (const Dict *row = v.if_object(); row && !top.empty() && json::text(*row, "tier") == top)
                ++count;
        if (count < 3)
            continue;
        // Three top tier rows are the least that pay, and more than five count as five. With an
        // owned value of 2 and a step of 3 for "4", a skill with four such rows gives 2 * 3 = 6.
        const auto step = c.owned_steps.find(std::to_string(std::min<int64_t>(count, 5)));
        if (step == c.owned_steps.end() || step->second <= 0)
            continue;
        const double v = owned->second.value * double(step->second);
        const std::string &stat = owned->second.stat;
        // Health and attack bonuses multiply the stat reached so far, so two skills of 10 percent
        // give 1.21 and not 1.2. The upper clamp keeps the product finite. The remaining stats are
        // added to, with crit damage turned from percent into a share.
        if (stat == "health_percent")
            stats.health = std::clamp(stats.health * (1.0 + v / 100.0), 0.0, 1e300);
        else if (stat == "attack_percent")
            stats.attack = std::clamp(stats.attack * (1.0 + v / 100.0), 0.0, 1e300);
        else if (stat == "crit_damage_percent")
            stats.crit_multiplier += v / 100.0;
        else if (stat == "evasion")
            stats.dodge += v;
        else if (stat == "accuracy")
            stats.accuracy += v;
    }
    if (resist > 0.0)
        stats.skill_resist = std::clamp(resist / 100.0, 0.0, 0.5);
}

// This and the next three functions take the game instead of its state and pass the call on, so
// the rules above need nothing but the saved record.
double tuned_mana(const GameState &game, std::string_view id, double base) {
    return mana(game.state(), id, base);
}

double tuned_cooldown(const GameState &game, std::string_view id, double base) {
    return cooldown(game.state(), id, base);
}

double tuned_duration(const GameState &game, std::string_view id, double base) {
    return duration(game.state(), id, base);
}

int64_t counted_strikes(const GameState &game, std::string_view id, double base) {
    return strikes(game.state(), id, base);
}

void apply_to_hero(GameState &game, HeroStats &stats) {
    apply_stats(game, stats);
}

} // namespace skill_mods
