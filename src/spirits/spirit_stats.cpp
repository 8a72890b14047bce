/*
 * Reads the spirits' stat table and turns the slotted spirits into percent bonuses on the hero's
 * stats. `load` builds a `Table` from the content file and hands it out filled only if no check
 * failed; `doc` fetches it from the content database. `totals` walks the battle slots and sums
 * `percent` for the four stats, with `column` choosing the cell by form and step. Both `apply` and
 * `apply_to_hero` end in `apply_totals`, but the latter gets its sums through the lanterns'
 * `stat_totals`, which is handed `totals_row` to work them out.
 */
#include "spirits/spirit_stats.h"
#include "base/validator_kit.h"
#include "companions/companions_v2.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "spirits/bound_lanterns.h"
#include "spirits/spirit_role_rules.h"

#include <algorithm>
#include <cmath>

namespace spirit_stats {

namespace {

constexpr double CELL_MAX = 1e9;

// Appends the rows under `key` to `out` and goes on after a bad row, so one start-up names the bad
// rows together. A missing key is an error too, as is a row whose length is not `width`.
void read_rows(const Dict &d, std::string_view key, size_t width, std::vector<std::vector<double>> &out,
               std::vector<std::string> &errors) {
    const Value *v = d.if_contains(key);
    if (!v || !v->is_array()) {
        errors.push_back(content_error::line(PATH, key, "not a list of rows"));
        return;
    }
    const List &rows = v->get_array();
    out.reserve(out.size() + rows.size());
    const auto where = [&](size_t i) { return std::string(key) + "[" + std::to_string(i) + "]"; };
    for (size_t i = 0; i < rows.size(); ++i) {
        const List *row = rows[i].if_array();
        if (!row || row->size() != width) {
            errors.push_back(content_error::line(PATH, where(i), "not a row of one number per column"));
            continue;
        }
        std::vector<double> cells;
        cells.reserve(width);
        for (const Value &cell : *row) {
            if (!validator_kit::number_in(&cell, 0.0, CELL_MAX)) {
                errors.push_back(content_error::line(
                    PATH, where(i) + "[" + std::to_string(cells.size()) + "]", "not a number from 0 to 1e9"));
                // Only the first bad cell of a row is named. The row is still appended, short of
                // cells, but the error just added keeps `load` from handing the table out.
                break;
            }
            cells.push_back(json::finite_of(&cell).value_or(0.0));
        }
        out.push_back(std::move(cells));
    }
}

// The catalogue's spirit ids, read from the spirits' own content file.
std::vector<std::string> catalogue_ids(FileSystem &files) {
    std::vector<std::string> ids;
    // Read errors of the spirits' file are dropped here, so they do not show up as faults of the
    // stat table. The id list is then empty and `load` rejects each `abilities` entry as unknown.
    std::vector<std::string> ignored;
    const content_cache::Document read = content_error::read(files, bound_lanterns::DATA_PATH, ignored);
    if (!read.ok())
        return ids;
    // The document's own top-level id counts as a spirit beside the `catalog` entries.
    ids.push_back(json::text(read.doc, "id"));
    for (const Value &entry : json::list(read.doc, "catalog"))
        if (const Dict *e = entry.if_object())
            ids.push_back(json::text(*e, "id"));
    return ids;
}

} // namespace

// The result is never null: an unreadable file or a failed check gives an empty table. Values are
// gathered in the local `t` first, so a half-read table never gets out.
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    auto table = std::make_shared<Table>();
    const content_cache::Document read = content_error::read(files, PATH, errors);
    if (!read.ok())
        return table;
    const Dict &d = read.doc;
    // Counted after the read, because `errors` may already hold lines from elsewhere; only a rise
    // from here on rejects the table.
    const size_t before = errors.size();
    Table t;
    const Value *columns = d.if_contains("columns");
    if (!columns || !columns->is_array() || columns->get_array().empty())
        errors.push_back(content_error::line(PATH, "columns", "not a non-empty list of [form, step] pairs"));
    else
        for (size_t i = 0; i < columns->get_array().size(); ++i) {
            const List *pair = columns->get_array()[i].if_array();
            if (!pair || pair->size() != 2 || !validator_kit::whole_in(&(*pair)[0], 0, 7) ||
                !validator_kit::whole_in(&(*pair)[1], 0, 5)) {
                errors.push_back(content_error::line(PATH, "columns[" + std::to_string(i) + "]",
                                                     "not a [form 0 to 7, step 0 to 5] pair"));
                continue;
            }
            t.columns.push_back(Column{json::whole((*pair)[0]), json::whole((*pair)[1])});
        }
    // The accepted columns set the row width, so they must be read before the rows. A rejected
    // pair narrows that width, and rows of the full length are then reported as well.
    read_rows(d, "attack_hp", t.columns.size(), t.attack_hp, errors);
    read_rows(d, "gold_exp", t.columns.size(), t.gold_exp, errors);
    const std::vector<std::string> ids = catalogue_ids(files);
    for (const auto &entry : json::rec(d, "abilities")) {
        const std::string id(entry.key());
        const std::string where = "abilities." + id;
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
            errors.push_back(content_error::line(PATH, where, "not a spirit of the catalogue"));
            continue;
        }
        const Dict *weights = entry.value().if_object();
        if (!weights) {
            errors.push_back(content_error::line(PATH, where, "not a record of stat weights"));
            continue;
        }
        for (const auto &w : *weights) {
            if (std::find(STATS.begin(), STATS.end(), std::string_view(w.key())) == STATS.end() ||
                !validator_kit::number_in(&w.value(), 0.0, 100.0)) {
                errors.push_back(
                    content_error::line(PATH, where + "." + std::string(w.key()),
                                        "not attack, health, gold or xp with a weight from 0 to 100"));
                continue;
            }
            t.abilities[id][std::string(w.key())] = json::finite_of(&w.value()).value_or(0.0);
        }
    }
    // An absent key keeps the default of 20. The lower limit of 0.001 matters because `percent`
    // divides by this number.
    if (d.contains("divisor") && !validator_kit::number_in(d.if_contains("divisor"), 0.001, 1e6))
        errors.push_back(content_error::line(PATH, "divisor", "not a number from 0.001 to 1e6"));
    else
        t.divisor = json::num(d, "divisor", 20.0);
    if (d.contains("partner_effect") &&
        !validator_kit::number_in(d.if_contains("partner_effect"), 0.0, 100.0))
        errors.push_back(content_error::line(PATH, "partner_effect", "not a number from 0 to 100"));
    else
        t.partner_effect = json::num(d, "partner_effect", 1.1);
    // A file with any bad value gives no bonus at all.
    if (errors.size() == before)
        *table = std::move(t);
    return table;
}

// Without a database the shared empty table stands in; `totals` takes its empty column list as no
// bonus.
const Table &doc(const ContentDB *db) {
    static const Table none;
    return db ? content_document::of<Table>(db->document(CONTENT)) : none;
}

// With columns (4,0), (4,1), (5,0), asking for (4,3) finds no exact pair, and the search from the
// back stops at index 1, the last one of form 4 or less. "Last" means last in the file's order, so
// the order of the columns decides this fallback.
size_t column(const Table &t, int64_t form, int64_t step) {
    for (size_t i = 0; i < t.columns.size(); ++i)
        if (t.columns[i].form == form && t.columns[i].step == step)
            return i;
    for (size_t i = t.columns.size(); i-- > 0;)
        if (t.columns[i].form <= form)
            return i;
    return 0;
}

// Multiplies the table cell by the spirit's weight for the stat, divides by the divisor, then
// applies the partner factor and the bond. A cell of 40 with weight 5 and divisor 20 gives 10; the
// partner slot's 1.1 makes it 11, and a bond of 0.1 makes it 12.1. A spirit or stat without a
// weight gives 0, as does a result that is not finite.
double percent(const Table &t, const Dict &record, std::string_view stat, bool partner, double bond,
               int64_t form, int64_t step, bool preview) {
    const auto found = t.abilities.find(json::text(record, "id"));
    if (found == t.abilities.end())
        return 0.0;
    const auto weight = found->second.find(stat);
    if (weight == found->second.end())
        return 0.0;
    if (!preview && !spirit_role_rules::stat_open(stat, form))
        return 0.0;
    const auto &rows = stat == "attack" || stat == "health" ? t.attack_hp : t.gold_exp;
    // An empty list must leave here, or the clamp below would get an upper limit of -1, under its
    // lower one. With 601 rows a spirit at level 700 reads row 600.
    if (rows.empty())
        return 0.0;
    // The spirit's own level, never the level-sync one.
    const int64_t level =
        std::clamp<int64_t>(json::whole(record, "normal_level", 1), 0, int64_t(rows.size()) - 1);
    const std::vector<double> &row = rows[size_t(level)];
    if (row.empty())
        return 0.0;
    const double cell = row[std::min(column(t, form, step), row.size() - 1)];
    const double v = cell * weight->second / t.divisor * (partner ? t.partner_effect : 1.0) * (1.0 + bond);
    return std::isfinite(v) ? v : 0.0;
}

Totals totals(const BoundLanterns &lanterns, const Dict &state) {
    Totals out;
    const Value *stored = state.if_contains(BoundLanterns::NAMESPACE);
    if (!lanterns.configuration_ok() || !stored || !stored->is_object() || stored->get_object().empty() ||
        !lanterns.valid(state))
        return out;
    const Table &t = doc(lanterns.data());
    if (t.columns.empty())
        return out;
    const Dict saved = lanterns._saved(state);
    const Dict bonds = companions_v2::totals(companions_v2::doc(lanterns.data()), state);
    const Dict &instances = json::rec(saved, "instances");
    const List &slots = json::list(saved, "slots");
    for (size_t i = 0; i < slots.size() && i < size_t(BoundLanterns::SLOT_COUNT); ++i) {
        // A slot holds the key of a record in `instances`. An empty slot or a key without a record
        // gives null and is skipped, while the other slots still count.
        const Value *record_v = slots[i].is_string() ? instances.if_contains(slots[i].get_string()) : nullptr;
        const Dict *record = record_v ? record_v->if_object() : nullptr;
        if (!record)
            continue;
        const std::string id = json::text(*record, "id");
        if (lanterns.is_retired(id))
            continue;
        const Value *definition = lanterns.definitions().if_contains(id);
        const std::string element =
            definition && definition->is_object() ? json::text(definition->get_object(), "element") : "";
        // The bond goes by the spirit's element and is a fraction: 0.1 raises its four percents by
        // a tenth. An element without a bond entry adds nothing.
        const double bond = json::num(bonds, "spirit_bond:" + element, 0.0);
        const int64_t form = bound_lanterns::evolution_of(*record);
        const int64_t awakening = std::clamp<int64_t>(json::whole(*record, "awakening"), 0, 18);
        // Steps count awakenings within a form, six to a form from form 4 on: form 5 at awakening
        // 8 gives 8 - 6 = 2. Below rarity 5 the step is 0. A pair the table does not list is
        // settled by the fallback in `column`.
        const int64_t step = json::whole(*record, "rarity", 1) < 5 ? 0 : awakening - 6 * (form - 4);
        const bool partner = i == 0;
        out.attack += percent(t, *record, "attack", partner, bond, form, step);
        out.health += percent(t, *record, "health", partner, bond, form, step);
        out.gold += percent(t, *record, "gold", partner, bond, form, step);
        out.xp += percent(t, *record, "xp", partner, bond, form, step);
    }
    return out;
}

namespace {
// Multiplies what `stats` holds at the moment of the call, so a second call on the same stats
// would compound the bonus. The negated tests also treat NaN as no bonus.
void apply_totals(HeroStats &stats, const Totals &t) {
    if (!(t.attack > 0.0) && !(t.health > 0.0) && !(t.gold > 0.0) && !(t.xp > 0.0))
        return;
    stats.attack = std::clamp(stats.attack * (1.0 + t.attack / 100.0), 0.0, 1e300);
    // Taken before health is raised, since the regeneration below grows by the same ratio: health
    // from 1000 to 1200 multiplies it by 1.2. The floor of 0.001 avoids a division by zero.
    const double old_health = std::max(0.001, stats.health);
    stats.health = std::clamp(stats.health * (1.0 + t.health / 100.0), 0.0, 1e300);
    stats.inscription_hp_regen *= stats.health / old_health;
    // Gold and XP are added as fractions, not multiplied in: 15 percent points add 0.15.
    stats.inscription_gold += t.gold / 100.0;
    stats.inscription_xp += t.xp / 100.0;
    stats.spirit_stats = Dict{{"attack", t.attack}, {"health", t.health}, {"gold", t.gold}, {"xp", t.xp}};
}

// The order attack, health, gold, xp must match the indexes `apply_to_hero` reads back.
BoundLanterns::StatTotals totals_row(const BoundLanterns &lanterns, const Dict &state) {
    const Totals t = totals(lanterns, state);
    return {t.attack, t.health, t.gold, t.xp};
}
} // namespace

// Sums the given state anew on each call, without going through `stat_totals`, so it also serves a
// state that is not the running game's own.
void apply(const BoundLanterns &lanterns, HeroStats &stats, const Dict &state) {
    apply_totals(stats, totals(lanterns, state));
}

void apply_to_hero(GameState &game, HeroStats &stats) {
    // Every recalculation runs this: the game's own state is summed again only once it has moved.
    const BoundLanterns::StatTotals row = game.part<BoundLanterns>().stat_totals(game.state(), totals_row);
    apply_totals(stats, Totals{row[0], row[1], row[2], row[3]});
}

} // namespace spirit_stats
