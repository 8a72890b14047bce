#pragma once
// Regional story quests: ten journal quests over the first region's stages and the scenes that play
// once each. The game state keeps one object for its life, configured with the quest document; it
// never writes the saved state, it answers a new story record that the game state stores.

#include "base/json.h"

class QuestProgress {
public:
    static constexpr const char *REVISION = "story_20261009_01";

    // Takes the quest document; only the exact content contract is accepted. Answers {ok} or
    // {ok: false, error}.
    Dict configure(const Dict &document);
    bool configured() const { return configured_; }

    // Evaluates the quests against the saved state and its story record (null when it has none).
    // Answers `ok` and, when ok, the new `story` record and `quarantined_namespace`.
    Dict evaluate(const Dict &core, const Dict *story, bool existing_character, bool loading) const;

private:
    bool configured_ = false;
    List quests_;
};
