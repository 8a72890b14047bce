// The story commits: a reserved or finished scene is saved at once, even while saves are deferred.

#include "base/json.h"
#include "base/log.h"
#include "game/game_state.h"
#include "save/game_saver.h"
#include "story/quest_progress.h"

namespace {
constexpr const char *STORY_NOT_SAVED = "This passage could not be saved. The road continues.";
} // namespace

Dict GameState::reconcile_story(bool existing_character, bool loading) {
    Dict result =
        _story_runtime->evaluate(state(), state().if_contains("story"), existing_character, loading);
    if (!json::flag(result, "ok")) {
        // Never a reason to stop a clear, its save or a load: the stored record stays as it was.
        if (_story_runtime->first_stage_facts_refusal())
            log_line::warn("MORVANE_STORY", "story kept as it was: " + json::text(result, "error"));
        return result;
    }
    state()["story"] = json::rec(result, "story");
    // One copy only, replaced by the next, so it never grows with play.
    if (const Value *quarantined = result.if_contains("quarantined_namespace");
        quarantined && !quarantined->is_null())
        state()["story_quarantine"] =
            Dict{{"namespace", *quarantined}, {"reason", QuestProgress::QUARANTINE_REASON}};
    return result;
}

Dict GameState::reserve_story_scene(std::string_view id, const Dict &action) {
    const int64_t next = std::min<int64_t>(saver().generation(), QuestProgress::GENERATION_MAX - 1) + 1;
    Dict result = _story_runtime->reserve_scene(state(), state().if_contains("story"), id, action, next);
    if (!json::flag(result, "reserved"))
        return result;
    return _commit_story(std::move(result));
}

Dict GameState::finish_story_scene(std::string_view id, std::string_view disposition) {
    Dict result = _story_runtime->finish_scene(state(), state().if_contains("story"), id, disposition);
    if (!json::flag(result, "changed"))
        return result;
    return _commit_story(std::move(result));
}

Dict GameState::replay_story_scene(std::string_view id) {
    return _story_runtime->replay_scene(state(), state().if_contains("story"), id);
}

Dict GameState::_commit_story(Dict result) {
    if (!json::flag(result, "ok"))
        return result;
    // A reward save still running may roll back into the old state; settle it before the copy.
    saver().join_reward_save();
    Dict previous = state();
    state()["story"] = json::rec(result, "story");
    if (auto_save_enabled()) {
        // Synchronous even while saves are deferred: a reserved scene is on disk before it is shown.
        Dict saved = save_game(false);
        if (!json::flag(saved, "ok")) {
            state() = std::move(previous);
            saver().discard_failed_save_temp();
            Dict refused;
            refused["ok"] = false;
            refused["reserved"] = false;
            refused["message"] = STORY_NOT_SAVED;
            return refused;
        }
    }
    changed().emit();
    return result;
}
