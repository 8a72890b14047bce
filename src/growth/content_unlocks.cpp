/*
 * Decides which features a player's state has opened and words what is still needed. `load_gates`
 * reads the gate table from the content document, `open` tests a state against one gate, and
 * `message`, `label` and `where` give the texts for a locked one. `fresh` compares the open gates
 * with the ids stored in the state's settings, returns those newly opened and stores the longer
 * list, so asking again with the same state returns nothing.
 */
#include "growth/content_unlocks.h"

#include "base/find_row.h"
#include "base/format.h"
#include "base/validator_kit.h"
#include "game/content_cache.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "growth/promotion.h"

#include <algorithm>
#include <array>
#include <utility>

namespace content_unlocks {

namespace {

// Where in the menus each feature is found, keyed by gate id. It is separate from the gate
// document, so a gate added there has no place text until it gets a row here, and the array size
// must grow with it.
constexpr std::array<std::pair<std::string_view, std::string_view>, 17> WHERE = {{
    {"cinder_mine", "Map · Dungeons"},
    {"hollow_cave", "Map · Dungeons"},
    {"unslain_ember", "Map · Dungeons"},
    {"mourning_rift", "Map · Dungeons"},
    {"vigil_grove", "Map · Dungeons"},
    {"seal_mantles", "Hero · Promotion"},
    {"oath_inscriptions", "Hero · Promotion"},
    {"drill_ledger", "Hero · Growth"},
    {"skill_mastery", "Skills page"},
    {"wraithkin", "Skills page"},
    {"skill_stone", "Gear · Weapons"},
    {"umbral_orb", "Gear · Talismans"},
    {"soul_forge", "Gear page"},
    {"beasts", "Allies page"},
    {"spirits", "Allies page"},
    {"relic_summons", "Shop · Summon"},
    {"raven_errands", "Side drawer"},
}};

// The promotion rank's shown name, or "" when the rank lies beyond the table.
std::string rank_name(const ContentDB *db, int64_t rank) {
    // A rank is a position in the promotion list, counted from 0. An entry that is not a record
    // also gives "", and the callers then use their own wording.
    const List ranks = promotion::ranks(db);
    if (rank < 0 || rank >= int64_t(ranks.size()) || !ranks[size_t(rank)].is_object())
        return "";
    return json::text(ranks[size_t(rank)].get_object(), "name_en");
}

// Reads one optional condition. A missing key leaves `out` empty without an error, which `open`
// takes as no condition; a wrong value is reported and leaves it empty too.
void read_gate_whole(const Dict &row, std::string_view key, const std::string &where,
                     std::optional<int64_t> &out, std::vector<std::string> &errors) {
    const Value *v = row.if_contains(key);
    if (!v)
        return;
    if (validator_kit::whole_in(v, 0.0, 1e9))
        out = json::whole(*v);
    else
        errors.push_back(
            content_error::line(PATH, where + std::string(key), "not a whole number from 0 to 1000000000"));
}

void read_gate_text(const Dict &row, std::string_view key, const std::string &where,
                    std::optional<std::string> &out, std::vector<std::string> &errors) {
    const Value *v = row.if_contains(key);
    if (!v)
        return;
    if (v->is_string())
        out = std::string(v->get_string());
    else
        errors.push_back(content_error::line(PATH, where + std::string(key), "not a text"));
}

} // namespace

const Gate *Gates::find(std::string_view id) const {
    return find_row::where(gates, &Gate::id, id);
}

std::shared_ptr<const void> load_gates(FileSystem &files, std::vector<std::string> &errors) {
    auto made = std::make_shared<Gates>();
    // After a failed read the table is empty but not null, so callers can still search it; they
    // find no gate and `open` answers true.
    const content_cache::Document read = content_error::read(files, PATH, errors);
    if (!read.ok())
        return made;
    const Value *table = read.doc.if_contains("gates");
    if (!table || !table->is_object()) {
        errors.push_back(content_error::line(PATH, "gates", table ? "not a record" : "missing"));
        return made;
    }
    for (const auto &entry : table->get_object()) {
        // The path put in front of every error of this entry, so a wrong level in the gate
        // `beasts` is reported at `gates.beasts.level`.
        const std::string where = "gates." + std::string(entry.key());
        if (!entry.value().is_object()) {
            errors.push_back(content_error::line(PATH, where, "not a record"));
            // One bad entry is reported and skipped; the rest of the table still loads.
            continue;
        }
        const Dict &row = entry.value().get_object();
        Gate g;
        g.id = std::string(entry.key());
        read_gate_text(row, "name", where + ".", g.name, errors);
        read_gate_whole(row, "level", where + ".", g.level, errors);
        read_gate_whole(row, "stage", where + ".", g.stage, errors);
        read_gate_whole(row, "rank", where + ".", g.rank, errors);
        read_gate_text(row, "keep_if_state", where + ".", g.keep_if_state, errors);
        made->gates.push_back(std::move(g));
    }
    return made;
}

const Gates &gates(const ContentDB &db) {
    return content_document::of<Gates>(db.document(GATES_CONTENT));
}

bool open(const Gates &gates, const Dict &state, std::string_view id) {
    // An id without a gate counts as open, so only features listed in the document can be locked.
    const Gate *g = gates.find(id);
    if (!g)
        return true;
    // Only the presence of the key counts, not its value. It is tested before the conditions, so a
    // state that already holds the feature's data keeps it open even below the required level.
    if (g->keep_if_state && state.contains(*g->keep_if_state))
        return true;
    // Every condition that is set must hold. With level 30 and stage 50 required, a state at level
    // 30 and stage 49 stays locked. A state without these fields counts as level 1 with no stage
    // cleared.
    if (g->level && json::whole(state, "level", 1) < *g->level)
        return false;
    if (g->stage && json::whole(state, "highest_stage", 0) < *g->stage)
        return false;
    if (g->rank && promotion::stored_rank(state) < *g->rank)
        return false;
    return true;
}

bool open(const GameState &game, std::string_view id) {
    // Without content there is no table to ask, so everything is open; the test must come first
    // because the table is reached through that pointer.
    return !game.data() || open(gates(*game.data()), game.state(), id);
}

std::string name(const Gates &gates, std::string_view id) {
    const Gate *g = gates.find(id);
    return g && g->name ? *g->name : std::string(id);
}

std::string message(const Gates &gates, std::string_view id, const ContentDB *ranks) {
    const Gate *g = gates.find(id);
    if (!g)
        return "";
    const std::string shown = name(gates, id);
    // A rank is named ahead of level and stage here, while `label` tries level and stage first, so
    // a gate with both kinds shows a different condition in each.
    if (g->rank) {
        std::string rank_text = rank_name(ranks, *g->rank);
        // A rank without a shown name is given by number, such as "rank 7".
        if (rank_text.empty())
            rank_text = fill("rank %d", {*g->rank});
        return fill("Promote to %s to open %s.", {rank_text, shown});
    }
    if (g->level && g->stage)
        return fill("Reach Lv. %d and clear Stage %d to open %s.", {*g->level, *g->stage, shown});
    if (g->level)
        return fill("Reach Lv. %d to open %s.", {*g->level, shown});
    if (g->stage)
        return fill("Clear Stage %d to open %s.", {*g->stage, shown});
    // Reached by a gate with no level, stage or rank, which has nothing to ask of the player.
    return "";
}

std::string label(const Gates &gates, std::string_view id, const ContentDB *ranks) {
    const Gate *g = gates.find(id);
    if (!g)
        return "Locked";
    if (g->level && g->stage)
        return fill("Lv. %d · Stage %d", {*g->level, *g->stage});
    if (g->level)
        return fill("Lv. %d", {*g->level});
    if (g->stage)
        return fill("Stage %d", {*g->stage});
    if (g->rank) {
        std::string rank_text = rank_name(ranks, *g->rank);
        return rank_text.empty() ? "Locked" : rank_text;
    }
    return "Locked";
}

std::string_view where(std::string_view id) {
    for (const auto &[gate_id, place] : WHERE)
        if (gate_id == id)
            return place;
    return "";
}

namespace {

// The gates seen after a look at `state` and those that opened since the last look, in table order.
// Nothing when the state has no settings record.
std::optional<std::pair<List, std::vector<std::string>>> look(const Gates &gates, const Dict &state) {
    const Value *settings_value = state.empty() ? nullptr : state.if_contains("settings");
    if (!settings_value || !settings_value->is_object())
        return std::nullopt;
    const Value *seen_value = settings_value->get_object().if_contains(SEEN_KEY);
    // A state without the key has never been looked at. Its open gates are then stored but not
    // returned; otherwise an advanced save would announce everything it opened long ago. With five
    // gates open, the first look stores five and returns none, and a sixth opened later is
    // returned alone.
    const bool first = !seen_value;
    List seen;
    if (seen_value && seen_value->is_array())
        seen = seen_value->get_array();
    std::vector<std::string> opened;
    for (const Gate &gate : gates.gates) {
        const std::string_view id = gate.id;
        const bool known = std::any_of(seen.begin(), seen.end(),
                                       [&](const Value &v) { return v.is_string() && v.get_string() == id; });
        // Stored ids are never removed, so a gate that closes and opens again is not announced
        // twice.
        if (known || !open(gates, state, id))
            continue;
        seen.emplace_back(id);
        if (!first)
            opened.emplace_back(id);
    }
    return std::make_pair(std::move(seen), std::move(opened));
}

} // namespace

std::vector<std::string> fresh(const Gates &gates, Dict &state) {
    auto seen = look(gates, state);
    if (!seen)
        return {};
    // `look` returns a value only when `settings` is a record, so `as_object` cannot fail here and
    // no settings are created in a state that lacks them.
    state["settings"].as_object()[SEEN_KEY] = std::move(seen->first);
    return std::move(seen->second);
}

std::vector<std::string> fresh(GameState &game) {
    // Without content nothing is stored, so the first look still happens once a table is there.
    if (!game.data())
        return {};
    auto seen = look(gates(*game.data()), game.state());
    if (!seen)
        return {};
    // Only the settings are written, so a background save need not compare the rest.
    game.state()["settings"].as_object()[SEEN_KEY] = std::move(seen->first);
    return std::move(seen->second);
}

} // namespace content_unlocks
