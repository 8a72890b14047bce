// The story commits: a reserved or finished scene is saved at once, even while saves are deferred.

#include "story/story_commits.h"
#include "base/json.h"
#include "base/log.h"
#include "game/game_state.h"
#include "save/game_saver.h"
#include "story/quest_progress.h"

namespace {
constexpr const char *STORY_NOT_SAVED = "This passage could not be saved. The road continues.";
} // namespace

Dict StoryCommits::reconcile_story(GameState &game, bool existing_character, bool loading) {
    Dict result = game.part<QuestProgress>().evaluate(game.state(), game.state().if_contains("story"),
                                                      existing_character, loading);
    if (!json::flag(result, "ok")) {
        // Never a reason to stop a clear, its save or a load: the stored record stays as it was.
        if (game.part<QuestProgress>().first_stage_facts_refusal())
            log_line::warn("MORVANE_STORY", "story kept as it was: " + json::text(result, "error"));
        return result;
    }
    game.state()["story"] = json::rec(result, "story");
    // One copy only, replaced by the next, so it never grows with play.
    if (const Value *quarantined = result.if_contains("quarantined_namespace");
        quarantined && !quarantined->is_null())
        game.state()["story_quarantine"] =
            Dict{{"namespace", *quarantined}, {"reason", QuestProgress::QUARANTINE_REASON}};
    return result;
}

Dict StoryCommits::reserve_story_scene(GameState &game, std::string_view id, const Dict &action) {
    const int64_t next = std::min<int64_t>(game.saver().generation(), QuestProgress::GENERATION_MAX - 1) + 1;
    Dict result = game.part<QuestProgress>().reserve_scene(game.state(), game.state().if_contains("story"),
                                                           id, action, next);
    if (!json::flag(result, "reserved"))
        return result;
    return _commit_story(game, std::move(result));
}

Dict StoryCommits::finish_story_scene(GameState &game, std::string_view id, std::string_view disposition) {
    Dict result = game.part<QuestProgress>().finish_scene(game.state(), game.state().if_contains("story"), id,
                                                          disposition);
    if (!json::flag(result, "changed"))
        return result;
    return _commit_story(game, std::move(result));
}

Dict StoryCommits::replay_story_scene(GameState &game, std::string_view id) {
    return game.part<QuestProgress>().replay_scene(game.state(), game.state().if_contains("story"), id);
}

Dict StoryCommits::_commit_story(GameState &game, Dict result) {
    if (!json::flag(result, "ok"))
        return result;
    // A reward save still running may roll back into the old state; settle it before the copy.
    game.saver().join_reward_save();
    Dict previous = game.state();
    game.state()["story"] = json::rec(result, "story");
    if (game.auto_save_enabled()) {
        // Synchronous even while saves are deferred: a reserved scene is on disk before it is shown.
        Dict saved = game.save_game(false);
        if (!json::flag(saved, "ok")) {
            game.state() = std::move(previous);
            game.saver().discard_failed_save_temp();
            Dict refused;
            refused["ok"] = false;
            refused["reserved"] = false;
            refused["message"] = STORY_NOT_SAVED;
            return refused;
        }
    }
    game.changed().emit();
    return result;
}
