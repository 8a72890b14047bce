/*
 * Reads the tutorial catalogue, checks it in two rounds and looks tutorials up by id. `read` turns
 * systems and tutorials into structs field by field, then runs `catalog_findings` over the whole
 * result, because references between tutorials can only be judged once the index is full.
 * `resolve` takes the loaded catalogue and the database, and compares gates and help pages with
 * the tables of other modules. Faults end up as lines in `errors`; a faulty tutorial stays in the
 * catalogue, unless its entry is no record.
 */
#include "tutorial/tutorial_catalog.h"

#include "combat/combat_state.h"
#include "game/content_db.h"
#include "growth/content_unlocks.h"
#include "tutorial/help_pages.h"
#include "tutorial/tutorial_conditions.h"

#include <algorithm>
#include <limits>
#include <set>

namespace tutorial_catalog {

namespace {

constexpr int64_t CATALOG_WHOLE_MAX = std::numeric_limits<int32_t>::max();

template <size_t N> bool catalog_one_of(const std::array<std::string_view, N> &names, std::string_view v) {
    return std::find(names.begin(), names.end(), v) != names.end();
}

// A widget name or a list of names; anything else is an error and reads as none.
Value catalog_names(const content_error::Fields &f, std::string_view key) {
    const Value *v = f.present(key);
    if (!v)
        return nullptr;
    // A single name passes at once; for a list the verdict is replaced by whether its elements are
    // all texts. An empty list passes, as `all_of` holds for no elements, and any other kind of
    // value stays false.
    bool ok = v->is_string();
    if (const List *list = v->if_array())
        ok = std::all_of(list->begin(), list->end(), [](const Value &n) { return n.is_string(); });
    if (!ok) {
        f.fail(key, "not a name or a list of names");
        return nullptr;
    }
    return *v;
}

bool catalog_fight_mode(std::string_view name) {
    // Sends the name through the mode and back: only a name that returns unchanged counts. The
    // result of `mode_from` alone would not tell whether the name was known.
    return text_of(mode_from(name)) == name;
}

// A condition the file gives: a key the conditions do not know, or a mode no fight has, would leave a
// step waiting for ever.
void catalog_condition(const Value &condition, const content_error::Fields &f, std::string_view key) {
    const Dict *c = condition.if_object();
    if (!c)
        return;
    for (const auto &entry : *c) {
        const std::string_view k = entry.key();
        if (!tutorial_conditions::known_key(k))
            f.fail(key, "unknown condition key " + std::string(k));
        if (k == "mode")
            for (const Value &m : entry.value().is_array() ? entry.value().get_array() : List{entry.value()})
                if (!m.is_string() || !catalog_fight_mode(m.get_string()))
                    f.fail(key, "not a fight mode " + json::print_sorted(m).text);
        // Nested conditions are checked to any depth, and their faults are reported under the
        // outermost key: a misspelt key inside an `any` of `done` is a fault of "done".
        if ((k == "any" || k == "all") && entry.value().is_array())
            for (const Value &inner : entry.value().get_array())
                catalog_condition(inner, f, key);
    }
}

std::vector<std::string> catalog_texts(const content_error::Fields &f, std::string_view key) {
    std::vector<std::string> out;
    const List *list = f.list(key);
    for (size_t i = 0; list && i < list->size(); ++i) {
        // Entries that are no text are reported and dropped: ["a", 3, "b"] gives a and b, with a
        // line for [1].
        if (const auto *s = (*list)[i].if_string())
            out.emplace_back(*s);
        else
            f.fail(std::string(key) + "[" + std::to_string(i) + "]", "not a text");
    }
    return out;
}

Step catalog_step(const content_error::Fields &f) {
    Step s;
    if (const Value *id = f.present("id")) {
        // An absent or malformed id stays unset, which is not the same as an empty text:
        // `catalog_findings` names such a step "null", and no rewind can reach it.
        if (id->is_string())
            s.id = std::string(id->get_string());
        else
            f.fail("id", "not a text");
    }
    f.text("kind", s.kind);
    f.text("text", s.text);
    if (f.present("title")) {
        std::string title;
        f.text("title", title);
        s.title = title;
    }
    f.text("icon", s.icon);
    s.target = catalog_names(f, "target");
    f.text("target_meta", s.target_meta);
    f.flag("focus", s.focus);
    f.flag("auto_close", s.auto_close);
    if (const Value *done = f.present("done"))
        s.done = *done;
    if (const Value *v = f.present("skip_if"))
        s.skip_if = *v;
    // The check comes after the store and changes nothing in the step: a faulty condition is kept
    // and merely reported.
    catalog_condition(s.done, f, "done");
    catalog_condition(s.skip_if, f, "skip_if");
    if (f.present("rewind")) {
        std::string rewind;
        f.text("rewind", rewind);
        s.rewind = rewind;
    }
    f.flag("checkpoint", s.checkpoint);
    f.text("fallback", s.fallback);
    if (const Value *v = f.present("where"))
        s.where = *v;
    catalog_condition(s.where, f, "where");
    s.fallback_wait = f.present("fallback_wait") != nullptr;
    f.flag("spend", s.spend);
    return s;
}

// The field each trigger type cannot do without.
constexpr std::pair<std::string_view, std::string_view> TRIGGER_NEEDS[] = {
    {"gate", "gate"}, {"stage", "value"},  {"level", "value"}, {"state", "path"},
    {"page", "page"}, {"window", "title"}, {"node", "node"}};

Trigger catalog_trigger(const content_error::Fields &f) {
    Trigger t;
    f.text("type", t.type);
    // Asks for the one field the type depends on, such as `value` for "stage". A type outside the
    // table passes here and is judged in `catalog_findings`.
    for (const auto &[type, key] : TRIGGER_NEEDS)
        if (t.type == type)
            f.present(key, true);
    f.text("gate", t.gate);
    // Shared by the fields below and never reset, so each store must stay behind the result of its
    // own `whole` call; a `value` of 5 could otherwise turn up as `max_stage` or `page`.
    int64_t v = 0;
    if (f.whole("value", v, 0, CATALOG_WHOLE_MAX))
        t.value = v;
    f.text("path", t.path);
    f.finite("min", t.min);
    if (f.whole("max_stage", v, 0, CATALOG_WHOLE_MAX))
        t.max_stage = v;
    if (f.whole("page", v, 0, CATALOG_WHOLE_MAX))
        t.page = v;
    f.text("title", t.title);
    t.node = catalog_names(f, "node");
    f.text("id", t.id);
    f.whole("stage", t.stage, 0, CATALOG_WHOLE_MAX);
    return t;
}

Tutorial catalog_tutorial(const content_error::Fields &f) {
    Tutorial t;
    if (const Value *id = f.present("id")) {
        if (id->is_string())
            t.id = std::string(id->get_string());
        else
            f.fail("id", "not a text");
    }
    f.whole("version", t.version, 0, CATALOG_WHOLE_MAX);
    f.text("priority", t.priority);
    f.text("system", t.system);
    if (const Value *trigger = f.present("trigger")) {
        if (const Dict *rec = trigger->if_object())
            t.trigger = catalog_trigger({f.path, *rec, f.where + "trigger.", f.errors});
        else
            f.fail("trigger", "not a record");
    }
    f.each_record("steps", false,
                  [&](size_t, const content_error::Fields &step) { t.steps.push_back(catalog_step(step)); });
    t.requires_ids = catalog_texts(f, "requires");
    f.flag("beginner", t.beginner);
    f.flag("contextual", t.contextual);
    f.text("title", t.title, true, false);
    f.text("icon", t.icon);
    f.text("summary", t.summary);
    f.text("help", t.help);
    f.flag("hidden", t.hidden);
    f.flag("in_window", t.in_window);
    if (f.present("modes"))
        t.modes = catalog_texts(f, "modes");
    for (const std::string &mode : t.modes)
        if (!catalog_fight_mode(mode))
            f.fail("modes", "not a fight mode " + mode);
    f.flag("on_map", t.on_map);
    return t;
}

// The self-check, over the catalogue as read.
std::vector<Problem> catalog_findings(const Catalog &c) {
    std::vector<Problem> out;
    std::set<std::string> system_ids;
    for (const System &s : c.systems)
        system_ids.insert(s.id);
    std::set<std::string> seen;
    for (size_t i = 0; i < c.tutorials.size(); ++i) {
        const Tutorial &t = c.tutorials[i];
        // Uses the row in the file, not the position in the list, since entries that are no record
        // are not listed: with one such entry first, the tutorial at position 0 is reported as
        // tutorials[1].
        const std::string row = "tutorials[" + std::to_string(t.row) + "].";
        const auto find = [&](std::string text, std::string_view field) {
            out.push_back({std::move(text), row + std::string(field)});
        };
        if (t.id.empty()) {
            find("tutorial without id", "id");
            continue;
        }
        // The first holder of an id passes and each later one is reported, while the index points
        // to the last: with ids a, b, a the third gets the line, and `get_def("a")` returns it.
        if (!seen.insert(t.id).second)
            find("duplicate id " + t.id, "id");
        if (!catalog_one_of(PRIORITIES, t.priority))
            find(t.id + ": bad priority", "priority");
        if (!catalog_one_of(TRIGGERS, t.trigger.type))
            find(t.id + ": bad trigger", "trigger.type");
        if (!system_ids.count(t.system))
            find(t.id + ": unknown system " + t.system, "system");
        if (t.steps.empty())
            find(t.id + ": no steps", "steps");
        // Filled as the loop goes, and a step adds its own id only after its rewind was checked,
        // so a rewind may go back but not to the step itself or ahead. With steps a, b, c, step b
        // may name a, not b or c.
        std::set<std::string> earlier;
        for (size_t k = 0; k < t.steps.size(); ++k) {
            const Step &s = t.steps[k];
            const std::string name = t.id + "." + (s.id ? *s.id : std::string("null"));
            const std::string step = "steps[" + std::to_string(k) + "].";
            if (!catalog_one_of(KINDS, s.kind))
                find(name + ": bad kind", step + "kind");
            if (s.text.empty())
                find(name + ": no text", step + "text");
            if ((s.kind == "tap" || s.kind == "action") && s.target.is_null())
                find(name + ": tap without target", step + "target");
            if (s.rewind && !earlier.count(*s.rewind))
                find(name + ": rewind to unknown/later step", step + "rewind");
            if (s.id)
                earlier.insert(*s.id);
        }
        // Looks in the finished index, so a tutorial may require one that stands further down in
        // the file.
        for (size_t k = 0; k < t.requires_ids.size(); ++k)
            if (!c.index.count(t.requires_ids[k]))
                find(t.id + ": requires unknown " + t.requires_ids[k], "requires[" + std::to_string(k) + "]");
        // An empty id is never in the index, so an "after" trigger that names none is caught here
        // as well.
        if (t.trigger.type == "after" && !c.index.count(t.trigger.id))
            find(t.id + ": after unknown", "trigger.id");
    }
    return out;
}

// Every gate a condition names, its `any` and `all` included.
void catalog_condition_gates(const Value &condition, std::vector<std::string> &out) {
    // Appends in a fixed order, own gate first, then `any`, then `all`, and keeps repeats: gate x
    // with an `any` of gates y and x gives x, y, x.
    const Dict *c = condition.if_object();
    if (!c)
        return;
    if (const Value *gate = c->if_contains("gate"); gate && gate->is_string())
        out.emplace_back(gate->get_string());
    for (const char *key : {"any", "all"})
        if (const Value *list = c->if_contains(key); list && list->is_array())
            for (const Value &inner : list->get_array())
                catalog_condition_gates(inner, out);
}

} // namespace

const Tutorial *Catalog::get_def(std::string_view id) const {
    // The index holds positions, which stay right while `read` is still adding to the vector; the
    // pointer returned goes into that vector and lasts no longer than the catalogue.
    const auto it = index.find(std::string(id));
    return it == index.end() ? nullptr : &tutorials[it->second];
}

int64_t Catalog::step_count() const {
    int64_t n = 0;
    for (const Tutorial &t : tutorials)
        n += int64_t(t.steps.size());
    return n;
}

std::vector<std::string> Catalog::problems() const {
    std::vector<std::string> out;
    for (const Problem &p : findings)
        out.push_back(p.text);
    return out;
}

Trigger read_trigger(const Value &v, std::string_view where, std::vector<std::string> *errors) {
    // Takes the lines when the caller passed no list, as the field reader needs one; they are
    // discarded on return. A value that is no record gives a default trigger without a line.
    std::vector<std::string> ignored;
    const Dict *rec = v.if_object();
    if (!rec)
        return {};
    return catalog_trigger({PATH, *rec, std::string(where) + ".", errors ? *errors : ignored});
}

Catalog read(const Dict &doc, std::vector<std::string> &errors) {
    Catalog c;
    const content_error::Fields top{PATH, doc, "", errors};
    top.each_record("systems", false, [&](size_t, const content_error::Fields &f) {
        System s;
        f.text("id", s.id, true, false);
        f.text("title", s.title, true, false);
        c.systems.push_back(std::move(s));
    });
    // Entries that are no record are reported, and neither numbered nor listed.
    top.each_record("tutorials", false, [&](size_t i, const content_error::Fields &f) {
        Tutorial t = catalog_tutorial(f);
        t.order = int64_t(c.tutorials.size()) + 1;
        t.row = i;
        // Runs before the push, so the size is the position this entry is about to take. An entry
        // without id is listed but cannot be found by `get_def`.
        if (!t.id.empty())
            c.index[t.id] = c.tutorials.size();
        c.tutorials.push_back(std::move(t));
    });
    c.findings = catalog_findings(c);
    for (const Problem &p : c.findings)
        errors.push_back(content_error::line(PATH, p.where, p.text));
    return c;
}

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    const content_cache::Document doc = content_error::read(files, PATH, errors);
    return std::make_shared<const Catalog>(doc.ok() ? read(doc.doc, errors) : Catalog{});
}

void resolve(const ContentDB &db, const void *loaded, std::vector<std::string> &errors) {
    const Catalog &c = content_document::of<Catalog>(loaded);
    const content_unlocks::Gates &gates = content_unlocks::gates(db);
    const help_pages::Pages &help = help_pages::pages(db);
    // A gate the table lacks counts as open: a misspelt one would fire at once.
    const auto gate = [&](const std::string &id, const std::string &where) {
        if (!id.empty() && !gates.find(id))
            errors.push_back(content_error::line(PATH, where, "no gate " + id));
    };
    for (const Tutorial &t : c.tutorials) {
        const std::string row = "tutorials[" + std::to_string(t.row) + "].";
        // A page that `help_pages::read` left out for a fault is absent from this table too, so
        // one bad card there also brings a line for each tutorial that points to it.
        if (!t.help.empty() && !help.find(t.help))
            errors.push_back(content_error::line(PATH, row + "help", "no help page " + t.help));
        gate(t.trigger.gate, row + "trigger.gate");
        for (size_t k = 0; k < t.steps.size(); ++k) {
            std::vector<std::string> named;
            // Goes through pointers, as a list of the values themselves would copy each condition.
            for (const Value *condition : {&t.steps[k].done, &t.steps[k].skip_if, &t.steps[k].where})
                catalog_condition_gates(*condition, named);
            for (const std::string &id : named)
                gate(id, row + "steps[" + std::to_string(k) + "]");
        }
    }
}

const Catalog &of(const ContentDB &db) {
    return content_document::of<Catalog>(db.document(CONTENT));
}

} // namespace tutorial_catalog
