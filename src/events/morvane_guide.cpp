/*
 * Checks a content document once, then reads a saved state against it to say which guide row is
 * active. configure stores the document only after all its checks pass, and evaluate refuses to
 * run before that. evaluate collects Facts through read_facts, turns them into five marks with
 * step_marks, and labels the content rows by position. Refusals travel as an error code in the
 * returned Dict. shown_row works on a finished projection and may put a promotion row in place of
 * the active one.
 */
#include "events/morvane_guide.h"

#include "base/format.h"
#include "base/unicode.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "growth/promotion.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace morvane_guide {

namespace {

Dict failed(std::string_view error) {
    return Dict{{"ok", false}, {"error", error}};
}

// An integer, or a real that is finite and has no fraction, from `lo` to `hi`.
bool whole_fact(const Value &v, int64_t lo, int64_t hi, int64_t &out) {
    if (v.is_int64()) {
        out = v.get_int64();
    } else if (v.is_uint64()) {
        // Compared as unsigned before the cast, so a number above the int64 range cannot wrap to a
        // negative one. This relies on `hi` not being negative.
        if (v.get_uint64() > uint64_t(hi))
            return false;
        out = int64_t(v.get_uint64());
    } else if (v.is_double()) {
        const double d = v.get_double();
        // The range is tested before the cast because converting a double outside the int64 range
        // is undefined. 3.0 passes as 3, while 3.5 and NaN are refused.
        if (!std::isfinite(d) || d != std::floor(d) || d < double(lo) || d > double(hi))
            return false;
        out = int64_t(d);
    } else {
        return false;
    }
    return out >= lo && out <= hi;
}

bool row_text(const Dict &row, std::string_view key) {
    const Value *v = row.if_contains(key);
    return v && v->is_string() && !v->get_string().empty() && utf8_length(v->get_string()) <= ROW_TEXT_MAX;
}

// The row's id is not looked at here: configure compares the ids of the steps itself, and the two
// fallback rows get theirs in evaluate.
bool valid_row(const Value &v) {
    if (!v.is_object())
        return false;
    const Dict &row = v.get_object();
    for (std::string_view key : {"title", "description", "action", "action_label"})
        if (!row_text(row, key))
            return false;
    const std::string action = json::text(row, "action");
    return std::find(ACTIONS.begin(), ACTIONS.end(), action) != ACTIONS.end();
}

// Exactly one "%d" and, with it taken out, no "%".
bool stage_template(std::string_view text) {
    const size_t at = text.find("%d");
    if (at == std::string_view::npos)
        return false;
    std::string rest(text.substr(0, at));
    // The two halves are joined before the search, so "%d of %d" is refused for its second
    // placeholder and "%%d" for the sign left over. evaluate fills this text with exactly one
    // number.
    rest += text.substr(at + 2);
    return rest.find('%') == std::string::npos;
}

// A sub-record that may be absent; present, it must be a record.
const Dict *optional_record(const Dict &state, std::string_view key, bool &ok) {
    // Static, so the pointer returned for an absent key stays valid after the call.
    static const Dict none;
    const Value *v = state.if_contains(key);
    if (!v)
        return &none;
    // An absent key leaves `ok` as the caller set it, so the caller must start it at true.
    ok = v->is_object();
    return ok ? &v->get_object() : nullptr;
}

// What step_marks and evaluate need from a state. An empty `weapon` means that none is equipped.
struct Facts {
    std::set<int64_t> clears;
    int64_t chests = 0;
    std::set<std::string> claimed;
    bool first_weapon = false;
    std::string weapon;
    bool weapon_discovered = false;
};

// The facts of the saved state, or the error of the first check that fails.
std::string read_facts(const Dict &state, Facts &f) {
    static const List no_list;
    static const Dict no_record;
    if (const Value *clears = state.if_contains("first_clears")) {
        // The limit is on the raw list, so duplicates count toward it although the set later
        // merges them.
        if (!clears->is_array() || clears->get_array().size() > size_t(STAGE_MAX))
            return "invalid_clear_facts";
        for (const Value &c : clears->get_array()) {
            int64_t n = 0;
            if (!whole_fact(c, 1, STAGE_MAX, n))
                return "invalid_clear_fact";
            f.clears.insert(n);
        }
    }
    bool ok = true;
    const Dict *quests = optional_record(state, "quest_rewards", ok);
    if (!ok)
        return "invalid_optional_namespace";
    const Dict *collection = optional_record(state, "equipment_collection", ok);
    if (!ok)
        return "invalid_optional_namespace";
    if (const Value *chests = quests->if_contains("chests");
        chests && !whole_fact(*chests, 0, FACT_MAX, f.chests))
        return "invalid_quest_facts";
    const Value *claimed = quests->if_contains("claimed");
    if (claimed && !claimed->is_array())
        return "invalid_quest_facts";
    for (const Value &id : claimed ? claimed->get_array() : no_list) {
        if (!id.is_string())
            return "invalid_claim_fact";
        f.claimed.insert(std::string(id.get_string()));
    }
    const Value *first = collection->if_contains("first_weapon_claimed");
    const Value *equipped = collection->if_contains("equipped");
    const Value *types = collection->if_contains("types");
    // All three kinds are settled here, before the typed reads below take a bool or a record out
    // of them.
    if ((first && !first->is_bool()) || (equipped && !equipped->is_object()) ||
        (types && !types->is_object()))
        return "invalid_equipment_facts";
    f.first_weapon = first && first->get_bool();
    const Dict &equipped_record = equipped ? equipped->get_object() : no_record;
    if (const Value *weapon = equipped_record.if_contains("weapon")) {
        if (!weapon->is_string())
            return "invalid_equipment_selection";
        f.weapon = std::string(weapon->get_string());
    }
    const Dict &types_record = types ? types->get_object() : no_record;
    // Only the entry of the equipped weapon is examined; a malformed entry of another type does
    // not fail the state.
    if (const Value *entry = f.weapon.empty() ? nullptr : types_record.if_contains(f.weapon)) {
        if (!entry->is_object())
            return "invalid_weapon_facts";
        int64_t copies = 0;
        if (const Value *c = entry->get_object().if_contains("copies");
            c && !whole_fact(*c, 0, FACT_MAX, copies))
            return "invalid_weapon_facts";
        const Value *discovered = entry->get_object().if_contains("discovered");
        // A boolean `discovered` decides alone, so false with 3 copies still gives false. Without
        // a boolean, owning at least one copy counts as discovered.
        f.weapon_discovered = discovered && discovered->is_bool() ? discovered->get_bool() : copies > 0;
    }
    return "";
}

// The order must match STEP_IDS, because evaluate pairs marks and rows by index. The first mark
// also accepts a claimed first weapon, so a state with that fact but no chest count does not fall
// back to step one.
std::array<bool, 5> step_marks(const Facts &f) {
    const bool first_weapon = f.first_weapon;
    return {f.chests > 0 || first_weapon || f.claimed.contains("tutorial_first_chest"), first_weapon,
            !f.weapon.empty() && f.weapon_discovered, f.clears.contains(1),
            f.claimed.contains("main_boss_001")};
}

} // namespace

Dict Guide::configure(const Value &document) {
    content_.clear();
    configured_ = false;
    if (!document.is_object())
        return failed("unsupported_guide_content");
    const Dict &d = document.get_object();
    const Value *schema = d.if_contains("schema_version");
    int64_t version = 0;
    // The range from 1 to 1 makes this an equality test that also accepts 1.0.
    if (!schema || !whole_fact(*schema, 1, 1, version) || json::text(d, "revision") != REVISION)
        return failed("unsupported_guide_content");
    const Value *steps = d.if_contains("steps");
    if (!steps || !steps->is_array() || steps->get_array().size() != STEP_IDS.size())
        return failed("invalid_guide_steps");
    for (size_t i = 0; i < STEP_IDS.size(); ++i) {
        const Value &row = steps->get_array()[i];
        // The ids must stand in the order of STEP_IDS, not just be present, since the marks are
        // matched by position.
        if (!valid_row(row) || json::text(row.get_object(), "id") != STEP_IDS[i])
            return failed("invalid_guide_step");
    }
    const Value *next = d.if_contains("next_stage");
    const Value *complete = d.if_contains("complete");
    if (!next || !complete || !valid_row(*next) || !valid_row(*complete))
        return failed("invalid_guide_fallback");
    if (!stage_template(json::text(next->get_object(), "description")))
        return failed("invalid_stage_template");
    // Stored last, so evaluate can use at() and get_object() on the steps without checking them
    // again.
    content_ = d;
    configured_ = true;
    return Dict{{"ok", true}};
}

Dict Guide::evaluate(const Dict &state, int64_t published_stage_max) const {
    if (!configured_)
        return failed("guide_not_configured");
    if (published_stage_max < 1 || published_stage_max > STAGE_MAX)
        return failed("invalid_content_extent");
    Facts facts;
    if (const std::string error = read_facts(state, facts); !error.empty())
        return failed(error);
    const std::array<bool, 5> marks = step_marks(facts);
    List steps;
    Dict active;
    // Stays true until the first unfinished step, which makes that step the current one. Marks of
    // true, false, true, false, false give complete, current, complete, later, later.
    bool all = true;
    for (size_t i = 0; i < marks.size(); ++i) {
        // A copy, because the status is written into the row and the stored content must stay as
        // configured.
        Dict row = content_.at("steps").get_array()[i].get_object();
        if (marks[i]) {
            row["status"] = "complete";
        } else if (all) {
            row["status"] = "current";
            active = row;
            all = false;
        } else {
            row["status"] = "later";
        }
        steps.emplace_back(std::move(row));
    }
    int64_t next_stage = 1;
    // Stops at the first gap: clears of 1, 2 and 4 with 5 published stages give 3. Clears of 1 to
    // 3 with 3 published give 4, which is beyond the end.
    while (next_stage <= published_stage_max && facts.clears.contains(next_stage))
        ++next_stage;
    const bool beyond = next_stage > published_stage_max;
    if (all) {
        if (beyond) {
            active = json::rec(content_, "complete");
            active["id"] = "content_complete";
            active["status"] = "complete";
        } else {
            active = json::rec(content_, "next_stage");
            active["id"] = "next_stage";
            active["status"] = "current";
            active["description"] = fill(json::text(active, "description"), {next_stage});
            active["stage"] = next_stage;
        }
    }
    // `next_stage` is filled in even while onboarding steps remain, and 0 means that no published
    // stage is left to clear.
    return Dict{{"ok", true},
                {"revision", REVISION},
                {"steps", std::move(steps)},
                {"active", std::move(active)},
                {"onboarding_complete", all},
                {"next_stage", beyond ? 0 : next_stage},
                {"reward_policy", "none"},
                {"requires_save", false}};
}

Dict shown_row(const GameState &game, const Dict &projection) {
    const Dict &active = json::rec(projection, "active");
    if (!json::flag(projection, "onboarding_complete"))
        return active;
    const Dict info = promotion::next_info(game);
    // The flag defaults to true, so an info record without it is treated as having no further
    // rank.
    if (json::flag(info, "max", true))
        return active;
    const Dict &next = json::rec(info, "next");
    const std::string rank = json::text(next, "name_en");
    const std::optional<promotion::TrialPlan> plan =
        promotion::trial_plan(game.data().get(), json::whole(next, "index"));
    const std::string trial = plan ? plan->name : "";
    // This action is not among ACTIONS, so valid_row refuses it in a content document; only this
    // function builds such a row.
    Dict row{{"id", "promotion"},
             {"status", "current"},
             {"action", PROMOTION_ACTION},
             {"action_label", PROMOTION_LABEL}};
    if (json::flag(info, "stage_ok")) {
        row["title"] = fill(TRIAL_TITLE, {rank});
        row["description"] = fill(TRIAL_TEXT, {trial.empty() ? std::string("A warden") : trial});
    } else {
        row["title"] = fill(TOWARD_TITLE, {rank});
        // The level shown is at least 1, even when the rank recommends 0 or gives no level.
        row["description"] =
            fill(TOWARD_TEXT, {std::max<int64_t>(1, json::whole(next, "recommended_level", 1)),
                               trial.empty() ? std::string("the next warden") : trial});
    }
    return row;
}

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    const content_cache::Document file = content_error::read(files, PATH, errors);
    if (!file.ok())
        return std::make_shared<Document>();
    // The probe is only for checking and is dropped afterwards. What is kept is the parsed value,
    // so a user of the document has to configure a Guide of its own from it. After a refusal the
    // returned holder exists but its `parsed` is null.
    Guide probe;
    const Dict answer = probe.configure(Value(file.doc));
    if (!json::flag(answer, "ok")) {
        errors.push_back(content_error::line(PATH, "document", json::text(answer, "error")));
        return std::make_shared<Document>();
    }
    return std::make_shared<Document>(Document{std::make_shared<const Value>(file.doc)});
}

} // namespace morvane_guide
