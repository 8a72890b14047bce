/*
 * Answers tutorial conditions and triggers from the saved state, the screen behind HostView and,
 * for progress checks, a baseline taken earlier. `holds` walks the keys of a condition and hands
 * each known one to condition_key_holds, which calls `holds` again for the entries of `any` and
 * `all`. Paths are resolved by `read` and reduced by `metric` or `text_form`, both when the
 * baseline is taken and when it is compared, so the two sides always match in form. `baseline`
 * must therefore run before the progress it measures, and its result must reach `holds` through
 * Context::base. `triggered` is a second entry point that shares the path, gate and name helpers.
 */
#include "tutorial/tutorial_conditions.h"

#include "base/log.h"
#include "growth/content_unlocks.h"

#include <charconv>

namespace tutorial_conditions {

namespace {

// Keep this table and the branches of condition_key_holds in step: `holds` rejects a key missing
// here before its branch is ever reached.
constexpr std::string_view CONDITION_KEYS[] = {"page",    "over_window", "window",  "no_window", "node",
                                               "no_node", "grows",       "changes", "min",       "has",
                                               "gate",    "mode",        "tap",     "any",       "all"};

// Null and records are false, even a record with entries. A text counts by emptiness alone, so "0"
// and "false" are both true.
bool condition_truth(const Value &v) {
    if (const bool *b = v.if_bool())
        return *b;
    if (const auto n = json::number_of(v))
        return *n != 0;
    if (const auto *s = v.if_string())
        return !s->empty();
    if (const List *l = v.if_array())
        return !l->empty();
    return false;
}

// One path or a list of them.
std::vector<std::string> condition_paths(const Value &v) {
    // Entries that are no text are dropped, but an empty text stays in, unlike in `names`.
    std::vector<std::string> out;
    if (const auto *s = v.if_string())
        out.emplace_back(*s);
    else if (const List *list = v.if_array())
        for (const Value &p : *list)
            if (const auto *s = p.if_string())
                out.emplace_back(*s);
    return out;
}

bool condition_among(const Value &v, std::string_view wanted) {
    if (const auto *s = v.if_string())
        return *s == wanted;
    if (const List *list = v.if_array())
        for (const Value &e : *list)
            if (const auto *s = e.if_string(); s && *s == wanted)
                return true;
    return false;
}

// A null table is replaced by an empty one, so both cases go through the same rule.
bool condition_gate_open(const content_unlocks::Gates *gates, const Dict &state, std::string_view id) {
    static const content_unlocks::Gates none;
    return content_unlocks::open(gates ? *gates : none, state, id);
}

int64_t condition_highest(const Dict &state) {
    return json::whole(state, "highest_stage", 0);
}

// The prefix keeps the two kinds apart: with 50 diamonds, "grows" on "wallets.diamond" stores the
// number 50 under "grows:wallets.diamond", while "changes" on that path stores a text under its
// own key.
void condition_fill_baseline(const Value &condition, const Dict &state, Dict &out) {
    const Dict *c = condition.if_object();
    if (!c)
        return;
    if (const Value *grows = c->if_contains("grows"))
        for (const std::string &p : condition_paths(*grows))
            out["grows:" + p] = metric(read(state, p));
    if (const Value *changes = c->if_contains("changes"))
        for (const std::string &p : condition_paths(*changes))
            out["changes:" + p] = text_form(read(state, p));
    // Nested conditions write into the same flat record. A path met twice is read from the same
    // state, so the second write changes nothing.
    for (const char *key : {"any", "all"})
        if (const Value *list = c->if_contains(key); list && list->is_array())
            for (const Value &inner : list->get_array())
                condition_fill_baseline(inner, state, out);
}

// Judges one key. The whole condition comes along as `c` because "page" also depends on its
// neighbour "over_window".
bool condition_key_holds(std::string_view key, const Value &v, const Dict &c, const Context &ctx) {
    const HostView *host = ctx.host;
    const bool open = host && host->window_open();
    if (key == "page") {
        const auto page = json::number_of(v);
        // The number check comes first because the fallback of -1 could otherwise match a host
        // that reports page -1.
        if (!page || !host || host->page_index() != json::whole(v, -1))
            return false;
        return !open || json::flag(c, "over_window");
    }
    // Only modifies "page"; as a key of its own it holds whatever its value, even false.
    if (key == "over_window")
        return true;
    // Without an open window the title compared is "", so an empty text in the condition matches
    // exactly then.
    if (key == "window")
        return condition_among(v, host && open ? host->window_title() : std::string());
    // A false value turns the question round and asks for an open window.
    if (key == "no_window")
        return condition_truth(v) ? !open : open;
    // Without a host nothing is found, so "node" fails and "no_node" holds.
    if (key == "node" || key == "no_node") {
        const bool found = host && host->finds(names(v), "", false);
        return key == "node" ? found : !found;
    }
    if (key == "grows" || key == "changes") {
        const bool grows = key == "grows";
        const std::vector<std::string> paths = condition_paths(v);
        // Without this test an empty path list would pass the loop below and hold.
        if (paths.empty())
            return false;
        for (const std::string &p : paths) {
            // Every path needs its starting point; without a baseline the key fails.
            const Value *then = ctx.base ? ctx.base->if_contains(std::string(key) + ":" + p) : nullptr;
            if (!then)
                return false;
            const Value *now = read(ctx.state, p);
            // Growth is strict: from 50, a reading of 50 fails and 51 holds. For "changes", equal
            // texts mean nothing happened.
            if (grows ? !(metric(now) > json::number_of(*then).value_or(0.0))
                      : (then->is_string() && text_form(now) == then->get_string()))
                return false;
        }
        return true;
    }
    if (key == "min") {
        const Dict *m = v.if_object();
        if (!m)
            return false;
        // A path that does not resolve measures 0, so it still meets a value of 0.
        return metric(read(ctx.state, json::text(*m, "path"))) >= json::num(*m, "value");
    }
    if (key == "has") {
        // Takes a single path only; a list of paths fails.
        const Value *at = v.is_string() ? read(ctx.state, v.get_string()) : nullptr;
        return at && metric(at) > 0;
    }
    if (key == "gate")
        return v.is_string() && condition_gate_open(ctx.gates, ctx.state, v.get_string());
    if (key == "mode")
        return condition_among(v, host ? host->combat_mode() : std::string("field"));
    // A false value asks for nothing and holds with or without a tap.
    if (key == "tap")
        return !condition_truth(v) || ctx.tapped;
    if (key == "any" || key == "all") {
        const List *list = v.if_array();
        if (!list)
            return false;
        const bool any = key == "any";
        // One loop serves both: "any" stops at the first entry that holds and returns true, "all"
        // at the first that fails and returns false. An empty list thus fails "any" and passes
        // "all".
        for (const Value &inner : *list)
            if (holds(&inner, ctx) == any)
                return any;
        return !any;
    }
    return false;
}

} // namespace

bool known_key(std::string_view key) {
    for (std::string_view k : CONDITION_KEYS)
        if (k == key)
            return true;
    return false;
}

std::vector<std::string> names(const Value &v) {
    std::vector<std::string> out;
    if (const auto *s = v.if_string()) {
        if (!s->empty())
            out.emplace_back(*s);
    } else if (const List *list = v.if_array()) {
        for (const Value &n : *list)
            if (const auto *s = n.if_string(); s && !s->empty())
                out.emplace_back(*s);
    }
    return out;
}

// The result points into `state`, so it is only good until that state changes.
const Value *read(const Dict &state, std::string_view path) {
    const Value *at = nullptr;
    const Dict *obj = &state;
    const List *list = nullptr;
    size_t start = 0;
    // The `<=` lets a trailing dot produce an empty last part, so "wallets." looks for an empty
    // key instead of resolving like "wallets".
    while (start <= path.size()) {
        const size_t dot = path.find('.', start);
        const std::string_view part =
            path.substr(start, dot == std::string_view::npos ? path.npos : dot - start);
        if (obj && obj->contains(part)) {
            at = &obj->at(part);
        } else if (list) {
            int64_t i = 0;
            const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), i);
            // The whole part must be a number: "1x" and an empty part are refused.
            if (ec != std::errc() || end != part.data() + part.size() || part.empty())
                return nullptr;
            const int64_t n = int64_t(list->size());
            // In a list of three, -1 becomes 2, the last entry; -4 becomes -1 and fails the range
            // check.
            if (i < 0)
                i += n;
            if (i < 0 || i >= n)
                return nullptr;
            at = &(*list)[size_t(i)];
        } else {
            return nullptr;
        }
        obj = at->if_object();
        list = at->if_array();
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return at;
}

double metric(const Value *v) {
    if (!v)
        return 0;
    if (const auto n = json::number_of(*v))
        return *n;
    if (const bool *b = v->if_bool())
        return *b ? 1 : 0;
    if (const List *l = v->if_array())
        return double(l->size());
    if (const auto *s = v->if_string())
        return s->empty() ? 0 : 1;
    if (const Dict *d = v->if_object()) {
        // {"a": 2, "b": [1, 1, 1], "c": "x"} gives 2 + 3 = 5. `counted` tells a sum of zero from
        // nothing to sum: {"a": 0} gives 0, while {"x": true, "y": true} gives 2, its entry count.
        double sum = 0;
        bool counted = false;
        for (const auto &entry : *d) {
            const Value &e = entry.value();
            if (json::is_number(e) || e.is_object() || e.is_array()) {
                sum += metric(&e);
                counted = true;
            }
        }
        return counted ? sum : double(d->size());
    }
    return 0;
}

std::string text_form(const Value *v) {
    // A missing path and a stored null read the same, so going from one to the other is no change.
    if (!v)
        return "null";
    return json::print_sorted(*v, json::Reals::Canonical).text;
}

Dict baseline(const Value &condition, const Dict &state) {
    Dict out;
    condition_fill_baseline(condition, state, out);
    return out;
}

bool holds(const Value *condition, const Context &ctx) {
    if (!condition)
        return false;
    const Dict *c = condition->if_object();
    if (!c)
        return condition_truth(*condition);
    if (c->empty())
        return false;
    bool ok = true;
    // The loop runs on after a failure so that later unknown keys still get their warning; known
    // keys are no longer evaluated by then.
    for (const auto &entry : *c) {
        const std::string_view key = entry.key();
        if (!known_key(key)) {
            // `insert` reports true only for a new key, so a shared set limits the log to one line
            // per key.
            if (!ctx.warned || ctx.warned->insert(std::string(key)).second)
                log_line::write_line(log_line::Level::Warn,
                                     "tutorial: unknown condition key " + std::string(key));
            ok = false;
            continue;
        }
        if (ok && !condition_key_holds(key, entry.value(), *c, ctx))
            ok = false;
    }
    return ok;
}

bool triggered(const tutorial_catalog::Trigger &t, const HostView *host, const Dict &state,
               const Dict &record, const content_unlocks::Gates *gates) {
    const std::string &type = t.type;
    if (type == "new_player")
        return json::text(record, "mode") == "new";
    if (type == "gate")
        return !t.gate.empty() && condition_gate_open(gates, state, t.gate);
    if (type == "stage")
        return t.value && condition_highest(state) >= *t.value;
    if (type == "level")
        return t.value && json::whole(state, "level", 1) >= *t.value;
    if (type == "state") {
        // The upper bound is inclusive: with max_stage 5 the trigger can fire at stage 5 but not
        // at 6.
        if (t.max_stage && condition_highest(state) > *t.max_stage)
            return false;
        return !t.path.empty() && metric(read(state, t.path)) >= t.min;
    }
    if (type == "page")
        return host && t.page && host->page_index() == *t.page && !host->window_open();
    if (type == "window")
        return host && host->window_open() && host->window_title() == t.title;
    if (type == "node") {
        const std::vector<std::string> wanted = names(t.node);
        // Asks for an uncovered widget, which the "node" condition does not.
        return host && !wanted.empty() && host->finds(wanted, "", true);
    }
    if (type == "after") {
        // A skipped tutorial counts as closed too, and the version it was closed at is not
        // compared.
        const bool closed =
            json::rec(record, "done").contains(t.id) || json::rec(record, "skipped").contains(t.id);
        return closed && condition_highest(state) >= t.stage;
    }
    return false;
}

} // namespace tutorial_conditions
