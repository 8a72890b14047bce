#pragma once
// Patch notes: what changed in each version, from "data/presentation/patch_notes_v1.json", and the
// version whose notes the player was last shown (`patch_notes_seen` in the saved state). A player who
// already had progress sees the notes of a new version once; a note tied to a server feature is shown
// only where that feature is on. The document is read and checked once with the content database:
// a broken one is a content error, never a reason to refuse a save. The popup is patch_notes_ui's.

#include "base/json.h"
#include "base/save_check.h"
#include "game/content_documents.h"
#include "game/features.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;

namespace patch_notes {

inline constexpr std::string_view KEY = "patch_notes_seen";
inline constexpr std::string_view PATH = "data/presentation/patch_notes_v1.json";
// Pictures: the header art and the side of a note's icon tile.
inline constexpr std::string_view HEADER_ART = "assets/presentation/ui/patch_notes_header.png";
inline constexpr float ICON_PX = 60;

struct Note {
    // A packaged picture path (checked to stay inside the packaged root).
    std::string icon;
    std::string title;
    std::string text;
    // A server feature switch; when not empty the note shows only while the feature is on.
    std::string flag;
};
struct Version {
    std::string name;
    std::vector<Note> notes;
};
struct Notes {
    std::vector<Version> versions;
};

// The document, read once.
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
const Notes &of(const ContentDB &db);

// The notes of `version` in file order, unfiltered; empty when it has none.
const std::vector<Note> &notes(const Notes &all, std::string_view version);
// The notes that are shown: a flagged note only when `enabled` says its feature is on (no function:
// every flagged note is left out).
using FeatureOn = std::function<bool(std::string_view)>;
std::vector<Note> rows(const std::vector<Note> &notes, const FeatureOn &enabled);
// Whether the notes of `version` are still to be shown automatically: never for an empty state, a
// new player's path or a player without a cleared stage; otherwise when `version` has notes and is
// not the one last shown.
bool due(const Dict &state, std::string_view version, const Notes &all);

// Records `version` as the one last shown and saves; on a failed save the state is rolled back and
// the answer is false.
bool mark_seen(GameState &game, std::string_view version);

// True when `patch_notes_seen` is absent or text.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "patch_notes",
    .saved = SAVED,
    .content = placed<880, CONTENT>,
};

} // namespace patch_notes
