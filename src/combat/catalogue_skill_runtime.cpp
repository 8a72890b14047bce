/*
 * Reads the skill catalogue into checked rows, merges them into the content's skill table and
 * keeps their state within a fight. Loading gathers faults as lines and goes on with defaults. The
 * skills that act are worked out from the saved slots and ranks and held in a memo on the game,
 * which the upkeep, the mana prices and the stat percentages share. In a fight, _battle gives the
 * state and starts it over on a new stage or mode, _upkeep runs timers down and drops what stopped
 * acting, and _publish shows the cooldowns and has changed stats recalculated.
 */
#include "combat/catalogue_skill_runtime.h"
#include "combat/game_fight.h"

#include "base/format.h"
#include "combat/combat_state.h"
#include "combat/step_timers.h"
#include "combat/strike_hooks.h"
#include "game/content_cache.h"
#include "game/content_db.h"
#include "game/content_documents.h"
#include "game/game_state.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace catalogue_skill_runtime {

namespace {

// Pairs a content text with an enumerator held as an int, so that one lookup serves both the
// trigger and the effect table; the caller casts the number back.
struct Named {
    std::string_view text;
    int value;
};

constexpr Named TRIGGERS[] = {
    {"cooldown", int(Trigger::Cooldown)},        {"delayed_cooldown", int(Trigger::DelayedCooldown)},
    {"attack_count", int(Trigger::AttackCount)}, {"always_on", int(Trigger::AlwaysOn)},
    {"time_ramp", int(Trigger::TimeRamp)},       {"record_release", int(Trigger::RecordRelease)}};
constexpr Named EFFECTS[] = {{"damage", int(Effect::Damage)},
                             {"buff_attack", int(Effect::BuffAttack)},
                             {"buff_attack_speed", int(Effect::BuffAttackSpeed)},
                             {"buff_move_speed", int(Effect::BuffMoveSpeed)},
                             {"mana_regen", int(Effect::ManaRegen)},
                             {"hp_regen", int(Effect::HpRegen)},
                             {"restore", int(Effect::Restore)},
                             {"dodge", int(Effect::Dodge)},
                             {"recharge", int(Effect::Recharge)},
                             {"record_release", int(Effect::RecordRelease)},
                             {"stat_multiplier", int(Effect::StatMultiplier)}};
// A row keeps its area as text, so this list is the check: read_row replaces a text that is not in
// it with "count".
constexpr std::string_view AREAS[] = {
    "count", "all", "line", "nearest", "random_one", "random_strikes", "projectile_splash"};

// The ids name icon files and are written into saves and events: plain lower-case words.
bool plain_id(std::string_view id) {
    // 64 characters still pass, 65 do not. Dots, slashes and capitals fail the test below, so an
    // accepted id adds no further path step where DEFAULT_ICON is filled with it.
    if (id.empty() || id.size() > 64)
        return false;
    return std::all_of(id.begin(), id.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

// A packaged path from content stays inside the packaged root.
bool packaged_path(std::string_view path) {
    // Absolute paths, backslashes and drive or scheme prefixes are turned away first, which leaves
    // the loop only parts between forward slashes to judge.
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find(':') != std::string_view::npos)
        return false;
    size_t start = 0;
    // The comparison includes equality so that an empty last part is seen: for "icons/" start
    // becomes 6, the path's size, and the empty part is refused. For "icons/a.png" start ends at
    // 12, past the size of 11, and the path passes.
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

// Larger than any number a skill row needs: an open upper bound.
constexpr double BIG = 1e12;

// The row's checks: each fault is one line naming the file and the row.
class RowReader {
public:
    // The record and the error list are held by reference, so both must outlive the reader. A
    // fault does not stop the reading, so one pass can report several faults of the same row.
    RowReader(const Dict &raw, std::string id, std::vector<std::string> &errors)
        : raw_(raw), id_(std::move(id)), errors_(errors) {}

    void fault(std::string_view what) { errors_.push_back(fill("%s: %s: %s", {PATH, id_, what})); }

    // An optional text may be missing or empty without a fault, a required one may be neither. A
    // value of another type is a fault in both cases, and each failure answers the empty text.
    std::string text(std::string_view key, bool required) {
        const Value *v = raw_.if_contains(key);
        if (!v) {
            if (required)
                fault(fill("%s is required", {key}));
            return "";
        }
        if (!v->is_string() || (required && v->get_string().empty())) {
            fault(fill("%s must be %s", {key, required ? "a text that is not empty" : "a text"}));
            return "";
        }
        return std::string(v->get_string());
    }

    // Answers def for a missing or refused value; def itself is not held to the bounds. The fault
    // line shows who instead of key, so a field of a nested record can be told from the row's own,
    // as in "trigger value".
    double number(const Dict &d, std::string_view key, double def, double lo, double hi, bool required,
                  std::string_view who) {
        const Value *v = d.if_contains(key);
        if (!v) {
            if (required)
                fault(fill("%s is required", {who}));
            return def;
        }
        // Booleans are set aside before number_of is asked, so true and false are refused whatever
        // it would make of them.
        const std::optional<double> n = v->is_bool() ? std::nullopt : json::number_of(*v);
        if (!n || !std::isfinite(*n) || *n < lo || *n > hi) {
            // The wording follows the bounds: base_percent is open on both sides and only has to
            // be finite, mp_cost is open above and names its minimum, and a control chance names
            // both 0 and 1.
            if (lo <= -BIG)
                fault(fill("%s must be a finite number", {who}));
            else if (hi >= BIG)
                fault(fill("%s must be a number of at least %s", {who, lo}));
            else
                fault(fill("%s must be a number from %s to %s", {who, lo, hi}));
            return def;
        }
        return *n;
    }
    double number(std::string_view key, double def, double lo, double hi, bool required = false) {
        return number(raw_, key, def, lo, hi, required, key);
    }

    // Judges the value, not how it is written: 3.0 reads as 3, while 2.5 is a fault and answers
    // def. The range is tested on the double before the cast, because casting a double that
    // int64_t cannot hold is undefined.
    int64_t whole(std::string_view key, int64_t def, int64_t lo, int64_t hi) {
        const Value *v = raw_.if_contains(key);
        if (!v)
            return def;
        const std::optional<double> n = v->is_bool() ? std::nullopt : json::number_of(*v);
        if (!n || !std::isfinite(*n) || *n != std::floor(*n) || *n < double(lo) || *n > double(hi)) {
            fault(fill("%s must be a whole number from %d to %d", {key, lo, hi}));
            return def;
        }
        return int64_t(*n);
    }

    // Only a real boolean is taken; the number 1 or the text "true" is a fault and leaves def.
    bool flag(std::string_view key, bool def) {
        const Value *v = raw_.if_contains(key);
        if (!v)
            return def;
        if (!v->is_bool()) {
            fault(fill("%s must be true or false", {key}));
            return def;
        }
        return v->get_bool();
    }

private:
    const Dict &raw_;
    std::string id_;
    std::vector<std::string> &errors_;
};

// The text has to match exactly, case included. No value means an unknown text, which read_row
// turns into a fault and a default.
template <size_t N> std::optional<int> named(const Named (&names)[N], std::string_view text) {
    for (const Named &n : names)
        if (n.text == text)
            return n.value;
    return std::nullopt;
}

// Builds a whole row whatever it finds: a refused field takes its default and load still adds the
// row, so the error list is the only sign of the fault. row.raw keeps the record as it was
// written, so it can differ from the parsed fields.
Row read_row(const Dict &raw, const std::string &id, std::vector<std::string> &errors) {
    RowReader r(raw, id, errors);
    Row row;
    row.id = id;
    row.raw = raw;
    row.name_en = r.text("name_en", true);
    row.icon = r.text("icon", false);
    // A refused path is cleared so that load goes on to the default icon and does not ask the pack
    // for it.
    if (!row.icon.empty() && !packaged_path(row.icon)) {
        r.fault("icon must be a packaged path");
        row.icon.clear();
    }
    row.kind = r.text("kind", false);
    row.element = r.text("element", false);
    row.rarity = r.text("rarity", true);
    row.mp_cost = r.number("mp_cost", 0.0, 0.0, BIG, true);

    const Value *trigger = raw.if_contains("trigger");
    if (!trigger || !trigger->is_object()) {
        r.fault("trigger must be a record with a type");
    } else {
        const Dict &t = trigger->get_object();
        const std::optional<int> type = named(TRIGGERS, json::text(t, "type"));
        if (!type)
            r.fault("unknown trigger type");
        // The row still needs some trigger after the fault, so an unknown type acts as a cooldown
        // and keeps the value and delay read below.
        row.trigger = type ? Trigger(*type) : Trigger::Cooldown;
        row.trigger_value = r.number(t, "value", 0.0, 0.0, BIG, false, "trigger value");
        row.initial_delay = r.number(t, "initial_delay", 0.0, 0.0, BIG, false, "trigger initial_delay");
    }
    row.stacking = r.flag("stacking", false);
    const std::string effect = r.text("effect", false);
    // A row may leave effect out and keep the default. A key that is there but empty, or not a
    // text, arrives as "" and is looked up all the same, so it is reported as unknown.
    if (!effect.empty() || raw.contains("effect")) {
        const std::optional<int> e = named(EFFECTS, effect);
        if (!e)
            r.fault("unknown effect");
        row.effect = e ? Effect(*e) : Effect::Damage;
    }
    // Compares two fields, so it has to come after both trigger and effect are read. stat_percents
    // gives the health factor to always_on rows alone.
    if (row.effect == Effect::StatMultiplier && row.trigger != Trigger::AlwaysOn)
        r.fault("stat_multiplier is for always_on rows only");
    row.base_percent = r.number("base_percent", 0.0, -BIG, BIG);
    row.per_level_percent = r.number("per_level_percent", 0.0, -BIG, BIG);
    // 0 stands for no cap of the row's own; coefficient_at then counts the full level it is given.
    row.value_level_cap = r.whole("value_level_cap", 0, 0, 1'000'000);
    row.hits = r.whole("hits", 1, 1, 100);
    if (const Value *ramp = raw.if_contains("ramp")) {
        const List *list = ramp->if_array();
        // Once ok turns false it stays so and nothing more is added; the part already read is
        // cleared below, so a row has its whole ramp or none. An empty list passes and leaves the
        // ramp empty.
        bool ok = list && list->size() <= 100;
        for (const Value &w : list ? *list : List{}) {
            const std::optional<double> n = w.is_bool() ? std::nullopt : json::number_of(w);
            ok = ok && n && std::isfinite(*n) && *n > 0.0 && *n <= BIG;
            if (ok)
                row.ramp.push_back(*n);
        }
        if (!ok) {
            r.fault("ramp must be a list of at most 100 numbers above 0");
            row.ramp.clear();
        }
    }
    row.range = r.number("range", 0.0, 0.0, BIG);
    if (raw.contains("area")) {
        row.area = r.text("area", false);
        if (std::find(std::begin(AREAS), std::end(AREAS), row.area) == std::end(AREAS)) {
            r.fault("unknown area");
            row.area = "count";
        }
    }
    row.targets = r.whole("targets", 1, 1, 1000);
    row.movement = r.text("movement", false);
    row.shake = r.text("shake", false);
    row.duration_seconds = r.number("duration_seconds", 0.0, 0.0, BIG);
    if (const Value *control = raw.if_contains("control")) {
        if (!control->is_object()) {
            r.fault("control must be a record");
        } else {
            const Dict &c = control->get_object();
            // Both fields are required once control is there; a missing one is a fault and reads
            // as 0. Braces evaluate from left to right, so a fault in the chance is listed before
            // one in the seconds.
            row.control = Control{r.number(c, "chance", 0.0, 0.0, 1.0, true, "control chance"),
                                  r.number(c, "seconds", 0.0, 0.0, BIG, true, "control seconds")};
        }
    }
    row.needs_slot = r.flag("needs_slot", true);
    return row;
}

// Each rule is read with its present value as the default, so a missing or refused rule leaves
// that member of Rules as it was. A document without a rules record is no fault.
Rules read_rules(const Dict &doc, std::vector<std::string> &errors) {
    Rules rules;
    const Value *v = doc.if_contains("rules");
    if (!v)
        return rules;
    if (!v->is_object()) {
        errors.push_back(fill("%s: rules must be a record", {PATH}));
        return rules;
    }
    const Dict &d = v->get_object();
    // The reader's id is "rules" here, so the fault lines name that record where a skill's lines
    // name the row.
    RowReader r(d, "rules", errors);
    rules.level_cap = r.whole("level_cap", rules.level_cap, 1, 1'000'000);
    rules.first_cast_wait = r.number("first_cast_wait", rules.first_cast_wait, 0.0, 1.0);
    rules.range_world_units_per_source =
        r.number("range_world_units_per_source", rules.range_world_units_per_source, 0.001, BIG);
    rules.strike_limit_per_target =
        r.whole("strike_limit_per_target", rules.strike_limit_per_target, 0, 1000);
    rules.stack_cap = r.whole("stack_cap", rules.stack_cap, 1, 1'000'000);
    rules.record_seconds = r.number("record_seconds", rules.record_seconds, 0.001, BIG);
    rules.attack_speed_cap = r.number("attack_speed_cap", rules.attack_speed_cap, 0.5, BIG);
    return rules;
}

// Up to two decimals, without trailing zeros: 35, 2.5, 0.12.
std::string short_number(double v) {
    return trimmed_decimal(v, 2);
}

// Translates a catalogue element into one the skill table uses: water becomes ice and wind becomes
// lightning. Whatever is not listed, an empty text included, counts as physical; catalogue_fields
// keeps the untranslated text under catalogue_element.
std::string_view table_element(std::string_view element) {
    if (element == "water")
        return "ice";
    if (element == "fire")
        return "fire";
    if (element == "wind")
        return "lightning";
    return "physical";
}

// One instance that lives as long as the program, so catalogue() can answer a reference even for a
// game without content.
const Catalogue &empty_catalogue() {
    static const Catalogue empty;
    return empty;
}

// Compares ids, not addresses, so it also answers for a list that was not taken from the memo.
bool listed(const std::vector<const Row *> &rows, std::string_view id) {
    return std::any_of(rows.begin(), rows.end(), [&](const Row *r) { return r->id == id; });
}

// The battle record's key for the fight as it stands, without building a text.
struct BattleKey {
    char text[48];
    std::string_view view() const { return text; }
};

BattleKey battle_key(const CombatState &combat) {
    BattleKey key;
    const std::string_view mode = text_of(combat.mode);
    // One byte of the 48 is kept for the closing zero that view() depends on. A 64-bit stage takes
    // at most 20 characters and the colon one more, so at least 26 are left for the mode's text; a
    // longer text is cut there and not written past the end.
    char *end = key.text + sizeof key.text - 1;
    char *at = std::to_chars(key.text, end, static_cast<long long>(combat.stage)).ptr;
    if (at < end)
        *at++ = ':';
    const size_t room = std::min(mode.size(), size_t(end - at));
    at = std::copy_n(mode.data(), room, at);
    *at = '\0';
    return key;
}

} // namespace

// Wider than the cooldown_seconds of catalogue_fields, which is filled for Trigger::Cooldown
// alone: a delayed or a recording row has a length here and 0 there.
double Row::cooldown_length() const {
    return trigger == Trigger::Cooldown || trigger == Trigger::DelayedCooldown ||
                   trigger == Trigger::RecordRelease
               ? trigger_value
               : 0.0;
}

// The index holds positions, not addresses, because the rows may move in memory while load is
// still adding to them. An unknown id answers null.
const Row *Catalogue::find(std::string_view id) const {
    const auto it = index.find(id);
    return it == index.end() ? nullptr : &rows[it->second];
}

// The answer is never null: without a document the catalogue is empty, and without a proper skills
// list it has only the document and the rules. A row is left out only for a bad or repeated id;
// other faults are reported and the row stays.
std::shared_ptr<const Catalogue> load(FileSystem &pack, std::vector<std::string> &errors) {
    auto out = std::make_shared<Catalogue>();
    out->doc = content_error::required(pack, PATH, errors).doc;
    if (out->doc.empty())
        return out;
    out->rules = read_rules(out->doc, errors);
    const Value *skills = out->doc.if_contains("skills");
    if (!skills || !skills->is_array()) {
        errors.push_back(fill("%s: skills must be a list of rows", {PATH}));
        return out;
    }
    // Each packaged path is asked once.
    std::map<std::string, bool, std::less<>> packaged;
    auto exists = [&](const std::string &path) {
        auto it = packaged.find(path);
        if (it == packaged.end())
            it = packaged.emplace(path, pack.exists(path)).first;
        return it->second;
    };
    for (const Value &entry : skills->get_array()) {
        const Dict *raw = entry.if_object();
        const Value *id = raw ? raw->if_contains("id") : nullptr;
        if (!id || !id->is_string() || !plain_id(id->get_string())) {
            errors.push_back(fill("%s: a row without a valid id (lower-case letters, digits and _)", {PATH}));
            continue;
        }
        const std::string key(id->get_string());
        // The first row with an id wins. A later one is dropped before its fields are read, so
        // only the repeated id is reported for it.
        if (out->index.count(key)) {
            errors.push_back(fill("%s: %s: duplicate id", {PATH, key}));
            continue;
        }
        Row row = read_row(*raw, key, errors);
        // The row's own icon counts only if the pack has it; otherwise the path made from the id
        // is tried. icon_path is filled even when neither is packaged, so readers have to go by
        // icon_packaged, as inject does.
        if (!row.icon.empty() && exists(row.icon)) {
            row.icon_path = row.icon;
            row.icon_packaged = true;
        } else {
            row.icon_path = fill(DEFAULT_ICON, {row.id});
            row.icon_packaged = exists(row.icon_path);
        }
        // The size before the push is the position this row is about to take; with the two lines
        // swapped, find would point one place too far.
        out->index.emplace(key, out->rows.size());
        out->rows.push_back(std::move(row));
    }
    return out;
}

// The fields that inject lays over a skill table entry, replacing those of the same name and
// leaving the others alone.
Dict catalogue_fields(const Row &row, const Rules &rules) {
    Dict f;
    f["kind"] = row.passive() ? "passive" : "active";
    f["catalogue_kind"] = row.kind;
    f["element"] = table_element(row.element);
    f["catalogue_element"] = row.element;
    f["rarity"] = row.rarity;
    f["resource_cost"] = row.mp_cost;
    f["cooldown_seconds"] = row.trigger == Trigger::Cooldown ? row.trigger_value : 0.0;
    f["rank_max"] = rules.level_cap;
    f["acquisition"] = "card";
    // Base 35 with 2.5 per level reads "Reference catalogue: 35% + 2.5%/level".
    f["formula"] = "Reference catalogue: " + short_number(row.base_percent) + "% + " +
                   short_number(row.per_level_percent) + "%/level";
    // The mark by which inject knows an entry it has already merged, so running it again leaves
    // that entry as it is.
    f["catalogue_entry"] = true;
    return f;
}

void merge_into(ContentDB &db) {
    // Loading comes first, because inject reads the catalogue stored here and does nothing while
    // there is none.
    db.catalogue_skills = load(db.files(), db.errors);
    inject(db);
}

// Needs catalogue_skills to be set, as merge_into does; unlike catalogue(), it has no empty one to
// fall back on.
bool has_skill(const ContentDB &db, std::string_view id) {
    return db.catalogue_skills->find(id) != nullptr;
}

// An entry already in the table keeps its other fields and gains the catalogue's, while a new one
// starts as a copy of skill_22. Without that template nothing is merged and catalogue_merged stays
// as it was.
void inject(ContentDB &db) {
    if (!db.catalogue_skills || !db.skills.contains("skill_22"))
        return;
    const Catalogue &cat = *db.catalogue_skills;
    for (const Row &row : cat.rows) {
        Value *held = db.skills.if_contains(row.id);
        if (held && held->is_object() && json::flag(held->get_object(), "catalogue_entry"))
            continue;
        Dict entry;
        if (held && held->is_object()) {
            entry = held->get_object();
            // The entry takes over the row's picture and names only when the row brought a
            // packaged icon of its own; with the default icon it keeps those it has.
            if (!row.icon.empty() && row.icon_path == row.icon && row.icon_packaged) {
                entry["icon_path"] = row.icon_path;
                entry["name_en"] = row.name_en;
                entry["name_tr"] = row.name_en;
            }
        } else {
            // Without art the row stays out of the table, so it can be neither learned nor slotted.
            if (!row.icon_packaged)
                continue;
            // A new entry inherits each field of skill_22 that is not replaced here or by
            // catalogue_fields. params is emptied so that the template's values do not carry over.
            entry = db.skills.at("skill_22").get_object();
            entry["id"] = row.id;
            entry["name_en"] = row.name_en;
            entry["name_tr"] = row.name_en;
            entry["icon_path"] = row.icon_path;
            entry["unlock"] = "stage_01_01";
            entry["params"] = Dict{};
            entry["design_unlock"] = "catalogue_entry_s6c";
        }
        for (auto &field : catalogue_fields(row, cat.rules))
            entry[field.key()] = field.value();
        db.skills[row.id] = std::move(entry);
    }
    db.catalogue_merged = true;
}

// Changes nothing, unlike the overload for the content: the merge belongs to the shared content,
// so a game can only ask whether it has been done.
bool inject(GameState &game) {
    return game.data() && game.data()->catalogue_merged;
}

const Catalogue &catalogue(const GameState &game) {
    return game.data() && game.data()->catalogue_skills ? *game.data()->catalogue_skills : empty_catalogue();
}

const Dict &doc(const GameState &game) {
    return catalogue(game).doc;
}

const Row *find(const GameState &game, std::string_view id) {
    return catalogue(game).find(id);
}

// Answers the record as the document wrote it, before the checks and defaults of read_row. The
// static empty record keeps the reference valid for an unknown id.
const Dict &row(const GameState &game, std::string_view id) {
    static const Dict none;
    const Row *r = find(game, id);
    return r ? r->raw : none;
}

// Looks in the document, not in the parsed Rules, so neither the bounds nor the defaults of
// read_rules apply; a missing rule answers the caller's fallback.
Value rule(const GameState &game, std::string_view key, const Value &fallback) {
    const Value *v = json::rec(doc(game), "rules").if_contains(key);
    return v ? *v : fallback;
}

// A known row answers the path settled at load, packaged or not. Another id gets the default path
// only if it is a plain one, since it becomes part of that path; otherwise the answer is empty.
std::string icon_for(const GameState &game, std::string_view id) {
    if (const Row *r = find(game, id))
        return r->icon_path;
    return plain_id(id) ? fill(DEFAULT_ICON, {id}) : "";
}

bool enabled(const GameState & /*game*/) {
    return true;
}

bool is_counted(const GameState &game, std::string_view id) {
    const Row *r = find(game, id);
    return r && r->counted();
}

bool is_passive(const GameState &game, std::string_view id) {
    const Row *r = find(game, id);
    return r && r->passive();
}

double cooldown_length(const GameState &game, std::string_view id) {
    const Row *r = find(game, id);
    return r ? r->cooldown_length() : 0.0;
}

// A skill without a saved rank counts as rank 1. With a cap of 100, a saved 0 acts as 1 and a
// saved 140 as 100. std::clamp requires the cap to be at least 1, which is the lower bound
// read_rules sets.
int64_t level(const GameState &game, std::string_view id) {
    const int64_t rank = json::whole(json::rec(game.state(), "skill_ranks"), id, 1);
    return std::clamp<int64_t>(rank, 1, catalogue(game).rules.level_cap);
}

// Level 1 gives the base alone, and each level after it adds one step. With base 100, 5 per level
// and a value cap of 10, level 4 gives 115 and level 30 stops at 100 + 9 * 5 = 145. A level below
// 1 counts as 1.
double coefficient_at(const Row &row, int64_t level) {
    const int64_t counted = row.value_level_cap > 0 ? std::min(level, row.value_level_cap) : level;
    return row.base_percent + double(std::max<int64_t>(1, counted) - 1) * row.per_level_percent;
}

double coefficient(const GameState &game, std::string_view id) {
    const Row *r = find(game, id);
    return r ? coefficient(game, *r) : 0.0;
}

double coefficient(const GameState &game, const Row &row) {
    return coefficient_at(row, level(game, row.id));
}

double eff_cooldown(const GameState &game, std::string_view id, double base) {
    return shipped_strike_hooks().tuned(&SkillTuning::cooldown, game, id, base);
}

// The hooks' strike_count works on the base first and the tunings then work on its result, so the
// order of the two matters. At least one strike is left, whatever they take away.
int64_t eff_strikes(const GameState &game, std::string_view id, double base) {
    const StrikeHooks &hooks = shipped_strike_hooks();
    return std::max<int64_t>(
        1, hooks.tuned(&SkillTuning::strikes, game, id, hooks.strike_count(game, id, base)));
}

// An unknown id still goes through the tunings, with a base of 0 seconds.
double eff_duration(const GameState &game, std::string_view id) {
    const Row *r = find(game, id);
    return shipped_strike_hooks().tuned(&SkillTuning::duration, game, id, r ? r->duration_seconds : 0.0);
}

double eff_duration(const GameState &game, const Row &row) {
    return shipped_strike_hooks().tuned(&SkillTuning::duration, game, row.id, row.duration_seconds);
}

// Asks the tunings on every call; the overload that takes a row keeps its answers in the acting
// memo.
double eff_mana(const GameState &game, std::string_view id) {
    const Row *r = find(game, id);
    return shipped_strike_hooks().tuned(&SkillTuning::mana, game, id, r ? r->mp_cost : 0.0);
}

namespace {

// Where the saved entries the mana tunings read stand together (stamps only grow, so the largest
// moves whenever one of them does); none when a tuning does not name what it reads.
std::optional<uint64_t> read_mana_stamp(const GameState &game, const StrikeHooks &hooks,
                                        ActingSkillsMemo &memo) {
    uint64_t stamp = 0;
    size_t n = 0;
    for (const SkillTuning &t : hooks.skill_tunings) {
        if (!t.mana)
            continue;
        // Nothing would tell when such a tuning's inputs change, so no price may be kept, and
        // eff_mana asks the hooks each time.
        if (t.mana_reads.empty())
            return std::nullopt;
        // Place n belongs to the nth tuning that has a mana hook, so n must not count the tunings
        // skipped above. The places stay in the memo and are used again on the next read.
        if (memo.at_mana_reads.size() <= n)
            memo.at_mana_reads.emplace_back();
        stamp = std::max(stamp, game.state().stamp_kept(t.mana_reads, memo.at_mana_reads[n++]));
    }
    return stamp;
}

// A quick check in front of read_mana_stamp: while the sum of the state's two counters is the one
// seen last, the stamp still holds. The sum is enough only because a change raises it. An empty
// stamp does not count as kept, so the tunings are then looked through on each call.
std::optional<uint64_t> mana_stamp(const GameState &game, const StrikeHooks &hooks, ActingSkillsMemo &memo) {
    const uint64_t revision = game.state().revision() + game.state().key_changes();
    if (memo.mana_stamp && memo.mana_stamp_at == revision)
        return memo.mana_stamp;
    memo.mana_stamp = read_mana_stamp(game, hooks, memo);
    memo.mana_stamp_at = revision;
    return memo.mana_stamp;
}

} // namespace

// Works a price out twice before relying on it: the first call stores it unsettled, the second
// asks the hooks again and settles it, and from the third on the kept number is returned. Prices
// are found by the row's address, so pass the catalogue's own row and not a copy.
double eff_mana(const GameState &game, const Row &row) {
    const StrikeHooks &hooks = shipped_strike_hooks();
    ActingSkillsMemo &memo = game.part<ActingSkillsMemo>();
    const std::optional<uint64_t> stamp = mana_stamp(game, hooks, memo);
    if (!stamp)
        return hooks.tuned(&SkillTuning::mana, game, row.id, row.mp_cost);
    // The stamp does not tell which skill a change touched, so a move drops the prices of them
    // all.
    if (*stamp != memo.prices_stamp) {
        memo.prices.clear();
        memo.prices_stamp = *stamp;
    }
    for (ActingSkillsMemo::Price &p : memo.prices) {
        if (p.row != &row)
            continue;
        if (!p.settled) {
            p.mana = hooks.tuned(&SkillTuning::mana, game, row.id, row.mp_cost);
            p.settled = true;
        }
        return p.mana;
    }
    const double mana = hooks.tuned(&SkillTuning::mana, game, row.id, row.mp_cost);
    memo.prices.push_back({&row, mana, false});
    return mana;
}

namespace {

// A missing value, or one that is no list, matches only a memo made without a list; an empty list
// is a different case. Of an entry that is not a text only that fact is compared, since such a
// slot brings no skill.
bool same_slots(const ActingSkillsMemo &memo, const Value *slots) {
    const List *list = slots ? slots->if_array() : nullptr;
    if (!list)
        return !memo.slots_listed;
    if (!memo.slots_listed || list->size() != memo.slots.size())
        return false;
    for (size_t i = 0; i < list->size(); ++i) {
        const Value &v = (*list)[i];
        const ActingSkillsMemo::Slot &kept = memo.slots[i];
        if (v.is_string() != kept.text || (kept.text && v.get_string() != kept.id))
            return false;
    }
    return true;
}

} // namespace

namespace {

// The acting list as the memo holds it, for readers that call nothing that could make it anew.
const std::vector<const Row *> &acting_rows(const GameState &game) {
    static const std::vector<const Row *> NONE;
    // Held as a shared pointer, so the rows stay alive for as long as this runs.
    const std::shared_ptr<const Catalogue> held = game.data() ? game.data()->catalogue_skills : nullptr;
    if (!held || held->rows.empty())
        return NONE;
    const Catalogue &cat = *held;
    // It runs several times a step and its inputs seldom change: every input is compared with what
    // the list was last made from, so a slot change, a load or a level-up makes it anew.
    ActingSkillsMemo &memo = game.part<ActingSkillsMemo>();
    const SavedState &state = game.state();
    // These lookups have to come before the stamps: each leaves in the memo the place its stamp is
    // then asked for.
    const Value *slots_at = state.find_kept("skill_slots", memo.at_slots);
    const Value *floor_at = state.find_kept("active_slot_floor", memo.at_floor);
    const Value *level_at = state.find_kept("level", memo.at_level);
    const Value *ranks_at = state.find_kept("skill_ranks", memo.at_ranks);
    // While none of the four saved inputs may have been written since the check before, the list
    // stands; after a move they are compared twice, as the saver does.
    const std::array<uint64_t, 4> stamps{
        slots_at ? state.stamp_at(memo.at_slots.at) : state.stamp_at(SIZE_MAX),
        floor_at ? state.stamp_at(memo.at_floor.at) : state.stamp_at(SIZE_MAX),
        level_at ? state.stamp_at(memo.at_level.at) : state.stamp_at(SIZE_MAX),
        ranks_at ? state.stamp_at(memo.at_ranks.at) : state.stamp_at(SIZE_MAX)};
    // Has to be worked out before the kept stamps are overwritten below, or it would compare the
    // new ones with themselves.
    const bool still = memo.made && memo.catalogue == held && stamps == memo.stamps;
    if (still && memo.settled)
        return memo.acting;
    memo.stamps = stamps;
    // After a write, the first call finds moved stamps and compares the inputs; the second finds
    // them still, compares once more and sets settled; from the third on the early return above
    // answers.
    memo.settled = still;
    // Floor and level do not enter the list by themselves. They are compared to tell when
    // active_skill_capacity has to be asked again.
    const int64_t floor = floor_at ? json::whole(*floor_at, 1) : 1;
    const int64_t hero_level = level_at ? json::whole(*level_at, 1) : 1;
    static const Dict NO_RANKS;
    const Dict &ranks = ranks_at && ranks_at->is_object() ? ranks_at->get_object() : NO_RANKS;
    // The memo shares ownership of the catalogue, so the rows it points to stay alive and a new
    // catalogue cannot turn up at the old address. free_rows and learned are renewed together
    // because they share their positions, and the prices go because they are kept by row address.
    if (memo.catalogue != held) {
        memo.made = false;
        memo.catalogue = held;
        memo.free_rows.clear();
        for (const Row &r : cat.rows)
            if (!r.needs_slot)
                memo.free_rows.push_back(&r);
        memo.learned.assign(memo.free_rows.size(), false);
        memo.prices.clear();
    }
    // The slot progression itself is content, read once with the game.
    bool same = memo.made && memo.floor == floor && memo.level == hero_level && same_slots(memo, slots_at);
    // A row that needs no slot acts once it has a rank entry, so only the entry's presence is
    // compared; a rank that rises from 3 to 4 does not make the list anew.
    for (size_t i = 0; same && i < memo.free_rows.size(); ++i)
        same = memo.learned[i] == ranks.contains(memo.free_rows[i]->id);
    if (same)
        return memo.acting;

    std::vector<const Row *> out;
    const List *slots = slots_at ? slots_at->if_array() : nullptr;
    memo.slots_listed = slots != nullptr;
    memo.slots.clear();
    if (slots) {
        // The capacity limits which slots act, not which are remembered. With five slots and a
        // capacity of three, the loop stores all five and takes rows from the first three; storing
        // fewer would make same_slots fail on the size each time.
        const size_t shown =
            std::min(size_t(std::max<int64_t>(0, game.fight().active_skill_capacity())), slots->size());
        for (size_t i = 0; i < slots->size(); ++i) {
            const Value &slot = (*slots)[i];
            memo.slots.push_back({slot.is_string(), slot.is_string() ? std::string(slot.get_string()) : ""});
            if (i >= shown || !slot.is_string())
                continue;
            // An id the catalogue does not know brings no row, and a skill slotted twice acts
            // once, at its first place.
            const Row *r = cat.find(slot.get_string());
            if (r && !listed(out, r->id))
                out.push_back(r);
        }
    }
    // Learned rows that need no slot follow the slotted ones in catalogue order; one that is also
    // slotted keeps its earlier place.
    for (size_t i = 0; i < memo.free_rows.size(); ++i) {
        const Row *r = memo.free_rows[i];
        memo.learned[i] = ranks.contains(r->id);
        if (memo.learned[i] && !listed(out, r->id))
            out.push_back(r);
    }
    memo.floor = floor;
    memo.level = hero_level;
    memo.acting = std::move(out);
    // What was kept for the old list goes with it. The ids are gathered again from the new one, so
    // that acting and acting_ids name the same skills, as _upkeep assumes.
    memo.auto_answers.clear();
    memo.acting_ids.clear();
    for (const Row *r : memo.acting)
        memo.acting_ids.push_back(r->id);
    // The plain text order is the same as SkillIdOrder's, and _upkeep depends on that when it
    // walks these ids and the cooldowns side by side.
    std::sort(memo.acting_ids.begin(), memo.acting_ids.end());
    memo.made = true;
    return memo.acting;
}

} // namespace

// Answers a copy, so the caller's list keeps its length and order when the memo is made anew.
std::vector<const Row *> equipped(const GameState &game) {
    return acting_rows(game);
}

// Answers the memo's own list. A later call may rewrite it after a slot, level or rank change, so
// do not hold the reference across one.
const std::vector<const Row *> &acting(const GameState &game) {
    return acting_rows(game);
}

int64_t charge(const GameState &game, std::string_view id) {
    if (!game.combat().catalogue)
        return 0;
    const auto &count = game.combat().catalogue->count;
    const auto it = count.find(id);
    return it == count.end() ? 0 : it->second;
}

// While stage and mode are the numbers checked last, the state is answered at once; otherwise the
// text key is built and decides. A state read back from its record has no checked numbers, so it
// takes the longer way once and keeps its timers if the key still matches.
CatalogueBattle &_battle(GameState &game) {
    CombatState &combat = game.combat();
    std::optional<CatalogueBattle> &record = combat.catalogue;
    if (record && record->checked_stage == combat.stage && record->checked_mode == int(combat.mode))
        return *record;
    const BattleKey key = battle_key(combat);
    if (!record || record->key != key.view()) {
        // The dock reads the new fight's cooldowns from the first publish on.
        combat.skills_cooldown = Dict{};
        record = CatalogueBattle{};
        record->key = std::string(key.view());
    }
    record->checked_stage = combat.stage;
    record->checked_mode = int(combat.mode);
    return *record;
}

void _upkeep(GameState &game, CatalogueBattle &battle, double dt) {
    _upkeep(game, battle, dt, acting_rows(game));
}

// Cooldowns of skills in the acting list are left untouched here; only those of other skills run
// down. Buffs and stacks of a skill that no longer acts are dropped, and each such loss marks the
// stats as dirty.
void _upkeep(GameState &game, CatalogueBattle &battle, double dt, const std::vector<const Row *> &acting) {
    battle.evade = step_timers::run_down(battle.evade, dt);
    for (CatalogueBuff &buff : battle.buffs)
        buff.time -= dt;
    // Counted before both removals, so one comparison further down covers the buffs that ran out
    // as well as those whose skill stopped acting.
    const size_t before = battle.buffs.size();
    std::erase_if(battle.buffs, [](const CatalogueBuff &b) { return step_timers::ran_out(b.time); });

    // Most steps have nothing that could stop acting.
    if (battle.buffs.empty() && battle.stacks.empty() && battle.cd.empty()) {
        // The last buff may have run out in this very step, so the early return has to mark the
        // stats itself.
        if (battle.buffs.size() != before)
            battle.dirty = true;
        return;
    }
    // The list is nearly always the one the acting memo holds, whose ids are kept sorted.
    const ActingSkillsMemo &memo = game.part<ActingSkillsMemo>();
    // acting_ids belongs to the memo's list, so it may answer only for a list with the same
    // contents; another list is searched entry by entry.
    const bool sorted = memo.made && memo.acting == acting;
    const auto acts = [&](std::string_view id) {
        return sorted ? std::binary_search(memo.acting_ids.begin(), memo.acting_ids.end(), id)
                      : listed(acting, id);
    };
    std::erase_if(battle.buffs, [&](const CatalogueBuff &b) { return !acts(b.id); });
    if (battle.buffs.size() != before)
        battle.dirty = true;
    if (std::erase_if(battle.stacks, [&](const auto &entry) { return !acts(entry.first); }) > 0)
        battle.dirty = true;
    // A skill out of its slot keeps running down, so putting it back gives no fresh cast.
    if (!sorted) {
        for (auto &[id, left] : battle.cd)
            if (!listed(acting, id))
                left = step_timers::run_down(left, dt);
        return;
    }
    // One comparison a pair: the two lists nearly always hold the same ids.
    auto next = memo.acting_ids.begin();
    for (auto &[id, left] : battle.cd) {
        // Starts at 1 so that a cooldown left after the last acting id counts as not acting. Both
        // sides ascend, so next never has to go back. With acting b and d and cooldowns a, b and
        // c: a stops at b and runs down, b matches and is left alone, c passes b, stops at d and
        // runs down.
        int order = 1;
        while (next != memo.acting_ids.end() && (order = next->compare(id)) < 0)
            ++next;
        if (order != 0)
            left = step_timers::run_down(left, dt);
    }
}

// A skill that is ready and waiting has a cooldown below zero; the dock gets 0 for it, while the
// battle keeps its own number.
void _publish(GameState &game) {
    if (!game.combat().catalogue)
        return;
    CatalogueBattle &battle = *game.combat().catalogue;
    // The dock's record gains its entries in the record's order, so each is looked for first where
    // the one before it ended.
    Dict &shown = game.combat().skills_cooldown;
    size_t at = 0;
    for (const auto &[id, left] : battle.cd) {
        if (const Value *held = json::find_kept(shown, id, at)) {
            // The record itself is not const, only the pointer find_kept answers, so writing
            // through the cast is allowed. A value that is already a double is changed in place.
            Value &kept = *const_cast<Value *>(held);
            if (double *real = kept.if_double())
                *real = std::max(0.0, left);
            else
                kept = std::max(0.0, left);
        } else
            shown[id] = std::max(0.0, left);
        ++at;
    }
    if (battle.dirty) {
        // Cleared before the recalculation, so a change marked while it runs is kept for the next
        // publish.
        battle.dirty = false;
        game.recalculate(true);
    }
}

void on_damage(GameState &game, double amount) {
    if (!game.combat().catalogue)
        return;
    // A negative amount, an infinity or NaN adds nothing, so it can neither lower a recording nor
    // ruin its sum. Each open recording gains the full amount, and one whose window has closed
    // keeps what it holds.
    const double kept = std::isfinite(amount) ? std::max(0.0, amount) : 0.0;
    for (auto &[id, recording] : game.combat().catalogue->record)
        if (recording.window > 0.0)
            recording.stored += kept;
}

// Adds up the timed buffs alone, in percent: 10 and 15 give 25. No cap is applied here.
double move_speed_bonus(const GameState &game) {
    if (!game.combat().catalogue)
        return 0.0;
    double sum = 0.0;
    for (const CatalogueBuff &buff : game.combat().catalogue->buffs)
        if (buff.stat == BuffStat::MoveSpeed)
            sum += buff.percent;
    return sum;
}

bool evading(const GameState &game) {
    return game.combat().catalogue && game.combat().catalogue->evade > 0.0;
}

// Sums three sources: always_on rows, which count even without a fight state, the stacks of
// stacking rows and the timed buffs. It changes no battle state; _publish is what clears the dirty
// mark.
Dict stat_percents(const GameState &game) {
    double attack = 0.0, speed = 0.0, health = 1.0;
    const CatalogueBattle *battle = game.combat().catalogue ? &*game.combat().catalogue : nullptr;
    for (const Row *r : acting_rows(game)) {
        if (r->trigger == Trigger::AlwaysOn) {
            const double c = coefficient(game, r->id);
            if (r->effect == Effect::BuffAttack) {
                attack += c;
            } else if (r->effect == Effect::BuffAttackSpeed) {
                speed += c;
            } else if (r->effect == Effect::StatMultiplier) {
                // The same percentage is added for the attack but multiplied for the health: rows
                // of 10 and 20 give 30 percent attack and a health factor of 1.1 * 1.2 = 1.32.
                attack += c;
                health *= 1.0 + c / 100.0;
            }
        } else if (r->stacking && battle) {
            const auto it = battle->stacks.find(r->id);
            if (it == battle->stacks.end())
                continue;
            // Each stack is worth a full coefficient, so 4 stacks at 2.5 add 10. The sum goes to
            // the attack for buff_attack and to the speed otherwise.
            const double gained = coefficient(game, r->id) * double(it->second);
            (r->effect == Effect::BuffAttack ? attack : speed) += gained;
        }
    }
    if (battle)
        for (const CatalogueBuff &buff : battle->buffs) {
            // Move speed buffs are passed over here, because move_speed_bonus adds them up.
            if (buff.stat == BuffStat::Attack)
                attack += buff.percent;
            else if (buff.stat == BuffStat::AttackSpeed)
                speed += buff.percent;
        }
    Dict d;
    d["attack_percent"] = attack;
    d["speed_percent"] = speed;
    // The cap is handed on beside the sum and not applied to it, so speed_percent may stand above
    // it.
    d["speed_cap"] = catalogue(game).rules.attack_speed_cap;
    d["health_multiplier"] = health;
    return d;
}

} // namespace catalogue_skill_runtime
