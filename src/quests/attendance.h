#pragma once
// Daily check-in: once a UTC day of the server clock the player takes the next day of a cycle read
// from content (diamonds and dungeon candles), plainly or doubled after a rewarded advert. Days are
// counted by claims, not by the calendar: a missed day is neither lost nor made up, and after the
// cycle's last day the next claim pays day 1 again. This module owns the content document, the saved
// sub-state `attendance` and the claim; its window is attendance_ui. Other features take their day
// and their reset countdown from `today` and `seconds_to_reset`.

#include "base/json.h"
#include "base/save_check.h"
#include "game/content_documents.h"
#include "game/content_loaders.h"
#include "game/features.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;

namespace attendance {

inline constexpr std::string_view KEY = "attendance";
inline constexpr std::string_view PATH = "data/progression/attendance_v1.json";
inline constexpr std::string_view SYSTEM = "checkin";
// The validator bounds `claimed` by this, so a cycle is never longer.
inline constexpr int64_t MOST_DAYS = 20;

inline constexpr const char *ALREADY = "Already checked in today.";
inline constexpr const char *NOT_SAVED = "The check-in could not be saved.";
inline constexpr const char *PAID = "+%d Diamonds";

// The content document, read once at start-up. A present but wrong value is a content error; a
// missing `quill_ad` pays `quill`, any other missing candle key pays 0. Without the document (a
// catalogue that ships none) the check-in stays closed.
struct Document {
    bool loaded = false;
    std::vector<double> rewards;
    int64_t quill = 0;
    int64_t quill_ad = 0;
    int64_t violet = 0;
    int64_t violet_ad = 0;
    int64_t verdigris = 0;
    int64_t verdigris_ad = 0;
    int64_t days() const { return int64_t(rewards.size()); }
};
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
inline constexpr content_loaders::Lookup<Document, CONTENT> doc{};
// The document of a text, for tests and tools; problems go to `errors`.
Document read(const Dict &document, std::vector<std::string> &errors);

// The server clock as whole Unix seconds, its whole UTC day, and the seconds to the next UTC midnight.
int64_t now(const GameState &game);
int64_t today(const GameState &game);
int64_t seconds_to_reset(const GameState &game);

// The sub-state, or {version 1, revision 0, claimed 0, last_day -1} (not stored).
Dict view(const Dict &state);
// A character exists and it has not checked in on `today` (on the game: and the cycle is there).
bool can_claim(const Dict &state, int64_t today);
bool can_claim(const GameState &game);
// The 0-based day the next claim pays: `claimed`, or 0 once the cycle is done and a claim is open.
int64_t checked(const Document &d, const Dict &state, int64_t today);
// Diamonds of a plain claim of day `index`: the entry halved, rounded up (0 outside the cycle).
int64_t base_reward(const Document &d, int64_t index);
// The Ash Candles of a claim.
int64_t quill_amount(const Document &d, bool doubled);
struct Keys {
    int64_t glow = 0;
    int64_t violet = 0;
    int64_t verdigris = 0;
};
Keys key_amounts(const Document &d, bool doubled);

// Pays today's day, doubled or not, in one saved step: {ok, message "+%d Diamonds", day (1-based),
// diamond, quill, violet, verdigris}. A failed save leaves everything as it was and reports nothing.
Dict claim(GameState &game, bool doubled = false);

// True without the sub-state; otherwise `claimed` is a number from 0 to 20 and `last_day` a number.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "attendance",
    .saved = SAVED,
    .content = placed<890, CONTENT>,
};

} // namespace attendance
