#pragma once
// Regional story quests: ten journal quests over the first region's stages and the six scenes that
// play once each. The game state keeps one object for its life, configured with the quest document;
// it never writes the saved state. Every operation takes the saved state (for its stage facts) and
// the saved story value, repairs a copy of the record and answers the new record, which the game
// state stores under `story`. Quests pay nothing: every answer carries a zero economy delta.

#include "base/json.h"
#include "base/runtime_slot.h"
#include "game/feature_kit.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QuestProgress {
public:
    static constexpr RuntimeSlot RUNTIME_SLOT{10, "story"};
    static constexpr const char *REVISION = "story_20261009_01";
    static constexpr int64_t STAGE_MAX = 25;
    static constexpr int64_t GENERATION_MAX = 2'147'483'647;
    static constexpr const char *REGION_ID = "region_01";
    static constexpr const char *REWARD_KIND = "journal_only_no_economy_delta";
    static constexpr const char *TRIAL_MESSAGE = "Seal Trials are still in development.";
    static constexpr const char *QUARANTINE_REASON = "unsupported_optional_story";

    struct Scene {
        std::string_view id;
        int64_t stage;
        std::string_view boss_id; // "" for a stage without a boss
        std::string_view kind;    // the action kind that reserves it
    };
    static constexpr std::array<Scene, 6> SCENES = {{
        {"scene_intro", 1, "", "intro"},
        {"scene_crypt_pre", 5, "boss_crypt_sentry", "preboss"},
        {"scene_marshal_pre", 10, "boss_ossuary_marshal", "preboss"},
        {"scene_cantor_pre", 15, "boss_iron_cantor", "preboss"},
        {"scene_bell_pre", 20, "boss_01", "preboss"},
        {"scene_bell_victory", 20, "boss_01", "victory"},
    }};
    static constexpr std::array<std::string_view, 5> DISPOSITIONS = {"reserved", "completed", "skipped",
                                                                     "interrupted", "migration_suppressed"};

    struct Quest {
        std::string id;
        std::string title;
        std::string summary;
        std::string ledger_key;
        std::vector<int64_t> targets;
    };

    // Content. `configure` keeps the ten quests of an exact document, else empties them and answers
    // {ok: false, error} with the first problem's code.
    Dict configure(const Value &document);
    bool configured() const { return !quests_.empty(); }
    const std::vector<Quest> &quests() const { return quests_; }

    // The answers. `story` is the saved story value, null when the state has none. A failure is
    // {ok: false, error, economy_delta}.
    Dict evaluate(const Dict &core, const Value *story, bool existing_character = false,
                  bool loading = true) const;
    // Plus `reserved` and `requires_persist_before_presentation`: the caller saves the record before
    // it shows the scene.
    Dict reserve_scene(const Dict &core, const Value *story, std::string_view id, const Dict &action,
                       int64_t generation) const;
    // Plus `changed`: only a reserved scene ends, and only as completed, skipped or interrupted.
    Dict finish_scene(const Dict &core, const Value *story, std::string_view id,
                      std::string_view disposition) const;
    // Plus `replay_available` and `mode`: a replay shows the journal's text, never the scene.
    Dict replay_scene(const Dict &core, const Value *story, std::string_view id) const;
    // Plus `accepted_event` and `live_victory_scene_id`: which stage result makes the victory due.
    Dict consume_stage_result(const Dict &core, const Value *story, const Dict &payload) const;

    static const Scene *scene(std::string_view id);

    // The game logs a refusal of the stage facts once per run; true the first time it is asked.
    bool first_stage_facts_refusal() {
        const bool first = !stage_facts_refusal_logged_;
        stage_facts_refusal_logged_ = true;
        return first;
    }

private:
    struct Facts {
        int64_t highest = 0;
        std::vector<int64_t> clears; // sorted, no repeats
        bool cleared(int64_t stage) const;
    };
    struct Repaired {
        Dict record;
        List completed;
        bool quarantine = false;
    };
    // The stage facts of the core save into `out`, or why they cannot be read (the content too).
    std::string stage_facts(const Dict &core, Facts &out) const;
    Repaired repair(const Value *story, bool loading) const;
    Dict evaluate_facts(const Facts &facts, const Value *story, bool existing_character, bool loading) const;
    bool valid_stage_result(const Facts &facts, const Dict &result) const;

    std::vector<Quest> quests_;
    bool stage_facts_refusal_logged_ = false;
};

// The story a game state keeps, made from the quest document the game state read (empty when it could
// not, which the game state reports itself), with the problem a present document showed.
struct StoryRuntime {
    QuestProgress progress;
    std::vector<std::string> errors;
};

namespace story_runtime {
std::unique_ptr<StoryRuntime> make(GameState &game, const Dict &region_quests);
inline QuestProgress &held(StoryRuntime &runtime) {
    return runtime.progress;
}
inline constexpr FeatureRuntime RUNTIME =
    feature_kit::owned_runtime<StoryRuntime, make, &StoryRuntime::errors, held>(100);
} // namespace story_runtime
