#pragma once
// The first-steps guide's rules: five fixed onboarding steps read from facts other features already
// keep in the saved state, then the lowest stage not yet cleared, then the next promotion trial, and
// at last a note that the trail is complete. It grants nothing and saves nothing. A `Guide` takes the
// content document with `configure` (a strict contract; any other revision is refused) and turns a
// saved state into a projection with `evaluate`; the window (morvane_guide_ui) makes a fresh one at
// each opening. The packaged document is also read and configured once at start-up, so a broken one
// stops the game there rather than at the first tap.

#include "base/json.h"
#include "game/content_documents.h"
#include "game/content_loaders.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;

namespace morvane_guide {

inline constexpr std::string_view PATH = "data/progression/morvane_guide.json";
inline constexpr std::string_view REVISION = "morvane_guide_20261014_01";
inline constexpr std::array<std::string_view, 5> STEP_IDS = {"first_chest", "first_weapon", "equip_weapon",
                                                             "first_boss", "first_task"};
inline constexpr std::array<std::string_view, 4> ACTIONS = {"battle", "weapons", "stages", "tasks"};
inline constexpr size_t ROW_TEXT_MAX = 300;
inline constexpr int64_t FACT_MAX = 1'000'000'000'000;
inline constexpr int64_t STAGE_MAX = 100'000;

// The built-in promotion row's texts.
inline constexpr const char *PROMOTION_ACTION = "promotion";
inline constexpr const char *PROMOTION_LABEL = "OPEN PROMOTION";
inline constexpr const char *TRIAL_TITLE = "The trial of %s";
inline constexpr const char *TRIAL_TEXT =
    "%s awaits in the Promotion Hall. Win the trial to multiply your ATK and HP.";
inline constexpr const char *TOWARD_TITLE = "Toward %s";
inline constexpr const char *TOWARD_TEXT =
    "Grow toward Lv. %d, then face %s. The trial is open whenever you dare.";

class Guide {
public:
    // Validates the document and keeps a deep copy: {ok: true} or {ok: false, error}. A failure
    // leaves the guide unconfigured.
    Dict configure(const Value &document);
    bool configured() const { return configured_; }
    // The projection {ok, revision, steps, active, onboarding_complete, next_stage, reward_policy,
    // requires_save} of a saved state, or {ok: false, error}. `published_stage_max` is the last stage
    // of the unbroken run of published stages from 1.
    Dict evaluate(const Dict &state, int64_t published_stage_max) const;

private:
    Dict content_;
    bool configured_ = false;
};

// The row the window shows: `active`, or once the five steps are done and a further promotion rank
// exists, the promotion row built from the next rank and its trial.
Dict shown_row(const GameState &game, const Dict &projection);

// The packaged document as start-up read and checked it; null when none shipped.
struct Document {
    std::shared_ptr<const Value> parsed;
};
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
inline constexpr content_loaders::Lookup<Document, CONTENT> doc{};

} // namespace morvane_guide
