/*
 * Loads the game's content, checks it and answers queries about it. The constructors run
 * `load_all`, which reads the main tables, merges the catalogue skills, loads the typed documents,
 * numbers and checks the stages and writes the curve values into them. Problems gather in
 * `errors`; generated stages are added when there are none. Afterwards authored stages are served
 * from kept copies, while generated ones are made on demand and held in a small slot cache.
 * Separate mutexes guard that cache and the fingerprint, and `access_` is taken for a reload and
 * for moving the horizon.
 */
#include "game/content_db.h"

#include "base/digest.h"
#include "base/format.h"
#include "game/catalogue_stage_curve.h"
#include "game/catalogue_stage_drops.h"
#include "game/content_cache.h"
#include "game/content_documents.h"
#include "game/stage_cycles.h"
#include "game/wave_density.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>

namespace {

// A table row's problem, named by its file and row id: "data/stages.json: stage_01_02: missing terminal
// boss".
std::string row_line(std::string_view table, std::string_view id, std::string_view what) {
    return content_error::line(fill("data/%s.json", {table}), id, what);
}

// Gives callers a list with static lifetime, so a loop over a missing list has something to refer
// to.
const List &empty_list() {
    static const List empty;
    return empty;
}

// A number from content, or nullopt for a missing key or another type.
std::optional<double> number_at(const Dict &d, std::string_view key) {
    const auto *v = d.if_contains(key);
    return v ? json::number_of(*v) : std::nullopt;
}

// Accepts plain digits, at most 12 of them, so the result fits 64 bits. The loop is needed because
// `from_chars` would take a leading minus.
bool parse_whole(std::string_view s, int64_t &out) {
    if (s.empty() || s.size() > 12)
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// Stage numbers stay well inside int: region indexes are at most 12 digits when parsed, and
// anything past this is no stage the game can reach.
constexpr int64_t NUMBER_LIMIT = 100'000'000;

// The main tables, as `read` and `read_table` name their files.
constexpr std::string_view CDB_TABLES[] = {"items",  "skills", "classes", "skill_tree_nodes", "enemies",
                                           "stages", "bosses", "regions", "balance",          "loot"};

// Matches the exact path of a main table: "data/items.json" does, while "data/ui/items.json"
// leaves the name "ui/items" and does not. Head and tail cannot overlap, so the length below
// cannot wrap around.
bool cdb_is_table(std::string_view path) {
    constexpr std::string_view head = "data/", tail = ".json";
    if (!path.starts_with(head) || !path.ends_with(tail))
        return false;
    const std::string_view name = path.substr(head.size(), path.size() - head.size() - tail.size());
    return std::find(std::begin(CDB_TABLES), std::end(CDB_TABLES), name) != std::end(CDB_TABLES);
}

// The packaged root as one document's loader sees it: everything goes through, and a look at one of
// the main tables is noted, since that document then hangs on more than its own file.
class CdbTableWatch : public FileSystem {
public:
    explicit CdbTableWatch(FileSystem &base) : base_(base) {}
    // Meant to be asked after the loader has run; a noted look is not forgotten.
    bool saw_table() const { return saw_table_; }

    std::optional<std::string> read_text(std::string_view path) override {
        return note(path).read_text(path);
    }
    FileResult write_text(std::string_view path, std::string_view text) override {
        return base_.write_text(path, text);
    }
    bool exists(std::string_view path) override { return note(path).exists(path); }
    FileResult copy(std::string_view from, std::string_view to) override { return base_.copy(from, to); }
    FileResult remove(std::string_view path) override { return base_.remove(path); }
    FileResult rename(std::string_view from, std::string_view to) override { return base_.rename(from, to); }
    FileResult sync_dir(std::string_view dir) override { return base_.sync_dir(dir); }
    std::optional<std::vector<std::string>> list(std::string_view dir) override { return base_.list(dir); }
    std::optional<int64_t> size(std::string_view path) override { return note(path).size(path); }
    std::optional<int64_t> mtime(std::string_view path) override { return note(path).mtime(path); }
    std::string absolute(std::string_view path) override { return base_.absolute(path); }
    bool read_only() const override { return base_.read_only(); }

private:
    // Reading a table, testing whether it exists and asking its size or time count alike, as a
    // loader's result can depend on any of these.
    FileSystem &note(std::string_view path) {
        saw_table_ = saw_table_ || cdb_is_table(path);
        return base_;
    }
    FileSystem &base_;
    bool saw_table_ = false;
};

// The index of a region id exactly as `region_id` writes it, else 0.
int64_t region_index(std::string_view id) {
    constexpr std::string_view prefix = "region_";
    int64_t index = 0;
    if (!id.starts_with(prefix) || !parse_whole(id.substr(prefix.size()), index) || index < 1 ||
        index > NUMBER_LIMIT)
        return 0;
    // Writing the index back catches other spellings: "region_2" parses to 2, but `region_id`
    // writes "region_02", so the answer is 0.
    return ContentDB::region_id(index) == id ? index : 0;
}

} // namespace

// A default handle shares one empty record, so a `StageRecord` made this way can be read like the
// others and `stage` can return it for a number without a stage.
StageRecord::StageRecord()
    : record_([] {
          static const auto empty = std::make_shared<const Dict>();
          return empty;
      }()) {}

ContentDB::ContentDB(FileSystem &files) : files_(&files) {
    load_all();
}

// Takes over the other database's loaded documents. The handles are shared, so the documents stay
// alive even if that database goes first. The main tables are still read from `files`.
ContentDB::ContentDB(FileSystem &files, const ContentDB &documents_from)
    : files_(&files), shared_documents_(documents_from.documents_) {
    load_all();
}

ContentDB::~ContentDB() = default;

// The order of the steps matters, as later ones read what earlier ones wrote. Returns true when no
// problem was found; otherwise the tables remain filled as far as they could be read, without
// generated stages.
bool ContentDB::load_all() {
    std::unique_lock exclusive(access_);
    errors.clear();
    cycle_state = Dict{};
    // With no ladder the queries see authored content alone, which `number_stages` relies on when
    // it looks up regions during the load.
    ladder_.reset();
    authored_records_.clear();
    {
        std::lock_guard lock(cache_mutex_);
        // Slots are matched by stage number, so a slot left over from before the reload would pass
        // for a current record.
        cache_.fill(Cached{});
    }
    {
        // The key of the cached digest is a count; rebuilt tables may keep the counts.
        std::lock_guard lock(fingerprint_mutex_);
        fingerprint_.clear();
        fingerprint_key_ = -1;
    }

    read_table(items, "items", "items", true);
    read_table(skills, "skills", "skills", true);
    // Remembers whether the class list was read at all, so `check_classes` does not add a missing
    // starting class to a file error.
    const bool classes_listed = read_table(classes, "classes", "classes", true);
    read_table(nodes, "skill_tree_nodes", "nodes", true);
    read_table(enemies, "enemies", "enemies", true);
    read_table(stages, "stages", "stages", false);
    read_table(bosses, "bosses", "bosses", true);
    read_table(regions, "regions", "regions", false);
    balance = read("balance");
    loot = read("loot");
    // The catalogue skills join the skills table before anything checks a skill reference.
    catalogue_merged = false;
    shipped_content_documents().catalogue.merge_skills(*this);
    load_documents();
    // Asks the catalogue about signature skills, so it has to follow the merge and the documents.
    check_classes(classes_listed);

    // Fills `_stage_numbers`, which the loops below walk; a stage that got no number is passed
    // over by them.
    number_stages();
    for (const auto &[number, id] : _stage_numbers)
        if (auto *row = stages.if_contains(id); row && row->is_object())
            wave_density::apply(catalogue_stage_drops::table(*this), row->as_object(), number);

    // Runs after the wave step above, so the spawns are judged as that step left them.
    check_encounters();
    check_enemies();
    check_bosses();
    check_items();
    check_elements();
    resolve_documents();
    // Made bosses pay no loot and carry no element, so they join after the checks of both.
    shipped_content_documents().bosses.add_bosses(*this);
    catalogue_levels = catalogue_stage_curve::active(catalogue_stage_curve::curve(*this));
    death_strike_max = shipped_content_documents().growth.death_strike_max(*this);

    // The curve goes in before `keep_authored_records`, because `stage` serves the copies made
    // there; a later change to `stages` would not reach them.
    for (const auto &[number, id] : _stage_numbers)
        if (auto *row = stages.if_contains(id); row && row->is_object())
            catalogue_stage_curve::apply(catalogue_stage_curve::curve(*this),
                                         catalogue_stage_drops::table(*this), row->as_object(), number);

    keep_authored_records();
    // Generated stages are built on the authored ones, so a load with an error gets none and
    // `max_stage_` stays at the authored run.
    if (errors.empty())
        ladder_ = stage_cycles::extend(*this);
    // Sets the first horizon; `ensure_horizon` moves it on later.
    if (ladder_)
        max_stage_ = int(stage_cycles::ensure(*this, 0));
    return errors.empty();
}

// The handles of the authored stages own copies, so they outlive a reload like generated ones.
void ContentDB::keep_authored_records() {
    for (const auto &[number, id] : _stage_numbers)
        authored_records_.emplace(number, std::make_shared<const Dict>(json::rec(stages, id)));
}

void ContentDB::load_documents() {
    // The typed documents are read-only once loaded, so two databases may hold the same ones; one
    // that looked at a main table may differ with it and is read again.
    if (!shared_documents_.empty()) {
        documents_.clear();
        // A document whose loader looked at a main table is loaded again through this database's
        // own files; the rest are taken over as they are.
        for (const LoadedDocument &d : shared_documents_)
            documents_.push_back(d.reads_tables ? load_document(*d.record) : d);
        return;
    }
    documents_.clear();
    for (const ContentDocument &record : shipped_content_documents().documents)
        documents_.push_back(load_document(record));
}

ContentDB::LoadedDocument ContentDB::load_document(const ContentDocument &record) {
    // The watch lives for this call alone, so a loader must not keep a reference to the file
    // system it is given.
    CdbTableWatch watched(*files_);
    std::shared_ptr<const void> value = record.load(watched, errors);
    return {&record, std::move(value), watched.saw_table()};
}

// After the tables, the catalogue and every document are read.
void ContentDB::resolve_documents() {
    // Runs in the order the documents were loaded; a record without a `resolve` step is skipped.
    for (const LoadedDocument &d : documents_)
        if (d.record->resolve)
            d.record->resolve(*this, d.value.get(), errors);
}

const void *ContentDB::document(const ContentDocument &record) const {
    // The records are few; a registered one is found by the loader it names.
    for (const LoadedDocument &d : documents_)
        if (d.record->load == record.load)
            return d.value.get();
    // Null means the record is not among the loaded documents; callers have to handle it, as
    // `construction_tables::table` does by calling it missing.
    return nullptr;
}

Dict ContentDB::read(std::string_view name) {
    return content_error::required(*files_, fill("data/%s.json", {name}), errors).doc;
}

// A table document must hold its list: without it the table would load empty and the fault would
// surface later as something else (a save refused for naming a class that is not there).
bool ContentDB::read_table(Dict &table, std::string_view name, std::string_view list_name,
                           bool prototypes_only) {
    table = Dict{};
    const std::string path = fill("data/%s.json", {name});
    // `required` reports through `errors`, so a grown count is how a failed read is recognized
    // here.
    const size_t reported = errors.size();
    const Dict doc = content_error::required(*files_, path, errors).doc;
    if (errors.size() != reported)
        return false;
    const Value *list = doc.if_contains(list_name);
    if (!list || !list->is_array()) {
        errors.push_back(content_error::line(path, list_name, "not a list"));
        return false;
    }
    table = index(doc, path, list_name, prototypes_only);
    return true;
}

// Builds a table keyed by row id from the listed rows. Rows are copied, since the names written
// below must not touch the source document.
Dict ContentDB::index(const Dict &doc, std::string_view path, std::string_view list_name,
                      bool prototypes_only) {
    Dict table;
    const List &rows = json::list(doc, list_name);
    for (size_t i = 0; i < rows.size(); ++i) {
        const Dict *row = rows[i].if_object();
        // Comes before the id check, so a row not marked as a prototype is dropped without an
        // error, even if it has no id. Stages and regions are read without this filter, and there
        // a row that is no record is reported.
        if (prototypes_only && !(row && json::flag(*row, "prototype", false)))
            continue;
        const auto *id_value = row ? row->if_contains("id") : nullptr;
        if (!id_value || !id_value->is_string() || id_value->as_string().empty()) {
            // A row that cannot be looked up is a content error, not a row to drop quietly.
            errors.push_back(
                content_error::line(path, fill("%s[%d].id", {list_name, int64_t(i)}), "missing"));
            continue;
        }
        std::string id(id_value->as_string());
        Dict copy = *row;
        std::string name = json::text(copy, "name_en", id);
        // A name that is missing or not a string falls back to the id, so later code finds a
        // string under both name keys.
        if (const auto *own = copy.if_contains("name_en"); !own || !own->is_string())
            name = id;
        copy["name_en"] = name;
        // The second name key takes the same text and replaces whatever the row held there.
        copy["name_tr"] = name;
        if (const auto *role = copy.if_contains("role_en"))
            copy["role_tr"] = *role;
        if (auto *patterns = copy.if_contains("patterns"); patterns && patterns->is_array()) {
            for (auto &p : patterns->as_array()) {
                if (!p.is_object())
                    continue;
                auto &pattern = p.as_object();
                const auto *own = pattern.if_contains("name_en");
                // Patterns have their own fallback, used when the name is absent or not a string.
                std::string pname = own && own->is_string() ? std::string(own->as_string()) : "Bell pattern";
                pattern["name_en"] = pname;
                pattern["name_tr"] = pname;
            }
        }
        // A repeated id is reported, and the later row then replaces the earlier one.
        if (table.contains(id))
            errors.push_back(content_error::line(path, fill("%s[%d].id", {list_name, int64_t(i)}),
                                                 id + " is listed twice"));
        table[id] = std::move(copy);
    }
    return table;
}

// Numbering -----------------------------------------------------------------------------------------

std::string ContentDB::stage_id(int number) {
    // Numbers below 1 have no id, and `stage_number` answers 0 for the empty text in turn.
    if (number <= 0)
        return "";
    char id[48];
    std::snprintf(id, sizeof id, "stage_%02d_%02d", 1 + (number - 1) / 20, 1 + (number - 1) % 20);
    return id;
}

// The inverse of `stage_id`: "stage_03_05" gives 2 * 20 + 5 = 45, and text that `stage_id` would
// not write gives 0.
int ContentDB::stage_number(std::string_view id) {
    auto first = id.find('_');
    if (first == std::string_view::npos)
        return 0;
    auto second = id.find('_', first + 1);
    // Exactly two underscores are allowed.
    if (second == std::string_view::npos || id.find('_', second + 1) != std::string_view::npos)
        return 0;
    if (id.substr(0, first) != "stage")
        return 0;
    int64_t region = 0, local = 0;
    if (!parse_whole(id.substr(first + 1, second - first - 1), region))
        return 0;
    if (!parse_whole(id.substr(second + 1), local))
        return 0;
    if (region < 1 || local < 1 || local > 20)
        return 0;
    // Tested in 64 bits before the cast to int below; a region of 12 digits times 20 still fits.
    if ((region - 1) * 20 + local > NUMBER_LIMIT)
        return 0;
    int number = int((region - 1) * 20 + local);
    // Writing the id back refuses other paddings, such as "stage_3_5" or "stage_003_05".
    return stage_id(number) == id ? number : 0;
}

// Rebuilds `stages` without the unpublished rows and gives the valid ones their global number. A
// row whose id, region and local stage disagree is reported and stays in the table, so
// `check_encounters` still looks at it, but it gets no number.
void ContentDB::number_stages() {
    _stage_numbers.clear();
    Dict kept;
    kept.reserve(stages.size());
    for (auto &kv : stages) {
        Dict &row = kv.value().as_object();
        // A stage counts as published unless it says otherwise; a region, checked below, has to
        // say so.
        if (!json::flag(row, "published", true))
            continue;
        std::string id(kv.key());
        int n = stage_number(id);
        // The row is moved out, which leaves the old table hollow until it is replaced after the
        // loop.
        kept[id] = std::move(row);
        Dict &record = kept[id].as_object();
        // For "stage_02_05" the number is 25, so the row must name "region_02" and local stage 5.
        // A missing local stage reads as -1 and matches nothing.
        if (n == 0 || json::text(record, "region_id") != region_id(1 + (n - 1) / 20) ||
            number_at(record, "local_stage").value_or(-1.0) != double(1 + (n - 1) % 20)) {
            errors.push_back(row_line("stages", id, "invalid global/region/local stage mapping"));
            continue;
        }
        const Dict region_row = region(json::text(record, "region_id"));
        if (region_row.empty() || !json::flag(region_row, "published", false))
            errors.push_back(row_line("stages", id, "published stage requires a published region"));
        // Written from the id, so it replaces an authored value; `skill_unlock_stage` reads it.
        record["global_stage"] = n;
        _stage_numbers[n] = id;
    }
    stages = std::move(kept);
    int expected = 1;
    bool contiguous = true;
    // Numbers come in ascending order, so the first gap puts the rest out of step. One line is
    // reported for the whole table, however many gaps there are.
    for (const auto &[n, id] : _stage_numbers)
        if (n != expected++)
            contiguous = false;
    if (!contiguous)
        errors.push_back(content_error::line("data/stages.json", "stages",
                                             "Published stage catalog must be contiguous from Stage 1"));
    recount_max_stage();
}

// Counts the unbroken run from stage 1: with stages 1, 2 and 4 the maximum is 2.
void ContentDB::recount_max_stage() {
    int n = 0;
    for (auto it = _stage_numbers.begin(); it != _stage_numbers.end() && it->first == n + 1; ++it)
        n = it->first;
    max_stage_ = n;
}

// Checks ------------------------------------------------------------------------------------------

// A new hero starts with its class's signature skill, and a character is saved under its root
// class: a starting class without either would make characters that cannot play or cannot load.
// Without any starting class no character can be made at all (said once the list itself was read).
void ContentDB::check_classes(bool listed) {
    bool starting = false;
    for (const auto &kv : classes) {
        const Dict &row = kv.value().as_object();
        // A class without a tier counts as tier 0 and must meet the rules for a starting class.
        if (json::whole(row, "tier", 0) != 0)
            continue;
        starting = true;
        const std::string id(kv.key());
        if (!shipped_content_documents().catalogue.catalogue_has_skill(*this,
                                                                       json::text(row, "signature_skill_id")))
            errors.push_back(row_line("classes", id + ".signature_skill_id", "not a catalogue skill"));
        // `root_id` falls back to "class_muhurcu", so that class may leave its root unnamed while
        // another starting class may not.
        if (root_id(id) != id)
            errors.push_back(row_line("classes", id + ".root_class_id", "a starting class must name itself"));
    }
    if (!starting && listed)
        errors.push_back(
            content_error::line("data/classes.json", "classes", "no starting class (a class of tier 0)"));
}

// Checks the terminal, first-clear item, region rule, early skills and waves of each stage kept.
// One row can bring several errors; a terminal that is missing or of an unknown kind ends its row
// early, since the checks after it read the terminal.
void ContentDB::check_encounters() {
    static const std::set<std::string> KINDS{"leader", "miniboss", "boss", "region_boss"};
    for (const auto &kv : stages) {
        const Dict &row = kv.value().as_object();
        std::string id(kv.key());
        auto fail = [&](std::string_view what) { errors.push_back(row_line("stages", id, what)); };

        const Dict *terminal = row.contains("terminal") ? row.at("terminal").if_object() : nullptr;
        std::string kind = terminal ? json::text(*terminal, "kind") : "";
        if (!terminal || !KINDS.count(kind)) {
            fail("exactly one valid terminal is required");
            continue;
        }
        int64_t local = json::whole(row, "local_stage", 0);
        // The larger steps are tested first because 20 also divides by 10 and 5. Within a region,
        // stage 20 wants a region boss, 10 a boss, 5 and 15 a miniboss, and the rest a leader.
        std::string expected = local % 20 == 0   ? "region_boss"
                               : local % 10 == 0 ? "boss"
                               : local % 5 == 0  ? "miniboss"
                                                 : "leader";
        if (kind != expected)
            fail("terminal tier violates 5/10/20 cadence");

        auto health = number_at(*terminal, "health_multiplier");
        auto share = number_at(*terminal, "reward_share");
        // The share is tested by negating the valid range, which also refuses NaN, as a comparison
        // with NaN is false. Shares of exactly 0 and 1 pass.
        if (!health || !std::isfinite(*health) || *health <= 0.0 || !share ||
            !(*share >= 0.0 && *share <= 1.0))
            fail("invalid terminal health or reward share");
        // Leaders are named among the enemies, the other three kinds among the bosses, so the kind
        // decides which table and which key is looked up.
        if (kind == "leader") {
            if (!enemies.contains(json::text(*terminal, "enemy_id")))
                fail("missing leader enemy");
        } else if (!bosses.contains(json::text(*terminal, "boss_id"))) {
            fail("missing terminal boss");
        }

        const Dict &extra = json::rec(row, "first_clear_extra");
        if (extra.contains("item_id") && !items.contains(json::text(extra, "item_id")))
            fail("first-clear item is not enabled");

        // A stage without the rule reads 1.0 and passes; a rule may shorten burning but not
        // lengthen it.
        double burn = json::num(json::rec(row, "region_rules"), "burn_duration_multiplier", 1.0);
        if (!std::isfinite(burn) || burn <= 0.0 || burn > 1.0)
            fail("invalid burn-duration region rule");

        for (const auto &skill : json::list(row, "early_skill_unlocks"))
            if (!skill.is_string() || !skills.contains(skill.as_string()))
                fail("unknown early skill unlock");

        const List &waves = json::list(row, "waves");
        auto visible = number_at(row, "max_simultaneous_enemies");
        // One to ten waves and a visible limit from 1 to 18 are accepted.
        if (waves.empty() || waves.size() > 10 || !visible || !(*visible >= 1.0) || *visible > 18.0)
            fail("invalid regular wave count or visible enemy limit");
        for (const auto &w : waves) {
            const Dict *wave = w.if_object();
            // A wave that is no record has no spawns, so its total stays 0 and is refused below.
            double total = 0.0;
            for (const auto &s : wave ? json::list(*wave, "spawns") : empty_list()) {
                const Dict *spawn = s.if_object();
                // A missing or non-numeric count reads as 0, which is not positive.
                double count = spawn ? number_at(*spawn, "count").value_or(0.0) : 0.0;
                bool known = spawn && enemies.contains(json::text(*spawn, "enemy_id"));
                if (!known || !(count > 0.0) || !std::isfinite(count))
                    fail("invalid regular spawn");
                // An infinite count was reported just above and is kept out of the sum. Spawns of
                // 10 and 9 add up to 19 and break the wave limit.
                if (std::isfinite(count))
                    total += count;
            }
            if (total < 1.0 || total > 18.0)
                fail("wave must contain one to eighteen normal enemies");
        }
    }
}

void ContentDB::check_enemies() {
    for (const auto &kv : enemies) {
        const Dict &row = kv.value().as_object();
        std::string id(kv.key());
        // The debuff is optional: an absent key, a null and an empty record all pass as no debuff.
        if (const auto *debuff = row.if_contains("basic_hit_debuff"); debuff && !debuff->is_null()) {
            const Dict *d = debuff->if_object();
            bool bad = !d;
            if (d && !d->empty()) {
                auto every = number_at(*d, "every_hits");
                auto duration = number_at(*d, "duration");
                auto dot = number_at(*d, "dot_coefficient");
                // A filled debuff must be a poison that triggers at one hit or more, lasts longer
                // than 0 and has a coefficient of at least 0. A missing number fails like a wrong
                // one.
                bad = !every || !(*every >= 1.0) || json::text(*d, "kind") != "poison" || !duration ||
                      !(*duration > 0.0) || !dot || !(*dot >= 0.0);
            }
            if (bad)
                errors.push_back(row_line("enemies", id + ".basic_hit_debuff", "invalid basic-hit debuff"));
        }
        if (row.contains("channel_seconds")) {
            // A key that is present must hold a number of at least 0.7, so text is refused as 0.6
            // is; an enemy without the key is not checked.
            auto channel = number_at(row, "channel_seconds");
            if (!channel || *channel < 0.7)
                errors.push_back(
                    row_line("enemies", id + ".channel_seconds", "ranged windup is below readable minimum"));
        }
    }
}

namespace {
constexpr std::string_view LOOT_PATH = "data/loot.json";
} // namespace

// Checks each boss's attack patterns first and then its loot table. A boss without a loot record
// is reported and the walk goes on to the next boss.
void ContentDB::check_bosses() {
    static const std::set<std::string> EFFECTS{"strike", "volley", "barrier", "enrage",        "poison",
                                               "scorch", "drain",  "summon",  "shift_element", "vulnerable"};
    const Dict &tables = json::rec(loot, "boss_tables");
    for (const auto &kv : bosses) {
        const Dict &row = kv.value().as_object();
        std::string id(kv.key());
        const List &patterns = json::list(row, "patterns");
        if (patterns.size() < 2)
            errors.push_back(row_line("bosses", id + ".patterns", "two distinct patterns are required"));
        // Pattern ids must be unique within a boss, which is how two distinct patterns are told
        // apart from one listed twice.
        std::set<std::string> seen;
        for (const auto &p : patterns) {
            const Dict *pattern = p.if_object();
            std::string pid = pattern ? json::text(*pattern, "id") : "";
            // The empty id is tested first and so does not enter the set.
            bool bad = pid.empty() || !seen.insert(pid).second;
            auto telegraph = pattern ? number_at(*pattern, "telegraph_seconds") : std::nullopt;
            // A missing telegraph reads as 0 and fails the one-second minimum.
            if (!(telegraph.value_or(0.0) >= 1.0))
                bad = true;
            if (!pattern || !EFFECTS.count(json::text(json::rec(*pattern, "effect"), "kind")))
                bad = true;
            if (bad)
                errors.push_back(row_line("bosses", id + ".patterns", "invalid pattern or effect"));
            // A summon that names no enemy row would call in nothing.
            const Dict &effect = pattern ? json::rec(*pattern, "effect") : json::rec(Dict{}, "");
            // A summon without an `enemy_id` counts as naming "enemy_01", so that row has to exist
            // for it to pass.
            if (json::text(effect, "kind") == "summon" &&
                !enemies.contains(json::text(effect, "enemy_id", "enemy_01")))
                errors.push_back(row_line("bosses", id + ".patterns", "summon names no enemy"));
        }

        const std::string at = "boss_tables." + id;
        const Value *table = tables.if_contains(id);
        if (!table || !table->is_object()) {
            errors.push_back(content_error::line(LOOT_PATH, at, table ? "not a record" : "missing"));
            continue;
        }
        const Dict &weights = json::rec(table->get_object(), "weights");
        const Dict &pools = json::rec(table->get_object(), "item_ids_by_rarity");
        double sum = 0.0;
        // The weights decide which rarities are looked at. A weight of 0 is valid, but its rarity
        // still needs a pool with items.
        for (const auto &w : weights) {
            std::string rarity(w.key());
            auto weight = json::number_of(w.value());
            const List &pool = json::list(pools, rarity);
            if (!weight || !std::isfinite(*weight) || *weight < 0.0)
                errors.push_back(content_error::line(LOOT_PATH, at + ".weights." + rarity,
                                                     "invalid loot weight or empty pool"));
            if (pool.empty())
                errors.push_back(content_error::line(LOOT_PATH, at + ".item_ids_by_rarity." + rarity,
                                                     "invalid loot weight or empty pool"));
            // A weight that is no finite number was reported above and is left out, so the sum
            // stays comparable.
            if (weight && std::isfinite(*weight))
                sum += *weight;
            for (size_t i = 0; i < pool.size(); ++i) {
                const Value &item_id = pool[i];
                const auto *item = item_id.is_string() ? items.if_contains(item_id.as_string()) : nullptr;
                // The item must exist and carry the rarity of the pool it stands in; the index in
                // the message points at the entry.
                if (!item || json::text(item->as_object(), "rarity") != rarity)
                    errors.push_back(content_error::line(
                        LOOT_PATH, fill("%s.item_ids_by_rarity.%s[%d]", {at, rarity, int64_t(i)}),
                        "unknown item or rarity mismatch"));
            }
        }
        // Decimal weights rarely add up exactly in binary, as 0.7 + 0.2 + 0.1 falls just short of
        // 1, so a small gap is allowed. A table without weights sums to 0 and is refused.
        if (std::fabs(sum - 1.0) > 0.00001)
            errors.push_back(content_error::line(LOOT_PATH, at + ".weights", "loot weights must sum to one"));
    }
}

// A save holds the items made from these rows, and a save is checked against them: a row that would
// make an item the save check refuses is a content error, or the save could never be written again.
void ContentDB::check_items() {
    for (const auto &kv : items) {
        const Dict &row = kv.value().as_object();
        std::string id(kv.key());
        auto low = number_at(row, "level_min");
        auto high = number_at(row, "level_max");
        // The two levels are compared when both are numbers; equal levels are fine.
        if (low && high && *high < *low)
            errors.push_back(row_line("items", id + ".level_max", "below level_min"));
        if (json::num(row, "affix_count", 0.0) > 3.0)
            errors.push_back(row_line("items", id + ".affix_count", "more than three affixes"));
    }
    for (const auto &kv : json::rec(loot, "affix_pools")) {
        const std::string pool = "affix_pools." + std::string(kv.key());
        const List *entries = kv.value().if_array();
        if (!entries) {
            errors.push_back(content_error::line(LOOT_PATH, pool, "not a list"));
            continue;
        }
        // Made anew for each pool, so an affix id may return in another pool but not twice in the
        // same one.
        std::set<std::string> ids;
        for (size_t i = 0; i < entries->size(); ++i) {
            const std::string at = fill("%s[%d]", {pool, int64_t(i)});
            const Dict *affix = (*entries)[i].if_object();
            auto low = affix ? number_at(*affix, "min") : std::nullopt;
            auto high = affix ? number_at(*affix, "max") : std::nullopt;
            // Equal bounds such as 5 and 5 are accepted. The negated comparisons refuse NaN as
            // well.
            if (!low || !high || !(*low >= 0.0) || !(*high <= 1000.0) || *low > *high)
                errors.push_back(
                    content_error::line(LOOT_PATH, at, "min and max must lie in 0..1000, min first"));
            std::string aid = affix ? json::text(*affix, "id") : "";
            if (aid.empty() || !ids.insert(aid).second)
                errors.push_back(
                    content_error::line(LOOT_PATH, at + ".id", aid.empty() ? "missing" : "repeated"));
        }
    }
}

void ContentDB::check_elements() {
    shipped_content_documents().catalogue.check_elements(*this, errors);
}

// Queries -----------------------------------------------------------------------------------------

StageRecord ContentDB::stage(int number) const {
    // Looks among the authored copies first, then in the cache, and makes a generated record last.
    // Those copies are filled during a load, so this path takes no cache lock.
    if (auto it = authored_records_.find(number); it != authored_records_.end())
        return StageRecord(it->second);
    // Turns away 0, negative numbers and stages past the horizon, so the remainder below is a
    // valid slot index.
    if (!has_stage(number))
        return StageRecord();
    // One slot serves the numbers that lie `CACHE_SLOTS` apart, and the newest one pushes the
    // previous out. Handles already given out share ownership and keep their record.
    Cached &slot = cache_[size_t(number % CACHE_SLOTS)];
    {
        std::lock_guard lock(cache_mutex_);
        // The number is compared because the slot may hold another stage with the same remainder.
        if (slot.number == number && slot.record)
            return StageRecord(slot.record);
    }
    // Made outside the lock: a record may need its template, itself a generated record.
    auto record = std::make_shared<const Dict>(stage_cycles::stage_record(*this, number));
    // Two threads may have made the same record meanwhile; the later one stays in the slot, and
    // both callers get a complete record.
    std::lock_guard lock(cache_mutex_);
    slot = Cached{number, record};
    return StageRecord(std::move(record));
}

// The highest authored number, or 0 when there is none, so generated stages would begin at 1 more
// than this.
int ContentDB::last_authored() const {
    return authored_records_.empty() ? 0 : authored_records_.rbegin()->first;
}

bool ContentDB::has_stage(int number) const {
    if (authored_records_.count(number))
        return true;
    // Generated stages follow the authored run without a gap, up to the horizon.
    return ladder_ && number > last_authored() && number <= max_stage_;
}

// Authored numbers come first and the generated ones follow up to the current horizon, so the list
// can grow after `ensure_horizon`.
std::vector<int> ContentDB::published_stage_numbers() const {
    std::vector<int> out;
    out.reserve(_stage_numbers.size());
    for (const auto &[n, id] : _stage_numbers)
        out.push_back(n);
    for (int n = last_authored() + 1; ladder_ && n <= max_stage_; ++n)
        out.push_back(n);
    return out;
}

std::vector<int> ContentDB::available_stage_numbers(std::string_view region_id) const {
    if (region_id.empty())
        return published_stage_numbers();
    // Authored stages are matched by the region they name, generated ones by arithmetic: region 3
    // covers 2 * 20 + 1 = 41 to 60. The generated part starts after the last authored stage, so no
    // number is listed twice, and it ends at the horizon.
    std::vector<int> out;
    for (const auto &[n, id] : _stage_numbers)
        if (json::text(*authored_records_.at(n), "region_id") == region_id)
            out.push_back(n);
    // A generated stage lies in the region its number names.
    if (int64_t index = region_index(region_id); index > 0 && ladder_)
        for (int64_t n = std::max<int64_t>(last_authored() + 1, (index - 1) * 20 + 1);
             n <= index * 20 && n <= max_stage_; ++n)
            out.push_back(int(n));
    return out;
}

// Extends the reachable stages as the player advances. It is const because the horizon is not part
// of the loaded content, and without a ladder it does nothing.
void ContentDB::ensure_horizon(int highest) const {
    if (!ladder_)
        return;
    std::unique_lock exclusive(access_);
    // The maximum keeps the horizon from moving back when a lower stage is passed.
    max_stage_ = std::max(max_stage_, int(stage_cycles::ensure(*this, highest)));
}

// Steps down from the lower of `highest` and the current maximum, passing over stages that end in
// a region boss. With 40 reached the answer is 39; 0 means no stage fits.
int ContentDB::last_farm_stage(int highest) const {
    for (int n = std::min(highest, max_stage()); n >= 1; --n) {
        const StageRecord row = stage(n);
        if (!row.empty() && json::text(json::rec(*row, "terminal"), "kind") != "region_boss")
            return n;
    }
    return 0;
}

std::string ContentDB::region_id(int64_t index) {
    return fill("region_%02d", {index});
}

Dict ContentDB::region(std::string_view id) const {
    // An id without a row gives an empty record, which is also what is returned when no generated
    // region takes its place.
    const Dict &authored = json::rec(regions, id);
    // A generated region takes the place of a missing, unpublished or generated authored row.
    if (ladder_ && !(json::flag(authored, "published") && !json::flag(authored, "generated")))
        if (int64_t index = region_index(id); index > 0)
            if (Dict made = stage_cycles::region_record(*this, index); !made.empty())
                return made;
    return authored;
}

std::string ContentDB::region_of(int number) const {
    // An authored stage answers with the region in its record. A generated one is computed, so
    // stage 45 lies in "region_03", and a number without a stage gives an empty id.
    if (auto it = authored_records_.find(number); it != authored_records_.end())
        return json::text(*it->second, "region_id");
    return has_stage(number) ? region_id(1 + (int64_t(number) - 1) / 20) : "";
}

Dict ContentDB::region_for_stage(int number) const {
    return region(region_of(number));
}

std::string ContentDB::region_name(int number) const {
    const Dict row = region_for_stage(number);
    const auto *name = row.if_contains("name_en");
    return name && name->is_string() ? std::string(name->as_string()) : "Unknown region";
}

// An `unlock` of "region_02" is worked out from the stage boundary, one naming a stage gives that
// stage, and anything else gives 0. Stages that list the skill early can then lower a stage number
// but not raise it.
int ContentDB::skill_unlock_stage(std::string_view skill_id) const {
    const Dict &skill = json::rec(skills, skill_id);
    std::string unlock = json::text(skill, "unlock");
    if (unlock == "region_02") {
        // The boundary lies among the authored stages, except when exactly one region is authored:
        // then region 2 opens with the first generated stage.
        Dict edge;
        // `stages` holds authored rows alone, so for one authored region the stages 20 and 21 are
        // put together here, the second from the generator.
        if (!_stage_numbers.count(21) && has_stage(20) && has_stage(21))
            edge = Dict{{stage_id(20), *stage(20)}, {stage_id(21), *stage(21)}};
        Dict boundary = shipped_content_documents().catalogue.earned_boundary(edge.empty() ? stages : edge);
        // With no boundary found the answer lies one past the current horizon, a stage that cannot
        // be reached yet.
        if (boundary.empty())
            return max_stage() + 1;
        return int(json::whole(boundary, "terminal_number", 0));
    }
    int result = unlock.rfind("stage_", 0) == 0 ? stage_number(unlock) : 0;
    // Generated stages unlock no skill early.
    for (const auto &kv : stages) {
        const Dict &row = kv.value().as_object();
        for (const auto &early : json::list(row, "early_skill_unlocks")) {
            if (!early.is_string() || early.as_string() != skill_id)
                continue;
            // Clamped before the cast so that a large stored number cannot wrap. A skill set for
            // stage 25 and listed early by stage 8 opens at 8.
            int at = int(std::clamp<int64_t>(json::whole(row, "global_stage", 0), 0, NUMBER_LIMIT));
            if (at < result)
                result = at;
        }
    }
    return result;
}

// An unknown class, or one whose root is missing, empty or not a string, answers with the default
// root, so the result is not empty.
std::string ContentDB::root_id(std::string_view class_id) const {
    const auto *row = classes.if_contains(class_id);
    if (!row)
        return "class_muhurcu";
    const auto *root = row->as_object().if_contains("root_class_id");
    return root && root->is_string() && !root->as_string().empty() ? std::string(root->as_string())
                                                                   : "class_muhurcu";
}

// Follows the parents upward and then reverses, so the oldest ancestor comes first: if c has
// parent b and b has parent a, the chain is a, b, c. An unknown class gives an empty chain.
std::vector<std::string> ContentDB::lineage(std::string_view class_id) const {
    std::vector<std::string> chain;
    std::string at(class_id);
    // The search in the chain ends the walk when parents form a loop; a parent that is no listed
    // class ends it too.
    while (classes.contains(at) && std::find(chain.begin(), chain.end(), at) == chain.end()) {
        chain.push_back(at);
        const auto *parent = classes.at(at).as_object().if_contains("parent_class_id");
        if (!parent || !parent->is_string())
            break;
        at = std::string(parent->as_string());
    }
    std::reverse(chain.begin(), chain.end());
    return chain;
}

// Collects the ids of items that list `source`. An empty `rarity` or `slot` leaves that condition
// out, and the result keeps the order of the items table.
std::vector<std::string> ContentDB::item_pool(std::string_view source, std::string_view rarity,
                                              std::string_view slot) const {
    std::vector<std::string> out;
    for (const auto &kv : items) {
        const Dict &row = kv.value().as_object();
        bool from = false;
        for (const auto &s : json::list(row, "sources"))
            if (s.is_string() && s.as_string() == source)
                from = true;
        if (!from)
            continue;
        if (!rarity.empty() && json::text(row, "rarity") != rarity)
            continue;
        if (!slot.empty() && json::text(row, "slot") != slot)
            continue;
        out.emplace_back(kv.key());
    }
    return out;
}

std::string ContentDB::rarity_name(std::string_view id) {
    if (id == "common")
        return "Common";
    if (id == "magic")
        return "Magic";
    if (id == "rare")
        return "Rare";
    if (id == "epic")
        return "Epic";
    if (id == "legendary")
        return "Legendary";
    // An id outside the five known ones is shown as it is.
    return std::string(id);
}

// A digest of the element each enemy and boss defends with, so a change in one of them changes the
// text. It is kept until the table sizes change or a reload clears it.
std::string ContentDB::affinity_fingerprint() const {
    int64_t key = int64_t(enemies.size()) * 100003 + int64_t(bosses.size());
    // Held while the digest is built, so callers that arrive together wait for one result.
    std::lock_guard lock(fingerprint_mutex_);
    if (key == fingerprint_key_ && !fingerprint_.empty())
        return fingerprint_;
    Dict defenders;
    for (const Dict *table : {&enemies, &bosses})
        for (const auto &kv : *table) {
            // The trials' made bosses stay out of it, so the field's build reads as it did.
            if (json::flag(kv.value().as_object(), "trial_boss"))
                continue;
            // A row without an element is entered with an empty text, so adding or removing a
            // defender changes the digest too.
            const auto *element = kv.value().as_object().if_contains("affinity_element");
            defenders[kv.key()] =
                element ? shipped_content_documents().catalogue.normalize_element(*this, *element) : "";
        }
    // Printed in sorted order, so the order of the rows in their tables does not matter.
    fingerprint_ = digest::sha256_hex(json::print_sorted(defenders).text);
    fingerprint_key_ = key;
    return fingerprint_;
}
