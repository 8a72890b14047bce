/*
 * Works out story progress from the cleared stages of the core save. `configure` must accept the
 * quest document first, since the operations refuse with `content_not_configured` while there are
 * no quests. Each operation then goes through `stage_facts`, which checks and sorts the clears,
 * and `evaluate_facts`, which has `repair` rebuild the saved record and then recomputes the quests
 * on top of it. The scene operations edit or inspect that answer. Nothing is written back to the
 * save here; the new record travels in the answer under `story`.
 */
#include "story/quest_progress.h"

#include "base/find_row.h"
#include "base/format.h"
#include "game/construction_tables.h"
#include "game/content_documents.h"

#include <algorithm>
#include <cmath>

namespace {

// Entry i holds the target stages of the quest `quest_id(i)`, so entry 3 makes r01_04 need stages
// 6, 7 and 8. Stages 21 to 25 are valid clears but belong to no quest.
const std::vector<std::vector<int64_t>> QUEST_GROUPS = {
    {1}, {2, 3}, {4, 5}, {6, 7, 8}, {9, 10}, {11, 12}, {13, 14, 15}, {16, 17, 18}, {19}, {20}};
// Well above the six known scenes, so a few unknown ids are dropped one by one in `repair`, while
// a larger map sets the whole record aside.
constexpr size_t STORY_SCENE_RECORD_MAX = 64;
constexpr int64_t STORY_LAST_STAGE = 20;

Dict zero_economy_delta() {
    return Dict{{"gold", 0},       {"ash_iron", 0},    {"xp", 0},
                {"items", List{}}, {"skills", List{}}, {"rank", nullptr}};
}

// There is no `story` key in a failure, so a caller must test `ok` before it stores the record.
Dict story_failure(std::string_view error) {
    return Dict{{"ok", false}, {"error", error}, {"economy_delta", zero_economy_delta()}};
}

// An integer, or a finite real without fraction, from lo to hi.
bool story_whole(const Value *v, int64_t lo, int64_t hi, int64_t *out = nullptr) {
    // 5 and 5.0 both pass, 5.5 and a missing value do not. The range test comes before the cast,
    // and `out` is left untouched on failure.
    const std::optional<double> n = v ? json::number_of(*v) : std::nullopt;
    if (!n || !std::isfinite(*n) || std::floor(*n) != *n || *n < double(lo) || *n > double(hi))
        return false;
    if (out)
        *out = int64_t(*n);
    return true;
}

bool story_text_is(const Value *v, std::string_view expected) {
    return v && v->is_string() && v->get_string() == expected;
}

bool story_true(const Value *v) {
    return v && v->is_bool() && v->get_bool();
}

std::string quest_id(size_t index) {
    return fill("r01_%02d", {int64_t(index + 1)});
}

// Also the list of known top-level fields: `repair` quarantines a saved record that has a key not
// found here, so a new field must be added here too.
Dict fresh_story_record() {
    return Dict{{"schema_version", 1},
                {"content_revision", QuestProgress::REVISION},
                {"completed_quest_ids", List{}},
                {"objective_evidence", Dict{}},
                {"completion_ledger_keys", List{}},
                {"scene_first_seen", Dict{}},
                {"replay_preferences", Dict{}},
                {"migration_applied_revision", nullptr}};
}

// `repair` expects exactly these four fields in a saved scene; a fifth one here would make it
// quarantine its own output.
Dict scene_record(std::string_view disposition, int64_t generation) {
    return Dict{{"first_seen", true},
                {"disposition", disposition},
                {"content_revision", QuestProgress::REVISION},
                {"first_seen_save_generation", generation}};
}

bool is_disposition(const Value *v) {
    return v && v->is_string() &&
           std::find(QuestProgress::DISPOSITIONS.begin(), QuestProgress::DISPOSITIONS.end(),
                     std::string_view(v->get_string())) != QuestProgress::DISPOSITIONS.end();
}

// Equal bounds turn the range check into an exact match, so the stages must be the group's own, in
// the group's order.
bool valid_targets(const Value *v, const std::vector<int64_t> &group) {
    if (!v || !v->is_array() || v->get_array().size() != group.size())
        return false;
    for (size_t i = 0; i < group.size(); ++i)
        if (!story_whole(&v->get_array()[i], group[i], group[i]))
            return false;
    return true;
}

// The quests form one chain: the first requires nothing, and index 3 (r01_04) must name r01_03
// alone. `evaluate_facts` relies on this order and does not read the requirement again.
bool valid_requires(const Value *v, size_t index) {
    if (!v || !v->is_array())
        return false;
    const List &req = v->get_array();
    if (index == 0)
        return req.empty();
    return req.size() == 1 && story_text_is(&req[0], quest_id(index - 1));
}

bool nonempty_text(const Value *v) {
    return v && v->is_string() && !v->get_string().empty();
}

} // namespace

const QuestProgress::Scene *QuestProgress::scene(std::string_view id) {
    return find_row::where(SCENES, &Scene::id, id);
}

// The binary search needs the ascending order that `stage_facts` gives `clears`.
bool QuestProgress::Facts::cleared(int64_t stage) const {
    return std::binary_search(clears.begin(), clears.end(), stage);
}

// The old quests go first and the new ones are moved in after the last check, so a failure at any
// point leaves the object unconfigured rather than half filled.
Dict QuestProgress::configure(const Value &document) {
    quests_.clear();
    const Dict *doc = document.if_object();
    if (!doc)
        return story_failure("invalid_content");
    // The checks below name six fields in all, so the exact count rules out both a missing and an
    // extra one. The eight fields of a quest row work the same way.
    if (doc->size() != 6)
        return story_failure("unexpected_content_fields");
    const Value *chain = doc->if_contains("rank_chain_enabled");
    // `rank_chain_enabled` has to be present and false, which matches the constant false that
    // `evaluate_facts` answers.
    if (!story_whole(doc->if_contains("schema_version"), 1, 1) ||
        !story_text_is(doc->if_contains("content_revision"), REVISION) ||
        !story_whole(doc->if_contains("published_stage_max"), STAGE_MAX, STAGE_MAX) ||
        !story_text_is(doc->if_contains("region_id"), REGION_ID) || !chain || !chain->is_bool() ||
        chain->get_bool())
        return story_failure("unsupported_content_contract");
    const Value *rows = doc->if_contains("quests");
    if (!rows || !rows->is_array() || rows->get_array().size() != QUEST_GROUPS.size())
        return story_failure("ten_regional_quests_required");
    std::vector<Quest> kept;
    for (size_t i = 0; i < QUEST_GROUPS.size(); ++i) {
        const Dict *row = rows->get_array()[i].if_object();
        if (!row)
            return story_failure("invalid_quest");
        if (row->size() != 8)
            return story_failure("unexpected_quest_fields");
        const std::string id = quest_id(i);
        if (!story_text_is(row->if_contains("id"), id) ||
            !story_whole(row->if_contains("order"), int64_t(i + 1), int64_t(i + 1)) ||
            !valid_requires(row->if_contains("requires_quest_ids"), i) ||
            !valid_targets(row->if_contains("target_stage_numbers"), QUEST_GROUPS[i]) ||
            !story_text_is(row->if_contains("ledger_key"), "story.complete." + id) ||
            !story_text_is(row->if_contains("reward_kind"), REWARD_KIND))
            return story_failure("invalid_regional_objective");
        if (!nonempty_text(row->if_contains("title")) || !nonempty_text(row->if_contains("summary")))
            return story_failure("missing_english_text");
        kept.push_back(Quest{id, std::string(row->at("title").get_string()),
                             std::string(row->at("summary").get_string()), "story.complete." + id,
                             QUEST_GROUPS[i]});
    }
    quests_ = std::move(kept);
    return Dict{{"ok", true}};
}

// Returns an empty string on success and an error code otherwise. Missing fields count as a fresh
// character: highest stage 0 and no clears. `out` is reset first but may be partly filled after a
// failure, so it must not be used then.
std::string QuestProgress::stage_facts(const Dict &core, Facts &out) const {
    if (!configured())
        return "content_not_configured";
    out = Facts{};
    const Value *highest = core.if_contains("highest_stage");
    if (highest && !story_whole(highest, 0, STAGE_MAX, &out.highest))
        return "invalid_durable_stage_facts";
    const Value *clears = core.if_contains("first_clears");
    // The size is checked before repeats are removed, so 26 entries are refused even if they name
    // the same stage.
    if (clears && (!clears->is_array() || int64_t(clears->get_array().size()) > STAGE_MAX))
        return "invalid_durable_stage_facts";
    for (const Value &clear : clears ? clears->get_array() : List{}) {
        int64_t stage = 0;
        // A clear beyond the highest stage contradicts the save: with highest 7, a clear of 8
        // refuses the facts as a whole instead of being skipped.
        if (!story_whole(&clear, 1, STAGE_MAX, &stage) || stage > out.highest)
            return "invalid_durable_clear";
        out.clears.push_back(stage);
    }
    // `unique` removes only neighbours, so the sort has to come first: 3, 1, 3 becomes 1, 3.
    std::sort(out.clears.begin(), out.clears.end());
    out.clears.erase(std::unique(out.clears.begin(), out.clears.end()), out.clears.end());
    return {};
}

// Starts from a fresh record and copies over what passes the checks, so damaged data never reaches
// the result. The saved completed ids go to `completed`, apart from the record, because
// `evaluate_facts` uses them just to tell which quests are newly done. `quarantine` asks for the
// original value to be kept as well. A missing or null story is a normal start and is not
// quarantined.
QuestProgress::Repaired QuestProgress::repair(const Value *story, bool loading) const {
    Repaired r;
    r.record = fresh_story_record();
    if (!story || story->is_null())
        return r;
    const Dict *in = story->if_object();
    const Value *scenes = in ? in->if_contains("scene_first_seen") : nullptr;
    const Value *completed = in ? in->if_contains("completed_quest_ids") : nullptr;
    if (!in || !story_whole(in->if_contains("schema_version"), 1, 1) ||
        !story_text_is(in->if_contains("content_revision"), REVISION) || !scenes || !scenes->is_object() ||
        scenes->get_object().size() > STORY_SCENE_RECORD_MAX || !completed || !completed->is_array() ||
        completed->get_array().size() > QUEST_GROUPS.size()) {
        // A record of another revision is set aside whole, and no scene plays again.
        r.quarantine = true;
        // `reserve_scene` refuses any id found in this map, so listing all the scenes is what
        // keeps them from playing again.
        Dict &seen = r.record["scene_first_seen"].as_object();
        for (const Scene &s : SCENES)
            seen[s.id] = scene_record("interrupted", 0);
        return r;
    }
    const Value *evidence = in->if_contains("objective_evidence");
    const Value *ledger = in->if_contains("completion_ledger_keys");
    const Value *replay = in->if_contains("replay_preferences");
    const Value *migration = in->if_contains("migration_applied_revision");
    // Damage here marks the record but does not end the repair: evidence and ledger keys are
    // rebuilt from the stage facts, and the completed ids and scenes below can still be read.
    if (!evidence || !evidence->is_object() || !ledger || !ledger->is_array() || !replay ||
        !replay->is_object() || !migration || !(migration->is_null() || story_text_is(migration, REVISION)))
        r.quarantine = true;

    // Good ids survive beside bad ones. An unknown id, a value that is not text or a repeat is
    // left out and sets the quarantine mark.
    for (const Value &id : completed->get_array()) {
        const bool known = id.is_string() && std::any_of(quests_.begin(), quests_.end(), [&](const Quest &q) {
                               return q.id == id.get_string();
                           });
        if (known && std::find(r.completed.begin(), r.completed.end(), id) == r.completed.end())
            r.completed.push_back(id);
        else
            r.quarantine = true;
    }

    Dict &seen = r.record["scene_first_seen"].as_object();
    for (const auto &entry : scenes->get_object()) {
        if (!scene(entry.key())) {
            r.quarantine = true;
            continue;
        }
        const Dict *rec = entry.value().if_object();
        int64_t generation = 0;
        const bool sound =
            rec && story_true(rec->if_contains("first_seen")) &&
            is_disposition(rec->if_contains("disposition")) &&
            story_text_is(rec->if_contains("content_revision"), REVISION) &&
            story_whole(rec->if_contains("first_seen_save_generation"), 0, GENERATION_MAX, &generation);
        // A known scene with a damaged entry still counts as seen. Dropping the entry would let
        // the scene be reserved a second time.
        if (!sound) {
            r.quarantine = true;
            seen[entry.key()] = scene_record("interrupted", 0);
            continue;
        }
        // An extra field is lost in the rebuilt entry, so the original is quarantined, while the
        // disposition and generation are still taken over.
        if (rec->size() != 4)
            r.quarantine = true;
        std::string disposition(rec->at("disposition").get_string());
        // The app stopped while it played: it was saved as reserved before it showed.
        if (loading && disposition == "reserved")
            disposition = "interrupted";
        seen[entry.key()] = scene_record(disposition, generation);
    }
    if (migration && story_text_is(migration, REVISION))
        r.record["migration_applied_revision"] = REVISION;
    for (const auto &entry : *in)
        if (!fresh_story_record().contains(entry.key()))
            r.quarantine = true;
    return r;
}

// Completion is decided by the stage facts alone. A quest saved as completed whose stages are not
// cleared drops back, and one with its stages cleared is completed even if the saved record was
// lost.
Dict QuestProgress::evaluate_facts(const Facts &facts, const Value *story, bool existing_character,
                                   bool loading) const {
    Repaired repaired = repair(story, loading);
    Dict &record = repaired.record;
    List completed, ledger, journal, newly;
    Dict evidence;
    std::string active;
    bool previous_done = true;
    for (size_t i = 0; i < quests_.size(); ++i) {
        const Quest &q = quests_[i];
        List cleared;
        for (int64_t stage : q.targets)
            if (facts.cleared(stage))
                cleared.emplace_back(stage);
        // Each quest waits on the one before, so one uncleared target holds back all that follow.
        const bool prerequisite = previous_done;
        // With stages 1, 2, 4 and 5 cleared, r01_01 is completed, r01_02 is active at 1 of 2, and
        // r01_03 is locked although its count is 2 of 2. Clearing stage 3 then completes both at
        // once.
        const bool done = prerequisite && cleared.size() == q.targets.size();
        previous_done = done;
        const char *status = done ? "completed" : prerequisite ? "active" : "locked";
        if (done) {
            completed.emplace_back(q.id);
            ledger.emplace_back(q.ledger_key);
            // Compared with the saved ids, so a quest is reported as new until the returned record
            // has been stored. After a record was set aside whole, that list is empty and all
            // completed quests are reported again.
            if (std::find(repaired.completed.begin(), repaired.completed.end(), Value(q.id)) ==
                repaired.completed.end())
                newly.emplace_back(q.id);
        } else if (prerequisite && active.empty()) {
            active = q.id;
        }
        journal.emplace_back(Dict{{"id", q.id},
                                  {"title", q.title},
                                  {"summary", q.summary},
                                  {"status", status},
                                  {"count", int64_t(cleared.size())},
                                  {"target_count", int64_t(q.targets.size())}});
        // The move empties `cleared`, so the journal entry above has to take its count first.
        evidence[q.id + ".clear"] = std::move(cleared);
    }
    // Must be read before `completed` is moved into the record.
    const bool region_complete = completed.size() == quests_.size();
    record["completed_quest_ids"] = std::move(completed);
    record["objective_evidence"] = std::move(evidence);
    record["completion_ledger_keys"] = std::move(ledger);
    // Runs while there is no saved story, so storing the answer ends it. With stages 1 to 5
    // cleared, `scene_intro` and `scene_crypt_pre` are suppressed and the stage 10 scene can still
    // play.
    if (existing_character && (!story || story->is_null())) {
        // An older character never sees the opening, nor the scenes of stages already behind it.
        Dict &seen = record["scene_first_seen"].as_object();
        for (const Scene &s : SCENES)
            if (s.id == "scene_intro" || facts.cleared(s.stage))
                seen[s.id] = scene_record("migration_suppressed", 0);
        record["migration_applied_revision"] = REVISION;
    }
    // A copy of the whole saved value, not just of the bad parts; null tells the caller there is
    // nothing to set aside.
    Value quarantined = nullptr;
    if (repaired.quarantine && story)
        quarantined = *story;
    return Dict{{"ok", true},
                {"story", std::move(record)},
                {"journal", std::move(journal)},
                {"active_quest_id", active},
                {"newly_completed_quest_ids", std::move(newly)},
                {"region_complete", region_complete},
                {"rank_chain_enabled", false},
                {"trial_available", false},
                {"trial_message", TRIAL_MESSAGE},
                {"quarantined_namespace", std::move(quarantined)},
                {"economy_delta", zero_economy_delta()}};
}

Dict QuestProgress::evaluate(const Dict &core, const Value *story, bool existing_character,
                             bool loading) const {
    Facts facts;
    if (const std::string error = stage_facts(core, facts); !error.empty())
        return story_failure(error);
    return evaluate_facts(facts, story, existing_character, loading);
}

// The stage must already be among the facts, so the clear has to be recorded in the core save
// before its result is offered here. `first_clear` may be true or false; the callers test its
// value themselves.
bool QuestProgress::valid_stage_result(const Facts &facts, const Dict &result) const {
    int64_t stage = 0;
    const Value *first = result.if_contains("first_clear");
    if (!story_true(result.if_contains("success")) ||
        !story_whole(result.if_contains("stage"), 1, STORY_LAST_STAGE, &stage) ||
        !story_text_is(result.if_contains("region_id"), REGION_ID) || !first || !first->is_bool() ||
        !facts.cleared(stage))
        return false;
    // Stays empty for a stage without a boss, such as 7, and the result must then carry an empty
    // `boss_id`, not leave it out. The two scenes of stage 20 name the same boss.
    std::string_view boss;
    for (const Scene &s : SCENES)
        if (s.stage == stage && !s.boss_id.empty())
            boss = s.boss_id;
    return story_text_is(result.if_contains("boss_id"), boss);
}

Dict QuestProgress::reserve_scene(const Dict &core, const Value *story, std::string_view id,
                                  const Dict &action, int64_t generation) const {
    Facts facts;
    if (const std::string error = stage_facts(core, facts); !error.empty())
        return story_failure(error);
    // Evaluated with `loading` false, so a scene reserved earlier in this run stays reserved
    // instead of turning into interrupted.
    Dict answer = evaluate_facts(facts, story, false, false);
    answer["reserved"] = false;
    answer["requires_persist_before_presentation"] = false;
    const Scene *s = scene(id);
    // A reference into `answer`, so the entry written below lands in the record that is returned.
    Dict &seen = answer["story"].as_object()["scene_first_seen"].as_object();
    // A refusal from here on keeps `ok` true with `reserved` false. An id already in the map is
    // refused whatever its disposition.
    if (!s || generation < 0 || generation > GENERATION_MAX || seen.contains(id))
        return answer;

    bool fits = false;
    // The intro fits a character with no progress at all: no clears and a highest stage of 0.
    if (s->kind == "intro") {
        int64_t stage = 0;
        fits = story_text_is(action.if_contains("kind"), "intro") &&
               story_true(action.if_contains("identity_confirmed")) &&
               story_whole(action.if_contains("stage"), 1, 1, &stage) && facts.clears.empty() &&
               facts.highest == 0;
    } else if (s->kind == "victory") {
        const Value *result = action.if_contains("result");
        // The order matters: the object test comes before `get_object`, and `valid_stage_result`
        // has checked the stage before it is compared with the scene's.
        fits = story_text_is(action.if_contains("kind"), "victory") && result && result->is_object() &&
               valid_stage_result(facts, result->get_object()) &&
               json::whole(result->get_object(), "stage") == s->stage &&
               story_true(result->get_object().if_contains("first_clear"));
    } else {
        int64_t stage = 0;
        // The boss must be uncleared and within reach: the stage 10 scene needs a highest stage of
        // at least 9.
        fits = story_text_is(action.if_contains("kind"), "preboss") &&
               story_whole(action.if_contains("stage"), 1, STORY_LAST_STAGE, &stage) && stage == s->stage &&
               story_text_is(action.if_contains("boss_id"), s->boss_id) && !facts.cleared(stage) &&
               stage <= facts.highest + 1;
    }
    if (!fits)
        return answer;
    seen[id] = scene_record("reserved", generation);
    answer["reserved"] = true;
    answer["requires_persist_before_presentation"] = true;
    return answer;
}

Dict QuestProgress::finish_scene(const Dict &core, const Value *story, std::string_view id,
                                 std::string_view disposition) const {
    // With `loading` true, `repair` would turn the reserved scene into an interrupted one and it
    // could no longer be finished here.
    Dict answer = evaluate(core, story, false, false);
    if (!json::flag(answer, "ok"))
        return answer;
    answer["changed"] = false;
    Dict &seen = answer["story"].as_object()["scene_first_seen"].as_object();
    Value *rec = seen.if_contains(id);
    const bool ending =
        disposition == "completed" || disposition == "skipped" || disposition == "interrupted";
    // A second call finds an ended scene and leaves `changed` false, so the first ending stands.
    if (!ending || !rec || json::text(rec->get_object(), "disposition") != "reserved")
        return answer;
    rec->as_object()["disposition"] = disposition;
    answer["changed"] = true;
    return answer;
}

Dict QuestProgress::replay_scene(const Dict &core, const Value *story, std::string_view id) const {
    Dict answer = evaluate(core, story, false, false);
    if (!json::flag(answer, "ok"))
        return answer;
    // Being in the map is enough, so a skipped, interrupted or suppressed scene can be replayed
    // too.
    answer["replay_available"] =
        scene(id) != nullptr && json::rec(json::rec(answer, "story"), "scene_first_seen").contains(id);
    answer["mode"] = "journal_text_only";
    return answer;
}

Dict QuestProgress::consume_stage_result(const Dict &core, const Value *story, const Dict &payload) const {
    Facts facts;
    if (const std::string error = stage_facts(core, facts); !error.empty())
        return story_failure(error);
    Dict answer = evaluate_facts(facts, story, false, false);
    const bool accepted = valid_stage_result(facts, payload);
    // Only tells that the scene is due and reserves nothing; it stays due for the same payload
    // until a record with that scene is stored.
    const bool due =
        accepted && story_true(payload.if_contains("first_clear")) && json::whole(payload, "stage") == 20 &&
        !json::rec(json::rec(answer, "story"), "scene_first_seen").contains("scene_bell_victory");
    answer["accepted_event"] = accepted;
    answer["live_victory_scene_id"] = due ? "scene_bell_victory" : "";
    return answer;
}

std::unique_ptr<StoryRuntime> story_runtime::make(GameState &, const Dict &region_quests) {
    auto story = std::make_unique<StoryRuntime>();
    // A document that is there but does not configure stops the start-up; a missing one the game
    // state reports itself.
    if (!region_quests.empty())
        if (std::string error = json::text(story->progress.configure(region_quests), "error"); !error.empty())
            story->errors.push_back(
                content_error::line(construction_tables::REGION_QUESTS, "document", error));
    return story;
}
