/*
 * Checks the group document, keeps it when it is sound and answers lookups from the kept copy. The
 * check walks from the roster to the members, their groups and the rows of each group, and every
 * step adds its lines to one shared list, so a bad document reports its faults together and not
 * just the first. `load` fills a catalogue only when that list stays empty, and `problems` runs
 * the same check but drops the rules it read. The lookups scan the accepted roster for a member
 * and give an empty or false answer when it is not there.
 */
#include "companions/witness_group_catalog.h"

#include "companions/witness_support.h"
#include "game/content_db.h"
#include "game/feature_kit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

namespace witness_group_catalog {

namespace {

constexpr std::array<std::string_view, 3> GROUPS = {"I", "II", "III"};
constexpr std::array<std::string_view, 3> ROW_STATES = {"legacy", "ready_candidate", "blocked"};
constexpr size_t ROWS_PER_GROUP = 3;

// `where` already ends in a dot, so the field name can be added straight on: a bad state in the
// second member's first group II row is reported at "roster[1].groups.II[0].state".
void check_group_row(const Dict &row, const std::string &where, std::string_view path,
                     std::vector<std::string> &errors) {
    for (std::string_view key : {"key", "label", "source_role"}) {
        const Value *v = row.if_contains(key);
        if (!v || !v->is_string())
            errors.push_back(content_error::line(path, where + std::string(key), "not a text"));
    }
    const Value *state = row.if_contains("state");
    if (!state || !state->is_string() ||
        std::find(ROW_STATES.begin(), ROW_STATES.end(), std::string_view(state->get_string())) ==
            ROW_STATES.end())
        errors.push_back(
            content_error::line(path, where + "state", "not legacy, ready_candidate or blocked"));
    // A row may leave the track out. Only its type is checked here, not whether the name is a
    // track that the support companions have.
    if (const Value *track = row.if_contains("runtime_track"); track && !track->is_string())
        errors.push_back(content_error::line(path, where + "runtime_track", "not a text"));
}

// `ids` is shared by all member rows of one check, which is how a repeated id is found. A bad id
// does not end the check: the member's groups are still looked at.
void check_member(const Dict &member, const std::string &where, std::string_view path,
                  std::set<std::string> &ids, std::vector<std::string> &errors) {
    const Value *id = member.if_contains("id");
    // The id goes into `ids` only once it is known to be a support companion, so an unknown id is
    // reported as unknown and never as listed twice.
    if (!id || !id->is_string() || !witness_support::definition(id->get_string()))
        errors.push_back(content_error::line(path, where + "id", "not a support companion"));
    else if (!ids.insert(std::string(id->get_string())).second)
        errors.push_back(content_error::line(path, where + "id", "listed twice"));
    const Value *groups = member.if_contains("groups");
    if (!groups || !groups->is_object()) {
        errors.push_back(content_error::line(path, where + "groups", "not a record"));
        return;
    }
    const Dict &g = groups->get_object();
    // The count and the three lookups below work together: three entries with I, II and III all
    // found leave no room for another key. A record of I, II and IV passes the count but fails at
    // the lookup of III.
    if (g.size() != GROUPS.size())
        errors.push_back(content_error::line(path, where + "groups", "must hold exactly I, II and III"));
    for (std::string_view name : GROUPS) {
        const std::string at = where + "groups." + std::string(name);
        const Value *rows = g.if_contains(name);
        if (!rows || !rows->is_array() || rows->get_array().size() != ROWS_PER_GROUP) {
            // Goes on with the next group, so one bad list does not hide faults in the others.
            errors.push_back(content_error::line(path, at, "not a list of exactly 3 rows"));
            continue;
        }
        const List &list = rows->get_array();
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string row_at = at + "[" + std::to_string(i) + "].";
            if (const Dict *row = list[i].if_object())
                check_group_row(*row, row_at, path, errors);
            else
                errors.push_back(
                    content_error::line(path, at + "[" + std::to_string(i) + "]", "not a record"));
        }
    }
}

// Each rule a finite number above 0; the cap and the base are fixed, the growth and step bounded.
void check_rules(const Dict &doc, std::string_view path, Rules &out, std::vector<std::string> &errors) {
    const Value *v = doc.if_contains("original_rules");
    if (!v || !v->is_object()) {
        errors.push_back(content_error::line(path, "original_rules", "not a record"));
        return;
    }
    const Dict &rules = v->get_object();
    // `exactly` and `at_most` are alternatives, and 0 means that the limit does not apply. The
    // growth has `exactly` 0 and `at_most` 1.2, so 1.15 is stored and 1.25 is refused.
    struct Rule {
        std::string_view key;
        double *into;
        double exactly;
        double at_most;
    };
    const Rule table[] = {
        {"advanced_cap", &out.advanced_cap, ADVANCED_CAP, 0.0},
        {"advanced_cost_base", &out.advanced_cost_base, ADVANCED_COST_BASE, 0.0},
        {"advanced_cost_growth", &out.advanced_cost_growth, 0.0, ADVANCED_COST_GROWTH_MAX},
        {"advanced_step", &out.advanced_step, 0.0, ADVANCED_STEP_MAX},
    };
    for (const Rule &rule : table) {
        const std::string at = "original_rules." + std::string(rule.key);
        const std::optional<double> n = json::finite_of(rules.if_contains(rule.key));
        if (!n || !(*n > 0.0)) {
            errors.push_back(content_error::line(path, at, "not a finite number above 0"));
            continue;
        }
        // Both fixed values, 20 and 12, are exact as doubles, so a plain comparison needs no
        // tolerance.
        if (rule.exactly > 0.0 && *n != rule.exactly)
            errors.push_back(
                content_error::line(path, at, "must be " + content_error::number_text(rule.exactly)));
        else if (rule.at_most > 0.0 && *n > rule.at_most)
            errors.push_back(
                content_error::line(path, at, "must be at most " + content_error::number_text(rule.at_most)));
        else
            *rule.into = *n;
    }
}

// `rules` is filled value by value as each one passes, so it can be partly filled when errors come
// back. Callers may use it only when the returned list is empty.
std::vector<std::string> check(const Dict &doc, std::string_view path, Rules &rules) {
    std::vector<std::string> errors;
    const Value *version = doc.if_contains("schema_version");
    // A version that is no finite number gives an empty optional, which is unequal to 1, so it
    // takes the same error as a wrong number.
    if (json::finite_of(version) != std::optional<double>(1.0))
        errors.push_back(content_error::line(path, "schema_version", "must be 1"));
    const Value *roster = doc.if_contains("roster");
    // The roster must be as long as `IDS`. Since unknown and repeated ids are refused too, a
    // companion cannot be listed twice in place of another.
    if (!roster || !roster->is_array() || roster->get_array().size() != witness_support::IDS.size()) {
        errors.push_back(content_error::line(path, "roster", "not a list of exactly 4 member rows"));
    } else {
        std::set<std::string> ids;
        const List &rows = roster->get_array();
        for (size_t i = 0; i < rows.size(); ++i) {
            const std::string where = "roster[" + std::to_string(i) + "]";
            if (const Dict *member = rows[i].if_object())
                check_member(*member, where + ".", path, ids, errors);
            else
                errors.push_back(content_error::line(path, where, "not a record"));
        }
    }
    check_rules(doc, path, rules, errors);
    return errors;
}

// The pointer leads into the catalogue's own document and must not outlive it. Null for an id the
// roster does not hold, and for a catalogue that was left empty.
const Dict *member_row(const Catalog &c, std::string_view id) {
    for (const Value &v : json::list(c.document, "roster"))
        if (const Dict *row = v.if_object(); row && json::text(*row, "id") == id)
            return row;
    return nullptr;
}

} // namespace

std::vector<std::string> problems(const Dict &document, std::string_view path) {
    Rules rules;
    return check(document, path, rules);
}

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    auto catalog = std::make_shared<Catalog>();
    // Missing, the catalogue stays empty and every advanced training closed; present, it must be sound.
    const content_cache::Document read = content_error::read(files, PATH, errors);
    if (!read.ok())
        return catalog;
    // The rules are read into a local first, so a rejected document leaves the catalogue's rules
    // at 0 and not half filled.
    Rules rules;
    // A list of its own decides whether this document is sound, because `errors` belongs to the
    // caller and may already hold lines when `load` is called.
    std::vector<std::string> found = check(read.doc, PATH, rules);
    if (!found.empty()) {
        errors.insert(errors.end(), found.begin(), found.end());
        return catalog;
    }
    catalog->document = read.doc;
    catalog->rules = rules;
    catalog->loaded = true;
    return catalog;
}

const Catalog &of(const ContentDB *db) {
    return feature_kit::doc<Catalog>(db, CONTENT);
}

Dict document(const ContentDB *db) {
    return of(db).document;
}

Dict member(const ContentDB *db, std::string_view id) {
    const Dict *row = member_row(of(db), id);
    return row ? *row : Dict{};
}

Dict rules(const ContentDB *db) {
    return json::rec(of(db).document, "original_rules");
}

List rows(const ContentDB *db, std::string_view id, std::string_view group) {
    const Dict *row = member_row(of(db), id);
    return row ? json::list(json::rec(*row, "groups"), group) : List{};
}

// Track and state must match on the same row. If the row for a track is blocked, a ready candidate
// for another track does not open it; one matching row among the three is enough.
bool advanced_ready(const ContentDB *db, std::string_view id, std::string_view track) {
    const Dict *row = member_row(of(db), id);
    if (!row)
        return false;
    for (const Value &v : json::list(json::rec(*row, "groups"), "II"))
        if (const Dict *r = v.if_object();
            r && json::text(*r, "runtime_track") == track && json::text(*r, "state") == "ready_candidate")
            return true;
    return false;
}

} // namespace witness_group_catalog
