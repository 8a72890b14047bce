/*
 * Decides which features are open by comparing the saved level, highest stage and promotion rank
 * with a gate table from a content document, and words the texts for closed ones. Lookups pass
 * through `doc`, `gates` and `gate`, which fall back to an empty record, and `open` takes an empty
 * gate as open. `load_gates` and `doc_errors` check the same document and report its mistakes.
 * Only `fresh` writes to the player's state, where it remembers the gates already seen open.
 */
#include "progression/content_unlocks.h"

#include "base/format.h"
#include "base/validator_kit.h"
#include "game/content_cache.h"
#include "game/game_state.h"
#include "progression/promotion.h"

#include <algorithm>
#include <array>
#include <utility>

namespace content_unlocks {

namespace {

// The lookups return references, so their fallback has to outlive the call.
const Dict EMPTY;

// The size must follow the list: extra entries do not compile, while too few leave empty pairs at
// the end, and an empty id would match one of those.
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

const Dict &gates(FileSystem &pack) {
    const Value *g = doc(pack).if_contains("gates");
    return g && g->is_object() ? g->get_object() : EMPTY;
}

// The promotion rank's shown name, or "" when the rank lies beyond the table.
std::string rank_name(const ContentDB *db, int64_t rank) {
    const List ranks = promotion::ranks(db);
    // Checks both ends before indexing, so a gate may name a rank the table does not have; callers
    // then use their own wording.
    if (rank < 0 || rank >= int64_t(ranks.size()) || !ranks[size_t(rank)].is_object())
        return "";
    return json::text(ranks[size_t(rank)].get_object(), "name_en");
}

} // namespace

// The result refers into the static cache and not to a local, which is what lets `gates` and
// `gate` pass references on.
const Dict &doc(FileSystem &pack) {
    static content_cache::PerRoot<Dict> cache;
    return *cache.get(pack, [](FileSystem &files) { return *content_cache::document(files, PATH); });
}

const Dict &gate(FileSystem &pack, std::string_view id) {
    const Value *g = gates(pack).if_contains(id);
    return g && g->is_object() ? g->get_object() : EMPTY;
}

// The returned value says only whether the document had no errors; the gates themselves are read
// through `doc`. New errors are added after those already in the list.
std::shared_ptr<const void> load_gates(FileSystem &files, std::vector<std::string> &errors) {
    const std::vector<std::string> found = doc_errors(files);
    errors.insert(errors.end(), found.begin(), found.end());
    return std::make_shared<const bool>(found.empty());
}

// A missing document is no error, since without gates everything is open. An unreadable one gives
// a single error; otherwise every faulty field is collected instead of stopping at the first.
std::vector<std::string> doc_errors(FileSystem &pack) {
    const std::string path(PATH);
    const content_cache::Document read = content_cache::read_document(pack, PATH);
    if (read.status == content_cache::Document::Status::Missing)
        return {};
    if (!read.ok())
        return {"Invalid data: " + path};
    std::vector<std::string> errors;
    const Value *table = read.doc.if_contains("gates");
    if (table && !table->is_object())
        errors.push_back("Invalid data: " + path + " gates must be a record");
    if (!table || !table->is_object())
        return errors;
    for (const auto &entry : table->get_object()) {
        const std::string where = "Invalid data: " + path + " " + std::string(entry.key()) + " ";
        if (!entry.value().is_object()) {
            errors.push_back(where + "must be a record");
            continue;
        }
        const Dict &g = entry.value().get_object();
        // An absent condition is fine, as `open` skips it; a present one such as -1 or 2.5 is
        // reported.
        for (const char *key : {"level", "stage", "rank"})
            if (const Value *v = g.if_contains(key); v && !validator_kit::whole_in(v, 0.0, 1e9))
                errors.push_back(where + key + " must be a whole number of at least 0");
        for (const char *key : {"name", "keep_if_state"})
            if (const Value *v = g.if_contains(key); v && !v->is_string())
                errors.push_back(where + key + " must be text");
    }
    return errors;
}

// Every condition the gate lists must hold. With level 30 and stage 50, a hero of level 35 whose
// highest stage is 40 is still shut out. A save without these entries counts as level 1 and stage
// 0.
bool open(FileSystem &pack, const Dict &state, std::string_view id) {
    const Dict &g = gate(pack, id);
    if (g.empty())
        return true;
    // Comes before the thresholds, so a player whose save already holds the named entry keeps the
    // feature even when below them.
    if (const Value *keep = g.if_contains("keep_if_state");
        keep && keep->is_string() && state.contains(keep->get_string()))
        return true;
    if (g.contains("level") && json::whole(state, "level", 1) < json::whole(g, "level"))
        return false;
    if (g.contains("stage") && json::whole(state, "highest_stage", 0) < json::whole(g, "stage"))
        return false;
    if (g.contains("rank") && promotion::rank(state) < json::whole(g, "rank"))
        return false;
    return true;
}

// Without a content pack there is no table to ask, so everything counts as open.
bool open(const GameState &game, std::string_view id) {
    FileSystem *pack = game.services().pack;
    return !pack || open(*pack, game.state(), id);
}

std::string name(FileSystem &pack, std::string_view id) {
    return json::text(gate(pack, id), "name", id);
}

std::string message(FileSystem &pack, std::string_view id, const ContentDB *db) {
    const Dict &g = gate(pack, id);
    const std::string shown = name(pack, id);
    // A rank condition wins here: a gate with both rank and level mentions only the rank. `label`
    // looks at the rank last.
    if (g.contains("rank")) {
        const int64_t rank = json::whole(g, "rank");
        std::string rank_text = rank_name(db, rank);
        // The name is empty for a rank beyond the table or one without a name, and the text then
        // says, for example, "rank 7".
        if (rank_text.empty())
            rank_text = fill("rank %d", {rank});
        return fill("Promote to %s to open %s.", {rank_text, shown});
    }
    const bool level = g.contains("level"), stage = g.contains("stage");
    if (level && stage)
        return fill("Reach Lv. %d and clear Stage %d to open %s.",
                    {json::whole(g, "level"), json::whole(g, "stage"), shown});
    if (level)
        return fill("Reach Lv. %d to open %s.", {json::whole(g, "level"), shown});
    if (stage)
        return fill("Clear Stage %d to open %s.", {json::whole(g, "stage"), shown});
    return "";
}

std::string label(FileSystem &pack, std::string_view id, const ContentDB *db) {
    const Dict &g = gate(pack, id);
    const bool level = g.contains("level"), stage = g.contains("stage");
    if (level && stage)
        return fill("Lv. %d · Stage %d", {json::whole(g, "level"), json::whole(g, "stage")});
    if (level)
        return fill("Lv. %d", {json::whole(g, "level")});
    if (stage)
        return fill("Stage %d", {json::whole(g, "stage")});
    if (g.contains("rank")) {
        std::string rank_text = rank_name(db, json::whole(g, "rank"));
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

// Returns the gates that opened since the last call and marks them as seen. A seen gate stays in
// the list even if it closes again, so it is reported once. Without a settings record nothing is
// reported or stored.
std::vector<std::string> fresh(FileSystem &pack, Dict &state) {
    Value *settings_value = state.empty() ? nullptr : state.if_contains("settings");
    if (!settings_value || !settings_value->is_object())
        return {};
    Dict &settings = settings_value->get_object();
    const Value *seen_value = settings.if_contains(SEEN_KEY);
    // With no list saved yet, the gates already open are stored silently, so an advanced save does
    // not announce them all at once.
    const bool first = !seen_value;
    List seen;
    if (seen_value && seen_value->is_array())
        seen = seen_value->get_array();
    std::vector<std::string> opened;
    for (const auto &entry : gates(pack)) {
        const std::string_view id = entry.key();
        const bool known = std::any_of(seen.begin(), seen.end(),
                                       [&](const Value &v) { return v.is_string() && v.get_string() == id; });
        if (known || !open(pack, state, id))
            continue;
        seen.emplace_back(id);
        if (!first)
            opened.emplace_back(id);
    }
    // Written even when nothing opened: the key's presence ends the silent first run, so the next
    // gate to open is reported.
    settings[SEEN_KEY] = std::move(seen);
    return opened;
}

} // namespace content_unlocks
