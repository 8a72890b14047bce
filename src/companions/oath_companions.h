#pragma once
// Oath companions: the record of Mara, the companion bound by oath: whether the player recruited her,
// whether she is shown following, and her oath rank from 1 to 3. Recruiting and each rank are earned
// by first-clearing a stage the content names, and cost nothing. The game state makes one runtime over
// its content database and packaged root and keeps it for its life; it calls the validator and the
// stat hook. Witness support counts Mara as joined exactly when this record is `owned`; her support in
// fights comes from its training, so this module's own bonus is nothing.
//
// Every operation saves the whole game at once, without moving the last-seen clock, even while other
// saves wait; a failed save puts everything back.

#include "base/files.h"
#include "base/json.h"
#include "base/runtime_slot.h"
#include "base/save_check.h"
#include "game/content_documents.h"
#include "game/feature_kit.h"
#include "game/features.h"
#include "game/stat_hooks.h"
#include "hero/build_fingerprint.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ContentDB;
class GameState;
struct HeroStats;

namespace oath_companions {

inline constexpr std::string_view KEY = "oath_companions";
inline constexpr std::string_view PATH = "data/progression/oath_companions.json";
inline constexpr std::string_view ID = "mara_bellwatch";
inline constexpr std::string_view ELEMENT = "light";
inline constexpr int64_t RANKS = 3;
inline constexpr int64_t REVISION_MAX = 1'000'000'000'000;
inline constexpr int64_t CLEAR_STAGE_MAX = 100000;
inline constexpr double CRIT_BONUS_MAX = 0.2;

// The exact art the companion needs before she can join: the animation's numbers and each image's size.
inline constexpr int64_t ANIMATION_FRAMES = 4;
inline constexpr int64_t FRAME_SIZE = 92;
inline constexpr std::pair<int, int> PORTRAIT_SIZE{64, 64};
inline constexpr std::pair<int, int> CHARACTER_SIZE{368, 92};
inline constexpr std::pair<int, int> SKILL_ICON_SIZE{32, 32};

// The accepted document; not loaded while missing or rejected.
struct Content {
    bool loaded = false;
    std::string name;
    bool economy_approved = false;
    // The stage whose first clear earns each step: recruiting, rank 2, rank 3.
    std::array<int64_t, RANKS> gates{};
    // Read for the presentation check, as found (a wrong type fails the check).
    Dict presentation;
    // A missing file, kept for the game state to report.
    std::vector<std::string> errors;
};

// Every acceptance rule the document breaks, each naming `path` and the field; empty when accepted.
std::vector<std::string> problems(const Dict &document, std::string_view path);
// The document as accepted; not loaded when `problems` finds any.
Content accept(const Dict &document, std::string_view path);

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};

// The width and height in a PNG file's header; none for anything that is not a PNG.
std::optional<std::pair<int, int>> png_size(std::string_view bytes);
// Whether `presentation` names art at exactly the sizes above under `pack`.
bool presentation_check(const Dict &presentation, FileSystem *pack);

// Its saved sub-state, judged by the game state's runtime.
bool valid_saved(const Dict &state, SaveCheck &check);
inline constexpr SavedFeature SAVED{KEY, valid_saved};

// Before the oath inscriptions, in every recalculation.
void apply_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep STAT_STEP{"oath_companions", StatPoint::Equipment, nullptr, apply_to_hero, 75};

// Its piece of the build fingerprint: left out while empty.
Value fingerprint_piece(const GameState &game);
inline constexpr FingerprintPiece FINGERPRINT{"oath_companions", fingerprint_piece};

} // namespace oath_companions

class OathCompanions {
public:
    static constexpr RuntimeSlot RUNTIME_SLOT{9, "oath companions"};
    static constexpr const char *UNAVAILABLE =
        "Companion record unavailable; existing progress is preserved.";
    static constexpr const char *AWAITS_APPROVAL = "This Companion awaits balance approval.";
    static constexpr const char *NOT_PRESENTED = "No new companion has joined yet.";
    static constexpr const char *STALE = "Companion changed; open the page again.";
    static constexpr const char *PENDING = "Save the pending reward first.";
    static constexpr const char *GATE = "Defeat the Stage %d boss first.";
    static constexpr const char *NOT_EARNED = "The next oath is not earned.";
    static constexpr const char *UNCHANGED = "Formation unchanged.";
    static constexpr const char *UNSAVED = "Companion change could not be saved. Nothing was spent.";
    static constexpr const char *JOINED = "Mara joined. Her counsel now supports you.";
    static constexpr const char *STRENGTHENED = "Oath strengthened.";
    static constexpr const char *FOLLOWS = "Mara now follows you.";
    static constexpr const char *HIDDEN = "Mara is hidden. Her counsel and inscriptions remain active.";

    // Without content every operation refuses. Over a database it takes the document the database
    // accepted at start-up (a missing one is reported by `content_errors`); a given document is
    // accepted here. `pack` is the packaged root the art is looked for in (none: never presented).
    OathCompanions() = default;
    OathCompanions(const ContentDB *db, FileSystem *pack);
    OathCompanions(const Value *document, FileSystem *pack);
    OathCompanions(const OathCompanions &) = delete;
    OathCompanions &operator=(const OathCompanions &) = delete;

    // Problems with the content, reported at start-up beside the content database's errors.
    const std::vector<std::string> &content_errors() const { return content_errors_; }
    bool content_loaded() const { return content_.loaded; }

    // First the companion challenge ledger and materials (src/companions/companion_challenge_contract.h),
    // even without the record; then true without `oath_companions`; a present one needs the content and
    // must keep its limits (a missing field reads as its default).
    bool valid(const Dict &state, SaveCheck &check) const;
    bool valid(const Dict &state) const;
    static Dict empty();
    // The art is accepted and present at its exact sizes; looked at once.
    bool presentation_ready() const;
    // What the companion page shows, for a content offering `published` stages.
    Dict snapshot(const Dict &state, int64_t published) const;

    // The operations take the revision of the snapshot the screen showed.
    Dict recruit(GameState &game, int64_t expected_revision);
    Dict equip(GameState &game, bool enabled, int64_t expected_revision);
    Dict advance(GameState &game, int64_t expected_revision);

    // Mara's support comes from witness support training: these add nothing.
    double bonus(const Dict &state) const;
    void apply_to_stats(HeroStats &stats, const Dict &state) const;
    Dict fingerprint(const Dict &state, const HeroStats &stats) const;

private:
    enum class Action { Recruit, Advance, Equip, Unequip };
    Dict operate(GameState &game, Action action, int64_t expected_revision);

    oath_companions::Content content_;
    std::vector<std::string> content_errors_;
    FileSystem *pack_ = nullptr;
    mutable std::optional<bool> presented_;
};

namespace oath_companions {

// The runtime the game state keeps: the companions read from the content database and the packaged root.
std::unique_ptr<OathCompanions> make_runtime(GameState &game);
inline constexpr FeatureRuntime RUNTIME =
    feature_kit::owned_runtime<OathCompanions, make_runtime, &OathCompanions::content_errors>(90);

// Its part of the build fingerprint (src/hero/build_fingerprint.h).
inline constexpr FeatureBuild FEATURE_BUILD{
    .pieces = placed<30, FINGERPRINT>,
};

// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "oath_companions",
    .saved = SAVED,
    .stat_steps = {&STAT_STEP},
    .content = placed<820, CONTENT>,
    .runtimes = placed<100, RUNTIME>,
    .build = &FEATURE_BUILD,
};

} // namespace oath_companions
